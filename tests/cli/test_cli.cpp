// quorvex-cli end to end: each subcommand on fixture documents, with its exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/uUtils.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TRun {
  int Code = -1;
  std::string Out;  // stdout and stderr together
};

// One run of the tool, started with an argument list (no shell between), its standard output
// and error read from one pipe.
class TCliProcess {
 public:
  explicit TCliProcess(const std::vector<std::string>& Args) {
    const std::string Program = TUtils::GetStartDir() + "quorvex-cli";
    std::vector<std::string> Words{Program};
    Words.insert(Words.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& W : Words) Argv.push_back(W.data());
    Argv.push_back(nullptr);
    int Pipe[2];
    if (::pipe2(Pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 2);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&FPid, Program.c_str(), &Actions, nullptr, Argv.data(), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&Actions);
    ::close(Pipe[1]);
    FOut = Pipe[0];
  }
  TCliProcess(const TCliProcess&) = delete;
  TCliProcess& operator=(const TCliProcess&) = delete;
  ~TCliProcess() {
    if (FOut >= 0) ::close(FOut);
  }

  // Reads until the tool ends; a run longer than Limit is killed and reported with code -1.
  TRun Wait(std::chrono::seconds Limit = std::chrono::seconds(120)) {
    TRun R;
    if (FPid <= 0) return R;
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    std::array<char, 4096> Buf;
    bool TimedOut = false;
    for (;;) {
      const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
      pollfd P{FOut, POLLIN, 0};
      if (Left.count() <= 0 || ::poll(&P, 1, static_cast<int>(Left.count())) == 0) {
        TimedOut = true;
        break;
      }
      const ssize_t N = ::read(FOut, Buf.data(), Buf.size());
      if (N <= 0) break;
      R.Out.append(Buf.data(), static_cast<size_t>(N));
    }
    if (TimedOut) ::kill(FPid, SIGKILL);
    int Status = 0;
    ::waitpid(FPid, &Status, 0);
    R.Code = !TimedOut && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    if (TimedOut) R.Out += "\n[killed: ran longer than the limit]";
    return R;
  }

 private:
  pid_t FPid = -1;
  int FOut = -1;
};

TRun Cli(const std::vector<std::string>& Args) { return TCliProcess(Args).Wait(); }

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

