// Reading definition documents: the header, the version check, the elements in document order,
// axes with their inherited values, macros, the solved-check rule, textures, the undo history,
// the load pipeline around them (interpreter reset, pre-script, fixed layers, class hooks) and
// the errors a bad document gives.
#include <algorithm>
#include <filesystem>

#include "files/uTexture.h"
#include "files/uXmlUtils.h"
#include "files/test_xml_support.h"
#include "support/PuzzleFixtures.h"

namespace {

// Records the reader's hooks, what the puzzle holds when each is called and whether fixed
// layers are being checked then; carries its own class name.
class THookedPuzzle : public TPuzzle {
 public:
  // The two overrides only record and do not call the base class versions. Entries are appended as
  // the calls come, so the order in Calls is the order in which the loader ran the hooks.
  void BeforeLoadFromXmlEvent(const pugi::xml_node& Node) override { Record("before", Node); }
  void AfterLoadFromXmlEvent(const pugi::xml_node& Node) override { Record("after", Node); }
  // Builds an entry such as "before xml axes 0 unchecked": the hook, the name of the node passed
  // in, the axes built so far and the state of the fixed-layer check. Tests compare these strings
  // whole, so a change of wording or spacing here must be made there too.
  void Record(const char* Hook, const pugi::xml_node& Node) {
    Calls.push_back(std::string(Hook) + " " + Node.name() + " axes " + std::to_string(FAxes.size()) +
                    (CheckFixedLayersEnabled() ? " checked" : " unchecked"));
  }
  std::string ClassName() const override { return "THookedPuzzle"; }
  std::vector<std::string> Calls;
};

// Gives the planes between layers. Two planes cut three layers, so the last layer's DistanceTo is
// left out: three layers give two values. The bound is written i + 1 < size() because size() - 1
// would wrap round to a huge unsigned number for an axis without layers. One layer and no layer
// both give an empty list.
std::vector<TReal> Distances(const TAxis& Axis) {
  std::vector<TReal> Result;
  for (size_t i = 0; i + 1 < Axis.Layers.size(); ++i) Result.push_back(Axis.Layers[i]->DistanceTo);
  return Result;
}

// Compares within the tolerance of IsNear. A failure prints only the actual vector A, so What has
// to identify the case, and the test goes on afterwards.
void ExpectNear(const TVector& A, const TVector& B, const std::string& What) {
  EXPECT_TRUE(A.IsNear(B)) << What << ": (" << A.x() << ", " << A.y() << ", " << A.z() << ")";
}

// Lists the vertex indices in the face's own order. The order matters: assigning a texture may
// turn the list round to choose another starting corner, and the texture tests detect that here.
std::vector<int32_t> Corners(const TFace& Face) {
  std::vector<int32_t> Result;
  for (const TVertex& V : Face.Vertices()) Result.push_back(V.Index);
  return Result;
}

}  // namespace

TEST_F(XmlTest, HeaderOnlyReadsTheInterfaceWithoutScripts) {
  // A marker in the interpreter. A reset would lose it, so finding 5 again after the header load
  // shows that the interpreter was left alone.
  RunScript(std::string_view("Kept := 5"));
  TPuzzle Puzzle;
  const std::string File = XmlFixture("header.xml");
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadHeaderFromXmlFile(Puzzle, File));
  const TPuzzleHeader& H = Puzzle.Header;
  EXPECT_EQ(H.Name, "Test cube");
  EXPECT_EQ(H.Aliases, "Block; Brick");
  EXPECT_EQ(H.ClassString, "TMagnet");
  EXPECT_EQ(H.MenuString, "Cubes;Small");
  EXPECT_EQ(H.Inventor, "A. Inventor");
  EXPECT_EQ(H.Programmer, "B. Programmer");
  EXPECT_EQ(H.Added, "2024-05-01");
  EXPECT_EQ(H.Link, "https://example.org/a;https://example.org/b");
  // Tags are split into words, in document order, while Aliases, MenuString and Link stay single
  // strings with their semicolons.
  EXPECT_EQ(H.Tags, (std::vector<std::string>{"shape:cube", "mechanism:face-turning", "difficulty:2", "small"}));
  EXPECT_EQ(H.FileName, File);
  // The broken Script was not run, and the interpreter was not reset.
  EXPECT_EQ(Variable("Kept"), 5);
  // A full load runs it.
  TPuzzle Full;
  // The same file that gave a readable header must raise here, which proves that its Script really
  // is broken and that the header load above passed over it.
  EXPECT_THROW(TXmlReadWrite::PuzzleLoadFromXmlFile(Full, File), EQuorvexError);
}

