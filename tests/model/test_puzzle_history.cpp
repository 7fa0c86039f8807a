// The turn history: undo and redo (instant and animated), the partial redo preview, marks, and
// the default scrambler.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

namespace {

// Drives turns on small cubes through undo, redo, partial redo, marks and scrambling, then
// compares the result with a snapshot or with a second cube turned directly. Vertices and layer
// angles are compared separately, because geometry and bookkeeping can go wrong independently. A
// recorded turn moves from UndoStack to RedoStack on undo and back on redo, so many checks come
// down to the two stack sizes. Tests that care about events use a puzzle that logs its hooks as
// text. TurningState must be tsFree for a step to be accepted, and the layers in use are published
// in the static TSelection::Layers.
constexpr TReal kEps = 1e-9L;

// Flattens the angles in axis order, then layer order, so two lists can be compared index by index
// only for puzzles of the same build. A cube of three layers gives nine entries.
std::vector<TReal> LayerAngles(const TPuzzle& Puzzle) {
  std::vector<TReal> Angles;
  for (const auto& Axis : Puzzle.FAxes)
    for (const auto& Layer : Axis->Layers) Angles.push_back(Layer->Angle);
  return Angles;
}

// Runs over the length of A, so B must be at least as long. Angles are not wrapped: π and −π count
// as 2π apart.
TReal MaxAngleDifference(const std::vector<TReal>& A, const std::vector<TReal>& B) {
  TReal Max = 0;
  for (size_t i = 0; i < A.size(); ++i) Max = std::max(Max, std::fabs(A[i] - B[i]));
  return Max;
}

// Counts the hook calls and owner events of each kind, and lets a test adjust a turn.
class TCountingPuzzle : public TPuzzle {
 public:
  // The handlers capture this, so the object must stay at one address while they are set; the
  // tests keep it on the heap.
  TCountingPuzzle() {
    OnBeforeTurn = [this](uPuzzle::TTurningType T, TTurningState) { Log.push_back("OnBeforeTurn " + std::to_string(T)); };
    OnAfterTurn = [this](uPuzzle::TTurningType T, TTurningState) { Log.push_back("OnAfterTurn " + std::to_string(T)); };
  }
  // Replaces the base hook without calling it. Layers and range arrive by reference, so what
  // Adjust writes is what the turn goes on with.
  void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin, TReal& AngleMax,
                       int) override {
    Log.push_back("BeforeTurnEvent " + std::to_string(AType));
    if (Adjust) Adjust(AxisNo, Layers, AngleMin, AngleMax);
  }
  // The base runs first, so anything it logs stands before this entry.
  void AfterTurnEvent(uPuzzle::TTurningType AType) override {
    TPuzzle::AfterTurnEvent(AType);
    Log.push_back("AfterTurnEvent " + std::to_string(AType));
  }
  int Count(const std::string& Entry) const { return static_cast<int>(std::count(Log.begin(), Log.end(), Entry)); }

  std::vector<std::string> Log;
  std::function<void(int, TLayerFlags&, TReal&, TReal&)> Adjust;
};

// BuildCube fills an existing puzzle, which is what allows the logging subclass to be used here.
std::unique_ptr<TCountingPuzzle> MakeCountingCube(int N) {
  auto Puzzle = std::make_unique<TCountingPuzzle>();
  BuildCube(*Puzzle, N);
  return Puzzle;
}

// Three turns on three axes, one of them carrying the axes along.
void TurnThreeTimes(TPuzzle& Puzzle) {
  // ASSERT macros return only from this helper; a caller carries on after a failure here.
  ASSERT_TRUE(Puzzle.RotateLayer(0, 2, kPi / 2, false));
  ASSERT_TRUE(Puzzle.RotateLayer(1, 0, -kPi / 2, false));
  ASSERT_TRUE(Puzzle.RotateLayers(2, {true, true, false}, kPi, false));
}

}  // namespace

// --- Undo and redo ---

