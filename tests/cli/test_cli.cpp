// quorvex-cli end to end: each subcommand on fixture documents, with its exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "support/CliProcess.h"
#include "geometry/uUtils.h"

namespace fs = std::filesystem;

namespace {

// Reports a hit at any position, so it shows that a phrase occurs but not where or how often.
// Checks that need a place in the output use find or rfind themselves.
bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

std::string Fixture(const std::string& Name) { return std::string(QUORVEX_FIXTURES_DIR) + "/" + Name; }

// The digest printed on the line of a step ("..., digest XXXX").
std::string DigestOfLine(const std::string& Out, const std::string& StepPrefix) {
  // The first occurrence of the prefix decides, so a step that runs twice under the same label
  // yields the digest of its first run. Prefixes are passed with their closing colon where a
  // shorter label could match a longer one. A step that was not printed gives an empty string,
  // which differs from a real digest.
  const size_t Line = Out.find(StepPrefix);
  if (Line == std::string::npos) return "";
  // The search starts at the step's own position, so digests of earlier steps are passed over. The
  // 7 skips the word "digest" with its blank, and the digest is the 16 characters after it.
  const size_t D = Out.find("digest ", Line);
  return Out.substr(D + 7, 16);
}

// Gives each test an empty scratch folder that is gone afterwards. Files, databases and caches
// made by a test go in there, so tests share nothing and may run in any order.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Tests within one process
    // get the same path one after another, which works because the folder is emptied before each
    // of them.
    Dir = fs::temp_directory_path() / ("quorvex_cli_" + std::to_string(::getpid()));
    // A process that died earlier may have had the same id and left its folder behind. Exact
    // folder listings and "no such file" checks would fail on such remains.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  // remove_all deletes symbolic links themselves and does not follow them, so links made by the
  // tests to /dev/null or into the build tree leave their targets alone.
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

}  // namespace

TEST_F(CliTest, InfoReadsDefinitionsAndSavedStates) {
  const TRun Xml = Cli({"info", Fixture("xml/cube3.xml")});
  ASSERT_EQ(Xml.Code, 0) << Xml.Out;
  // 26 is the 3x3x3 block of 27 cells without its hidden centre, and the 54 colored faces below
  // are six sides of nine.
  EXPECT_NE(Xml.Out.find("Parts:         26 (26 visible)"), std::string::npos) << Xml.Out;
  EXPECT_NE(Xml.Out.find("Colored faces: 54"), std::string::npos) << Xml.Out;
  // The fixture is a cube of edge 3: its corners lie 3 * sqrt(3) / 2 from the centre.
  EXPECT_NE(Xml.Out.find("Radius:        2.598\n"), std::string::npos) << Xml.Out;
  EXPECT_NE(Xml.Out.find("Solved:        yes"), std::string::npos) << Xml.Out;

  const std::string Cub = (Dir / "c3.cub").string();
  // The saved state is made from the same definition, so the JSON run below must report the same
  // puzzle although it reads another file format.
  ASSERT_EQ(Cli({"convert", Fixture("xml/cube3.xml"), Cub}).Code, 0);
  const TRun Json = Cli({"info", Cub, "--json"});
  ASSERT_EQ(Json.Code, 0) << Json.Out;
  EXPECT_NE(Json.Out.find("\"parts\":26"), std::string::npos) << Json.Out;
  EXPECT_NE(Json.Out.find("\"class\":\"TPuzzle\""), std::string::npos) << Json.Out;
  const size_t Radius = Json.Out.find("\"radius\":");
  ASSERT_NE(Radius, std::string::npos) << Json.Out;
  // The 9 is the length of the key with its quotes and colon. stod stops at the first character
  // that is not part of the number, so the JSON after it does no harm. JSON carries the full
  // precision, hence 1e-9 here against three decimals in the text form.
  EXPECT_NEAR(std::stod(Json.Out.substr(Radius + 9)), 3 * std::sqrt(3.0) / 2, 1e-9) << Json.Out;

  const TRun Missing = Cli({"info", (Dir / "none.xml").string()});
  // Exit code 1 stands for a well-formed command that failed on its input. Code 2, checked in
  // other tests, stands for a command line that is itself wrong.
  EXPECT_EQ(Missing.Code, 1);
  EXPECT_NE(Missing.Out.find("file not found"), std::string::npos) << Missing.Out;
}

TEST_F(CliTest, PlayStepsAreRepeatable) {
  // One run chains the steps so that the digests can be compared with each other. The turn is
  // undone and redone, a mark is set, a second turn is made and taken back to the mark, and a last
  // turn is refused.
  const TRun R = Cli({"play", Fixture("xml/cube3.xml"), "turn", "0", "2", "pi/2", "undo", "redo", "mark", "rotate", "1",
                      "0", "pi/2", "undo-to-mark", "rotate", "0", "0-2", "pi/2"});
  // The run ends with 0 although its last rotate is refused. A refused "moves" sequence, in
  // contrast, makes the run fail.
  ASSERT_EQ(R.Code, 0) << R.Out;
  const std::string Loaded = DigestOfLine(R.Out, "load:");
  const std::string Turned = DigestOfLine(R.Out, "turn 0 2 pi/2:");
  EXPECT_NE(Loaded, Turned);
  EXPECT_EQ(DigestOfLine(R.Out, "undo:"), Loaded);
  EXPECT_EQ(DigestOfLine(R.Out, "redo:"), Turned);
  EXPECT_EQ(DigestOfLine(R.Out, "undo-to-mark:"), Turned);
  // Worked out: the first turn is still done, which gives undo 1. The rotate after the mark was
  // taken back, which gives redo 1. The mark itself survives the return to it, which gives marks
  // 1.
  EXPECT_NE(R.Out.find("undo-to-mark: unsolved, undo 1, redo 1, marks 1"), std::string::npos) << R.Out;
  // A checked turn of every layer is a whole-puzzle turn and is refused.
  EXPECT_NE(R.Out.find("rotate 0 0-2 pi/2: refused"), std::string::npos) << R.Out;

  // The seed is given once after the step and once before it. Equal digests show that an option
  // holds for the whole run, wherever it stands among the steps.
  const TRun A = Cli({"play", Fixture("xml/cube3.xml"), "scramble", "--seed", "7"});
  const TRun B = Cli({"play", Fixture("xml/cube3.xml"), "--seed", "7", "scramble"});
  ASSERT_EQ(A.Code, 0) << A.Out;
  EXPECT_EQ(DigestOfLine(A.Out, "scramble:"), DigestOfLine(B.Out, "scramble:"));
  // Loaded comes from another process, so this comparison relies on the digest depending on the
  // puzzle's state and not on the run.
  EXPECT_NE(DigestOfLine(A.Out, "scramble:"), Loaded);

  const std::string Saved = (Dir / "turned.cub").string();
  ASSERT_EQ(Cli({"play", Fixture("xml/cube3.xml"), "turn", "0", "0", "pi/2", "save", Saved}).Code, 0);
  const TRun Reloaded = Cli({"play", Saved, "undo"});
  // Undoing right after loading reaches the starting position only if the saved file carries the
  // turn history as well as the position.
  EXPECT_EQ(DigestOfLine(Reloaded.Out, "undo:"), Loaded) << Reloaded.Out;

  // An unknown step is a usage error and gives 2. The next line is well formed but names an axis
  // this cube does not have, which only shows once the puzzle is loaded, so it gives 1.
  EXPECT_EQ(Cli({"play", Fixture("xml/cube3.xml"), "twist"}).Code, 2);
  EXPECT_EQ(Cli({"play", Fixture("xml/cube3.xml"), "turn", "9", "0", "1"}).Code, 1);
}

