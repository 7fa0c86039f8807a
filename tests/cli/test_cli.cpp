// quorvex-cli end to end: each subcommand on fixture documents, with its exit code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "geometry/uUtils.h"

namespace fs = std::filesystem;

namespace {

struct TRun {
  int Code = -1;
  std::string Out;  // stdout and stderr together
};

std::string Quote(const std::string& S) {
  std::string Q = "'";
  for (char C : S) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
}

// The tool is a separate program under test; it is started with fixed, quoted arguments.
TRun Cli(const std::vector<std::string>& Args) {
  std::string Command = Quote(TUtils::GetStartDir() + "quorvex-cli");
  for (const auto& A : Args) Command += " " + Quote(A);
  Command += " 2>&1";
  TRun R;
  FILE* P = popen(Command.c_str(), "r");
  if (!P) return R;
  std::array<char, 4096> Buf;
  size_t N;
  while ((N = fread(Buf.data(), 1, Buf.size(), P)) > 0) R.Out.append(Buf.data(), N);
  const int Status = pclose(P);
  R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return R;
}

std::string Fixture(const std::string& Name) { return std::string(QUORVEX_FIXTURES_DIR) + "/" + Name; }

// The digest printed on the line of a step ("..., digest XXXX").
std::string DigestOfLine(const std::string& Out, const std::string& StepPrefix) {
  const size_t Line = Out.find(StepPrefix);
  if (Line == std::string::npos) return "";
  const size_t D = Out.find("digest ", Line);
  return Out.substr(D + 7, 16);
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("quorvex_cli_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

}  // namespace

TEST_F(CliTest, InfoReadsDefinitionsAndSavedStates) {
  const TRun Xml = Cli({"info", Fixture("xml/cube3.xml")});
  ASSERT_EQ(Xml.Code, 0) << Xml.Out;
  EXPECT_NE(Xml.Out.find("Parts:         26 (26 visible)"), std::string::npos) << Xml.Out;
  EXPECT_NE(Xml.Out.find("Colored faces: 54"), std::string::npos) << Xml.Out;
  // The fixture is a cube of edge 3: its corners lie 3 * sqrt(3) / 2 from the centre.
  EXPECT_NE(Xml.Out.find("Radius:        2.598\n"), std::string::npos) << Xml.Out;
  EXPECT_NE(Xml.Out.find("Solved:        yes"), std::string::npos) << Xml.Out;

  const std::string Cub = (Dir / "c3.cub").string();
  ASSERT_EQ(Cli({"convert", Fixture("xml/cube3.xml"), Cub}).Code, 0);
  const TRun Json = Cli({"info", Cub, "--json"});
  ASSERT_EQ(Json.Code, 0) << Json.Out;
  EXPECT_NE(Json.Out.find("\"parts\":26"), std::string::npos) << Json.Out;
  EXPECT_NE(Json.Out.find("\"class\":\"TPuzzle\""), std::string::npos) << Json.Out;
  const size_t Radius = Json.Out.find("\"radius\":");
  ASSERT_NE(Radius, std::string::npos) << Json.Out;
  EXPECT_NEAR(std::stod(Json.Out.substr(Radius + 9)), 3 * std::sqrt(3.0) / 2, 1e-9) << Json.Out;

  const TRun Missing = Cli({"info", (Dir / "none.xml").string()});
  EXPECT_EQ(Missing.Code, 1);
  EXPECT_NE(Missing.Out.find("file not found"), std::string::npos) << Missing.Out;
}

TEST_F(CliTest, PlayStepsAreRepeatable) {
  const TRun R = Cli({"play", Fixture("xml/cube3.xml"), "turn", "0", "2", "pi/2", "undo", "redo", "mark", "rotate", "1",
                      "0", "pi/2", "undo-to-mark", "rotate", "0", "0-2", "pi/2"});
  ASSERT_EQ(R.Code, 0) << R.Out;
  const std::string Loaded = DigestOfLine(R.Out, "load:");
  const std::string Turned = DigestOfLine(R.Out, "turn 0 2 pi/2:");
  EXPECT_NE(Loaded, Turned);
  EXPECT_EQ(DigestOfLine(R.Out, "undo:"), Loaded);
  EXPECT_EQ(DigestOfLine(R.Out, "redo:"), Turned);
  EXPECT_EQ(DigestOfLine(R.Out, "undo-to-mark:"), Turned);
  EXPECT_NE(R.Out.find("undo-to-mark: unsolved, undo 1, redo 1, marks 1"), std::string::npos) << R.Out;
  // A checked turn of every layer is a whole-puzzle turn and is refused.
  EXPECT_NE(R.Out.find("rotate 0 0-2 pi/2: refused"), std::string::npos) << R.Out;

  const TRun A = Cli({"play", Fixture("xml/cube3.xml"), "scramble", "--seed", "7"});
  const TRun B = Cli({"play", Fixture("xml/cube3.xml"), "--seed", "7", "scramble"});
  ASSERT_EQ(A.Code, 0) << A.Out;
  EXPECT_EQ(DigestOfLine(A.Out, "scramble:"), DigestOfLine(B.Out, "scramble:"));
  EXPECT_NE(DigestOfLine(A.Out, "scramble:"), Loaded);

  const std::string Saved = (Dir / "turned.cub").string();
  ASSERT_EQ(Cli({"play", Fixture("xml/cube3.xml"), "turn", "0", "0", "pi/2", "save", Saved}).Code, 0);
  const TRun Reloaded = Cli({"play", Saved, "undo"});
  EXPECT_EQ(DigestOfLine(Reloaded.Out, "undo:"), Loaded) << Reloaded.Out;

  EXPECT_EQ(Cli({"play", Fixture("xml/cube3.xml"), "twist"}).Code, 2);
  EXPECT_EQ(Cli({"play", Fixture("xml/cube3.xml"), "turn", "9", "0", "1"}).Code, 1);
}

TEST_F(CliTest, PlayMovesInTheNotation) {
  const std::string Cube = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Cubes/cube3.xml";
  const TRun R = Cli({"play", Cube, "moves", "R U R' U'", "moves", "(R U R' U')5", "moves", "M", "undo", "moves",
                      "R L' x'"});
  ASSERT_EQ(R.Code, 0) << R.Out;
  const std::string Loaded = DigestOfLine(R.Out, "load:");
  EXPECT_NE(DigestOfLine(R.Out, "moves R U R' U':"), Loaded);
  // Six times in all: the cube is back where it started, through 24 recorded turns.
  EXPECT_NE(R.Out.find("moves (R U R' U')5: solved, undo 24"), std::string::npos) << R.Out;
  EXPECT_EQ(DigestOfLine(R.Out, "moves (R U R' U')5:"), Loaded);
  EXPECT_EQ(DigestOfLine(R.Out, "moves M:"), DigestOfLine(R.Out, "moves R L' x':"));

  // A bad sequence names the column and the token, and turns nothing.
  const TRun Bad = Cli({"play", Cube, "moves", "R U Q"});
  EXPECT_EQ(Bad.Code, 1) << Bad.Out;
  EXPECT_NE(Bad.Out.find("moves \"R U Q\": column 5: 'Q' is not a move of this puzzle"), std::string::npos) << Bad.Out;
  EXPECT_EQ(Bad.Out.find("moves R U Q:"), std::string::npos) << Bad.Out;

  // The puzzle's own rules still hold: the irreversible cube refuses to turn back.
  const TRun Refused = Cli({"play", std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Special/irreversible3.xml", "moves",
                            "R", "moves", "R'"});
  ASSERT_EQ(Refused.Code, 0) << Refused.Out;
  EXPECT_NE(Refused.Out.find("moves R': refused"), std::string::npos) << Refused.Out;

  // Names from the document and the generic form: on the pyraminx, the base layer turned back
  // from below is the tip and middle turned back with the whole puzzle turned forward.
  const std::string Pyraminx = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Other shapes/pyraminx.xml";
  const TRun Base = Cli({"play", Pyraminx, "moves", "A0-'"});
  const TRun Whole = Cli({"play", Pyraminx, "moves", "U' u u'", "moves", "1-3A0+"});
  ASSERT_EQ(Whole.Code, 0) << Whole.Out;
  EXPECT_NE(DigestOfLine(Base.Out, "moves A0-':"), DigestOfLine(Base.Out, "load:"));
  EXPECT_EQ(DigestOfLine(Base.Out, "moves A0-':"), DigestOfLine(Whole.Out, "moves 1-3A0+:")) << Base.Out << Whole.Out;
}

TEST_F(CliTest, InfoListsTheMoveNamesOfEachAxis) {
  const TRun Cube = Cli({"info", std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Cubes/cube3.xml"});
  ASSERT_EQ(Cube.Code, 0) << Cube.Out;
  for (const char* Names : {", names R L M x A0+ A0-\n", ", names F B S z A1+ A1-\n", ", names U D E y A2+ A2-\n"})
    EXPECT_NE(Cube.Out.find(Names), std::string::npos) << Names << "\n" << Cube.Out;
  const TRun Megaminx =
      Cli({"info", std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Other shapes/megaminx.xml", "--json"});
  ASSERT_EQ(Megaminx.Code, 0) << Megaminx.Out;
  EXPECT_NE(Megaminx.Out.find(R"("names":["U","D","A5+","A5-"])"), std::string::npos) << Megaminx.Out;
  // Without names or cube axes, the generic ends only.
  const TRun Plain = Cli({"info", Fixture("xml/megaminx.xml")});
  ASSERT_EQ(Plain.Code, 0) << Plain.Out;
  EXPECT_NE(Plain.Out.find(", names A0+ A0-\n"), std::string::npos) << Plain.Out;
}

// A whole session on one shipped document of each puzzle class: load, turn, scramble, undo, save,
// and the saved state read back. The sanitizer build runs the tool under LeakSanitizer, which
// turns any leak into a failing exit code.
TEST_F(CliTest, ASessionOnEveryPuzzleClassEndsCleanly) {
  const char* Documents[] = {
      "Cubes/cube3.xml",         "Other shapes/megaminx.xml", "Special/bigchop.xml",    "Special/square1.xml",
      "Special/magnet2.xml",     "Shape mods/bandaged.xml",   "Special/crazy5.xml",     "Special/jailbreak.xml",
      "Special/latch.xml",       "Jumbling/helicopter.xml",   "Special/animals.xml",    "Special/chopasaurus.xml",
      "Special/crazy332.xml",    "Special/dodep.xml",         "Special/alternating2.xml", "Special/kcube.xml",
      "Special/spikes.xml",      "Special/square3d.xml",
  };
  for (const char* Document : Documents) {
    const std::string Source = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/" + Document;
    const std::string Saved = (Dir / "session.cub").string();
    fs::remove(Saved);
    const TRun R = Cli({"play", Source, "--seed", "3", "turn", "0", "0", "pi/2", "scramble", "undo", "save", Saved});
    ASSERT_EQ(R.Code, 0) << Document << "\n" << R.Out;
    const std::string Loaded = DigestOfLine(R.Out, "load:");
    const std::string Scrambled = DigestOfLine(R.Out, "scramble:");
    const std::string Undone = DigestOfLine(R.Out, "undo:");
    EXPECT_NE(Scrambled, Loaded) << Document;
    EXPECT_NE(Undone, Scrambled) << Document;
    const TRun Back = Cli({"play", Saved});
    ASSERT_EQ(Back.Code, 0) << Document << "\n" << Back.Out;
    EXPECT_EQ(DigestOfLine(Back.Out, "load:"), Undone) << Document;
  }
}

TEST_F(CliTest, CheckReportsEachFile) {
  const fs::path Good = Dir / "good";
  fs::create_directories(Good);
  fs::copy_file(Fixture("xml/cube3.xml"), Good / "cube3.xml");
  const TRun Ok = Cli({"check", Good.string()});
  EXPECT_EQ(Ok.Code, 0) << Ok.Out;
  EXPECT_NE(Ok.Out.find("cube3.xml: ok"), std::string::npos) << Ok.Out;

  fs::copy_file(Fixture("xml/malformed.xml"), Good / "malformed.xml");
  const TRun Bad = Cli({"check", Good.string(), "--json"});
  EXPECT_EQ(Bad.Code, 1) << Bad.Out;
  EXPECT_NE(Bad.Out.find("\"ok\":false"), std::string::npos) << Bad.Out;
  EXPECT_NE(Bad.Out.find("malformed.xml:"), std::string::npos) << Bad.Out;
}

TEST_F(CliTest, ScriptAndEval) {
  const TRun R = Cli({"script", "X := 1; S := 'ab'; F := 2.5; B := X > 0; E := Y"});
  // Y is unknown: the error is reported with its code and line.
  EXPECT_EQ(R.Code, 1) << R.Out;
  EXPECT_NE(R.Out.find("Y"), std::string::npos) << R.Out;

  const TRun J = Cli({"script", "--json", "X := 1; S := 'ab'; F := 2.5; B := X > 0"});
  ASSERT_EQ(J.Code, 0) << J.Out;
  for (const char* Want : {R"({"name":"B","kind":"Boolean","value":"True"})", R"({"name":"F","kind":"Float","value":"2.5"})",
                           R"({"name":"S","kind":"String","value":"ab"})", R"({"name":"X","kind":"Integer","value":"1"})"})
    EXPECT_NE(J.Out.find(Want), std::string::npos) << Want << "\n" << J.Out;
  // Sorted by name.
  EXPECT_LT(J.Out.find("\"B\""), J.Out.find("\"X\""));

  const TRun E = Cli({"eval", "2*pi/5"});
  ASSERT_EQ(E.Code, 0);
  EXPECT_EQ(E.Out.substr(0, 8), "1.256637");
  EXPECT_EQ(Cli({"eval"}).Code, 2);
}

TEST_F(CliTest, LibraryListsMenuEntries) {
  fs::create_directories(Dir / "Puzzles" / "Cubes");
  std::ofstream(Dir / "Puzzles" / "Cubes" / "a.xml")
      << "<xml Data_Version=\"2\"><Interface><Name>Alpha cube</Name><Menu>Cubes</Menu></Interface></xml>";
  std::ofstream(Dir / "Puzzles" / "nomenu.xml") << "<xml Data_Version=\"2\"><Interface><Name>Hidden</Name></Interface></xml>";
  const TRun R = Cli({"library", "--dir", Dir.string() + "/", "--json"});
  ASSERT_EQ(R.Code, 0) << R.Out;
  EXPECT_NE(R.Out.find("\"name\":\"Alpha cube\""), std::string::npos) << R.Out;
  EXPECT_EQ(R.Out.find("Hidden"), std::string::npos) << R.Out;
  EXPECT_TRUE(fs::exists(Dir / "Puzzles.cache"));
  const TRun Filtered = Cli({"library", "--dir", Dir.string() + "/", "--filter", "beta"});
  EXPECT_NE(Filtered.Out.find("0 of 1 puzzles"), std::string::npos) << Filtered.Out;
  EXPECT_EQ(Cli({"library", "--dir", Dir.string() + "/", "--sort", "colour"}).Code, 2);
}

TEST_F(CliTest, UsageErrors) {
  EXPECT_EQ(Cli({"bogus"}).Code, 2);
  EXPECT_EQ(Cli({"info"}).Code, 2);
  EXPECT_EQ(Cli({"info", "a.xml", "--frobnicate"}).Code, 2);
  const TRun Help = Cli({"play", "--help"});
  EXPECT_EQ(Help.Code, 0);
  EXPECT_NE(Help.Out.find("undo-to-mark"), std::string::npos);
  EXPECT_EQ(Cli({"--version"}).Code, 0);
}
