/*
 * Swaps both message handlers for ones that append to one shared list.
 */
#include "files/uLoadLog.h"

TLoadLog::TLoadLog() : FOuterLog(TUtils::LogHandler()), FOuterWarning(TUtils::WarningHandler()) {
  TUtils::SetLogHandler([this](const std::string& Line) { FLines.push_back(Line); });
  TUtils::SetWarningHandler([this](const std::string& Line) { FLines.push_back("Warning: " + Line); });
}

TLoadLog::~TLoadLog() {
  // Nested logs must end innermost first, or a destroyed one's handler is reinstated.
  TUtils::SetLogHandler(FOuterLog);
  TUtils::SetWarningHandler(FOuterWarning);
}