TEST_F(CliTest, PlayMovesInTheNotation) {
  const std::string Cube = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Cubes/cube3.xml";
  // The order matters. The first two sequences together bring the cube back to solved, then M is
  // made and undone, so "R L' x'" starts from the same position as M did and their digests can be
  // compared.
  const TRun R = Cli({"play", Cube, "moves", "R U R' U'", "moves", "(R U R' U')5", "moves", "M", "undo", "moves",
                      "R L' x'"});
  ASSERT_EQ(R.Code, 0) << R.Out;
  const std::string Loaded = DigestOfLine(R.Out, "load:");
  EXPECT_NE(DigestOfLine(R.Out, "moves R U R' U':"), Loaded);
  // Six times in all: the cube is back where it started, through 24 recorded turns.
  EXPECT_NE(R.Out.find("moves (R U R' U')5: solved, undo 24"), std::string::npos) << R.Out;
  // R U R' U' is four turns and returns to the start after six rounds. One round plus five more
  // make 6 * 4 = 24 turns, the undo count checked above.
  EXPECT_EQ(DigestOfLine(R.Out, "moves (R U R' U')5:"), Loaded);
  // M turns the middle layer alone. Turning both outer layers the opposite way and then the whole
  // cube gives the same position, so the notation's slice and whole-cube moves must agree.
  EXPECT_EQ(DigestOfLine(R.Out, "moves M:"), DigestOfLine(R.Out, "moves R L' x':"));

  // A bad sequence names the column and the token, and turns nothing.
  const TRun Bad = Cli({"play", Cube, "moves", "R U Q"});
  // The sequence is read completely before the puzzle is touched, so the valid R and U in front of
  // the bad token are not made. Columns count from 1: in "R U Q" the Q is the fifth character.
  EXPECT_EQ(Bad.Code, 1) << Bad.Out;
  EXPECT_NE(Bad.Out.find("moves \"R U Q\": column 5: 'Q' is not a move of this puzzle"), std::string::npos) << Bad.Out;
  EXPECT_EQ(Bad.Out.find("moves R U Q:"), std::string::npos) << Bad.Out;

  // The puzzle's own rules still hold: the irreversible cube refuses to turn back.
  const TRun Refused = Cli({"play", std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Special/irreversible3.xml", "moves",
                            "R", "moves", "R'"});
  // R alone is allowed, so the failure comes from R' and from the puzzle's rule, not from the
  // notation, which reads both.
  EXPECT_EQ(Refused.Code, 1) << Refused.Out;
  EXPECT_NE(Refused.Out.find("moves R': refused"), std::string::npos) << Refused.Out;

  // Names from the document and the generic form: on the pyraminx, the base layer turned back
  // from below is the tip and middle turned back with the whole puzzle turned forward.
  const std::string Pyraminx = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Other shapes/pyraminx.xml";
  const TRun Base = Cli({"play", Pyraminx, "moves", "A0-'"});
  const TRun Whole = Cli({"play", Pyraminx, "moves", "U' u u'", "moves", "1-3A0+"});
  ASSERT_EQ(Whole.Code, 0) << Whole.Out;
  // Guards the comparison below: two sequences that both did nothing would have equal digests as
  // well.
  EXPECT_NE(DigestOfLine(Base.Out, "moves A0-':"), DigestOfLine(Base.Out, "load:"));
  // The two positions are reached in separate processes and by different turns, so equal digests
  // also mean that the history is no part of the digest.
  EXPECT_EQ(DigestOfLine(Base.Out, "moves A0-':"), DigestOfLine(Whole.Out, "moves 1-3A0+:")) << Base.Out << Whole.Out;
}

