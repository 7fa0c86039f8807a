/*
 * Writes solves as CSV and reads them back one row at a time. On reading, a splitter pulls 64 KB
 * pieces from the stream and cuts them into rows of fields; each row is then checked field by
 * field and built into a solve. The reader's constructor consumes the header row, which fixes the
 * number of fields a later row must have. The splitter holds only a reference to the stream, so
 * the stream, and the input file object behind it, must outlive the reader. Bad content raises
 * EQuorvexError with the line, while opening a file reports an error number.
 */
#include "records/uSolveCsv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include "geometry/uErrors.h"
#include "records/uSolveChecks.h"

namespace {

struct TRow {
  int Line = 0;  // where the row starts
  std::vector<std::string> Fields;
};

constexpr size_t kFieldCount = 8;
constexpr size_t kFullFieldCount = 13;
constexpr size_t kOldFullFieldCount = 12;
// The letter's index is the enum's value, and both writing and reading rely on it: a new kind
// needs its letter at the same place.
constexpr char kKindLetters[] = {'t', 'r', 'u'};  // by TMoveKind

// Plain fields go out unchanged; in others each inner quote is doubled, so a"b becomes "a""b".
std::string Quoted(const std::string& Field) {
  if (Field.find_first_of(",\"\r\n") == std::string::npos) return Field;
  std::string Out = "\"";
  for (char C : Field) {
    if (C == '"') Out += '"';
    Out += C;
  }
  return Out + "\"";
}

}  // namespace

