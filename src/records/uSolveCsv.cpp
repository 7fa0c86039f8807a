#include "records/uSolveCsv.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "geometry/uErrors.h"

namespace {

constexpr size_t kFieldCount = 8;
constexpr size_t kFullFieldCount = 13;
constexpr size_t kOldFullFieldCount = 12;
constexpr char kKindLetters[] = {'t', 'r', 'u'};  // by TMoveKind

std::string Quoted(const std::string& Field) {
  if (Field.find_first_of(",\"\r\n") == std::string::npos) return Field;
  std::string Out = "\"";
  for (char C : Field) {
    if (C == '"') Out += '"';
    Out += C;
  }
  return Out + "\"";
}

struct TRow {
  int Line = 0;  // where the row starts
  std::vector<std::string> Fields;
};

// Splits the text into rows of fields (RFC 4180), raising at the first malformed row.
class TCsvReader {
 public:
  TCsvReader(const std::string& Text, const std::string& FileName) : FText(Text), FFileName(FileName) {
    if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
  }

  // False at the end of the text.
  bool Next(TRow& Row) {
    while (FPos < FText.size() && IsLineEnd()) SkipLineEnd();  // blank lines
    if (FPos >= FText.size()) return false;
    Row.Line = FLine;
    Row.Fields.clear();
    for (;;) {
      Row.Fields.push_back(Field(Row.Line));
      if (FPos >= FText.size()) return true;
      if (FText[FPos] == ',') {
        ++FPos;
        continue;
      }
      SkipLineEnd();
      return true;
    }
  }

  [[noreturn]] void Raise(int Line, const std::string& Problem) const {
    throw EQuorvexError(FFileName + ":" + std::to_string(Line) + ": " + Problem);
  }