TEST(PuzzleUndo, UndoThenRedoRestoresVerticesAndAngles) {
  for (bool AxesAlong : {false, true}) {
    auto Puzzle = MakeCube(3);
    // The second turn of TurnThreeTimes is layer 0 of axis 1, so with this set it swings the axes
    // too, and the third turn runs about a moved axis.
    if (AxesAlong) Puzzle->FAxes[1]->TurnAxesWithLayer = 0;
    const auto Start = AllVertices(*Puzzle);
    const auto StartAngles = LayerAngles(*Puzzle);
    TurnThreeTimes(*Puzzle);
    const auto Turned = AllVertices(*Puzzle);
    const auto TurnedAngles = LayerAngles(*Puzzle);
    // Guards against a vacuous pass: if the turns had moved nothing, the comparisons below would
    // hold anyway.
    ASSERT_GT(MaxDifference(Turned, Start), 1);

    // Undo returns false once the stack is empty, which ends the loop.
    while (Puzzle->Undo(false)) {
    }
    EXPECT_EQ(Puzzle->UndoCount(), 0);
    EXPECT_EQ(Puzzle->RedoStack.size(), 3u);
    EXPECT_LT(MaxDifference(AllVertices(*Puzzle), Start), kEps) << "axes along " << AxesAlong;
    EXPECT_LT(MaxAngleDifference(LayerAngles(*Puzzle), StartAngles), kEps) << "axes along " << AxesAlong;
    // With the axes along, the turn about y had tilted this axis, so undo has to turn the axes
    // back as well as the parts.
    EXPECT_TRUE(Puzzle->FAxes[2]->Line.NormVector.IsNear(TVector(0, 0, 1)));

    while (Puzzle->Redo(false)) {
    }
    EXPECT_EQ(Puzzle->UndoCount(), 3);
    EXPECT_TRUE(Puzzle->RedoStack.empty());
    EXPECT_LT(MaxDifference(AllVertices(*Puzzle), Turned), kEps) << "axes along " << AxesAlong;
    EXPECT_LT(MaxAngleDifference(LayerAngles(*Puzzle), TurnedAngles), kEps) << "axes along " << AxesAlong;
  }
}

TEST(PuzzleUndo, RefusedWhenEmptyOrTurning) {
  auto Puzzle = MakeCountingCube(2);
  EXPECT_FALSE(Puzzle->Undo(false));
  EXPECT_FALSE(Puzzle->Redo(false));
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  // One turn is on the stack here, so a refusal can only come from the state.
  for (TTurningState State : {tsMidTurn, tsTurningAnimated}) {
    Puzzle->TurningState = State;
    EXPECT_FALSE(Puzzle->Undo(false)) << State;
  }
  Puzzle->TurningState = tsFree;
  ASSERT_TRUE(Puzzle->Undo(false));
  for (TTurningState State : {tsMidTurn, tsTurningAnimated}) {
    Puzzle->TurningState = State;
    EXPECT_FALSE(Puzzle->Redo(false)) << State;
  }
  EXPECT_EQ(Puzzle->RedoStack.size(), 1u);
  // Refusals fire no event.
  EXPECT_EQ(Puzzle->Count("BeforeTurnEvent 2"), 1);
  EXPECT_EQ(Puzzle->Count("BeforeTurnEvent 3"), 0);
}

TEST(PuzzleUndo, TurnsOnAnAxisNotInThePuzzleAreRefused) {
  auto Puzzle = MakeCube(2);
  // A cube has axes 0 to 2, so these are the nearest numbers outside on either side.
  for (int32_t AxisNo : {-1, 3}) {
    auto Turn = std::make_unique<TTurn>();
    Turn->typ = ttyLayerTurn;
    Turn->AxisNo = AxisNo;
    Turn->Layers = {true, false};
    Turn->Angle = kPi / 2;
    Puzzle->RedoStack.push_back(std::move(Turn));
    EXPECT_FALSE(Puzzle->Redo(false)) << AxisNo;
    // Relies on the refused redo having left the turn on its stack. The move leaves a null pointer
    // behind, which the pop removes.
    Puzzle->UndoStack.push_back(std::move(Puzzle->RedoStack.back()));
    Puzzle->RedoStack.pop_back();
    EXPECT_FALSE(Puzzle->Undo(false)) << AxisNo;
    // Empties both stacks, so the next number starts without the leftover turn.
    Puzzle->ClearState();
  }
}

TEST(PuzzleUndo, FlagsAreFittedToTheAxis) {
  // A turn read from elsewhere may carry fewer or more flags than the axis has layers.
  for (const TLayerFlags& Flags : {TLayerFlags{true}, TLayerFlags{true, false, false, true, true}}) {
    auto Puzzle = MakeCube(3);
    auto Reference = MakeCube(3);
    // The turn was never made on the puzzle, so undoing +π/2 leaves a solved cube turned by −π/2.
    Reference->RotateLayer(0, 0, -kPi / 2, false);
    auto Turn = std::make_unique<TTurn>();
    Turn->typ = ttyLayerTurn;
    Turn->Layers = Flags;
    Turn->Angle = kPi / 2;
    Puzzle->UndoStack.push_back(std::move(Turn));
    ASSERT_TRUE(Puzzle->Undo(false));
    EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, false, false}));
    EXPECT_LT(MaxDifference(AllVertices(*Puzzle), AllVertices(*Reference)), kEps) << Flags.size();
  }
}

