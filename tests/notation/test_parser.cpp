// Reading sequences on the shipped 3x3x3: what each written form turns, the tree that groups
// make, and the exact message (column and token) of each kind of bad sequence.
#include <gtest/gtest.h>

#include "NotationFixtures.h"
#include "notation/uNotationError.h"
#include "notation/uNotationParser.h"

namespace {

// Layer flags as '1' and '0', layer 0 first.
std::string Flags(const TLayerFlags& Layers) {
  // Appending in index order puts layer 0 leftmost, so 001 is the layer at the positive end of a
  // three-layer axis.
  std::string S;
  for (bool B : Layers) S += B ? '1' : '0';
  return S;
}

// The cube is loaded once for the whole suite, since the tests only read its notation. A test that
// turned the puzzle or changed the notation would affect those that run after it.
class CubeParser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Cube = new TNotedPuzzle(LoadNoted(ShippedFile("Cubes/cube3.xml"))); }
  static void TearDownTestSuite() {
    delete Cube;
    Cube = nullptr;
  }
  static TNotedPuzzle* Cube;
};
TNotedPuzzle* CubeParser::Cube = nullptr;

// One written move and the single leaf it must parse to. Amount counts quarter turns or stops,
// depending on Unit.
struct TParseCase {
  const char* Text;
  int32_t Axis;
  const char* Layers;
  int32_t Amount;
  TMoveUnit Unit;
};

}  // namespace

// In the start view of cube3.xml, +x is R, +z is U and -y is F (uCubeLetters): axis 0 runs
// from L to R, axis 1 from F to B, axis 2 from D to U. Amounts are model angles in quarters:
// negative is clockwise seen from the positive end.
TEST_F(CubeParser, EachWrittenFormTurnsItsLayers) {
  constexpr TMoveUnit Q = TMoveUnit::Quarter;
  constexpr TMoveUnit S = TMoveUnit::Stop;
  // L, D and F sit at negative ends, so their plain turns are positive; M, E and S turn the same
  // way as L, D and F. A number before a wide turn is a depth, before a plain letter a single
  // layer: 3Rw turns 111, 3R only 100. A range names its layers either way, so 2-3Rw and 2-3R both
  // give 110. In 1-2A1+3 the layers count from the + end, flags 011, and the 3 after the sign is
  // the number of stops, giving -3.
  const TParseCase Cases[] = {
      {"R", 0, "001", -1, Q},     {"R'", 0, "001", 1, Q},       {"R2", 0, "001", -2, Q},    {"R2'", 0, "001", 2, Q},
      {"R'2", 0, "001", 2, Q},    {"R\u2019", 0, "001", 1, Q},  {"L", 0, "100", 1, Q},      {"U", 2, "001", -1, Q},
      {"D'", 2, "100", -1, Q},    {"F", 1, "100", 1, Q},        {"B", 1, "001", -1, Q},     {"M", 0, "010", 1, Q},
      {"E", 2, "010", 1, Q},      {"S", 1, "010", 1, Q},        {"x", 0, "111", -1, Q},     {"y", 2, "111", -1, Q},
      {"z", 1, "111", 1, Q},      {"Rw", 0, "011", -1, Q},      {"r", 0, "011", -1, Q},     {"Lw'", 0, "110", -1, Q},
      {"2R", 0, "010", -1, Q},    {"3R", 0, "100", -1, Q},      {"3Rw", 0, "111", -1, Q},   {"3r", 0, "111", -1, Q},
      {"2-3Rw", 0, "110", -1, Q}, {"2-3R", 0, "110", -1, Q},    {"1,3R", 0, "101", -1, Q},  {"A0+", 0, "001", -1, S},
      {"A0-", 0, "100", 1, S},    {"2A2-'", 2, "010", -1, S},   {"1-2A1+3", 1, "011", -3, S},
  };
  for (const TParseCase& C : Cases) {
    const TMoveSequence Parsed = ParseMoves(C.Text, Cube->Notation);
    // These two checks end the test before the leaf is read, since an empty result has no first
    // node and a group does not carry its turn in Move.
    ASSERT_EQ(Parsed.size(), 1u) << C.Text;
    ASSERT_FALSE(Parsed[0].IsGroup) << C.Text;
    const TMove& M = Parsed[0].Move;
    EXPECT_EQ(M.AxisNo, C.Axis) << C.Text;
    EXPECT_EQ(Flags(M.Layers), C.Layers) << C.Text;
    EXPECT_EQ(M.Amount, C.Amount) << C.Text;
    EXPECT_EQ(M.Unit, C.Unit) << C.Text;
  }
}

