// The authoring kit: lint on a table of small bad documents (each with the warning it must
// give, and its line where one element is to blame), the starting documents of new, and what
// a new author ran into: refused angles, unknown macros, missing LoadFrom files, inward faces,
// misspelt attributes, the load's own warnings, readable expression errors, the quoting of
// render's steps and the document's start view.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/uDocumentLint.h"
#include "files/uLibrary.h"
#include "files/uXmlReadWrite.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"
#include "support/CliProcess.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// A 3x3x3 of edge 1 with placeholders: AXES for the Axes element, FIGURE for commands after the
// cube is built and split, MACROS for the Macros element, TOP for comments before the root.
std::string CubeDocument(const std::string& Axes, const std::string& Figure, const std::string& Macros = "",
                         const std::string& Top = "", const std::string& Size = "0.5") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Top +
         "<xml Data_Version=\"2\">\n"
         "  <Interface><Name>Test cube</Name></Interface>\n"
         "  <Script>H := " + Size + "; Cut := H / 3;</Script>\n" +
         (Axes.empty() ? std::string("  <Axes PlaneDistances=\"-Cut; Cut\" TurningAngles=\"pi/2\">\n"
                                     "    <Axis NormVector=\"1; 0; 0\"/>\n    <Axis NormVector=\"0; 1; 0\"/>\n"
                                     "    <Axis NormVector=\"0; 0; 1\"/>\n  </Axes>\n")
                       : Axes) +
         "  <Figure>\n"
         "    <Part>\n      <Vertices>\n"
         "        <Add Vector=\"-H; -H; -H\"/> <Add Vector=\"H; -H; -H\"/> <Add Vector=\"H; H; -H\"/>\n"
         "        <Add Vector=\"-H; H; -H\"/> <Add Vector=\"-H; -H; H\"/> <Add Vector=\"H; -H; H\"/>\n"
         "        <Add Vector=\"H; H; H\"/> <Add Vector=\"-H; H; H\"/>\n"
         "      </Vertices>\n      <Faces>\n"
         "        <Face Color=\"D00000\" VertexIndexes=\"1; 2; 6; 5\"/>\n"
         "        <Face Color=\"FF8000\" VertexIndexes=\"0; 4; 7; 3\"/>\n"
         "        <Face Color=\"FFFFFF\" VertexIndexes=\"3; 7; 6; 2\"/>\n"
         "        <Face Color=\"FFFF00\" VertexIndexes=\"0; 1; 5; 4\"/>\n"
         "        <Face Color=\"00A000\" VertexIndexes=\"4; 5; 6; 7\"/>\n"
         "        <Face Color=\"0040FF\" VertexIndexes=\"0; 3; 2; 1\"/>\n"
         "      </Faces>\n    </Part>\n" +
         Figure + "  </Figure>\n" + Macros + "</xml>\n";
}

// Leaving these commands out keeps the cube one uncut part, which the lint case of a part that no
// layer reaches relies on.
const std::string kSplit = "    <SplitByAxes/>\n    <RemoveGrayParts/>\n";

// The good cube with a Tags element of its own line in the Interface.
std::string TaggedCube(const std::string& Tags) {
  std::string Text = CubeDocument("", kSplit);
  // 12 is the length of the closing Interface tag, which is put back after the tags. The line
  // break gives Tags a line of its own, so a warning on it can be told from one on the Interface
  // line.
  Text.replace(Text.find("</Interface>"), 12, "\n    <Tags>" + Tags + "</Tags>\n  </Interface>");
  return Text;
}

