// The solve database: records survive a restart, older files are migrated, damaged, locked or
// newer files leave the program playing with its solves kept in memory, two programs writing at
// once lose nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "geometry/uErrors.h"
#include "records/uSolveCsv.h"
#include "records/uSolveSchema.h"
#include "records/uSolveStore.h"
#include "records/uSqlite.h"

namespace fs = std::filesystem;

namespace {

// Session and Date are left empty for the store to fill in. The four moves cover the three kinds
// and a time before zero, and they make four rows in the moves table, a number that later tests
// count on.
TSolve MakeSolve(const std::string& Puzzle, int64_t TimeMs, TPenalty Penalty = TPenalty::None) {
  TSolve S;
  S.Puzzle = Puzzle;
  S.PuzzleFile = "Puzzles/Cubes/cube3.xml";
  S.DefinitionHash = "0123456789abcdef";
  S.Scramble = "R U R' U'";
  S.Moves = {{"x", -700, TMoveKind::Rotation}, {"U", 0, TMoveKind::Turn}, {"U'", 400, TMoveKind::Undo},
             {"R", TimeMs, TMoveKind::Turn}};
  S.TimeMs = TimeMs;
  S.Penalty = Penalty;
  S.MoveCount = 3;
  return S;
}

std::string ReadBytes(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

void WriteBytes(const fs::path& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;
}

// The query uses a connection of its own, so it sees what has been committed to the file and not
// what a store merely holds in memory. A query without a row gives -1.
int64_t QueryInt(const fs::path& File, const char* Sql) {
  TSqlite Db(File.string(), false);
  TSqlStatement S(Db.Handle(), Sql);
  return S.Step() ? S.Int(0) : -1;
}

std::string QueryText(const fs::path& File, const char* Sql) {
  TSqlite Db(File.string(), false);
  TSqlStatement S(Db.Handle(), Sql);
  return S.Step() ? S.Text(0) : "";
}

// The text for no error differs from the messages expected by the tests, so an action that wrongly
// succeeds fails the comparison. Exceptions of another type are not caught.
std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EQuorvexError& E) {
    return E.what();
  }
  return "(no error)";
}

// Each test gets an empty directory. The process id in its name keeps test programs that run side
// by side apart, and SetUp first removes what an earlier process with the same id may have left.
// The database file itself is not created here, so a test can start with a missing, foreign or
// damaged one.
class SolveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("quorvex_records_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    File = Dir / "solves.db";
  }
  void TearDown() override { fs::remove_all(Dir); }

  fs::path Dir;
  fs::path File;
};

}  // namespace

