// Live reload as an author sees it: the megaminx document is written again, and the clock runs
// until the window shows the reloaded puzzle (the watcher's quiet period, the load, the position
// made again, one painted frame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "files/uLibrary.h"
#include "ui/uMainForm.h"

namespace {

void BM_LiveReloadMegaminx(benchmark::State& State) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int Argc = 1;
  static char Name[] = "quorvex_bench";
  static char* Argv[] = {Name, nullptr};
  if (!QApplication::instance()) new QApplication(Argc, Argv);
  // A program folder of its own: the shipped library linked in, the author's document beside it.
  QTemporaryDir Dir;
  const QString Data = QStringLiteral(QUORVEX_SOURCE_DIR "/data");
  for (const char* Entry : {"Puzzles", "new", "Menu.xml"}) QFile::link(Data + "/" + Entry, Dir.filePath(Entry));
  QDir(Dir.path()).mkpath("work/Common");
  for (const QString& Inc : QDir(Data + "/Puzzles/Common").entryList(QDir::Files))
    QFile::copy(Data + "/Puzzles/Common/" + Inc, Dir.filePath("work/Common/" + Inc));
  QDir(Dir.path()).mkpath("work/Other");
  QFile Source(Data + "/Puzzles/Other shapes/megaminx.xml");
  if (!Source.open(QIODevice::ReadOnly)) {
    State.SkipWithError("the shipped megaminx is missing");
    return;
  }
  const QByteArray Text = Source.readAll();
  const QString Document = Dir.filePath("work/Other/megaminx.xml");
  auto Write = [&](int Round) {
    QFile F(Document);
    F.open(QIODevice::WriteOnly | QIODevice::Truncate);
    F.write(Text + "\n<!-- " + QByteArray::number(Round) + " -->\n");
  };
  Write(0);
  TLibrary::SetProgramDir(Dir.path().toStdString() + "/");
  {
    auto Form = std::make_unique<TMainForm>(QStringList{});
    Form->ShowError = [](const QString&) {};
    Form->resize(1076, 615);
    Form->show();
    QApplication::processEvents();
    if (!Form->LoadPuzzleFromFile(Document)) State.SkipWithError("the megaminx did not load");
    Form->CurrentPuzzle->Header.FileName = Document.toStdString();
    Form->PuzzleChanged();
    Form->MakeMoves("R U", false);
    int Round = 0;
    for (auto _ : State) {
      Form->ShowNote(QString());
      const int Frames = Form->PaintCount();
      Write(++Round);
      QElapsedTimer Clock;
      Clock.start();
      while ((!Form->NoteText().startsWith("Reloaded") || Form->PaintCount() == Frames) && Clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 2);
      if (Clock.elapsed() >= 5000) State.SkipWithError("no reload within 5 s");
      State.SetIterationTime(static_cast<double>(Clock.nsecsElapsed()) / 1e9);
    }
    Form->close();
  }
  TLibrary::SetProgramDir("");
}
BENCHMARK(BM_LiveReloadMegaminx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