TEST_F(XmlTest, OnlyDataVersionTwoIsReadable) {
  struct TCase {
    const char* Root;
    const char* Version;
    bool Readable;
  };
  // The root element's name does not matter and blanks around the 2 are accepted, but "2.0" is
  // refused although it is the same number. An empty attribute and an absent one are refused
  // alike.
  const TCase Cases[] = {
      {"xml", R"(Data_Version="2")", true},   {"Any", R"(Data_Version=" 2 ")", true},
      {"xml", R"(Data_Version="1")", false},  {"xml", R"(Data_Version="2.0")", false},
      {"xml", R"(Data_Version="")", false},   {"xml", "", false},
  };
  for (const TCase& C : Cases) {
    const std::string Xml = std::string("<") + C.Root + " " + C.Version +
                            "><Interface><Name>N</Name></Interface>"
                            "<Axes><Axis NormVector='1;0;0' TurningAngles='pi'/></Axes></" + C.Root + ">";
    // Doc has to stay alive while its nodes are used: a pugixml node is only a handle into the
    // document that owns it.
    const auto Doc = ParseXml(Xml);
    THookedPuzzle Puzzle;
    // Old values that show what the load overwrites. A refused version still clears Name, so
    // "stale" must be gone in both outcomes, while FileName survives because loading from a node
    // involves no file.
    Puzzle.Header.Name = "stale";
    Puzzle.Header.FileName = "kept.xml";
    EXPECT_EQ(TXmlReadWrite::PuzzleLoadFromXml(Puzzle, Doc->document_element()), C.Readable) << C.Version;
    EXPECT_EQ(Puzzle.Header.Name, C.Readable ? "N" : "") << C.Version;
    EXPECT_EQ(Puzzle.Header.FileName, "kept.xml") << C.Version;
    // Nothing is built, and the class hooks are not called, when the header is unreadable.
    EXPECT_EQ(Puzzle.FAxes.size(), C.Readable ? 1u : 0u) << C.Version;
    // Two calls are one "before" and one "after".
    EXPECT_EQ(Puzzle.Calls.size(), C.Readable ? 2u : 0u) << C.Version;
  }
  // The version is right here, but element names are case-sensitive, so the lower-case interface
  // element does not count as the Interface and the header load returns false.
  const auto NoInterface = ParseXml(R"(<xml Data_Version="2"><interface><Name>N</Name></interface></xml>)");
  TPuzzle Puzzle;
  EXPECT_FALSE(TXmlReadWrite::PuzzleLoadHeaderFromXml(Puzzle, NoInterface->document_element()));
  // An empty node, which is what pugixml returns when a lookup finds nothing, is answered with
  // false as well and not with an exception.
  EXPECT_FALSE(TXmlReadWrite::PuzzleLoadHeaderFromXml(Puzzle, pugi::xml_node()));
}