// An explicit part given as its eight corners from (X0, Y0, Z0) to (X1, Y1, Z1), with one more
// face line added.
std::string Box(const std::string& X0, const std::string& X1, const std::string& Faces) {
  // Only the x range varies, so two boxes can share a side. The corners are numbered as in
  // CubeDocument: 1; 2; 6; 5 is the side at X1 and 0; 4; 7; 3 the side at X0. Boxes from -0.5 to 0
  // and from 0 to 0.5 therefore meet with those two sides at x = 0.
  return "    <Part>\n      <Vertices>\n"
         "        <Add Vector=\"" + X0 + "; -0.5; -0.5\"/> <Add Vector=\"" + X1 + "; -0.5; -0.5\"/>\n"
         "        <Add Vector=\"" + X1 + "; 0.5; -0.5\"/> <Add Vector=\"" + X0 + "; 0.5; -0.5\"/>\n"
         "        <Add Vector=\"" + X0 + "; -0.5; 0.5\"/> <Add Vector=\"" + X1 + "; -0.5; 0.5\"/>\n"
         "        <Add Vector=\"" + X1 + "; 0.5; 0.5\"/> <Add Vector=\"" + X0 + "; 0.5; 0.5\"/>\n"
         "      </Vertices>\n      <Faces>\n" + Faces + "      </Faces>\n    </Part>\n";
}

// Gives each test an empty directory for its documents and output. The process id in the name
// keeps test processes that run side by side out of each other's files.
class AuthoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests call TDocumentLint and TXmlReadWrite in this process instead of through Cli, so
    // the registration is done here, before a document is read.
    RegisterPuzzleClasses();
    Dir = fs::temp_directory_path() / ("quorvex_authoring_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Creates parent directories, so a name such as lib/good.xml works, and replaces a file of the
  // same name, which the lint table relies on by reusing case.xml. The stream is a temporary that
  // closes at the end of its statement, so the text is written out before the path is returned.
  std::string Write(const std::string& Name, const std::string& Text) {
    const fs::path P = Dir / Name;
    fs::create_directories(P.parent_path());
    std::ofstream(P) << Text;
    return P.string();
  }

  fs::path Dir;
};

// One row of the lint table. Check must match exactly, while Words need only occur in the message.
// At is looked up in Text to get the expected line, so its first occurrence has to be on the line
// meant.
struct TLintCase {
  const char* Name;
  std::string Text;
  const char* Check;    // the warning expected
  const char* Words;    // in its message
  const char* At;       // text on its line; nullptr for the document as a whole
};

// The line (from 1) of the first occurrence of Needle in Text.
int LineOf(const std::string& Text, const std::string& Needle) {
  // A text that does not occur gives -1, which is neither a real line nor the 0 of a
  // whole-document warning, so a mistyped At fails the case instead of passing it.
  const size_t At = Text.find(Needle);
  return At == std::string::npos ? -1 : 1 + static_cast<int>(std::count(Text.begin(), Text.begin() + static_cast<long>(At), '\n'));
}