TEST_F(SolveStoreTest, ARecordSurvivesARestart) {
  TSolve Solve = MakeSolve("Kestra's cube 3x3x3", 12345, TPenalty::PlusTwo);
  Solve.Moves.push_back({"D", kNoTime, TMoveKind::Turn});
  {
    // The block destroys this store before the next one is opened, so what the second store
    // returns has to come from the file.
    TSolveStore Store(File.string());
    ASSERT_TRUE(Store.IsOpen()) << Store.Problem();
    EXPECT_EQ(Store.TakeMessage(), "");
    EXPECT_EQ(Store.CurrentSession(), "Default");
    Store.NewSession("Evening");
    // AddSolve also fills in the id, session and date of the solve passed to it. The comparison
    // with the solve read back further down depends on that.
    ASSERT_TRUE(Store.AddSolve(Solve));
    EXPECT_GT(Solve.Id, 0);
    EXPECT_EQ(Solve.Session, "Evening");
    EXPECT_TRUE(IsDateText(Solve.Date)) << Solve.Date;
  }
  // The WAL mode is a property stored in the database file, so a separate connection can see it.
  EXPECT_EQ(QueryText(File, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryInt(File, "PRAGMA user_version"), kSchemaVersion);

  TSolveStore Again(File.string());
  EXPECT_EQ(Again.CurrentSession(), "Evening");
  const std::vector<TSolve> Solves = Again.Solves({}, true);
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_EQ(Solves[0], Solve);
  // The penalty is added when results are read: 12345 + 2000 = 14345.
  EXPECT_EQ(Again.Results(), std::vector<TResultMs>{14345});
  EXPECT_EQ(Again.Solves()[0].Moves.size(), 0u) << "moves are read only when asked for";
}

TEST_F(SolveStoreTest, AFileOfTheFirstSchemaIsMigrated) {
  {
    // The file as the first release wrote it.
    TSqlite Old(File.string(), true);
    // In SQL a doubled quote stands for one, so the first solution is U' R'. The ids have gaps to
    // show that migration keeps them and does not number the solves anew. This schema has no
    // sessions and no table of moves: the solves must end up in Default, with moves split from the
    // solution text.
    Old.Exec(R"(
      CREATE TABLE solves (id INTEGER PRIMARY KEY, puzzle TEXT NOT NULL, puzzle_file TEXT NOT NULL,
                           scramble TEXT NOT NULL, solution TEXT NOT NULL, time_ms INTEGER NOT NULL,
                           penalty TEXT NOT NULL, date TEXT NOT NULL);
      INSERT INTO solves VALUES (4, 'Cube', 'cube3.xml', 'R U', 'U'' R''', 9000, '', '2023-01-02T03:04:05Z');
      INSERT INTO solves VALUES (7, 'Cube', 'cube3.xml', 'F', '(R U)2  F''', 8000, '+2', '2023-01-03T03:04:05Z');
      INSERT INTO solves VALUES (9, 'Pyraminx', 'pyra.xml', 'U', '', 5000, 'DNF', '2023-01-04T03:04:05Z');
      PRAGMA user_version = 1;
    )");
  }
  TSolveStore Store(File.string());
  ASSERT_TRUE(Store.IsOpen()) << Store.Problem();
  EXPECT_EQ(QueryInt(File, "PRAGMA user_version"), kSchemaVersion);
  const std::vector<TSolve> Solves = Store.Solves({}, true);
  ASSERT_EQ(Solves.size(), 3u);
  EXPECT_EQ(Solves[0].Id, 4);
  EXPECT_EQ(Solves[0].Session, "Default");
  EXPECT_EQ(Solves[0].DefinitionHash, "");
  EXPECT_EQ(Solves[0].Moves, SplitSolution("U' R'"));
  EXPECT_EQ(Solves[0].MoveCount, 2);
  EXPECT_EQ(Solves[1].Penalty, TPenalty::PlusTwo);
  EXPECT_EQ(SolutionText(Solves[1].Moves), "(R U)2 F'");
  EXPECT_EQ(Solves[1].MoveCount, 2) << "a group counts as one written move; the times are unknown";
  EXPECT_EQ(Solves[1].Date, "2023-01-03T03:04:05Z");
  EXPECT_EQ(Solves[2].Penalty, TPenalty::Dnf);
  EXPECT_TRUE(Solves[2].Moves.empty());
  // An empty session name in the filter means any session. The second result is 8000 with 2000
  // added for its penalty.
  EXPECT_EQ(Store.Results({"Cube", ""}), (std::vector<TResultMs>{9000, 10000}));
  // New solves after the old ones.
  TSolve New = MakeSolve("Cube", 7000);
  ASSERT_TRUE(Store.AddSolve(New));
  EXPECT_GT(New.Id, 9);
}

TEST_F(SolveStoreTest, AssistedSolvesAreKeptButNeverCounted) {
  {
    // A file of the second schema, which knew no help: its solves stay counted.
    TSolveStore Store(File.string());
    TSolve Old = MakeSolve("Cube", 9000);
    ASSERT_TRUE(Store.AddSolve(Old));
    // The store has made a file of the current schema; dropping the column and setting the version
    // back turns it into one of schema 2. The next store then has to migrate it and leave the old
    // solve unassisted.
    TSqlite Db(File.string(), false);
    Db.Exec("ALTER TABLE solves DROP COLUMN assisted; PRAGMA user_version = 2;");
  }
  TSolveStore Store(File.string());
  ASSERT_TRUE(Store.IsOpen()) << Store.Problem();
  EXPECT_EQ(QueryInt(File, "PRAGMA user_version"), 3);
  TSolve Helped = MakeSolve("Cube", 4000);
  Helped.Assisted = true;
  ASSERT_TRUE(Store.AddSolve(Helped));
  const std::vector<TSolve> Solves = Store.Solves({"Cube", ""});
  ASSERT_EQ(Solves.size(), 2u);
  EXPECT_FALSE(Solves[0].Assisted);
  EXPECT_TRUE(Solves[1].Assisted);
  // Solves lists both, but Results leaves out the assisted one, so its faster 4000 ms cannot enter
  // the statistics.
  EXPECT_EQ(Store.Results({"Cube", ""}), std::vector<TResultMs>{9000});
  // The plain CSV is the record of timed solves; the full form keeps the mark.
  const std::vector<TSolve> WithMoves = Store.Solves({"Cube", ""}, true);
  EXPECT_EQ(ReadSolvesCsv(WriteSolvesCsv(WithMoves), "a.csv").size(), 1u);
  const std::vector<TSolve> Back = ReadSolvesCsv(WriteSolvesCsv(WithMoves, true), "b.csv");
  ASSERT_EQ(Back.size(), 2u);
  EXPECT_TRUE(Back[1].Assisted);
}

TEST_F(SolveStoreTest, FilesThatAreNotOursAreLeftAlone) {
  // A database that never set its version has version 0, so the foreign file is recognised by its
  // table. The other two are refused for their version, one too high and one negative.
  const struct {
    const char* Name;
    const char* Sql;
    std::string Problem;
  } Cases[] = {
      {"newer", "CREATE TABLE solves (x); PRAGMA user_version = 9;",
       ": written by a newer version of Quorvex (schema 9, this one knows up to 3)"},
      {"foreign", "CREATE TABLE cookies (name TEXT);", ": not a database of solves (it holds other tables)"},
      {"negative version", "PRAGMA user_version = -3;", ": not a database of solves (schema -3)"},
  };
  for (const auto& C : Cases) {
    fs::remove(File);
    // The temporary connection closes at the end of this statement, so the bytes read next are the
    // finished file.
    TSqlite(File.string(), true).Exec(C.Sql);
    const std::string Before = ReadBytes(File);
    {
      TSolveStore Store(File.string());
      EXPECT_FALSE(Store.IsOpen()) << C.Name;
      EXPECT_EQ(Store.Problem(), File.string() + C.Problem) << C.Name;
      EXPECT_EQ(Store.TakeMessage(),
                File.string() + C.Problem + "; new solves are kept in memory until it can be written");
      TSolve S = MakeSolve("Cube", 1000);
      EXPECT_FALSE(Store.AddSolve(S));
    }
    // The store has been destroyed by now, so a write at closing time would show as well.
    // Comparing inside EXPECT_TRUE keeps the binary content out of the failure message.
    EXPECT_TRUE(ReadBytes(File) == Before) << "the file was changed: " << C.Name;
  }
}

TEST_F(SolveStoreTest, ADamagedFileKeepsSolvesInMemoryUntilItCanBeWritten) {
  {
    TSolveStore Store(File.string());
    for (int i = 0; i < 200; ++i) {
      TSolve S = MakeSolve("Cube", 1000 + i);
      ASSERT_TRUE(Store.AddSolve(S));
    }
  }
  const std::string Sound = ReadBytes(File);
  // The file must span several pages of 4096 bytes for the cases below. Two of them keep the first
  // page, and with it a sound header, so the damage lies further back; the third is not a database
  // from its first byte.
  ASSERT_GT(Sound.size(), 3 * 4096u);
  const struct {
    const char* Name;
    std::string Bytes;
  } Cases[] = {
      {"not a database", "this is a text file, not a database of solves\n"},
      {"pages overwritten", Sound.substr(0, 4096) + std::string(Sound.size() - 4096, '\xA5')},
      {"cut short", Sound.substr(0, 4096 + 100)},
  };
  for (const auto& C : Cases) {
    WriteBytes(File, C.Bytes);
    {
      TSolveStore Store(File.string());
      // The damage may show when the file is opened or at the first write.
      TSolve S = MakeSolve("Cube", 5000);
      // False does not mean that the solve is lost: it is kept in memory, under a negative id that
      // cannot clash with the positive ids of the database.
      EXPECT_FALSE(Store.AddSolve(S)) << C.Name;
      EXPECT_FALSE(Store.IsOpen()) << C.Name;
      EXPECT_LT(S.Id, 0) << C.Name;
      const std::string Message = Store.TakeMessage();
      // Searching backwards from position 0 tests whether the message starts with this text. The
      // reason in the brackets may differ from case to case, so it is not compared.
      EXPECT_EQ(Message.rfind(File.string() + ": damaged (", 0), 0u) << C.Name << ": " << Message;
      EXPECT_NE(Message.find("; new solves are kept in memory until it can be written"), std::string::npos) << Message;
      EXPECT_EQ(Store.TakeMessage(), "") << "one message: " << C.Name;

      // The program plays on: more solves, a penalty, a deletion, all in memory.
      TSolve T = MakeSolve("Cube", 6000);
      EXPECT_FALSE(Store.AddSolve(T));
      EXPECT_EQ(Store.TakeMessage(), "") << C.Name;
      // The negative id works like a real one for penalties, moves and deletions while the solve
      // is in memory. The penalty makes 5000 ms count as 7000.
      Store.SetPenalty(S.Id, TPenalty::PlusTwo);
      EXPECT_EQ(Store.Results(), (std::vector<TResultMs>{7000, 6000})) << C.Name;
      EXPECT_EQ(Store.Moves(T.Id), T.Moves);
      Store.DeleteSolve(T.Id);
      EXPECT_EQ(Store.PendingCount(), 1u);
      // Unlike a solve, a change of sessions is not kept for later: it is refused with the store's
      // current problem.
      EXPECT_EQ(ErrorOf([&] { Store.NewSession("Later"); }), Store.Problem()) << C.Name;
      EXPECT_EQ(Store.FlushPending(), 0) << "still damaged: " << C.Name;
      EXPECT_TRUE(ReadBytes(File) == C.Bytes) << "a damaged file is never written: " << C.Name;

      // The user moves the damaged file away; the solve kept is written to a new one.
      fs::rename(File, Dir / "solves.db.bad");
      // With the damaged file out of the way a new one can be created. One solve is written,
      // because T was deleted while still in memory.
      EXPECT_EQ(Store.FlushPending(), 1) << C.Name;
      EXPECT_TRUE(Store.IsOpen());
      EXPECT_EQ(Store.TakeMessage(), File.string() + ": usable again; 1 solve kept in memory is now written");
      EXPECT_EQ(Store.PendingCount(), 0u);
    }
    TSolveStore Fresh(File.string());
    const auto Solves = Fresh.Solves({}, true);
    ASSERT_EQ(Solves.size(), 1u) << C.Name;
    EXPECT_EQ(Solves[0].Penalty, TPenalty::PlusTwo);
    EXPECT_EQ(Solves[0].Moves, MakeSolve("Cube", 5000).Moves);
    fs::remove(Dir / "solves.db.bad");
  }
}

// Solves kept in memory are also kept in the pending file, so a crash before the database can
// be written loses none of them: the next start writes them.
TEST_F(SolveStoreTest, SolvesKeptInMemorySurviveACrash) {
  const fs::path Pending = Dir / "solves-pending.csv";
  TStoreOptions Options;
  Options.PendingFile = Pending.string();
  WriteBytes(File, "damaged beyond repair, and long enough to be read as a header of some sort");
  // The child plays the program that dies. Its store is never destroyed and _exit runs no
  // destructors, so the pending file has to be up to date after each change and not just at
  // closing.
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    auto* Store = new TSolveStore(File.string(), Options);  // never destroyed: the program dies
    TSolve A = MakeSolve("Cube", 1000), B = MakeSolve("Cube", 2000), C = MakeSolve("Cube", 3000);
    Store->AddSolve(A);
    Store->AddSolve(B);
    Store->AddSolve(C);
    Store->SetPenalty(B.Id, TPenalty::Dnf);
    Store->DeleteSolve(A.Id);
    ::_exit(Store->PendingCount() == 2 ? 0 : 1);
  }
  // The child reports through its exit status, 0 when two solves were pending. The parent must
  // wait for it before looking at the files.
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  ASSERT_TRUE(fs::exists(Pending));

  {
    // Still damaged: the solves are taken back into memory and stay in the pending file.
    TSolveStore Store(File.string(), Options);
    EXPECT_EQ(Store.PendingCount(), 2u);
    // The penalty of B and the deletion of A were made after the solves had been added, and both
    // must have reached the pending file.
    EXPECT_EQ(Store.Results(), (std::vector<TResultMs>{kDnf, 3000}));
  }
  ASSERT_TRUE(fs::exists(Pending));
  // Once the damaged file is gone, the next store creates a database and writes the pending solves
  // while it is being constructed, without a call of FlushPending.
  fs::remove(File);
  TSolveStore Store(File.string(), Options);
  EXPECT_EQ(Store.TakeMessage(), File.string() + ": usable again; 2 solves kept in memory are now written");
  EXPECT_EQ(Store.PendingCount(), 0u);
  // Left in place, the file would offer the same solves again at the next start.
  EXPECT_FALSE(fs::exists(Pending));
  const auto Solves = Store.Solves({}, true);
  ASSERT_EQ(Solves.size(), 2u);
  EXPECT_GT(Solves[0].Id, 0);
  EXPECT_EQ(Solves[0].Penalty, TPenalty::Dnf);
  EXPECT_EQ(Solves[1].Moves, MakeSolve("Cube", 3000).Moves) << "time stamps and kinds included";
  EXPECT_EQ(Solves[1].PuzzleFile, "Puzzles/Cubes/cube3.xml");
}

