// The printer and the parser on every shipped puzzle: printed moves read back as the same tree,
// and every turn the mouse can make is written so that making the written move turns the puzzle
// the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "NotationFixtures.h"
#include "model/uSelection.h"
#include "notation/uNotationError.h"
#include "notation/uNotationParser.h"
#include "notation/uNotationPrinter.h"
#include "notation/uNotationTurns.h"
#include "support/PuzzleFixtures.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ShippedDocuments() {
  std::vector<std::string> Files;
  for (const char* Folder : {"Puzzles", "new"})
    for (const auto& Entry : fs::recursive_directory_iterator(fs::path(QUORVEX_SOURCE_DIR) / "data" / Folder))
      if (Entry.is_regular_file() && Entry.path().extension() == ".xml") Files.push_back(Entry.path().string());
  std::sort(Files.begin(), Files.end());
  return Files;
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& Info) {
  std::string Name = fs::path(Info.param).stem().string();
  for (char& C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  return Name;
}

// Whether the parser accepts Move: no fixed layer, and a quarter move only where the steps allow.
bool Turnable(const TAxisShape& Axis, const TMove& Move) {
  for (int32_t i = 0; i < Axis.LayerCount(); ++i) {
    if (!Move.Layers[i]) continue;
    if (Axis.Fixed[i]) return false;
    const TReal Steps = std::abs(Move.Amount) * (kPi / 2) / Axis.Steps[i];
    if (Move.Unit == TMoveUnit::Quarter && std::fabs(Steps - std::nearbyint(Steps)) > 1e-4) return false;
  }
  return true;
}

// Single layers and the runs from either end, with small amounts in both directions, in the
// notation's own unit and in stops (the generic form), where the puzzle can make them.
TMoveSequence GeneratedMoves(const TNotation& Notation) {
  TMoveSequence Moves;
  for (int32_t AxisNo = 0; AxisNo < Notation.AxisCount(); ++AxisNo) {
    const TAxisShape& Axis = Notation.Axis(AxisNo);
    const int32_t N = Axis.LayerCount();
    std::vector<TLayerFlags> Sets;
    for (int32_t k = 0; k < N; ++k) {
      TLayerFlags Single(N, false), Low(N, false), High(N, false);
      Single[k] = true;
      for (int32_t i = 0; i <= k; ++i) Low[i] = High[N - 1 - i] = true;
      Sets.insert(Sets.end(), {Single, Low, High});
    }
    for (const TLayerFlags& Layers : Sets)
      for (TMoveUnit Unit : {TMoveUnit::Quarter, TMoveUnit::Stop})
        for (int32_t Amount : {1, -1, 2, -3}) {
          if (Unit == TMoveUnit::Quarter && !Notation.IsCube()) continue;
          const TMove Move{AxisNo, Layers, Amount, Unit};
          if (Turnable(Axis, Move)) Moves.push_back(LeafNode(Move));
        }
  }
  return Moves;
}

class ShippedNotation : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    TUtils::SetRandomSeed(12345);
    Noted = LoadNoted(GetParam());
  }
  TNotedPuzzle Noted;
};

}  // namespace

TEST_P(ShippedNotation, PrintedMovesParseBackToTheSameTree) {
  TMoveSequence Moves = GeneratedMoves(Noted.Notation);
  ASSERT_FALSE(Moves.empty());
  // Nested groups with repeats and inverses around some of them.
  TMoveNode Inner{true, {}, {Moves.begin(), Moves.begin() + std::min<size_t>(3, Moves.size())}, 2, true};
  TMoveNode Outer{true, {}, {Moves.back(), Inner}, 1, true};
  Moves.push_back(Outer);
  Moves.push_back(TMoveNode{true, {}, {Inner}, 3, false});
  const std::string Text = PrintMoves(Noted.Notation, Moves);
  EXPECT_EQ(ParseMoves(Text, Noted.Notation), Moves) << Text;
  // Every name of the table, alone, prints back as itself or as an equal move.
  for (const TMoveName& Name : Noted.Notation.Names()) {
    TMoveSequence Parsed;
    try {
      Parsed = ParseMoves(Name.Text, Noted.Notation);
    } catch (const ENotationError&) {
      continue;  // a name this puzzle's layers cannot turn by, such as R on a cuboid's half-turn axis
    }
    EXPECT_EQ(ParseMoves(PrintMoves(Noted.Notation, Parsed), Noted.Notation), Parsed) << Name.Text;
  }
}

