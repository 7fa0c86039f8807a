/*
 * Keeps solves and sessions in an SQLite file and falls back to a list in memory, FPending, when
 * the file cannot be used. Each operation borrows a connection through TUse; reads merge the
 * file's rows with the pending solves, and most changes go through Change, which wraps them in a
 * transaction. A database error ends in Fail, which drops the connection and marks the file
 * unusable until a write tries it again. Pending solves carry negative ids, are mirrored in a CSV
 * file by SavePending and move into the database through FlushPending.
 */
#include "records/uSolveStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "files/uFileAccess.h"
#include "files/uLibrary.h"
#include "records/uSolveChecks.h"
#include "records/uSolveCsv.h"
#include "records/uSolveSchema.h"
#include "records/uSqlite.h"

namespace {

int64_t PenaltyCode(TPenalty Penalty) {
  switch (Penalty) {
    case TPenalty::None: return kPenaltyNone;
    case TPenalty::PlusTwo: return kPenaltyPlusTwo;
    case TPenalty::Dnf: return kPenaltyDnf;
  }
  return kPenaltyNone;
}

// A code that is none of the known ones reads as no penalty.
TPenalty PenaltyFromCode(int64_t Code) {
  if (Code == kPenaltyPlusTwo) return TPenalty::PlusTwo;
  if (Code == kPenaltyDnf) return TPenalty::Dnf;
  return TPenalty::None;
}

bool Matches(const TSolve& Solve, const TSolveFilter& Filter) {
  return (Filter.Puzzle.empty() || Solve.Puzzle == Filter.Puzzle) &&
         (Filter.Session.empty() || Solve.Session == Filter.Session);
}

// Errors that did not come from SQLite, such as ESchemaTooNew, already explain themselves and keep
// their own text.
std::string Reason(const std::exception& Error) {
  const auto* Sql = dynamic_cast<const ESqliteError*>(&Error);
  if (!Sql) return Error.what();
  switch (Sql->Code()) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return std::string("damaged (") + Error.what() + ")";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return std::string("locked by another program (") + Error.what() + ")";
    default: return std::string("cannot be used (") + Error.what() + ")";
  }
}

// An empty parameter switches its condition off, the same rule Matches applies to pending solves.
// SolveOfRow reads the columns by position, so the order here and the indexes there must change
// together.
const char* const kSelectSolves = R"(
  SELECT s.id, s.puzzle, s.puzzle_file, s.definition_hash, s.scramble, s.time_ms, s.penalty, s.move_count,
         s.date, n.name, s.assisted
  FROM solves s JOIN sessions n ON n.id = s.session_id
  WHERE (?1 = '' OR s.puzzle = ?1) AND (?2 = '' OR n.name = ?2)
  ORDER BY s.id)";

}  // namespace

std::string DefaultSolveDatabase() {
  // A database an earlier version kept with the settings is moved first, never started anew beside it.
  TLibrary::MoveOldUserFiles(TLibrary::ProgramDir());
  return TLibrary::WritableDir(TLibrary::ProgramDir()) + "solves.db";
}

// The connection of one operation: opened at its start and closed at its end, unless an outer
// operation holds one already. SQLite's locks on the file are POSIX advisory locks, which the
// process loses whenever any descriptor of the file is closed anywhere in it (a file dialog
// reading the folder, say). A connection kept open for the life of the window would then hold no
// lock at all, and another program, believing itself the last user, would check the write-ahead
// log into the file and delete it while this one still wrote to it. Opened only for the span of
// an operation, no lock of ours is held long enough to be lost that way.
class TSolveStore::TUse {
 public:
  // Retry: open the file even when it was found unusable before (writes do; reads do not).
  TUse(TSolveStore& Store, bool Retry) : FStore(Store) {
    // With a connection already open this object does nothing, and its destructor leaves that
    // connection alone; nested operations thus share the outermost one. After a failure FUsable is
    // false, and reads then skip the file instead of waiting for a lock each time.
    if (FStore.FDb || !(FStore.FUsable || Retry)) return;
    FOwner = true;
    FStore.Open();
  }
  ~TUse() {
    if (FOwner) FStore.FDb.reset();
  }
  TUse(const TUse&) = delete;
  TUse& operator=(const TUse&) = delete;

 private:
  TSolveStore& FStore;
  bool FOwner = false;
};