TEST_F(XmlTest, AMissingFileLeavesThePuzzleUntouched) {
  TPuzzle Puzzle;
  Puzzle.Header.Name = "Current";
  Puzzle.Header.FileName = "current.xml";
  const std::string Missing = Scratch() + "missing.xml";
  // Absence is reported by the return value alone; the cases that follow raise instead. A caller
  // has to handle both.
  EXPECT_FALSE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, Missing));
  EXPECT_FALSE(TXmlReadWrite::PuzzleLoadHeaderFromXmlFile(Puzzle, Missing));
  // A name that exists but is no readable document is an error with the system's reason, not a
  // missing file nor a document of another version.
  EXPECT_EQ(ErrorOf([&] { TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, Scratch()); }),
            Scratch() + ": cannot be read: Is a directory");
  EXPECT_EQ(ErrorOf([&] { TXmlReadWrite::PuzzleLoadHeaderFromXmlFile(Puzzle, "/dev/null"); }),
            "/dev/null: cannot be read: not a regular file");
  // Checked after the two errors as well as the two false results: a file that cannot be read must
  // fail before the header is cleared. This differs from a readable document of a wrong version,
  // which does lose its Name.
  EXPECT_EQ(Puzzle.Header.Name, "Current");
  EXPECT_EQ(Puzzle.Header.FileName, "current.xml");
  EXPECT_FALSE(std::filesystem::exists(Missing));
}

TEST_F(XmlTest, ElementsRunInDocumentOrderAfterTheResetAndThePreScript) {
  // Left over from before the load. It must read as NaN afterwards, which is how Variable reports
  // a name the interpreter does not know.
  RunScript(std::string_view("Leftover := 1"));
  // PreScript is a static member, so it applies to the loads of any puzzle until it is changed. It
  // has to run after the interpreter reset; in the other order Base would be lost and the check
  // for 3 below would fail.
  TXmlReadWrite::PreScript = "Base := 3";
  THookedPuzzle Puzzle;
  const std::string File = XmlFixture("order.xml");
  // Content and time are both taken before the load, because rewriting the file with identical
  // bytes would show only in its time.
  const std::string Before = ReadWholeFile(File);
  const auto Time = std::filesystem::last_write_time(File);
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, File));
  EXPECT_EQ(Puzzle.Header.Name, "Order");
  EXPECT_EQ(Puzzle.Header.FileName, File);
  ASSERT_EQ(Puzzle.FAxes.size(), 1u);  // the Axis inside Unknown is not read
  const TAxis& Axis = *Puzzle.FAxes[0];
  // Two planes, at -1.5 and 1.5, make three layers. The assertion stops the test here so that the
  // indexing below stays in range.
  ASSERT_EQ(Axis.Layers.size(), 3u);
  EXPECT_NEAR(Axis.Layers[0]->DistanceTo, -1.5, 1e-12);
  EXPECT_NEAR(Axis.Layers[1]->DistanceTo, 1.5, 1e-12);
  for (const auto& Layer : Axis.Layers) {
    EXPECT_NEAR(Layer->TurningAngle(), kPi / 2, 1e-12);
    EXPECT_FALSE(Layer->Fixed);
  }
  EXPECT_TRUE(std::isnan(Variable("Leftover")));  // the interpreter was reset
  EXPECT_EQ(Variable("Base"), 3);                 // the load's variables stay afterwards
  // Fixed layers are not checked while the document is read, and are again afterwards.
  EXPECT_EQ(Puzzle.Calls, (std::vector<std::string>{"before xml axes 0 unchecked", "after xml axes 1 unchecked"}));
  EXPECT_EQ(Puzzle.CheckSolvedProc(), cspEachColorHasSameDirection);
  EXPECT_TRUE(Puzzle.CheckFixedLayersEnabled());
  // Loading never changes the document.
  EXPECT_EQ(ReadWholeFile(File), Before);
  EXPECT_EQ(std::filesystem::last_write_time(File), Time);
}

