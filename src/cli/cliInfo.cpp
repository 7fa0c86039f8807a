// info FILE [--json]: what a puzzle file holds, for authors checking their documents.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <ostream>
#include <sstream>

#include "cli/cliCommon.h"
#include "model/uAxis.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uPuzzleUtils.h"
#include "model/uSolvedState.h"
#include "notation/uPuzzleNotation.h"

namespace cli {

namespace {

// Loads one puzzle document and prints a summary of it, as aligned text or as a single JSON
// object. RunInfo gathers the load log, the solved state, the rule, the notation and the model
// first, then writes them in one of two separate branches, so an item added to one has to be added
// to the other by hand. The helpers turn an axis or the part list into text; those with a Json
// parameter serve both branches, AnglesText and RadiusText the text branch only.
std::string AnglesText(const TAxis& Axis) {
  std::ostringstream S;
  for (size_t i = 0; i < Axis.Layers.size(); ++i) {
    if (i) S << ";";
    const TLayer& L = *Axis.Layers[i];
    // A fixed layer keeps its place in the list, so entry i stays the angle of layer i.
    S << (L.Fixed ? "fixed" : JsonNumber(static_cast<double>(L.TurningAngle())));
  }
  return S.str();
}

// The axis's direction and the distances of its cutting planes, as the document's coordinates
// give them: "1; 0; 0" and "-0.1667; 0.1667", or JSON arrays.
std::string DirectionText(const TAxis& Axis, bool Json) {
  std::string Text;
  // Rounding to six decimals hides the noise of normalising: 0.70710678 becomes 707107 / 1e6 =
  // 0.707107.
  for (int c = 0; c < 3; ++c)
    Text += (c ? (Json ? "," : "; ") : "") + JsonNumber(std::round(static_cast<double>(Axis.Line.NormVector.FData[c]) * 1e6) / 1e6);
  return Json ? "[" + Text + "]" : Text;
}

std::string PlanesText(const TAxis& Axis, bool Json) {
  std::string Text;
  // Three layers have two planes between them, 0 and 1. The test is k + 1 < size() because size()
  // - 1 is unsigned and would wrap for an axis without layers.
  for (size_t k = 0; k + 1 < Axis.Layers.size(); ++k) {
    const double D = static_cast<double>(Axis.GetLayerPlaneTo(static_cast<int32_t>(k)).NormDistance);
    Text += (k ? (Json ? "," : "; ") : "") + JsonNumber(std::round(D * 1e6) / 1e6);
  }
  // An axis of one layer has no plane: the text says "none", while JSON keeps an empty array.
  return Json ? "[" + Text + "]" : (Text.empty() ? "none" : Text);
}

int VisibleParts(const TPuzzle& Puzzle) {
  int N = 0;
  for (const auto& P : Puzzle.FParts) N += P->Visible() ? 1 : 0;
  return N;
}

// The author's check of scale: the view is built for puzzles that reach about 1 from the origin.
TReal Radius(const TPuzzle& Puzzle) {
  // Hidden parts count as well; without parts the result stays 0.
  TReal R = 0;
  for (const auto& P : Puzzle.FParts)
    for (const TVector& V : P->Vertices()) R = std::max(R, V.GetAbs());
  return R;
}

// Three fixed decimals, 0.8660254 as "0.866", for the text branch; the JSON branch passes the
// radius to JsonNumber unrounded.
std::string RadiusText(TReal R) {
  std::ostringstream S;
  S << std::fixed << std::setprecision(3) << static_cast<double>(R);
  return S.str();
}

// The names an axis' moves are written with, blank-separated or as JSON strings.
std::string NamesText(const TNotation& Notation, int AxisNo, bool Json) {
  // Only the items are joined here; in JSON the caller writes the brackets around them.
  std::string Text;
  for (const std::string& Name : Notation.AxisNameList(AxisNo))
    Text += (Text.empty() ? "" : Json ? "," : " ") + (Json ? JsonString(Name) : Name);
  return Text;
}

}  // namespace

int RunInfo(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  const auto Pos = Args.Positionals();
  if (Pos.size() != 1) throw TUsageError{"info takes one FILE"};
  std::vector<std::string> Log;
  // LoadPuzzleLogged has already sent the log lines to stderr. The JSON branch repeats them under
  // "log", the text branch does not.
  auto Puzzle = LoadPuzzleLogged(Pos[0], Log);
  const TPuzzle& P = *Puzzle;
  // The format skips a LoadFrom file it cannot find; an empty puzzle is then all there is.
  if (P.FParts.empty()) std::cerr << "quorvex-cli: warning: " << Pos[0] << " builds no parts\n";
  const bool Solved = IsSolved(*Puzzle);
  const std::string Rule = CheckSolvedProcKeyword(P.CheckSolvedProc());
  const TNotation Notation = NotationOf(P, LoadPuzzle);
  const TModelSummary Model = SummarizeModel(P);
  if (Json) {
    // The JSON is put together by hand, so strings must go through JsonString, and a list writes
    // its comma before each item but the first.
    Out << "{\"name\":" << JsonString(P.Header.Name) << ",\"class\":" << JsonString(P.ClassName())
        << ",\"file\":" << JsonString(P.Header.FileName) << ",\"parts\":" << P.FParts.size()
        << ",\"visibleParts\":" << VisibleParts(P)
        << ",\"coloredFaces\":" << TPuzzleUtils::GetColoredFacesCount(P)
        << ",\"radius\":" << JsonNumber(static_cast<double>(Radius(P))) << ",\"axes\":[";
    for (size_t i = 0; i < P.FAxes.size(); ++i) {
      const TAxis& A = *P.FAxes[i];
      Out << (i ? "," : "") << "{\"layers\":" << A.Layers.size() << ",\"turningAngles\":[";
      // A fixed layer gives null instead of being skipped, so the array index is still the layer
      // number.
      for (size_t k = 0; k < A.Layers.size(); ++k)
        Out << (k ? "," : "") << (A.Layers[k]->Fixed ? "null" : JsonNumber(static_cast<double>(A.Layers[k]->TurningAngle())));
      Out << "],\"names\":[" << NamesText(Notation, static_cast<int>(i), true)
          << "],\"direction\":" << DirectionText(A, true) << ",\"planes\":" << PlanesText(A, true) << "}";
    }
    Out << "],\"macros\":[";
    for (size_t i = 0; i < P.Macros.size(); ++i) Out << (i ? "," : "") << JsonString(P.Macros[i]->Name);
    Out << "],\"rule\":" << JsonString(Rule) << ",\"solved\":" << (Solved ? "true" : "false")
        << ",\"undo\":" << P.UndoStack.size() << ",\"redo\":" << P.RedoStack.size()
        << ",\"marks\":" << P.Marks().size() << ",\"log\":" << JsonStringList(Log) << ",\"model\":";
    // "model" is always present: with a model it has "positions", otherwise only "reason". The
    // position count is a string, since a reader that keeps numbers as doubles would round a long
    // one.
    if (Model.HasModel)
      Out << "{\"positions\":" << JsonString(Model.Positions)
          << ",\"lookAlikeApart\":" << (Model.LookAlikeApart ? "true" : "false")
          << ",\"basicTurns\":" << Model.BasicTurns << "}";
    else
      Out << "{\"reason\":" << JsonString(Model.Reason) << "}";
    Out << "}\n";
    return kOk;
  }
  Out << "Name:          " << P.Header.Name << "\n"
      << "Class:         " << P.ClassName() << "\n"
      << "File:          " << P.Header.FileName << "\n"
      << "Parts:         " << P.FParts.size() << " (" << VisibleParts(P) << " visible)\n"
      << "Colored faces: " << TPuzzleUtils::GetColoredFacesCount(P) << "\n"
      << "Radius:        " << RadiusText(Radius(P)) << "\n"
      << "Axes:          " << P.FAxes.size() << "\n";
  for (size_t i = 0; i < P.FAxes.size(); ++i)
    Out << "  axis " << i << ": " << P.FAxes[i]->Layers.size() << " layers, turning angles " << AnglesText(*P.FAxes[i])
        << ", names " << NamesText(Notation, static_cast<int>(i), false) << "\n"
        << "          direction " << DirectionText(*P.FAxes[i], false) << ", planes at " << PlanesText(*P.FAxes[i], false)
        << "\n";
  Out << "Macros:        " << P.Macros.size() << "\n";
  for (const auto& M : P.Macros) Out << "  " << M->Name << "\n";
  Out << "Solved rule:   " << Rule << "\n"
      << "Solved:        " << (Solved ? "yes" : "no") << "\n"
      << "Undo/redo:     " << P.UndoStack.size() << "/" << P.RedoStack.size() << ", marks " << P.Marks().size()
      << "\n";
  if (Model.HasModel)
    Out << "Positions:     " << Model.Positions << (Model.LookAlikeApart ? " (pieces that look alike counted apart)" : "")
        << "\n"
        << "Basic turns:   " << Model.BasicTurns << "\n";
  else
    Out << "Positions:     no permutation model: " << Model.Reason << "\n";
  // An unsolved puzzle or one without a model is still a success; failures leave as exceptions.
  return kOk;
}

}  // namespace cli
