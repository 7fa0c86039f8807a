/*
 * Turns puzzle events into one finished solve. Scrambled readies the timer, the first real turn
 * goes through Start, and moves gather in FMoves with absolute clock times until SolvedCheck or
 * GiveUp calls Finish. Finish makes the times relative to the start and leaves the result in
 * FFinished for TakeFinished. FState decides which events count, and an event that does not fit
 * the state changes nothing.
 */
#include "records/uSolveTimer.h"

#include <algorithm>
#include <chrono>

TPenalty InspectionPenalty(int64_t InspectedMs) {
  // The larger limit must be tested first, and both limits are still inside the milder result:
  // 15000 ms is free, 15001 and 17000 give +2, 17001 gives a DNF.
  if (InspectedMs > kInspectionDnfMs) return TPenalty::Dnf;
  if (InspectedMs > kInspectionMs) return TPenalty::PlusTwo;
  return TPenalty::None;
}

TSolveTimer::TSolveTimer(TClock Clock) : FClock(std::move(Clock)) {
  if (!FClock)
    FClock = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
}

void TSolveTimer::Scrambled(const std::string& Scramble) {
  // Cancel has to come first, since it empties FScramble and sets the state to Idle. It also
  // clears the assisted mark of the previous scramble.
  Cancel();
  FScramble = Scramble;
  FReadyAt = Now();
  FState = FInspection ? TTimerState::Inspecting : TTimerState::Scrambled;
}

void TSolveTimer::Start(int64_t At) {
  FPenalty = FState == TTimerState::Inspecting ? InspectionPenalty(At - FReadyAt) : TPenalty::None;
  FStartAt = At;
  FState = TTimerState::Running;
}

void TSolveTimer::TurnBegun(bool WholeRotation) {
  const bool Waiting = FState == TTimerState::Scrambled || FState == TTimerState::Inspecting;
  if (Waiting && !WholeRotation) Start(Now());
}

void TSolveTimer::MoveMade(const std::string& Text, TMoveKind Kind) {
  if (FState == TTimerState::Idle || FState == TTimerState::Solved) return;
  const int64_t At = Now();
  if (FState != TTimerState::Running && Kind != TMoveKind::Rotation) Start(At);
  FMoves.push_back({Text, At, Kind});
}

bool TSolveTimer::SolvedCheck(bool Solved) {
  if (FState != TTimerState::Running || !Solved) return false;
  // The rule held when the last move ended; the check itself may come a little later.
  Finish(FMoves.empty() ? Now() : std::max(FMoves.back().AtMs, FStartAt), FPenalty);
  return true;
}

bool TSolveTimer::GiveUp() {
  // Finish measures from FStartAt, so an inspection given up needs a start of its own; without it
  // the time would run from an older solve.
  if (FState == TTimerState::Inspecting) Start(Now());
  if (FState != TTimerState::Running) return false;
  Finish(Now(), TPenalty::Dnf);
  return true;
}

void TSolveTimer::Finish(int64_t StopAt, TPenalty Penalty) {
  FStopAt = StopAt;
  FState = TTimerState::Solved;
  TSolve Solve;
  Solve.Scramble = FScramble;
  // The clock counts whole milliseconds: a solve made within one (moves made at once) took one,
  // never none, which no statistic could tell from a missing time.
  Solve.TimeMs = std::max<int64_t>(1, FStopAt - FStartAt);
  Solve.Penalty = Penalty;
  Solve.Assisted = FAssisted;
  // Rotations made before the start get negative times: one at 900 with the start at 1000 is
  // stored as -100. A first move that started the clock itself gets 0.
  for (TTimedMove M : FMoves) {
    if (M.Kind != TMoveKind::Rotation) ++Solve.MoveCount;
    M.AtMs -= FStartAt;
    Solve.Moves.push_back(std::move(M));
  }
  FFinished = std::move(Solve);
  FMoves.clear();
}

void TSolveTimer::MarkAssisted() {
  if (FState == TTimerState::Scrambled || FState == TTimerState::Inspecting || FState == TTimerState::Running)
    FAssisted = true;
}

void TSolveTimer::Cancel() {
  FState = TTimerState::Idle;
  FAssisted = false;
  FScramble.clear();
  FMoves.clear();
  FPenalty = TPenalty::None;
}

int64_t TSolveTimer::ElapsedMs() const {
  switch (FState) {
    case TTimerState::Running: return Now() - FStartAt;
    case TTimerState::Solved: return FStopAt - FStartAt;
    case TTimerState::Inspecting: return Now() - FReadyAt;
    default: return 0;
  }
}

TPenalty TSolveTimer::InspectionPenaltyNow() const {
  return FState == TTimerState::Inspecting ? InspectionPenalty(Now() - FReadyAt) : TPenalty::None;
}

std::optional<TSolve> TSolveTimer::TakeFinished() {
  // Moving out of an optional leaves it holding an emptied value, so the reset is what makes a
  // second call return nullopt.
  std::optional<TSolve> Solve = std::move(FFinished);
  FFinished.reset();
  return Solve;
}