// A document may give other warnings besides the one it is made for; the test asks that the
// expected one is among them, with the right line and file.
TEST_F(AuthoringTest, LintWarnsAboutEachMistakeWithItsLine) {
  const std::string Reversed =
      "        <Face Color=\"D00000\" VertexIndexes=\"1; 2; 6; 5\"/>\n"
      "        <Face Color=\"FF8000\" VertexIndexes=\"0; 3; 7; 4\"/>\n"  // clockwise from outside
      "        <Face Color=\"FFFFFF\" VertexIndexes=\"3; 7; 6; 2\"/>\n"
      "        <Face Color=\"FFFF00\" VertexIndexes=\"0; 1; 5; 4\"/>\n"
      "        <Face Color=\"00A000\" VertexIndexes=\"4; 5; 6; 7\"/>\n"
      "        <Face Color=\"0040FF\" VertexIndexes=\"0; 3; 2; 1\"/>\n";
  const std::string Touching =  // two boxes whose stickers at x = 0 face each other
      "        <Face Color=\"D00000\" VertexIndexes=\"1; 2; 6; 5\"/>\n"
      "        <Face Color=\"FF8000\" VertexIndexes=\"0; 4; 7; 3\"/>\n";
  // With H = 0.5 the cuts on x and y lie 0.1667 from the centre, those on z 0.1 and 0.3. A quarter
  // turn about x exchanges the y and z directions, so the cuts do not land on one another.
  const std::string Bad3x3x5 =
      "  <Axes TurningAngles=\"pi/2\">\n    <Axis NormVector=\"1; 0; 0\" PlaneDistances=\"-Cut; Cut\"/>\n"
      "    <Axis NormVector=\"0; 1; 0\" PlaneDistances=\"-Cut; Cut\"/>\n"
      "    <Axis NormVector=\"0; 0; 1\" PlaneDistances=\"-0.3; -0.1; 0.1; 0.3\"/>\n  </Axes>\n";
  // In the inward face case, 0; 4; 7; 3 is overwritten by the same 10 characters in reverse
  // winding, so no line moves. In the radius case H is 1.5, so a corner lies 1.5 * sqrt(3) = 2.598
  // from the centre, and the message is matched on its first digits. The face without area uses
  // two corners twice. Tags are split at blanks, so "family: cube" yields the tag "family:" with
  // nothing after its colon.
  const std::vector<TLintCase> Cases = {
      {"unsolved", CubeDocument("", kSplit + "    <Turn Axis=\"0\" Layer=\"2\" Angle=\"pi/2\"/>\n"), "unsolved",
       "not solved as loaded", nullptr},
      {"inward face", CubeDocument("", kSplit).replace(CubeDocument("", kSplit).find("0; 4; 7; 3"), 10, "0; 3; 7; 4"),
       "load-log", "Face 1 of a Part faces inward", "0; 3; 7; 4"},
      {"misspelt attribute", CubeDocument("  <Axes PlaneDistances=\"-Cut; Cut\" TurningAngles=\"pi/2\">\n"
                                          "    <Axis NormVectr=\"1; 0; 0\"/>\n  </Axes>\n", kSplit),
       "unknown-name", "attribute 'NormVectr' of Axis is not part of the format and is ignored (did you mean 'NormVector'?)", "NormVectr"},
      {"unknown element", CubeDocument("", kSplit + "    <SplitByAxis/>\n"), "unknown-name",
       "element 'SplitByAxis' is not part of the format", "SplitByAxis/"},
      {"missing LoadFrom", CubeDocument("", kSplit + "    <LoadFrom File=\"nowhere.inc\"/>\n"), "load-log",
       "LoadFrom: nowhere.inc was not found", "nowhere.inc"},
      {"FixedLayers out of range", CubeDocument("  <Axes PlaneDistances=\"-Cut; Cut\" TurningAngles=\"pi/2\" FixedLayers=\"5\">\n"
                                                "    <Axis NormVector=\"1; 0; 0\"/>\n  </Axes>\n", kSplit),
       "load-log", "FixedLayers out of bounds: 5", nullptr},
      {"no parts", CubeDocument("", "    <RemoveAllVisible/>\n"), "no-parts", "builds no parts", "<Figure>"},
      {"part hidden at the end", CubeDocument("", kSplit + "    <HideAll/>\n"), "hidden-face",
       "belong to parts still hidden", nullptr},
      {"sticker inside", "<?xml version=\"1.0\"?>\n<xml Data_Version=\"2\">\n  <Interface><Name>T</Name></Interface>\n"
                         "  <Axes PlaneDistances=\"0\" TurningAngles=\"pi\"><Axis NormVector=\"1; 0; 0\"/></Axes>\n"
                         "  <Figure>\n" + Box("-0.5", "0", Touching) + Box("0", "0.5", Touching) + "  </Figure>\n</xml>\n",
       "hidden-face", "lie inside the puzzle against another part", nullptr},
      {"face without area", CubeDocument("", "").replace(CubeDocument("", "").find("        <Face Color=\"D00000\""), 0,
                                                         "        <Face Color=\"-1\" VertexIndexes=\"0; 1; 1; 0\"/>\n"),
       "no-area", "have no area", nullptr},
      {"part no layer reaches", CubeDocument("", ""), "unreached-part", "lie in no layer that can turn", nullptr},
      {"jumbling 3x3x5", CubeDocument(Bad3x3x5, kSplit), "jumble", "axis 0 layer 0: a turn by its step", "Axis NormVector=\"1; 0; 0\" PlaneDistances"},
      {"radius", CubeDocument("", kSplit, "", "", "1.5"), "radius", "the radius is 2.59", nullptr},
      {"macro that fails", CubeDocument("", kSplit, "  <Macros>\n    <Macro Name=\"R\" Public=\"true\">\n"
                                                    "      <Turn Axis=\"Nope\" Layer=\"2\" Angle=\"pi/2\"/>\n    </Macro>\n  </Macros>\n"),
       "macro", "macro 'R' fails to run: Axis: Variable not found: Nope in 'Nope'", "<Macro Name=\"R\""},
      {"macro that changes nothing", CubeDocument("", kSplit, "  <Macros>\n    <Macro Name=\"Scramble\">\n"
                                                              "      <Script>X := 1;</Script>\n    </Macro>\n  </Macros>\n"),
       "macro", "macro 'Scramble' leaves the puzzle as it was", "<Macro Name=\"Scramble\""},
      {"script error", CubeDocument("", kSplit + "    <Cut Axis=\"0\" From=\"Cutz\"/>\n"), "load",
       "From: Variable not found: Cutz in 'Cutz'", "<Figure>"},
      {"difficulty out of range", TaggedCube("shape:cube difficulty:9"), "tags",
       "tag 'difficulty:9': a difficulty is 1 to 5", "<Tags>"},
      {"tag without a kind", TaggedCube("shape:cube :small"), "tags", "tag ':small' has no kind before its colon", "<Tags>"},
      {"tag without a value", TaggedCube("family: cube"), "tags", "tag 'family:' has no value after its colon", "<Tags>"},
      {"tag in capitals", TaggedCube("Shape:Cube"), "tags", "tag 'Shape:Cube' may hold only lower-case letters", "<Tags>"},
      {"unknown shape", TaggedCube("shape:hexahedron"), "tags", "tag 'shape:hexahedron': not a known shape", "<Tags>"},
      {"unescaped <", CubeDocument("", kSplit + "    <Script>IF 1 < 2 THEN X := 1;</Script>\n"), "load",
       "must be written &lt;, or the script put in a <![CDATA[", "IF 1 < 2"},
  };
  for (const TLintCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Write("case.xml", C.Text);
    const auto Warnings = TDocumentLint::Lint(File);
    // Check and words must belong to the same warning. The line is left out of the search, so that
    // a wrong line shows up as a failure of its own below.
    const auto It = std::find_if(Warnings.begin(), Warnings.end(), [&](const TLintWarning& W) {
      return W.Check == C.Check && Contains(W.Message, C.Words);
    });
    std::string All;
    for (const auto& W : Warnings) All += TDocumentLint::Format(W) + "\n";
    // This has to be an ASSERT: the next checks read through It, which is not allowed at end(). A
    // failure here also ends the loop, so later cases do not run.
    ASSERT_NE(It, Warnings.end()) << All;
    EXPECT_EQ(It->Line, C.At ? LineOf(C.Text, C.At) : 0) << All;
    EXPECT_EQ(It->File, File);
  }
}