TSolveStore::TSolveStore(std::string FileName, TStoreOptions Options)
    : FFileName(std::move(FileName)), FOptions(std::move(Options)) {
  // Opened before LoadPending, which gives solves without a session the current one, read from the
  // file. The connection stays open for the flush that follows.
  TUse Use(*this, true);
  LoadPending();
  if (FDb && !FPending.empty()) FlushPending();
}

TSolveStore::~TSolveStore() {
  // The last chance to keep what was played while the file was unusable.
  if (!FPending.empty()) FlushPending();
}

void TSolveStore::Open() {
  try {
    FDb = std::make_unique<TSqlite>(FFileName, FOptions.Create);
    FDb->SetBusyTimeout(FOptions.BusyTimeoutMs);
    // SQLite keeps this setting per connection, so each opening sets it again. Deleting a session
    // or a solve relies on it: without it ON DELETE CASCADE would do nothing, and solves or moves
    // would be left behind without an owner.
    FDb->Exec("PRAGMA foreign_keys = ON");
    // The schema first: switching to WAL writes the file's header, and a file that is not ours
    // (a newer version's, another program's) must be left as it is.
    MigrateSchema(*FDb);
    TSqlStatement(FDb->Handle(), "PRAGMA journal_mode = WAL").Step();
    // Set before the session is read; if that read throws, Fail sets it back to false.
    FUsable = true;
    // Read at every opening: another copy of the program may have switched it meanwhile.
    ReadCurrentSession();
  } catch (const EQuorvexError& E) {
    Fail(E);
  }
}

// The problem stays until a write succeeds: a locked file opens (reading is allowed) but still
// refuses to be written, and that must not count as a new problem with a new message.
void TSolveStore::LoadPending() {
  if (FOptions.PendingFile.empty()) return;
  std::string Text;
  const int Error = ReadWholeFile(FOptions.PendingFile, Text);
  // No file is the normal case: nothing was pending when the program last ended.
  if (IsMissingFile(Error)) return;
  try {
    if (Error) throw EQuorvexError(FOptions.PendingFile + ": cannot be read: " + FileErrorText(Error));
    for (TSolve& S : ReadSolvesCsv(Text, FOptions.PendingFile)) {
      // Ids count downward below zero, which is how SetPenalty, DeleteSolve and Moves tell a
      // pending solve from a stored one. They are given out anew at each start.
      S.Id = FNextPendingId--;
      if (S.Session.empty()) S.Session = FCurrentSession;
      FPending.push_back(std::move(S));
    }
  } catch (const EQuorvexError& E) {
    // Kept for the user, out of the way of the next pending file.
    const std::string Bad = FOptions.PendingFile + ".bad";
    std::rename(FOptions.PendingFile.c_str(), Bad.c_str());
    // Appended on a new line, as a failed opening may already have left a message.
    FMessage += (FMessage.empty() ? "" : "\n") + std::string(E.what()) + "; set aside as " + Bad;
  }
}

// Rewrites the whole file from FPending, so it has to be called after each change to that list.
void TSolveStore::SavePending() {
  if (FOptions.PendingFile.empty()) return;
  // A leftover file would be loaded at the next start and its solves written to the database a
  // second time.
  if (FPending.empty()) {
    std::remove(FOptions.PendingFile.c_str());
    return;
  }
  if (const int Error = ReplaceFile(FOptions.PendingFile, WriteSolvesCsv(FPending, true)); Error && FMessage.empty())
    FMessage = FOptions.PendingFile + ": cannot be written: " + FileErrorText(Error);
}

// Closes the connection, so statements and transactions on it must be gone by then. Callers
// declare them inside the try block, where unwinding destroys them before the handler gets here.
void TSolveStore::Fail(const std::exception& Error) {
  FDb.reset();
  FUsable = false;
  // Just the first failure leaves a message. Later ones update FProblem alone, until a successful
  // write clears it and the next failure counts as new.
  const bool First = FProblem.empty();
  FProblem = FFileName + ": " + Reason(Error);
  if (First) FMessage = FProblem + "; new solves are kept in memory until it can be written";
}

// Hands the message over and leaves FMessage empty, so the same text is not returned twice.
std::string TSolveStore::TakeMessage() {
  std::string Message;
  Message.swap(FMessage);
  return Message;
}

