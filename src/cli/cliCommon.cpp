/*
 * Turns command-line words and puzzle files into checked values, and results into JSON text or a
 * digest. A subcommand first pulls its flags and options out of TArgs, which erases each one
 * taken, and only then asks for Positionals, where a leftover long option counts as unknown. Bad
 * words raise TUsageError, while files and expressions that fail raise EQuorvexError. Expressions
 * run in the one shared script interpreter, which is reset before each, so variables and
 * procedures defined earlier are gone afterwards.
 */
#include "cli/cliCommon.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "files/uXmlReadWrite.h"
#include "geometry/uErrors.h"
#include "geometry/uUtils.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSolvedChecker.h"
#include "puzzles/uPuzzleClasses.h"
#include "script/uScript.h"

namespace cli {

namespace {

std::string LowerExtension(const std::string& FileName) {
  std::string Ext = std::filesystem::path(FileName).extension().string();
  // The unsigned char matters: tolower is undefined for negative values, which a plain char may
  // hold for non-ASCII bytes.
  std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return std::tolower(C); });
  return Ext;
}

}  // namespace

// Erases the first match only, so a flag given twice leaves one behind for Positionals to refuse.
bool TArgs::Flag(const std::string& Name) {
  const auto It = std::find(FArgs.begin(), FArgs.end(), "--" + Name);
  if (It == FArgs.end()) return false;
  FArgs.erase(It);
  return true;
}

std::string TArgs::Option(const std::string& Name, const std::string& Default) {
  const std::string Key = "--" + Name;
  for (size_t i = 0; i < FArgs.size(); ++i) {
    std::string Value;
    if (FArgs[i] == Key) {
      if (i + 1 >= FArgs.size()) throw TUsageError{Key + " needs a value"};
      // The next word is taken whatever it looks like: "--seed --json" yields the value "--json".
      // Returning right after the erase keeps the index from going stale.
      Value = FArgs[i + 1];
      FArgs.erase(FArgs.begin() + static_cast<long>(i), FArgs.begin() + static_cast<long>(i) + 2);
    } else if (FArgs[i].rfind(Key + "=", 0) == 0) {
      // For "--seed=5" the key has 6 characters, so the value starts at index 7.
      Value = FArgs[i].substr(Key.size() + 1);
      FArgs.erase(FArgs.begin() + static_cast<long>(i));
    } else {
      continue;
    }
    // Catches both "--seed=" and "--seed" followed by an empty word.
    if (Value.empty()) throw TUsageError{Key + " needs a value"};
    return Value;
  }
  return Default;
}

std::string TArgs::ShortOption(char Letter, const std::string& Default) {
  const std::string Key = std::string("-") + Letter;
  const auto It = std::find(FArgs.begin(), FArgs.end(), Key);
  if (It == FArgs.end()) return Default;
  // Has to be tested before the next word is read. An empty word is accepted as the value here,
  // unlike in Option.
  if (It + 1 == FArgs.end()) throw TUsageError{Key + " needs a value"};
  std::string Value = *(It + 1);
  FArgs.erase(It, It + 2);
  return Value;
}

// Removes nothing, and accepts the same two spellings as Option, so a caller can tell an absent
// option from one that was given.
bool TArgs::Has(const std::string& Name) const {
  const std::string Key = "--" + Name;
  return std::any_of(FArgs.begin(), FArgs.end(),
                     [&](const std::string& A) { return A == Key || A.rfind(Key + "=", 0) == 0; });
}

std::vector<std::string> TArgs::Positionals() const {
  // Call after the options are taken. A bare "--" and words with a single dash, such as "-5", stay
  // as positionals.
  for (const auto& A : FArgs)
    if (A.size() > 2 && A.rfind("--", 0) == 0) throw TUsageError{"unknown option " + A};
  return FArgs;
}

std::string JsonString(const std::string& Text) {
  // JSON is UTF-8: bytes that are not (text from an old file, say) become U+FFFD.
  const std::string S = Utf16ToUtf8Replacing(Utf8ToUtf16Replacing(Text));
  std::string Out = "\"";
  // Read as unsigned, since UTF-8 bytes from 0x80 up could otherwise be negative and fall under
  // the control-character test.
  for (unsigned char C : S) {
    switch (C) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        if (C < 0x20) {
          char Buf[8];
          std::snprintf(Buf, sizeof(Buf), "\\u%04x", C);
          Out += Buf;
        } else {
          Out += static_cast<char>(C);
        }
    }
  }
  return Out + "\"";
}

std::string JsonNumber(double V) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(V)) return "null";
  char Buf[64];
  // Gives the shortest text that reads back as the same double, so 0.1 stays "0.1". No terminator
  // is written, hence the string is cut at R.ptr.
  const auto R = std::to_chars(Buf, Buf + sizeof(Buf), V);
  return std::string(Buf, R.ptr);
}