TEST_F(SolveStoreTest, ADamagedPendingFileIsSetAside) {
  const fs::path Pending = Dir / "solves-pending.csv";
  WriteBytes(Pending, "not,the,header\n");
  TStoreOptions Options;
  Options.PendingFile = Pending.string();
  // Trouble with the pending file does not stop the database from opening. The file is renamed
  // with its bytes unchanged, and the message says where it went.
  TSolveStore Store(File.string(), Options);
  EXPECT_TRUE(Store.IsOpen());
  EXPECT_EQ(Store.TakeMessage(), Pending.string() + ":1: the header row must be " + kSolvesCsvHeader +
                                     "; set aside as " + Pending.string() + ".bad");
  EXPECT_EQ(ReadBytes(Dir / "solves-pending.csv.bad"), "not,the,header\n");
  EXPECT_FALSE(fs::exists(Pending));
}

TEST_F(SolveStoreTest, ALockedFileKeepsSolvesInMemoryUntilItIsFree) {
  TStoreOptions Quick;
  // The lock below is held by this same thread, so waiting cannot release it; the timeout just
  // sets how long each attempt blocks.
  Quick.BusyTimeoutMs = 50;
  TSolveStore Store(File.string(), Quick);
  TSolve First = MakeSolve("Cube", 1000);
  ASSERT_TRUE(Store.AddSolve(First));
  {
    TSqlite Other(File.string(), false);
    // BEGIN IMMEDIATE takes the write lock at once. The new session stays uncommitted until the
    // COMMIT below, and then it appears in the list of sessions at the end.
    Other.Exec("BEGIN IMMEDIATE; INSERT INTO sessions (name) VALUES ('Other')");
    TSolve S = MakeSolve("Cube", 2000);
    EXPECT_FALSE(Store.AddSolve(S));
    EXPECT_EQ(Store.TakeMessage(), File.string() +
                                       ": locked by another program (database is locked); new solves are kept in "
                                       "memory until it can be written");
    EXPECT_EQ(Store.FlushPending(), 0);
    // The lock has been reported already, so another failed attempt adds no second message.
    EXPECT_EQ(Store.TakeMessage(), "");
    // Renaming a session cannot be put off like a solve, so it throws while the file is locked.
    EXPECT_EQ(ErrorOf([&] { Store.RenameSession("Default", "Mine"); }), File.string() + ": locked by another program (database is locked)");
    Other.Exec("COMMIT");
  }
  EXPECT_EQ(Store.FlushPending(), 1);
  EXPECT_EQ(Store.Results(), (std::vector<TResultMs>{1000, 2000}));
  EXPECT_EQ(Store.Sessions(), (std::vector<TSessionInfo>{{"Default", 2}, {"Other", 0}}));
}

