// The solve records shared by the window and quorvex-cli, end to end: the window's store in this
// process and the tool in children, with the file opened and closed by other parts of the
// process in between.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "records/uSolveChecks.h"
#include "records/uSolveCsv.h"
#include "records/uSolveStore.h"
#include "records/uSqlite.h"
#include "support/CliProcess.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

class CliSolvesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("quorvex_cli_solves_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Db = Dir / "solves.db";
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir, Db;
};

TSolve WindowSolve(int64_t TimeMs) {
  TSolve S;
  S.Puzzle = "Cube";
  S.Scramble = "R U";
  S.Moves = {{"U'", 100, TMoveKind::Turn}, {"R'", TimeMs, TMoveKind::Turn}};
  S.TimeMs = TimeMs;
  S.MoveCount = 2;
  return S;
}

// What a file dialog does when it looks at the folder: opens the file, reads a little, closes it.
// Closing any descriptor of a file drops every advisory lock the process holds on it.
void OpenAndCloseByOtherMeans(const fs::path& File) {
  const int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Fd, 0);
  char Head[100];
  EXPECT_GT(::read(Fd, Head, sizeof(Head)), 0);
  ::close(Fd);
}

}  // namespace

TEST_F(CliSolvesTest, NothingIsLostWhenTheWindowsProcessOpensAndClosesTheFileWhileTheToolWrites) {
  TStoreOptions Options;
  Options.PendingFile = (Dir / "pending.csv").string();
  constexpr int kRounds = 3;
  {
    TSolveStore Window(Db.string(), Options);
    for (int Round = 0; Round < kRounds; ++Round) {
      TSolve First = WindowSolve(10000 + Round);
      ASSERT_TRUE(Window.AddSolve(First)) << Round;
      OpenAndCloseByOtherMeans(Db);

      const fs::path Csv = Dir / ("round" + std::to_string(Round) + ".csv");
      std::ofstream(Csv) << "date,puzzle,session,time_ms,penalty,moves,scramble,solution\n";
      for (int Row = 0; Row < 3; ++Row)
        std::ofstream(Csv, std::ios::app) << "2024-05-0" << Round + 1 << "T12:00:0" << Row << "Z,Cube,Imported,"
                                          << 5000 + Row << ",,20,R U,U' R'\n";
      const TRun Import = Cli({"solves", "import", Csv.string(), "--db", Db.string()});
      ASSERT_EQ(Import.Code, 0) << Import.Out;
      EXPECT_TRUE(Contains(Import.Out, "3 imported")) << Import.Out;

      TSolve Second = WindowSolve(20000 + Round);
      ASSERT_TRUE(Window.AddSolve(Second)) << Round;
      EXPECT_EQ(Window.PendingCount(), 0u);
      // The window reads what the tool wrote, and the tool what the window wrote.
      EXPECT_EQ(Window.Solves().size(), static_cast<size_t>(5 * (Round + 1))) << Round;
      OpenAndCloseByOtherMeans(Db);
      const TRun List = Cli({"solves", "--db", Db.string()});
      ASSERT_EQ(List.Code, 0) << List.Out;
      EXPECT_TRUE(Contains(List.Out, std::to_string(5 * (Round + 1)) + " solves in")) << List.Out;
    }
  }
  TSqlite Check(Db.string(), false);
  TSqlStatement Integrity(Check.Handle(), "PRAGMA integrity_check");
  ASSERT_TRUE(Integrity.Step());
  EXPECT_EQ(Integrity.Text(0), "ok");
  TSqlStatement Count(Check.Handle(), "SELECT count(*) FROM solves s JOIN sessions n ON n.id = s.session_id WHERE n.name = ?1");
  Count.Bind(1, std::string("Imported"));
  ASSERT_TRUE(Count.Step());
  EXPECT_EQ(Count.Int(0), 3 * kRounds) << "every imported row";
  Count.Reset();
  Count.Bind(1, std::string("Default"));
  ASSERT_TRUE(Count.Step());
  EXPECT_EQ(Count.Int(0), 2 * kRounds) << "every solve of the window";
}