void TSolveStore::ReadCurrentSession() {
  // The join makes a stored id whose session is gone look the same as a missing entry: no row in
  // either case.
  TSqlStatement Current(FDb->Handle(), R"(
    SELECT n.name FROM state s JOIN sessions n ON n.id = s.value WHERE s.key = 'current_session')");
  if (Current.Step()) {
    FCurrentSession = Current.Text(0);
    return;
  }
  // The current session was deleted by another program, or never set.
  TSqlTransaction Transaction(*FDb);
  // Falls back to the session with the lowest id: with ids 2 and 5 left, that is 2. With no
  // sessions at all, EnsureSession creates the default one. The choice is stored, so even an
  // opening for a read can write here.
  TSqlStatement First(FDb->Handle(), "SELECT name FROM sessions ORDER BY id LIMIT 1");
  FCurrentSession = First.Step() ? First.Text(0) : kDefaultSession;
  WriteCurrentSession(EnsureSession(FCurrentSession));
  Transaction.Commit();
}

void TSolveStore::WriteCurrentSession(int64_t SessionId) {
  // key is the primary key of state, so the new value replaces the old row instead of adding a
  // second one.
  TSqlStatement(FDb->Handle(), "INSERT OR REPLACE INTO state (key, value) VALUES ('current_session', ?1)")
      .Bind(1, SessionId)
      .Run();
}

// Returns 0 when there is no such session. Ids SQLite assigns here start at 1, so callers can test
// the result like a flag.
int64_t TSolveStore::SessionId(const std::string& Name) {
  TSqlStatement Find(FDb->Handle(), "SELECT id FROM sessions WHERE name = ?1");
  Find.Bind(1, Name);
  return Find.Step() ? Find.Int(0) : 0;
}

// Creates the session when it is missing. Callers hold a transaction, so a new session disappears
// again if the rest of their work fails.
int64_t TSolveStore::EnsureSession(const std::string& Name) {
  if (const int64_t Id = SessionId(Name)) return Id;
  TSqlStatement(FDb->Handle(), "INSERT INTO sessions (name) VALUES (?1)").Bind(1, Name).Run();
  return FDb->LastInsertId();
}

// Writes the solve and its moves without a transaction of its own: AddSolve, FlushPending and
// Import each supply one, so that a solve never ends up stored with half its moves. The session is
// found by name and created if needed.
int64_t TSolveStore::Insert(const TSolve& Solve) {
  const int64_t Session = EnsureSession(Solve.Session);
  TSqlStatement(FDb->Handle(), R"(
    INSERT INTO solves (session_id, puzzle, puzzle_file, definition_hash, scramble, time_ms, penalty, move_count, date,
                        assisted)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))")
      .Bind(1, Session)
      .Bind(2, Solve.Puzzle)
      .Bind(3, Solve.PuzzleFile)
      .Bind(4, Solve.DefinitionHash)
      .Bind(5, Solve.Scramble)
      .Bind(6, Solve.TimeMs)
      .Bind(7, PenaltyCode(Solve.Penalty))
      .Bind(8, static_cast<int64_t>(Solve.MoveCount))
      .Bind(9, Solve.Date)
      .Bind(10, static_cast<int64_t>(Solve.Assisted ? 1 : 0))
      .Run();
  // Read right after the solve's own insert; EnsureSession may have inserted a row before it, and
  // the id must be the solve's.
  const int64_t Id = FDb->LastInsertId();
  TSqlStatement Move(FDb->Handle(), "INSERT INTO moves (solve_id, seq, at_ms, kind, move) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (size_t i = 0; i < Solve.Moves.size(); ++i) {
    const TTimedMove& M = Solve.Moves[i];
    Move.Bind(1, Id).Bind(2, static_cast<int64_t>(i)).Bind(4, static_cast<int64_t>(M.Kind)).Bind(5, M.Text);
    // An unknown time is stored as NULL, which Moves turns back into kNoTime. It is bound
    // explicitly because the statement is reused, and a reset alone keeps the previous move's
    // value.
    if (M.AtMs == kNoTime)
      Move.BindNull(3);
    else
      Move.Bind(3, M.AtMs);
    Move.Run();
    Move.Reset();
  }
  return Id;
}

