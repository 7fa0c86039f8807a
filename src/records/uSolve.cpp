#include "records/uSolve.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <chrono>

#include "files/uFileAccess.h"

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

bool IsDateText(const std::string& Text) {
  static const char kPattern[] = "dddd-dd-ddTdd:dd:ddZ";
  if (Text.size() != sizeof(kPattern) - 1) return false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const bool Digit = std::isdigit(static_cast<unsigned char>(Text[i])) != 0;
    if (kPattern[i] == 'd' ? !Digit : Text[i] != kPattern[i]) return false;
  }
  const int Month = std::stoi(Text.substr(5, 2)), Day = std::stoi(Text.substr(8, 2));
  const int Hour = std::stoi(Text.substr(11, 2)), Minute = std::stoi(Text.substr(14, 2));
  // 60 seconds: a leap second is a time a clock can show.
  const int Second = std::stoi(Text.substr(17, 2));
  return Month >= 1 && Month <= 12 && Day >= 1 && Day <= 31 && Hour <= 23 && Minute <= 59 && Second <= 60;
}

std::string SolutionText(const std::vector<TTimedMove>& Moves) {
  std::string Text;
  for (const TTimedMove& M : Moves) {
    if (!Text.empty()) Text += ' ';
    Text += M.Text;
  }
  return Text;
}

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