// Two programs adding solves at the same moment to one new file: each write waits for the
// other's lock, none is lost, and the file is created and migrated once.
TEST_F(SolveStoreTest, TwoProgramsWritingAtOnceLoseNothing) {
  constexpr int kEach = 150;
  // The parent opens its own store only after both children have ended, since an SQLite connection
  // must not be carried across a fork.
  pid_t Children[2];
  for (int c = 0; c < 2; ++c) {
    Children[c] = ::fork();
    ASSERT_GE(Children[c], 0);
    if (Children[c] == 0) {
      bool Ok = true;
      {
        // The block closes the store before _exit, which would skip its destructor.
        TSolveStore Store(File.string());
        for (int i = 0; i < kEach; ++i) {
          TSolve S = MakeSolve("child " + std::to_string(c), i);
          // AddSolve stands before Ok so that it still runs after an earlier failure; the other
          // way round the short circuit would skip the remaining solves.
          Ok = Store.AddSolve(S) && Ok;
        }
        Ok = Ok && Store.PendingCount() == 0;
      }
      ::_exit(Ok ? 0 : 1);
    }
  }
  for (pid_t Child : Children) {
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "a writer had to keep solves in memory";
  }
  TSolveStore Store(File.string());
  for (int c = 0; c < 2; ++c) {
    // Each child used the times 0 to 149 under a puzzle name of its own, so result i must equal i:
    // a lost, doubled or reordered solve would show.
    const auto Results = Store.Results({"child " + std::to_string(c), ""});
    ASSERT_EQ(Results.size(), static_cast<size_t>(kEach)) << c;
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(Results[i], i) << "child " << c;
  }
  // 300 solves with four moves each make 1200 rows.
  EXPECT_EQ(QueryInt(File, "SELECT count(*) FROM moves"), 2 * kEach * 4);
  // A single Default session shows that the two programs did not both set up the new file.
  EXPECT_EQ(Store.Sessions(), (std::vector<TSessionInfo>{{"Default", 2 * kEach}}));
}

