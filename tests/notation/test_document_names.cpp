// Names a definition document gives in its Notation element: how they read and print, the
// damaged-element table with its messages, where the shipped documents put their solvers'
// letters, and which names a saved state takes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "NotationFixtures.h"
#include "geometry/uMatrix.h"
#include "notation/uNotationDocument.h"
#include "notation/uNotationParser.h"
#include "notation/uNotationPrinter.h"
#include "notation/uStartView.h"

namespace fs = std::filesystem;

namespace {

std::string NamedFixture() { return std::string(QUORVEX_FIXTURES_DIR) + "/notation/named.xml"; }

// Binary mode keeps the line ends byte for byte, so offsets found in this text and lines counted
// in it match the file on disk.
std::string ReadText(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// A linear search by exact, case-sensitive text that gives null when no name matches; the callers
// check for that before they read the result. The pointer leads into the notation's list of names,
// so it must not outlive the notation.
const TMoveName* Find(const TNotation& Notation, const std::string& Text) {
  for (const TMoveName& Name : Notation.Names())
    if (Name.Text == Text) return &Name;
  return nullptr;
}

// Gives each test an empty folder, made before it and removed with all its files after it, so
// damaged copies and saved states never land among the shipped documents.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Removing the folder before making it clears what an earlier run with the same id may have
    // left.
    Dir = fs::temp_directory_path() / ("quorvex_notation_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Write(const std::string& Name, const std::string& Text) {
    const std::string Path = (Dir / Name).string();
    // The stream is a temporary destroyed at the end of this statement, so the text is flushed and
    // the file closed before the caller opens Path. A file already there is overwritten, which
    // lets all damaged cases share one name.
    std::ofstream(Path, std::ios::binary) << Text;
    return Path;
  }
  fs::path Dir;
};

}  // namespace

TEST(DocumentNames, NameTheirLayersAndPrintBack) {
  const TNotedPuzzle Noted = LoadNoted(NamedFixture());
  EXPECT_FALSE(Noted.Notation.IsCube());
  ASSERT_EQ(Noted.Notation.Names().size(), 3u);
  // Numbers before a name replace its own layers and count from its end: Pp alone turns the first
  // two layers from the + end of axis 0, flags 011, while 1,3Pp turns the first and the third,
  // flags 101.
  const TMoveSequence Moves = ParseMoves("P Pp' Q2 2P 1,3Pp A1+", Noted.Notation);
  ASSERT_EQ(Moves.size(), 6u);
  // Flags start at layer 0. A name at the + end turns by a negative amount and one at the - end by
  // a positive one, so P gives -1 and Q2 gives 2. The table leaves out the axis: its first and
  // last rows are equal, and the printed forms below tell axis 0 from axis 1.
  const std::pair<const char*, int32_t> Expected[] = {{"001", -1}, {"011", 1}, {"100", 2},
                                                      {"010", -1}, {"101", -1}, {"001", -1}};
  for (size_t i = 0; i < Moves.size(); ++i) {
    std::string Flags;
    for (bool B : Moves[i].Move.Layers) Flags += B ? '1' : '0';
    EXPECT_EQ(Flags, Expected[i].first) << i;
    EXPECT_EQ(Moves[i].Move.Amount, Expected[i].second) << i;
    EXPECT_EQ(Moves[i].Move.Unit, TMoveUnit::Stop) << i;
  }
  // The plain name where the layers are its own, else numbers from a named end, the nearer one
  // when both ends have names; the generic form only on an axis without names.
  EXPECT_EQ(PrintMoves(Noted.Notation, Moves), "P Pp' Q2 2P 1,3P 3Q'");
  // Layer 0 is the third from P's end, and P itself turns by -1, so an amount of 1 is the inverse:
  // 3P'.
  const TMove LeftLayer{0, {true, false, false}, 1, TMoveUnit::Stop};
  EXPECT_EQ(PrintMove(Noted.Notation, LeftLayer), "3P'");
  // The same axes with an empty name table, so each move falls back to the generic form. Q2
  // becomes A1-2, which is the - end of axis 1 turned by two stops and not a range of layers.
  const TNotation Unnamed(AxisShapes(*Noted.Puzzle), {}, false);
  EXPECT_EQ(PrintMoves(Unnamed, Moves), "A0+ 1-2A0+' A1-2 2A0+ 1,3A0+ A1+");
}