TEST_F(CubeParser, SpacingDecidesWhatANumberBelongsTo) {
  // Touching, a number counts turns; after a blank it numbers the layers of the next move.
  const TMoveSequence Count = ParseMoves("R2U", Cube->Notation);
  ASSERT_EQ(Count.size(), 2u);
  EXPECT_EQ(Count[0].Move.Amount, -2);
  EXPECT_EQ(Flags(Count[1].Move.Layers), "001");
  // The same characters with one blank moved: R keeps its single turn, and 2U is the second layer
  // from the top, flags 010.
  const TMoveSequence Layer = ParseMoves("R 2U", Cube->Notation);
  ASSERT_EQ(Layer.size(), 2u);
  EXPECT_EQ(Layer[0].Move.Amount, -1);
  EXPECT_EQ(Flags(Layer[1].Move.Layers), "010");
  // Names run together without blanks.
  EXPECT_EQ(ParseMoves("RUR'U'", Cube->Notation), ParseMoves("R U R' U'", Cube->Notation));
  EXPECT_TRUE(ParseMoves(" \t\n", Cube->Notation).empty());
}

TEST_F(CubeParser, GroupsBecomeNodes) {
  // The last item has a group whose only child is another group. The reader keeps both as nodes,
  // and the prime belongs to the inner one, where it was written. Without a number a group repeats
  // once.
  const TMoveSequence Parsed = ParseMoves("F (R U)2' ((x)')", Cube->Notation);
  ASSERT_EQ(Parsed.size(), 3u);
  EXPECT_FALSE(Parsed[0].IsGroup);
  ASSERT_TRUE(Parsed[1].IsGroup);
  EXPECT_EQ(Parsed[1].Repeat, 2);
  EXPECT_TRUE(Parsed[1].Inverse);
  ASSERT_EQ(Parsed[1].Children.size(), 2u);
  EXPECT_EQ(Parsed[1].Children[1].Move.AxisNo, 2);
  ASSERT_TRUE(Parsed[2].IsGroup);
  ASSERT_EQ(Parsed[2].Children.size(), 1u);
  EXPECT_TRUE(Parsed[2].Children[0].IsGroup);
  EXPECT_TRUE(Parsed[2].Children[0].Inverse);
  EXPECT_EQ(Parsed[2].Repeat, 1);
}

TEST_F(CubeParser, GroupsNestAHundredDeepAndNoDeeper) {
  // Each level of groups is a level of recursion in the reader: thousands of "(" once overflowed
  // its stack. The limit is said at the first group too deep, wherever the text ends.
  const std::string Deepest = std::string(kMaxGroupNesting, '(') + "R" + std::string(kMaxGroupNesting, ')');
  const TMoveSequence Parsed = ParseMoves(Deepest, Cube->Notation);
  EXPECT_EQ(FlatLength(Parsed), 1);
  EXPECT_EQ(Flatten(Parsed), Flatten(ParseMoves("R", Cube->Notation)));
  // The opening bracket one past the limit stands in column 101. The text spells out 100, so a
  // change of kMaxGroupNesting has to be made here and in the other message too.
  const std::string Message = "column 101: '(' nests groups more than 100 deep";
  // The first text is balanced and the other two are never closed, yet all three must report the
  // depth and not the missing bracket. The leading "U " moves the offending bracket two columns
  // on, to 103.
  for (const std::string& Text : {"(" + Deepest + ")", std::string(30000, '(') + "R", "U " + std::string(50000, '(')}) {
    try {
      ParseMoves(Text, Cube->Notation);
      ADD_FAILURE() << Text.size() << " characters accepted";
    } catch (const ENotationError& E) {
      EXPECT_EQ(std::string(E.what()), Text[0] == 'U' ? "column 103: '(' nests groups more than 100 deep" : Message);
    }
  }
}

