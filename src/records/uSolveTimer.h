// TSolveTimer: the solve timer's state machine. Its owner (the window) feeds it what happens to
// the puzzle: a scramble made by the program, each move as it completes, the result of each
// solved check; the timer knows nothing of the puzzle or of Qt and reads time only through the
// clock it is given, so tests drive it with a fake one.
//
//   Idle --Scrambled--> Scrambled --(first turn that is not a whole-puzzle rotation)--> Running
//                  \--> Inspecting (when inspection is on) --(first such turn)--------> Running
//   Running --(a solved check that holds)--> Solved; Scrambled starts over from any state.
//
// Moves in Idle and Solved are not timed: a position the program did not scramble (one the
// player made, a loaded state) never starts a solve. Undo counts as a move. Whole-puzzle
// rotations are recorded (a replay needs them) but neither start the clock nor count.
// Inspection follows the speedsolving rule: up to 15 s free, a start after 15 s costs +2, after
// 17 s the solve is a DNF; it is still timed and recorded. A recorded time is at least 1 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/uSolve.h"

enum class TTimerState : int8_t { Idle, Scrambled, Inspecting, Running, Solved };

inline constexpr int64_t kInspectionMs = 15000;
inline constexpr int64_t kInspectionDnfMs = 17000;

// The penalty of a solve started InspectedMs after its inspection began.
TPenalty InspectionPenalty(int64_t InspectedMs);

class TSolveTimer {
 public:
  // Milliseconds of a steady clock; only differences are used.
  using TClock = std::function<int64_t()>;

  // A steady clock when Clock is empty.
  explicit TSolveTimer(TClock Clock = {});

  // Whether a scramble is followed by the 15 s inspection; read at the next Scrambled.
  void SetInspection(bool On) { FInspection = On; }
  bool Inspection() const { return FInspection; }

  // The program finished scrambling; Scramble is its notation text. Drops any solve in progress
  // (as Cancel does).
  void Scrambled(const std::string& Scramble);
  // A turn began (a drag of some layers): a turn that is not a whole-puzzle rotation starts the
  // clock here, so the first drag's time is part of the solve. Optional: MoveMade starts it too.
  void TurnBegun(bool WholeRotation);
  // A move completed; Text is its notation.
  void MoveMade(const std::string& Text, TMoveKind Kind);
  // The solved rule's answer after a move: a holding rule stops a running solve at the time of
  // the last move. Returns true when this call finished the solve.
  bool SolvedCheck(bool Solved);
  // The player went on to something else (a scramble, another puzzle, closing) during a solve or
  // its inspection: the solve ends now as a DNF, to be taken with TakeFinished, never dropped.
  // False when no solve was going on.
  bool GiveUp();
  // The program showed or made moves of the way back (a hint, a solve for the player): the solve
  // of this scramble, if it is finished, is recorded as assisted. No effect outside a solve.
  void MarkAssisted();
  bool Assisted() const { return FAssisted; }
  // The puzzle was replaced, reset or edited: any solve in progress is dropped, nothing recorded.
  // A finished solve not yet taken stays.
  void Cancel();

  TTimerState State() const { return FState; }
  // Running: time since the start; Solved: the time; Inspecting: time since the scramble; else 0.
  int64_t ElapsedMs() const;
  // The penalty the inspection would give if the solve started now (None outside inspection).
  TPenalty InspectionPenaltyNow() const;
  // The solve the last SolvedCheck finished, once: puzzle, file, hash, date and session are for
  // the owner to fill. Nullopt when none waits.
  std::optional<TSolve> TakeFinished();

 private:
  void Start(int64_t At);
  void Finish(int64_t StopAt, TPenalty Penalty);
  int64_t Now() const { return FClock(); }

  TClock FClock;
  bool FInspection = false;
  TTimerState FState = TTimerState::Idle;
  std::string FScramble;
  int64_t FReadyAt = 0;  // when the scramble ended (inspection starts)
  int64_t FStartAt = 0;
  int64_t FStopAt = 0;
  TPenalty FPenalty = TPenalty::None;
  bool FAssisted = false;
  // Moves with absolute clock times until the solve ends.
  std::vector<TTimedMove> FMoves;
  std::optional<TSolve> FFinished;
};
