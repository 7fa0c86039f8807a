/*
 * Turns the parts of a solve (time, penalty, date, moves) into text and back, and tests text
 * before a record takes it. ResultOf folds a time and its penalty into one sortable number, from
 * which the formatters make their texts. Dates must match a pattern before their numbers are
 * compared, and the name, control character and printing functions share one UTF-8 decoder that
 * reports the length of a sequence. Nothing is kept from one call to the next.
 */
#include "records/uSolve.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <chrono>

#include "files/uFileAccess.h"
#include "records/uSolveChecks.h"

// A DNF drops the time altogether, while +2 adds to it: 9870 becomes 11870. A value outside the
// enumerators falls out of the switch and counts as a DNF.
TResultMs ResultOf(int64_t TimeMs, TPenalty Penalty) {
  switch (Penalty) {
    case TPenalty::None: return TimeMs;
    case TPenalty::PlusTwo: return TimeMs + kPlusTwoMs;
    case TPenalty::Dnf: return kDnf;
  }
  return kDnf;
}

std::string PenaltyText(TPenalty Penalty) {
  switch (Penalty) {
    case TPenalty::None: return "";
    case TPenalty::PlusTwo: return "+2";
    case TPenalty::Dnf: return "DNF";
  }
  return "";
}

std::optional<TPenalty> ParsePenalty(const std::string& Text) {
  if (Text.empty()) return TPenalty::None;
  if (Text == "+2") return TPenalty::PlusTwo;
  if (Text == "DNF") return TPenalty::Dnf;
  return std::nullopt;
}

// kDnf has to be caught first, or it would print as a huge number of hours. The rest is integer
// division: 62309 ms gives 6230 hundredths, so 1 minute, 2 seconds and 30 cents, "1:02.30", with
// the last 9 ms cut.
std::string FormatTime(TResultMs Ms) {
  if (Ms == kDnf) return "DNF";
  if (Ms < 0) Ms = 0;
  const int64_t Hundredths = Ms / 10;
  const int64_t Seconds = Hundredths / 100 % 60;
  const int64_t Minutes = Hundredths / 6000 % 60;
  const int64_t Hours = Hundredths / 360000;
  const int Cents = static_cast<int>(Hundredths % 100);
  char Buf[48];
  if (Hours > 0)
    std::snprintf(Buf, sizeof(Buf), "%lld:%02lld:%02lld.%02d", static_cast<long long>(Hours),
                  static_cast<long long>(Minutes), static_cast<long long>(Seconds), Cents);
  else if (Minutes > 0)
    std::snprintf(Buf, sizeof(Buf), "%lld:%02lld.%02d", static_cast<long long>(Minutes),
                  static_cast<long long>(Seconds), Cents);
  else
    std::snprintf(Buf, sizeof(Buf), "%lld.%02d", static_cast<long long>(Seconds), Cents);
  return Buf;
}

std::string FormatAverage(TResultMs Ms) {
  // The test comes before the sum because adding 5 to kDnf, the largest int64_t, would overflow.
  if (Ms == kDnf) return "DNF";
  // Halves go up: 11.665 s is 11.67, as a person rounds.
  return FormatTime((Ms + 5) / 10 * 10);
}

std::string FormatResult(int64_t TimeMs, TPenalty Penalty) {
  const std::string Text = FormatTime(ResultOf(TimeMs, Penalty));
  return Penalty == TPenalty::PlusTwo ? Text + "+" : Text;
}

std::string NowDateText() {
  const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm Utc{};
  gmtime_r(&Now, &Utc);
  char Buf[32];
  std::strftime(Buf, sizeof(Buf), "%Y-%m-%dT%H:%M:%SZ", &Utc);
  return Buf;
}

namespace {

// A 'd' in Pattern stands for one digit and any other character for itself. Equal lengths are
// required first, which keeps Pattern[i] within the pattern.
bool MatchesDatePattern(const std::string& Text, const char* Pattern) {
  if (Text.size() != std::strlen(Pattern)) return false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const bool Digit = std::isdigit(static_cast<unsigned char>(Text[i])) != 0;
    if (Pattern[i] == 'd' ? !Digit : Text[i] != Pattern[i]) return false;
  }
  return true;
}

