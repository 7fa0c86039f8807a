#include "model/uSolvedState.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "geometry/uUtils.h"
#include "model/uPuzzleBase.h"
#include "model/uPuzzleUtils.h"

namespace {

// In the order of the enumeration.
constexpr std::array<const char*, kCheckSolvedProcCount> kKeywords = {
    "EachColorHasSameDirection",
    "EachColorHasSameOrOppositeDirection",
    "CountUniquePlanes",
    "EachFaceConsistsOfDifferentColors",
    "EachRowColDiagConsistsOfDifferentColors",
    "CheckSavedStates",
    "EachPlaneHasOneColor",
    "EachColorHasSameDirectionOrCountUniquePlanes",
    "AdjoiningFacesHaveSameColors",
    "EachRowColConsistsOfDifferentColors",
};

bool EqualIgnoringCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The frame of a recorded layout: the first axis and two directions square to it, built from
// the second axis. The axes turn with the puzzle when it is rotated as a whole, so a layout
// written in this frame does not change under such a rotation.
struct TAxisFrame {
  TVector E1, E2, E3;

  TVector Express(const TVector& V) const { return {V.ScalarMult(E1), V.ScalarMult(E2), V.ScalarMult(E3)}; }
};

// Below this length of B × A the first two axes are taken as parallel.
constexpr TReal kParallelLimit = 1e-4L;

bool MakeAxisFrame(const TPuzzleBase& Puzzle, TAxisFrame& Frame) {
  if (Puzzle.FAxes.size() < 2) {
    THostHooks::ShowMessage("TSolvedState.CalcFromPuzzle: Axes.Count < 2");
    return false;
  }
  const TVector A = Puzzle.FAxes[0]->Line.NormVector;
  const TVector B = Puzzle.FAxes[1]->Line.NormVector;
  const TVector BxA = B * A;
  if (BxA.GetAbs() < kParallelLimit) {
    THostHooks::ShowMessage("TSolvedState.CalcFromPuzzle: first and second axes can't be parallel");
    return false;
  }
  Frame.E1 = A;
  Frame.E2 = BxA.Norm();
  Frame.E3 = (Frame.E2 * A).Norm();
  return true;
}

TVector FaceCentre(const TFace& Face) {
  TVector Sum;
  const int n = Face.GetVertexCount();
  for (int i = 0; i < n; ++i) Sum = Sum + Face.GetVertex(i);
  return n > 0 ? Sum / static_cast<TReal>(n) : Sum;
}

bool SamePlace(const TFaceProperties& P, const TFaceProperties& Q) { return P.vc.IsNear(Q.vc) && P.vn.IsNear(Q.vn); }

}  // namespace

TCheckSolvedProc CheckSolvedProcFromKeyword(const std::string& Keyword) {
  for (int i = 0; i < kCheckSolvedProcCount; ++i)
    if (EqualIgnoringCase(Keyword, kKeywords[i])) return static_cast<TCheckSolvedProc>(i);
  return cspEachColorHasSameDirection;
}

std::string CheckSolvedProcKeyword(TCheckSolvedProc Proc) {
  const int i = static_cast<int>(Proc);
  return kKeywords[i >= 0 && i < kCheckSolvedProcCount ? i : 0];
}

// Every face with a colour counts, on hidden parts too and with its sticker hidden or shown:
// the layout is the puzzle's, not what is on screen. Colours seen only there get index -1.
bool TSolvedState::CalcFromPuzzle(const TPuzzleBase& Puzzle) {
  FacesProperties.clear();
  TAxisFrame Frame;
  if (!MakeAxisFrame(Puzzle, Frame)) return false;
  std::vector<TColor> Colors;
  TPuzzleUtils::ListUniqueColors(Puzzle, Colors, false);
  for (const auto& Part : Puzzle.FParts)
    for (const auto& Face : Part->Faces()) {
      if (Face->Color == -1) continue;
      auto Properties = std::make_unique<TFaceProperties>();
      const auto Found = std::find(Colors.begin(), Colors.end(), Face->Color);
      Properties->ColorIndex = Found == Colors.end() ? -1 : static_cast<int32_t>(Found - Colors.begin());
      Properties->vc = Frame.Express(FaceCentre(*Face));
      Properties->vn = Frame.Express(Face->GetNorm());
      FacesProperties.push_back(std::move(Properties));
    }
  return true;
}

// Pairs entries off position by position. The first pair found for a colour fixes which
// colour of State2 it stands for; every other entry of that colour must then find an entry of
// the matching colour at its place. The renaming must be one-to-one: two colours of this state
// may not both stand for one colour of State2, or a layout would match one with fewer colours.
bool TSolvedState::CompareTo(const TSolvedState& State2) const {
  const auto& Mine = FacesProperties;
  const auto& Theirs = State2.FacesProperties;
  if (Mine.size() != Theirs.size()) return false;
  std::vector<bool> MineUsed(Mine.size()), TheirsUsed(Theirs.size());
  std::vector<int32_t> TakenColors;  // colours of State2 already standing for a colour of this state

  // The first unused entry of State2 at P's place, of colour Color unless Color is nullptr.
  auto FindPartner = [&](const TFaceProperties& P, const int32_t* Color) -> int {
    for (size_t j = 0; j < Theirs.size(); ++j)
      if (!TheirsUsed[j] && (!Color || Theirs[j]->ColorIndex == *Color) && SamePlace(P, *Theirs[j]))
        return static_cast<int>(j);
    return -1;
  };

  for (size_t i = 0; i < Mine.size(); ++i) {
    if (MineUsed[i]) continue;
    const int j = FindPartner(*Mine[i], nullptr);
    if (j < 0) return false;
    const int32_t MyColor = Mine[i]->ColorIndex;
    const int32_t TheirColor = Theirs[j]->ColorIndex;
    if (std::find(TakenColors.begin(), TakenColors.end(), TheirColor) != TakenColors.end()) return false;
    TakenColors.push_back(TheirColor);
    MineUsed[i] = TheirsUsed[j] = true;
    for (size_t k = i + 1; k < Mine.size(); ++k) {
      if (MineUsed[k] || Mine[k]->ColorIndex != MyColor) continue;
      const int m = FindPartner(*Mine[k], &TheirColor);
      if (m < 0) return false;
      MineUsed[k] = TheirsUsed[m] = true;
    }
  }
  return true;
}
