// Writing a puzzle as a definition document: the layout of what is written, a write-then-read
// round trip, the writer hook for descendants, and writing safely (temporary file, failures).
#include <filesystem>

#include "files/uXmlUtils.h"
#include "files/test_xml_support.h"
#include "support/PuzzleFixtures.h"

namespace {

// Overrides ClassName so that the written Class element names something other than the plain
// TPuzzle. BuildRichCube never sets Header.ClassString, yet the round-trip test expects this name
// there after reading, which shows that the class text comes from ClassName() and not from the
// header.
class TRoundTripPuzzle : public TPuzzle {
 public:
  std::string ClassName() const override { return "TRoundTripPuzzle"; }
};

// A 3x3x3 cube with everything the writer keeps: header texts, a hidden part, an invisible
// edge, a fourth axis off the origin, fixed layers, axes turning along, macros, a counted rule
// and an undo history of every kind of turn.
void BuildRichCube(TPuzzle& Puzzle) {
  BuildCube(Puzzle, 3);
  TPuzzleHeader& H = Puzzle.Header;
  H.Name = "Rich cube";
  H.Aliases = "Rich; Full";
  H.MenuString = "Cubes;Tests";
  // The ampersand and angle brackets here, and the ampersand in the link, only survive if the
  // writer escapes them. The programmer's name does the same for UTF-8 text.
  H.Inventor = "Someone & Co <test>";
  H.Programmer = "Ünïcode Programmer";
  H.Added = "2024-01-02";
  H.Link = "https://example.org/?a=1&b=2";
  H.Tags = {"shape:cube", "mechanism:face-turning", "difficulty:3", "classic"};
  Puzzle.FParts[3]->SetVisible(false);
  Puzzle.FParts[0]->GetFace(0)->SetEdgeVisibility(1, false);
  // The normalised (1, 1, 0) has components of about 0.7071 that no short decimal text holds
  // exactly, so this axis exercises the rounding of written numbers. The single plane at 0.25
  // gives two layers.
  auto Axis = std::make_unique<TAxis>(TVector(0.5L, 0, 0), TVector(1, 1, 0).Norm());
  Axis->CreateLayers({0.25L});
  for (const auto& Layer : Axis->Layers) Layer->SetTurningAngle(kPi);
  // BuildCube made axes 0 to 2, so this one becomes index 3, the number the PartsMove turn below
  // refers to. Axis is null after the move.
  Puzzle.FAxes.push_back(std::move(Axis));
  // Only the third axis has a fixed layer; the layout test relies on this when it expects
  // FixedLayers="0" there and no such attribute on the first axis.
  Puzzle.FAxes[2]->Layers[0]->Fixed = true;
  Puzzle.FAxes[0]->TurnAxesWithLayer = 1;
  Puzzle.FAxes[1]->TurnAxesWithPartNo = 5;
  Puzzle.Macros.push_back(std::make_unique<TMacro>(TMacro{"Sexy", "R U R' U'", "Sexy"}));
  Puzzle.Macros.push_back(std::make_unique<TMacro>(TMacro{"Two", "", "Sexy Sexy"}));
  // The rule and its count are held apart in the puzzle but share one text in the document:
  // "CountUniquePlanes = 6".
  Puzzle.SetCheckSolvedProc(cspCountUniquePlanes);
  Puzzle.SolvedStates().UniquePlanes = 6;
  Puzzle.PositionsInvalidate();
  // These two turns are really performed and leave LayerTurn entries on the undo stack. A failing
  // ASSERT returns only from this helper, so the calling test would go on with an incomplete
  // puzzle.
  ASSERT_TRUE(Puzzle.RotateLayer(0, 2, kPi / 2, false));
  ASSERT_TRUE(Puzzle.RotateLayer(1, 0, -kPi / 2, false));
  // This turn and the next are pushed on the stack without being performed, so no part moves.
  // Layers holds one flag for each layer of the axis: two for axis 3, three for axis 1.
  auto Move = std::make_unique<TTurn>();
  Move->typ = ttyPartsMove;
  Move->AxisNo = 3;
  Move->Layers = {false, true};
  Move->Distance = 0.75L;
  Puzzle.UndoStack.push_back(std::move(Move));
  // Its typ stays at the default, which the layout test sees written as "type=None" with neither
  // an angle nor a distance.
  auto None = std::make_unique<TTurn>();
  None->AxisNo = 1;
  None->Layers = {true, false, false};
  Puzzle.UndoStack.push_back(std::move(None));
}

// A is the puzzle that was written and B the one read; the order matters because only B must have
// all parts visible. The size checks are ASSERTs since the loops index both sides with the same
// number. They leave only this helper, so the caller still compares axes and history.
void ExpectSameParts(const TPuzzle& A, const TPuzzle& B) {
  ASSERT_EQ(A.FParts.size(), B.FParts.size());
  for (size_t p = 0; p < A.FParts.size(); ++p) {
    const TPart& PA = *A.FParts[p];
    const TPart& PB = *B.FParts[p];
    EXPECT_TRUE(PB.Visible()) << "part " << p;  // visibility is not written
    ASSERT_EQ(PA.Vertices().size(), PB.Vertices().size()) << "part " << p;
    for (size_t v = 0; v < PA.Vertices().size(); ++v)
      EXPECT_TRUE(PA.Vertices()[v].IsNear(PB.Vertices()[v])) << "part " << p << " vertex " << v;
    ASSERT_EQ(PA.GetFaceCount(), PB.GetFaceCount()) << "part " << p;
    for (int f = 0; f < PA.GetFaceCount(); ++f) {
      const TFace& FA = *PA.GetFace(f);
      const TFace& FB = *PB.GetFace(f);
      EXPECT_EQ(FA.Color, FB.Color) << "part " << p << " face " << f;
      ASSERT_EQ(FA.GetVertexCount(), FB.GetVertexCount()) << "part " << p << " face " << f;
      for (int i = 0; i < FA.GetVertexCount(); ++i) {
        EXPECT_EQ(FA.GetVertexIndex(i), FB.GetVertexIndex(i)) << "part " << p << " face " << f;
        // Unlike the visibility of a part, that of an edge is kept: BuildRichCube hides edge 1 on
        // the first face of part 0, and it must still be hidden after reading.
        EXPECT_EQ(FA.IsEdgeVisible(i), FB.IsEdgeVisible(i)) << "part " << p << " face " << f << " edge " << i;
      }
    }
  }
}

// Compares axes by index, so their order in the document counts as well. Positions and angles are
// compared with a tolerance because they pass through decimal text; indices and flags must match
// exactly.
void ExpectSameAxes(const TPuzzle& A, const TPuzzle& B) {
  ASSERT_EQ(A.FAxes.size(), B.FAxes.size());
  for (size_t a = 0; a < A.FAxes.size(); ++a) {
    const TAxis& XA = *A.FAxes[a];
    const TAxis& XB = *B.FAxes[a];
    EXPECT_TRUE(XA.Line.BaseVector.IsNear(XB.Line.BaseVector)) << "axis " << a;
    EXPECT_TRUE(XA.Line.NormVector.IsNear(XB.Line.NormVector)) << "axis " << a;
    EXPECT_EQ(XA.TurnAxesWithLayer, XB.TurnAxesWithLayer) << "axis " << a;
    EXPECT_EQ(XA.TurnAxesWithPartNo, XB.TurnAxesWithPartNo) << "axis " << a;
    ASSERT_EQ(XA.Layers.size(), XB.Layers.size()) << "axis " << a;
    for (size_t l = 0; l < XA.Layers.size(); ++l) {
      const TLayer& LA = *XA.Layers[l];
      const TLayer& LB = *XB.Layers[l];
      // The last layer has no plane of its own in the document: three layers are written with two
      // distances, "-0.5;0.5". Its DistanceTo is therefore left out of the comparison.
      if (l + 1 < XA.Layers.size()) {
        EXPECT_NEAR(LA.DistanceTo, LB.DistanceTo, 1e-12) << "axis " << a << " layer " << l;
      }
      EXPECT_NEAR(LA.TurningAngle(), LB.TurningAngle(), 1e-12) << "axis " << a << " layer " << l;
      EXPECT_EQ(LA.Fixed, LB.Fixed) << "axis " << a << " layer " << l;
    }
  }
}

// Angle and Distance are compared for every kind of turn, although the document holds at most one
// of them. For a PartsMove the unwritten Angle must thus come back with the value the original
// turn had.
void ExpectSameHistory(const TPuzzle& A, const TPuzzle& B) {
  ASSERT_EQ(A.UndoStack.size(), B.UndoStack.size());
  for (size_t i = 0; i < A.UndoStack.size(); ++i) {
    const TTurn& TA = *A.UndoStack[i];
    const TTurn& TB = *B.UndoStack[i];
    EXPECT_EQ(TA.typ, TB.typ) << "turn " << i;
    EXPECT_EQ(TA.AxisNo, TB.AxisNo) << "turn " << i;
    EXPECT_EQ(TA.Layers, TB.Layers) << "turn " << i;
    EXPECT_NEAR(TA.Angle, TB.Angle, 1e-12) << "turn " << i;
    EXPECT_NEAR(TA.Distance, TB.Distance, 1e-12) << "turn " << i;
  }
}

// Keeps document order and repeated names, so comparing the result pins both the sequence of
// elements and how often each occurs, such as Menu twice.
std::vector<std::string> ChildNames(const pugi::xml_node& Node) {
  std::vector<std::string> Names;
  for (const pugi::xml_node Child : Node.children()) Names.push_back(Child.name());
  return Names;
}

}  // namespace

