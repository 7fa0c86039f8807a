// The program's entry: reads its own switches, shows the splash while the main window starts,
// and runs the event loop until the window closes.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "app/uArguments.h"
#include "app/uBench.h"
#include "puzzles/uPuzzleClasses.h"
#include "ui/uMainForm.h"
#include "ui/uSafeApplication.h"
#include "ui/uSignalBridge.h"
#include "ui/uSplash.h"

namespace {

size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  // Answered before the application object exists: it needs a display, and these need none.
  if (AsksHelpOrVersion(argc, argv)) {
    QStringList Raw;
    for (int i = 1; i < argc; ++i) Raw << QString::fromLocal8Bit(argv[i]);
    const TArguments Asked = ReadArguments(Raw);
    std::fputs((Asked.Help ? HelpText() : VersionText()).toLocal8Bit().constData(), stdout);
    return 0;
  }
  // Fractional scale factors as the screen asks, rather than rounded ones that blur or clip.
  QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  TSafeApplication App(argc, argv);
  App.setApplicationName("Quorvex");
  // Lets the desktop match the window to its menu entry and icon.
  App.setDesktopFileName("org.quorvex.Quorvex");
  // Read once Qt has taken its own options out. A switch mistyped in a desktop entry or a script
  // is said, and the window starts all the same: refusing it would leave a menu click with nothing.
  const TArguments Switches = ReadArguments(App.arguments().mid(1));
  if (const QString Problems = Switches.Problems(); !Problems.isEmpty())
    std::fputs(Problems.toLocal8Bit().constData(), stderr);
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
    // The window reports what fails while it starts; what it misses ends the program with the
    // reason, not an abort.
    std::unique_ptr<TMainForm> Made;
    try {
      Made = std::make_unique<TMainForm>(Switches.WindowParameters(), Splash.get());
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