// The cube that the lint table starts from must give no warning itself, or a case there could pass
// without its mistake. The second half silences a warning by a comment that names its check and
// gives a reason.
TEST_F(AuthoringTest, AGoodDocumentAndAnIntendedWarningGiveNothing) {
  EXPECT_TRUE(TDocumentLint::Lint(Write("good.xml", CubeDocument("", kSplit))).empty());
  // Tags are part of the format: good ones, of a kind of their own and free ones too, give nothing.
  EXPECT_TRUE(TDocumentLint::Lint(Write("tagged.xml", TaggedCube("shape:cube mechanism:face-turning difficulty:3 "
                                                                 "family:nxnxn era:1980s classic")))
                  .empty());
  // The cuts on z lie at 0.3 and those on x and y at 0.1667, so a quarter turn about x or y does
  // not carry them onto one another.
  const std::string Jumbling =
      "  <Axes TurningAngles=\"pi/2\">\n    <Axis NormVector=\"1; 0; 0\" PlaneDistances=\"-Cut; Cut\"/>\n"
      "    <Axis NormVector=\"0; 1; 0\" PlaneDistances=\"-Cut; Cut\"/>\n"
      "    <Axis NormVector=\"0; 0; 1\" PlaneDistances=\"-0.3; 0.3\"/>\n  </Axes>\n";
  const std::string File = Write("jumble.xml", CubeDocument(Jumbling, kSplit));
  // Shows that the document does warn without the comment; otherwise the empty list below would
  // prove nothing.
  EXPECT_FALSE(TDocumentLint::Lint(File).empty());
  EXPECT_TRUE(TDocumentLint::Lint(Write("intended.xml", CubeDocument(Jumbling, kSplit, "",
                                                                      "<!-- lint: jumble: a test of a jumbling cube -->\n")))
                  .empty());
  // Without a reason the comment counts for nothing.
  EXPECT_FALSE(TDocumentLint::Lint(Write("noreason.xml", CubeDocument(Jumbling, kSplit, "", "<!-- lint: jumble: -->\n")))
                   .empty());
}

