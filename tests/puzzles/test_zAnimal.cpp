// The animal cube: animals from texture names, position codes, the ring limits of every layer
// and the snapping back into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "ConstrainedCubeFixtures.h"
#include "puzzles/zAnimal.h"
#include "support/PuzzleFixtures.h"

namespace {

constexpr TReal kEps = 1e-5L;
constexpr TReal kFree = 10000 + kEps;
const TReal kCornerStep = 2 * std::atan(TReal(1) / 3);  // a
const TReal kEdgeStep = kPi / 2 - kCornerStep;          // e

// A 3x3x3 animal cube with pictures on the cubies of the given position codes.
std::unique_ptr<TAnimalCube> CubeWithAnimals(const std::map<int, std::string>& Animals) {
  auto Cube = std::make_unique<TAnimalCube>();
  BuildCube(*Cube, 3);
  for (const auto& [Code, Name] : Animals) {
    auto Texture = std::make_unique<TTexture>();
    Texture->Name = Name;
    Cube->FTextures.push_back(std::move(Texture));
    const TVector Centre(Code % 3 - 1, Code / 3 % 3 - 1, Code / 9 - 1);
    const int PartNo = FindPart(*Cube, Centre);
    if (PartNo < 0) continue;  // the caller's assertions on the limits will show it
    Cube->FParts[PartNo]->GetFace(0)->TextureId = static_cast<int32_t>(Cube->FTextures.size() - 1);
  }
  return Cube;
}

std::pair<TReal, TReal> Limits(TAnimalCube& Cube, int AxisNo, int LayerNo) {
  Cube.CalcLayerLimits(AxisNo, LayerNo);
  return {Cube.AlMin, Cube.AlMax};
}

void ExpectLimits(std::pair<TReal, TReal> Got, TReal Min, TReal Max, const std::string& Case) {
  EXPECT_NEAR(Got.first, Min, 1e-12) << Case;
  EXPECT_NEAR(Got.second, Max, 1e-12) << Case;
}

TEST(AnimalCube, AnglesBetweenRingPlaces) {
  TAnimalCube Cube;
  const TReal a = kCornerStep, e = kEdgeStep;
  const std::array<TReal, 7> Corner = {0, a, kPi / 2, a + kPi / 2, kPi, a + kPi, 3 * kPi / 2};
  const std::array<TReal, 7> Edge = {0, e, kPi / 2, e + kPi / 2, kPi, e + kPi, 3 * kPi / 2};
  EXPECT_EQ(Cube.AnglesFromCorner, Corner);
  EXPECT_EQ(Cube.AnglesFromEdge, Edge);
}

TEST(AnimalCube, HostilePairsInEitherOrder) {
  const std::pair<TAnimal, TAnimal> Hostile[] = {
      {anSpider, anSpider}, {anWolf, anGoat}, {anWolf, anSheep}, {anGoat, anCabbage}};
  for (const auto& [A, B] : Hostile) {
    EXPECT_TRUE(TAnimalCube::AreHostile(A, B)) << A << " " << B;
    EXPECT_TRUE(TAnimalCube::AreHostile(B, A)) << B << " " << A;
  }
  const std::pair<TAnimal, TAnimal> Peaceful[] = {{anWolf, anWolf},   {anWolf, anCabbage}, {anGoat, anSheep},
                                                  {anSheep, anCabbage}, {anSpider, anWolf}, {anNone, anNone}};
  for (const auto& [A, B] : Peaceful) EXPECT_FALSE(TAnimalCube::AreHostile(A, B)) << A << " " << B;
}

TEST(AnimalCube, AnimalFromTheFirstTexturedFace) {
  struct TCase {
    const char* Name;
    TAnimal Animal;
  };
  // The first word found in this order decides; the search is case-sensitive.
  const TCase Cases[] = {{"Black Spider", anSpider}, {"Wolf and Goat", anWolf}, {"Sheep Goat", anGoat},
                         {"Sheep", anSheep},          {"Cabbage", anCabbage},   {"wolf", anNone},
                         {"Logo", anNone}};
  for (const TCase& C : Cases) {
    auto Cube = CubeWithAnimals({{0, C.Name}});
    EXPECT_EQ(Cube->AnimalOfPart(FindPart(*Cube, TVector(-1, -1, -1))), C.Animal) << C.Name;
  }
  // Only the first textured face counts, even when a later one names an animal.
  auto Cube = CubeWithAnimals({{0, "Logo"}});
  auto Wolf = std::make_unique<TTexture>();
  Wolf->Name = "Wolf";
  Cube->FTextures.push_back(std::move(Wolf));
  TPart& Part = *Cube->FParts[FindPart(*Cube, TVector(-1, -1, -1))];
  Part.GetFace(1)->TextureId = 1;
  EXPECT_EQ(Cube->AnimalOfPart(FindPart(*Cube, TVector(-1, -1, -1))), anNone);
  Part.GetFace(0)->TextureId = -1;
  EXPECT_EQ(Cube->AnimalOfPart(FindPart(*Cube, TVector(-1, -1, -1))), anWolf);
}

TEST(AnimalCube, DocumentPiecesAndTheirLimits) {
  auto Cube = LoadAs<TAnimalCube>(AnimalCubeClass(), PuzzleFixture("animal.xml"));
  ASSERT_TRUE(Cube);
  EXPECT_EQ(Cube->ClassName(), "TAnimalCube");
  ASSERT_EQ(Cube->FParts.size(), 4u);
  const TAnimal Animals[] = {anWolf, anGoat, anCabbage, anNone};
  const int Codes[] = {0, 4, 10, 13};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Cube->AnimalOfPart(i), Animals[i]) << "part " << i;
    EXPECT_EQ(Cube->PositionCode(i), Codes[i]) << "part " << i;
  }
  struct TCase {
    int AxisNo, LayerNo;
    TReal Min, Max;
  };
  // The wolf (corner T[0] of axis 0) meets the goat (M[1]) at once turning forwards and after
  // three quarters backwards; the middle layer sees the same from the other side.
  const TCase Cases[] = {
      {0, 0, -3 * kPi / 2 - kEps, kEps}, {0, 1, -kEps, 3 * kPi / 2 + kEps}, {0, 2, -kFree, kFree},
      {1, 0, -kEps, 3 * kPi / 2 + kEps}, {1, 1, -3 * kPi / 2 - kEps, kEps}, {1, 2, -kFree, kFree},
      {2, 0, -kFree, kFree},             {2, 1, -kFree, kFree},             {2, 2, -kFree, kFree},
  };
  for (const TCase& C : Cases) {
    TLayerFlags Layers(3, false);
    Layers[C.LayerNo] = true;
    TReal Min = -1, Max = 1;
    Cube->BeforeTurnEvent(ttUndo, C.AxisNo, Layers, Min, Max, 1);
    const std::string Name = "axis " + std::to_string(C.AxisNo) + " layer " + std::to_string(C.LayerNo);
    ExpectLimits({Min, Max}, C.Min, C.Max, Name);
    ExpectLimits({Cube->AlMin, Cube->AlMax}, C.Min, C.Max, Name);
  }
}