TEST(PuzzleUndo, UndoAndRedoGoThroughTheHookButNotTheAfterTurnEvent) {
  auto Puzzle = MakeCountingCube(3);
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  // Drops the entries of the initial turn, so that only undo and redo are compared.
  Puzzle->Log.clear();
  ASSERT_TRUE(Puzzle->Undo(false));
  ASSERT_TRUE(Puzzle->Redo(false));
  const std::vector<std::string> Expected = {"BeforeTurnEvent 2", "OnBeforeTurn 2", "AfterTurnEvent 2",
                                             "BeforeTurnEvent 3", "OnBeforeTurn 3", "AfterTurnEvent 3"};
  EXPECT_EQ(Puzzle->Log, Expected);
}

TEST(PuzzleUndo, UndoUsesTheLayersTheHookGlued) {
  auto Puzzle = MakeCountingCube(3);
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  // Set only after the turn, so the recorded flags name layer 0 alone and the middle layer joins
  // during the undo.
  Puzzle->Adjust = [](int, TLayerFlags& Layers, TReal&, TReal&) { Layers[1] = true; };
  ASSERT_TRUE(Puzzle->Undo(false));
  // Layer 0 went back, the middle layer turned back with it.
  auto Reference = MakeCube(3);
  Reference->RotateLayer(0, 1, -kPi / 2, false);
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), AllVertices(*Reference)), kEps);
  // The middle layer never went forward, so turning back with layer 0 leaves it at −π/2.
  EXPECT_NEAR(Puzzle->FAxes[0]->Layers[1]->Angle, -kPi / 2, kEps);
}

TEST(PuzzleUndo, AnimatedUndoAndRedoEndFree) {
  auto Puzzle = MakeCube(3);
  int Steps = 0;
  Puzzle->OnTurning = [&](uPuzzle::TTurningType AType, TTurningState AState) {
    ++Steps;
    // The animation reports ttManual even when an undo or redo drives it.
    EXPECT_EQ(AType, ttManual);
    EXPECT_EQ(AState, tsTurningAnimated);
  };
  const auto Start = AllVertices(*Puzzle);
  ASSERT_TRUE(Puzzle->RotateLayer(0, 2, kPi / 2, false));
  ASSERT_TRUE(Puzzle->RotateLayer(1, 2, kPi / 2, false));
  const auto Turned = AllVertices(*Puzzle);

  ASSERT_TRUE(Puzzle->Undo(true));
  ASSERT_TRUE(Puzzle->Undo(true));
  // More than two calls for two undos means at least one of them took several steps.
  EXPECT_GT(Steps, 2);
  EXPECT_EQ(Puzzle->TurningState, tsFree);
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), Start), kEps);

  ASSERT_TRUE(Puzzle->Redo(true));
  EXPECT_EQ(Puzzle->TurningState, tsFree);
  EXPECT_EQ(Puzzle->RedoStack.size(), 1u);
  // An instant redo after an animated one must land on the same geometry, so the two ways can be
  // mixed.
  ASSERT_TRUE(Puzzle->Redo(false));
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), Turned), kEps);
  EXPECT_NEAR(Puzzle->FAxes[1]->Layers[2]->Angle, kPi / 2, kEps);
}

TEST(PuzzleUndo, ANewTurnClearsTheRedoHistory) {
  auto Puzzle = MakeCube(3);
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  ASSERT_TRUE(Puzzle->MacroRotateLayers(1, {true, false, false}, kPi / 2));
  ASSERT_TRUE(Puzzle->Undo(false));
  ASSERT_TRUE(Puzzle->Undo(false));
  ASSERT_EQ(Puzzle->RedoStack.size(), 2u);
  // Macro turns drop the redo steps too; otherwise a later redo would replay them on a different
  // position.
  ASSERT_TRUE(Puzzle->MacroRotateLayers(2, {true, false, false}, kPi / 2));
  EXPECT_TRUE(Puzzle->RedoStack.empty());
}

// --- Partial redo ---

