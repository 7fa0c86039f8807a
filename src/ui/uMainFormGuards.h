// What the main window's source files share: the scope guards of its long operations and the
// names of the four display options (check-box captions and settings keys).
#pragma once

#include "ui/uMainForm.h"

inline constexpr const char* kOptionKeys[4] = {"AntiAlias", "Wired", "Axes", "Normals"};

// Marks a long operation. Requests that would free the puzzle or the engine wait until the
// outermost one has ended; they then run from the event loop, after every caller has unwound.
class TLongOperation {
 public:
  explicit TLongOperation(TMainForm& Form);
  ~TLongOperation();
  TLongOperation(const TLongOperation&) = delete;
  TLongOperation& operator=(const TLongOperation&) = delete;
  // Whether a request asked the operation to stop.
  bool StopRequested() const;

 private:
  TMainForm& FForm;
};

// Mouse turning, reset and scramble off and engine updates paused for the scope; both flags
// come back to what they were, also when the scope is left by an error.
class TInteractiveLock {
 public:
  explicit TInteractiveLock(TMainForm& Form);
  ~TInteractiveLock();
  TInteractiveLock(const TInteractiveLock&) = delete;
  TInteractiveLock& operator=(const TInteractiveLock&) = delete;

 private:
  TMainForm& FForm;
  bool FInteractiveDisabled;
  bool FGraphicsUpdateEnabled;
};