TEST(AnimalCube, RingLimitsOfCornersAndEdges) {
  struct TCase {
    const char* Name;
    std::map<int, std::string> Animals;
    int AxisNo, LayerNo;
    TReal Min, Max;
  };
  const TReal a = kCornerStep, e = kEdgeStep;
  const TCase Cases[] = {
      {"nobody", {}, 0, 0, -kFree, kFree},
      {"wolf and cabbage", {{0, "Wolf"}, {4, "Cabbage"}}, 0, 0, -kFree, kFree},
      {"wolf T[0], goat M[2]", {{0, "Wolf"}, {7, "Goat"}}, 0, 0, -(a + kPi) - kEps, a + kEps},
      {"sheep T[1], wolf M[3]", {{3, "Sheep"}, {16, "Wolf"}}, 0, 0, -(e + kPi) - kEps, e + kEps},
      {"spiders T[0], M[7]", {{0, "Spider"}, {10, "Spider"}}, 0, 0, -kEps, 3 * kPi / 2 + kEps},
      {"goat T[0] of layer 2, cabbage M[1]", {{2, "Goat"}, {4, "Cabbage"}}, 0, 2, -3 * kPi / 2 - kEps, kEps},
      {"cabbage T[1] of layer 2, goat M[2]", {{5, "Cabbage"}, {7, "Goat"}}, 0, 2, -3 * kPi / 2 - kEps, kEps},
      // Both outer rings bind the middle layer, mirrored: the tighter bound of each side wins.
      {"middle beside wolf and cabbage", {{0, "Wolf"}, {7, "Goat"}, {5, "Cabbage"}}, 0, 1, -kEps, a + kPi + kEps},
      {"axis 2 ring", {{0, "Goat"}, {1, "Cabbage"}}, 2, 0, -kFree, kFree},
      {"axis 2 corner T[0], middle M[1]", {{0, "Goat"}, {10, "Cabbage"}}, 2, 0, -3 * kPi / 2 - kEps, kEps},
  };
  for (const TCase& C : Cases) {
    auto Cube = CubeWithAnimals(C.Animals);
    ExpectLimits(Limits(*Cube, C.AxisNo, C.LayerNo), C.Min, C.Max, C.Name);
  }
}

TEST(AnimalCube, TheLastSelectedLayerDecides) {
  auto Cube = CubeWithAnimals({{0, "Wolf"}, {4, "Goat"}});
  TLayerFlags Layers = {true, false, true};
  TReal Min = 0, Max = 0;
  Cube->BeforeTurnEvent(ttManual, 0, Layers, Min, Max, 1);
  ExpectLimits({Min, Max}, -kFree, kFree, "layers 0 and 2");
  Layers = {false, false, false};
  Min = -1;
  Max = 1;
  Cube->BeforeTurnEvent(ttManual, 0, Layers, Min, Max, 1);
  ExpectLimits({Min, Max}, -1, 1, "no layer leaves the range");
}

