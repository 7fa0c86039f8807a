// TSafeApplication: the program's QApplication, with a last net under the event loop. An
// exception that a command, a timer or a handler lets through would otherwise unwind through Qt
// (which does not allow it) and abort the program with the user's work in it; here it is caught
// where the event was delivered, reported, and the program goes on. Every path that can fail
// reports its own errors: this only catches what one of them missed.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

class TSafeApplication : public QApplication {
 public:
  TSafeApplication(int& Argc, char** Argv);

  bool notify(QObject* Receiver, QEvent* Event) override;

  // How a caught exception reaches the user; by default a message box raised from the event
  // loop (never inside the delivery that failed) and a line on standard error.
  std::function<void(const QString& Message)> Report;
  // The exceptions caught so far.
  int CaughtCount() const { return FCaught; }

 private:
  void Caught(const QString& What);
  int FCaught = 0;
  bool FReporting = false;
};