TEST_F(SolveStoreTest, Sessions) {
  TSolveStore Store(File.string());
  TSolve A = MakeSolve("Cube", 1000);
  ASSERT_TRUE(Store.AddSolve(A));
  // A new session becomes the current one, so B and C go into Evening while A stays in Default.
  Store.NewSession("Evening");
  TSolve B = MakeSolve("Cube", 2000);
  TSolve C = MakeSolve("Pyraminx", 3000);
  ASSERT_TRUE(Store.AddSolve(B) && Store.AddSolve(C));
  EXPECT_EQ(Store.Sessions(), (std::vector<TSessionInfo>{{"Default", 1}, {"Evening", 2}}));
  EXPECT_EQ(Store.PuzzleNames(), (std::vector<std::string>{"Cube", "Pyraminx"}));
  EXPECT_EQ(Store.PuzzleNames("Default"), std::vector<std::string>{"Cube"});
  EXPECT_EQ(Store.Results({"Cube", "Evening"}), std::vector<TResultMs>{2000});

  Store.RenameSession("Evening", "Night");
  // The current session stays current under its new name.
  EXPECT_EQ(Store.CurrentSession(), "Night");
  Store.SwitchSession("Default");
  EXPECT_EQ(Store.CurrentSession(), "Default");
  EXPECT_EQ(Store.Results({"", "Night"}), (std::vector<TResultMs>{2000, 3000}));

  // The actions are only stored here and run in the loop below. Each must fail with exactly its
  // message and leave the sessions as they were.
  const struct {
    std::function<void()> Action;
    std::string Error;
  } Errors[] = {
      {[&] { Store.NewSession("Night"); }, "a session named \"Night\" already exists"},
      {[&] { Store.NewSession(""); }, "a session name must not be empty"},
      {[&] { Store.NewSession(" x"); }, "a session name must not start or end with a blank"},
      {[&] { Store.NewSession("a\tb"); }, "a session name must not hold control characters"},
      {[&] { Store.NewSession(std::string(101, 'x')); }, "a session name must not be longer than 100 bytes"},
      {[&] { Store.RenameSession("Night", "Default"); }, "a session named \"Default\" already exists"},
      {[&] { Store.RenameSession("Morning", "Noon"); }, "there is no session named \"Morning\""},
      {[&] { Store.SwitchSession("Morning"); }, "there is no session named \"Morning\""},
      {[&] { Store.DeleteSession("Morning"); }, "there is no session named \"Morning\""},
  };
  for (const auto& E : Errors) EXPECT_EQ(ErrorOf(E.Action), E.Error);
  EXPECT_EQ(Store.Sessions(), (std::vector<TSessionInfo>{{"Default", 1}, {"Night", 2}})) << "errors change nothing";

  // Deleting the current session takes its solves and their moves, and makes another current.
  Store.DeleteSession("Default");
  EXPECT_EQ(Store.CurrentSession(), "Night");
  EXPECT_TRUE(Store.Moves(A.Id).empty());
  // B and C remain, with four moves each.
  EXPECT_EQ(QueryInt(File, "SELECT count(*) FROM moves"), 8);
  Store.DeleteSession("Night");
  EXPECT_EQ(Store.CurrentSession(), "Default") << "a new Default when none is left";
  EXPECT_EQ(Store.Sessions(), (std::vector<TSessionInfo>{{"Default", 0}}));
  EXPECT_EQ(QueryInt(File, "SELECT count(*) FROM moves"), 0);
}