struct TErrorCase {
  const char* File;
  const char* Text;
  const char* Message;
};

TEST(NotationErrors, NameTheColumnAndTheToken) {
  // Columns count characters, not bytes: the curly apostrophe takes three bytes in UTF-8, yet Qz
  // after it is in column 4. For the length limit, the inner group makes 2 x 9999 = 19998 turns
  // and fits; 99 times that is 1979802, so the outer bracket in column 3 is named.
  const TErrorCase Cases[] = {
      {"Cubes/cube3.xml", "R Q", "column 3: 'Q' is not a move of this puzzle"},
      {"Cubes/cube3.xml", "R\u2019 Qz", "column 4: 'Qz' is not a move of this puzzle"},
      {"Cubes/cube3.xml", "R%", "column 2: '%' is not part of the notation"},
      {"Cubes/cube3.xml", "U \u00e9", "column 3: '\u00e9' is not part of the notation"},
      {"Cubes/cube3.xml", "R U (R U", "column 5: '(' is not closed"},
      {"Cubes/cube3.xml", "R U)", "column 4: ')' has no matching '('"},
      {"Cubes/cube3.xml", "R U ()", "column 5: '(' opens a group without moves"},
      {"Cubes/cube3.xml", "R ' U", "column 3: ''' is not expected here"},
      {"Cubes/cube3.xml", "F 4R", "column 3: '4R' counts layers beyond the 3 of its axis"},
      {"Cubes/cube3.xml", "0R", "column 1: '0' counts layers from 0; they are counted from 1"},
      {"Cubes/cube3.xml", "3-2Rw", "column 1: '3' starts a layer range that runs backwards"},
      {"Cubes/cube3.xml", "2-Rw", "column 1: '2' starts a layer range without its last layer"},
      {"Cubes/cube3.xml", "1,R", "column 1: '1' starts a layer list that ends with ','"},
      {"Cubes/cube3.xml", "R0", "column 2: '0' is a count of zero turns"},
      {"Cubes/cube3.xml", "R99999", "column 2: '99999' is too large (at most 9999)"},
      {"Cubes/cube3.xml", "2 R", "column 1: '2' must be followed at once by the name of a move"},
      {"Cubes/cube3.xml", "R U 2", "column 5: '2' must be followed at once by the name of a move"},
      {"Cubes/cube3.xml", "2M", "column 1: '2M' gives layer numbers to a slice or rotation"},
      {"Cubes/cube3.xml", "Mw", "column 1: 'Mw' is a wide turn of something other than a cube face"},
      {"Cubes/cube3.xml", "A3+", "column 1: 'A3+' names axis 3, but the puzzle has 3 axes"},
      {"Cubes/cube3.xml", "A1 R", "column 1: 'A1' needs '+' or '-' after the axis number"},
      {"Cubes/cube3.xml", "R ((R U)9999)99", "column 3: '(' makes the sequence longer than 100000 turns"},
      {"Cubes/cube2.xml", "R M", "column 3: 'M' needs an axis of three layers or more"},
      {"Cuboids/cuboid223.xml", "F R", "column 3: 'R' is a quarter turn, which these layers cannot make"},
      {"Cuboids/cuboid223.xml", "R3", "column 1: 'R3' is a turn these layers cannot make"},
      {"Other shapes/megaminx.xml", "A0+ 2A0+", "column 5: '2A0+' turns a layer that does not turn"},
  };
  for (const TErrorCase& C : Cases) {
    // Each row loads its own document, because the same text can be right on one puzzle and wrong
    // on another: R is a move of the cube but a quarter turn that the cuboid's layers cannot make.
    const TNotedPuzzle Noted = LoadNoted(ShippedFile(C.File));
    try {
      ParseMoves(C.Text, Noted.Notation);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining rows are still tried.
      ADD_FAILURE() << C.File << " '" << C.Text << "' was accepted";
    } catch (const ENotationError& E) {
      EXPECT_EQ(std::string(E.what()), C.Message) << C.File << " '" << C.Text << "'";
    }
  }
}
