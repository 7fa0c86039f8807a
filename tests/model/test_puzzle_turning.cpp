// Turning: the layer closure, moving parts, ranges and limits, snapping, instant, macro,
// dragged and animated turns, axes that turn with a layer, the hooks and the owner's events.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

namespace {

// Exercises a turn from the choice of layers to its entry in the history, on cubes and on a bar
// with a glued part. A turn first widens its layer flags to a closure, then gets an angle range,
// snaps to a stop, moves the parts, and finally books the layer angles and a record. Instant and
// macro turns do this in one call, while a dragged turn is assembled by the test step by step.
// Flags, angle and range of a drag live in the static TSelection, shared by all puzzles, so a test
// must set what it relies on.
constexpr TReal kEps = 1e-9L;

// Logs every hook call and every owner event, and lets a test adjust a turn before it runs.
class THookedPuzzle : public TPuzzle {
 public:
  // The handlers hold this, so the object must not move while they are set.
  THookedPuzzle() {
    OnBeforeTurn = [this](uPuzzle::TTurningType T, TTurningState S) { Record("OnBeforeTurn", T, S); };
    // Steps are counted instead of logged, so exact comparisons of Log do not depend on how many
    // steps an animation takes.
    OnTurning = [this](uPuzzle::TTurningType T, TTurningState S) { ++Turnings, LastTurningState = S, (void)T; };
    OnAfterTurn = [this](uPuzzle::TTurningType T, TTurningState S) { Record("OnAfterTurn", T, S); };
    OnTransLayers = [this](const T4x4Matrix& M, int AxisNo, const TLayerFlags& Layers) {
      Log.push_back("OnTransLayers " + std::to_string(AxisNo));
      LastMatrix = M;
      LastLayers = Layers;
    };
  }
  // Does not call the base. Layers and range are references, so a change made by Adjust carries
  // into the turn.
  void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin, TReal& AngleMax,
                       int RotateDirection) override {
    Log.push_back("BeforeTurnEvent " + std::to_string(AType) + " dir " + std::to_string(RotateDirection));
    if (Adjust) Adjust(AxisNo, Layers, AngleMin, AngleMax);
  }
  // The base comes first, so this entry follows whatever the base itself logs.
  void AfterTurnEvent(uPuzzle::TTurningType AType) override {
    TPuzzle::AfterTurnEvent(AType);
    Log.push_back("AfterTurnEvent " + std::to_string(AType));
  }

  std::vector<std::string> Log;
  std::function<void(int, TLayerFlags&, TReal&, TReal&)> Adjust;
  int Turnings = 0;
  TTurningState LastTurningState = tsFree;
  T4x4Matrix LastMatrix;
  TLayerFlags LastLayers;

 private:
  void Record(const char* Name, uPuzzle::TTurningType T, TTurningState S) {
    Log.push_back(std::string(Name) + " " + std::to_string(T) + " " + std::to_string(S));
  }
};

std::unique_ptr<THookedPuzzle> MakeHookedCube(int N) {
  auto Puzzle = std::make_unique<THookedPuzzle>();
  BuildCube(*Puzzle, N);
  return Puzzle;
}

// Indexes are not checked, and the reference is good only as long as the puzzle keeps that layer.
TLayer& LayerOf(TPuzzle& Puzzle, int AxisNo, int LayerNo) { return *Puzzle.FAxes[AxisNo]->Layers[LayerNo]; }

// Compares addresses, not shapes, and gives −1 for a part the puzzle does not own.
int IndexOf(const TPuzzle& Puzzle, const TPart* Part) {
  for (size_t i = 0; i < Puzzle.FParts.size(); ++i)
    if (Puzzle.FParts[i].get() == Part) return static_cast<int>(i);
  return -1;
}

// A bar along x over the three x layers of the cube axes: one part spanning layers 0 and 1 and
// one in layer 2.
std::unique_ptr<TPuzzle> MakeBandagedBar() {
  // The first box runs from −1.5 to 0.5 and so crosses the cut at −0.5; the second starts exactly
  // at the other cut and crosses none. AfterLoadEvent comes last, once parts and axes are both in
  // place.
  auto Puzzle = std::make_unique<TPuzzle>();
  Puzzle->FParts.push_back(MakeBox(TVector(-1.5, -0.5, -0.5), TVector(0.5, 0.5, 0.5)));
  Puzzle->FParts.push_back(MakeBox(TVector(0.5, -0.5, -0.5), TVector(1.5, 0.5, 0.5)));
  AddCubeAxes(*Puzzle, 3);
  Puzzle->AfterLoadEvent();
  return Puzzle;
}

}  // namespace

// --- Snapping ---