// Returns true when the solve is in the database and false when it waits in FPending; Solve.Id is
// set either way. After an earlier failure the file is not tried here, so finishing a solve does
// not wait for a lock again; FlushPending or the next change retries it.
bool TSolveStore::AddSolve(TSolve& Solve) {
  if (Solve.Date.empty()) Solve.Date = NowDateText();
  // A solve finished while an import runs (the window keeps animating) must not become part of
  // the import's transaction: it waits in memory and is written when the import ends.
  TUse Use(*this, false);
  // Comes after Use, since opening the file refreshes FCurrentSession.
  if (Solve.Session.empty()) Solve.Session = FCurrentSession;
  if (FDb && !FImporting) {
    try {
      TSqlTransaction Transaction(*FDb);
      // Solve gets this id only after the commit. If anything fails before that, control falls
      // through to the code below and the solve becomes a pending one.
      const int64_t Id = Insert(Solve);
      Transaction.Commit();
      FProblem.clear();
      Solve.Id = Id;
      return true;
    } catch (const ESqliteError& E) {
      Fail(E);
    }
  }
  Solve.Id = FNextPendingId--;
  FPending.push_back(Solve);
  SavePending();
  return false;
}

int32_t TSolveStore::FlushPending() {
  // An unusable file is tried again even with nothing pending, so that reads can use it once more.
  // During an import the pending solves have to wait, or they would fall into its transaction.
  if ((FUsable && FPending.empty()) || FImporting) return 0;
  TUse Use(*this, true);
  if (!FDb || FPending.empty()) return 0;
  try {
    // One transaction for the whole list, and FPending is cleared only after the commit: if the
    // third of three solves fails, all three stay pending. Once written they have new ids from the
    // database, and their negative ones no longer find anything.
    TSqlTransaction Transaction(*FDb);
    for (const TSolve& Solve : FPending) Insert(Solve);
    Transaction.Commit();
  } catch (const ESqliteError& E) {
    Fail(E);
    return 0;
  }
  FProblem.clear();
  const auto Written = static_cast<int32_t>(FPending.size());
  FPending.clear();
  SavePending();
  FMessage = FFileName + ": usable again; " +
             (Written == 1 ? std::string("1 solve") : std::to_string(Written) + " solves") +
             " kept in memory " + (Written == 1 ? "is" : "are") + " now written";
  return Written;
}

// Runs Body in a transaction and returns its result after the commit. An SQLite error marks the
// file unusable and is raised again as EQuorvexError with the problem's text. Other exceptions,
// such as the one from NoSolve, pass through: they too undo the transaction, but the file stays
// usable.
template <class TBody>
auto TSolveStore::Change(TBody Body) {
  // A change made during an import, from its Progress callback for example, would need a second
  // transaction on the same connection. Import's own call passes because it raises the flag inside
  // Body.
  if (FImporting) throw EQuorvexError(FFileName + ": busy with an import; try again when it has ended");
  TUse Use(*this, true);
  if (!FDb) throw EQuorvexError(FProblem);
  TSqlite& File = *FDb;
  try {
    TSqlTransaction Transaction(File);
    // A void Body has no result to hold across the commit, hence the two branches.
    if constexpr (std::is_void_v<decltype(Body())>) {
      Body();
      Transaction.Commit();
      FProblem.clear();
    } else {
      auto Result = Body();
      Transaction.Commit();
      FProblem.clear();
      return Result;
    }
  } catch (const ESqliteError& E) {
    Fail(E);
    throw EQuorvexError(FProblem);
  }
}

// --- Reads ---

namespace {

TSolve SolveOfRow(const TSqlStatement& Row) {
  TSolve S;
  S.Id = Row.Int(0);
  S.Puzzle = Row.Text(1);
  S.PuzzleFile = Row.Text(2);
  S.DefinitionHash = Row.Text(3);
  S.Scramble = Row.Text(4);
  S.TimeMs = Row.Int(5);
  S.Penalty = PenaltyFromCode(Row.Int(6));
  S.MoveCount = static_cast<int32_t>(Row.Int(7));
  S.Date = Row.Text(8);
  S.Session = Row.Text(9);
  S.Assisted = Row.Int(10) != 0;
  return S;
}

}  // namespace