TEST_F(XmlTest, AxisInheritsWhatItDoesNotSet) {
  TPuzzle Puzzle;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, XmlFixture("axes_inherit.xml")));
  ASSERT_EQ(Puzzle.FAxes.size(), 3u);
  struct TCase {
    TVector Base, Direction;
    std::vector<TReal> Distances;
    TReal Step;
    int32_t TurnAxesWithLayer;
  };
  // One row for each axis, in document order. The second axis has no distances of its own yet
  // keeps the step π/2 and the value 1 of the first. The third has its own base point, a single
  // plane at 0 and the step π.
  const TCase Cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {-0.5L, 0.5L}, kPi / 2, 1},
      {{0, 0, 0}, {0, 1, 0}, {}, kPi / 2, 1},  // PlaneDistances is inherited as an attribute only
      {{1, 2, 3}, {0, 0, 1}, {0}, kPi, -1},
  };
  for (size_t a = 0; a < std::size(Cases); ++a) {
    const TAxis& Axis = *Puzzle.FAxes[a];
    const TCase& C = Cases[a];
    const std::string What = "axis " + std::to_string(a);
    ExpectNear(Axis.Line.BaseVector, C.Base, What);
    ExpectNear(Axis.Line.NormVector, C.Direction, What);
    const std::vector<TReal> Got = Distances(Axis);
    // The sizes must agree before the loop indexes both lists; a mere expectation would let it run
    // past the end of the shorter one.
    ASSERT_EQ(Got.size(), C.Distances.size()) << What;
    for (size_t i = 0; i < Got.size(); ++i) EXPECT_NEAR(Got[i], C.Distances[i], 1e-12) << What;
    for (const auto& Layer : Axis.Layers) EXPECT_NEAR(Layer->TurningAngle(), C.Step, 1e-12) << What;
    EXPECT_EQ(Axis.TurnAxesWithLayer, C.TurnAxesWithLayer) << What;
    EXPECT_EQ(Axis.TurnAxesWithPartNo, -1) << What;
  }
}

TEST_F(XmlTest, AxesGroupFromNormVectorsAndTheLayerValues) {
  TPuzzle Puzzle;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, XmlFixture("axes_group.xml")));
  // Four axes come from the group's vectors and the fifth from the Axis child, which follows them
  // in the list. The checks below rely on that order.
  ASSERT_EQ(Puzzle.FAxes.size(), 5u);
  const TVector Directions[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  for (size_t a = 0; a < 5; ++a) {
    const std::string What = "axis " + std::to_string(a);
    const TAxis& Axis = *Puzzle.FAxes[a];
    ExpectNear(Axis.Line.NormVector, Directions[a], What);
    EXPECT_EQ(Axis.TurnAxesWithPartNo, 3) << What;  // the Axis child inherits it too
    EXPECT_EQ(Axis.TurnAxesWithLayer, -1) << What;
  }
  // The group: layer 0 has no step, layer 1 is listed as fixed, layers 2 and 3 turn.
  for (size_t a = 0; a < 4; ++a) {
    const std::string What = "axis " + std::to_string(a);
    const TAxis& Axis = *Puzzle.FAxes[a];
    ASSERT_EQ(Axis.Layers.size(), 4u) << What;
    // Entry i of the three arrays belongs to layer i. The angle limits are checked on the fixed
    // layers too, so being fixed does not keep a layer from having them.
    const bool Fixed[] = {true, true, false, false};
    const TReal Min[] = {-1, -1000000, -kPi, -1000000};
    const TReal Max[] = {1, 2, 1000000, 1000000};
    for (size_t i = 0; i < 4; ++i) {
      const TLayer& Layer = *Axis.Layers[i];
      EXPECT_EQ(Layer.Fixed, Fixed[i]) << What << " layer " << i;
      EXPECT_NEAR(Layer.MinAngle, Min[i], 1e-12) << What << " layer " << i;
      EXPECT_NEAR(Layer.MaxAngle, Max[i], 1e-12) << What << " layer " << i;
    }
    // Layer 1 is fixed because it is listed, not for want of a step, and so it keeps its turning
    // angle of π/2. Layer 0 is fixed because it has no step.
    EXPECT_NEAR(Axis.Layers[1]->TurningAngle(), kPi / 2, 1e-12) << What;
  }
  // One message per axis for the index 5, which names no layer.
  EXPECT_EQ(std::count(Logged.begin(), Logged.end(), "FillAxis: FixedLayers out of bounds: 5"), 5);
  // The Axis child: quarter-turn stops, the extra stop π/4 and the jumbling stops on the layer
  // that turns; the inherited FixedLayers fixes layer 1, which gets no stops.
  const TAxis& Axis = *Puzzle.FAxes[4];
  ASSERT_EQ(Axis.Layers.size(), 2u);
  EXPECT_TRUE(Axis.Layers[1]->Fixed);
  // A reference layer filled through the layer's own methods. The stops are compared index by
  // index, so the loader must end with the same stops in the same order.
  TLayer Expected(0, 0);
  Expected.SetTurningAngle(kPi / 2);
  Expected.AddAvailableAngle(kPi / 4);
  // Twelve calls add only eight different stops. PrivPi brings angles a full turn apart to the
  // same value, so k = 4 gives 0.3 + 2π, the same stop as k = 0, and k = 5 repeats k = 1. Such
  // repeats must not be stored twice, or the count below would be too high.
  for (int k = 0; k <= 5; ++k) {
    Expected.AddAvailableAngle(TUtils::PrivPi(0.3L + k * kPi / 2));
    Expected.AddAvailableAngle(TUtils::PrivPi(k * kPi / 2 - 0.3L));
  }
  const std::vector<TReal>& Stops = Axis.Layers[0]->AvailableAngles;
  // 4 quarter-turn stops, 1 extra stop at π/4 and 8 jumbling stops make 13.
  ASSERT_EQ(Stops.size(), 13u);
  ASSERT_EQ(Stops.size(), Expected.AvailableAngles.size());
  for (size_t i = 0; i < Stops.size(); ++i) EXPECT_NEAR(Stops[i], Expected.AvailableAngles[i], 1e-12) << i;
}