TEST_F(XmlTest, WrittenPuzzleReadsBackTheSame) {
  TRoundTripPuzzle Original;
  BuildRichCube(Original);
  const std::string File = Scratch() + "rich.xml";
  TXmlReadWrite::PuzzleSaveToXmlFile(Original, File);

  TRoundTripPuzzle Read;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Read, File));
  // Starts from the header that was written and changes just the two fields that reading fills in:
  // the class name and the path of the file.
  TPuzzleHeader Expected = Original.Header;
  Expected.ClassString = "TRoundTripPuzzle";
  Expected.FileName = File;
  EXPECT_EQ(Read.Header, Expected);
  ExpectSameParts(Original, Read);
  ExpectSameAxes(Original, Read);
  ASSERT_EQ(Read.Macros.size(), Original.Macros.size());
  for (size_t i = 0; i < Read.Macros.size(); ++i) EXPECT_EQ(*Read.Macros[i], *Original.Macros[i]);
  EXPECT_EQ(Read.CheckSolvedProc(), cspCountUniquePlanes);
  EXPECT_EQ(Read.SolvedStates().UniquePlanes, 6);
  ExpectSameHistory(Original, Read);

  // Written again, the document is the same text.
  const std::string Again = Scratch() + "again.xml";
  TXmlReadWrite::PuzzleSaveToXmlFile(Read, Again);
  // Comparing the texts exactly catches small drifts in numbers that the tolerances above let
  // pass. Part 3 is hidden in Original but visible in Read, which makes no difference to the text.
  EXPECT_EQ(ReadWholeFile(Again), ReadWholeFile(File));
}