// Lists the stored solves by id, then the pending ones in the order they were added.
std::vector<TSolve> TSolveStore::Solves(const TSolveFilter& Filter, bool WithMoves) {
  std::vector<TSolve> Out;
  // Held through the loop below, so Moves() shares this connection instead of opening the file
  // once per solve.
  TUse Use(*this, false);
  if (FDb) {
    try {
      TSqlStatement Select(FDb->Handle(), kSelectSolves);
      Select.Bind(1, Filter.Puzzle).Bind(2, Filter.Session);
      while (Select.Step()) Out.push_back(SolveOfRow(Select));
    } catch (const ESqliteError& E) {
      Fail(E);
      // Rows read before the error are dropped; a partial list would look like a complete one.
      Out.clear();
    }
  }
  // Moves() leaves the file itself on a failure.
  if (WithMoves)
    for (TSolve& S : Out) S.Moves = Moves(S.Id);
  for (const TSolve& P : FPending) {
    if (!Matches(P, Filter)) continue;
    Out.push_back(P);
    if (!WithMoves) Out.back().Moves.clear();
  }
  return Out;
}

// Leaves out assisted solves, in the file and in memory alike, so it can return fewer entries than
// Solves() for the same filter.
std::vector<TResultMs> TSolveStore::Results(const TSolveFilter& Filter) {
  std::vector<TResultMs> Out;
  TUse Use(*this, false);
  if (FDb) {
    try {
      TSqlStatement Select(FDb->Handle(), R"(
        SELECT s.time_ms, s.penalty FROM solves s JOIN sessions n ON n.id = s.session_id
        WHERE (?1 = '' OR s.puzzle = ?1) AND (?2 = '' OR n.name = ?2) AND s.assisted = 0
        ORDER BY s.id)");
      Select.Bind(1, Filter.Puzzle).Bind(2, Filter.Session);
      while (Select.Step()) Out.push_back(ResultOf(Select.Int(0), PenaltyFromCode(Select.Int(1))));
    } catch (const ESqliteError& E) {
      Fail(E);
      Out.clear();
    }
  }
  for (const TSolve& P : FPending)
    if (Matches(P, Filter) && !P.Assisted) Out.push_back(ResultOf(P));
  return Out;
}

std::vector<TTimedMove> TSolveStore::Moves(int64_t SolveId) {
  // Pending solves need no connection. An id that is not found gives an empty list here, not an
  // exception as in SetPenalty.
  if (SolveId < 0) {
    const TSolve* P = FindPending(SolveId);
    return P ? P->Moves : std::vector<TTimedMove>{};
  }
  std::vector<TTimedMove> Out;
  TUse Use(*this, false);
  if (!FDb) return Out;
  try {
    TSqlStatement Select(FDb->Handle(), "SELECT move, at_ms, kind FROM moves WHERE solve_id = ?1 ORDER BY seq");
    Select.Bind(1, SolveId);
    while (Select.Step())
      Out.push_back({Select.Text(0), Select.IntOrNull(1).value_or(kNoTime), static_cast<TMoveKind>(Select.Int(2))});
  } catch (const ESqliteError& E) {
    Fail(E);
    Out.clear();
  }
  return Out;
}

std::vector<std::string> TSolveStore::PuzzleNames(const std::string& Session) {
  std::vector<std::string> Names;
  TUse Use(*this, false);
  if (FDb) {
    try {
      TSqlStatement Select(FDb->Handle(), R"(
        SELECT DISTINCT s.puzzle FROM solves s JOIN sessions n ON n.id = s.session_id
        WHERE ?1 = '' OR n.name = ?1)");
      Select.Bind(1, Session);
      while (Select.Step()) Names.push_back(Select.Text(0));
    } catch (const ESqliteError& E) {
      Fail(E);
      Names.clear();
    }
  }
  for (const TSolve& P : FPending)
    if (Session.empty() || P.Session == Session) Names.push_back(P.Puzzle);
  // std::unique removes just neighbouring duplicates, so the sort must come first. A puzzle can
  // come from the file and again from each pending solve.
  std::sort(Names.begin(), Names.end());
  Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
  return Names;
}

std::vector<TSessionInfo> TSolveStore::Sessions() {
  TUse Use(*this, false);
  // Starts with the current session, so it is listed even when the file cannot be read. The map
  // also orders the result by name.
  std::map<std::string, int32_t> Counts{{FCurrentSession, 0}};
  if (FDb) {
    try {
      // The LEFT JOIN keeps sessions without solves, and count(s.id) skips the NULL they produce,
      // giving 0 where count(*) would give 1.
      TSqlStatement Select(FDb->Handle(), R"(
        SELECT n.name, count(s.id) FROM sessions n LEFT JOIN solves s ON s.session_id = n.id GROUP BY n.id)");
      while (Select.Step()) Counts[Select.Text(0)] += static_cast<int32_t>(Select.Int(1));
    } catch (const ESqliteError& E) {
      Fail(E);
    }
  }
  for (const TSolve& P : FPending) ++Counts[P.Session];
  std::vector<TSessionInfo> Out;
  for (const auto& [Name, Count] : Counts) Out.push_back({Name, Count});
  return Out;
}