TEST_F(XmlTest, AnAxisWithoutTurningAnglesHasFixedLayers) {
  TPuzzle Puzzle;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, XmlFixture("axes_no_angles.xml")));
  ASSERT_EQ(Puzzle.FAxes.size(), 1u);
  // The planes still cut the axis into three layers; what is missing is only the turning, so each
  // layer is fixed and has no stops.
  ASSERT_EQ(Puzzle.FAxes[0]->Layers.size(), 3u);
  for (const auto& Layer : Puzzle.FAxes[0]->Layers) {
    EXPECT_TRUE(Layer->Fixed);
    EXPECT_TRUE(Layer->AvailableAngles.empty());
  }
}

TEST_F(XmlTest, AZeroAxisDirectionIsRefused) {
  const auto Doc = ParseXml(R"(<Axes><Axis NormVector="0; 0; 0"/></Axes>)");
  TPuzzle Puzzle;
  // A zero vector has no direction to normalise, so the axis is refused with an exception and not
  // with a false result. The Axes element is handed over directly, without the header and version
  // check of a full load.
  EXPECT_THROW(TXmlReadWrite::AxesLoadFromXml(Puzzle, Doc->document_element()), EQuorvexError);
}

TEST_F(XmlTest, OnlyPublicMacrosAreListed) {
  TPuzzle Puzzle;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, XmlFixture("macros_rules.xml")));
  // Macros that are not public are left out of the list altogether, so positions in Macros count
  // the public ones only.
  ASSERT_EQ(Puzzle.Macros.size(), 2u);
  EXPECT_EQ(*Puzzle.Macros[0], (TMacro{"Flip", "Turns the top", "Top Top"}));
  EXPECT_EQ(Puzzle.Macros[1]->Name, "Yes");
  // The later Procedures element decides.
  EXPECT_EQ(Puzzle.CheckSolvedProc(), cspCountUniquePlanes);
  EXPECT_EQ(Puzzle.SolvedStates().UniquePlanes, 4);
}

