// The library window's pictures of the shipped collection at 128x128, in a program folder of
// their own: drawn from nothing by the helper processes (the clock runs from the switch to the
// grid to the last picture; the longest time the window's event loop went without a turn is
// reported beside it), and shown from the thumbnail cache by a fresh window (the switch, the
// pictures read, one painted frame of the library window).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "files/uLibrary.h"
#include "ui/uLibraryForm.h"
#include "ui/uMainForm.h"
#include "ui/uThumbnailCache.h"
#include "ui/uThumbnailRenderer.h"

namespace {

constexpr int kTimeoutMs = 120000;

void EnsureApplication() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int Argc = 1;
  static char Name[] = "quorvex_bench";
  static char* Argv[] = {Name, nullptr};
  if (!QApplication::instance()) new QApplication(Argc, Argv);
}

// A program folder with the shipped library linked in; its cache and pictures are its own.
class TFolder {
 public:
  TFolder() {
    const QString Data = QStringLiteral(QUORVEX_SOURCE_DIR "/data");
    for (const char* Entry : {"Puzzles", "new", "Menu.xml"}) QFile::link(Data + "/" + Entry, FDir.filePath(Entry));
    TLibrary::SetProgramDir(FDir.path().toStdString() + "/");
  }
  ~TFolder() { TLibrary::SetProgramDir(""); }

  std::unique_ptr<TMainForm> Window() {
    auto Form = std::make_unique<TMainForm>(QStringList{});
    Form->ShowError = [](const QString&) {};
    Form->resize(1076, 615);
    Form->show();
    QApplication::processEvents();
    Form->ShowLibrary();
    QApplication::processEvents();
    return Form;
  }

  void RemovePictures() { QDir(FDir.filePath("Thumbnails")).removeRecursively(); }

 private:
  QTemporaryDir FDir;
};

// Runs the event loop until the pictures are drawn; the longest gap between two turns of the
// loop goes to Stall. False on the time-out.
bool DrawAll(TLibraryForm& Library, qint64& StallNs) {
  QElapsedTimer Clock, Gap;
  Clock.start();
  Gap.start();
  StallNs = 0;
  QTimer Tick;
  QObject::connect(&Tick, &QTimer::timeout, [&] { StallNs = std::max(StallNs, Gap.nsecsElapsed()); Gap.restart(); });
  Tick.start(0);
  while (Library.Renderer()->Pending() > 0 && Clock.elapsed() < kTimeoutMs)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  return Library.Renderer()->Pending() == 0;
}

void BM_LibraryPicturesFromNothing(benchmark::State& State) {
  EnsureApplication();
  TFolder Folder;
  double WorstStallMs = 0;
  for (auto _ : State) {
    // A new window each time: an old one keeps its pictures in memory.
    auto Form = Folder.Window();
    Folder.RemovePictures();
    TLibraryForm& Fresh = *Form->LibraryForm();
    QElapsedTimer Clock;
    Clock.start();
    Fresh.ShowPictures(true);
    qint64 StallNs = 0;
    if (!DrawAll(Fresh, StallNs)) State.SkipWithError("the pictures were not drawn in time");
    State.SetIterationTime(static_cast<double>(Clock.nsecsElapsed()) / 1e9);
    WorstStallMs = std::max(WorstStallMs, static_cast<double>(StallNs) / 1e6);
    State.counters["pictures"] = GlobalLibrary ? GlobalLibrary->Count() : 0;
    Fresh.ShowPictures(false);
    Fresh.close();
  }
  State.counters["event_loop_stall_ms"] = WorstStallMs;
}
BENCHMARK(BM_LibraryPicturesFromNothing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibraryPicturesFromCache(benchmark::State& State) {
  EnsureApplication();
  TFolder Folder;
  {
    auto Form = Folder.Window();
    Form->LibraryForm()->ShowPictures(true);
    qint64 StallNs = 0;
    if (!DrawAll(*Form->LibraryForm(), StallNs)) State.SkipWithError("the pictures were not drawn in time");
    Form->LibraryForm()->ShowPictures(false);
    Form->LibraryForm()->close();
  }
  for (auto _ : State) {
    auto Form = Folder.Window();
    TLibraryForm& Library = *Form->LibraryForm();
    QElapsedTimer Clock;
    Clock.start();
    Library.ShowPictures(true);
    Library.grab();
    State.SetIterationTime(static_cast<double>(Clock.nsecsElapsed()) / 1e9);
    if (Library.Renderer()->Pending() != 0) State.SkipWithError("a picture was missing from the cache");
    Library.ShowPictures(false);
    Library.close();
  }
}
BENCHMARK(BM_LibraryPicturesFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