// Splits the text into rows of fields (RFC 4180), raising at the first malformed row. The text is
// read in pieces: what is kept is the piece being read and the row being split.
class TSolvesCsvReader::TSplitter {
 public:
  TSplitter(std::istream& In, const std::string& FileName) : FIn(In), FFileName(FileName) {
    // A byte-order mark would otherwise become part of the first header name and fail the header
    // test.
    if (Ensure(3) && FBuf.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
  }

  // False at the end of the text.
  bool Next(TRow& Row) {
    while (Ensure(1) && IsLineEnd()) SkipLineEnd();  // blank lines
    if (!Ensure(1)) return false;
    // Taken before the fields are split, since line breaks inside quotes move FLine on.
    Row.Line = FLine;
    Row.Fields.clear();
    FRowBytes = 0;
    for (;;) {
      // A comma leads to one more field even at the end of the text, so "a,b," has three fields,
      // the last one empty.
      Row.Fields.push_back(Field(Row.Line));
      if (!Ensure(1)) return true;
      if (FBuf[FPos] == ',') {
        ++FPos;
        continue;
      }
      SkipLineEnd();
      return true;
    }
  }

  uint64_t BytesRead() const { return FConsumed + FPos; }

  [[noreturn]] void Raise(int Line, const std::string& Problem) const {
    throw EQuorvexError(FFileName + ":" + std::to_string(Line) + ": " + Problem);
  }

 private:
  static constexpr size_t kChunk = 64 * 1024;

  // Whether N more bytes are there to read, reading another piece when needed.
  bool Ensure(size_t N) {
    // FPos never passes the end of FBuf, so the difference cannot wrap. Reading may move the
    // buffer's contents, so callers index from FPos again after a call and keep no pointer into
    // it.
    while (FBuf.size() - FPos < N) {
      if (FEnd) return false;
      // The bytes already split are dropped before the next piece comes.
      FConsumed += FPos;
      FBuf.erase(0, FPos);
      FPos = 0;
      const size_t Had = FBuf.size();
      FBuf.resize(Had + kChunk);
      FIn.read(FBuf.data() + Had, static_cast<std::streamsize>(kChunk));
      const auto Got = static_cast<size_t>(FIn.gcount());
      FBuf.resize(Had + Got);
      // read() delivers less than asked only at the end or on a failure; badbit tells the two
      // apart, so a failed read is not taken for a short file.
      if (Got < kChunk) {
        if (FIn.bad()) throw EQuorvexError(FFileName + ": cannot be read");
        FEnd = true;
      }
    }
    return true;
  }
  bool IsLineEnd() {
    const char C = FBuf[FPos];
    // A CR counts only with an LF behind it; a lone one is field text. The pair may lie across two
    // pieces, which Ensure(2) joins, and C was copied before that call could shift the buffer.
    return C == '\n' || (C == '\r' && Ensure(2) && FBuf[FPos + 1] == '\n');
  }
  void SkipLineEnd() {
    FPos += FBuf[FPos] == '\r' ? 2 : 1;
    ++FLine;
  }
  void Add(std::string& Out, char C, int RowLine) {
    // Counts the bytes kept for the whole row, without separators and enclosing quotes, and stops
    // before the row grows past the limit, so an unclosed quote cannot pull a whole large file
    // into memory.
    if (++FRowBytes > kMaxCsvRowBytes)
      Raise(RowLine, "the row is longer than " + std::to_string(kMaxCsvRowBytes / (1024 * 1024)) + " MB");
    Out += C;
  }

  std::string Field(int RowLine) {
    if (Ensure(1) && FBuf[FPos] == '"') return QuotedField(RowLine);
    std::string Out;
    while (Ensure(1) && FBuf[FPos] != ',' && !IsLineEnd()) {
      if (FBuf[FPos] == '"') Raise(RowLine, "a quote inside a field that does not start with one");
      Add(Out, FBuf[FPos++], RowLine);
    }
    return Out;
  }

  std::string QuotedField(int RowLine) {
    std::string Out;
    ++FPos;
    for (;;) {
      if (!Ensure(1)) Raise(RowLine, "a quoted field is not closed");
      const char C = FBuf[FPos++];
      if (C == '"') {
        // A quote is the end of the field unless another follows: "a""b" yields a"b.
        if (Ensure(1) && FBuf[FPos] == '"') {
          Add(Out, '"', RowLine);
          ++FPos;
          continue;
        }
        if (Ensure(1) && FBuf[FPos] != ',' && !IsLineEnd()) Raise(RowLine, "text after the closing quote of a field");
        return Out;
      }
      // Keeps later rows' numbers right; messages about this row still name RowLine, its start.
      if (C == '\n') ++FLine;
      Add(Out, C, RowLine);
    }
  }

  std::istream& FIn;
  const std::string FFileName;
  std::string FBuf;
  size_t FPos = 0;
  uint64_t FConsumed = 0;
  bool FEnd = false;
  int FLine = 1;
  size_t FRowBytes = 0;
};

namespace {

// from_chars takes no leading blanks or plus sign and stops at the first other character, so "12x"
// fails the R.ptr test and a number too large for int64_t fails through R.ec.
bool ReadWhole(const std::string& Text, int64_t& Value) {
  const char* End = Text.data() + Text.size();
  const auto R = std::from_chars(Text.data(), End, Value);
  return !Text.empty() && R.ec == std::errc() && R.ptr == End && Value >= 0;
}

std::string MoveTimes(const std::vector<TTimedMove>& Moves) {
  std::string Out;
  for (const TTimedMove& M : Moves) Out += (Out.empty() ? "" : " ") + (M.AtMs == kNoTime ? "?" : std::to_string(M.AtMs));
  return Out;
}

std::string MoveKinds(const std::vector<TTimedMove>& Moves) {
  std::string Out;
  for (const TTimedMove& M : Moves) Out += kKindLetters[static_cast<int>(M.Kind)];
  return Out;
}

using TSplitter = TSolvesCsvReader::TSplitter;

// A field's text as a message quotes it: short, and harmless on a terminal.
std::string Shown(const std::string& Field) { return "'" + PrintableText(Field, 40) + "'"; }

// The time stamps and kinds of the full form onto the moves of the solution.
void ReadMoveDetails(const std::string& Times, const std::string& Kinds, TSolve& S, int Line, const TSplitter& Reader) {
  const std::vector<TTimedMove> Stamps = SplitSolution(Times);
  // The counts are compared first because the loop indexes Stamps and Kinds by move. A solve
  // without moves has both columns empty and passes.
  if (Stamps.size() != S.Moves.size() || Kinds.size() != S.Moves.size())
    Reader.Raise(Line, "move_times and move_kinds must have one entry for each of the " +
                           std::to_string(S.Moves.size()) + " moves");
  for (size_t i = 0; i < S.Moves.size(); ++i) {
    int64_t At = 0;
    const std::string& T = Stamps[i].Text;
    const char* End = T.data() + T.size();
    const auto R = std::from_chars(T.data(), End, At);
    // Rotations while inspecting are stamped before the start, never further than a solve lasts.
    if (T != "?" && (R.ec != std::errc() || R.ptr != End || At < -kMaxTimeMs || At > kMaxTimeMs))
      Reader.Raise(Line, "move time " + Shown(T) + " is not a number of milliseconds (at most 100 days) or ?");
    S.Moves[i].AtMs = T == "?" ? kNoTime : At;
    const char* Kind = std::find(std::begin(kKindLetters), std::end(kKindLetters), Kinds[i]);
    if (Kind == std::end(kKindLetters)) Reader.Raise(Line, "move kind " + Shown(Kinds.substr(i, 1)) + " is not t, r or u");
    S.Moves[i].Kind = static_cast<TMoveKind>(Kind - std::begin(kKindLetters));
  }
}

// In field order: CheckText names a column by its index, and the first 8 or 12 entries serve the
// shorter forms.
const char* const kColumns[] = {"date",     "puzzle",      "session",         "time_ms",    "penalty",
                                "moves",    "scramble",    "solution",        "puzzle_file", "definition_hash",
                                "move_times", "move_kinds", "assisted"};

// Text the records keep and show: UTF-8, without control characters (line breaks and tabs are
// blanks in the notation), and short enough for a name where it is one.
void CheckText(const TRow& Row, const TSplitter& Reader) {
  for (size_t i = 0; i < Row.Fields.size(); ++i) {
    const std::string& F = Row.Fields[i];
    if (!IsUtf8(F)) Reader.Raise(Row.Line, std::string(kColumns[i]) + " is not UTF-8 text");
    const bool Notation = i == 6 || i == 7;
    if (HasControl(F, Notation ? "\t\r\n" : "")) Reader.Raise(Row.Line, std::string(kColumns[i]) + " holds control characters");
  }
}

TSolve SolveOfRow(const TRow& Row, size_t Fields, const TSplitter& Reader) {
  const auto& F = Row.Fields;
  // The indexes below depend on this count, as do CheckText's column names, so it comes first.
  if (F.size() != Fields)
    Reader.Raise(Row.Line, std::to_string(F.size()) + " fields, " + std::to_string(Fields) + " expected");
  CheckText(Row, Reader);
  TSolve S;
  const auto Date = ParseDateText(F[0]);
  if (!Date) Reader.Raise(Row.Line, "date " + Shown(F[0]) + " is not a date of the form 2024-05-01T12:34:56Z");
  S.Date = *Date;
  if (const std::string Problem = PuzzleNameProblem(F[1]); !Problem.empty()) Reader.Raise(Row.Line, Problem);
  S.Puzzle = F[1];
  if (const std::string Problem = SessionNameProblem(F[2]); !F[2].empty() && !Problem.empty())
    Reader.Raise(Row.Line, Problem);
  S.Session = F[2];
  const auto Penalty = ParsePenalty(F[4]);
  if (!Penalty) Reader.Raise(Row.Line, "penalty " + Shown(F[4]) + " is not empty, +2 or DNF");
  S.Penalty = *Penalty;
  // A solve given up at once is a DNF of no time; any other result takes some time.
  const int64_t MinTimeMs = S.Penalty == TPenalty::Dnf ? 0 : kMinTimeMs;
  if (!ReadWhole(F[3], S.TimeMs) || S.TimeMs < MinTimeMs || S.TimeMs > kMaxTimeMs)
    Reader.Raise(Row.Line, "time_ms " + Shown(F[3]) + " is not a whole number of milliseconds from " +
                               std::to_string(MinTimeMs) + " to " + std::to_string(kMaxTimeMs) + " (100 days)");
  int64_t Moves = 0;
  // Read as 64 bits and bounded before the cast, so the narrowing to int32_t loses nothing. The
  // count is taken as given and not compared with the moves in the solution.
  if (!ReadWhole(F[5], Moves) || Moves > kMaxMoveCount)
    Reader.Raise(Row.Line, "moves " + Shown(F[5]) + " is not a whole number from 0 to " + std::to_string(kMaxMoveCount));
  S.MoveCount = static_cast<int32_t>(Moves);
  S.Scramble = F[6];
  S.Moves = SplitSolution(F[7]);
  if (Fields >= kOldFullFieldCount) {
    S.PuzzleFile = F[8];
    S.DefinitionHash = F[9];
    ReadMoveDetails(F[10], F[11], S, Row.Line, Reader);
  }
  if (Fields == kFullFieldCount) {
    if (F[12] != "" && F[12] != "0" && F[12] != "1") Reader.Raise(Row.Line, "assisted " + Shown(F[12]) + " is not empty, 0 or 1");
    S.Assisted = F[12] == "1";
  }
  return S;
}

}  // namespace

std::string WriteSolvesCsv(const std::vector<TSolve>& Solves, bool Full) {
  std::string Out = std::string(Full ? kSolvesFullCsvHeader : kSolvesCsvHeader) + "\n";
  for (const TSolve& S : Solves) {
    if (S.Assisted && !Full) continue;
    // The order here must be that of the header and of the indexes in SolveOfRow.
    std::vector<std::string> Fields = {S.Date,
                                       S.Puzzle,
                                       S.Session,
                                       std::to_string(S.TimeMs),
                                       PenaltyText(S.Penalty),
                                       std::to_string(S.MoveCount),
                                       S.Scramble,
                                       SolutionText(S.Moves)};
    if (Full)
      Fields.insert(Fields.end(), {S.PuzzleFile, S.DefinitionHash, MoveTimes(S.Moves), MoveKinds(S.Moves),
                                   S.Assisted ? "1" : ""});
    for (size_t i = 0; i < Fields.size(); ++i) Out += (i ? "," : "") + Quoted(Fields[i]);
    Out += "\n";
  }
  return Out;
}

TCsvExportCount CountCsvExport(const std::vector<TSolve>& Solves, bool Full) {
  TCsvExportCount Count;
  // The condition mirrors the one WriteSolvesCsv skips by; if they part, the summary misstates the
  // file.
  for (const TSolve& S : Solves) ++(S.Assisted && !Full ? Count.LeftOutAssisted : Count.Written);
  return Count;
}

std::string CsvExportSummary(const TCsvExportCount& Count, const std::string& FileName) {
  const auto Solves = [](int64_t N, const char* Kind) {
    return std::to_string(N) + " " + Kind + (N == 1 ? "solve" : "solves");
  };
  std::string Text = Solves(Count.Written, "") + " written to " + FileName;
  if (Count.LeftOutAssisted > 0)
    Text += "; " + Solves(Count.LeftOutAssisted, "assisted ") +
            " left out (made with the program's help: the CSV is the record of timed solves)";
  return Text;
}

TSolvesCsvReader::TSolvesCsvReader(std::istream& In, const std::string& FileName)
    : FSplitter(std::make_unique<TSplitter>(In, FileName)) {
  TRow Row;
  if (!FSplitter->Next(Row)) FSplitter->Raise(1, "empty; the header row " + std::string(kSolvesCsvHeader) + " is missing");
  std::string Header;
  // The fields are joined again, so a header with quoted names is accepted like a bare one.
  for (size_t i = 0; i < Row.Fields.size(); ++i) Header += (i ? "," : "") + Row.Fields[i];
  const bool Full = Header == kSolvesFullCsvHeader;
  const bool OldFull = Header == kSolvesFullCsvHeaderWithoutAssisted;
  if (Header != kSolvesCsvHeader && !Full && !OldFull)
    FSplitter->Raise(Row.Line, "the header row must be " + std::string(kSolvesCsvHeader));
  FFields = Full ? kFullFieldCount : OldFull ? kOldFullFieldCount : kFieldCount;
}

// Defined here, where TSplitter is complete, as unique_ptr needs the whole type to delete it.
TSolvesCsvReader::~TSolvesCsvReader() = default;

bool TSolvesCsvReader::Next(TSolve& Solve) {
  TRow Row;
  if (!FSplitter->Next(Row)) return false;
  // Solve is assigned only after the row has passed, so a raise leaves the caller's solve
  // unchanged.
  Solve = SolveOfRow(Row, FFields, *FSplitter);
  return true;
}

uint64_t TSolvesCsvReader::BytesRead() const { return FSplitter->BytesRead(); }

class TCsvInputFile::TBuffer : public std::streambuf {
 public:
  explicit TBuffer(int Fd) : FFd(Fd) {}
  // The buffer owns the descriptor from its construction; copying is deleted because two copies
  // would close it twice.
  ~TBuffer() override { ::close(FFd); }
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