// Checks which names a user may type for each axis, in the text form and in JSON, for a cube, a
// puzzle with names in its document and one without.
TEST_F(CliTest, InfoListsTheMoveNamesOfEachAxis) {
  const TRun Cube = Cli({"info", std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Cubes/cube3.xml"});
  ASSERT_EQ(Cube.Code, 0) << Cube.Out;
  // Each expected text runs from the comma to the line end, so a missing, extra or reordered name
  // fails. For the first axis the order is the two outer layers, the middle, the whole cube and
  // then the generic names.
  for (const char* Names : {", names R L M x A0+ A0-\n", ", names F B S z A1+ A1-\n", ", names U D E y A2+ A2-\n"})
    EXPECT_NE(Cube.Out.find(Names), std::string::npos) << Names << "\n" << Cube.Out;
  const TRun Megaminx =
      Cli({"info", std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Other shapes/megaminx.xml", "--json"});
  ASSERT_EQ(Megaminx.Code, 0) << Megaminx.Out;
  // The number in a generic name is the axis index counted from 0, so A5 belongs to the sixth
  // axis, the one whose ends the document calls U and D.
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
    // All documents save to the same path. Without the removal, a save that wrote nothing would
    // leave the previous puzzle's state to be read back.
    fs::remove(Saved);
    // One stop of the first layer, whatever its step: a turn between stops is refused.
    const TRun R = Cli({"play", Source, "--seed", "3", "moves", "A0-", "scramble", "undo", "save", Saved});
    // A refused sequence fails the run, after every step has run.
    ASSERT_EQ(R.Code, R.Out.find("moves A0-: refused") == std::string::npos ? 0 : 1) << Document << "\n" << R.Out;
    const std::string Loaded = DigestOfLine(R.Out, "load:");
    const std::string Scrambled = DigestOfLine(R.Out, "scramble:");
    const std::string Undone = DigestOfLine(R.Out, "undo:");
    EXPECT_NE(Scrambled, Loaded) << Document;
    // The undone state is not compared with the loaded one, because the layer turn made before the
    // scramble may still be in place.
    EXPECT_NE(Undone, Scrambled) << Document;
    const TRun Back = Cli({"play", Saved});
    ASSERT_EQ(Back.Code, 0) << Document << "\n" << Back.Out;
    // The save came after the undo, so the state read back must be the undone one, neither the
    // scrambled nor the loaded one.
    EXPECT_EQ(DigestOfLine(Back.Out, "load:"), Undone) << Document;
  }
}

// Runs check on a folder, first with one good document and then with a malformed one beside it. A
// single bad file is enough to fail the whole run.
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
  // The report must name the file at fault, since a folder check covers several files in one
  // output.
  EXPECT_NE(Bad.Out.find("malformed.xml:"), std::string::npos) << Bad.Out;
}

TEST_F(CliTest, CheckAndLintFailOnWhatTheWindowFailsOn) {
  // Each document names the place of its fault: the line where one element is to blame.
  const struct {
    // File name inside the "bad" folder of the fixtures.
    const char* File;
    // Text expected in the report. It begins with the colon after the file name, then the line,
    // and in one case the column too, so a fault reported at another line fails the test.
    const char* Reason;
  } Cases[] = {
      {"broken-notation.xml", ":39: Notation: "},
      {"broken-script.xml", ":38: "},
      {"broken-xml.xml", ":37:3: Start-end tags mismatch"},
      {"broken-loadfrom.xml", ":16: LoadFrom: missing-body.inc was not found"},
      {"broken-nan-axis.xml", ":11: TXmlReadWrite: axis direction is not a number"},
  };
  for (const auto& C : Cases) {
    const std::string File = Fixture(std::string("bad/") + C.File);
    const TRun Check = Cli({"check", File});
    EXPECT_EQ(Check.Code, 1) << Check.Out;
    EXPECT_NE(Check.Out.find(File + ":"), std::string::npos) << Check.Out;
    // A file with a fault must not be called ok as well, whatever else is printed about it.
    EXPECT_EQ(Check.Out.find(": ok"), std::string::npos) << Check.Out;
    EXPECT_NE(Check.Out.find(C.Reason), std::string::npos) << C.Reason << "\n" << Check.Out;
    const TRun Lint = Cli({"lint", File});
    EXPECT_EQ(Lint.Code, 1) << Lint.Out;
    // Only the start of the bracketed tag is compared, so this accepts whatever follows "load" in
    // it. The point is that lint reports the failure to load and does not pass over the file.
    EXPECT_NE(Lint.Out.find("[load"), std::string::npos) << Lint.Out;
  }
}

TEST_F(CliTest, PlayMovesKeepsTheLimitsOfTheReader) {
  const std::string Cube = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Cubes/cube3.xml";
  // The limit is 100 open groups, so the 101st parenthesis is the first one refused and its column
  // is 101. Reading must stop there: 30000 levels would otherwise have to be followed. Failure
  // texts are cut to 300 characters to keep them readable.
  const TRun Deep = Cli({"play", Cube, "moves", std::string(30000, '(') + "R"});
  EXPECT_EQ(Deep.Code, 1) << Deep.Out.substr(0, 300);
  EXPECT_NE(Deep.Out.find("column 101: '(' nests groups more than 100 deep"), std::string::npos)
      << Deep.Out.substr(0, 300);
  // Neither number is too large alone, but the repeats multiply: 2 * 9999 * 99 is 1979802 turns,
  // far beyond 100000. The limit has to apply to the expanded length, not to the length of the
  // text.
  const TRun Long = Cli({"play", Cube, "moves", "((R U)9999)99"});
  EXPECT_EQ(Long.Code, 1);
  EXPECT_NE(Long.Out.find("longer than 100000 turns"), std::string::npos) << Long.Out;
}

TEST_F(CliTest, ALongSequenceIsMadeWholeOrNotAtAll) {
  // A layer's turned angle once grew with every turn until, past 1e6 radians, it read as the
  // layer's limit: the 64th of these moves was refused, the 63 before it stayed, and the run
  // ended well.
  const std::string Cube = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Cubes/cube3.xml";
  // A move with a repeat number is one recorded turn, so this makes 100 turns, not 999900, and
  // stays below the length limit. With quarter turns, 9999 leaves 3 over, and 100 * 3 quarters are
  // 75 full rounds, which is why the cube ends solved. One move adds about 15706 radians, so 64 of
  // them pass 1e6.
  const TRun Far = Cli({"play", Cube, "moves", "(A0+9999)100"});
  EXPECT_EQ(Far.Code, 0) << Far.Out;
  EXPECT_NE(Far.Out.find("moves (A0+9999)100: solved, undo 100, redo 0"), std::string::npos) << Far.Out;
  const std::string Mega = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Other shapes/megaminx.xml";
  // The same for fifth turns. One move is about 12565 radians, so the 80th is the first to go
  // beyond 1e6, and all 80 must be in the history.
  const TRun Around = Cli({"play", Mega, "moves", "(A0+9999)80"});
  EXPECT_EQ(Around.Code, 0) << Around.Out;
  EXPECT_NE(Around.Out.find("undo 80, redo 0"), std::string::npos) << Around.Out;

  // Refused part-way: what was made before is taken back, the history as it was, and the run fails.
  const std::string Irreversible = std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/Special/irreversible3.xml";
  // The first R and its undo leave one entry to redo. The sequence then makes U and R and fails on
  // R', so it tests both that two finished moves are taken back and that the earlier redo entry
  // survives.
  const TRun Refused = Cli({"play", Irreversible, "moves", "R", "undo", "moves", "U R R'"});
  EXPECT_EQ(Refused.Code, 1) << Refused.Out;
  // Solved, undo 0 and redo 1 is the situation just before the sequence. A plain undo of U and R
  // would have left them to be redone instead.
  EXPECT_NE(Refused.Out.find("moves U R R': refused, solved, undo 0, redo 1"), std::string::npos) << Refused.Out;
  EXPECT_EQ(DigestOfLine(Refused.Out, "moves U R R':"), DigestOfLine(Refused.Out, "load:"));
  EXPECT_NE(Refused.Out.find("move 3 of 3 was refused by the puzzle; nothing was made"), std::string::npos)
      << Refused.Out;
}

// Checks what --force may overwrite: a regular file, also through a symbolic link, but no pipe and
// no device, whether named directly or through a link.
TEST_F(CliTest, NewForceReplacesOnlyARegularFile) {
  const fs::path Real = Dir / "real.xml";
  { std::ofstream(Real) << "mine"; }
  fs::create_symlink(Real, Dir / "link.xml");
  const TRun Linked = Cli({"new", "cube", (Dir / "link.xml").string(), "--force"});
  EXPECT_EQ(Linked.Code, 0) << Linked.Out;
  // The link must still be a link afterwards. Renaming a new file over the given path would have
  // replaced the link and left the real file unchanged.
  EXPECT_TRUE(fs::is_symlink(Dir / "link.xml"));
  // The file held the four bytes of "mine", so a size above 100 shows that the new puzzle went
  // into the link's target.
  EXPECT_GT(fs::file_size(Real), 100u) << "the link's target is written";

  const fs::path Pipe = Dir / "pipe.xml";
  // Opening a pipe for writing blocks until somebody reads from it. The tool has to look at the
  // type of the file before it opens it, or this run would hang.
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", Dir / "null.xml");
  // The link to /dev/null shows that the type is taken from the target: the link by itself is not
  // a device.
  for (const fs::path& Special : {Pipe, Dir / "null.xml", fs::path("/dev/null")}) {
    const TRun Refused = Cli({"new", "cube", Special.string(), "--force"});
    EXPECT_EQ(Refused.Code, 1) << Refused.Out;
    EXPECT_NE(Refused.Out.find("not a regular file"), std::string::npos) << Refused.Out;
  }
  // The refusals must also leave the special files as they were. status follows links, so the link
  // is checked with is_symlink instead.
  EXPECT_EQ(fs::status(Pipe).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(Dir / "null.xml"));
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

TEST_F(CliTest, ScriptAndEval) {
  // Four valid assignments come before the faulty one, so the exit code shows that one unknown
  // variable fails the whole script.
  const TRun R = Cli({"script", "X := 1; S := 'ab'; F := 2.5; B := X > 0; E := Y"});
  // Y is unknown: the error is reported with its code and line.
  EXPECT_EQ(R.Code, 1) << R.Out;
  EXPECT_NE(R.Out.find("Y"), std::string::npos) << R.Out;

  const TRun J = Cli({"script", "--json", "X := 1; S := 'ab'; F := 2.5; B := X > 0"});
  ASSERT_EQ(J.Code, 0) << J.Out;
  // One variable of each kind. Values are printed as JSON strings for all kinds, numbers and
  // Booleans included, and the kind tells how to read them.
  for (const char* Want : {R"({"name":"B","kind":"Boolean","value":"True"})", R"({"name":"F","kind":"Float","value":"2.5"})",
                           R"({"name":"S","kind":"String","value":"ab"})", R"({"name":"X","kind":"Integer","value":"1"})"})
    EXPECT_NE(J.Out.find(Want), std::string::npos) << Want << "\n" << J.Out;
  // Sorted by name.
  EXPECT_LT(J.Out.find("\"B\""), J.Out.find("\"X\""));

  const TRun E = Cli({"eval", "2*pi/5"});
  ASSERT_EQ(E.Code, 0);
  // 2 * pi / 5 is 1.2566370614..., so the first eight characters are fixed and the number of
  // further digits is left open.
  EXPECT_EQ(E.Out.substr(0, 8), "1.256637");
  EXPECT_EQ(Cli({"eval"}).Code, 2);
}

// Builds a small library with one document that has a menu entry and one that has none. Only the
// first is listed, and the scan leaves its cache beside the Puzzles folder.
TEST_F(CliTest, LibraryListsMenuEntries) {
  fs::create_directories(Dir / "Puzzles" / "Cubes");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the tool is started. The same form is used for the other small input files.
  std::ofstream(Dir / "Puzzles" / "Cubes" / "a.xml")
      << "<xml Data_Version=\"2\"><Interface><Name>Alpha cube</Name><Menu>Cubes</Menu></Interface></xml>";
  std::ofstream(Dir / "Puzzles" / "nomenu.xml") << "<xml Data_Version=\"2\"><Interface><Name>Hidden</Name></Interface></xml>";
  const TRun R = Cli({"library", "--dir", Dir.string() + "/", "--json"});
  ASSERT_EQ(R.Code, 0) << R.Out;
  EXPECT_NE(R.Out.find("\"name\":\"Alpha cube\""), std::string::npos) << R.Out;
  EXPECT_EQ(R.Out.find("Hidden"), std::string::npos) << R.Out;
  EXPECT_TRUE(fs::exists(Dir / "Puzzles.cache"));
  const TRun Filtered = Cli({"library", "--dir", Dir.string() + "/", "--filter", "beta"});
  // The first number counts what the filter let through, the second the library's entries. It is 1
  // and not 2 because the document without a menu is not an entry at all.
  EXPECT_NE(Filtered.Out.find("0 of 1 puzzles"), std::string::npos) << Filtered.Out;
  EXPECT_EQ(Cli({"library", "--dir", Dir.string() + "/", "--sort", "colour"}).Code, 2);
}

// --tag: every choice must match, kind:value a tag, a bare word any tag value or free tag; the
// text filter applies as well; --json gives each entry's tags as a list.
TEST_F(CliTest, LibrarySelectsByTags) {
  const struct {
    const char* File;
    const char* Name;
    // Tags separated by blanks, either kind:value or a single word. Empty for the entry that no
    // tag choice may select.
    const char* Tags;
  } Documents[] = {
      {"cube.xml", "Cube", "shape:cube mechanism:face-turning difficulty:3 classic"},
      {"mega.xml", "Megaminx", "shape:dodecahedron mechanism:face-turning difficulty:3"},
      {"skewb.xml", "Skewb", "shape:cube mechanism:vertex-turning difficulty:2"},
      {"plain.xml", "Plain", ""},
  };
  fs::create_directories(Dir / "Puzzles");
  for (const auto& D : Documents)
    std::ofstream(Dir / "Puzzles" / D.File) << "<xml Data_Version=\"2\"><Interface><Name>" << D.Name
                                            << "</Name><Menu>Test</Menu><Tags>" << D.Tags << "</Tags></Interface></xml>";
  struct TCase {
    // Arguments added after the common ones. An empty list must show the whole library.
    std::vector<std::string> Options;
    std::vector<std::string> Expected;  // in the library's order (file names)
  };
  // "3" finds the value of difficulty:3, while "cub" finds nothing, because words are compared
  // whole and not as parts. Two different shapes select nothing, since no entry carries both. The
  // second option of the third case uses the form with an equals sign.
  const TCase Cases[] = {
      {{}, {"Cube", "Megaminx", "Plain", "Skewb"}},
      {{"--tag", "shape:cube"}, {"Cube", "Skewb"}},
      {{"--tag", "shape:cube", "--tag=difficulty:3"}, {"Cube"}},
      {{"--tag", "face-turning"}, {"Cube", "Megaminx"}},
      {{"--tag", "3"}, {"Cube", "Megaminx"}},
      {{"--tag", "classic"}, {"Cube"}},
      {{"--tag", "shape:cube", "--tag", "shape:dodecahedron"}, {}},
      {{"--tag", "shape:cube", "--filter", "skew"}, {"Skewb"}},
      {{"--tag", "cub"}, {}},
  };
  for (const TCase& C : Cases) {
    std::vector<std::string> Args = {"library", "--dir", Dir.string(), "--json"};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    const TRun R = Cli(Args);
    // A selection without a hit is a valid answer, so the cases that expect no entry must end with
    // 0 too.
    ASSERT_EQ(R.Code, 0) << R.Out;
    std::vector<std::string> Names;
    // Collects the names by scanning the JSON text for the name key. The key with its quotes and
    // colon is 8 characters long, and the value ends at the next quote, which holds because the
    // names used here contain none.
    for (size_t At = R.Out.find("\"name\":\""); At != std::string::npos; At = R.Out.find("\"name\":\"", At + 1)) {
      const size_t Start = At + 8;
      Names.push_back(R.Out.substr(Start, R.Out.find('"', Start) - Start));
    }
    std::string Label;
    for (const std::string& O : C.Options) Label += O + " ";
    EXPECT_EQ(Names, C.Expected) << Label << "\n" << R.Out;
  }
  // "vertex-turning" alone would select the Skewb, so the empty list can only come from "skewb",
  // which is that entry's name and not one of its tags.
  const TRun Json = Cli({"library", "--dir", Dir.string(), "--json", "--tag", "skewb", "--tag", "vertex-turning"});
  EXPECT_EQ(Json.Code, 0);
  EXPECT_EQ(Json.Out, "[]\n") << "a name is no tag";
  const TRun One = Cli({"library", "--dir", Dir.string(), "--json", "--tag", "classic"});
  // The closing brace in the expected text fixes the tags as the last member of the entry, and
  // their order is the one in the document.
  EXPECT_TRUE(Contains(One.Out, ",\"tags\":[\"shape:cube\",\"mechanism:face-turning\",\"difficulty:3\",\"classic\"]}"))
      << One.Out;
  // The text lines keep their columns (scripts read the file name last); the count is of those shown.
  const TRun Text = Cli({"library", "--dir", Dir.string(), "--tag", "difficulty:2"});
  EXPECT_TRUE(Contains(Text.Out, "\tSkewb\tTPuzzle\tTest\tPuzzles/skewb.xml\n1 of 4 puzzles\n")) << Text.Out;
  // A tag without its kind, one without its value, and an option without any value. The last one
  // is an argument of its own, so it is passed without --tag in front of it.
  for (const char* Bad : {":cube", "shape:", "--tag="}) {
    const TRun R = Cli(std::string(Bad) == "--tag=" ? std::vector<std::string>{"library", "--dir", Dir.string(), Bad}
                                                     : std::vector<std::string>{"library", "--dir", Dir.string(), "--tag", Bad});
    EXPECT_EQ(R.Code, 2) << Bad << "\n" << R.Out;
  }
}

TEST_F(CliTest, UsageErrors) {
  EXPECT_EQ(Cli({"bogus"}).Code, 2);
  EXPECT_EQ(Cli({"info"}).Code, 2);
  // The file does not exist, but the unknown option decides: the answer is 2 for the command line,
  // not 1 for the missing file.
  EXPECT_EQ(Cli({"info", "a.xml", "--frobnicate"}).Code, 2);
  const TRun Help = Cli({"play", "--help"});
  EXPECT_EQ(Help.Code, 0);
  EXPECT_NE(Help.Out.find("undo-to-mark"), std::string::npos);
  EXPECT_EQ(Cli({"--version"}).Code, 0);
}

namespace {

// Asks the tool itself whether it can draw, by its exit code, so the tests need no build setting
// of their own. Each call starts a process.
bool HasRender() { return Cli({"render", "--help"}).Code == 0; }

// Reads the bytes unchanged, so pictures and caches can be compared exactly. A file that cannot be
// opened gives an empty string, so callers comparing two files should check that one is not empty.
std::string ReadFile(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

std::vector<std::string> FolderNames(const fs::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) Names.push_back(Entry.path().filename().string());
  // A directory iterator gives its entries in no fixed order. Sorting makes the result comparable
  // with a written list.
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace

// Steps are read with the script's constants alone, whatever the file: a saved state runs no
// script, and a definition's own variables do not reach the steps either.
TEST_F(CliTest, StepsMeanTheSameForEveryFileKind) {
  const std::string Xml = Fixture("xml/cube3.xml");
  const std::string Cub = (Dir / "Saved.cub").string();
  ASSERT_EQ(Cli({"convert", Xml, Cub}).Code, 0);
  // Set from the first file and then expected of the second, so the loop compares the two file
  // kinds with each other and needs no fixed digest in the test.
  std::string Digest;
  for (const std::string& File : {Xml, Cub}) {
    const TRun R = Cli({"play", File, "turn", "0", "0", "pi/2", "turn", "1", "0;2", "-PI"});
    ASSERT_EQ(R.Code, 0) << File << "\n" << R.Out;
    if (Digest.empty()) Digest = DigestOfLine(R.Out, "turn 1");
    EXPECT_EQ(DigestOfLine(R.Out, "turn 1"), Digest) << File;
    // "Half" is a variable of the definition's script.
    const TRun Own = Cli({"play", File, "turn", "0", "0", "Half"});
    EXPECT_EQ(Own.Code, 1) << File << "\n" << Own.Out;
    EXPECT_TRUE(Contains(Own.Out, "Variable not found: Half in 'Half'")) << File << "\n" << Own.Out;
  }
  // Returns instead of skipping, because the checks above have already run and count even in a
  // build that cannot draw.
  if (!HasRender()) return;
  const TRun Picture = Cli({"render", Cub, "-o", (Dir / "s.png").string(), "--size", "32x24", "--steps", "turn 0 0 pi/2"});
  EXPECT_EQ(Picture.Code, 0) << Picture.Out;
}

TEST_F(CliTest, ScriptFilesMustBeRegularFiles) {
  const fs::path Script = Dir / "ok.txt";
  std::ofstream(Script) << "X := 2 * 3;";
  const TRun Ok = Cli({"script", "--file", Script.string()});
  EXPECT_EQ(Ok.Code, 0) << Ok.Out;
  EXPECT_TRUE(Contains(Ok.Out, "X (Integer) = 6")) << Ok.Out;
  // The first reason is the tool's own text for a file of the wrong type. The other two are the
  // system's messages for a folder and a missing file.
  const struct {
    std::string File, Reason;
  } Cases[] = {{"/dev/zero", "not a regular file"}, {Dir.string(), "Is a directory"},
               {(Dir / "none.txt").string(), "No such file or directory"}};
  for (const auto& C : Cases) {
    // /dev/zero has no end, so a tool that tried to read it whole would not finish. The wait is
    // therefore given a limit of 20 seconds.
    const TRun R = TCliProcess({"script", "--file", C.File}).Wait(std::chrono::seconds(20));
    EXPECT_EQ(R.Code, 1) << C.File << "\n" << R.Out;
    EXPECT_TRUE(Contains(R.Out, C.File + ": cannot be read: " + C.Reason)) << R.Out;
  }
}

// A backslash is an ordinary character of a Linux file name.
TEST_F(CliTest, ABackslashInAFileNameIsPartOfTheName) {
  // The doubled backslash in the literal is a single character of the name. Treating it as a
  // folder separator would look for slash.xml in a folder "back".
  const fs::path File = Dir / "back\\slash.xml";
  fs::copy_file(Fixture("xml/cube3.xml"), File);
  const TRun Check = Cli({"check", File.string()});
  EXPECT_EQ(Check.Code, 0) << Check.Out;
  EXPECT_TRUE(Contains(Check.Out, "back\\slash.xml: ok")) << Check.Out;
  EXPECT_EQ(Cli({"info", File.string()}).Code, 0);

  fs::create_directories(Dir / "lib" / "Puzzles");
  // The same for a name met while scanning a folder, which does not come from the command line.
  std::ofstream(Dir / "lib" / "Puzzles" / "a\\b.xml")
      << "<xml Data_Version=\"2\"><Interface><Name>Slashed</Name><Menu>Cubes</Menu></Interface></xml>";
  const TRun List = Cli({"library", "--dir", (Dir / "lib").string()});
  EXPECT_EQ(List.Code, 0) << List.Out;
  EXPECT_TRUE(Contains(List.Out, "Slashed")) << List.Out;
  EXPECT_TRUE(Contains(List.Out, "1 of 1 puzzles")) << List.Out;
}

// Values out of their range are errors with a message, never taken for another value.
TEST_F(CliTest, ValuesOutOfRangeAreErrors) {
  const std::string Cube = Fixture("xml/cube3.xml");
  const std::string File = (Dir / "file.txt").string();
  // An empty regular file, used below where a folder is expected.
  std::ofstream(File) << "";
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  };
  // The messages end with the value exactly as it was typed, so each case appends its own. The
  // upper ends are 2^32 - 1 for seeds and 2^31 - 1 for counts.
  const std::string SeedRange = "--seed must be a whole number from 0 to 4294967295: ";
  const std::string CountRange = "must be a whole number from 0 to 2147483647: ";
  // Several values would pass for another one if converted carelessly: 4294967296 cut to 32 bits
  // is 0 and 4294967297 is 1, the 20-digit number exceeds 64 bits too, and " 7" is 7 to readers
  // that skip blanks. Code 2 goes with what the command line alone shows to be wrong, code 1 with
  // what needs the puzzle, the expression's value or the file system.
  const TCase Cases[] = {
      {{"play", Cube, "--seed", "abc"}, 2, SeedRange + "abc"},
      {{"play", Cube, "--seed", "-1"}, 2, SeedRange + "-1"},
      {{"play", Cube, "--seed", "4294967296"}, 2, SeedRange + "4294967296"},
      {{"play", Cube, "--seed", "99999999999999999999"}, 2, SeedRange + "99999999999999999999"},
      {{"play", Cube, "--seed", " 7"}, 2, SeedRange + " 7"},
      {{"play", Cube, "--seed="}, 2, "--seed needs a value"},
      {{"play", Cube, "undo", "4294967297"}, 2, "the count of undo " + CountRange + "4294967297"},
      {{"play", Cube, "redo", "2147483648"}, 2, "the count of redo " + CountRange + "2147483648"},
      {{"play", Cube, "undo", "-1"}, 2, "the count of undo " + CountRange + "-1"},
      {{"play", Cube, "turn", "0", "99", "pi/2"}, 1, "layers '99' do not exist on axis 0 (it has layers 0 to 2)"},
      {{"play", Cube, "turn", "0", "2-1", "pi/2"}, 1, "layers '2-1' do not exist on axis 0"},
      {{"play", Cube, "turn", "0", ";", "pi/2"}, 2, "LAYERS names no layer"},
      {{"play", Cube, "turn", "99", "0", "pi/2"}, 1, "axis 99 does not exist"},
      {{"play", Cube, "turn", "0", "0", "pi/0"}, 1, "'pi/0' gives an infinite value"},
      {{"eval", "1/0"}, 1, "'1/0' gives an infinite value"},
      {{"eval", "0/0"}, 1, "'0/0' gives no number"},
      {{"library", "--dir", "/nonexistent"}, 1, "/nonexistent: no such folder"},
      {{"library", "--dir", File}, 1, File + ": not a folder"},
      {{"library", "--dir", Dir.string()}, 1, "holds neither a \"Puzzles\" nor a \"new\" folder"},
      {{"library", "--dir="}, 2, "--dir needs a value"},
  };
  for (const TCase& C : Cases) {
    const TRun R = Cli(C.Args);
    EXPECT_EQ(R.Code, C.Code) << C.Args[C.Args.size() - 1] << "\n" << R.Out;
    EXPECT_TRUE(Contains(R.Out, C.Message)) << C.Message << "\n" << R.Out;
  }
  // The ends of the ranges are values.
  for (const char* Seed : {"0", "4294967295"})
    EXPECT_EQ(Cli({"play", Cube, "--seed", Seed, "scramble"}).Code, 0) << Seed;
  // Asking for more undos than there are is no error, and neither is a count of 0: the history of
  // a freshly loaded cube is empty and the run still succeeds.
  EXPECT_EQ(Cli({"play", Cube, "undo", "2147483647", "redo", "0"}).Code, 0);
}

TEST_F(CliTest, RenderValuesOutOfRangeWriteNoPicture) {
  if (!HasRender()) GTEST_SKIP() << "quorvex-cli is built without the render layer";
  const std::string Out = (Dir / "x.png").string();
  // The two bad lighting values give different messages. 11 is a whole number but above the
  // option's limit of 10, while "nan" is already refused as a number, with the general range.
  const struct {
    std::vector<std::string> Extra;
    std::string Message;
  } Cases[] = {
      {{"--zoom", "nan"}, "--zoom must be a finite number: nan"},
      {{"--zoom", "inf"}, "--zoom must be a finite number: inf"},
      {{"--zoom", "0"}, "--zoom must be above 0"},
      {{"--zoom", "-3"}, "--zoom must be above 0"},
      {{"--zoom", "1e9"}, "at most 1000000"},
      {{"--zangle", "nan"}, "--zangle must be a finite number: nan"},
      {{"--xangle", "-inf"}, "--xangle must be a finite number: -inf"},
      {{"--lighting", "11"}, "--lighting must be a whole number from 0 to 10: 11"},
      {{"--lighting", "nan"}, "--lighting must be a whole number from 0 to 2147483647: nan"},
      {{"--seed", "-1"}, "--seed must be a whole number"},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Args{"render", Fixture("xml/cube3.xml"), "-o", Out, "--size", "32x24"};
    Args.insert(Args.end(), C.Extra.begin(), C.Extra.end());
    const TRun R = Cli(Args);
    EXPECT_EQ(R.Code, 2) << C.Extra[1] << "\n" << R.Out;
    EXPECT_TRUE(Contains(R.Out, C.Message)) << C.Message << "\n" << R.Out;
    // All cases share one output path, so a picture written by any of them would be noticed here.
    // This runs before the valid call below creates the file.
    EXPECT_FALSE(fs::exists(Out)) << C.Extra[1];
  }
  // The largest zoom allowed is itself accepted. The run also shows that the common arguments are
  // valid, so the failures above come from the added option.
  const TRun Good = Cli({"render", Fixture("xml/cube3.xml"), "-o", Out, "--size", "32x24", "--zoom", "1000000"});
  EXPECT_EQ(Good.Code, 0) << Good.Out;
}

// render is a program of its own that quorvex-cli hands the command line to: the tool copied
// without it still does the rest and names what is missing; one in ../libexec/, where an
// installed system keeps it, is found and draws what the built tree's tool draws.
TEST_F(CliTest, RenderIsHandedToItsOwnProgram) {
  if (!HasRender()) GTEST_SKIP() << "quorvex-cli is built without the render layer";
  const fs::path Built = TUtils::GetStartDir();
  fs::create_directories(Dir / "bin");
  // A copy and not a link, so the executable really lies in "bin" with no render program beside
  // it, and "libexec" does not exist yet.
  fs::copy_file(Built / "quorvex-cli", Dir / "bin" / "quorvex-cli");
  const std::string Alone = (Dir / "bin" / "quorvex-cli").string();
  const std::string Out = (Dir / "alone.png").string(), Expected = (Dir / "built.png").string();
  const std::vector<std::string> Picture{Fixture("xml/cube3.xml"), "--size", "32x24", "--steps", "turn 0 0 pi/2"};
  // Builds the same command for any output file, so the pictures of the two tools can differ only
  // by the tool that drew them.
  auto Render = [&](const std::string& File) {
    std::vector<std::string> Args{"render", "-o", File};
    Args.insert(Args.end(), Picture.begin(), Picture.end());
    return Args;
  };

  const TRun Missing = CliAt(Alone, Render(Out));
  EXPECT_EQ(Missing.Code, 1) << Missing.Out;
  EXPECT_TRUE(Contains(Missing.Out, "the picture program is missing")) << Missing.Out;
  // The message gives the full path where the program was expected, which tells the user where to
  // put it.
  EXPECT_TRUE(Contains(Missing.Out, (Dir / "libexec" / "quorvex-cli-render").string())) << Missing.Out;
  EXPECT_FALSE(fs::exists(Out));
  // The tool without its render program must still do the work that needs no picture.
  const TRun Eval = CliAt(Alone, {"eval", "1+2"});
  EXPECT_EQ(Eval.Code, 0) << Eval.Out;
  EXPECT_TRUE(Contains(Eval.Out, "3")) << Eval.Out;

  fs::create_directories(Dir / "libexec");
  fs::create_symlink(Built / "quorvex-cli-render", Dir / "libexec" / "quorvex-cli-render");
  const TRun Found = CliAt(Alone, Render(Out));
  ASSERT_EQ(Found.Code, 0) << Found.Out;
  const TRun Beside = Cli(Render(Expected));
  ASSERT_EQ(Beside.Code, 0) << Beside.Out;
  // ReadFile returns an empty string for a missing file, so without this check two missing
  // pictures would compare as equal.
  EXPECT_FALSE(ReadFile(Out).empty());
  EXPECT_EQ(ReadFile(Out), ReadFile(Expected));
  // Its usage errors are its own and keep the tool's name.
  const TRun Bad = CliAt(Alone, {"render", Fixture("xml/cube3.xml")});
  // The command names no output file, so it is a usage error. Code 2 has to come through unchanged
  // from the render program.
  EXPECT_EQ(Bad.Code, 2) << Bad.Out;
  EXPECT_TRUE(Contains(Bad.Out, "Usage: quorvex-cli render")) << Bad.Out;
}

// Writing goes through a temporary of a unique name: a file that happens to carry the name an
// older writer used is never touched, and nothing is left beside the target.
TEST_F(CliTest, ConvertTouchesNoOtherFile) {
  std::ofstream(Dir / "keep.xml.tmp") << "someone else's";
  std::ofstream(Dir / "keep.cub.tmp") << "someone else's too";
  std::ofstream(Dir / "keep.cub") << "old";
  // One target is new and the other already exists, so both creating and replacing a file are
  // covered.
  for (const char* Target : {"keep.xml", "keep.cub"}) {
    const TRun R = Cli({"convert", Fixture("xml/cube3.xml"), (Dir / Target).string()});
    EXPECT_EQ(R.Code, 0) << Target << "\n" << R.Out;
  }
  EXPECT_EQ(ReadFile(Dir / "keep.xml.tmp"), "someone else's");
  EXPECT_EQ(ReadFile(Dir / "keep.cub.tmp"), "someone else's too");
  // The complete listing is compared, so a temporary left under any name would show up.
  EXPECT_EQ(FolderNames(Dir), (std::vector<std::string>{"keep.cub", "keep.cub.tmp", "keep.xml", "keep.xml.tmp"}));
  EXPECT_EQ(Cli({"info", (Dir / "keep.cub").string()}).Code, 0);
  EXPECT_EQ(Cli({"info", (Dir / "keep.xml").string()}).Code, 0);
}

TEST_F(CliTest, AnUnreadableFileIsReportedWithTheSystemsReason) {
  const fs::path File = Dir / "locked.xml";
  fs::copy_file(Fixture("xml/cube3.xml"), File);
  fs::permissions(File, fs::perms::none);
  // A privileged user such as root can read the file in spite of its permissions. The tool would
  // then succeed, and there would be nothing to test.
  if (::access(File.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads files without read permission";
  const TRun R = Cli({"check", File.string()});
  EXPECT_EQ(R.Code, 1) << R.Out;
  EXPECT_TRUE(Contains(R.Out, File.string() + ": cannot be read: Permission denied")) << R.Out;
  // A file that could not be opened must not be judged by its contents.
  EXPECT_FALSE(Contains(R.Out, "wrong format version")) << R.Out;
}

// Several tools scanning one library at once, each writing the cache, leave a cache that reads
// back whole, and no temporary file.
TEST_F(CliTest, ConcurrentLibraryScansLeaveAReadableCache) {
  const fs::path Lib = Dir / "lib";
  fs::create_directories(Lib);
  fs::copy(std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles", Lib / "Puzzles", fs::copy_options::recursive);
  const fs::path Cache = Lib / "Puzzles.cache";
  // The closing line of the first run, which later runs in all rounds have to repeat.
  std::string Expected;
  for (int Round = 0; Round < 4; ++Round) {
    // Every run must read every header and write the cache: no cache, or one that no longer
    // matches a grown file.
    if (Round % 2 == 0)
      fs::remove(Cache);
    else
      std::ofstream(Lib / "Puzzles" / "Cubes" / "cube3.xml", std::ios::app) << "<!-- grown -->\n";
    // All three processes are created before the first is waited for, so their scans and cache
    // writes can overlap.
    TCliProcess A({"library", "--dir", Lib.string()});
    TCliProcess B({"library", "--dir", Lib.string()});
    TCliProcess C({"library", "--dir", Lib.string(), "--checkfileage"});
    for (TCliProcess* P : {&A, &B, &C}) {
      const TRun R = P->Wait();
      ASSERT_EQ(R.Code, 0) << R.Out;
      // The output ends with a line break, so the search for the previous one starts one character
      // before it. In "a\nb\n" it finds index 1 and the last line is "b\n". With a single line
      // nothing is found, and npos + 1 is 0, which gives the whole text.
      const std::string Last = R.Out.substr(R.Out.rfind('\n', R.Out.size() - 2) + 1);
      if (Expected.empty()) Expected = Last;
      EXPECT_EQ(Last, Expected) << "round " << Round;
      EXPECT_FALSE(Contains(R.Out, "warning")) << R.Out;
    }
    TLibrary Read;
    // The cache is read with the library class directly, because another run of the tool could
    // repair a damaged cache by scanning again and hide the fault.
    ASSERT_NO_THROW(EXPECT_TRUE(Read.LoadFromBinaryFile(Cache.string()))) << "round " << Round;
    EXPECT_EQ(std::to_string(Read.Count()) + " of " + std::to_string(Read.Count()) + " puzzles\n", Expected);
    // Checked in each round while all three processes have ended, so a temporary file still
    // present would have been left for good.
    EXPECT_EQ(FolderNames(Lib), (std::vector<std::string>{"Puzzles", "Puzzles.cache"})) << "round " << Round;
  }
  // stoi reads the number in front of " of". The check rules out that all runs agreed merely
  // because they found next to nothing.
  EXPECT_GT(std::stoi(Expected), 40);
}

TEST_F(CliTest, ADamagedCacheIsKeptAsideWithAWarning) {
  const fs::path Lib = Dir / "lib";
  fs::create_directories(Lib / "Puzzles");
  std::ofstream(Lib / "Puzzles" / "a.xml")
      << "<xml Data_Version=\"2\"><Interface><Name>Alpha cube</Name><Menu>Cubes</Menu></Interface></xml>";
  // The cache's own version, then a count no file can hold.
  const std::string Junk("\x19\0\0\0\xff\xff\xff\x7f junk", 13);
  std::ofstream(Lib / "Puzzles.cache", std::ios::binary) << Junk;
  const TRun R = Cli({"library", "--dir", Lib.string()});
  // A damaged cache is a warning and not a failure, because the entries can be read again from the
  // documents.
  EXPECT_EQ(R.Code, 0) << R.Out;
  EXPECT_TRUE(Contains(R.Out, "1 of 1 puzzles")) << R.Out;
  EXPECT_TRUE(Contains(R.Out, "quorvex-cli: warning: " + (Lib / "Puzzles.cache").string() + ": damaged")) << R.Out;
  // The damaged file is kept byte for byte under a name of its own, while a new cache takes its
  // place.
  EXPECT_EQ(ReadFile(Lib / "Puzzles.cache.bad"), Junk);
  TLibrary Read;
  EXPECT_TRUE(Read.LoadFromBinaryFile((Lib / "Puzzles.cache").string()));
  EXPECT_EQ(Read.Count(), 1);
  // The fresh cache is sound: the next run is silent.
  EXPECT_FALSE(Contains(Cli({"library", "--dir", Lib.string()}).Out, "warning"));
}

// solves: a CSV imported into a new database, listed with its statistics, exported back the same;
// a bad row imports nothing and names its line.
TEST_F(CliTest, SolvesImportListAndExport) {
  const std::string Csv =
      "date,puzzle,session,time_ms,penalty,moves,scramble,solution\n"
      "2024-05-01T12:00:00Z,Cube,Default,12000,,40,R U,U' R'\n"
      "2024-05-01T12:01:00Z,Cube,Default,11000,+2,41,R U,U' R'\n"
      "2024-05-01T12:02:00Z,Cube,Default,13000,DNF,42,\"R, U\",U' R'\n"
      "2024-05-01T12:03:00Z,Cube,Default,10000,,43,R U,U' R'\n"
      "2024-05-01T12:04:00Z,Cube,Default,9000,,44,R U,(U' R')2\n"
      "2024-05-01T12:05:00Z,Pyraminx,Evening,5000,,20,U L,L' U'\n";
  const fs::path In = Dir / "in.csv", Db = Dir / "solves.db", Out = Dir / "out.csv";
  std::ofstream(In) << Csv;
  const TRun Import = Cli({"solves", "import", In.string(), "--db", Db.string()});
  ASSERT_EQ(Import.Code, 0) << Import.Out;
  EXPECT_TRUE(Contains(Import.Out, "6 imported, 0 already in " + Db.string())) << Import.Out;
  // The second import of the same file adds nothing: all six rows are recognised as being in the
  // database already.
  EXPECT_TRUE(Contains(Cli({"solves", "import", In.string(), "--db", Db.string()}).Out, "0 imported, 6 already in"));

  const TRun List = Cli({"solves", "--db", Db.string(), "--session", "Default"});
  ASSERT_EQ(List.Code, 0) << List.Out;
  EXPECT_TRUE(Contains(List.Out, "Session \"Default\", puzzle \"Cube\"\n")) << List.Out;
  // The stored time is 11000 ms, and the +2 penalty adds two seconds, so 13.00 is shown with a
  // plus sign.
  EXPECT_TRUE(Contains(List.Out, "\t13.00+\t41 moves\tR U\n")) << List.Out;
  // 12, 13 (+2), DNF, 10, 9: the ao5 drops 9 and the DNF.
  EXPECT_TRUE(Contains(List.Out, "count 5, DNFs 1, best 9.00, worst DNF, mean 11.00, deviation 1.83\n")) << List.Out;
  // ao5 is (12 + 13 + 10) / 3 = 11.67. The mean leaves out only the DNF: (12 + 13 + 10 + 9) / 4 =
  // 11.00, with a deviation of sqrt(10 / 3) = 1.83. Five solves are too few for an ao12, so a dash
  // stands there.
  EXPECT_TRUE(Contains(List.Out, "ao5 11.67 (best 11.67), ao12 - (best -)")) << List.Out;
  EXPECT_FALSE(Contains(List.Out, "Pyraminx")) << List.Out;
  EXPECT_TRUE(Contains(List.Out, "5 solves in " + Db.string())) << List.Out;

  const TRun Json = Cli({"solves", "--db", Db.string(), "--puzzle", "Cube", "--json"});
  ASSERT_EQ(Json.Code, 0) << Json.Out;
  EXPECT_TRUE(Contains(Json.Out, R"("result_ms":"DNF","result":"DNF","moves":42)")) << Json.Out;
  EXPECT_TRUE(Contains(Json.Out, R"("solution":"(U' R')2")")) << Json.Out;
  // The worst result is the DNF, as it ranks behind any time, and JSON gives the word where a
  // number of milliseconds would stand.
  EXPECT_TRUE(Contains(Json.Out, R"("worst_ms":"DNF","mean_ms":11000)")) << Json.Out;
  EXPECT_TRUE(Contains(Json.Out, R"("ao5":{"current_ms":11667,"best_ms":11667},"ao12":{"current_ms":null)")) << Json.Out;

  const TRun Export = Cli({"solves", "export", Out.string(), "--db", Db.string()});
  ASSERT_EQ(Export.Code, 0) << Export.Out;
  EXPECT_TRUE(Contains(Export.Out, "6 solves written to " + Out.string())) << Export.Out;
  // Equal text means that the penalty is stored apart from the time, so 11000 stays 11000, and
  // that only the field containing a comma is quoted.
  EXPECT_EQ(ReadFile(Out), Csv);

  const fs::path Bad = Dir / "bad.csv";
  // The first row is valid and the second is not. Both must stay out, so the import cannot simply
  // store rows until it meets a fault.
  std::ofstream(Bad) << "date,puzzle,session,time_ms,penalty,moves,scramble,solution\n"
                        "2024-05-02T12:00:00Z,Cube,Default,1000,,4,R,R'\n"
                        "2024-05-02T12:01:00Z,Cube,Default,1000,+3,4,R,R'\n";
  const TRun Refused = Cli({"solves", "import", Bad.string(), "--db", Db.string()});
  EXPECT_EQ(Refused.Code, 1) << Refused.Out;
  EXPECT_TRUE(Contains(Refused.Out, Bad.string() + ":3: penalty '+3' is not empty, +2 or DNF")) << Refused.Out;
  EXPECT_TRUE(Contains(Cli({"solves", "--db", Db.string()}).Out, "6 solves in")) << "nothing of the bad file";
}

TEST_F(CliTest, SolvesErrors) {
  const fs::path Db = Dir / "solves.db", Csv = Dir / "a.csv";
  std::ofstream(Csv) << "date,puzzle,session,time_ms,penalty,moves,scramble,solution\n";
  // Long enough to be read as a database header, so the tool has to notice from the content that
  // it is none.
  std::ofstream(Dir / "damaged.db") << "not a database at all, just some text that is long enough to be read";
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Message;
  };
  // The first group consists of well-formed commands on missing or damaged files and gives 1. The
  // rest are wrong command lines and give 2, with a message that says what the action accepts.
  const TCase Cases[] = {
      {{"solves", "--db", Db.string()}, 1, Db.string() + ": no such file"},
      {{"solves", "export", (Dir / "x.csv").string(), "--db", Db.string()}, 1, Db.string() + ": no such file"},
      {{"solves", "--db", (Dir / "damaged.db").string()}, 1, (Dir / "damaged.db").string() + ": damaged ("},
      {{"solves", "import", (Dir / "none.csv").string(), "--db", Db.string()}, 1,
       (Dir / "none.csv").string() + ": cannot be read: No such file or directory"},
      {{"solves", "import", Csv.string(), "--db", Db.string(), "--json"}, 2, "--json is for the listing"},
      {{"solves", "import", Csv.string(), "--puzzle", "Cube"}, 2, "import takes every row of the file"},
      {{"solves", "import"}, 2, "import takes one CSV file"},
      {{"solves", "delete", "3"}, 2, "unknown action 'delete' (import, export)"},
      {{"solves", "--db="}, 2, "--db needs a value"},
  };
  for (const TCase& C : Cases) {
    const TRun R = Cli(C.Args);
    EXPECT_EQ(R.Code, C.Code) << C.Message << "\n" << R.Out;
    EXPECT_TRUE(Contains(R.Out, C.Message)) << C.Message << "\n" << R.Out;
  }
  // Several of the commands above name this database, failing imports among them, and none may
  // have created it.
  EXPECT_FALSE(fs::exists(Db)) << "listing and exporting never create a database";
  EXPECT_FALSE(fs::exists(Dir / "x.csv"));
}

namespace {

// Path of a document shipped in the source tree, as opposed to the test fixtures that Fixture
// names.
std::string Shipped(const std::string& RelName) { return std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles/" + RelName; }

// The text after "Solution: " up to the end of its line.
std::string SolutionOf(const std::string& Out) {
  const size_t At = Out.find("Solution: ");
  if (At == std::string::npos) return "";
  // The 10 is the length of "Solution: ". It is also subtracted from the length, so the text ends
  // just before the line break. An output without a solution gives an empty string.
  return Out.substr(At + 10, Out.find('\n', At) - At - 10);
}

}  // namespace

TEST_F(CliTest, InfoTellsThePositionsOrWhyThereIsNoModel) {
  const TRun Cube = Cli({"info", Shipped("Cubes/cube2.xml")});
  ASSERT_EQ(Cube.Code, 0) << Cube.Out;
  // 3674160 is 7! * 3^6: one corner is held fixed, the other seven are arranged freely, and six of
  // them can be twisted independently.
  EXPECT_TRUE(Contains(Cube.Out, "Positions:     3674160\nBasic turns:   18\n")) << Cube.Out;
  const TRun Json = Cli({"info", Shipped("Cubes/cube2.xml"), "--json"});
  // The number of positions is a string in JSON while basicTurns is a number. Larger puzzles have
  // counts that a JSON reader could not hold exactly as a number.
  EXPECT_TRUE(Contains(Json.Out, "\"model\":{\"positions\":\"3674160\",\"lookAlikeApart\":false,\"basicTurns\":18}"))
      << Json.Out;
  const TRun Magnet = Cli({"info", Shipped("Special/magnet2.xml")});
  // A puzzle without a model is still a valid document, so info gives the reason in place of the
  // number and ends with 0.
  ASSERT_EQ(Magnet.Code, 0) << Magnet.Out;
  EXPECT_TRUE(Contains(Magnet.Out,
                       "Positions:     no permutation model: its class TMagnet makes turns depend on the puzzle's state\n"))
      << Magnet.Out;
}

TEST_F(CliTest, ScrambleAndSolveGoBothWays) {
  // The small cube: its solver is built in moments even in a test build.
  const std::string Cube = Shipped("Cubes/cube2.xml");
  const TRun A = Cli({"scramble", Cube, "--count", "2", "--seed", "5"});
  ASSERT_EQ(A.Code, 0) << A.Out;
  // One line break for each scramble and nothing else, which lets the first line be taken as a
  // sequence further down.
  EXPECT_EQ(std::count(A.Out.begin(), A.Out.end(), '\n'), 2) << A.Out;
  EXPECT_EQ(Cli({"scramble", Cube, "--seed", "5", "--count", "2"}).Out, A.Out);
  EXPECT_NE(Cli({"scramble", Cube, "--count", "2", "--seed", "6"}).Out, A.Out);
  const std::string First = A.Out.substr(0, A.Out.find('\n'));
  // The scramble unsolves; the printed solution, played after it, solves.
  const TRun Solve = Cli({"solve", Cube, "moves", First});
  ASSERT_EQ(Solve.Code, 0) << Solve.Out;
  EXPECT_TRUE(Contains(Solve.Out, "Length:   ")) << Solve.Out;
  // The solution is played by the play command from the start, so the solver is checked by the
  // puzzle's own turns and not by its own claim.
  const TRun Played = Cli({"play", Cube, "moves", First, "moves", SolutionOf(Solve.Out)});
  ASSERT_EQ(Played.Code, 0) << Played.Out;
  // Rules out a scramble that left the cube solved, for which the check of the solution would
  // prove nothing.
  EXPECT_TRUE(Contains(Played.Out, "moves " + First + ": unsolved")) << Played.Out;
  EXPECT_TRUE(Contains(Played.Out, "moves " + SolutionOf(Solve.Out) + ": solved")) << Played.Out;
  // A random-state scramble as a play step, then solved from there; JSON too.
  const TRun Json = Cli({"solve", Shipped("Other shapes/pyraminx.xml"), "random-scramble", "--seed", "3", "--json"});
  ASSERT_EQ(Json.Code, 0) << Json.Out;
  EXPECT_TRUE(Contains(Json.Out, "{\"moves\":\"")) << Json.Out;
  EXPECT_TRUE(Contains(Json.Out, "\"solveMs\":")) << Json.Out;
  // No model, no scramble: the file and the reason are named.
  const TRun Refused = Cli({"scramble", Shipped("Shape mods/bandaged.xml")});
  // Without a model the command fails, unlike info on such a puzzle, because a scramble is all it
  // was asked for.
  EXPECT_EQ(Refused.Code, 1);
  EXPECT_TRUE(Contains(Refused.Out, "bandaged.xml: no permutation model: part 24 reaches across layers 1-2 of axis 0"))
      << Refused.Out;
  EXPECT_EQ(Cli({"scramble", Cube, "--count", "x"}).Code, 2);
}

// The twelve-sided prism's table of words never fills: its building stops at the budget of the
// solver's tables, with the file, the limit passed and how to give more, nothing printed, exit 1.
TEST_F(CliTest, ScrambleAndSolveStopAtTheBudgetOfTheSolversTables) {
  const std::string Prism = Shipped("Prisms/prism12.xml");
  struct TCase {
    std::vector<std::string> Args;
    // Beginning of the reason in the message. For the time limit only the common first words are
    // compared, so its further wording is left open.
    const char* Limit;
  };
  const TCase Cases[] = {
      {{"scramble", Prism, "--seed", "7", "--table-memory", "1"}, "its tables passed 1 MB"},
      {{"scramble", Prism, "--seed", "7", "--table-time", "0.3"}, "its tables "},
      {{"solve", Prism, "moves", "U", "--table-memory", "1"}, "its tables passed 1 MB"},
  };
  for (const TCase& Case : Cases) {
    const TRun R = Cli(Case.Args);
    EXPECT_EQ(R.Code, 1) << R.Out;
    // rfind with position 0 can match only at the very beginning, so the result is 0 when the
    // output starts with this text and npos otherwise. It is a check of the first words without
    // searching the rest.
    EXPECT_EQ(R.Out.rfind("quorvex-cli " + Case.Args[0] + ": " + Prism + ": too big for the solver: " + Case.Limit, 0),
              0u)
        << R.Out;
    EXPECT_TRUE(Contains(R.Out, "(--table-memory MB and --table-time SECONDS set the budget)\n")) << R.Out;
    // A single line break means that no partial scramble or solution was printed besides the
    // message.
    EXPECT_EQ(std::count(R.Out.begin(), R.Out.end(), '\n'), 1) << "the message only: " << R.Out;
  }
  // A budget that holds what the puzzle needs changes nothing.
  const std::string Cube = Shipped("Cubes/cube2.xml");
  // The same seed with and without explicit limits must print the same scramble, so the budget
  // decides only whether the tables are finished and not what comes out of them.
  EXPECT_EQ(Cli({"scramble", Cube, "--seed", "5", "--table-memory", "100", "--table-time", "30"}).Out,
            Cli({"scramble", Cube, "--seed", "5"}).Out);
  // Zero is refused like text and a negative number, for both options: a budget has to be above 0.
  for (const char* Bad : {"0", "x", "-1"}) {
    EXPECT_EQ(Cli({"scramble", Cube, "--table-memory", Bad}).Code, 2) << Bad;
    EXPECT_EQ(Cli({"scramble", Cube, "--table-time", Bad}).Code, 2) << Bad;
  }
}