// An empty result can stand for a refusal because a valid list holds at least one layer. Ranges
// are expanded, and the layers come back sorted and without duplicates, so 2,1,2 gives 1 and 2.
TEST(DocumentNames, ParseLayerListReadsListsAndRefusesTheRest) {
  EXPECT_EQ(ParseLayerList("1"), (std::vector<int32_t>{1}));
  EXPECT_EQ(ParseLayerList("1-3,5"), (std::vector<int32_t>{1, 2, 3, 5}));
  EXPECT_EQ(ParseLayerList("2,1,2"), (std::vector<int32_t>{1, 2}));
  for (const char* Bad : {"", "0", "2-1", "1,", "a", "1-", "1 2", "99999"})
    EXPECT_TRUE(ParseLayerList(Bad).empty()) << Bad;
}

TEST_F(TempFolder, DamagedNotationElementsAreReportedWithFileAndLine) {
  const std::string Good = ReadText(NamedFixture());
  const size_t From = Good.find("  <Notation>");
  const size_t To = Good.find("</Notation>") + std::string("</Notation>").size();
  ASSERT_NE(From, std::string::npos);
  struct TCase {
    const char* Move;
    const char* Problem;
  };
  // Layer numbers count from the end the element names. In the last row End is -, so layer 2 is
  // the middle one of the three on axis 1, and that layer is fixed.
  const TCase Cases[] = {
      {R"(<Move Name="" Axis="0" End="+"/>)", "the name '' is not made of letters A-Z and a-z"},
      {R"(<Move Name="R2" Axis="0" End="+"/>)", "the name 'R2' is not made of letters A-Z and a-z"},
      {R"(<Move Name="A" Axis="0" End="+"/>)", "the name 'A' is taken by the generic form A<axis>+ and A<axis>-"},
      {R"(<Move Name="P" Axis="1" End="+"/>)", "the name 'P' is given twice"},
      {R"(<Move Name="S" Axis="2" End="+"/>)", "'S' has Axis=\"2\", but the axes are numbered 0 to 1"},
      {R"(<Move Name="S" Axis="one" End="+"/>)", "'S' has Axis=\"one\", but the axes are numbered 0 to 1"},
      {R"(<Move Name="S" Axis="0" End="up"/>)", "'S' has End=\"up\"; it must be + or -"},
      {R"(<Move Name="S" Axis="0" End="+" Layers="2-1"/>)", "'S' has Layers=\"2-1\", not a layer list like 1-2"},
      {R"(<Move Name="S" Axis="0" End="+" Layers="4"/>)", "'S' turns layer 4, but axis 0 has 3"},
      {R"(<Move Name="S" Axis="1" End="-" Layers="1-2"/>)", "'S' turns layer 2, which does not turn"},
  };
  // The axes are taken once from the undamaged fixture, so the loop tests the reading of names
  // alone and never has to load a puzzle from a damaged document.
  const std::vector<TAxisShape> Axes = AxisShapes(*LoadDefinition(NamedFixture()));
  for (const TCase& C : Cases) {
    // A sound P comes first in each variant. It gives the duplicate row a name to collide with,
    // and it puts the damaged element on a later line, so reporting the line of the Notation
    // element or of its first move would fail.
    const std::string Text = Good.substr(0, From) + "  <Notation>\n    <Move Name=\"P\" Axis=\"0\" End=\"+\"/>\n    " +
                             C.Move + "\n  </Notation>" + Good.substr(To);
    const std::string File = Write("damaged.xml", Text);
    // The newlines before the damaged element, plus one, give its line counted from 1.
    const int Line = 1 + static_cast<int>(std::count(Text.begin(), Text.begin() + Text.find(C.Move), '\n'));
    try {
      ReadDocumentNames(File, Axes);
      ADD_FAILURE() << C.Move << " was accepted";
    } catch (const EQuorvexError& E) {
      EXPECT_EQ(std::string(E.what()), File + ":" + std::to_string(Line) + ": Notation: " + C.Problem) << C.Move;
    }
  }
  // A damaged document is the XML reader's error, with line and column.
  const std::string Broken = Write("broken.xml", Good.substr(0, To - 3));
  try {
    ReadDocumentNames(Broken, Axes);
    ADD_FAILURE() << "a truncated document was read";
  } catch (const EQuorvexError& E) {
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // file name and colon and leaves the rest of the message open.
    EXPECT_EQ(std::string(E.what()).rfind(Broken + ":", 0), 0u) << E.what();
  }
  // No Notation element: no names, and the document loads as it always did.
  const std::string Plain = Write("plain.xml", Good.substr(0, From) + Good.substr(To));
  EXPECT_TRUE(ReadDocumentNames(Plain, Axes).empty());
}

