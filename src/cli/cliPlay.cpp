// play FILE STEP... : loads a puzzle, runs turns, history steps, scrambles and macros in order and
// prints the state after each step (solved, history counts and a digest of every vertex), so
// that two runs can be compared.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "cli/cliCommon.h"
#include "files/uXmlReadWrite.h"
#include "files/uXmlUtils.h"
#include "geometry/uErrors.h"
#include "model/uAxis.h"
#include "model/uPuzzle.h"
#include "notation/uNotationError.h"
#include "notation/uNotationParser.h"
#include "notation/uNotationTurns.h"
#include "notation/uPuzzleNotation.h"
#include "script/uScript.h"

namespace cli {

namespace {

struct TStepResult {
  std::string Step;
  bool Done = true;
};

// The optional count after undo and redo: a word that starts like a number is one, and must be
// a valid count; any other word is the next step.
int ReadCount(const std::vector<std::string>& Steps, size_t& i) {
  if (i + 1 >= Steps.size()) return 1;
  const std::string& Word = Steps[i + 1];
  const bool Numeric = !Word.empty() && (std::isdigit(static_cast<unsigned char>(Word[0])) || Word[0] == '-' ||
                                         Word[0] == '+');
  if (!Numeric) return 1;
  ++i;
  return ParseCount(Word, "the count of " + Steps[i - 1]);
}

const std::string& Need(const std::vector<std::string>& Steps, size_t& i, const char* What) {
  if (++i >= Steps.size()) throw TUsageError{std::string("missing ") + What};
  return Steps[i];
}

int AxisNumber(const TPuzzle& Puzzle, const std::string& Text) {
  char* End = nullptr;
  const long N = std::strtol(Text.c_str(), &End, 10);
  if (Text.empty() || *End != 0) throw TUsageError{"axis must be a number: " + Text};
  if (N < 0 || N >= static_cast<long>(Puzzle.FAxes.size()))
    throw EQuorvexError("axis " + Text + " does not exist (the puzzle has " + std::to_string(Puzzle.FAxes.size()) +
                        ")");
  return static_cast<int>(N);
}

// The layer set of a step; an item that names no layer of the axis is an error, not a refusal.
TLayerFlags StepLayers(const TPuzzle& Puzzle, int Axis, const std::string& Text) {
  const size_t Count = Puzzle.FAxes[Axis]->Layers.size();
  TLayerFlags Flags(Count, false);
  std::vector<std::string> Unused;
  // Layer items are expressions: evaluated like the angle, with the constants alone.
  ResetScript();
  GetLayersFromString(Text, Flags, &Unused);
  if (!Unused.empty())
    throw EQuorvexError("layers '" + Unused[0] + "' do not exist on axis " + std::to_string(Axis) + " (it has layers 0 to " +
                        std::to_string(static_cast<long>(Count) - 1) + ")");
  if (std::find(Flags.begin(), Flags.end(), true) == Flags.end())
    throw TUsageError{"LAYERS names no layer: '" + Text + "'"};
  return Flags;
}

// A turn that ends between two stops leaves its layers across the others, and every later turn
// mangles the puzzle: such an angle is refused before anything moves. The stops are the ones the
// puzzle snaps a mouse turn to, whole-puzzle turns aside (they stop anywhere).
void CheckStop(TPuzzle& Puzzle, int Axis, const TLayerFlags& Flags, TReal Angle, const std::string& Step) {
  if (TPuzzle::IsTurningWhole(Flags)) return;
  TReal Min = 0, Max = 0;
  Puzzle.GetRotateAngleRange(Axis, Flags, Min, Max);
  // Beyond the range (a fixed layer, a limit) the puzzle refuses the turn itself, as it always did.
  if (Min == Max || Angle < Min - 1e-4L || Angle > Max + 1e-4L) return;
  const TReal Stop = Puzzle.GetTurningAngle(Axis, Flags, Angle, Min, Max);
  if (std::abs(Stop - Angle) <= 1e-4L) return;
  throw EQuorvexError(Step + ": the layers cannot stop at " + JsonNumber(static_cast<double>(Angle)) +
                      " (the nearest stop is " + JsonNumber(static_cast<double>(Stop)) +
                      "); the turn would leave them across the other layers");
}

// turn/rotate AXIS LAYERS ANGLE
bool LayerTurn(TPuzzle& Puzzle, const std::vector<std::string>& Steps, size_t& i, bool Macro) {
  const size_t Start = i;
  const int Axis = AxisNumber(Puzzle, Need(Steps, i, "AXIS"));
  TLayerFlags Flags = StepLayers(Puzzle, Axis, Need(Steps, i, "LAYERS"));
  const TReal Angle = EvaluateExpression(Need(Steps, i, "ANGLE"));
  const std::string Step = Steps[Start] + " " + Steps[Start + 1] + " " + Steps[Start + 2] + " " + Steps[Start + 3];
  if (Macro) {
    // The closure first, as a definition's Turn does, so connected and bandaged layers come along.
    Puzzle.CalcMovingLayers(Axis, Flags);
    const TLayerFlags Moving = TSelection::Layers;
    CheckStop(Puzzle, Axis, Moving, Angle, Step);
    return Puzzle.MacroRotateLayers(Axis, Moving, Angle);
  }
  CheckStop(Puzzle, Axis, Flags, Angle, Step);
  return Puzzle.RotateLayers(Axis, Flags, Angle, false);
}

// moves "SEQUENCE": read whole before anything turns, so a bad sequence changes nothing.
bool PlayMoves(TPuzzle& Puzzle, const std::string& Text) {
  TMoveSequence Moves;
  try {
    Moves = ParseMoves(Text, NotationOf(Puzzle, LoadPuzzle));
  } catch (const ENotationError& E) {
    throw EQuorvexError("moves \"" + Text + "\": " + E.what());
  }
  // Checked whole: a refusal part-way takes back the moves made before it, and says which.
  std::string Refusal;
  if (ApplyMovesWhole(Puzzle, Flatten(Moves), Refusal)) return true;
  std::cerr << "quorvex-cli: moves \"" << Text << "\": " << Refusal << "\n";
  return false;
}

}  // namespace

bool RunPlayStep(TPuzzle& P, const std::vector<std::string>& Steps, size_t& i) {
  const std::string& Word = Steps[i];
  bool Done = true;
  if (Word == "turn" || Word == "rotate") {
    Done = LayerTurn(P, Steps, i, Word == "turn");
  } else if (Word == "undo" || Word == "redo") {
    const int N = ReadCount(Steps, i);
    for (int k = 0; k < N && Done; ++k) Done = Word == "undo" ? P.Undo(false) : P.Redo(false);
  } else if (Word == "mark") {
    P.AddMark();
  } else if (Word == "undo-to-mark") {
    P.UndoToMark();
  } else if (Word == "scramble") {
    if (!TXmlReadWrite::PuzzleExecMacroFromXmlFile(P, P.Header.FileName, "Scramble")) P.Scramble();
    P.MovesValue = P.UndoCount();
  } else if (Word == "random-scramble") {
    Done = RandomScrambleStep(P);
    P.MovesValue = P.UndoCount();
  } else if (Word == "macro") {
    const std::string& Names = Need(Steps, i, "NAMES");
    // A name without a macro is a mistake to report, not a refusal of the puzzle.
    if (!TXmlReadWrite::PuzzleExecMacroFromXmlFile(P, P.Header.FileName, Names))
      throw EQuorvexError("macro \"" + Names + "\": " + P.Header.FileName +
                          " has no macro of that name (names are case-sensitive; info lists the public ones)");
  } else if (Word == "moves") {
    Done = PlayMoves(P, Need(Steps, i, "SEQUENCE"));
  } else if (Word == "save") {
    SavePuzzle(P, Need(Steps, i, "FILE"));
  } else if (!Word.empty() && std::string("+-*/^()").find(Word[0]) != std::string::npos) {
    throw TUsageError{"'" + Word + "' is not a step: an expression with blanks must be one word, quoted ('pi / 2')"};
  } else {
    throw TUsageError{"unknown step '" + Word + "'"};
  }
  return Done;
}

int RunPlay(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  ApplySeed(Args);
  const auto Pos = Args.Positionals();
  if (Pos.empty()) throw TUsageError{"play needs a FILE"};
  auto Puzzle = LoadPuzzle(Pos[0]);
  TPuzzle& P = *Puzzle;
  // Macros and scrambles run without a user to answer dialogs.
  SharedScript().DisableInteractiveFunctions();

  auto Print = [&](const std::string& Step, bool Done, bool First) {
    const bool Solved = IsSolved(P);
    if (Json)
      Out << (First ? "" : ",") << "{\"step\":" << JsonString(Step) << ",\"done\":" << (Done ? "true" : "false")
          << ",\"solved\":" << (Solved ? "true" : "false") << ",\"undo\":" << P.UndoStack.size()
          << ",\"redo\":" << P.RedoStack.size() << ",\"marks\":" << P.Marks().size()
          << ",\"digest\":" << JsonString(VertexDigest(P)) << "}";
    else
      Out << Step << ": " << (Done ? "" : "refused, ") << (Solved ? "solved" : "unsolved") << ", undo "
          << P.UndoStack.size() << ", redo " << P.RedoStack.size() << ", marks " << P.Marks().size() << ", digest "
          << VertexDigest(P) << "\n";
  };

  if (Json) Out << "[";
  Print("load", true, true);
  const std::vector<std::string> Steps(Pos.begin() + 1, Pos.end());
  bool MovesRefused = false;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const size_t Start = i;
    const bool Done = RunPlayStep(P, Steps, i);
    MovesRefused = MovesRefused || (!Done && Steps[Start] == "moves");
    std::string Text;
    for (size_t k = Start; k <= i; ++k) Text += (k > Start ? " " : "") + Steps[k];
    Print(Text, Done, false);
  }
  if (Json) Out << "]\n";
  // Every step runs and is listed. A sequence refused fails the run: it was meant whole, and
  // nothing of it was made. (A single turn or undo refused is reported on its line, as it was.)
  return MovesRefused ? kFailed : kOk;
}

}  // namespace cli