TEST_F(SolveStoreTest, PenaltiesAndDeletions) {
  TSolveStore Store(File.string());
  TSolve A = MakeSolve("Cube", 1000), B = MakeSolve("Cube", 2000);
  ASSERT_TRUE(Store.AddSolve(A) && Store.AddSolve(B));
  Store.SetPenalty(A.Id, TPenalty::Dnf);
  Store.SetPenalty(B.Id, TPenalty::PlusTwo);
  EXPECT_EQ(Store.Results(), (std::vector<TResultMs>{kDnf, 4000}));
  // A penalty is kept beside the measured time, so taking it back restores 1000 ms.
  Store.SetPenalty(A.Id, TPenalty::None);
  Store.DeleteSolve(B.Id);
  EXPECT_EQ(Store.Results(), std::vector<TResultMs>{1000});
  EXPECT_TRUE(Store.Moves(B.Id).empty());
  EXPECT_EQ(ErrorOf([&] { Store.DeleteSolve(B.Id); }), "no solve with id " + std::to_string(B.Id));
  EXPECT_EQ(ErrorOf([&] { Store.SetPenalty(99, TPenalty::Dnf); }), "no solve with id 99");
  // Negative ids belong to solves kept in memory. None is pending here, so this one is as unknown
  // as 99.
  EXPECT_EQ(ErrorOf([&] { Store.SetPenalty(-1, TPenalty::Dnf); }), "no solve with id -1");
}