// A saved state is named after its definition, whatever way it was turned before it was saved;
// without its definition, after its axes as they lie.
TEST_F(TempFolder, ASavedStateTakesItsDefinitionsNames) {
  // The definition is copied because the test deletes it further down. The state is saved into the
  // same folder.
  const std::string Definition = (Dir / "cube3.xml").string();
  fs::copy_file(ShippedFile("Cubes/cube3.xml"), Definition);
  fs::copy_file(ShippedFile("Cubes/logo.vec"), Dir / "logo.vec");
  auto Puzzle = LoadDefinition(Definition);
  // A quarter turn of the whole puzzle about the vertical: +x now points away from the viewer.
  Puzzle->Trans(TMatrix::GetRotateMatrix(kViewUp, kPi / 2));
  const std::string Saved = (Dir / "turned.cub").string();
  TLibrary::PuzzleSaveToStreamFile(*Puzzle, Saved);

  // No axis has the number -1, so a missing letter fails the comparison instead of dereferencing
  // null.
  auto AxisOf = [](const TNotation& Notation, const char* Letter) {
    const TMoveName* Name = Find(Notation, Letter);
    return Name ? Name->AxisNo : -1;
  };
  // With the definition at hand the turn does not count: axis 0 keeps R although it now points
  // away from the viewer.
  const TNotedPuzzle WithDefinition = LoadNoted(Saved);
  EXPECT_EQ(AxisOf(WithDefinition.Notation, "R"), 0);
  EXPECT_EQ(AxisOf(WithDefinition.Notation, "F"), 1);
  // From here on the letters can only follow the axes as they lie. Axis 0 now runs between front
  // and back and takes F, and axis 1 runs across and takes R, the reverse of the answers above.
  fs::remove(Definition);
  const TNotedPuzzle Alone = LoadNoted(Saved);
  EXPECT_TRUE(Alone.Notation.IsCube());
  EXPECT_EQ(AxisOf(Alone.Notation, "F"), 0);
  EXPECT_EQ(AxisOf(Alone.Notation, "R"), 1);
}