// Files are added to lib as the test goes, so the order counts: the folder is linted with nothing
// to report, then again once an unread include and a bad document have joined it. Exit code 0
// means no warnings, 1 some, and 2 a command line without a path.
TEST_F(AuthoringTest, LintCommandExitCodesJsonAndUnusedIncludes) {
  const std::string Good = Write("lib/good.xml", CubeDocument("", kSplit + "    <LoadFrom File=\"used.inc\"/>\n"));
  Write("lib/used.inc", "<Include><Script>Y := 1;</Script></Include>\n");
  Write("lib/Menu.xml", "<Menu/>\n");  // other XML in a folder is not a definition
  // Three files lie in the folder but one document is counted: used.inc is an include that
  // good.xml reads, and Menu.xml has another root element.
  const TRun Clean = Cli({"lint", (Dir / "lib").string()});
  EXPECT_EQ(Clean.Code, 0) << Clean.Out;
  EXPECT_TRUE(Contains(Clean.Out, "1 document(s), 0 warning(s)")) << Clean.Out;

  const std::string Unused = Write("lib/unused.inc", "<Include/>\n");
  Write("lib/bad.xml", CubeDocument("", kSplit + "    <HideAll/>\n"));
  const TRun Bad = Cli({"lint", (Dir / "lib").string()});
  EXPECT_EQ(Bad.Code, 1) << Bad.Out;
  EXPECT_TRUE(Contains(Bad.Out, Unused + ": warning: no document under the paths reads this include file [unused-include]"))
      << Bad.Out;
  EXPECT_TRUE(Contains(Bad.Out, "bad.xml: warning: ")) << Bad.Out;

  // unused.inc now lies beside good.xml, yet no warning is expected: given a single document, lint
  // does not report the unread includes around it.
  const TRun Json = Cli({"lint", Good, "--json"});
  EXPECT_EQ(Json.Code, 0) << Json.Out;
  EXPECT_EQ(Json.Out, "{\"files\":1,\"warnings\":[]}\n");
  const TRun BadJson = Cli({"lint", (Dir / "lib" / "bad.xml").string(), "--json"});
  EXPECT_EQ(BadJson.Code, 1);
  EXPECT_TRUE(Contains(BadJson.Out, "\"line\":null,\"check\":\"hidden-face\"")) << BadJson.Out;
  EXPECT_EQ(Cli({"lint"}).Code, 2);
}

