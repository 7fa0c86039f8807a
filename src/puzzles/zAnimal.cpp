#include "puzzles/zAnimal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// For each axis the position codes of layer 0, layer 2 and the middle layer, each in cyclic
// order with the corners of the outer rings at the even places.
constexpr std::array<std::array<std::array<int, 8>, 3>, 3> kRings = {{
    {{{0, 3, 6, 15, 24, 21, 18, 9}, {2, 5, 8, 17, 26, 23, 20, 11}, {1, 4, 7, 16, 25, 22, 19, 10}}},
    {{{0, 9, 18, 19, 20, 11, 2, 1}, {6, 15, 24, 25, 26, 17, 8, 7}, {3, 12, 21, 22, 23, 14, 5, 4}}},
    {{{0, 1, 2, 5, 8, 7, 6, 3}, {18, 19, 20, 23, 26, 25, 24, 21}, {9, 10, 11, 14, 17, 16, 15, 12}}},
}};

constexpr TReal kNoLimit = 10000;
// Widens a range so that a stop lying exactly on its edge stays reachable.
constexpr TReal kLimitSlack = 1e-5L;
// The inherited stop lies within a few turns of the start; more corrections than this mean the
// range cannot hold any stop, and the angle is left where the corrections brought it.
constexpr int kMaxCorrections = 64;

// The first animal whose name the texture name contains, in this order.
TAnimal AnimalOfName(const std::string& Name) {
  static const std::array<std::pair<const char*, TAnimal>, 5> kNames = {
      {{"Spider", anSpider}, {"Wolf", anWolf}, {"Goat", anGoat}, {"Sheep", anSheep}, {"Cabbage", anCabbage}}};
  for (const auto& [Word, Animal] : kNames)
    if (Name.find(Word) != std::string::npos) return Animal;
  return anNone;
}

int Wrap8(int i) { return ((i % 8) + 8) % 8; }

}  // namespace

TAnimalCube::TAnimalCube() {
  const TReal a = 2 * std::atan(TReal(1) / 3);
  const TReal e = kPi / 2 - a;
  AnglesFromCorner = {0, a, kPi / 2, a + kPi / 2, kPi, a + kPi, 3 * kPi / 2};
  AnglesFromEdge = {0, e, kPi / 2, e + kPi / 2, kPi, e + kPi, 3 * kPi / 2};
}

TAnimal TAnimalCube::AnimalOfPart(int PartNo) const {
  for (const auto& Face : FParts[PartNo]->Faces()) {
    if (Face->TextureId < 0) continue;
    // A texture index past the list names no texture, hence no animal.
    if (Face->TextureId >= static_cast<int32_t>(FTextures.size())) return anNone;
    return AnimalOfName(FTextures[Face->TextureId]->Name);
  }
  return anNone;
}

bool TAnimalCube::AreHostile(TAnimal A, TAnimal B) {
  auto Pair = [A, B](TAnimal X, TAnimal Y) { return (A == X && B == Y) || (A == Y && B == X); };
  return Pair(anSpider, anSpider) || Pair(anWolf, anGoat) || Pair(anWolf, anSheep) || Pair(anGoat, anCabbage);
}

int TAnimalCube::PositionCode(int PartNo) const {
  int Code = 0, Weight = 1;
  for (int k = 0; k < 3; ++k, Weight *= 3) {
    const TPartPosition P = GetPartPosition(k, PartNo);
    if (P.iFrom > P.iTo) return -1;
    Code += P.iFrom * Weight;
  }
  return Code;
}

TAnimalCube::TCodeAnimals TAnimalCube::AnimalsByCode() const {
  TCodeAnimals Animals;
  Animals.fill(anNone);
  if (FAxes.size() < 3) return Animals;
  for (int PartNo = 0; PartNo < static_cast<int>(FParts.size()); ++PartNo) {
    const int Code = PositionCode(PartNo);
    // Codes beyond the table come only from cubes with more than three layers an axis.
    if (Code >= 0 && Code < static_cast<int>(Animals.size())) Animals[Code] = AnimalOfPart(PartNo);
  }
  return Animals;
}

void TAnimalCube::RingLimits(const TCodeAnimals& Animals, const TRing& T, const TRing& M, TReal& Min,
                             TReal& Max) const {
  Max = kNoLimit;
  Min = -kNoLimit;
  auto At = [&](const TRing& Ring, int i) { return Animals[Ring[Wrap8(i)]]; };
  for (int i = 0; i < 4; ++i) {
    const TAnimal Corner = At(T, 2 * i), Edge = At(T, 2 * i + 1);
    for (int j = 0; j < 7; ++j) {
      if (AreHostile(Corner, At(M, 2 * i + j + 1))) Max = std::min(Max, AnglesFromCorner[j]);
      if (AreHostile(Corner, At(M, 2 * i - j - 1))) Min = std::max(Min, -AnglesFromCorner[j]);
      if (AreHostile(Edge, At(M, 2 * i + j + 2))) Max = std::min(Max, AnglesFromEdge[j]);
      if (AreHostile(Edge, At(M, 2 * i - j))) Min = std::max(Min, -AnglesFromEdge[j]);
    }
  }
  Max += kLimitSlack;
  Min -= kLimitSlack;
}

void TAnimalCube::CalcLayerLimits(int AxisNo, int LayerNo) {
  FLimitsForTurn = true;
  if (AxisNo < 0 || AxisNo >= static_cast<int>(kRings.size())) {
    // An axis outside the ring table has no animals to meet.
    AlMin = -kNoLimit - kLimitSlack;
    AlMax = kNoLimit + kLimitSlack;
    return;
  }
  const TCodeAnimals Animals = AnimalsByCode();
  const auto& Rings = kRings[AxisNo];
  if (LayerNo == 0 || LayerNo == 2) {
    RingLimits(Animals, Rings[LayerNo == 0 ? 0 : 1], Rings[2], AlMin, AlMax);
    return;
  }
  // Turning the middle layer by θ meets the same animals as turning both outer layers by −θ.
  TReal Min0, Max0, Min2, Max2;
  RingLimits(Animals, Rings[0], Rings[2], Min0, Max0);
  RingLimits(Animals, Rings[1], Rings[2], Min2, Max2);
  AlMin = std::max(-Max0, -Max2);
  AlMax = std::min(-Min0, -Min2);
}

void TAnimalCube::BeforeTurnEvent(uPuzzle::TTurningType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                                  TReal& AngleMax, int) {
  for (size_t LayerNo = 0; LayerNo < Layers.size(); ++LayerNo) {
    if (!Layers[LayerNo]) continue;
    CalcLayerLimits(AxisNo, static_cast<int>(LayerNo));
    AngleMin = AlMin;
    AngleMax = AlMax;
  }
}

void TAnimalCube::AfterTurnEvent(uPuzzle::TTurningType AType) {
  TPuzzle::AfterTurnEvent(AType);
  FLimitsForTurn = false;
}

TReal TAnimalCube::GetTurningAngle(int AxisNo, const TLayerFlags& Layers, TReal Al, TReal AngleMin, TReal AngleMax) {
  TReal g = TPuzzle::GetTurningAngle(AxisNo, Layers, Al, AngleMin, AngleMax);
  if (!FLimitsForTurn) return g;
  for (int i = 0; i < kMaxCorrections && g > AlMax; ++i) g -= kPi / 2;
  for (int i = 0; i < kMaxCorrections && g < AlMin; ++i) g += kPi / 2;
  return g;
}

const TPuzzleClass& AnimalCubeClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TAnimalCube>("TAnimalCube");
  return Class;
}
