/*
 * Turns texts into numbers and colours and back, finds files, normalises angles, draws random
 * numbers and passes messages to handlers set by the host. The handler slots and the generator are
 * shared by the whole process; both random functions draw from that one generator, so a fixed seed
 * repeats the results of the same calls. ParseInt eats a caller's string token by token through
 * Parse, Trim and ReadInteger. File-read recorders form a stack per thread, and Note writes to the
 * innermost one.
 */
#include "geometry/uUtils.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "geometry/uErrors.h"

TUtils::TMessageHandler TUtils::FLogHandler;
TUtils::TMessageHandler TUtils::FWarningHandler;

THostHooks::TShowMessage THostHooks::ShowMessageHandler;
THostHooks::TProcessEvents THostHooks::ProcessEventsHandler;
THostHooks::TNumberDialog THostHooks::NumberDialogHandler;

namespace {

std::optional<std::mt19937>& Generator() {
  static std::optional<std::mt19937> G;
  return G;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Decimal or "$"-hex integer with an optional sign, the whole text; nothing when malformed.
std::optional<int32_t> ReadInteger(const std::string& S) {
  size_t i = 0;
  bool Negative = false;
  if (i < S.size() && (S[i] == '-' || S[i] == '+')) Negative = S[i++] == '-';
  if (i >= S.size()) return std::nullopt;
  int64_t Value = 0;
  if (S[i] == '$') {
    if (++i >= S.size()) return std::nullopt;
    for (; i < S.size(); ++i) {
      const int D = HexDigit(S[i]);
      if (D < 0) return std::nullopt;
      Value = Value * 16 + D;
      // Checked after each digit, so Value stays far below the 64-bit limit however long the text
      // is.
      if (Value > 0xFFFFFFFFLL) return std::nullopt;
    }
    // Hex texts name a bit pattern: "$FFFFFFFF" is -1.
    int32_t Bits = static_cast<int32_t>(static_cast<uint32_t>(Value));
    return Negative ? -Bits : Bits;
  }
  for (; i < S.size(); ++i) {
    if (S[i] < '0' || S[i] > '9') return std::nullopt;
    Value = Value * 10 + (S[i] - '0');
    // The bound is one above INT32_MAX because the sign is applied later: "-2147483648" must pass,
    // while the same digits without a minus are refused below.
    if (Value > 2147483648LL) return std::nullopt;
  }
  if (Negative) Value = -Value;
  if (Value > INT32_MAX || Value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(Value);
}

}  // namespace

void TUtils::SetLogHandler(TMessageHandler Handler) { FLogHandler = std::move(Handler); }
void TUtils::SetWarningHandler(TMessageHandler Handler) { FWarningHandler = std::move(Handler); }

void TUtils::Log(const std::string& Message) {
  if (FLogHandler) FLogHandler(Message);
}

void TUtils::LogWarning(const std::string& Message) {
  if (FWarningHandler) FWarningHandler(Message);
}

std::string TUtils::FindFile(const std::string& Name, const std::vector<std::string>& Folders) {
  std::vector<std::string> Forms{Name};
  if (Name.find('\\') != std::string::npos) {
    Forms.push_back(Name);
    std::replace(Forms.back().begin(), Forms.back().end(), '\\', '/');
  }
  for (const std::string& Form : Forms) {
    if (Form.empty()) continue;
    // Judged for each form: "\a\b" is relative as written but absolute once converted. An absolute
    // form gets one pass even when Folders is empty. Nothing is inserted between folder and name,
    // so a folder needs its own trailing "/".
    const bool Absolute = Form[0] == '/';
    for (size_t i = 0; i < (Absolute ? 1 : Folders.size()); ++i) {
      const std::string Path = Absolute ? Form : Folders[i] + Form;
      // With an error code, a path that cannot be examined counts as not found instead of
      // throwing.
      std::error_code Ec;
      if (std::filesystem::is_regular_file(Path, Ec)) return Path;
    }
  }
  return {};
}

std::string TUtils::GetStartDir() {
  char Buffer[4096];
  const ssize_t Len = readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
  if (Len <= 0) return "./";
  // readlink writes no terminating zero, so the returned length bounds the text.
  std::string Path(Buffer, static_cast<size_t>(Len));
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? "./" : Path.substr(0, Slash + 1);
}

int32_t TUtils::HexToInt(const std::string& Value) {
  // Unsigned so that overflow wraps: "FFFFFFFF" comes back as -1.
  uint32_t Result = 0;
  size_t i = (!Value.empty() && Value[0] == '$') ? 1 : 0;
  for (; i < Value.size(); ++i) {
    const int D = HexDigit(Value[i]);
    if (D < 0) break;
    Result = Result * 16 + static_cast<uint32_t>(D);
  }
  return static_cast<int32_t>(Result);
}

TColor TUtils::StrToColor(const std::string& S) {
  if (!S.empty() && S[0] == '-') {
    const auto Value = ReadInteger(S);
    if (!Value) throw EQuorvexError("'" + S + "' is not a valid integer value");
    return *Value;
  }
  // Missing pairs count as 0, so short texts are accepted. "FF8000" gives 255 + 128 * 256 + 0 =
  // 33023.
  auto Pair = [&S](size_t From) { return From < S.size() ? HexToInt(S.substr(From, 2)) : 0; };
  return Pair(0) + Pair(2) * 256 + Pair(4) * 65536;
}

std::string TUtils::ColorToStr(TColor Color) {
  if (Color < 0) return std::to_string(Color);
  char Buffer[8];
  std::snprintf(Buffer, sizeof(Buffer), "%02X%02X%02X", Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
  return Buffer;
}

// The unsigned cast keeps bytes above 127, such as those of UTF-8 letters, from looking negative
// and being trimmed.
std::string TUtils::Trim(const std::string& S) {
  size_t From = 0;
  size_t To = S.size();
  while (From < To && static_cast<unsigned char>(S[From]) < 33) ++From;
  while (To > From && static_cast<unsigned char>(S[To - 1]) < 33) --To;
  return S.substr(From, To - From);
}

// With "," as separator, "5" and "5," both return "5" and leave S empty, so a trailing empty token
// cannot be told apart.
std::string TUtils::Parse(std::string& S, const std::string& Separators) {
  const size_t Pos = S.find_first_of(Separators);
  if (Pos == std::string::npos) {
    std::string All = std::move(S);
    S.clear();
    return All;
  }
  std::string Head = S.substr(0, Pos);
  S.erase(0, Pos + 1);
  return Head;
}

// The token is consumed even when unreadable, so the next call moves on; "$" hex is accepted too.
int32_t TUtils::ParseInt(std::string& S) { return ReadInteger(Trim(Parse(S, ","))).value_or(0); }

TReal TUtils::PrivPi(TReal Angle) {
  if (!std::isfinite(Angle)) return Angle;  // no whole number of turns brings it into range
  // Far-off angles are brought near first, so the loops below run at most a few times.
  if (std::fabs(Angle) > 64 * kPi) Angle = std::fmod(Angle, 2 * kPi);
  while (Angle > kPi) Angle -= 2 * kPi;
  while (Angle < -kPi) Angle += 2 * kPi;
  // A half turn may arrive as −π or, through rounding, slightly above it; both become +π, so equal
  // half turns get the same sign.
  if (Angle < -kPi + 1e-5L) Angle = kPi;
  return Angle;
}

std::mt19937& TUtils::Random() {
  auto& G = Generator();
  if (!G) {
    const auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    G.emplace(static_cast<uint32_t>(Ticks ^ (Ticks >> 32)));
  }
  return *G;
}

void TUtils::SetRandomSeed(uint32_t Seed) { Generator().emplace(Seed); }

int32_t TUtils::RandomInt(int32_t N) {
  if (N <= 0) return 0;
  // The distribution includes both bounds, hence N - 1.
  return std::uniform_int_distribution<int32_t>(0, N - 1)(Random());
}

double TUtils::RandomReal() { return std::uniform_real_distribution<double>(0.0, 1.0)(Random()); }

void THostHooks::ShowMessage(const std::string& Message) {
  if (ShowMessageHandler) ShowMessageHandler(Message);
}

void THostHooks::ProcessEvents() {
  if (ProcessEventsHandler) ProcessEventsHandler();
}

bool THostHooks::RequestNumbers(const std::string& Caption, const std::vector<std::string>& Names,
                                std::vector<int32_t>& Values) {
  return NumberDialogHandler ? NumberDialogHandler(Caption, Names, Values) : false;
}

void THostHooks::Reset() {
  ShowMessageHandler = nullptr;
  ProcessEventsHandler = nullptr;
  NumberDialogHandler = nullptr;
  TUtils::SetLogHandler(nullptr);
  TUtils::SetWarningHandler(nullptr);
}

// --- TFileReadLog ---

namespace {
thread_local TFileReadLog* CurrentFileReadLog = nullptr;
}  // namespace

// Remembers the recorder in force so the destructor can restore it; recorders must therefore go in
// reverse order of creation, on the thread that made them.
TFileReadLog::TFileReadLog() : FOuter(CurrentFileReadLog) { CurrentFileReadLog = this; }

TFileReadLog::~TFileReadLog() { CurrentFileReadLog = FOuter; }

void TFileReadLog::Note(const std::string& FileName) {
  TFileReadLog* Log = CurrentFileReadLog;
  if (!Log || FileName.empty()) return;
  std::error_code Error;
  // The name is made absolute and normalised as text, so "a/../b" and "b" count once and the file
  // need not exist. If that fails, the name is normalised as given.
  std::filesystem::path Path = std::filesystem::absolute(FileName, Error);
  const std::string Name = (Error ? std::filesystem::path(FileName) : Path).lexically_normal().string();
  if (std::find(Log->FFiles.begin(), Log->FFiles.end(), Name) == Log->FFiles.end()) Log->FFiles.push_back(Name);
}
