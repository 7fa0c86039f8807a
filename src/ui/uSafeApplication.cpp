#include "ui/uSafeApplication.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>

TSafeApplication::TSafeApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
  Report = [this](const QString& Message) {
    std::fprintf(stderr, "Quorvex: %s\n", Message.toLocal8Bit().constData());
    // One box at a time: a fault that repeats on every event must not pile them up.
    if (FReporting) return;
    FReporting = true;
    QTimer::singleShot(0, this, [this, Message] {
      QMessageBox::critical(activeWindow(), "Quorvex", Message);
      FReporting = false;
    });
  };
}

bool TSafeApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& E) {
    Caught(QString::fromStdString(E.what()));
  } catch (...) {
    Caught("an unknown error");
  }
  return false;
}

void TSafeApplication::Caught(const QString& What) {
  ++FCaught;
  const QString Message = "The last action failed and was stopped: " + What;
  try {
    if (Report) Report(Message);
  } catch (...) {
    // A report that fails itself must not take the program down either.
  }
}