 protected:
  int_type underflow() override {
    ssize_t Got = 0;
    do Got = ::read(FFd, FBytes, sizeof(FBytes));
    while (Got < 0 && errno == EINTR);
    // Raised here, the stream takes it as a failure to read (badbit) rather than an end.
    if (Got < 0) throw std::system_error(errno, std::generic_category());
    if (Got == 0) return traits_type::eof();
    setg(FBytes, FBytes, FBytes + Got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int FFd;
  char FBytes[64 * 1024];
};

TCsvInputFile::TCsvInputFile() : FStream(nullptr) {}

TCsvInputFile::~TCsvInputFile() { FStream.rdbuf(nullptr); }

int TCsvInputFile::Open(const std::string& FileName) {
  // Without O_NONBLOCK, opening a pipe that has no writer would wait for one before its type could
  // be tested.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) return errno;
  struct stat Info {};
  // The open descriptor is examined and not the name, so the type belongs to the very file that
  // will be read.
  int Error = ::fstat(Fd, &Info) != 0 ? errno : S_ISDIR(Info.st_mode) ? EISDIR : !S_ISREG(Info.st_mode) ? EINVAL : 0;
  // A regular file: reads may block as usual from here.
  if (!Error && ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK) != 0) Error = errno;
  if (Error) {
    ::close(Fd);
    // Error was copied from errno earlier, since close may change errno. The stream and size are
    // left as they were.
    return Error;
  }
  FBuffer = std::make_unique<TBuffer>(Fd);
  FStream.rdbuf(FBuffer.get());
  FStream.clear();
  FSize = static_cast<uint64_t>(Info.st_size);
  return 0;
}

std::vector<TSolve> ReadSolvesCsv(const std::string& Text, const std::string& FileName) {
  std::istringstream In(Text);
  TSolvesCsvReader Reader(In, FileName);
  std::vector<TSolve> Solves;
  // Next assigns S as a whole, so the moved-from value is not read again. If a row raises, the
  // vector is lost with the rows already in it, which makes the result all or none.
  for (TSolve S; Reader.Next(S);) Solves.push_back(std::move(S));
  return Solves;
}
