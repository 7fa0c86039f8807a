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

#include <cstdint>
#include <istream>
#include <memory>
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
// What WriteSolvesCsv writes of Solves and what it leaves out, and the sentence that says so:
// "5 solves written to FILE; 1 assisted solve left out (...)".
struct TCsvExportCount {
  int64_t Written = 0;
  int64_t LeftOutAssisted = 0;
};
TCsvExportCount CountCsvExport(const std::vector<TSolve>& Solves, bool Full = false);
std::string CsvExportSummary(const TCsvExportCount& Count, const std::string& FileName);

// A row longer than this is refused: reading keeps one row at a time, and no solve needs more.
inline constexpr size_t kMaxCsvRowBytes = 16 * 1024 * 1024;

// Reads the solves of either form, by its header, one row at a time: the memory it takes is that
// of a piece of the file and of one row, whatever the size of the file. Each row is checked: a
// date (the spreadsheet form "2024-05-01 12:34:56" is read as UTC), names as the window takes
// them, a time from 1 ms (0 for a DNF) to 100 days, a move count, UTF-8 text without control characters. The
// first bad row raises EQuorvexError "<FileName>:<line>: <problem>", the line being where the row
// starts; so does a bad header, from the constructor. Rows with an empty session are for the
// caller's current one.
class TSolvesCsvReader {
 public:
  TSolvesCsvReader(std::istream& In, const std::string& FileName);
  ~TSolvesCsvReader();
  TSolvesCsvReader(const TSolvesCsvReader&) = delete;
  TSolvesCsvReader& operator=(const TSolvesCsvReader&) = delete;
  // The next solve; false at the end.
  bool Next(TSolve& Solve);
  // How far the reading is, in bytes of the file.
  uint64_t BytesRead() const;

  class TSplitter;

 private:
  std::unique_ptr<TSplitter> FSplitter;
  size_t FFields = 0;
};

// A CSV file opened for TSolvesCsvReader. Only a regular file is opened, and without waiting: a
// pipe or a device named by mistake is refused at once instead of blocking the reader.
class TCsvInputFile {
 public:
  TCsvInputFile();
  ~TCsvInputFile();
  TCsvInputFile(const TCsvInputFile&) = delete;
  TCsvInputFile& operator=(const TCsvInputFile&) = delete;
  // 0, or the reason as ReadWholeFile gives it (EISDIR, EINVAL for what is not a regular file,
  // the system's reason); FileErrorText makes it a text.
  int Open(const std::string& FileName);
  std::istream& Stream() { return FStream; }
  // The size when opened, for progress.
  uint64_t Size() const { return FSize; }

 private:
  class TBuffer;
  std::unique_ptr<TBuffer> FBuffer;
  std::istream FStream;
  uint64_t FSize = 0;
};

// All the rows of Text, or none (TSolvesCsvReader's rules).
std::vector<TSolve> ReadSolvesCsv(const std::string& Text, const std::string& FileName);