void ApplySeed(TArgs& Args) {
  if (!Args.Has("seed")) return;
  const std::string Text = Args.Option("seed");
  uint32_t Seed = 0;
  const char* End = Text.data() + Text.size();
  const auto R = std::from_chars(Text.data(), End, Seed);
  // from_chars takes no sign and no blank, and refuses a value beyond 32 bits.
  if (R.ec != std::errc() || R.ptr != End)
    throw TUsageError{"--seed must be a whole number from 0 to 4294967295: " + Text};
  TUtils::SetRandomSeed(Seed);
}

int32_t ParseCount(const std::string& Text, const std::string& What) {
  int32_t N = 0;
  const char* End = Text.data() + Text.size();
  const auto R = std::from_chars(Text.data(), End, N);
  // The check of the first character is for "-0", which parses to 0 and would pass N < 0. Empty
  // text has already failed through R.ec, and "12x" fails because parsing stops before End.
  if (R.ec != std::errc() || R.ptr != End || N < 0 || Text[0] == '-')
    throw TUsageError{What + " must be a whole number from 0 to 2147483647: " + Text};
  return N;
}

double ParseNumber(const std::string& Text, const std::string& What) {
  char* End = nullptr;
  const double V = std::strtod(Text.c_str(), &End);
  // Empty text needs its own test, because strtod then leaves End on the terminator as if all had
  // been read. An overflow comes back infinite and is refused too.
  if (Text.empty() || *End != 0 || !std::isfinite(V)) throw TUsageError{What + " must be a finite number: " + Text};
  return V;
}

void ResetScript() {
  TScript& Script = SharedScript();
  Script.ClearVars();
  Script.ClearProcs();
  // Follows the clearing, which would otherwise take the constants away again.
  Script.DefineConsts();
  Script.DisableInteractiveFunctions();
}

double EvaluateExpression(const std::string& Text) {
  ResetScript();
  const double Value = EvaluateNumber(std::string_view(Text), 0);
  if (!std::isfinite(Value))
    throw EQuorvexError("'" + Text + "' gives " + (std::isnan(Value) ? "no number" : "an infinite value"));
  return Value;
}

void EnsureRegistered() { RegisterPuzzleClasses(); }

std::unique_ptr<TPuzzle> LoadPuzzle(const std::string& Name) {
  EnsureRegistered();
  const std::string Ext = LowerExtension(Name);
  if (Ext != ".xml" && Ext != ".cub") throw EQuorvexError(Name + ": not a puzzle file (.xml or .cub)");
  std::error_code Ec;
  // With an error code passed, a failed lookup returns false instead of throwing, so it is
  // reported as not found as well.
  if (!std::filesystem::exists(Name, Ec)) throw EQuorvexError(Name + ": file not found");
  // Absolute, so that the library does not look for it in the program folder first.
  const std::string FileName = Name.empty() || Name[0] == '/' ? Name : std::filesystem::absolute(Name, Ec).string();
  std::unique_ptr<TPuzzle> Puzzle = TLibrary::LoadPuzzleOfItsClass(FileName);
  if (!Puzzle) throw EQuorvexError(Name + ": cannot be read (wrong format version or no readable header)");
  return Puzzle;
}

void SavePuzzle(TPuzzle& Puzzle, const std::string& FileName) {
  const std::string Ext = LowerExtension(FileName);
  if (Ext == ".cub")
    TLibrary::PuzzleSaveToStreamFile(Puzzle, FileName);
  else if (Ext == ".xml")
    TXmlReadWrite::PuzzleSaveToXmlFile(Puzzle, FileName);
  else
    throw EQuorvexError(FileName + ": can only save .cub or .xml");
}

std::string VertexDigest(const TPuzzle& Puzzle) {
  uint64_t Hash = 14695981039346656037ull;
  auto Mix = [&Hash](int64_t V) {
    for (int i = 0; i < 8; ++i) {
      // Feeds the value in from its lowest byte up by shifting, so the digest does not depend on
      // the machine's byte order.
      Hash ^= static_cast<uint8_t>(V >> (8 * i));
      Hash *= 1099511628211ull;
    }
  };
  for (const auto& Part : Puzzle.FParts) {
    // Rounding hides tiny floating-point noise: 0.12345678 is hashed as 123457. The marker after
    // each part makes the digest depend on where one part ends and the next begins, not just on
    // the run of coordinates.
    for (const TVector& V : Part->Vertices())
      for (TReal C : V.FData) Mix(std::llrint(static_cast<double>(C) * 1e6));
    Mix(-1);  // part boundary
  }
  char Buf[20];
  // Padded to 16 hex digits, so digests have equal length even when the hash starts with zeros.
  std::snprintf(Buf, sizeof(Buf), "%016llx", static_cast<unsigned long long>(Hash));
  return Buf;
}

bool IsSolved(TPuzzle& Puzzle) { return TSolvedChecker(&Puzzle).IsSolved(); }

}  // namespace cli