TEST(PuzzleSnapping, SnapsToTheNearestStopAndTiesGoDown) {
  struct TCase {
    TReal Al, Expected;
  };
  // Stops lie π/2 apart, so the border between 0 and π/2 is π/4, about 0.785: 0.8 goes up, 0.7
  // goes down, and π/4 itself goes down.
  const TCase Cases[] = {
      {1.2L, kPi / 2}, {0.8L, kPi / 2}, {0.7L, 0}, {kPi / 4, 0}, {-0.8L, -kPi / 2}, {3.0L, kPi}, {0, 0},
  };
  auto Puzzle = MakeCube(3);
  const TLayerFlags Layers = {true, false, false};
  for (const TCase& C : Cases)
    EXPECT_NEAR(Puzzle->GetTurningAngle(0, Layers, C.Al, -1000000, 1000000), C.Expected, kEps) << "Al " << C.Al;
}

TEST(PuzzleSnapping, StopsAreRelativeToTheLayersAngle) {
  auto Puzzle = MakeCube(3);
  LayerOf(*Puzzle, 0, 0).Angle = 0.3L;  // stands 0.3 past a stop: the stops lie at −0.3 + kπ/2
  // The stops around 1.0 are −0.3 and about 1.271; the upper one is 0.27 away, the lower one 1.3.
  EXPECT_NEAR(Puzzle->GetTurningAngle(0, {true, false, false}, 1.0L, -1000000, 1000000), kPi / 2 - 0.3L, kEps);
}

TEST(PuzzleSnapping, StaysWithinTheRange) {
  struct TCase {
    TReal Al, Min, Max, Expected;
  };
  // The result 0 has two meanings: a stop at zero and no stop found. In the last row 0 itself lies
  // outside 0.1 to 0.3, so there it can only mean the latter, and a caller cannot tell them apart.
  const TCase Cases[] = {
      {0.7L, -kPi, 0.75L, 0},          // the upper stop is out of range
      {0.2L, 0.1L, kPi, kPi / 2},      // the lower stop is out of range
      {1.2L, 0, kPi / 2 - 0.0005L, kPi / 2},  // a stop within 0.001 beyond the range still counts
      {0.8L, -kPi, kPi / 4, 0},        // a request outside the range finds nothing
      {0.2L, 0.1L, 0.3L, 0},           // no stop in range at all
  };
  auto Puzzle = MakeCube(3);
  for (const TCase& C : Cases)
    EXPECT_NEAR(Puzzle->GetTurningAngle(0, {true, false, false}, C.Al, C.Min, C.Max), C.Expected, kEps)
        << "Al " << C.Al << " in [" << C.Min << ", " << C.Max << "]";
}

TEST(PuzzleSnapping, EveryMovingLayerMustAcceptTheStop) {
  auto Puzzle = MakeCube(3);
  LayerOf(*Puzzle, 0, 2).AvailableAngles = {0, kPi};  // half turns only
  const TLayerFlags Layers = {true, false, true};
  // Layer 0 would accept π/2 but layer 2 does not, so the common stops are multiples of π. The
  // border is then π/2: 1.2 falls back to 0 and 2.0 goes on to π.
  EXPECT_NEAR(Puzzle->GetTurningAngle(0, Layers, 1.2L, -1000000, 1000000), 0, kEps);
  EXPECT_NEAR(Puzzle->GetTurningAngle(0, Layers, 2.0L, -1000000, 1000000), kPi, kEps);
  EXPECT_NEAR(Puzzle->GetTurningAngle(0, Layers, -2.0L, -1000000, 1000000), -kPi, kEps);
  // No layer flagged: no stop.
  EXPECT_EQ(Puzzle->GetTurningAngle(0, {false, false, false}, 1.2L, -1000000, 1000000), 0);
}

TEST(PuzzleSnapping, WithTheAxesTurningAlongTheLayersThatStayDecide) {
  auto Puzzle = MakeCube(3);
  Puzzle->FAxes[0]->TurnAxesWithLayer = 0;
  LayerOf(*Puzzle, 0, 1).Angle = 0.3L;
  LayerOf(*Puzzle, 0, 2).Angle = 0.3L;
  // Layer 0 itself stands on a stop; the others stand 0.3 past theirs, so seen from them the
  // nearest stop of the turn is π/2 + 0.3.
  EXPECT_NEAR(Puzzle->GetTurningAngle(0, {true, false, false}, 1.2L, -1000000, 1000000), kPi / 2 + 0.3L, kEps);
}

// --- Closure and moving parts ---

TEST(PuzzleClosure, ABandagedPartGluesTheLayersItSpans) {
  auto Puzzle = MakeBandagedBar();
  // The arguments are axis, first layer and number of layers. The closure is left in
  // TSelection::Layers, and the result tells whether some part stays behind.
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, 0, 1));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, true, false}));
  // Cut 0 lies between layers 0 and 1, where the long part crosses it; at cut 1 the two parts only
  // touch.
  EXPECT_TRUE(Puzzle->IsCutBlocked(0, 0));
  EXPECT_FALSE(Puzzle->IsCutBlocked(0, 1));
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, 2, 1));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{false, false, true}));

  // Hidden, the part no longer blocks the cut but still glues the layers it occupies.
  Puzzle->FParts[0]->SetVisible(false);
  EXPECT_FALSE(Puzzle->IsCutBlocked(0, 0));
  // Starting from layer 1 must find layer 0 as well: the closure spreads both ways along the axis.
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, 1, 1));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, true, false}));
}