TEST_F(XmlTest, CheckSolvedKeywords) {
  struct TCase {
    const char* Text;
    TCheckSolvedProc Proc;
    int32_t UniquePlanes;
  };
  // Case and blanks round the "=" do not matter. CountUniquePlanes matches by its beginning, so
  // "CountUniquePlanesAnything = x" selects it, and a missing or non-numeric count gives 0. The
  // long name EachColorHasSameDirectionOrCountUniquePlanes contains two shorter keywords and must
  // not be taken for either. Unknown or empty text falls back to cspEachColorHasSameDirection.
  const TCase Cases[] = {
      {"EachColorHasSameOrOppositeDirection", cspEachColorHasSameOrOppositeDirection, 0},
      {"CountUniquePlanes = 6", cspCountUniquePlanes, 6},
      {"countuniqueplanes=4", cspCountUniquePlanes, 4},
      {"CountUniquePlanes", cspCountUniquePlanes, 0},
      {"CountUniquePlanesAnything = x", cspCountUniquePlanes, 0},
      {"EachColorHasSameDirectionOrCountUniquePlanes=12", cspEachColorHasSameDirectionOrCountUniquePlanes, 12},
      {"eachfaceconsistsofdifferentcolors", cspEachFaceConsistsOfDifferentColors, 0},
      {"EachRowColConsistsOfDifferentColors", cspEachRowColConsistsOfDifferentColors, 0},
      {"EachRowColDiagConsistsOfDifferentColors", cspEachRowColDiagConsistsOfDifferentColors, 0},
      {"CheckSavedStates", cspCheckSavedStates, 0},
      {"EachPlaneHasOneColor", cspEachPlaneHasOneColor, 0},
      {"AdjoiningFacesHaveSameColors", cspAdjoiningFacesHaveSameColors, 0},
      {"EachColorHasSameDirection", cspEachColorHasSameDirection, 0},
      {"Nonsense", cspEachColorHasSameDirection, 0},
      {"", cspEachColorHasSameDirection, 0},
  };
  for (const TCase& C : Cases) {
    pugi::xml_document Doc;
    // The node is built through the pugixml interface, so the text needs no XML escaping. Doc must
    // outlive the load call below.
    Doc.append_child("Procedures").append_attribute("CheckSolved").set_value(C.Text);
    TPuzzle Puzzle;
    // Starts from a rule other than the fallback, so that "Nonsense" and "" show the fallback
    // being set and not merely an old value left in place.
    Puzzle.SetCheckSolvedProc(cspCheckSavedStates);
    TXmlReadWrite::ProceduresLoadFromXml(Puzzle, Doc.document_element());
    EXPECT_EQ(Puzzle.CheckSolvedProc(), C.Proc) << C.Text;
    EXPECT_EQ(Puzzle.SolvedStates().UniquePlanes, C.UniquePlanes) << C.Text;
  }
}