TEST(AnimalCube, TurnSnapsBackIntoTheRange) {
  auto Free = CubeWithAnimals({});
  Free->CalcLayerLimits(0, 0);
  EXPECT_NEAR(Free->GetTurningAngle(0, {true, false, false}, 0.9, -1e6, 1e6), kPi / 2, 1e-12);

  // The wolf may turn up to a forwards and a + π backwards.
  auto Cube = CubeWithAnimals({{0, "Wolf"}, {7, "Goat"}});
  Cube->CalcLayerLimits(0, 0);
  const TLayerFlags Layer0 = {true, false, false};
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layer0, kPi, -1e6, 1e6), 0, 1e-12);
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layer0, kPi / 2, -1e6, 1e6), 0, 1e-12);
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layer0, -kPi / 2, -1e6, 1e6), -kPi / 2, 1e-12);
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layer0, -3 * kPi / 2, -1e6, 1e6), -kPi, 1e-12);

  // A macro turn into the goat ends where it started; the other way it goes through.
  const auto Start = AllVertices(*Cube);
  ASSERT_TRUE(Cube->MacroRotateLayers(0, Layer0, kPi / 2));
  EXPECT_LT(MaxDifference(Start, AllVertices(*Cube)), 1e-9);
  EXPECT_TRUE(Cube->UndoStack.empty());
  ASSERT_TRUE(Cube->MacroRotateLayers(0, Layer0, -kPi / 2));
  ASSERT_EQ(Cube->UndoStack.size(), 1u);
  EXPECT_NEAR(Cube->UndoStack.back()->Angle, -kPi / 2, 1e-12);
}

TEST(AnimalCube, OnlyARangeComputedForThisTurnSnaps) {
  auto Cube = CubeWithAnimals({{0, "Wolf"}, {7, "Goat"}});
  const TLayerFlags Layer0 = {true, false, false};
  // A fresh puzzle and one whose last turn has ended have no range: the stop stays where it is
  // (the scrambler asks before it computes the range of its turn).
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layer0, kPi / 2, -1e6, 1e6), kPi / 2, 1e-12);
  Cube->CalcLayerLimits(0, 0);
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layer0, kPi / 2, -1e6, 1e6), 0, 1e-12);
  Cube->AfterTurnEvent(ttManual);
  EXPECT_NEAR(Cube->GetTurningAngle(0, Layer0, kPi / 2, -1e6, 1e6), kPi / 2, 1e-12);
}

TEST(AnimalCube, ScrambleTurnsStayWithinTheLimits) {
  auto Cube = CubeWithAnimals({{0, "Wolf"}, {7, "Goat"}, {20, "Sheep"}, {26, "Cabbage"}, {13, "Spider"}});
  const auto Start = AllVertices(*Cube);
  TUtils::SetRandomSeed(99);
  Cube->Scramble();
  ASSERT_GT(Cube->UndoCount(), 0);
  EXPECT_GT(MaxDifference(Start, AllVertices(*Cube)), 0.5);
  // Undo step by step: every recorded turn lay within the limits of its layer at that moment.
  while (!Cube->UndoStack.empty()) {
    const TTurn Turn = *Cube->UndoStack.back();
    ASSERT_TRUE(Cube->Undo(false));
    const int LayerNo = static_cast<int>(std::find(Turn.Layers.begin(), Turn.Layers.end(), true) - Turn.Layers.begin());
    Cube->CalcLayerLimits(Turn.AxisNo, LayerNo);
    EXPECT_GE(Turn.Angle, Cube->AlMin) << "turn " << Cube->UndoCount();
    EXPECT_LE(Turn.Angle, Cube->AlMax) << "turn " << Cube->UndoCount();
  }
  EXPECT_LT(MaxDifference(Start, AllVertices(*Cube)), 1e-6);
}

TEST(AnimalCube, StateFileKeepsPiecesAndPictures) {
  auto Cube = LoadAs<TAnimalCube>(AnimalCubeClass(), PuzzleFixture("animal.xml"));
  ASSERT_TRUE(Cube);
  // Axis 2 is free: the wolf moves from code 0 to code 2, next to the goat's ring place M[1].
  ASSERT_TRUE(Cube->RotateLayer(2, 0, kPi / 2, false));
  auto Loaded = StreamRoundTrip<TAnimalCube>(AnimalCubeClass(), *Cube);
  ASSERT_TRUE(Loaded);
  EXPECT_EQ(Loaded->AnimalOfPart(0), anWolf);
  EXPECT_EQ(Loaded->PositionCode(0), Cube->PositionCode(0));
  ExpectLimits(Limits(*Loaded, 0, 2), -3 * kPi / 2 - kEps, kEps, "wolf in layer 2 after the turn");
}

}  // namespace