TEST(PuzzleClosure, GluingBothOuterLayersToTheMiddleMakesAWholeTurn) {
  auto Puzzle = MakeBandagedBar();
  // Reaches from −0.5 to 1.5, that is layers 1 and 2. Starting at layer 0, the bar adds layer 1
  // and this box then adds layer 2, so one pass over the parts need not be enough in general.
  Puzzle->FParts.push_back(MakeBox(TVector(-0.5, 0.6, -0.5), TVector(1.5, 1.5, 0.5)));
  Puzzle->PositionsInvalidate();
  EXPECT_FALSE(Puzzle->CalcMovingLayers(0, 0, 1));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, true, true}));

  // Every part moves: refused unless whole turns are allowed.
  EXPECT_FALSE(Puzzle->RotateLayers(0, TSelection::Layers, kPi / 2, false));
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  EXPECT_TRUE(Puzzle->RotateLayers(0, {true, true, true}, kPi / 2, true));
  EXPECT_EQ(Puzzle->UndoCount(), 1);
  // Without the slice check the whole turn goes through as well.
  Puzzle->DisableCheckSlice();
  EXPECT_TRUE(Puzzle->RotateLayers(0, {true, true, true}, kPi / 2, false));
}

TEST(PuzzleClosure, ConnectedLayersTurnTogether) {
  auto Puzzle = MakeCube(4);
  Puzzle->FAxes[0]->ConnectLayers(0, 2);
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, 2, 1));
  // Layer 1 between the two connected ones stays out: a connection joins just the named layers,
  // not those in between.
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, false, true, false}));
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, {false, true, false, false}));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{false, true, false, false}));
  // Two consecutive layers from layer 1.
  EXPECT_TRUE(Puzzle->CalcMovingLayers(0, 1, 2));
  // Layers 1 and 2 were asked for; layer 0 follows through its connection to 2.
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, true, true, false}));
}

TEST(PuzzleClosure, ADisabledAxisTurnsNothing) {
  auto Puzzle = MakeCube(3);
  Puzzle->FAxes[0]->Enabled = false;
  EXPECT_FALSE(Puzzle->CalcMovingLayers(0, 0, 1));
  EXPECT_TRUE(Puzzle->IsCutBlocked(0, 0));
  EXPECT_FALSE(Puzzle->CalcMovingParts(0, {true, false, false}));
  // The list has to be empty as well, so that no parts of an earlier selection are moved.
  EXPECT_TRUE(Puzzle->MovingParts().Parts().empty());
  TReal Min, Max;
  Puzzle->GetRotateAngleRange(0, {true, false, false}, Min, Max);
  // On a disabled axis the range still gets defined values, ±1000000, which stand for no limit.
  EXPECT_EQ(Min, -1000000);
  EXPECT_EQ(Max, 1000000);
  const auto Before = AllVertices(*Puzzle);
  // Refused even though whole turns are allowed by the last argument.
  EXPECT_FALSE(Puzzle->RotateLayer(0, 0, kPi / 2, true));
  EXPECT_EQ(AllVertices(*Puzzle), Before);
}

TEST(PuzzleClosure, MovingPartsAreThePartsInTheFlaggedLayers) {
  struct TCase {
    TLayerFlags Layers;
    size_t Moving;
    bool Slice;
  };
  // Each layer of the cube holds nine parts. The result is true only for a real slice, so both
  // extremes, all 27 parts and none, give false.
  const TCase Cases[] = {
      {{true, false, false}, 9, true},
      {{false, true, true}, 18, true},
      {{true, true, true}, 27, false},
      {{false, false, false}, 0, false},
      {{false, false, true, true}, 9, true},  // flags beyond the axis name no layer
  };
  auto Puzzle = MakeCube(3);
  for (const TCase& C : Cases) {
    EXPECT_EQ(Puzzle->CalcMovingParts(1, C.Layers), C.Slice) << C.Moving;
    const auto& Parts = Puzzle->MovingParts().Parts();
    ASSERT_EQ(Parts.size(), C.Moving);
    // Moving parts keep the order of FParts, whatever the flags were.
    for (size_t i = 1; i < Parts.size(); ++i) EXPECT_LT(IndexOf(*Puzzle, Parts[i - 1]), IndexOf(*Puzzle, Parts[i]));
    EXPECT_EQ(Puzzle->MovingParts().AxisNo, 1);
  }
}

