// The solve timer's state machine, driven by a fake clock the test moves by hand.
#include <gtest/gtest.h>

#include "records/uSolveTimer.h"

namespace {

class SolveTimerTest : public ::testing::Test {
 protected:
  int64_t Now = 1000000;
  TSolveTimer Timer{[this] { return Now; }};

  void Move(const std::string& Text, int64_t After, TMoveKind Kind = TMoveKind::Turn) {
    Now += After;
    Timer.MoveMade(Text, Kind);
  }
};

}  // namespace

TEST_F(SolveTimerTest, RunsFromTheFirstTurnToTheSolvedCheck) {
  Timer.Scrambled("R U");
  EXPECT_EQ(Timer.State(), TTimerState::Scrambled);
  Now += 4000;  // looking at the puzzle costs nothing without inspection
  EXPECT_EQ(Timer.ElapsedMs(), 0);
  Move("x", 500, TMoveKind::Rotation);
  EXPECT_EQ(Timer.State(), TTimerState::Scrambled) << "a whole-puzzle rotation does not start the solve";
  Move("U'", 700);
  EXPECT_EQ(Timer.State(), TTimerState::Running);
  EXPECT_FALSE(Timer.SolvedCheck(false));
  Now += 250;
  EXPECT_EQ(Timer.ElapsedMs(), 250);
  Move("R'", 1000);
  Now += 40;  // the check comes a little after the move ended
  EXPECT_TRUE(Timer.SolvedCheck(true));
  EXPECT_EQ(Timer.State(), TTimerState::Solved);
  Now += 5000;
  EXPECT_EQ(Timer.ElapsedMs(), 1250) << "the clock stopped when the solving move ended";

  const auto Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_EQ(Solve->Scramble, "R U");
  EXPECT_EQ(Solve->TimeMs, 1250);
  EXPECT_EQ(Solve->Penalty, TPenalty::None);
  EXPECT_EQ(Solve->MoveCount, 2) << "the rotation is recorded but not counted";
  const std::vector<TTimedMove> Expected = {
      {"x", -700, TMoveKind::Rotation}, {"U'", 0, TMoveKind::Turn}, {"R'", 1250, TMoveKind::Turn}};
  EXPECT_EQ(Solve->Moves, Expected);
  EXPECT_FALSE(Timer.TakeFinished()) << "a finished solve is given once";
}

TEST_F(SolveTimerTest, UndoCountsAsAMove) {
  Timer.Scrambled("F");
  Move("R", 100);
  Move("R'", 300, TMoveKind::Undo);
  Move("F'", 300);
  ASSERT_TRUE(Timer.SolvedCheck(true));
  const auto Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_EQ(Solve->MoveCount, 3);
  EXPECT_EQ(Solve->Moves[1].Kind, TMoveKind::Undo);
  EXPECT_EQ(Solve->TimeMs, 600);

  // An undo may also be the move that starts a solve.
  Timer.Scrambled("F");
  Move("F'", 200, TMoveKind::Undo);
  EXPECT_EQ(Timer.State(), TTimerState::Running);
}

TEST_F(SolveTimerTest, InspectionPenaltiesAsSpeedsolversCount) {
  const struct {
    int64_t InspectedMs;
    TPenalty Penalty;
  } Cases[] = {
      {0, TPenalty::None},          {15000, TPenalty::None}, {15001, TPenalty::PlusTwo},
      {17000, TPenalty::PlusTwo},   {17001, TPenalty::Dnf},  {60000, TPenalty::Dnf},
  };
  for (const auto& C : Cases) {
    Timer.SetInspection(true);
    Timer.Scrambled("R");
    EXPECT_EQ(Timer.State(), TTimerState::Inspecting);
    Move("y", C.InspectedMs / 2, TMoveKind::Rotation);  // inspecting may turn the whole puzzle
    EXPECT_EQ(Timer.State(), TTimerState::Inspecting) << C.InspectedMs;
    Now += C.InspectedMs - C.InspectedMs / 2;
    EXPECT_EQ(Timer.ElapsedMs(), C.InspectedMs);
    EXPECT_EQ(Timer.InspectionPenaltyNow(), C.Penalty) << C.InspectedMs;
    Move("R'", 0);
    ASSERT_EQ(Timer.State(), TTimerState::Running) << C.InspectedMs;
    Move("U", 900);
    ASSERT_TRUE(Timer.SolvedCheck(true));
    const auto Solve = Timer.TakeFinished();
    ASSERT_TRUE(Solve);
    EXPECT_EQ(Solve->Penalty, C.Penalty) << C.InspectedMs;
    EXPECT_EQ(Solve->TimeMs, 900) << "inspection is not part of the time: " << C.InspectedMs;
    EXPECT_EQ(ResultOf(*Solve), ResultOf(900, C.Penalty));
  }
}

