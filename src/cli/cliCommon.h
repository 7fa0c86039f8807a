// Shared pieces of quorvex-cli: the argument reader, a small JSON writer, loading a puzzle file
// by the class its header names (the same core calls the program makes), and the state digest
// that lets two runs be compared.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TPuzzle;

namespace cli {

// Exit codes: success, failed operation, usage error.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Raised for a bad command line; main prints it with the subcommand's usage and exits 2.
struct TUsageError {
  std::string Message;
};

// Arguments of one subcommand: flags ("--json", "--seed N") are taken out, positionals stay.
class TArgs {
 public:
  explicit TArgs(std::vector<std::string> Args) : FArgs(std::move(Args)) {}
  // Removes "--Name" and tells whether it was there.
  bool Flag(const std::string& Name);
  // Removes "--Name VALUE" (or "--Name=VALUE") and returns VALUE, or Default when absent. A
  // missing or empty VALUE is a usage error: "--seed=" must not pass for no seed at all.
  std::string Option(const std::string& Name, const std::string& Default = "");
  bool Has(const std::string& Name) const;
  // Removes "-X VALUE" (a one-letter option) and returns VALUE, or Default when absent.
  std::string ShortOption(char Letter, const std::string& Default = "");
  // The rest; an unknown "--x" left over is a usage error.
  std::vector<std::string> Positionals() const;

 private:
  std::vector<std::string> FArgs;
};

// Minimal JSON text building: strings escaped, numbers with "." whatever the locale.
std::string JsonString(const std::string& S);
std::string JsonNumber(double V);

// Takes "--seed N" out of Args and seeds the program's generator with it. N is a decimal number
// from 0 to 4294967295, exactly: anything else is a usage error, never a seed of its own.
void ApplySeed(TArgs& Args);
// A whole number from 0 to 2147483647 in plain decimal digits, else a usage error naming What.
int32_t ParseCount(const std::string& Text, const std::string& What);
// A finite number, else a usage error naming What.
double ParseNumber(const std::string& Text, const std::string& What);
// Empties the shared interpreter down to the script's built-in constants, interactive functions
// off: there is no user to answer a dialog.
void ResetScript();
// The value of a script expression, with the script's built-in constants ("pi") and nothing
// else defined, whatever was loaded before: a step means the same for every file. A value that
// is not a finite number raises.
double EvaluateExpression(const std::string& Text);

// Registers the puzzle classes once.
void EnsureRegistered();
// Loads FileName (".xml" or ".cub") into a new puzzle of the class its header names, then runs
// the puzzle's after-load set-up. A relative name is taken from the current folder, as a shell
// user means it. Raises EQuorvexError with a message naming the file when the file is missing,
// of another kind, or cannot be read (with the system's reason).
std::unique_ptr<TPuzzle> LoadPuzzle(const std::string& FileName);
// LoadPuzzle, keeping the log lines and warnings of the load in Log and writing each to standard
// error (after them, a failed load raises as LoadPuzzle does).
std::unique_ptr<TPuzzle> LoadPuzzleLogged(const std::string& FileName, std::vector<std::string>& Log);
// A JSON array of strings.
std::string JsonStringList(const std::vector<std::string>& Items);
// Writes by extension: ".cub" a saved state, ".xml" a definition. Raises on another extension.
void SavePuzzle(TPuzzle& Puzzle, const std::string& FileName);
// FNV-1a over every vertex coordinate of every part, rounded to 1e-6, in part order.
std::string VertexDigest(const TPuzzle& Puzzle);
bool IsSolved(TPuzzle& Puzzle);
// Runs the play step that starts at Steps[i], leaving i on its last word; false when the puzzle
// refused it. Raises TUsageError for an unknown or incomplete step.
bool RunPlayStep(TPuzzle& Puzzle, const std::vector<std::string>& Steps, size_t& i);

// The files with Extension (lower case, with the dot) under a folder, recursively and sorted; a
// path that is no folder is taken as it is when Extension is ".xml".
void CollectFiles(const std::string& Path, const std::string& Extension, std::vector<std::string>& Files);

// What info tells of a puzzle's permutation model.
struct TModelSummary {
  bool HasModel = false;
  std::string Reason;     // without a model: why
  std::string Positions;  // decimal
  bool LookAlikeApart = false;
  size_t BasicTurns = 0;  // each turn one stop either way
};
TModelSummary SummarizeModel(const TPuzzle& Puzzle);
// The random-scramble play step: a random-state scramble of the puzzle's model made on it.
// Raises when the puzzle has no model.
bool RandomScrambleStep(TPuzzle& Puzzle);

// Subcommands: each takes its own arguments and returns the exit code.
int RunInfo(TArgs Args, std::ostream& Out);
int RunCheck(TArgs Args, std::ostream& Out);
int RunPlay(TArgs Args, std::ostream& Out);
int RunConvert(TArgs Args, std::ostream& Out);
int RunScriptCommand(TArgs Args, std::ostream& Out);
int RunEval(TArgs Args, std::ostream& Out);
int RunLibrary(TArgs Args, std::ostream& Out);
int RunSolves(TArgs Args, std::ostream& Out);
int RunLint(TArgs Args, std::ostream& Out);
int RunNew(TArgs Args, std::ostream& Out);
int RunScramble(TArgs Args, std::ostream& Out);
int RunSolve(TArgs Args, std::ostream& Out);
#ifdef QUORVEX_HAVE_RENDER
int RunRender(TArgs Args, std::ostream& Out);
#endif

}  // namespace cli