TEST(PuzzleClosure, StartsFromThePartsLayers) {
  auto Puzzle = MakeCube(3);
  const int Corner = FindPart(*Puzzle, TVector(1, 1, 1));
  EXPECT_TRUE(Puzzle->CalcMovingLayersFromPart(0, Puzzle->FParts[Corner].get()));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{false, false, true}));
  TPart Stranger;
  // A part that is not in the puzzle has no row in the position table, so the call must refuse it
  // rather than look one up.
  EXPECT_FALSE(Puzzle->CalcMovingLayersFromPart(0, &Stranger));
  // The part of an uncut cube spans the axis: a whole turn.
  TPuzzle Uncut;
  Uncut.FParts.push_back(MakeBox(TVector(-1.5, -1.5, -1.5), TVector(1.5, 1.5, 1.5)));
  AddCubeAxes(Uncut, 3);
  Uncut.AfterLoadEvent();
  // The single part reaches from layer 0 to layer 2, so its own layers are already all of them.
  EXPECT_FALSE(Uncut.CalcMovingLayersFromPart(1, Uncut.FParts[0].get()));
  EXPECT_EQ(TSelection::Layers, (TLayerFlags{true, true, true}));
}

// --- Ranges, limits and fixed layers ---

TEST(PuzzleRange, LimitsGiveTheRangeAndTheDirections) {
  struct TCase {
    TReal Angle, Min, Max;  // range of the turned layer
    TReal ExpectedMin, ExpectedMax;
    bool Down, Either, Up;  // CanTurnDirection −1, 0, +1
  };
  const TReal U = 1000000;
  // The range is what is left to each limit from the current angle. Standing at π/2 between −π/2
  // and π/2 gives −π to 0. In the third row 0.0005 of room remains downwards, which is too little
  // to count as a turn.
  const TCase Cases[] = {
      {kPi / 2, -kPi / 2, kPi / 2, -kPi, 0, true, false, false},
      {0, -kPi / 2, kPi / 2, -kPi / 2, kPi / 2, true, true, true},
      {-kPi / 2 + 0.0005L, -kPi / 2, kPi / 2, -0.0005L, kPi - 0.0005L, false, false, true},
      {0, -U, U, -U, U, true, true, true},
  };
  for (const TCase& C : Cases) {
    auto Puzzle = MakeCube(3);
    TLayer& L = LayerOf(*Puzzle, 0, 0);
    L.Angle = C.Angle;
    L.MinAngle = C.Min;
    L.MaxAngle = C.Max;
    const TLayerFlags Layers = {true, false, false};
    TReal Min, Max;
    Puzzle->GetRotateAngleRange(0, Layers, Min, Max);
    EXPECT_NEAR(Min, C.ExpectedMin, kEps) << "angle " << C.Angle;
    EXPECT_NEAR(Max, C.ExpectedMax, kEps) << "angle " << C.Angle;
    EXPECT_EQ(Puzzle->CanTurnDirection(0, Layers, -1), C.Down) << "angle " << C.Angle;
    // Direction 0 is granted only when both ways are open: the first row can turn down but not up,
    // and gets false.
    EXPECT_EQ(Puzzle->CanTurnDirection(0, Layers, 0), C.Either) << "angle " << C.Angle;
    EXPECT_EQ(Puzzle->CanTurnDirection(0, Layers, 1), C.Up) << "angle " << C.Angle;
    // Limits of layers that do not turn do not matter, nor do any when all layers turn.
    Puzzle->GetRotateAngleRange(0, {false, true, false}, Min, Max);
    EXPECT_EQ(Max, U);
    Puzzle->GetRotateAngleRange(0, {true, true, true}, Min, Max);
    // With all layers flagged no layer shifts against another, so the limits drop out and the
    // range is open again.
    EXPECT_EQ(Min, -U);
  }
}

TEST(PuzzleRange, WithTheAxesTurningAlongTheOtherLayersLimitsCountBackwards) {
  auto Puzzle = MakeCube(3);
  Puzzle->FAxes[0]->TurnAxesWithLayer = 0;
  TLayer& Middle = LayerOf(*Puzzle, 0, 1);
  Middle.MinAngle = -kPi / 2;
  Middle.MaxAngle = kPi / 2;
  // Layer 0 turning by a, axes along, books the middle layer as π/2 − a. To keep that within ±π/2,
  // a may run from 0 to π.
  Middle.Angle = kPi / 2;
  TReal Min, Max;
  Puzzle->GetRotateAngleRange(0, {true, false, false}, Min, Max);
  EXPECT_NEAR(Min, 0, kEps);
  EXPECT_NEAR(Max, kPi, kEps);
}

TEST(PuzzleRange, FixedLayersRefuseTurns) {
  auto Puzzle = MakeHookedCube(3);
  LayerOf(*Puzzle, 0, 0).Fixed = true;
  const auto Before = AllVertices(*Puzzle);
  // The refusal must come before anything moves, hence the check on vertices and history
  // afterwards.
  EXPECT_FALSE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  EXPECT_FALSE(Puzzle->MacroRotateLayers(0, {true, false, false}, kPi / 2));
  EXPECT_EQ(AllVertices(*Puzzle), Before);
  EXPECT_EQ(Puzzle->UndoCount(), 0);

  // The switch lets RotateLayers through; macro turns stay refused.
  Puzzle->DisableCheckFixedLayers();
  // Tried before RotateLayer, so the count of 0 shows that the switch alone does not open macro
  // turns.
  EXPECT_FALSE(Puzzle->MacroRotateLayers(0, {true, false, false}, kPi / 2));
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  EXPECT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  EXPECT_EQ(Puzzle->UndoCount(), 1);
}