// Month must be 1 to 12, as it indexes the table. 2000 is a leap year through the last clause,
// 1900 is not.
int DaysInMonth(int Year, int Month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
  return Month == 2 && Leap ? 29 : kDays[Month - 1];
}

}  // namespace

bool IsDateText(const std::string& Text) {
  // Once the pattern matches, each substr below holds digits only, so stoi finds a number and none
  // is negative.
  if (!MatchesDatePattern(Text, "dddd-dd-ddTdd:dd:ddZ")) return false;
  const int Year = std::stoi(Text.substr(0, 4));
  const int Month = std::stoi(Text.substr(5, 2)), Day = std::stoi(Text.substr(8, 2));
  const int Hour = std::stoi(Text.substr(11, 2)), Minute = std::stoi(Text.substr(14, 2));
  // 60 seconds: a leap second is a time a clock can show.
  const int Second = std::stoi(Text.substr(17, 2));
  // The month is tested before DaysInMonth is called with it; the short circuit keeps the table
  // index in range.
  return Year >= 1970 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) && Hour <= 23 &&
         Minute <= 59 && Second <= 60;
}

std::optional<std::string> ParseDateText(const std::string& Text) {
  std::string Date = Text;
  if (MatchesDatePattern(Text, "dddd-dd-dd dd:dd:dd")) Date = Text.substr(0, 10) + "T" + Text.substr(11) + "Z";
  if (!IsDateText(Date)) return std::nullopt;
  return Date;
}

