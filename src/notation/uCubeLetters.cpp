#include "notation/uCubeLetters.h"

#include <array>
#include <cmath>

#include "model/uPuzzle.h"
#include "notation/uStartView.h"

namespace {

// Axes count as perpendicular, and steps as quarter or half turns, within this.
constexpr TReal kTolerance = 1e-4;

bool TurnsByQuartersOrHalves(const TAxis& Axis) {
  bool AnyTurning = false;
  for (const auto& Layer : Axis.Layers) {
    if (Layer->Fixed) continue;
    const TReal Step = Layer->TurningAngle();
    if (std::fabs(Step - kPi / 2) > kTolerance && std::fabs(Step - kPi) > kTolerance) return false;
    AnyTurning = true;
  }
  return AnyTurning;
}

// The letters of one axis: a face at End, the opposite face, and the slice and rotation letters
// with the ends they turn like.
struct TAxisLetters {
  char Face;
  int32_t End;
  char Opposite, Slice;
  int32_t SliceEnd;
  char Rotation;
  int32_t RotationEnd;
};

void AddAxisLetters(std::vector<TMoveName>& Names, int32_t AxisNo, int32_t LayerCount, const TAxisLetters& L) {
  auto Add = [&](char Letter, TNameKind Kind, int32_t End, std::vector<int32_t> Layers) {
    Names.push_back({std::string(1, Letter), Kind, AxisNo, End, std::move(Layers), TMoveUnit::Quarter});
  };
  auto Lower = [](char C) { return static_cast<char>(C - 'A' + 'a'); };
  std::vector<int32_t> Inner, All;
  for (int32_t k = 1; k <= LayerCount; ++k) {
    All.push_back(k);
    if (k > 1 && k < LayerCount) Inner.push_back(k);
  }
  Add(L.Face, TNameKind::Face, L.End, {1});
  Add(L.Opposite, TNameKind::Face, -L.End, {1});
  Add(Lower(L.Face), TNameKind::Wide, L.End, {1, 2});
  Add(Lower(L.Opposite), TNameKind::Wide, -L.End, {1, 2});
  Add(L.Slice, TNameKind::Slice, L.SliceEnd, Inner);
  Add(L.Rotation, TNameKind::Rotation, L.RotationEnd, All);
}

int32_t SignOf(TReal V) { return V < 0 ? -1 : 1; }

}  // namespace

bool IsCubeAxes(const TPuzzle& Puzzle) {
  if (Puzzle.FAxes.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (!TurnsByQuartersOrHalves(*Puzzle.FAxes[i])) return false;
    const TVector A = Puzzle.FAxes[i]->Line.NormVector.Norm();
    const TVector B = Puzzle.FAxes[(i + 1) % 3]->Line.NormVector.Norm();
    if (std::fabs(A.ScalarMult(B)) > kTolerance) return false;
  }
  return true;
}

std::vector<TMoveName> CubeLetters(const TPuzzle& Puzzle, const T4x4Matrix& ToView) {
  std::array<TVector, 3> Dir;
  for (size_t i = 0; i < 3; ++i) Dir[i] = ViewDirection(ToView, Puzzle.FAxes[i]->Line.NormVector);
  auto MostAlong = [&](const TVector& Screen, int Skip) {
    int Best = -1;
    for (int i = 0; i < 3; ++i)
      if (i != Skip && (Best < 0 || std::fabs(Dir[i].ScalarMult(Screen)) > std::fabs(Dir[Best].ScalarMult(Screen))))
        Best = i;
    return Best;
  };
  const int UAxis = MostAlong(kViewUp, -1);
  const int FAxis = MostAlong(kViewToward, UAxis);
  const int RAxis = 3 - UAxis - FAxis;
  const int32_t UEnd = SignOf(Dir[UAxis].ScalarMult(kViewUp));
  const int32_t FEnd = SignOf(Dir[FAxis].ScalarMult(kViewToward));
  const TVector Right = (Dir[UAxis] * static_cast<TReal>(UEnd)) * (Dir[FAxis] * static_cast<TReal>(FEnd));
  const int32_t REnd = SignOf(Dir[RAxis].ScalarMult(Right));

  auto Layers = [&](int Axis) { return static_cast<int32_t>(Puzzle.FAxes[Axis]->Layers.size()); };
  // M turns like L, E like D, S like F; x like R, y like U, z like F.
  std::vector<TMoveName> Faces, Names;
  AddAxisLetters(Faces, RAxis, Layers(RAxis), {'R', REnd, 'L', 'M', -REnd, 'x', REnd});
  AddAxisLetters(Faces, UAxis, Layers(UAxis), {'U', UEnd, 'D', 'E', -UEnd, 'y', UEnd});
  AddAxisLetters(Faces, FAxis, Layers(FAxis), {'F', FEnd, 'B', 'S', FEnd, 'z', FEnd});
  // Listed by kind, so that the printer's first choice among equals is the usual one.
  for (TNameKind Kind : {TNameKind::Face, TNameKind::Wide, TNameKind::Slice, TNameKind::Rotation})
    for (const TMoveName& Name : Faces)
      if (Name.Kind == Kind) Names.push_back(Name);
  return Names;
}
