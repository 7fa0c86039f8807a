/*
 * Carries a signal number through a non-blocking pipe: OnSignal writes it as one byte, and Drain
 * reads it back in the event loop and calls FOnSignal.
 */
#include "ui/uSignalBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

// At file scope because a signal handler is given nothing but the signal number.
int Pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnSignal(int Signal) {
  const int Saved = errno;
  const unsigned char Byte = static_cast<unsigned char>(Signal);
  // A full pipe means the loop has a byte waiting already; losing this one changes nothing.
  [[maybe_unused]] const ssize_t Written = ::write(Pipe[1], &Byte, 1);
  errno = Saved;
}

}  // namespace

TSignalBridge::TSignalBridge(std::function<void(int)> OnSignalCallback, QObject* Parent)
    : QObject(Parent), FOnSignal(std::move(OnSignalCallback)) {
  // Without a pipe no handler is installed, so the signals keep their previous action.
  if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  FNotifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TSignalBridge::Drain);
  struct sigaction Action = {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (const int S : kSignals) ::sigaction(S, &Action, nullptr);
}

TSignalBridge::~TSignalBridge() {
  // Handlers go first, so no signal writes to a closed descriptor.
  for (const int S : kSignals) std::signal(S, SIG_DFL);
  delete FNotifier;
  for (int& Fd : Pipe) {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
}

void TSignalBridge::Drain() {
  unsigned char Byte;
  while (::read(Pipe[0], &Byte, 1) == 1)
    if (FOnSignal) FOnSignal(Byte);
}