// Takes each kind down the same path: new writes the document, lint must find nothing in it, and
// play turns, undoes and scrambles it.
TEST_F(AuthoringTest, EveryKindOfNewDocumentLoadsSolvedTurnsAndPassesLint) {
  struct TKind {
    std::vector<std::string> Args;
    // Kept as text because play repeats the words as typed, and the test looks for them, as in
    // "turn 0 2 2*pi/5: unsolved".
    const char* Turn[3];  // axis, layer, angle of one turn
  };
  // Each angle has to be one at which the layers can stop, or play refuses the turn: 2*pi/5 on the
  // dodecahedron, 2*pi/3 on the tetrahedron and octahedron. Layers count from 0, so the cube of
  // two layers has no layer 2 and is turned at layer 0.
  const std::vector<TKind> Kinds = {
      {{"cube"}, {"0", "2", "pi/2"}},
      {{"cube", "--layers", "5"}, {"1", "1", "pi/2"}},
      {{"cube", "--layers", "2"}, {"2", "0", "pi/2"}},
      {{"prism"}, {"0", "2", "pi/3"}},
      {{"prism", "--sides", "5"}, {"1", "1", "pi"}},
      {{"dodecahedron"}, {"0", "2", "2*pi/5"}},
      {{"tetrahedron"}, {"0", "2", "2*pi/3"}},
      {{"octahedron"}, {"3", "0", "2*pi/3"}},
  };
  for (const TKind& K : Kinds) {
    std::string Label;
    for (const auto& A : K.Args) Label += A + " ";
    SCOPED_TRACE(Label);
    const std::string File = (Dir / "new.xml").string();
    // new does not replace an existing file, so the document of the previous kind has to go first.
    fs::remove(File);
    std::vector<std::string> Args{"new", K.Args[0], File};
    // The kind and the file come first and the options follow, as in "new cube new.xml --layers
    // 5".
    Args.insert(Args.end(), K.Args.begin() + 1, K.Args.end());
    const TRun Made = Cli(Args);
    ASSERT_EQ(Made.Code, 0) << Made.Out;
    const auto Warnings = TDocumentLint::Lint(File);
    for (const auto& W : Warnings) ADD_FAILURE() << TDocumentLint::Format(W);
    // The steps act on one puzzle in turn, so their order matters: undo has to bring back the
    // solved state, and scramble then starts from there.
    const TRun Played = Cli({"play", File, "turn", K.Turn[0], K.Turn[1], K.Turn[2], "undo", "scramble"});
    ASSERT_EQ(Played.Code, 0) << Played.Out;
    EXPECT_TRUE(Contains(Played.Out, "load: solved")) << Played.Out;
    EXPECT_TRUE(Contains(Played.Out, std::string("turn ") + K.Turn[0] + " " + K.Turn[1] + " " + K.Turn[2] + ": unsolved"))
        << Played.Out;
    EXPECT_TRUE(Contains(Played.Out, "undo: solved")) << Played.Out;
    EXPECT_TRUE(Contains(Played.Out, "scramble: unsolved")) << Played.Out;
  }
  // An existing file is kept; a bad kind or count is a usage error.
  const std::string Kept = Write("kept.xml", "mine");
  // A file in the way gives code 1 and not the usage code 2; its content is read back to show that
  // nothing was written over it.
  EXPECT_EQ(Cli({"new", "cube", Kept}).Code, 1);
  std::ifstream In(Kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "mine");
  EXPECT_EQ(Cli({"new", "sphere", (Dir / "x.xml").string()}).Code, 2);
  EXPECT_EQ(Cli({"new", "cube", (Dir / "x.xml").string(), "--layers", "1"}).Code, 2);
}

// Tells a step that is understood but cannot be made, code 1, from a command line split into the
// wrong words, code 2. The two cases with code 0 show that close variants are accepted.
TEST_F(AuthoringTest, PlayRefusesAnglesThatAreNoStopAndUnknownMacros) {
  const std::string Cube = Write("cube.xml", CubeDocument("", kSplit));
  // The stops are half turns here, so the quarter turn that the other cube accepts is refused,
  // while pi passes.
  const std::string HalfTurns = Write("half.xml", CubeDocument("  <Axes PlaneDistances=\"-Cut; Cut\" TurningAngles=\"pi\">\n"
                                                               "    <Axis NormVector=\"0; 0; 1\"/>\n  </Axes>\n", kSplit));
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    const char* Words;
  };
  // Each string is one word of the command line. In "pi", "/", "2" the angle ends at pi and the
  // slash is taken for the next step, while "pi / 2" as one word is evaluated whole. A refusal
  // repeats the step as typed and then gives the evaluated angle: pi/4 is 0.785398.
  const std::vector<TCase> Cases = {
      {{"play", Cube, "rotate", "0", "2", "pi/4"}, 1, "rotate 0 2 pi/4: the layers cannot stop at 0.785398"},
      {{"play", Cube, "turn", "0", "2", "pi/4"}, 1, "turn 0 2 pi/4: the layers cannot stop at"},
      {{"play", HalfTurns, "rotate", "0", "0", "pi/2"}, 1, "rotate 0 0 pi/2: the layers cannot stop at"},
      {{"play", Cube, "macro", "Tipz"}, 1, "macro \"Tipz\": " },
      {{"play", Cube, "turn", "0", "2", "pi", "/", "2"}, 2, "'/' is not a step: an expression with blanks must be one word"},
      {{"play", Cube, "turn", "0", "2", "pi / 2"}, 0, "turn 0 2 pi / 2: unsolved"},
      {{"play", HalfTurns, "rotate", "0", "0", "pi"}, 0, "rotate 0 0 pi: unsolved"},
  };
  for (const TCase& C : Cases) {
    const TRun R = Cli(C.Args);
    EXPECT_EQ(R.Code, C.Code) << C.Args[2] << " " << R.Out;
    EXPECT_TRUE(Contains(R.Out, C.Words)) << R.Out;
  }
}

