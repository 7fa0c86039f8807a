/*
 * Spawns a program with its output and error sent into one pipe, then drains that pipe until end
 * of file or a deadline and turns the exit status into a TRun. The constructor starts the child
 * and Wait collects it through the two members. A failed start shows up only in Wait, as code -1
 * with empty output.
 */
#include "support/CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "geometry/uUtils.h"

extern char** environ;

TCliProcess::TCliProcess(const std::vector<std::string>& Args, const std::string& Path) {
  const std::string Program = Path.empty() ? TUtils::GetStartDir() + "quorvex-cli" : Path;
  std::vector<std::string> Words{Program};
  Words.insert(Words.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  // Argv points into the strings of Words, so Words must stay unchanged from here until the spawn.
  for (std::string& W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  int Pipe[2];
  // Close-on-exec keeps the pipe's own ends out of the child, while the dup2 copies on 1 and 2
  // stay open. The parent closes its write end after the spawn, since otherwise read would never
  // report end of file.
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 2);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  if (posix_spawn(&FPid, Program.c_str(), &Actions, nullptr, Argv.data(), environ) != 0) FPid = -1;
  posix_spawn_file_actions_destroy(&Actions);
  ::close(Pipe[1]);
  FOut = Pipe[0];
}

TCliProcess::~TCliProcess() {
  if (FOut >= 0) ::close(FOut);
}

TRun TCliProcess::Wait(std::chrono::seconds Limit) {
  TRun R;
  if (FPid <= 0) return R;
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  std::array<char, 4096> Buf;
  bool TimedOut = false;
  for (;;) {
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    pollfd P{FOut, POLLIN, 0};
    // poll takes a negative timeout as no limit, so a spent deadline is caught before the call.
    if (Left.count() <= 0 || ::poll(&P, 1, static_cast<int>(Left.count())) == 0) {
      TimedOut = true;
      break;
    }
    const ssize_t N = ::read(FOut, Buf.data(), Buf.size());
    if (N <= 0) break;
    R.Out.append(Buf.data(), static_cast<size_t>(N));
  }
  if (TimedOut) ::kill(FPid, SIGKILL);
  int Status = 0;
  ::waitpid(FPid, &Status, 0);
  // An exit with status 2 gives 2; a tool ended by a signal gives -1, as a timeout does.
  R.Code = !TimedOut && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  if (TimedOut) R.Out += "\n[killed: ran longer than the limit]";
  return R;
}

TRun Cli(const std::vector<std::string>& Args) { return TCliProcess(Args).Wait(); }

TRun CliAt(const std::string& Program, const std::vector<std::string>& Args) {
  return TCliProcess(Args, Program).Wait();
}
