// TSolveStore: the record of every solve, in one SQLite file shared by the window and
// quorvex-cli ("solves.db" in the writable folder). The file is in WAL mode and every write is
// one transaction that waits for another program's lock (the busy timeout), so two programs
// writing at once lose nothing. The file is open only for the span of each read or change, never
// in between: a lock held across them could be lost without a word (see TUse in the source).
//
// The program must go on playing whatever happens to the file. When it cannot be opened or
// written (damaged, locked for longer than the timeout, written by a newer version, read-only,
// a full disk), the store keeps new solves in memory, gives one message for the user
// (TakeMessage) and writes them when FlushPending finds the file usable again; the destructor
// tries once more. Solves kept in memory have negative ids, so they can be given a penalty or
// deleted like the others. So that a crash meanwhile does not lose them, they are also written
// whole, after every change, to a pending file (the full CSV form, uSolveCsv) when the caller
// names one; the next store opened with that name takes them back and writes them as soon as
// the database is usable, then removes the file. Each copy of the program needs its own pending
// file: the window names one per instance slot.
//
// Reads never raise: while the file is unusable they give the solves kept in memory. Changes to
// sessions and stored solves raise EQuorvexError with a message for people (the file and the
// problem, or what is wrong with the name given).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/uSolve.h"

class TSqlite;

// Where the program and quorvex-cli keep their solves: "solves.db" in the writable folder of
// the program folder (TLibrary::WritableDir).
std::string DefaultSolveDatabase();

// Empty fields match anything.
struct TSolveFilter {
  std::string Puzzle;
  std::string Session;
};

struct TSessionInfo {
  std::string Name;
  int32_t Solves = 0;

  bool operator==(const TSessionInfo&) const = default;
};

struct TStoreOptions {
  // How long a write waits for another program's lock.
  int BusyTimeoutMs = 5000;
  // Create the file when it does not exist (the window); quorvex-cli lists only existing files.
  bool Create = true;
  // Where solves kept in memory are kept across a crash ("" for nowhere).
  std::string PendingFile;
};

struct TImportResult {
  int32_t Added = 0;
  int32_t Skipped = 0;  // already in the database: same date, puzzle, session, time and scramble
  bool Cancelled = false;  // stopped by the caller: nothing was added
};

class TSolveStore {
 public:
  static constexpr const char* kDefaultSession = "Default";

  explicit TSolveStore(std::string FileName, TStoreOptions Options = {});
  ~TSolveStore();
  TSolveStore(const TSolveStore&) = delete;
  TSolveStore& operator=(const TSolveStore&) = delete;

  const std::string& FileName() const { return FFileName; }
  // Whether the file is usable; false while solves are kept in memory.
  bool IsOpen() const { return FUsable; }
  // Why the file is not in use ("" when it is): "<file>: <problem>; ...".
  const std::string& Problem() const { return FProblem; }
  // A message for the user once per change: the file became unusable, or kept solves were
  // written. "" when there is nothing new.
  std::string TakeMessage();

  // --- Solves ---

  // Stores the solve in its Session (the current one when empty), dated now when Date is empty,
  // and sets its Id. When the file cannot be written it is kept in memory (a negative Id) and
  // false returned; nothing raises.
  bool AddSolve(TSolve& Solve);
  size_t PendingCount() const { return FPending.size(); }
  // Opens the file again when it is not in use and writes the solves kept in memory, all or
  // none; the number written.
  int32_t FlushPending();

  // Oldest first, the solves kept in memory last. Moves are read only when asked for.
  std::vector<TSolve> Solves(const TSolveFilter& Filter = {}, bool WithMoves = false);
  // The results of Solves, for the statistics.
  std::vector<TResultMs> Results(const TSolveFilter& Filter = {});
  std::vector<TTimedMove> Moves(int64_t SolveId);
  // The puzzles of a session (all sessions when empty) that have solves, sorted.
  std::vector<std::string> PuzzleNames(const std::string& Session = "");
  // Raise "no solve with id N" for an unknown id.
  void SetPenalty(int64_t SolveId, TPenalty Penalty);
  void DeleteSolve(int64_t SolveId);
  // Adds solves read from elsewhere (CSV) in one transaction, skipping those already stored;
  // raises when the file is not in use.
  TImportResult Import(const std::vector<TSolve>& Solves);
  // The same with the solves taken one at a time from Next until it returns false, so a file of
  // any size is imported in little memory. They are written in batches inside the one
  // transaction; after each batch Progress (when given) is called, and when it returns false the
  // import stops with nothing added (Cancelled). An error raised by Next adds nothing either.
  TImportResult Import(const std::function<bool(TSolve&)>& Next, const std::function<bool()>& Progress = {});

  // --- Sessions ---

  // Sorted by name. At least the current session.
  std::vector<TSessionInfo> Sessions();
  const std::string& CurrentSession() const { return FCurrentSession; }
  // Creates the session and makes it current.
  void NewSession(const std::string& Name);
  void RenameSession(const std::string& Name, const std::string& NewName);
  void SwitchSession(const std::string& Name);
  // Deletes the session with its solves. When it was current, the first other session becomes
  // current, or a new "Default" when none is left.
  void DeleteSession(const std::string& Name);

 private:
  class TUse;
  void Open();
  // The pending file: read back at the start, rewritten (or removed) after every change.
  void LoadPending();
  void SavePending();
  // Leaves the file after a failure; the first failure gives the message.
  void Fail(const std::exception& Error);
  // Runs a change on the file: a database failure leaves the file (Fail) and raises Problem().
  template <class TBody>
  auto Change(TBody Body);
  void ReadCurrentSession();
  void WriteCurrentSession(int64_t SessionId);
  int64_t SessionId(const std::string& Name);
  int64_t EnsureSession(const std::string& Name);
  int64_t Insert(const TSolve& Solve);
  TSolve* FindPending(int64_t Id);
  void CheckName(const std::string& Name) const;

  std::string FFileName;
  TStoreOptions FOptions;
  // The connection of the operation under way (TUse); null between operations.
  std::unique_ptr<TSqlite> FDb;
  bool FUsable = false;
  // An import's transaction is open: other changes wait (solves in memory) or are refused.
  bool FImporting = false;
  std::vector<TSolve> FPending;
  int64_t FNextPendingId = -1;
  std::string FCurrentSession = kDefaultSession;
  std::string FProblem;
  std::string FMessage;
};
