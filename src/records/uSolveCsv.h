// The CSV form of the solve records, read and written by quorvex-cli solves import / export:
//
//   date,puzzle,session,time_ms,penalty,moves,scramble,solution
//   2024-05-01T12:34:56Z,Kestra's cube 3x3x3,Default,12345,,42,"R U R' U'","U R U' R'"
//
// One header row exactly as above, then one row per solve. Fields holding a comma, a quote or
// a line break are quoted, a quote inside doubled (RFC 4180). time_ms is the time without the
// penalty; penalty is empty, "+2" or "DNF"; moves the move count; the solution is the moves'
// notation separated by blanks (their time stamps are not part of the CSV). Lines may end in
// CRLF; blank lines and a leading UTF-8 byte-order mark are skipped.
#pragma once

#include <string>
#include <vector>

#include "records/uSolve.h"

inline constexpr const char* kSolvesCsvHeader = "date,puzzle,session,time_ms,penalty,moves,scramble,solution";
// The full form keeps all of a solve: five more columns, the file and hash of the definition, the
// moves' time stamps (milliseconds or "?", blank-separated) and kinds (one letter a move: t turn,
// r rotation, u undo), and "1" for a solve made with the program's help. The store keeps the
// solves it could not write in this form. The full form of earlier versions, without the last
// column, is read as well.
inline constexpr const char* kSolvesFullCsvHeader =
    "date,puzzle,session,time_ms,penalty,moves,scramble,solution,puzzle_file,definition_hash,move_times,move_kinds,"
    "assisted";
inline constexpr const char* kSolvesFullCsvHeaderWithoutAssisted =
    "date,puzzle,session,time_ms,penalty,moves,scramble,solution,puzzle_file,definition_hash,move_times,move_kinds";

// The plain form is the record of timed solves: solves made with the program's help are left out.
std::string WriteSolvesCsv(const std::vector<TSolve>& Solves, bool Full = false);
// Either form, by its header. Every row or none: the first bad row raises EQuorvexError
// "<FileName>:<line>: <problem>", the line being where the row starts. Rows with an empty
// session are for the caller's current one.
std::vector<TSolve> ReadSolvesCsv(const std::string& Text, const std::string& FileName);