TEST_F(SolveStoreTest, ImportSkipsSolvesAlreadyThere) {
  TSolveStore Store(File.string());
  TSolve A = MakeSolve("Cube", 1000);
  A.Date = "2024-05-01T12:34:56Z";
  ASSERT_TRUE(Store.AddSolve(A));
  // Same matches the stored solve once its empty session is taken as the current one. Other
  // differs by a single millisecond, which makes it a solve of its own, and names a session that
  // the import has to create.
  TSolve Same = A, Other = A;
  Same.Session = "";  // the current session, where A is
  Other.TimeMs = 1001;
  Other.Session = "Imported";
  const TImportResult R = Store.Import({Same, Other});
  EXPECT_EQ(R.Added, 1);
  EXPECT_EQ(R.Skipped, 1);
  EXPECT_EQ(Store.Sessions(), (std::vector<TSessionInfo>{{"Default", 1}, {"Imported", 1}}));
  EXPECT_EQ(Store.Import({Same, Other}).Skipped, 2) << "importing again adds nothing";
}

TEST_F(SolveStoreTest, AMissingFileIsCreatedOnlyWhenAsked) {
  TStoreOptions ReadOnly;
  ReadOnly.Create = false;
  // A store that cannot open its file does not throw: it is constructed all the same and gives the
  // reason through Problem.
  TSolveStore Store(File.string(), ReadOnly);
  EXPECT_FALSE(Store.IsOpen());
  EXPECT_EQ(Store.Problem(), File.string() + ": cannot be used (unable to open database file)");
  EXPECT_FALSE(fs::exists(File));
}

namespace {

// The descriptors of this process open on File (as /proc/self/fd shows them).
int OpenDescriptorsOf(const fs::path& File) {
  int Count = 0;
  std::error_code Ec;
  for (const auto& Entry : fs::directory_iterator("/proc/self/fd", Ec)) {
    std::error_code Link;
    const fs::path Target = fs::read_symlink(Entry.path(), Link);
    if (!Link && Target == fs::canonical(File)) ++Count;
  }
  return Count;
}

}  // namespace