 private:
  bool IsLineEnd() const {
    return FText[FPos] == '\n' || (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n');
  }
  void SkipLineEnd() {
    FPos += FText[FPos] == '\r' ? 2 : 1;
    ++FLine;
  }

  std::string Field(int RowLine) {
    if (FPos < FText.size() && FText[FPos] == '"') return QuotedField(RowLine);
    std::string Out;
    while (FPos < FText.size() && FText[FPos] != ',' && !IsLineEnd()) {
      if (FText[FPos] == '"') Raise(RowLine, "a quote inside a field that does not start with one");
      Out += FText[FPos++];
    }
    return Out;
  }

  std::string QuotedField(int RowLine) {
    std::string Out;
    ++FPos;
    for (;;) {
      if (FPos >= FText.size()) Raise(RowLine, "a quoted field is not closed");
      const char C = FText[FPos++];
      if (C == '"') {
        if (FPos < FText.size() && FText[FPos] == '"') {
          Out += '"';
          ++FPos;
          continue;
        }
        if (FPos < FText.size() && FText[FPos] != ',' && !IsLineEnd())
          Raise(RowLine, "text after the closing quote of a field");
        return Out;
      }
      if (C == '\n') ++FLine;
      Out += C;
    }
  }

  const std::string& FText;
  const std::string& FFileName;
  size_t FPos = 0;
  int FLine = 1;
};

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

// The time stamps and kinds of the full form onto the moves of the solution.
void ReadMoveDetails(const std::string& Times, const std::string& Kinds, TSolve& S, int Line, const TCsvReader& Reader) {
  const std::vector<TTimedMove> Stamps = SplitSolution(Times);
  if (Stamps.size() != S.Moves.size() || Kinds.size() != S.Moves.size())
    Reader.Raise(Line, "move_times and move_kinds must have one entry for each of the " +
                           std::to_string(S.Moves.size()) + " moves");
  for (size_t i = 0; i < S.Moves.size(); ++i) {
    int64_t At = 0;
    const std::string& T = Stamps[i].Text;
    const char* End = T.data() + T.size();
    const auto R = std::from_chars(T.data(), End, At);
    if (T != "?" && (R.ec != std::errc() || R.ptr != End || At == kNoTime))
      Reader.Raise(Line, "move time '" + T + "' is not a number of milliseconds or ?");
    S.Moves[i].AtMs = T == "?" ? kNoTime : At;
    const char* Kind = std::find(std::begin(kKindLetters), std::end(kKindLetters), Kinds[i]);
    if (Kind == std::end(kKindLetters)) Reader.Raise(Line, "move kind '" + Kinds.substr(i, 1) + "' is not t, r or u");
    S.Moves[i].Kind = static_cast<TMoveKind>(Kind - std::begin(kKindLetters));
  }
}

TSolve SolveOfRow(const TRow& Row, size_t Fields, const TCsvReader& Reader) {
  const auto& F = Row.Fields;
  if (F.size() != Fields)
    Reader.Raise(Row.Line, std::to_string(F.size()) + " fields, " + std::to_string(Fields) + " expected");
  TSolve S;
  if (!IsDateText(F[0])) Reader.Raise(Row.Line, "date '" + F[0] + "' is not of the form 2024-05-01T12:34:56Z");
  S.Date = F[0];
  if (F[1].empty()) Reader.Raise(Row.Line, "the puzzle is empty");
  S.Puzzle = F[1];
  S.Session = F[2];
  if (!ReadWhole(F[3], S.TimeMs)) Reader.Raise(Row.Line, "time_ms '" + F[3] + "' is not a whole number of milliseconds");
  const auto Penalty = ParsePenalty(F[4]);
  if (!Penalty) Reader.Raise(Row.Line, "penalty '" + F[4] + "' is not empty, +2 or DNF");
  S.Penalty = *Penalty;
  int64_t Moves = 0;
  if (!ReadWhole(F[5], Moves) || Moves > INT32_MAX) Reader.Raise(Row.Line, "moves '" + F[5] + "' is not a whole number");
  S.MoveCount = static_cast<int32_t>(Moves);
  S.Scramble = F[6];
  S.Moves = SplitSolution(F[7]);
  if (Fields >= kOldFullFieldCount) {
    S.PuzzleFile = F[8];
    S.DefinitionHash = F[9];
    ReadMoveDetails(F[10], F[11], S, Row.Line, Reader);
  }
  if (Fields == kFullFieldCount) {
    if (F[12] != "" && F[12] != "0" && F[12] != "1") Reader.Raise(Row.Line, "assisted '" + F[12] + "' is not empty, 0 or 1");
    S.Assisted = F[12] == "1";
  }
  return S;
}

}  // namespace

std::string WriteSolvesCsv(const std::vector<TSolve>& Solves, bool Full) {
  std::string Out = std::string(Full ? kSolvesFullCsvHeader : kSolvesCsvHeader) + "\n";
  for (const TSolve& S : Solves) {
    if (S.Assisted && !Full) continue;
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

std::vector<TSolve> ReadSolvesCsv(const std::string& Text, const std::string& FileName) {
  TCsvReader Reader(Text, FileName);
  TRow Row;
  if (!Reader.Next(Row)) Reader.Raise(1, "empty; the header row " + std::string(kSolvesCsvHeader) + " is missing");
  std::string Header;
  for (size_t i = 0; i < Row.Fields.size(); ++i) Header += (i ? "," : "") + Row.Fields[i];
  const bool Full = Header == kSolvesFullCsvHeader;
  const bool OldFull = Header == kSolvesFullCsvHeaderWithoutAssisted;
  if (Header != kSolvesCsvHeader && !Full && !OldFull)
    Reader.Raise(Row.Line, "the header row must be " + std::string(kSolvesCsvHeader));
  std::vector<TSolve> Solves;
  while (Reader.Next(Row)) Solves.push_back(SolveOfRow(Row, Full ? kFullFieldCount : OldFull ? kOldFullFieldCount : kFieldCount, Reader));
  return Solves;
}