// --- Changes of solves ---

TSolve* TSolveStore::FindPending(int64_t Id) {
  const auto It = std::find_if(FPending.begin(), FPending.end(), [Id](const TSolve& S) { return S.Id == Id; });
  return It == FPending.end() ? nullptr : &*It;
}

namespace {

[[noreturn]] void NoSolve(int64_t Id) { throw EQuorvexError("no solve with id " + std::to_string(Id)); }

}  // namespace

void TSolveStore::SetPenalty(int64_t SolveId, TPenalty Penalty) {
  // A pending solve is changed in memory and in its CSV file, which works while the database is
  // unusable.
  if (SolveId < 0) {
    TSolve* P = FindPending(SolveId);
    if (!P) NoSolve(SolveId);
    P->Penalty = Penalty;
    SavePending();
    return;
  }
  Change([&] {
    TSqlStatement(FDb->Handle(), "UPDATE solves SET penalty = ?2 WHERE id = ?1")
        .Bind(1, SolveId)
        .Bind(2, PenaltyCode(Penalty))
        .Run();
    // An UPDATE that matches no row is not an error to SQLite; the number of changed rows is what
    // reveals an unknown id.
    if (FDb->Changes() == 0) NoSolve(SolveId);
  });
}

void TSolveStore::DeleteSolve(int64_t SolveId) {
  if (SolveId < 0) {
    if (!FindPending(SolveId)) NoSolve(SolveId);
    std::erase_if(FPending, [SolveId](const TSolve& S) { return S.Id == SolveId; });
    SavePending();
    return;
  }
  Change([&] {
    // The solve's rows in moves go with it through ON DELETE CASCADE.
    TSqlStatement(FDb->Handle(), "DELETE FROM solves WHERE id = ?1").Bind(1, SolveId).Run();
    if (FDb->Changes() == 0) NoSolve(SolveId);
  });
}

// Feeds the list to the callback overload, one copy at a time. No Progress is passed, so this form
// cannot be cancelled.
TImportResult TSolveStore::Import(const std::vector<TSolve>& Solves) {
  size_t Next = 0;
  return Import([&](TSolve& S) {
    if (Next == Solves.size()) return false;
    S = Solves[Next++];
    return true;
  });
}