// What the loader logs must reach the output of both commands, even when the document ends up
// without parts.
TEST_F(AuthoringTest, CheckAndInfoShowTheLoadsOwnWarnings) {
  const std::string Missing = Write("missing.xml", CubeDocument("", "    <LoadFrom File=\"gone.inc\"/>\n    <RemoveAllVisible/>\n"));
  // Nothing to show, as in the window: the document fails.
  const TRun Check = Cli({"check", Missing});
  EXPECT_EQ(Check.Code, 1) << Check.Out;
  std::ifstream In(Missing);
  const std::string Text((std::istreambuf_iterator<char>(In)), {});
  // The line is looked up in the written file, so a change to CubeDocument's layout does not break
  // the expected text. The same prefix is used for the plain and the JSON output.
  const std::string Where = Missing + ":" + std::to_string(LineOf(Text, "gone.inc")) + ": ";
  EXPECT_TRUE(Contains(Check.Out, "quorvex-cli: Warning: " + Where + "LoadFrom: gone.inc was not found")) << Check.Out;
  const TRun Info = Cli({"info", Missing, "--json"});
  EXPECT_TRUE(Contains(Info.Out, "builds no parts")) << Info.Out;
  EXPECT_TRUE(Contains(Info.Out, "\"log\":[\"Warning: " + Where + "LoadFrom: gone.inc was not found")) << Info.Out;

  // Two mistakes in one Axes element, and info still describes the axis: FixedLayers names layer
  // 7, and the third plane repeats the second. The planes come out as -0.166667 and 0.166667, from
  // Cut = 0.5 / 3, with the repeated one listed once.
  const std::string Fixed = Write("fixed.xml", CubeDocument("  <Axes PlaneDistances=\"-Cut; Cut; Cut\" TurningAngles=\"pi/2\" FixedLayers=\"7\">\n"
                                                            "    <Axis NormVector=\"1; 0; 0\"/>\n  </Axes>\n", kSplit));
  const TRun Shown = Cli({"info", Fixed});
  EXPECT_TRUE(Contains(Shown.Out, "quorvex-cli: FillAxis: FixedLayers out of bounds: 7")) << Shown.Out;
  EXPECT_TRUE(Contains(Shown.Out, "quorvex-cli: Warning: Duplicated Distances")) << Shown.Out;
  EXPECT_TRUE(Contains(Shown.Out, "direction 1; 0; 0, planes at -0.166667; 0.166667")) << Shown.Out;
}

TEST_F(AuthoringTest, ExpressionErrorsNameTheValueAndTheWordsAsWritten) {
  const std::string File = Write("cutz.xml", CubeDocument("  <Axes PlaneDistances=\"-Cutz; Cut\" TurningAngles=\"pi/2\">\n"
                                                          "    <Axis NormVector=\"1; 0; 0\"/>\n  </Axes>\n", kSplit));
  const TRun R = Cli({"check", File});
  EXPECT_EQ(R.Code, 1);
  // The message quotes the failing entry of the list, '-Cutz', not the whole attribute, and names
  // the variable without its sign.
  EXPECT_TRUE(Contains(R.Out, File + ":5: PlaneDistances: Variable not found: Cutz in '-Cutz'")) << R.Out;  // the Axes line
}

