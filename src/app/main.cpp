// The program's entry: reads its own switches, shows the splash while the main window starts,
// and runs the event loop until the window closes.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "app/uBench.h"
#include "puzzles/uPuzzleClasses.h"
#include "ui/uMainForm.h"
#include "ui/uSafeApplication.h"
#include "ui/uSignalBridge.h"
#include "ui/uSplash.h"

namespace {

struct TSwitches {
  bool ReportMemoryLeaks = false;
  bool HideLogo = false;
  bool Bench = false;
  QStringList BenchDocuments;  // the arguments after --bench
};

TSwitches ReadSwitches(int argc, char** argv) {
  TSwitches S;
  for (int i = 1; i < argc; ++i) {
    const QString A = QString::fromLocal8Bit(argv[i]);
    if (A.compare("-ReportMemoryLeaks", Qt::CaseInsensitive) == 0) S.ReportMemoryLeaks = true;
    if (A.compare("-HideLogo", Qt::CaseInsensitive) == 0) S.HideLogo = true;
    if (S.Bench) S.BenchDocuments << A;
    if (A == "--bench") S.Bench = true;
  }
  return S;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  const TSwitches Switches = ReadSwitches(argc, argv);
  // Fractional scale factors as the screen asks, rather than rounded ones that blur or clip.
  QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  TSafeApplication App(argc, argv);
  App.setApplicationName("Quorvex");
  // Lets the desktop match the window to its menu entry and icon.
  App.setDesktopFileName("org.quorvex.Quorvex");
  RegisterPuzzleClasses();
  if (Switches.Bench) return RunBench(App, Switches.BenchDocuments);
  const size_t HeapAtStart = HeapInUse();
  int Result = 0;
  {
    auto Splash = std::make_unique<TSplash>();
    if (!Switches.HideLogo) {
      Splash->show();
      Splash->repaint();
      QApplication::processEvents();
    }
    // The parameters go to the window as they are: a first "-HideLogo" is tried as a file too.
    // The window reports what fails while it starts; what it misses ends the program with the
    // reason, not an abort.
    std::unique_ptr<TMainForm> Made;
    try {
      Made = std::make_unique<TMainForm>(App.arguments().mid(1), Splash.get());
    } catch (const std::exception& E) {
      std::fprintf(stderr, "Quorvex: the window could not start: %s\n", E.what());
      return 1;
    }
    TMainForm& Form = *Made;
    Splash.reset();
    // A termination request closes the program as the window's close does, saving what it keeps.
    TSignalBridge Signals([&Form](int) {
      Form.CloseWithoutQuestions();
      QApplication::closeAllWindows();
    });
    Form.show();
    Result = App.exec();
  }
  if (Switches.ReportMemoryLeaks) {
    const size_t HeapAtEnd = HeapInUse();
    const long long Grown = static_cast<long long>(HeapAtEnd) - static_cast<long long>(HeapAtStart);
    std::fprintf(stderr, "Quorvex: %lld bytes of heap still allocated at exit beyond the start-up state\n",
                 Grown > 0 ? Grown : 0);
  }
  return Result;
}