// --- Instant and macro turns ---

TEST(PuzzleTurn, RotateLayersMovesBooksRecordsAndClearsRedo) {
  auto Puzzle = MakeCube(3);
  const int Corner = FindPart(*Puzzle, TVector(1, 1, 1));
  const int Standing = FindPart(*Puzzle, TVector(-1, 1, 1));
  // A placeholder step, there only to show that a successful turn empties the redo stack.
  Puzzle->RedoStack.push_back(std::make_unique<TTurn>());
  ASSERT_TRUE(Puzzle->RotateLayer(0, 2, kPi / 2, false));
  // A quarter turn about +x takes y to z and z to −y, so the corner at (1, 1, 1) ends at (1, −1,
  // 1).
  EXPECT_TRUE(Puzzle->FParts[Corner]->Contains(TVector(1, -1, 1)));
  EXPECT_TRUE(Puzzle->FParts[Standing]->Contains(TVector(-1, 1, 1)));
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 2).Angle, kPi / 2, kEps);
  // Exact comparison: the booking must not touch a layer that stands still.
  EXPECT_EQ(LayerOf(*Puzzle, 0, 0).Angle, 0);
  EXPECT_TRUE(Puzzle->RedoStack.empty());
  ASSERT_EQ(Puzzle->UndoCount(), 1);
  const TTurn& Turn = *Puzzle->UndoStack.back();
  EXPECT_EQ(Turn.typ, ttyLayerTurn);
  EXPECT_EQ(Turn.AxisNo, 0);
  EXPECT_EQ(Turn.Layers, (TLayerFlags{false, false, true}));
  EXPECT_EQ(Turn.Angle, kPi / 2);
}

TEST(PuzzleTurn, TinyTurnsAndDisabledRecordingLeaveNoHistory) {
  auto Puzzle = MakeCube(3);
  Puzzle->RecordTurn(0, {true, false, false}, 0.00005L);
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  // The size decides, not the sign: −0.0002 is recorded while 0.00005 is dropped, so the threshold
  // lies between them.
  Puzzle->RecordTurn(0, {true, false, false}, -0.0002L);
  EXPECT_EQ(Puzzle->UndoCount(), 1);

  Puzzle->DisableUndoRecord();
  EXPECT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  EXPECT_EQ(Puzzle->UndoCount(), 1);
  // Switching the record off must not switch off the booking of layer angles, which later snapping
  // depends on.
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 0).Angle, kPi / 2, kEps);
}

TEST(PuzzleTurn, AxesTurnWithTheirLayerAndTheOtherLayersAreBookedBackwards) {
  auto Puzzle = MakeCube(3);
  Puzzle->FAxes[0]->TurnAxesWithLayer = 1;
  ASSERT_TRUE(Puzzle->RotateLayer(0, 1, kPi / 2, false));
  EXPECT_TRUE(Puzzle->FAxes[1]->Line.NormVector.IsNear(TVector(0, 0, 1)));
  EXPECT_TRUE(Puzzle->FAxes[2]->Line.NormVector.IsNear(TVector(0, -1, 0)));
  // The axes went along with layer 1, so seen from them it is the other two layers that turned, by
  // the opposite angle, while layer 1 keeps 0.
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 0).Angle, -kPi / 2, kEps);
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 2).Angle, -kPi / 2, kEps);
  EXPECT_EQ(LayerOf(*Puzzle, 0, 1).Angle, 0);

  // Another layer turns alone.
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  EXPECT_TRUE(Puzzle->FAxes[1]->Line.NormVector.IsNear(TVector(0, 0, 1)));
  // The layer stood at −π/2 from the turn before, and +π/2 brings it back to 0.
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 0).Angle, 0, kEps);
}

TEST(PuzzleTurn, AxesTurnWithTheLayersOfTheirPart) {
  auto Puzzle = MakeCube(3);
  // The centre part of the right face lies in layer 2, so the axes follow any turn that includes
  // that layer.
  Puzzle->FAxes[0]->TurnAxesWithPartNo = FindPart(*Puzzle, TVector(1, 0, 0));
  EXPECT_FALSE(Puzzle->TurnsAxes(0, {true, true, false}));
  EXPECT_TRUE(Puzzle->TurnsAxes(0, {false, false, true}));
  ASSERT_TRUE(Puzzle->RotateLayer(0, 2, -kPi / 2, false));
  EXPECT_TRUE(Puzzle->FAxes[1]->Line.NormVector.IsNear(TVector(0, 0, -1)));
  // The layers left standing are booked with the opposite sign, so a turn by −π/2 gives them +π/2.
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 1).Angle, kPi / 2, kEps);
}

