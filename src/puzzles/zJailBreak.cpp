/*
 * Keeps the window textures in step with where the keys look, and lets the keys decide which cuts
 * may turn. Loading gathers pointers to both kinds of face; later tests read the normals afresh,
 * so no direction is stored. A player's turn first closes bars in BeforeTurnEvent, then
 * AfterTurnEvent works out the whole display again.
 */
#include "puzzles/zJailBreak.h"

namespace {

constexpr int32_t kKeyTexture = 0;
constexpr int32_t kClosedBars = 1;
constexpr int32_t kOpenBars = 2;

// The turns a person makes; scrambles and macros leave the bars as they are.
bool IsPlayerTurn(uPuzzle::TTurningType AType) { return AType == ttManual || AType == ttUndo || AType == ttRedo; }

}  // namespace

void TJailBreakCube::AfterLoadEvent() {
  TPuzzle::AfterLoadEvent();
  FJailBreakFaces.clear();
  FKeyFaces.clear();
  for (const auto& Part : FParts)
    for (const auto& Face : Part->Faces()) {
      if (Face->TextureId == kClosedBars || Face->TextureId == kOpenBars) FJailBreakFaces.push_back(Face.get());
      else if (Face->TextureId == kKeyTexture) FKeyFaces.push_back(Face.get());
    }
  UpdateBars();
}

void TJailBreakCube::ClearHeader() {
  TPuzzle::ClearHeader();
  FJailBreakFaces.clear();
  FKeyFaces.clear();
}

void TJailBreakCube::UpdateBars() {
  for (TFace* Bar : FJailBreakFaces) {
    Bar->TextureId = kClosedBars;
    const TVector N = Bar->GetNorm();
    for (const TFace* Key : FKeyFaces)
      if (N.IsNear(Key->GetNorm())) {
        Bar->TextureId = kOpenBars;
        break;
      }
  }
}

bool TJailBreakCube::IsCutBlocked(int AxisNo, int CutNo) {
  const TVector& N = FAxes[AxisNo]->Line.NormVector;
  for (const TFace* Key : FKeyFaces) {
    const TVector K = Key->GetNorm();
    // With the axis along +z, cut 1 needs a key facing +z and cut 0 one facing -z. With no key
    // faces at all, every cut is blocked.
    if (CutNo == 1 ? K.IsNear(N) : K.IsNearOpposite(N)) return false;
  }
  return true;
}

void TJailBreakCube::BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags&, TReal&, TReal&, int) {
  if (!IsPlayerTurn(AType)) return;
  const TVector& N = FAxes[AxisNo]->Line.NormVector;
  for (TFace* Bar : FJailBreakFaces) {
    if (Bar->TextureId != kOpenBars) continue;
    const TVector B = Bar->GetNorm();
    // A bar facing along the axis keeps its direction through the turn, so it stays open. Bars in
    // resting layers close too; UpdateBars reopens them afterwards if a key still matches.
    if (!B.IsNear(N) && !B.IsNearOpposite(N)) Bar->TextureId = kClosedBars;
  }
}

void TJailBreakCube::AfterTurnEvent(uPuzzle::TTurningType AType) {
  TPuzzle::AfterTurnEvent(AType);
  if (IsPlayerTurn(AType)) UpdateBars();
}

const TPuzzleClass& JailBreakCubeClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TJailBreakCube>("TJailBreakCube");
  return Class;
}