TEST_F(XmlTest, WrittenDocumentLayout) {
  TRoundTripPuzzle Puzzle;
  BuildRichCube(Puzzle);
  Puzzle.FTextures.push_back(std::make_unique<TTexture>());  // textures are not written
  const std::string File = Scratch() + "layout.xml";
  TXmlReadWrite::PuzzleSaveToXmlFile(Puzzle, File);
  const std::string Text = ReadWholeFile(File);
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(Text.rfind(R"(<?xml version="1.0" encoding="UTF-8"?>)", 0), 0u);
  const auto Doc = ParseXml(Text);
  const pugi::xml_node Root = Doc->document_element();
  EXPECT_STREQ(Root.name(), "xml");
  EXPECT_STREQ(Root.attribute("Data_Version").value(), "2");
  EXPECT_EQ(ChildNames(Root), (std::vector<std::string>{"Interface", "Figure", "Axes", "Macros", "Procedures", "Undo"}));
  const pugi::xml_node Interface = Root.child("Interface");
  // MenuString "Cubes;Tests" is split at the semicolon into two Menu elements, while Aliases stays
  // one element despite its own semicolon.
  EXPECT_EQ(ChildNames(Interface), (std::vector<std::string>{"Name", "Aliases", "Class", "Inventor", "Programmer",
                                                             "Added", "Link", "Menu", "Menu", "Tags"}));
  EXPECT_EQ(XmlGetChildTexts(Interface, "Menu", "|"), "Cubes|Tests");
  EXPECT_EQ(XmlGetText(Interface.child("Tags")), "shape:cube mechanism:face-turning difficulty:3 classic");
  // 3 x 3 x 3 parts; the hidden one is written too.
  EXPECT_EQ(ChildNames(Root.child("Figure")), std::vector<std::string>(27, "Part"));

  const pugi::xml_node Axis = Root.child("Axes").child("Axis");
  EXPECT_EQ(ChildNames(Axis), (std::vector<std::string>{"BaseVector", "NormVector"}));
  EXPECT_STREQ(Axis.child("NormVector").attribute("X").value(), "1");
  EXPECT_STREQ(Axis.attribute("PlaneDistances").value(), "-0.5;0.5");
  // One angle for each layer, so one more than there are planes. With fifteen digits pi/2 is
  // 1.57079632679490, and the trailing zero is dropped.
  EXPECT_STREQ(Axis.attribute("TurningAngles").value(), "1.5707963267949;1.5707963267949;1.5707963267949");
  // A pugixml attribute handle converts to false only when the attribute is absent; one with an
  // empty value would fail here.
  EXPECT_FALSE(Axis.attribute("FixedLayers"));  // none fixed
  EXPECT_STREQ(Axis.attribute("TurnAxesWithLayer").value(), "1");
  EXPECT_FALSE(Axis.attribute("TurnAxesWithPartNo"));  // only when set
  // Two steps along the siblings lead from axis 0 to axis 2.
  EXPECT_STREQ(Axis.next_sibling().next_sibling().attribute("FixedLayers").value(), "0");

  const pugi::xml_node Macro = Root.child("Macros").child("Macro");
  EXPECT_STREQ(Macro.attribute("Description").value(), "R U R' U'");
  EXPECT_STREQ(Macro.attribute("Public").value(), "true");
  EXPECT_STREQ(Root.child("Procedures").attribute("CheckSolved").value(), "CountUniquePlanes = 6");

  std::vector<std::string> Turns;
  for (const pugi::xml_node Turn : Root.child("Undo").children()) {
    std::string Line;
    // Joining the attributes in document order makes the comparison below check their order and
    // also that no others are present.
    for (const pugi::xml_attribute Attr : Turn.attributes()) Line += std::string(Attr.name()) + "=" + Attr.value() + " ";
    Turns.push_back(Line);
  }
  // Layer flags are written as indices: {false, true} becomes 1 and {true, false, false} becomes
  // 0. Angle appears only for the LayerTurn entries and Distance only for the PartsMove.
  EXPECT_EQ(Turns, (std::vector<std::string>{"Axis=0 Layers=2 type=LayerTurn Angle=1.5707963267949 ",
                                             "Axis=1 Layers=0 type=LayerTurn Angle=-1.5707963267949 ",
                                             "Axis=3 Layers=1 type=PartsMove Distance=0.75 ",
                                             "Axis=1 Layers=0 type=None "}));
}