TEST(PuzzleTurn, MacroTurnsSnapRecordAndTellTheOwner) {
  auto Puzzle = MakeHookedCube(3);
  const int Corner = FindPart(*Puzzle, TVector(1, 1, 1));
  // The request 1.2 is nearer to π/2 than to 0, so the snapped angle is what gets booked and
  // recorded.
  ASSERT_TRUE(Puzzle->MacroRotateLayers(0, {false, false, true}, 1.2L));
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 2).Angle, kPi / 2, kEps);
  ASSERT_EQ(Puzzle->UndoCount(), 1);
  EXPECT_NEAR(Puzzle->UndoStack.back()->Angle, kPi / 2, kEps);
  EXPECT_TRUE(Puzzle->FParts[Corner]->Contains(TVector(1, -1, 1)));
  // The hook has to come first, since it may still change layers and range; the owner is told
  // last, when the turn is booked.
  const std::vector<std::string> Expected = {
      "BeforeTurnEvent 4 dir 1", "OnBeforeTurn 4 0", "OnTransLayers 0", "AfterTurnEvent 4", "OnAfterTurn 4 0"};
  EXPECT_EQ(Puzzle->Log, Expected);
  // Exact equality: the matrix is built from the very angle that is recorded, not from the
  // requested 1.2.
  EXPECT_EQ(Puzzle->LastMatrix, Puzzle->FAxes[0]->GetRotateMatrix(Puzzle->UndoStack.back()->Angle));
}

TEST(PuzzleTurn, MacroTurnsUseWhatTheHookChanged) {
  auto Puzzle = MakeHookedCube(3);
  // Glue the middle layer to every turn of axis 0.
  Puzzle->Adjust = [](int, TLayerFlags& Layers, TReal&, TReal&) { Layers[1] = true; };
  // Only layer 0 was asked for. The glued layer has to show up in the record, in the booked angles
  // and in the flags given to the owner; if the record missed it, an undo would turn too little.
  ASSERT_TRUE(Puzzle->MacroRotateLayers(0, {true, false, false}, -kPi / 2));
  EXPECT_EQ(Puzzle->UndoStack.back()->Layers, (TLayerFlags{true, true, false}));
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 1).Angle, -kPi / 2, kEps);
  EXPECT_EQ(Puzzle->LastLayers, (TLayerFlags{true, true, false}));
}

TEST(PuzzleTurn, TransLayersMovesWithoutBookkeeping) {
  auto Puzzle = MakeHookedCube(3);
  const auto M = Puzzle->FAxes[2]->GetRotateMatrix(0.3L);
  Puzzle->TransLayers(M, 2, {false, false, true});
  EXPECT_EQ(Puzzle->Log, std::vector<std::string>{"OnTransLayers 2"});
  EXPECT_EQ(Puzzle->LastMatrix, M);
  // The parts have moved by 0.3 but the angle still reads 0. During a drag this is right: the
  // angle is booked once, at the end.
  EXPECT_EQ(LayerOf(*Puzzle, 2, 2).Angle, 0);
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  EXPECT_EQ(Puzzle->MovingParts().Parts().size(), 9u);
}

// --- Dragged and animated turns ---

TEST(PuzzleDrag, ADragSnapsAnimatesAndEndsAsOneRecordedTurn) {
  auto Puzzle = MakeHookedCube(3);
  // Replaces the handler set in the constructor, so it has to count and keep the state itself.
  Puzzle->OnTurning = [&](uPuzzle::TTurningType, TTurningState S) {
    ++Puzzle->Turnings;
    Puzzle->LastTurningState = S;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const int Corner = FindPart(*Puzzle, TVector(1, 1, 1));
  const auto Start = AllVertices(*Puzzle);

  // Start: the window picks the axis; the puzzle computes the layers and range.
  TSelection::AxisNo = 0;
  TSelection::Axis = Puzzle->FAxes[0].get();
  TSelection::RotateDirection = 1;
  TSelection::Angle = 0;
  // Fills TSelection::Layers, which the range, the hook and the moves below all read; it has to
  // run before them.
  ASSERT_TRUE(Puzzle->CalcMovingLayersFromPart(0, Puzzle->FParts[Corner].get()));
  Puzzle->GetRotateAngleRange(0, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax);
  Puzzle->BeforeTurnEvent(ttManual, 0, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax, 1);
  // Set after the layers and range are settled; from here on undo is refused until EndTurn.
  Puzzle->TurningState = tsMidTurn;
  EXPECT_FALSE(Puzzle->Undo(false));  // refused in the middle of a turn

  // Drag to 1.2 in two steps.
  for (TReal NewAngle : {0.5L, 1.2L}) {
    // Moves by the difference to the last angle, because the parts already stand there: 0.5 first,
    // then 0.7 more, not 1.2.
    Puzzle->TransLayers(TSelection::Axis->GetRotateMatrix(NewAngle - TSelection::Angle), 0, TSelection::Layers);
    TSelection::Angle = NewAngle;
  }
  // Release.
  const TReal r = Puzzle->GetTurningAngle(0, TSelection::Layers, TSelection::Angle, TSelection::AngleMin,
                                          TSelection::AngleMax);
  EXPECT_NEAR(r, kPi / 2, kEps);
  // Only the rest is animated: π/2 − 1.2, about 0.37.
  Puzzle->TurnWithAnimation(TUtils::PrivPi(r - TSelection::Angle));
  EXPECT_EQ(Puzzle->LastTurningState, tsTurningAnimated);
  EXPECT_GT(Puzzle->Turnings, 1);
  // EndTurn books TSelection::Angle, so it must hold the full snapped angle by now, not the 1.2 at
  // release.
  TSelection::Angle = r;
  Puzzle->Log.clear();
  Puzzle->EndTurn();

  EXPECT_EQ(Puzzle->TurningState, tsFree);
  EXPECT_EQ(TSelection::Angle, 0);
  // The owner's event comes before the hook here; a macro turn has them the other way round.
  EXPECT_EQ(Puzzle->Log, (std::vector<std::string>{"OnAfterTurn 0 2", "AfterTurnEvent 0"}));
  EXPECT_NEAR(LayerOf(*Puzzle, 0, 2).Angle, kPi / 2, kEps);
  // Two drag steps and the animation end as one record, so a single undo takes back the whole
  // drag.
  ASSERT_EQ(Puzzle->UndoCount(), 1);
  EXPECT_NEAR(Puzzle->UndoStack.back()->Angle, kPi / 2, kEps);
  // Exactly a quarter turn, whatever the steps were: the same geometry as an instant turn.
  auto Reference = MakeCube(3);
  Reference->RotateLayer(0, 2, kPi / 2, false);
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), AllVertices(*Reference)), 1e-9L);
  EXPECT_GT(MaxDifference(AllVertices(*Puzzle), Start), 1);
}

