// What building a solver's tables (the stabiliser chains, the table of words, the pattern tables)
// may spend: the bytes the tables hold, the time, and a stop that another thread may ask for. The
// builders report what they keep to a TBuildMeter and ask it in their inner loops, often enough
// that a build past its budget, or stopped, ends within a small fraction of a second: some
// puzzles' tables would grow without end (a table that never fills) or take hours. The meter
// raises, so a half-built table is always thrown away by the one who asked for it.
// Bytes are counted from the sizes of what is kept (a permutation is its points times two bytes,
// plus the vector), not read from the allocator: the figure is the same in every process and
// thread, whatever else runs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/uErrors.h"

struct TBuildBudget {
  // About a gigabyte of tables, and a minute of the building thread's processor time (not of
  // the clock, so a busy machine gives the same answer): the 7x7x7's tables take a few hundred megabytes
  // and well under a minute; what passes either is too big to prepare while a player waits.
  static constexpr size_t kDefaultBytes = size_t{1} << 30;
  static constexpr int64_t kDefaultMs = 60000;

  size_t MaxBytes = kDefaultBytes;
  int64_t MaxMs = kDefaultMs;
  // Set (from any thread) to stop the build; shared, since a solver may build more of its tables
  // later and still answers to it. Null: nobody stops it.
  std::shared_ptr<const std::atomic<bool>> Stop;
};

// A build that passed its budget: the puzzle is too big for the solver. The message says which
// limit ("its tables passed 1024 MB", "its tables took longer than 60 s", "its tables would take
// about 4000 MB, more than 1024 MB"). A build stopped on time raises only at its next look at
// the clock: a budget is never exact to the millisecond.
class ETooBigForSolver : public EQuorvexError {
 public:
  explicit ETooBigForSolver(const std::string& Message) : EQuorvexError(Message) {}
};

// A build stopped through the budget's Stop.
class EBuildStopped : public EQuorvexError {
 public:
  EBuildStopped() : EQuorvexError("the preparation of the solver was stopped") {}
};

// Counts one build, on one thread: its time is that thread's processor time.
class TBuildMeter {
 public:
  explicit TBuildMeter(TBuildBudget Budget = {});

  const TBuildBudget& Budget() const { return FBudget; }
  size_t Bytes() const { return FBytes; }
  // Counts what a table keeps; raises past the budget.
  void Add(size_t Bytes);
  void Release(size_t Bytes) { FBytes -= Bytes < FBytes ? Bytes : FBytes; }
  // Raises when stopped or out of time. Cheap enough for every step of an inner loop.
  void Check() const;
  // Raise, before the work is done, when tables of about Bytes more, or about Ms more of
  // building, would pass the budget.
  void Expect(size_t Bytes) const;
  void ExpectMs(int64_t Ms) const;
  int64_t ElapsedMs() const;

 private:
  TBuildBudget FBudget;
  int64_t FStartMs = 0;
  size_t FBytes = 0;
  mutable uint32_t FChecks = 0;
};

// What a permutation of Degree points keeps, and a word of Moves moves of 8 bytes.
size_t PermBytes(size_t Degree);
size_t WordBytes(size_t Moves);