// Between its reads and changes the store holds the file not at all: no descriptor, so no lock
// that closing another descriptor of the file somewhere in the process could silently drop.
TEST_F(SolveStoreTest, TheFileIsOpenOnlyDuringAnOperation) {
  TSolveStore Store(File.string());
  EXPECT_EQ(OpenDescriptorsOf(File), 0);
  TSolve S = MakeSolve("Cube", 1000);
  ASSERT_TRUE(Store.AddSolve(S));
  EXPECT_EQ(OpenDescriptorsOf(File), 0);
  EXPECT_EQ(Store.Solves({}, true).size(), 1u);
  Store.NewSession("Evening");
  EXPECT_EQ(OpenDescriptorsOf(File), 0);
  // IsOpen tells that the file is usable, not that a descriptor is held.
  EXPECT_TRUE(Store.IsOpen());
  // What another program changed is seen at the next operation.
  {
    // The current session is recorded in the file itself, so a switch made by the other store
    // moves this one too.
    TSolveStore Other(File.string());
    Other.SwitchSession("Default");
  }
  EXPECT_EQ(Store.Sessions(), (std::vector<TSessionInfo>{{"Default", 1}, {"Evening", 0}}));
  EXPECT_EQ(Store.CurrentSession(), "Default");
}

// An import reads its rows one at a time into one transaction: cancelled after a batch, or
// stopped by a bad row far into the file, it adds nothing; a solve finished meanwhile is kept
// and written when the import ends.
TEST_F(SolveStoreTest, AnImportCancelledOrStoppedHalfwayAddsNothing) {
  TSolveStore Store(File.string());
  TSolve Before = MakeSolve("Cube", 500);
  ASSERT_TRUE(Store.AddSolve(Before));
  constexpr int kRows = 2500;
  int Given = 0;
  // Rows resets the count and returns a source that delivers a row per call and false after the
  // last one. BadAt counts from 1, so 0 never matches and means no bad row. The message adds 1, as
  // a header line would.
  const auto Rows = [&](int BadAt) {
    Given = 0;
    return [&Given, BadAt](TSolve& S) {
      if (Given == kRows) return false;
      if (++Given == BadAt) throw EQuorvexError("big.csv:" + std::to_string(BadAt + 1) + ": bad");
      S = MakeSolve("Imported", Given);
      S.Date = "2024-05-01T12:00:00Z";
      return true;
    };
  };
  int Batches = 0;
  // The second function is called between batches and ends the import by returning false. Here the
  // first call returns true and the second false, so two batches are read and then dropped.
  const TImportResult Cancelled = Store.Import(Rows(0), [&] {
    ++Batches;
    TSolve During = MakeSolve("Cube", 600);
    EXPECT_FALSE(Store.AddSolve(During)) << "kept in memory while the import's transaction is open";
    EXPECT_THROW(Store.NewSession("Busy"), EQuorvexError);
    return Batches < 2;
  });
  EXPECT_TRUE(Cancelled.Cancelled);
  EXPECT_EQ(Cancelled.Added, 0);
  EXPECT_EQ(Batches, 2);
  EXPECT_EQ(Store.PendingCount(), 0u) << "written when the import ended";
  // One solve of 600 ms was finished in each of the two batches. Both survive, though the imported
  // rows around them were rolled back.
  EXPECT_EQ(Store.Results(), (std::vector<TResultMs>{500, 600, 600}));

  EXPECT_THROW(Store.Import(Rows(kRows - 1),
                            [&] {
                              TSolve During = MakeSolve("Cube", 700);
                              Store.AddSolve(During);
                              return true;
                            }),
               EQuorvexError);
  // Reading stops at the bad row, number 2499, and the last row is never asked for. The two
  // results of 700 below show that two batches had passed by then.
  EXPECT_EQ(Given, kRows - 1);
  EXPECT_EQ(Store.Solves({"Imported", ""}).size(), 0u);
  EXPECT_EQ(Store.PendingCount(), 0u);
  EXPECT_EQ(Store.Results(), (std::vector<TResultMs>{500, 600, 600, 700, 700}));

  const TImportResult Done = Store.Import(Rows(0), [] { return true; });
  EXPECT_FALSE(Done.Cancelled);
  // The rows share their date and puzzle but have times from 1 to 2500 ms, so none is skipped as a
  // duplicate.
  EXPECT_EQ(Done.Added, kRows);
  EXPECT_EQ(Store.Solves({"Imported", ""}).size(), static_cast<size_t>(kRows));
  EXPECT_EQ(QueryText(File, "PRAGMA integrity_check"), "ok");
}