// A turn the mouse ends is snapped to a stop and recorded; written as a move and made again from
// where it started, the move must do what a definition's Turn of the recorded layers and angle
// does. On the plain class that is the recorded turn itself; the magnets snap a requested angle
// by their own rule, so there only the agreement with the Turn is asked.
TEST_P(ShippedNotation, EveryMouseTurnIsWrittenAsAMoveThatMakesIt) {
  TPuzzle& P = *Noted.Puzzle;
  std::mt19937 Rng(7);
  int Checked = 0;
  for (int Attempt = 0; Attempt < 200 && Checked < 8; ++Attempt) {
    const int AxisNo = static_cast<int>(Rng() % P.FAxes.size());
    const TAxis& Axis = *P.FAxes[AxisNo];
    const size_t LayerNo = Rng() % Axis.Layers.size();
    const TReal Step = Axis.Layers[LayerNo]->TurningAngle();
    if (Axis.Layers[LayerNo]->Fixed || Step == 0) continue;
    // The closure of a layer, turned and snapped.
    if (!P.CalcMovingLayers(AxisNo, static_cast<int>(LayerNo), 1)) continue;
    const size_t Before = P.UndoStack.size();
    P.MacroRotateLayers(AxisNo, TSelection::Layers, Rng() % 2 ? Step : -2 * Step);
    if (P.UndoStack.size() == Before) continue;  // refused by the puzzle's rules
    const TTurn Turn = *P.UndoStack.back();
    const std::vector<TVector> Turned = AllVertices(P);
    const std::optional<TMove> Move = MoveFromTurn(Noted.Notation, P, Turn.AxisNo, Turn.Layers, Turn.Angle);
    ASSERT_TRUE(Move) << "axis " << Turn.AxisNo << " angle " << static_cast<double>(Turn.Angle);
    const std::string Text = PrintMove(Noted.Notation, *Move);
    const TMoveSequence Parsed = ParseMoves(Text, Noted.Notation);
    ASSERT_EQ(Parsed.size(), 1u) << Text;
    EXPECT_EQ(Parsed[0].Move, *Move) << Text;

    ASSERT_TRUE(P.Undo(false));
    const bool TurnMade = P.MacroRotateLayers(Turn.AxisNo, Turn.Layers, Turn.Angle) && P.UndoStack.size() == Before + 1;
    const std::vector<TVector> ByTurn = AllVertices(P);
    if (TurnMade) {
      ASSERT_TRUE(P.Undo(false));
    }
    EXPECT_EQ(ApplyMove(P, Parsed[0].Move), TurnMade) << Text;
    EXPECT_LT(MaxDifference(AllVertices(P), ByTurn), 1e-6) << Text;
    if (P.ClassName() == "TPuzzle") {
      EXPECT_LT(MaxDifference(AllVertices(P), Turned), 1e-6) << Text;
    }
    ++Checked;
  }
  EXPECT_GT(Checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Collection, ShippedNotation, ::testing::ValuesIn(ShippedDocuments()), CaseName);

TEST(WholeSequences, AStoppedOrRefusedSequenceTakesBackWhatItMade) {
  TNotedPuzzle Noted = LoadNoted(ShippedFile("Special/irreversible3.xml"));
  TPuzzle& P = *Noted.Puzzle;
  std::string Refusal;
  // One turn to redo, kept across the sequences taken back.
  ASSERT_TRUE(ApplyMovesWhole(P, Flatten(ParseMoves("U", Noted.Notation)), Refusal));
  ASSERT_TRUE(P.Undo(false));
  ASSERT_EQ(P.RedoStack.size(), 1u);
  const std::vector<TVector> Start = P.FParts[0]->Vertices();

  EXPECT_FALSE(ApplyMovesWhole(P, Flatten(ParseMoves("R U R'", Noted.Notation)), Refusal));
  EXPECT_EQ(Refusal, "move 3 of 3 was refused by the puzzle; nothing was made");
  EXPECT_EQ(P.UndoCount(), 0);
  EXPECT_EQ(P.RedoStack.size(), 1u);
  const std::vector<TVector>& Back = P.FParts[0]->Vertices();
  ASSERT_EQ(Back.size(), Start.size());
  for (size_t i = 0; i < Back.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>(Back[i].FData[k] - Start[i].FData[k]), 0.0, 1e-9);

  std::vector<size_t> Asked;
  EXPECT_FALSE(ApplyMovesWhole(P, Flatten(ParseMoves("R U F", Noted.Notation)), Refusal, [&](size_t Made) {
    Asked.push_back(Made);
    return Made < 2;
  }));
  EXPECT_EQ(Asked, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(Refusal, "move 3 of 3 was not made: the sequence was stopped; nothing was made");
  EXPECT_EQ(P.UndoCount(), 0);
  EXPECT_EQ(P.RedoStack.size(), 1u);

  // Tried, the moves are taken back whether the puzzle takes them or not.
  EXPECT_FALSE(TryMovesWhole(P, Flatten(ParseMoves("R U R'", Noted.Notation)), Refusal));
  EXPECT_EQ(Refusal, "move 3 of 3 is refused by the puzzle");
  EXPECT_TRUE(TryMovesWhole(P, Flatten(ParseMoves("R U", Noted.Notation)), Refusal));
  EXPECT_EQ(P.UndoCount(), 0);
  EXPECT_EQ(P.RedoStack.size(), 1u);
  for (size_t i = 0; i < Back.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>(Back[i].FData[k] - Start[i].FData[k]), 0.0, 1e-9);

  EXPECT_TRUE(ApplyMovesWhole(P, Flatten(ParseMoves("R U", Noted.Notation)), Refusal));
  EXPECT_EQ(P.UndoCount(), 2);
  EXPECT_TRUE(P.RedoStack.empty());
}