TEST_F(SolveTimerTest, TheFirstDragStartsTheClock) {
  Timer.SetInspection(true);
  Timer.Scrambled("R");
  Now += 14000;
  Timer.TurnBegun(true);
  EXPECT_EQ(Timer.State(), TTimerState::Inspecting) << "a whole-puzzle drag starts nothing";
  Timer.TurnBegun(false);
  EXPECT_EQ(Timer.State(), TTimerState::Running);
  Move("R'", 3000);  // past 15 s since the scramble, but the solve began at 14 s
  ASSERT_TRUE(Timer.SolvedCheck(true));
  const auto Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_EQ(Solve->Penalty, TPenalty::None);
  EXPECT_EQ(Solve->TimeMs, 3000);
  EXPECT_EQ(Solve->Moves[0].AtMs, 3000);
}

TEST_F(SolveTimerTest, PositionsTheProgramDidNotScrambleAreNotTimed) {
  Move("R", 100);
  EXPECT_EQ(Timer.State(), TTimerState::Idle);
  EXPECT_FALSE(Timer.SolvedCheck(true));
  EXPECT_FALSE(Timer.TakeFinished());

  // A load or reset in the middle of a solve drops it.
  Timer.Scrambled("R");
  Move("R'", 100);
  Timer.Cancel();
  EXPECT_EQ(Timer.State(), TTimerState::Idle);
  Move("U", 100);
  EXPECT_FALSE(Timer.SolvedCheck(true));
  EXPECT_FALSE(Timer.TakeFinished());

  // Once solved, further moves are not part of the solve, and a new scramble keeps it for the taking.
  Timer.Scrambled("R");
  Move("R'", 100);
  ASSERT_TRUE(Timer.SolvedCheck(true));
  Move("U", 100);
  EXPECT_FALSE(Timer.SolvedCheck(true));
  Timer.Scrambled("F");
  const auto Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_EQ(Solve->Moves.size(), 1u);
  EXPECT_EQ(Timer.State(), TTimerState::Scrambled);
}

TEST_F(SolveTimerTest, GivingUpEndsTheSolveAsADnfThatIsKept) {
  EXPECT_FALSE(Timer.GiveUp()) << "no solve going on";
  Timer.Scrambled("R");
  EXPECT_FALSE(Timer.GiveUp()) << "a scramble not yet started is no solve";
  Move("U", 100);
  Now += 900;
  ASSERT_TRUE(Timer.GiveUp());
  EXPECT_EQ(Timer.State(), TTimerState::Solved);
  const auto Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_EQ(Solve->Penalty, TPenalty::Dnf);
  EXPECT_EQ(Solve->TimeMs, 900);
  EXPECT_EQ(Solve->MoveCount, 1);

  // Given up during inspection: a DNF of the clock's smallest time, never of none.
  Timer.SetInspection(true);
  Timer.Scrambled("F");
  Now += 3000;
  ASSERT_TRUE(Timer.GiveUp());
  const auto Inspected = Timer.TakeFinished();
  ASSERT_TRUE(Inspected);
  EXPECT_EQ(Inspected->Penalty, TPenalty::Dnf);
  EXPECT_EQ(Inspected->TimeMs, 1);
}

// A hint or a solve made for the player marks the solve of that scramble, and only that one.
TEST_F(SolveTimerTest, HelpMarksTheSolveOfThisScrambleAsAssisted) {
  Timer.MarkAssisted();  // no solve going on: nothing to mark
  Timer.Scrambled("R");
  Move("R'", 300);
  EXPECT_TRUE(Timer.SolvedCheck(true));
  auto Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_FALSE(Solve->Assisted);

  Timer.Scrambled("U");
  Timer.MarkAssisted();  // a hint before the first turn
  Move("U'", 300);
  EXPECT_TRUE(Timer.SolvedCheck(true));
  Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_TRUE(Solve->Assisted);

  Timer.Scrambled("F");
  EXPECT_FALSE(Timer.Assisted()) << "a new scramble starts unassisted";
  Move("F2", 300);
  Timer.MarkAssisted();  // help asked while running
  Move("F", 300);
  EXPECT_TRUE(Timer.SolvedCheck(true));
  Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_TRUE(Solve->Assisted);
}

// Moves made within one millisecond of the start (a sequence made at once) are a solve of 1 ms:
// a time of 0 would read as no time at all.
TEST_F(SolveTimerTest, NoSolveIsRecordedWithATimeOfZero) {
  Timer.Scrambled("R U");
  Move("U'", 0);
  Move("R'", 0);
  ASSERT_TRUE(Timer.SolvedCheck(true));
  const auto Solve = Timer.TakeFinished();
  ASSERT_TRUE(Solve);
  EXPECT_EQ(Solve->TimeMs, 1);
  EXPECT_EQ(Solve->MoveCount, 2);
}