TEST(PuzzlePartialRedo, PreviewsAddUpAndTakeBack) {
  auto Puzzle = MakeCube(3);
  ASSERT_TRUE(Puzzle->RotateLayer(0, 2, kPi / 2, false));
  ASSERT_TRUE(Puzzle->Undo(false));
  const auto Before = AllVertices(*Puzzle);
  const auto Angles = LayerAngles(*Puzzle);

  // The argument is a share of the next redo step and the calls add up: nine times 0.1 of π/2
  // gives 0.9 · π/2.
  for (int i = 0; i < 9; ++i) Puzzle->PartialRedo(0.1L);
  auto Reference = MakeCube(3);
  Reference->RotateLayer(0, 2, 0.9L * kPi / 2, false);
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), AllVertices(*Reference)), kEps);

  Puzzle->PartialRedo(-0.9L);
  // Taken after the return, since rounding leaves it only near Before; the exact comparison at the
  // end needs this one.
  const auto Back = AllVertices(*Puzzle);
  EXPECT_LT(MaxDifference(Back, Before), kEps);
  // Exact equality holds because a preview moves parts but books no layer angle.
  EXPECT_EQ(LayerAngles(*Puzzle), Angles);
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  EXPECT_EQ(Puzzle->RedoStack.size(), 1u);

  // Nothing happens while turning, nor without a redo step.
  Puzzle->TurningState = tsMidTurn;
  Puzzle->PartialRedo(0.5L);
  Puzzle->TurningState = tsFree;
  Puzzle->RedoStack.clear();
  Puzzle->PartialRedo(0.5L);
  EXPECT_EQ(AllVertices(*Puzzle), Back);
}

// --- Marks ---

TEST(PuzzleMarks, UndoToMarkReturnsToTheMarkedPoint) {
  auto Puzzle = MakeCube(3);
  Puzzle->UndoToMark();  // no mark: nothing to do
  TurnThreeTimes(*Puzzle);
  const auto AtMark = AllVertices(*Puzzle);
  // A mark is the undo count at that moment, here 3.
  Puzzle->AddMark();
  ASSERT_TRUE(Puzzle->RotateLayer(0, 1, kPi / 2, false));
  ASSERT_TRUE(Puzzle->RotateLayer(1, 1, kPi / 2, false));

  Puzzle->UndoToMark();
  // Two turns are taken back, from 5 to 3, and the mark itself stays for another return.
  EXPECT_EQ(Puzzle->UndoCount(), 3);
  EXPECT_EQ(Puzzle->RedoStack.size(), 2u);
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), AtMark), kEps);
  EXPECT_EQ(Puzzle->Marks(), std::vector<int32_t>{3});

  ASSERT_TRUE(Puzzle->Undo(false));
  // The count is now 2, so the mark at 3 points past the history and is dropped.
  Puzzle->CheckMarks();
  EXPECT_TRUE(Puzzle->Marks().empty());
}

TEST(PuzzleMarks, MarksStackAndDropTheOnesNoLongerReachable) {
  auto Puzzle = MakeCube(3);
  Puzzle->AddMark();  // the start
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  Puzzle->AddMark();
  Puzzle->AddMark();  // the same point again: kept once
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  Puzzle->AddMark();
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  // Marks were set at counts 0, 1, 1 and 3; the repeat is not stored twice.
  EXPECT_EQ(Puzzle->Marks(), (std::vector<int32_t>{0, 1, 3}));

  Puzzle->UndoToMark();
  EXPECT_EQ(Puzzle->UndoCount(), 3);
  ASSERT_TRUE(Puzzle->Undo(false));
  // The count is 2 here, so the mark at 3 is discarded and the walk goes on to the next lower one.
  Puzzle->UndoToMark();  // the mark at 3 is out of reach now: back to 1
  EXPECT_EQ(Puzzle->UndoCount(), 1);
  EXPECT_EQ(Puzzle->Marks(), (std::vector<int32_t>{0, 1}));

  // An undo refused on the way ends the walk.
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  Puzzle->TurningState = tsMidTurn;
  Puzzle->UndoToMark();
  // The mark at 1 would ask for one more undo, but the refusal must stop the loop rather than
  // repeat it forever.
  EXPECT_EQ(Puzzle->UndoCount(), 2);
}

// --- Scrambling ---

