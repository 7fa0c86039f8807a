/*
 * Wraps SQLite handles in objects that release them, and turns failing result codes into
 * ESqliteError. A statement is prepared in its constructor, then bound, stepped and perhaps reset
 * for another round. A transaction holds the write lock from construction until Commit or its
 * destructor ends it.
 */
#include "records/uSqlite.h"

#include <sqlite3.h>

namespace {

[[noreturn]] void Raise(sqlite3* Db, int Code) {
  const char* Message = Db ? sqlite3_errmsg(Db) : sqlite3_errstr(Code);
  // The low byte is the primary code, so extended codes compare equal to it: SQLITE_BUSY_SNAPSHOT,
  // 517, becomes 5, SQLITE_BUSY.
  throw ESqliteError(Code & 0xff, Message ? Message : sqlite3_errstr(Code));
}

}  // namespace

TSqlStatement::TSqlStatement(sqlite3* Db, const char* Sql) : FDb(Db) {
  // When this raises, the destructor does not run; nothing leaks because SQLite leaves FStmt null
  // on failure.
  const int Rc = sqlite3_prepare_v2(Db, Sql, -1, &FStmt, nullptr);
  if (Rc != SQLITE_OK) Raise(Db, Rc);
}

TSqlStatement::~TSqlStatement() { sqlite3_finalize(FStmt); }

void TSqlStatement::Fail(int Code) const { Raise(FDb, Code); }

TSqlStatement& TSqlStatement::Bind(int Index, int64_t Value) {
  if (const int Rc = sqlite3_bind_int64(FStmt, Index, Value); Rc != SQLITE_OK) Fail(Rc);
  return *this;
}

TSqlStatement& TSqlStatement::Bind(int Index, const std::string& Value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so Value may be a temporary that is gone
  // before Step.
  const int Rc = sqlite3_bind_text64(FStmt, Index, Value.data(), Value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (Rc != SQLITE_OK) Fail(Rc);
  return *this;
}

TSqlStatement& TSqlStatement::BindNull(int Index) {
  if (const int Rc = sqlite3_bind_null(FStmt, Index); Rc != SQLITE_OK) Fail(Rc);
  return *this;
}

bool TSqlStatement::Step() {
  const int Rc = sqlite3_step(FStmt);
  if (Rc == SQLITE_ROW) return true;
  if (Rc == SQLITE_DONE) return false;
  // The statement keeps its error until reset; take the message before.
  Fail(Rc);
}

void TSqlStatement::Run() {
  while (Step()) {
  }
}

void TSqlStatement::Reset() {
  sqlite3_reset(FStmt);
  // A reset alone keeps the old values. Clearing them makes a parameter that is not bound again
  // NULL, not a leftover from the previous row.
  sqlite3_clear_bindings(FStmt);
}

int64_t TSqlStatement::Int(int Column) const { return sqlite3_column_int64(FStmt, Column); }

std::optional<int64_t> TSqlStatement::IntOrNull(int Column) const {
  if (sqlite3_column_type(FStmt, Column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(FStmt, Column);
}

std::string TSqlStatement::Text(int Column) const {
  const auto* Bytes = sqlite3_column_text(FStmt, Column);
  // The size must be asked for after the text: sqlite3_column_text may convert the value, and the
  // count then belongs to the converted bytes. NULL reads as an empty string.
  const int Size = sqlite3_column_bytes(FStmt, Column);
  return Bytes ? std::string(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(Size)) : std::string();
}

TSqlite::TSqlite(const std::string& FileName, bool Create) {
  const int Flags = SQLITE_OPEN_READWRITE | (Create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int Rc = sqlite3_open_v2(FileName.c_str(), &FDb, Flags, nullptr);
  if (Rc != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails. The message is copied before the
    // close frees it, and the close is needed here because a throwing constructor gets no
    // destructor call.
    const std::string Message = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(Rc);
    sqlite3_close(FDb);
    FDb = nullptr;
    throw ESqliteError(Rc & 0xff, Message);
  }
  sqlite3_extended_result_codes(FDb, 0);
}

// close_v2: a statement still alive (a failure in the middle of a read) closes the connection
// when it is finalized, instead of keeping it open for ever.
TSqlite::~TSqlite() { sqlite3_close_v2(FDb); }

void TSqlite::Exec(const char* Sql) {
  char* Error = nullptr;
  const int Rc = sqlite3_exec(FDb, Sql, nullptr, nullptr, &Error);
  if (Rc == SQLITE_OK) return;
  const std::string Message = Error ? Error : sqlite3_errstr(Rc);
  sqlite3_free(Error);
  throw ESqliteError(Rc & 0xff, Message);
}

int64_t TSqlite::LastInsertId() const { return sqlite3_last_insert_rowid(FDb); }

int64_t TSqlite::Changes() const { return sqlite3_changes64(FDb); }

void TSqlite::SetBusyTimeout(int Ms) { sqlite3_busy_timeout(FDb, Ms); }

int64_t TSqlite::UserVersion() {
  TSqlStatement S(FDb, "PRAGMA user_version");
  return S.Step() ? S.Int(0) : 0;
}

// If BEGIN fails, for example on a lock held past the timeout, the constructor raises and no
// ROLLBACK is tried.
TSqlTransaction::TSqlTransaction(TSqlite& Db) : FDb(Db) { FDb.Exec("BEGIN IMMEDIATE"); }

TSqlTransaction::~TSqlTransaction() {
  if (!FOpen) return;
  try {
    FDb.Exec("ROLLBACK");
  } catch (const ESqliteError&) {
    // A failed statement may have rolled the transaction back already.
  }
}

void TSqlTransaction::Commit() {
  FDb.Exec("COMMIT");
  // Reached only when COMMIT succeeded. After a failed one FOpen is still true, so the destructor
  // rolls back.
  FOpen = false;
}
