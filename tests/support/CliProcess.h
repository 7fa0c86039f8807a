// Runs quorvex-cli (beside the test executable) as a child process with an argument list, no
// shell between, and collects its standard output and error together, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct TRun {
  int Code = -1;
  std::string Out;  // stdout and stderr together
};

// One run of the tool, started with an argument list (no shell between), its standard output
// and error read from one pipe.
class TCliProcess {
 public:
  // Program: the tool's path, by default the quorvex-cli beside the test executable.
  explicit TCliProcess(const std::vector<std::string>& Args, const std::string& Program = "");
  TCliProcess(const TCliProcess&) = delete;
  TCliProcess& operator=(const TCliProcess&) = delete;
  ~TCliProcess();

  // Reads until the tool ends; a run longer than Limit is killed and reported with code -1.
  TRun Wait(std::chrono::seconds Limit = std::chrono::seconds(120));

 private:
  pid_t FPid = -1;
  int FOut = -1;
};

// One run with Args, waited for.
TRun Cli(const std::vector<std::string>& Args);
// The same with the tool at Program.
TRun CliAt(const std::string& Program, const std::vector<std::string>& Args);