// An export in the plain form leaves out the solves made with the program's help, and says so.
TEST_F(CliSolvesTest, ExportSaysWhatItWroteAndWhatItLeftOut) {
  const fs::path In = Dir / "full.csv", Out = Dir / "out.csv";
  std::ofstream(In) << kSolvesFullCsvHeader << "\n"
                    << "2024-05-01T12:00:00Z,Cube,Default,12000,,2,R U,U' R',,,? ?,tt,\n"
                    << "2024-05-01T12:01:00Z,Cube,Default,9000,,2,R U,U' R',,,? ?,tt,1\n";
  const TRun Import = Cli({"solves", "import", In.string(), "--db", Db.string()});
  ASSERT_EQ(Import.Code, 0) << Import.Out;
  const TRun Export = Cli({"solves", "export", Out.string(), "--db", Db.string()});
  ASSERT_EQ(Export.Code, 0) << Export.Out;
  EXPECT_TRUE(Contains(Export.Out, "1 solve written to " + Out.string() +
                                       "; 1 assisted solve left out (made with the program's help: the CSV is the "
                                       "record of timed solves)\n"))
      << Export.Out;
  std::ifstream Written(Out);
  const std::string Text((std::istreambuf_iterator<char>(Written)), {});
  EXPECT_EQ(Text, std::string(kSolvesCsvHeader) + "\n2024-05-01T12:00:00Z,Cube,Default,12000,,2,R U,U' R'\n");
}

// Text already in a database (from a file imported before imports were checked) is printed so
// that it cannot drive the terminal, and the JSON listing stays valid JSON (valid UTF-8).
TEST_F(CliSolvesTest, TheListingEscapesWhatItPrints) {
  {
    TSolveStore Store(Db.string());
    TSolve S = WindowSolve(1000);
    ASSERT_TRUE(Store.AddSolve(S));
  }
  {
    TSqlite Raw(Db.string(), false);
    Raw.Exec("UPDATE solves SET puzzle = 'Cube' || char(27) || '[2J' || CAST(x'ff' AS TEXT), "
             "scramble = 'R' || char(27) || ']0;owned' || char(7)");
    Raw.Exec("UPDATE sessions SET name = 'S' || CAST(x'c3' AS TEXT)");
  }
  const TRun Text = Cli({"solves", "--db", Db.string()});
  ASSERT_EQ(Text.Code, 0) << Text.Out;
  EXPECT_EQ(Text.Out.find('\x1b'), std::string::npos) << Text.Out;
  EXPECT_EQ(Text.Out.find('\x07'), std::string::npos) << Text.Out;
  EXPECT_TRUE(Contains(Text.Out, "Session \"S\\xc3\", puzzle \"Cube\\x1b[2J\\xff\"")) << Text.Out;
  EXPECT_TRUE(Contains(Text.Out, "R\\x1b]0;owned\\x07\n")) << Text.Out;

  const TRun Json = Cli({"solves", "--db", Db.string(), "--json"});
  ASSERT_EQ(Json.Code, 0) << Json.Out;
  EXPECT_TRUE(IsUtf8(Json.Out)) << Json.Out;
  EXPECT_EQ(Json.Out.find('\x1b'), std::string::npos) << Json.Out;
  EXPECT_TRUE(Contains(Json.Out, "\"puzzle\":\"Cube\\u001b[2J\xef\xbf\xbd\"")) << Json.Out;
}

// An import checks each row and refuses the whole file at the first bad one, naming its line;
// a special file named by mistake is refused at once, not waited on.
TEST_F(CliSolvesTest, ImportRefusesBadTextAndSpecialFiles) {
  const fs::path In = Dir / "in.csv", Fifo = Dir / "pipe.csv";
  std::ofstream(In) << kSolvesCsvHeader << "\n"
                    << "2024-05-01T12:00:00Z,Cube,Default,12000,,2,R U,U' R'\n"
                    << "2024-05-01 12:01:00,Cube,Default,9000,,2,R U,U' R'\n"
                    << "2024-05-01T12:02:00Z,Cube,Default,9000,,2,R\xff U,U' R'\n";
  const TRun Bad = Cli({"solves", "import", In.string(), "--db", Db.string()});
  EXPECT_EQ(Bad.Code, 1) << Bad.Out;
  EXPECT_TRUE(Contains(Bad.Out, In.string() + ":4: scramble is not UTF-8 text")) << Bad.Out;
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  const TRun Pipe = Cli({"solves", "import", Fifo.string(), "--db", Db.string()});
  EXPECT_EQ(Pipe.Code, 1) << Pipe.Out;
  EXPECT_TRUE(Contains(Pipe.Out, Fifo.string() + ": cannot be read: not a regular file")) << Pipe.Out;
  TSqlite Check(Db.string(), true);
  TSqlStatement Count(Check.Handle(), "SELECT count(*) FROM sqlite_master WHERE name = 'solves'");
  ASSERT_TRUE(Count.Step());
  if (Count.Int(0) > 0) {
    TSqlStatement Rows(Check.Handle(), "SELECT count(*) FROM solves");
    ASSERT_TRUE(Rows.Step());
    EXPECT_EQ(Rows.Int(0), 0) << "nothing of the bad file";
  }
}