namespace {

// Not derived from the error classes, so it passes Change's handler without marking the file
// unusable.
struct TImportCancelled {};

// Keeps the flag raised for its own lifetime and lowers it on an exception too. A flag left raised
// would make Change refuse all further work and AddSolve hold every solve in memory.
class TImporting {
 public:
  explicit TImporting(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TImporting() { FFlag = false; }
  TImporting(const TImporting&) = delete;
  TImporting& operator=(const TImporting&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

TImportResult TSolveStore::Import(const std::function<bool(TSolve&)>& Next, const std::function<bool()>& Progress) {
  constexpr int32_t kBatch = 1000;
  // Outlives Change, so the flush after the import can use the same connection.
  TUse Use(*this, true);
  TImportResult Result;
  try {
    Result = Change([&] {
      const TImporting Importing(FImporting);
      TImportResult R;
      // A solve counts as known when date, puzzle, session, time and scramble all agree; penalty
      // and moves are not compared. The query also sees rows added earlier in this transaction, so
      // a solve that occurs twice in the source gives Added 1 and Skipped 1.
      TSqlStatement Exists(FDb->Handle(), R"(
        SELECT 1 FROM solves s JOIN sessions n ON n.id = s.session_id
        WHERE s.date = ?1 AND s.puzzle = ?2 AND n.name = ?3 AND s.time_ms = ?4 AND s.scramble = ?5 LIMIT 1)");
      // The same object goes to each call of Next, which must therefore set all fields itself:
      // what it leaves alone still holds the previous solve's value.
      TSolve S;
      for (int32_t InBatch = 0; Next(S);) {
        if (S.Session.empty()) S.Session = FCurrentSession;
        Exists.Bind(1, S.Date).Bind(2, S.Puzzle).Bind(3, S.Session).Bind(4, S.TimeMs).Bind(5, S.Scramble);
        const bool Known = Exists.Step();
        Exists.Reset();
        if (Known) {
          ++R.Skipped;
        } else {
          Insert(S);
          ++R.Added;
        }
        // Skipped solves count as well: 2500 solves call Progress after 1000 and after 2000, with
        // no call for the last 500.
        if (++InBatch == kBatch) {
          InBatch = 0;
          if (Progress && !Progress()) {
            // Thrown through Change's transaction, which rolls everything back.
            throw TImportCancelled();
          }
        }
      }
      return R;
    });
  } catch (const TImportCancelled&) {
    // The rollback removed what had been added, so the counts go back to zero as well.
    Result = {};
    Result.Cancelled = true;
  } catch (const EQuorvexError&) {
    // Solves finished during the import are still waiting. Change has unwound by now and lowered
    // FImporting, without which FlushPending would return at once.
    if (!FPending.empty()) FlushPending();
    throw;
  }
  if (!FPending.empty()) FlushPending();
  return Result;
}

// --- Sessions ---

void TSolveStore::CheckName(const std::string& Name) const {
  if (const std::string Problem = SessionNameProblem(Name); !Problem.empty()) throw EQuorvexError(Problem);
}

namespace {

[[noreturn]] void NoSession(const std::string& Name) {
  throw EQuorvexError("there is no session named \"" + Name + "\"");
}

[[noreturn]] void SessionExists(const std::string& Name) {
  throw EQuorvexError("a session named \"" + Name + "\" already exists");
}

}  // namespace

void TSolveStore::NewSession(const std::string& Name) {
  CheckName(Name);
  Change([&] {
    // Checked first because EnsureSession would quietly accept an existing name.
    if (SessionId(Name)) SessionExists(Name);
    WriteCurrentSession(EnsureSession(Name));
  });
  // Reached only after the commit, as Change throws on failure; the member keeps its old value
  // then.
  FCurrentSession = Name;
}

void TSolveStore::RenameSession(const std::string& Name, const std::string& NewName) {
  CheckName(NewName);
  Change([&] {
    const int64_t Id = SessionId(Name);
    if (!Id) NoSession(Name);
    // Renaming a session to its own name is allowed and must not be taken for a clash with itself.
    if (NewName != Name && SessionId(NewName)) SessionExists(NewName);
    TSqlStatement(FDb->Handle(), "UPDATE sessions SET name = ?2 WHERE id = ?1").Bind(1, Id).Bind(2, NewName).Run();
  });
  // Pending solves refer to their session by name. Left with the old one, they would bring that
  // session back through EnsureSession at the next flush. The state table stores the id and needs
  // no change.
  for (TSolve& P : FPending)
    if (P.Session == Name) P.Session = NewName;
  SavePending();
  if (FCurrentSession == Name) FCurrentSession = NewName;
}

void TSolveStore::SwitchSession(const std::string& Name) {
  Change([&] {
    const int64_t Id = SessionId(Name);
    if (!Id) NoSession(Name);
    WriteCurrentSession(Id);
  });
  FCurrentSession = Name;
}

void TSolveStore::DeleteSession(const std::string& Name) {
  std::string Current = FCurrentSession;
  Change([&] {
    const int64_t Id = SessionId(Name);
    if (!Id) NoSession(Name);
    // The cascade removes the session's solves and, through them, their moves.
    TSqlStatement(FDb->Handle(), "DELETE FROM sessions WHERE id = ?1").Bind(1, Id).Run();
    // Leaves the lambda only; Change still commits the deletion.
    if (Current != Name) return;
    // Runs after the DELETE, so the removed session cannot be picked. If it was the last one, the
    // default session is created, even when that is the name just deleted.
    TSqlStatement First(FDb->Handle(), "SELECT name FROM sessions ORDER BY id LIMIT 1");
    Current = First.Step() ? First.Text(0) : kDefaultSession;
    WriteCurrentSession(EnsureSession(Current));
  });
  // Otherwise the next flush would create the deleted session again for these solves.
  std::erase_if(FPending, [&Name](const TSolve& S) { return S.Session == Name; });
  SavePending();
  FCurrentSession = Current;
}
