// Solved states: the rule that decides when a puzzle counts as solved, and the sticker layouts
// recorded while a puzzle is built that one of those rules compares against.
// TSolvedState owns its list of TFaceProperties; TSolvedStates (owned by the puzzle) owns its
// states. A state keeps no reference to the puzzle it was computed from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uVector.h"

class TPuzzleBase;

// The solved-check rule of a puzzle. The values are stored in files: keep the order.
enum TCheckSolvedProc {
  cspEachColorHasSameDirection = 0,
  cspEachColorHasSameOrOppositeDirection,
  cspCountUniquePlanes,
  cspEachFaceConsistsOfDifferentColors,
  cspEachRowColDiagConsistsOfDifferentColors,
  cspCheckSavedStates,
  cspEachPlaneHasOneColor,
  cspEachColorHasSameDirectionOrCountUniquePlanes,
  cspAdjoiningFacesHaveSameColors,
  cspEachRowColConsistsOfDifferentColors
};

inline constexpr int kCheckSolvedProcCount = 10;

// The rule named by a definition keyword, ignoring letter case; an unknown or empty keyword
// gives cspEachColorHasSameDirection. Only the bare keyword is matched: the "= N" suffix of
// the two counted rules is the definition reader's business.
TCheckSolvedProc CheckSolvedProcFromKeyword(const std::string& Keyword);
// The definition keyword of a rule ("EachColorHasSameDirection" for a value out of range).
std::string CheckSolvedProcKeyword(TCheckSolvedProc Proc);

// One coloured face of a recorded layout, in the frame of the puzzle's first two axes.
class TFaceProperties {
 public:
  TVector vc;               // face centre (mean of its corners)
  TVector vn;               // face normal
  int32_t ColorIndex = -1;  // position of the face colour in the layout's colour list
};

class TSolvedState {
 public:
  // Records the puzzle's current layout, replacing what was recorded; true when recorded. A
  // puzzle with fewer than two axes, or with parallel first axes, is reported through the
  // message hook and leaves the state empty.
  bool CalcFromPuzzle(const TPuzzleBase& Puzzle);
  // Whether both layouts put stickers at the same places with the same colour pattern, up to
  // a consistent renaming of the colours.
  bool CompareTo(const TSolvedState& State2) const;

  std::vector<std::unique_ptr<TFaceProperties>> FacesProperties;
};

class TSolvedStates {
 public:
  // Frees all states; UniquePlanes is kept (it comes from the definition, not from a state).
  void Clear() { FSolvedStates.clear(); }
  // Takes ownership.
  void Add(std::unique_ptr<TSolvedState> State) { FSolvedStates.push_back(std::move(State)); }
  int Count() const { return static_cast<int>(FSolvedStates.size()); }

  std::vector<std::unique_ptr<TSolvedState>>& SolvedStates() { return FSolvedStates; }
  const std::vector<std::unique_ptr<TSolvedState>>& SolvedStates() const { return FSolvedStates; }

  // Number of sticker planes of the solved puzzle, for the plane-count rules; 0 means unset.
  int32_t UniquePlanes = 0;

 private:
  std::vector<std::unique_ptr<TSolvedState>> FSolvedStates;
};
