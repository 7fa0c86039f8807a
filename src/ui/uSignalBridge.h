// TSignalBridge: turns SIGTERM, SIGINT and SIGHUP (a logout, a kill from a task manager, Ctrl+C
// in the terminal) into an ordinary call on the user-interface thread, so that the program
// closes as the window's close does and writes what it keeps. The handler itself only writes
// a byte to a pipe (all a signal handler may safely do); a socket notifier on the pipe's other
// end runs the callback from the event loop. One bridge per process.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TSignalBridge : public QObject {
  Q_OBJECT
 public:
  // OnSignal gets the signal's number. Installs the handlers; the destructor restores the
  // default ones.
  explicit TSignalBridge(std::function<void(int Signal)> OnSignal, QObject* Parent = nullptr);
  ~TSignalBridge() override;

 private:
  void Drain();
  std::function<void(int)> FOnSignal;
  QSocketNotifier* FNotifier = nullptr;
};