TEST(PuzzleDrag, EndingATinyTurnBooksNothingButStillTellsTheOwner) {
  auto Puzzle = MakeHookedCube(3);
  Puzzle->RedoStack.push_back(std::make_unique<TTurn>());
  TSelection::AxisNo = 0;
  TSelection::Axis = Puzzle->FAxes[0].get();
  TSelection::Layers = {true, false, false};
  // Small enough to count as no turn, as when a click moves the mouse by a hair.
  TSelection::Angle = 0.000005L;
  Puzzle->TurningState = tsMidTurn;
  Puzzle->EndTurn();
  EXPECT_EQ(LayerOf(*Puzzle, 0, 0).Angle, 0);
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  // Nothing was turned, so the redo steps still fit the position and are kept.
  EXPECT_EQ(Puzzle->RedoStack.size(), 1u);
  // State and events must be handled even without a turn; otherwise the puzzle would stay in
  // tsMidTurn and refuse further steps.
  EXPECT_EQ(Puzzle->TurningState, tsFree);
  EXPECT_EQ(Puzzle->Log, (std::vector<std::string>{"OnAfterTurn 0 2", "AfterTurnEvent 0"}));
}

TEST(PuzzleDrag, AnAnimationCannotBeReenteredAndAlwaysEndsFree) {
  auto Puzzle = MakeHookedCube(3);
  TSelection::AxisNo = 0;
  TSelection::Axis = Puzzle->FAxes[0].get();
  TSelection::Layers = {true, false, false};
  // A turn started from inside the animation is ignored: the total stays a quarter turn.
  Puzzle->OnTurning = [&](uPuzzle::TTurningType, TTurningState) {
    // The counter lets only the first step start a second turn. If it were carried out, the total
    // would be π/2 + 1 and the comparison below would fail.
    if (Puzzle->Turnings++ == 0) Puzzle->TurnWithAnimation(1);
  };
  Puzzle->TurnWithAnimation(kPi / 2);
  EXPECT_EQ(Puzzle->TurningState, tsFree);
  auto Reference = MakeCube(3);
  Reference->RotateLayer(0, 0, kPi / 2, false);
  EXPECT_LT(MaxDifference(AllVertices(*Puzzle), AllVertices(*Reference)), 1e-9L);

  Puzzle->OnTurning = [](uPuzzle::TTurningType, TTurningState) { throw std::runtime_error("repaint failed"); };
  EXPECT_THROW(Puzzle->TurnWithAnimation(kPi / 2), std::runtime_error);
  // An exception from a handler leaves the animation midway, yet the state has to be reset, or no
  // further undo would be accepted.
  EXPECT_EQ(Puzzle->TurningState, tsFree);
}

// --- Life cycle, selection and moving parts ---

