// TSolve: one timed solve as the records keep it, and the small vocabulary around it: the
// penalty, the kinds of moves, the result a penalty makes of a time, and the texts people read
// (times to hundredths, dates, the solution line). The scramble and the moves are notation text
// written by the owner of the puzzle (uNotationPrinter); the records never parse them.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

enum class TPenalty : int8_t { None, PlusTwo, Dnf };

enum class TMoveKind : int8_t {
  Turn,      // a turn of some layers (a redo too)
  Rotation,  // the whole puzzle: recorded, not counted
  Undo,      // counted, as any turn the player makes
};

// A move's time stamp: milliseconds from the start of the solve; negative for a whole-puzzle
// rotation made while inspecting; kNoTime where the time is not known (an imported solution).
inline constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

struct TTimedMove {
  std::string Text;
  int64_t AtMs = kNoTime;
  TMoveKind Kind = TMoveKind::Turn;

  bool operator==(const TTimedMove&) const = default;
};

struct TSolve {
  int64_t Id = 0;  // the store's id; 0 for a solve not (yet) in the database
  std::string Puzzle;
  std::string PuzzleFile;
  std::string DefinitionHash;
  std::string Scramble;
  std::vector<TTimedMove> Moves;
  int64_t TimeMs = 0;  // as the clock stopped, penalty not included
  TPenalty Penalty = TPenalty::None;
  int32_t MoveCount = 0;
  std::string Date;     // UTC, "2024-05-01T12:34:56Z"
  std::string Session;  // the session's name
  // Made with the program's help (a hint, the solver): kept and listed, never counted in the
  // statistics.
  bool Assisted = false;

  bool operator==(const TSolve&) const = default;
};

// A result as statistics count it: milliseconds with the penalty applied, or kDnf. kDnf is the
// largest value, so results sort with every DNF last.
using TResultMs = int64_t;
inline constexpr TResultMs kDnf = std::numeric_limits<int64_t>::max();
inline constexpr int64_t kPlusTwoMs = 2000;

TResultMs ResultOf(int64_t TimeMs, TPenalty Penalty);
inline TResultMs ResultOf(const TSolve& Solve) { return ResultOf(Solve.TimeMs, Solve.Penalty); }

// "", "+2", "DNF": the texts of the CSV file and of the command-line tool.
std::string PenaltyText(TPenalty Penalty);
std::optional<TPenalty> ParsePenalty(const std::string& Text);

// Seconds to hundredths, cut (not rounded) as speedsolving timers show them: "9.87", "1:02.30",
// "1:00:00.00"; "DNF" for kDnf.
std::string FormatTime(TResultMs Ms);
// An average or mean: rounded to the hundredth, as speedsolvers count averages; "DNF" for kDnf.
std::string FormatAverage(TResultMs Ms);
// The result as a list shows it: "12.34", "14.34+" (+2 included), "DNF".
std::string FormatResult(int64_t TimeMs, TPenalty Penalty);

// The current UTC time as TSolve::Date writes it.
std::string NowDateText();
// Whether Text is a date as TSolve::Date writes it.
bool IsDateText(const std::string& Text);

// The moves' texts separated by single blanks, in order.
std::string SolutionText(const std::vector<TTimedMove>& Moves);
// A solution line back into moves (times unknown, kinds Turn), split at blanks outside
// parentheses so that a group "(R U)2" stays one move.
std::vector<TTimedMove> SplitSolution(const std::string& Text);

// The hash the records keep of a definition document: 64-bit FNV-1a of its bytes, 16 hex
// digits. It tells apart solves of a puzzle whose document was changed under the same name.
std::string DefinitionHash(const std::string& Bytes);
// DefinitionHash of the file's bytes; "" when it cannot be read.
std::string DefinitionHashOfFile(const std::string& FileName);
