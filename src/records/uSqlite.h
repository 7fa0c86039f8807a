// The records' one door to the SQLite C library: a connection, prepared statements with bound
// parameters, and a write transaction. Every failure raises ESqliteError with SQLite's primary
// result code and message, so the store can tell a busy or damaged file from a mistake of ours.
// SQL text given here is always a constant of the program; values reach it only through Bind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "geometry/uErrors.h"

struct sqlite3;
struct sqlite3_stmt;

class ESqliteError : public EQuorvexError {
 public:
  ESqliteError(int Code, const std::string& Message) : EQuorvexError(Message), FCode(Code) {}
  // The primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...).
  int Code() const { return FCode; }

 private:
  int FCode;
};

class TSqlStatement {
 public:
  TSqlStatement(sqlite3* Db, const char* Sql);
  ~TSqlStatement();
  TSqlStatement(const TSqlStatement&) = delete;
  TSqlStatement& operator=(const TSqlStatement&) = delete;

  // Parameters count from 1, as in the SQL ("?1").
  TSqlStatement& Bind(int Index, int64_t Value);
  TSqlStatement& Bind(int Index, const std::string& Value);
  TSqlStatement& BindNull(int Index);
  // True while a row is ready; false when done.
  bool Step();
  // Steps a statement that returns no rows.
  void Run();
  // Ready for new bindings and another run.
  void Reset();

  int64_t Int(int Column) const;
  std::optional<int64_t> IntOrNull(int Column) const;
  std::string Text(int Column) const;

 private:
  [[noreturn]] void Fail(int Code) const;
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

class TSqlite {
 public:
  // Opens (creating it when Create) the database file. Raises ESqliteError.
  TSqlite(const std::string& FileName, bool Create);
  ~TSqlite();
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;

  // Runs constant SQL without parameters (schema steps, pragmas).
  void Exec(const char* Sql);
  sqlite3* Handle() const { return FDb; }
  int64_t LastInsertId() const;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int64_t Changes() const;
  // How long a statement waits for another connection's lock before it fails with SQLITE_BUSY.
  void SetBusyTimeout(int Ms);
  int64_t UserVersion();

 private:
  sqlite3* FDb = nullptr;
};

// BEGIN IMMEDIATE: the write lock is taken at the start, so a transaction that read first never
// has to give up halfway for another writer. Rolled back unless committed.
class TSqlTransaction {
 public:
  explicit TSqlTransaction(TSqlite& Db);
  ~TSqlTransaction();
  TSqlTransaction(const TSqlTransaction&) = delete;
  TSqlTransaction& operator=(const TSqlTransaction&) = delete;
  void Commit();

 private:
  TSqlite& FDb;
  bool FOpen = true;
};