TEST_F(XmlTest, TexturesAreAssignedByName) {
  TPuzzle Puzzle;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, XmlFixture("textures.xml")));
  ASSERT_EQ(Puzzle.FTextures.size(), 2u);
  EXPECT_EQ(Puzzle.FTextures[0]->Name, "Logo");
  EXPECT_EQ(Puzzle.FTextures[0]->FileName, "logo.vec");
  EXPECT_EQ(Puzzle.FTextures[1]->Name, "Stripes");
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  const TPart& Part = *Puzzle.FParts[0];
  // TextureId is the position in FTextures, so 0 means "Logo" and 1 means "Stripes".
  EXPECT_EQ(Part.GetFace(0)->TextureId, 0);
  EXPECT_EQ(Corners(*Part.GetFace(0)), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(Part.GetFace(1)->TextureId, 1);
  EXPECT_EQ(Corners(*Part.GetFace(1)), (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(XmlTest, SetTexturesSkipsNumbersThatNameNoPartOrFace) {
  TPuzzle Puzzle;
  // Five boxes in a row along x, so parts 0 to 4 exist and 9 and 77 name none.
  for (int i = 0; i < 5; ++i) Puzzle.FParts.push_back(MakeBox(TVector(i, 0, 0), TVector(i + 1, 1, 1)));
  auto Texture = std::make_unique<TTexture>();
  Texture->Name = "Logo";
  Puzzle.FTextures.push_back(std::move(Texture));
  // Taken before the load, which turns this face's corner list round.
  const std::vector<int32_t> Before = Corners(*Puzzle.FParts[0]->GetFace(0));
  // The numbers are read as part, face and rotation, and the texture name is found whatever its
  // case. A number that does not fit is dropped alone, not as a whole triple. Dropping 9, 0, 0
  // together would leave 1, 2, 3 and put the texture on part 1, face 2.
  const auto Doc = ParseXml("<SetTextures>\n Logo = 9, 0, 0, 1, 2, 3\n LOGO = 1, 77, 4, 5, 0\n</SetTextures>");
  TXmlReadWrite::SetTexturesLoadFromXml(Puzzle, Doc->document_element());
  // 9 is skipped; (0, 0, 1) and (2, 3, missing = 0); then 1 with no face 77, so 77 is skipped as
  // a part too, and (4, 5, 0).
  for (int p = 0; p < 5; ++p)
    for (int f = 0; f < Puzzle.FParts[p]->GetFaceCount(); ++f) {
      const bool Textured = (p == 0 && f == 0) || (p == 2 && f == 3) || (p == 4 && f == 5);
      // 0 is the only texture in the list and -1 marks a face without one. Going through all faces
      // also catches a texture that landed in the wrong place.
      EXPECT_EQ(Puzzle.FParts[p]->GetFace(f)->TextureId, Textured ? 0 : -1) << "part " << p << " face " << f;
    }
  std::vector<int32_t> Rotated = Before;
  // The triple (0, 0, 1) asks for a rotation of 1: the second corner becomes the first, so 0, 1,
  // 2, 3 would turn into 1, 2, 3, 0.
  std::rotate(Rotated.begin(), Rotated.begin() + 1, Rotated.end());
  EXPECT_EQ(Corners(*Puzzle.FParts[0]->GetFace(0)), Rotated);
}

TEST_F(XmlTest, UndoHistoryIsReadButNotApplied) {
  TPuzzle Puzzle;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, XmlFixture("undo_history.xml")));
  ASSERT_EQ(Puzzle.UndoStack.size(), 3u);
  const TTurn& T0 = *Puzzle.UndoStack[0];
  EXPECT_EQ(T0.typ, ttyLayerTurn);
  EXPECT_EQ(T0.AxisNo, 0);
  EXPECT_EQ(T0.Layers, (TLayerFlags{true, true, false}));
  EXPECT_NEAR(T0.Angle, kPi / 2, 1e-12);
  const TTurn& T1 = *Puzzle.UndoStack[1];
  EXPECT_EQ(T1.typ, ttyPartsMove);
  EXPECT_EQ(T1.AxisNo, 1);
  EXPECT_EQ(T1.Layers, (TLayerFlags{false, true}));
  // A parts move carries its amount in Distance, where the layer turn above carries it in Angle.
  EXPECT_NEAR(T1.Distance, 0.25, 1e-12);
  const TTurn& T2 = *Puzzle.UndoStack[2];
  EXPECT_EQ(T2.typ, ttyNone);
  EXPECT_EQ(T2.Layers, (TLayerFlags{false, false, true}));
  // The first turn covers layer 0 of axis 0 with π/2. Had the load replayed the history, this
  // angle would not be exactly 0.
  EXPECT_EQ(Puzzle.FAxes[0]->Layers[0]->Angle, 0);
  EXPECT_TRUE(Puzzle.RedoStack.empty());
}

TEST_F(XmlTest, AMalformedDocumentNamesFileLineAndColumn) {
  TPuzzle Puzzle;
  const std::string File = XmlFixture("malformed.xml");
  const std::string Message = ErrorOf([&] { TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, File); });
  EXPECT_EQ(Message, File + ":6:3: Start-end tags mismatch");
  // The header load gives the same message although the error may lie beyond the header: the whole
  // document has to parse before anything is taken from it.
  EXPECT_EQ(ErrorOf([&] { TXmlReadWrite::PuzzleLoadHeaderFromXmlFile(Puzzle, File); }), Message);
  // An empty file exists and is a regular file, so it gets past the file checks and fails in the
  // parser. Line and column count from 1.
  const std::string Empty = WriteScratch("empty.xml", "");
  EXPECT_EQ(ErrorOf([&] { TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, Empty); }),
            Empty + ":1:1: No document element found");
}