TEST(PuzzleScramble, TurnsRandomLayersByWholeSteps) {
  // A fixed seed makes the counts below the same in each run.
  TUtils::SetRandomSeed(7);
  auto Puzzle = MakeCountingCube(3);
  Puzzle->Scramble();
  EXPECT_GT(Puzzle->UndoCount(), 500);
  for (const auto& Turn : Puzzle->UndoStack) {
    EXPECT_EQ(std::count(Turn->Layers.begin(), Turn->Layers.end(), true), 1);
    // Stops lie a quarter turn apart, so the quotient must be a whole number.
    const TReal Quarters = Turn->Angle / (kPi / 2);
    EXPECT_NEAR(Quarters, std::nearbyint(Quarters), 1e-9L);
  }
  // Every attempt that turned went through the whole protocol.
  const int Turns = Puzzle->Count("OnAfterTurn 1");
  // Not an equality: a turn by nothing passes through the events but leaves no record.
  EXPECT_GE(Turns, Puzzle->UndoCount());
  EXPECT_EQ(Puzzle->Count("BeforeTurnEvent 1"), Turns);
  EXPECT_EQ(Puzzle->Count("OnBeforeTurn 1"), Turns);
  EXPECT_EQ(Puzzle->Count("AfterTurnEvent 1"), Turns);
  // Still a cube of cubies on the grid: every part lies in one layer of every axis.
  for (int AxisNo = 0; AxisNo < 3; ++AxisNo)
    for (int PartNo = 0; PartNo < static_cast<int>(Puzzle->FParts.size()); ++PartNo) {
      const TPartPosition P = Puzzle->GetPartPosition(AxisNo, PartNo);
      // A part left between two stops would reach into two layers of some axis.
      EXPECT_EQ(P.iFrom, P.iTo);
    }
  // Undoing everything gives back the solved cube.
  const auto Scrambled = AllVertices(*Puzzle);
  while (Puzzle->Undo(false)) {
  }
  auto Solved = MakeCube(3);
  // Looser than kEps, since rounding adds up over more than 500 turns and their undos.
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), AllVertices(*Solved)), 1e-6L);
  EXPECT_GT(MaxDifference(Scrambled, AllVertices(*Solved)), 1);
}

TEST(PuzzleScramble, IsRepeatableWithTheSameSeed) {
  auto A = MakeCube(3), B = MakeCube(3);
  TUtils::SetRandomSeed(99);
  A->Scramble();
  // The generator is shared, so it has to be seeded again before the second scramble.
  TUtils::SetRandomSeed(99);
  B->Scramble();
  // Equal to the last bit, because the same turns in the same order round the same way.
  EXPECT_EQ(AllVertices(*A), AllVertices(*B));
}

TEST(PuzzleScramble, RespectsLimitsFixedLayersAndTheHooksRange) {
  // Limits: the layers never leave them.
  auto Limited = MakeCube(3);
  for (auto& Axis : Limited->FAxes)
    for (auto& Layer : Axis->Layers) {
      Layer->MinAngle = -kPi / 2;
      Layer->MaxAngle = kPi / 2;
    }
  Limited->Scramble();
  EXPECT_GT(Limited->UndoCount(), 0);
  for (TReal Angle : LayerAngles(*Limited)) {
    // The margin allows for rounding in the summed angles.
    EXPECT_GE(Angle, -kPi / 2 - 1e-9L);
    EXPECT_LE(Angle, kPi / 2 + 1e-9L);
  }

  // Every layer fixed: no turn at all.
  auto Fixed = MakeCountingCube(3);
  for (auto& Axis : Fixed->FAxes)
    for (auto& Layer : Axis->Layers) Layer->Fixed = true;
  const auto Before = AllVertices(*Fixed);
  Fixed->Scramble();
  EXPECT_EQ(Fixed->UndoCount(), 0);
  // An empty log shows that fixed layers are passed over before the hook is even asked.
  EXPECT_TRUE(Fixed->Log.empty());
  EXPECT_EQ(AllVertices(*Fixed), Before);

  // A hook that allows no turn but the zero turn: nothing is recorded.
  auto Forbidden = MakeCountingCube(3);
  // With the range closed to zero, the only stop left is no turn at all.
  Forbidden->Adjust = [](int, TLayerFlags&, TReal& Min, TReal& Max) { Min = Max = 0; };
  Forbidden->Scramble();
  EXPECT_EQ(Forbidden->UndoCount(), 0);
  EXPECT_GT(Forbidden->Count("BeforeTurnEvent 1"), 0);
}

TEST(PuzzleScramble, WithoutRecordingOnlyTheGeometryChanges) {
  auto Puzzle = MakeCube(2);
  Puzzle->DisableUndoRecord();
  const auto Before = AllVertices(*Puzzle);
  Puzzle->Scramble();
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  // Shows that the scramble really turned something, so the empty history is due to the switch.
  EXPECT_GT(MaxDifference(AllVertices(*Puzzle), Before), 1);
}