TEST_F(AuthoringTest, TheStartViewIsReadWrittenAndRendered) {
  const std::string Top = CubeDocument("", kSplit);
  std::string Text = Top;
  // 22 is the length of the Name element being replaced; it is written back with the StartView
  // behind it, inside Interface.
  Text.replace(Text.find("<Name>Test cube</Name>"), 22, "<Name>Test cube</Name><StartView ZAngle=\"15\" XAngle=\"35\"/>");
  const std::string File = Write("view.xml", Text);
  TPuzzle Puzzle;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, File));
  EXPECT_TRUE(Puzzle.Header.HasStartView);
  EXPECT_EQ(Puzzle.Header.StartZAngle, 15);
  EXPECT_EQ(Puzzle.Header.StartXAngle, 35);
  // The saved file is loaded into a fresh puzzle, so the angles checked there can come only from
  // what was saved.
  const std::string Saved = (Dir / "saved.xml").string();
  TXmlReadWrite::PuzzleSaveToXmlFile(Puzzle, Saved);
  TPuzzle Again;
  ASSERT_TRUE(TXmlReadWrite::PuzzleLoadFromXmlFile(Again, Saved));
  EXPECT_TRUE(Again.Header.HasStartView);
  EXPECT_EQ(Again.Header.StartZAngle, 15);
  EXPECT_EQ(Again.Header.StartXAngle, 35);

  // render takes the document's view unless the command line gives one.
  const std::string Own = (Dir / "own.bmp").string(), Given = (Dir / "given.bmp").string(),
                    Default = (Dir / "default.bmp").string();
  // Own takes its angles from the document, Given gets the same 15 and 35 from the command line,
  // and Default comes from the cube without a StartView. The size is the same for all three, so
  // the files can be compared byte by byte.
  ASSERT_EQ(Cli({"render", File, "-o", Own, "--size", "64x48"}).Code, 0);
  ASSERT_EQ(Cli({"render", File, "-o", Given, "--size", "64x48", "--zangle", "15", "--xangle", "35"}).Code, 0);
  ASSERT_EQ(Cli({"render", Write("plain.xml", Top), "-o", Default, "--size", "64x48"}).Code, 0);
  auto Bytes = [](const std::string& F) {
    std::ifstream In(F, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  EXPECT_EQ(Bytes(Own), Bytes(Given));
  // Without this check the equality above would also hold if the angles had no effect on the
  // picture.
  EXPECT_NE(Bytes(Own), Bytes(Default));

  // Cuts the document in front of Name and puts in a StartView whose ZAngle is a letter.
  const TRun Bad = Cli({"check", Write("badview.xml", Top.substr(0, Top.find("<Name>")) +
                                                         "<StartView ZAngle=\"a\" XAngle=\"1\"/>" + Top.substr(Top.find("<Name>")))});
  EXPECT_TRUE(Contains(Bad.Out, "StartView: ZAngle and XAngle must both be plain numbers of degrees")) << Bad.Out;
}

TEST_F(AuthoringTest, RenderStepsAreQuotedAsPlaysAre) {
  const std::string Cube = Write("cube.xml", CubeDocument("", kSplit));
  const std::string A = (Dir / "a.bmp").string(), B = (Dir / "b.bmp").string();
  // The steps arrive as one string that render splits into words itself. Single quotes keep the
  // layer list 0;2 together and double quotes the angle with blanks, so this reads as two turns of
  // four words each.
  const TRun Quoted = Cli({"render", Cube, "-o", A, "--size", "64x48", "--steps", "turn 2 '0;2' pi/2 turn 0 2 \"pi / 2\""});
  EXPECT_EQ(Quoted.Code, 0) << Quoted.Out;
  // Without quotes the angle ends at pi and the slash is read as a step, the same usage error that
  // play gives.
  const TRun Unquoted = Cli({"render", Cube, "-o", B, "--size", "64x48", "--steps", "turn 0 2 pi / 2"});
  EXPECT_EQ(Unquoted.Code, 2) << Unquoted.Out;
  EXPECT_TRUE(Contains(Unquoted.Out, "'/' is not a step")) << Unquoted.Out;
  const TRun Axes = Cli({"render", Cube, "-o", B, "--size", "320x240", "--axes"});
  EXPECT_EQ(Axes.Code, 0) << Axes.Out;
}

}  // namespace