TEST_F(XmlTest, AnElementErrorNamesFileAndLineAndKeepsTheMessage) {
  // The message the interpreter gives for the same statement.
  RunScript(std::string_view("a := 1;"));
  // Keep this text in step with the Script in bad_script.xml, since the resulting message is
  // compared whole below.
  const std::string ScriptMessage = ErrorOf([] { RunScript(std::string_view("\n    b := (a + ;\n  ")); });
  // ErrorOf returns "" when nothing is raised. Without this check the expected text could shrink
  // to the bare ":7: ".
  ASSERT_FALSE(ScriptMessage.empty());
  struct TCase {
    const char* Fixture;
    std::string Message;
  };
  // Errors found while an element is being read carry a line but no column, unlike the parser's
  // errors in the test above.
  const TCase Cases[] = {
      {"bad_script.xml", ":7: " + ScriptMessage},
      {"bad_undo_axis.xml", ":8: TXmlReadWrite.TurnLoadFromXml: invalid axis index 1"},
  };
  for (const TCase& C : Cases) {
    TPuzzle Puzzle;
    const std::string File = XmlFixture(C.Fixture);
    EXPECT_EQ(ErrorOf([&] { TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, File); }), File + C.Message);
    // The load switches the fixed-layer check off while it reads, and must switch it on again when
    // it leaves by an exception too.
    EXPECT_TRUE(Puzzle.CheckFixedLayersEnabled()) << C.Fixture;
  }
  // An error of the pre-script names the file.
  TXmlReadWrite::PreScript = "x := ;";
  TPuzzle Puzzle;
  const std::string File = XmlFixture("order.xml");
  const std::string PreMessage = ErrorOf([&] { TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, File); });
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // blank straight after the colon shows that no line number is given: the pre-script is not part
  // of the document.
  EXPECT_EQ(PreMessage.rfind(File + ": ", 0), 0u) << PreMessage;
}

TEST_F(XmlTest, BenchmarkDocumentsBuildTheirPuzzles) {
  struct TCase {
    const char* Fixture;
    size_t Parts, Axes, Layers;
  };
  // The part counts are the pieces of the real puzzles without the hidden core: 27 - 1 = 26 for
  // the 3x3x3, 343 - 125 = 218 for the 7x7x7, and 12 centres + 30 edges + 20 corners = 62 for the
  // megaminx, whose 12 faces share 6 axes.
  const TCase Cases[] = {{"cube3.xml", 26, 3, 3}, {"cube7.xml", 218, 3, 7}, {"megaminx.xml", 62, 6, 3}};
  for (const TCase& C : Cases) {
    TPuzzle Puzzle;
    ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, XmlFixture(C.Fixture))) << C.Fixture;
    EXPECT_EQ(Puzzle.FParts.size(), C.Parts) << C.Fixture;
    ASSERT_EQ(Puzzle.FAxes.size(), C.Axes) << C.Fixture;
    for (const auto& Axis : Puzzle.FAxes) EXPECT_EQ(Axis->Layers.size(), C.Layers) << C.Fixture;
    for (const auto& Part : Puzzle.FParts) {
      EXPECT_TRUE(Part->Visible()) << C.Fixture;
      // At least one face must have a colour. A piece from the inside of the puzzle, with Color -1
      // on each face, would fail here even if the counts happened to agree.
      EXPECT_TRUE(std::any_of(Part->Faces().begin(), Part->Faces().end(),
                              [](const auto& Face) { return Face->Color != -1; }))
          << C.Fixture;
    }
  }
}
