// TLoadLog: collects the log lines and warnings the core writes while it lives (typically one
// document load), instead of handing them to the handlers in force, which it puts back when it
// ends. Warnings keep the "Warning: " the program's log gives them.
#pragma once

#include <string>
#include <vector>

#include "geometry/uUtils.h"

class TLoadLog {
 public:
  TLoadLog();
  ~TLoadLog();
  TLoadLog(const TLoadLog&) = delete;
  TLoadLog& operator=(const TLoadLog&) = delete;

  // Every line so far, in the order written.
  const std::vector<std::string>& Lines() const { return FLines; }

 private:
  std::vector<std::string> FLines;
  TUtils::TMessageHandler FOuterLog;
  TUtils::TMessageHandler FOuterWarning;
};
