#include "puzzles/zKCube.h"

#include <array>

#include "model/uPuzzleUtils.h"

namespace {
constexpr TReal kHalfEdge = 0.5;
constexpr TReal kCut = 1.0L / 6;

struct TCubeSide {
  std::array<int32_t, 4> Corners;  // counter-clockwise seen from outside
  TColor Color;
};

// Corner i sits at +1/2 on x when bit 2 is set, on y with bit 1, on z with bit 0.
constexpr std::array<TCubeSide, 6> kSides = {{
    {{0, 1, 3, 2}, 200},       // x = −1/2, red
    {{5, 4, 6, 7}, 688383},    // x = +1/2, orange
    {{1, 0, 4, 5}, 13107200},  // y = −1/2, blue
    {{2, 3, 7, 6}, 38400},     // y = +1/2, green
    {{0, 2, 6, 4}, 65535},     // z = −1/2, yellow
    {{3, 1, 5, 7}, 16777215},  // z = +1/2, white
}};

TReal CornerCoordinate(int Corner, int Bit) { return Corner & Bit ? kHalfEdge : -kHalfEdge; }
}  // namespace

void TKCube::AfterLoadEvent() {
  if (FParts.empty()) BuildStandardCube();
  TPuzzle::AfterLoadEvent();
}

void TKCube::BuildStandardCube() {
  auto Cube = std::make_unique<TPart>();
  for (int i = 0; i < 8; ++i)
    Cube->AddVertex(TVector(CornerCoordinate(i, 4), CornerCoordinate(i, 2), CornerCoordinate(i, 1)));
  for (const TCubeSide& Side : kSides) Cube->AddFace(Side.Corners)->Color = Side.Color;
  FParts.push_back(std::move(Cube));

  // Axes a definition without pieces may have declared would cut the cube where no layer of
  // the standard cube lies: the cube brings its own three.
  FAxes.clear();
  for (const TVector& Direction : {TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)}) {
    auto Axis = std::make_unique<TAxis>(Direction);
    Axis->CreateLayers({-kCut, kCut});
    for (auto& Layer : Axis->Layers) Layer->SetTurningAngle(kPi / 2);
    FAxes.push_back(std::move(Axis));
  }
  TPuzzleUtils::SplitByAxes(*this);
  TPuzzleUtils::RemoveGrayParts(*this);
  PositionsInvalidate();
}

const TPuzzleClass& KCubeClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TKCube>("TKCube");
  return Class;
}