TEST(PuzzleLifeCycle, DefaultsAndClearing) {
  auto Puzzle = MakeCube(2);
  EXPECT_EQ(Puzzle->ClassName(), "TPuzzle");
  EXPECT_TRUE(Puzzle->UndoRecordEnabled() && Puzzle->CheckSliceEnabled() && Puzzle->CheckFixedLayersEnabled() &&
              Puzzle->AnimationEnabled());
  Puzzle->DisableAnimation();
  EXPECT_FALSE(Puzzle->AnimationEnabled());
  EXPECT_EQ(Puzzle->CheckSolvedProc(), cspEachColorHasSameDirection);

  Puzzle->SetCheckSolvedProc(cspCountUniquePlanes);
  // Set directly to a state other than free, so that the reset by ClearHeader is visible.
  Puzzle->TurningState = tsWholeRotating;
  Puzzle->Header.Name = "Two";
  Puzzle->ClearHeader();
  EXPECT_EQ(Puzzle->TurningState, tsFree);
  EXPECT_EQ(Puzzle->CheckSolvedProc(), cspEachColorHasSameDirection);
  EXPECT_EQ(Puzzle->Header.Name, "");

  Puzzle->RotateLayer(0, 0, kPi / 2, false);
  Puzzle->AddMark();
  Puzzle->RotateLayer(0, 0, kPi / 2, false);
  Puzzle->Undo(false);
  Puzzle->Macros.push_back(std::make_unique<TMacro>());
  Puzzle->SolvedStates().Add(std::make_unique<TSolvedState>());
  Puzzle->TimerValue = 12;
  Puzzle->MovesValue = 3;
  Puzzle->SetCheckSolvedProc(cspCheckSavedStates);

  Puzzle->ClearState();
  EXPECT_EQ(Puzzle->UndoCount(), 0);
  EXPECT_TRUE(Puzzle->RedoStack.empty());
  // ClearState empties both stacks but leaves the marks, in contrast to Clear below.
  EXPECT_EQ(Puzzle->Marks().size(), 1u);

  Puzzle->Clear();
  EXPECT_TRUE(Puzzle->FParts.empty() && Puzzle->FAxes.empty() && Puzzle->Macros.empty() && Puzzle->Marks().empty());
  EXPECT_EQ(Puzzle->SolvedStates().Count(), 0);
  EXPECT_EQ(Puzzle->TimerValue, 0);
  EXPECT_EQ(Puzzle->MovesValue, 0);
  EXPECT_EQ(Puzzle->CheckSolvedProc(), cspEachColorHasSameDirection);
  EXPECT_TRUE(Puzzle->MovingParts().Parts().empty());
  // After Clear there are no axes left, so the answer rests on the flags alone: all set means a
  // whole turn.
  EXPECT_TRUE(Puzzle->IsTurningWhole({true, true}));
  EXPECT_FALSE(Puzzle->IsTurningWhole({true, false}));
}

TEST(Selection, ClearSelectAndMouseMotion) {
  // The selection is static, so leftovers of earlier tests have to go first.
  TSelection::Reset();
  TPart A, B;
  TSelection::MousePart = &A;
  TSelection::MouseAxisNo = 2;
  TSelection::Select();
  EXPECT_EQ(TSelection::SelectedPart, &A);

  TSelection::ClearSelection();
  EXPECT_EQ(TSelection::SelectedPart, nullptr);
  EXPECT_EQ(TSelection::MousePart, nullptr);
  EXPECT_EQ(TSelection::MouseAxisNo, -1);
  // The selected part moves here when the selection is cleared. A second clearing finds none
  // selected and must not overwrite it with null.
  EXPECT_EQ(TSelection::LastSelectedPart, &A);
  // Without a selected part the last one stays.
  TSelection::ClearSelection();
  EXPECT_EQ(TSelection::LastSelectedPart, &A);
  TSelection::Clear();
  // Clear goes further than ClearSelection and drops the last part too.
  EXPECT_EQ(TSelection::LastSelectedPart, nullptr);

  TSelection::SetMouseMotion(3, -4);
  // The motion is kept as a unit vector: (3, −4) has length 5 and becomes (0.6, −0.8).
  EXPECT_TRUE(TSelection::MouseMotion.IsNear(TVector(0.6L, -0.8L, 0)));
  TSelection::SetMouseMotion(0, 0);
  // A motion of zero length has no direction; it gives the zero vector instead of a division by
  // zero.
  EXPECT_EQ(TSelection::MouseMotion, TVector(0, 0, 0));

  // Creating a puzzle forgets the picked objects.
  TSelection::MousePart = &B;
  TPuzzle Puzzle;
  // A picked part may belong to a puzzle that is gone, so a new puzzle must not start with such a
  // pointer.
  EXPECT_EQ(TSelection::MousePart, nullptr);
}

TEST(MovingParts, AddPartKeepsEachPartOnce) {
  TPart A, B;
  TMovingParts Moving;
  // The third entry repeats the first. A part listed twice would be moved twice by one turn, so
  // repeats are dropped and the order of first adding stays.
  Moving.AddParts({&A, &B, &A});
  Moving.AddPart(&B);
  EXPECT_EQ(Moving.Parts(), (std::vector<TPart*>{&A, &B}));
  Moving.AxisNo = 2;
  Moving.TurnWithAxes = true;
  Moving.Clear();
  EXPECT_TRUE(Moving.Parts().empty());
  // The axis goes back to −1, since 0 would name a real axis.
  EXPECT_EQ(Moving.AxisNo, -1);
  EXPECT_FALSE(Moving.TurnWithAxes);
}