// The shipped documents' names sit where their solvers expect them in the start view.
TEST(DocumentNames, ShippedNamesFollowTheStartView) {
  // Each kind compares a name only with the others listed beside it. For fto.xml, U must be higher
  // than R and L, and nothing is said about its height against F.
  enum TKind { kHighest, kNearest, RightOf, Opposite };
  struct TCheck {
    TKind Kind;
    const char* Name;
    std::vector<const char*> Others;
  };
  struct TCase {
    const char* File;
    std::vector<TCheck> Checks;
  };
  const TCase Cases[] = {
      {"Other shapes/pyraminx.xml",
       {{kHighest, "U", {"L", "R", "B"}}, {kNearest, "L", {"B"}}, {kNearest, "R", {"B"}}, {RightOf, "R", {"L"}}}},
      {"Other shapes/megaminx.xml",
       {{kHighest, "U", {"F", "R", "BR", "BL", "L", "D", "B", "DBL", "DBR", "DL", "DR"}},
        {kNearest, "F", {"R", "BR", "BL", "L"}},
        {RightOf, "R", {"F", "L"}},
        {RightOf, "BR", {"BL"}},
        {Opposite, "U", {"D"}},
        {Opposite, "F", {"B"}},
        {Opposite, "R", {"DBL"}},
        {Opposite, "L", {"DBR"}},
        {Opposite, "BR", {"DL"}},
        {Opposite, "BL", {"DR"}}}},
      {"Other shapes/fto.xml",
       {{kNearest, "F", {"U", "R", "L", "B", "D", "BL", "BR"}},
        {kHighest, "U", {"R", "L"}},
        {RightOf, "R", {"L"}},
        {Opposite, "U", {"D"}},
        {Opposite, "F", {"B"}},
        {Opposite, "R", {"BL"}},
        {Opposite, "L", {"BR"}}}},
      {"Other shapes/skewbdiamond.xml", {{kNearest, "F", {"U", "R", "L", "B", "D", "BL", "BR"}}, {kHighest, "U", {"R", "L"}}}},
  };
  for (const TCase& C : Cases) {
    const TNotedPuzzle Noted = LoadNoted(ShippedFile(C.File));
    // The sign of End turns the axis normal towards the named end before it is taken into the
    // start view. A missing name throws because the ASSERT macros cannot be used in a function
    // that returns a value.
    auto Dir = [&](const char* Text) {
      const TMoveName* Name = Find(Noted.Notation, Text);
      if (!Name) throw EQuorvexError(std::string(C.File) + " has no name " + Text);
      const TVector End = Noted.Puzzle->FAxes[Name->AxisNo]->Line.NormVector * static_cast<TReal>(Name->End);
      return ViewDirection(StartViewMatrix(), End);
    };
    for (const TCheck& Check : C.Checks)
      for (const char* Other : Check.Others) {
        const std::string What = std::string(C.File) + ": " + Check.Name + " against " + Other;
        // The scalar product with a view direction is the component along it. The comparisons are
        // strict, so two ends at equal height, depth or side fail.
        switch (Check.Kind) {
          case kHighest: EXPECT_GT(Dir(Check.Name).ScalarMult(kViewUp), Dir(Other).ScalarMult(kViewUp)) << What; break;
          case kNearest:
            EXPECT_GT(Dir(Check.Name).ScalarMult(kViewToward), Dir(Other).ScalarMult(kViewToward)) << What;
            break;
          case RightOf:
            EXPECT_GT(Dir(Check.Name).ScalarMult(kViewRight), Dir(Other).ScalarMult(kViewRight)) << What;
            break;
          case Opposite: EXPECT_TRUE(Dir(Check.Name).IsNearOpposite(Dir(Other))) << What; break;
        }
      }
  }
  // The skewb's corners, by the signs of their right, up and towards-the-viewer components.
  const TNotedPuzzle Skewb = LoadNoted(ShippedFile("Other shapes/skewb.xml"));
  const std::pair<const char*, TVector> Corners[] = {
      {"R", {1, -1, -1}}, {"U", {-1, 1, -1}}, {"L", {-1, -1, 1}}, {"B", {-1, -1, -1}}};
  for (const auto& [Letter, Signs] : Corners) {
    const TMoveName* Name = Find(Skewb.Notation, Letter);
    ASSERT_NE(Name, nullptr) << Letter;
    const TVector D =
        ViewDirection(StartViewMatrix(), Skewb.Puzzle->FAxes[Name->AxisNo]->Line.NormVector * static_cast<TReal>(Name->End));
    // Multiplying by the expected sign makes one test serve both directions: a component of -0.5
    // with the sign -1 gives 0.5 and passes. A component of zero fails for either sign.
    EXPECT_GT(D.ScalarMult(kViewRight) * Signs.x(), 0) << Letter;
    EXPECT_GT(D.ScalarMult(kViewUp) * Signs.y(), 0) << Letter;
    EXPECT_GT(D.ScalarMult(kViewToward) * Signs.z(), 0) << Letter;
  }
}

TEST(DocumentNames, PyraminxCapitalsTurnTheTipWithItsLayer) {
  const TNotedPuzzle Noted = LoadNoted(ShippedFile("Other shapes/pyraminx.xml"));
  const TMoveSequence Moves = ParseMoves("U u' B2", Noted.Notation);
  ASSERT_EQ(Moves.size(), 3u);
  // Axis 0 runs from the base (layer 0) to the U tip (layer 2); stops are thirds of a turn.
  EXPECT_EQ(Moves[0].Move.Layers, (TLayerFlags{false, true, true}));
  // The small letter turns the tip alone. A plain u would be -1, so the prime makes the amount 1.
  EXPECT_EQ(Moves[1].Move.Layers, (TLayerFlags{false, false, true}));
  EXPECT_EQ(Moves[1].Move.Amount, 1);
  EXPECT_EQ(Moves[2].Move.AxisNo, 2);
  EXPECT_EQ(Moves[2].Move.Amount, -2);
  EXPECT_EQ(PrintMoves(Noted.Notation, Moves), "U u' B2");
}
