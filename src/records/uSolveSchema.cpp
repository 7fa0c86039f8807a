/*
 * Creates the tables of a solve database and brings older files up to date. MigrateSchema compares
 * the file's user_version with kSchemaVersion and, when the file is behind, runs the entries of
 * kSteps from that version upward. The steps begin no transaction of their own: they rely on the
 * one MigrateSchema holds, and each ends by setting the new user_version, so tables and version
 * number are committed together.
 */
#include "records/uSolveSchema.h"

#include <iterator>

#include "records/uSolve.h"
#include "records/uSqlite.h"

namespace {

void From0To1(TSqlite& Db) {
  Db.Exec(R"(
    CREATE TABLE solves (
      id          INTEGER PRIMARY KEY,
      puzzle      TEXT NOT NULL,
      puzzle_file TEXT NOT NULL,
      scramble    TEXT NOT NULL,
      solution    TEXT NOT NULL,
      time_ms     INTEGER NOT NULL,
      penalty     TEXT NOT NULL,
      date        TEXT NOT NULL
    );
    PRAGMA user_version = 1;
  )");
}

// The solution texts of version 1 become one move row each, their times unknown.
void CopyVersion1Moves(TSqlite& Db) {
  TSqlStatement Read(Db.Handle(), "SELECT id, solution FROM solves_v1 ORDER BY id");
  TSqlStatement Insert(Db.Handle(), "INSERT INTO moves (solve_id, seq, at_ms, kind, move) VALUES (?1, ?2, NULL, 0, ?3)");
  TSqlStatement Count(Db.Handle(), "UPDATE solves SET move_count = ?2 WHERE id = ?1");
  while (Read.Step()) {
    const int64_t Id = Read.Int(0);
    const std::vector<TTimedMove> Moves = SplitSolution(Read.Text(1));
    // A solution that splits into three moves gives rows with seq 0, 1 and 2 and a move_count of
    // 3; an empty list gives no rows and a count of 0.
    for (size_t i = 0; i < Moves.size(); ++i) {
      Insert.Bind(1, Id).Bind(2, static_cast<int64_t>(i)).Bind(3, Moves[i].Text).Run();
      Insert.Reset();
    }
    Count.Bind(1, Id).Bind(2, static_cast<int64_t>(Moves.size())).Run();
    Count.Reset();
  }
}

void From1To2(TSqlite& Db) {
  // The old table is renamed first because the new one takes its name. Rows keep their ids, which
  // lets CopyVersion1Moves match them up again, and all go to session 1. The penalty text '+2'
  // becomes 1, 'DNF' 2 and any other text 0, the values of the kPenalty constants.
  Db.Exec(R"(
    ALTER TABLE solves RENAME TO solves_v1;
    CREATE TABLE sessions (
      id   INTEGER PRIMARY KEY,
      name TEXT NOT NULL UNIQUE
    );
    CREATE TABLE solves (
      id              INTEGER PRIMARY KEY,
      session_id      INTEGER NOT NULL REFERENCES sessions (id) ON DELETE CASCADE,
      puzzle          TEXT NOT NULL,
      puzzle_file     TEXT NOT NULL,
      definition_hash TEXT NOT NULL,
      scramble        TEXT NOT NULL,
      time_ms         INTEGER NOT NULL,
      penalty         INTEGER NOT NULL,
      move_count      INTEGER NOT NULL,
      date            TEXT NOT NULL
    );
    CREATE TABLE moves (
      solve_id INTEGER NOT NULL REFERENCES solves (id) ON DELETE CASCADE,
      seq      INTEGER NOT NULL,
      at_ms    INTEGER,
      kind     INTEGER NOT NULL,
      move     TEXT NOT NULL,
      PRIMARY KEY (solve_id, seq)
    ) WITHOUT ROWID;
    CREATE TABLE state (
      key   TEXT PRIMARY KEY,
      value
    );
    CREATE INDEX solves_by_session ON solves (session_id, puzzle, id);
    CREATE INDEX solves_by_date ON solves (date, time_ms);
    INSERT INTO sessions (id, name) VALUES (1, 'Default');
    INSERT INTO state (key, value) VALUES ('current_session', 1);
    INSERT INTO solves (id, session_id, puzzle, puzzle_file, definition_hash, scramble, time_ms, penalty,
                        move_count, date)
      SELECT id, 1, puzzle, puzzle_file, '', scramble, time_ms,
             CASE penalty WHEN '+2' THEN 1 WHEN 'DNF' THEN 2 ELSE 0 END, 0, date
      FROM solves_v1;
  )");
  // Has to run between the two scripts: it reads the texts from solves_v1, which the next one
  // drops, and its move rows refer to solves the first one inserted.
  CopyVersion1Moves(Db);
  Db.Exec(R"(
    DROP TABLE solves_v1;
    PRAGMA user_version = 2;
  )");
}

void From2To3(TSqlite& Db) {
  Db.Exec(R"(
    ALTER TABLE solves ADD COLUMN assisted INTEGER NOT NULL DEFAULT 0;
    PRAGMA user_version = 3;
  )");
}

// A file of version 0 is taken only when empty: a database of some other program is not ours to
// change.
void CheckEmpty(TSqlite& Db) {
  TSqlStatement Tables(Db.Handle(), "SELECT count(*) FROM sqlite_master");
  if (Tables.Step() && Tables.Int(0) > 0) throw EQuorvexError("not a database of solves (it holds other tables)");
}

using TStep = void (*)(TSqlite&);
// Steps[v] takes a database from version v to v + 1.
constexpr TStep kSteps[] = {From0To1, From1To2, From2To3};
// A raised kSchemaVersion without a matching step stops the build here; otherwise the loop in
// MigrateSchema would index past the end of kSteps.
static_assert(std::size(kSteps) == kSchemaVersion);

}  // namespace

namespace {

// Rejects versions outside 0 to kSchemaVersion, so a result below kSchemaVersion can index kSteps.
int64_t KnownVersion(TSqlite& Db) {
  const int64_t Version = Db.UserVersion();
  if (Version > kSchemaVersion) throw ESchemaTooNew(Version);
  if (Version < 0) throw EQuorvexError("not a database of solves (schema " + std::to_string(Version) + ")");
  return Version;
}

}  // namespace

void MigrateSchema(TSqlite& Db) {
  // Read without a lock first: the usual case, an up-to-date file, then takes no write lock.
  if (KnownVersion(Db) == kSchemaVersion) return;
  TSqlTransaction Transaction(Db);
  // Another program may have migrated the file between the read and the lock.
  int64_t Version = KnownVersion(Db);
  if (Version == 0) CheckEmpty(Db);
  // A file at version 1 runs From1To2 and then From2To3. An exception from a step skips the
  // Commit, and the file stays at its old version.
  for (; Version < kSchemaVersion; ++Version) kSteps[Version](Db);
  Transaction.Commit();
}