namespace {

// Returns the first problem found. The empty test must precede front() and back(), which need at
// least one character, and the UTF-8 test precedes HasControl, which steps over malformed bytes
// without reporting them.
std::string NameProblem(const std::string& Name, const char* What, size_t MaxBytes) {
  const std::string A = std::string("a ") + What + " name must ";
  if (Name.empty()) return A + "not be empty";
  if (Name.size() > MaxBytes) return A + "not be longer than " + std::to_string(MaxBytes) + " bytes";
  if (!IsUtf8(Name)) return A + "be UTF-8 text";
  if (Name.front() == ' ' || Name.back() == ' ') return A + "not start or end with a blank";
  if (HasControl(Name)) return A + "not hold control characters";
  return "";
}

// The length of the UTF-8 sequence at Text[i], 0 when it is not well formed.
size_t Utf8Length(const std::string& Text, size_t i) {
  const auto B = [&](size_t k) { return static_cast<unsigned char>(Text[k]); };
  const unsigned char C = B(i);
  if (C < 0x80) return 1;
  size_t Length = 0;
  uint32_t Code = 0;
  if (C >= 0xC2 && C <= 0xDF) {
    Length = 2;
    Code = C & 0x1F;
  } else if (C >= 0xE0 && C <= 0xEF) {
    Length = 3;
    Code = C & 0x0F;
  } else if (C >= 0xF0 && C <= 0xF4) {
    Length = 4;
    Code = C & 0x07;
  } else {
    return 0;
  }
  if (i + Length > Text.size()) return 0;
  for (size_t k = 1; k < Length; ++k) {
    if ((B(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    Code = Code << 6 | (B(i + k) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 gets this far and decodes to 0, which
  // needs one byte and not three.
  const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
  const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
  return Overlong || Surrogate || Code > 0x10FFFF ? 0 : Length;
}

// C1 control characters in UTF-8: U+0080 to U+009F.
bool IsC1(const std::string& Text, size_t i, size_t Length) {
  return Length == 2 && static_cast<unsigned char>(Text[i]) == 0xC2 && static_cast<unsigned char>(Text[i + 1]) < 0xA0;
}

}  // namespace

std::string SessionNameProblem(const std::string& Name) { return NameProblem(Name, "session", kMaxSessionName); }
std::string PuzzleNameProblem(const std::string& Name) { return NameProblem(Name, "puzzle", kMaxPuzzleName); }

bool IsUtf8(const std::string& Text) {
  for (size_t i = 0; i < Text.size();) {
    const size_t Length = Utf8Length(Text, i);
    if (Length == 0) return false;
    i += Length;
  }
  return true;
}

bool HasControl(const std::string& Text, const char* Allowed) {
  for (size_t i = 0; i < Text.size();) {
    const auto C = static_cast<unsigned char>(Text[i]);
    // strchr finds the terminating NUL of Allowed: a NUL is never allowed.
    if ((C < 0x20 && (C == 0 || !std::strchr(Allowed, C))) || C == 0x7f) return true;
    // A malformed byte counts as one, so the loop moves on instead of standing still at length 0.
    const size_t Length = std::max<size_t>(Utf8Length(Text, i), 1);
    if (IsC1(Text, i, Length)) return true;
    i += Length;
  }
  return false;
}

std::string PrintableText(const std::string& Text, size_t MaxBytes) {
  std::string Out;
  for (size_t i = 0; i < Text.size();) {
    // Tested before each piece, so a character or escape is not split and the text can run a few
    // bytes past MaxBytes before the dots.
    if (Out.size() >= MaxBytes) return Out + "...";
    const auto C = static_cast<unsigned char>(Text[i]);
    const size_t Length = Utf8Length(Text, i);
    if (Length == 0 || C < 0x20 || C == 0x7f || IsC1(Text, i, Length)) {
      // A C1 character is escaped whole, both of its bytes.
      const size_t Bytes = Length == 2 ? 2 : 1;
      for (size_t k = 0; k < Bytes; ++k) {
        char Buf[8];
        std::snprintf(Buf, sizeof(Buf), "\\x%02x", static_cast<unsigned char>(Text[i + k]));
        Out += Buf;
      }
      i += Bytes;
      continue;
    }
    Out.append(Text, i, Length);
    i += Length;
  }
  return Out;
}

std::string SolutionText(const std::vector<TTimedMove>& Moves) {
  std::string Text;
  for (const TTimedMove& M : Moves) {
    if (!Text.empty()) Text += ' ';
    Text += M.Text;
  }
  return Text;
}

// Depth counts the open parentheses: "(R U)2 F" gives "(R U)2" and "F". A stray ')' leaves it at
// 0, so later blanks still split, while an unclosed '(' keeps the rest of the text in one move.
std::vector<TTimedMove> SplitSolution(const std::string& Text) {
  std::vector<TTimedMove> Moves;
  std::string Current;
  int Depth = 0;
  for (char C : Text) {
    const bool Blank = C == ' ' || C == '\t' || C == '\n' || C == '\r';
    if (Blank && Depth == 0) {
      if (!Current.empty()) Moves.push_back({Current, kNoTime, TMoveKind::Turn});
      Current.clear();
      continue;
    }
    if (C == '(') ++Depth;
    if (C == ')' && Depth > 0) --Depth;
    Current += C;
  }
  if (!Current.empty()) Moves.push_back({Current, kNoTime, TMoveKind::Turn});
  return Moves;
}

std::string DefinitionHash(const std::string& Bytes) {
  uint64_t Hash = 14695981039346656037ull;
  // As unsigned char, a byte above 0x7F is not sign-extended into the upper bits of the hash. The
  // product wraps modulo 2^64, as FNV-1a has it.
  for (unsigned char C : Bytes) {
    Hash ^= C;
    Hash *= 1099511628211ull;
  }
  char Buf[20];
  std::snprintf(Buf, sizeof(Buf), "%016llx", static_cast<unsigned long long>(Hash));
  return Buf;
}

std::string DefinitionHashOfFile(const std::string& FileName) {
  std::string Bytes;
  if (ReadWholeFile(FileName, Bytes) != 0) return "";
  return DefinitionHash(Bytes);
}
