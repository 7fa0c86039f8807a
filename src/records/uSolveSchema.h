// The solve database's schema, all of it in this module (see docs/records.md for the tables).
// The version is PRAGMA user_version; each step from one version to the next is one function,
// and opening a database runs the steps it lacks, all in one write transaction, so a program
// that opens an older file brings it up to date whole or not at all, and two programs opening a
// new file at once migrate it once.
//
// Versions: 0 an empty file; 1 the first release, one table of solves with the solution as one
// text and the penalty as a text; 2 sessions, moves with their time stamps, the hash of the
// definition, the move count; 3 solves made with the program's help (column assisted).
#pragma once

#include <cstdint>
#include <string>

#include "geometry/uErrors.h"

class TSqlite;

inline constexpr int64_t kSchemaVersion = 3;

// The file was written by a newer program: its schema is unknown here and it is left untouched.
class ESchemaTooNew : public EQuorvexError {
 public:
  explicit ESchemaTooNew(int64_t Version)
      : EQuorvexError("written by a newer version of Quorvex (schema " + std::to_string(Version) +
                      ", this one knows up to " + std::to_string(kSchemaVersion) + ")"),
        FVersion(Version) {}
  int64_t Version() const { return FVersion; }

 private:
  int64_t FVersion;
};

// Brings Db to kSchemaVersion. Raises ESqliteError, or ESchemaTooNew for a newer file.
void MigrateSchema(TSqlite& Db);

// Penalties as the schema stores them (column solves.penalty).
inline constexpr int64_t kPenaltyNone = 0, kPenaltyPlusTwo = 1, kPenaltyDnf = 2;