TEST_F(XmlTest, DefaultRuleAndEmptyMenuAreWrittenPlainly) {
  TPuzzle Puzzle;
  pugi::xml_document Doc;
  pugi::xml_node Root = Doc.append_child("xml");
  // Fills a node of a document in memory, so the content can be checked without a file.
  TXmlReadWrite().PuzzleSaveToXml(Puzzle, Root);
  EXPECT_STREQ(Root.child("Procedures").attribute("CheckSolved").value(), "EachColorHasSameDirection");
  EXPECT_FALSE(Root.child("Interface").child("Menu"));
  EXPECT_STREQ(Root.child("Interface").child_value("Class"), "TPuzzle");
}

// The static save function takes the writer as its last argument and reaches the override through
// the virtual PuzzleSaveToXml. The override calls the base first, so Extra follows the usual
// elements; without that call they would be lacking.
TEST_F(XmlTest, ADescendantWriterAddsToTheDocument) {
  struct TExtraWriter : TXmlReadWrite {
    void PuzzleSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Root) const override {
      TXmlReadWrite::PuzzleSaveToXml(Puzzle, Root);
      Root.append_child("Extra").append_attribute("Parts").set_value(static_cast<int>(Puzzle.FParts.size()));
    }
  };
  auto Puzzle = MakeCube(2);
  const std::string File = Scratch() + "extra.xml";
  TXmlReadWrite::PuzzleSaveToXmlFile(*Puzzle, File, TExtraWriter());
  const auto Doc = ParseXml(ReadWholeFile(File));
  EXPECT_STREQ(Doc->document_element().child("Extra").attribute("Parts").value(), "8");
}

TEST_F(XmlTest, WritingReplacesTheFileWholeOrFailsWithoutATrace) {
  auto Puzzle = MakeCube(2);
  // The old contents are not XML, so the load below can only succeed if they were replaced.
  const std::string File = WriteScratch("cube.xml", "old contents");
  TXmlReadWrite::PuzzleSaveToXmlFile(*Puzzle, File);
  TPuzzle Read;
  EXPECT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Read, File));
  EXPECT_EQ(Read.FParts.size(), 8u);
  std::vector<std::string> Files;
  for (const auto& Entry : std::filesystem::directory_iterator(Scratch())) Files.push_back(Entry.path().filename());
  EXPECT_EQ(Files, (std::vector<std::string>{"cube.xml"}));  // no temporary file left

  const std::string Unwritable = Scratch() + "no/such/folder/cube.xml";
  // ErrorOf returns an empty text when nothing is raised, so a save that wrongly succeeds fails
  // this comparison too.
  EXPECT_EQ(ErrorOf([&] { TXmlReadWrite::PuzzleSaveToXmlFile(*Puzzle, Unwritable); }),
            "Cannot write file: " + Unwritable + ": No such file or directory");
  // The missing folders must not be created on the way to the failure.
  EXPECT_FALSE(std::filesystem::exists(Scratch() + "no"));
}
