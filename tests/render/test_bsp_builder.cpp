// The partition builder against the corner-testing search it replaces: the same tree, node for
// node (planes bit for bit, parts, forced leaves), for every shipped puzzle at rest and with a
// layer half turned, and for parts whose corners lie at the edge of the tolerance band, where
// the extents along a normal cannot decide and the corners must.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "BspReference.h"
#include "files/uLibrary.h"
#include "geometry/uMatrix.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"
#include "render/uBsp.h"
#include "render/uBspBuilder.h"
#include "support/PuzzleFixtures.h"

namespace {

bool SamePlane(const TPlane& A, const TPlane& B) {
  return A.NormVect.x() == B.NormVect.x() && A.NormVect.y() == B.NormVect.y() && A.NormVect.z() == B.NormVect.z() &&
         A.NormDistance == B.NormDistance;
}

// Where the trees first differ ("" when they are the same), as a path of b(ack) and f(ront).
std::string FirstDifference(const TBsp& Tree, const TReferenceNode& Ref, const std::string& Path = "root") {
  if (Tree.IsSplit() != Ref.IsSplit) return Path + ": split or leaf";
  if (Tree.IsError != Ref.IsError) return Path + ": forced mark";
  if (!Tree.IsSplit()) return Tree.Part() == Ref.Part ? "" : Path + ": leaf part";
  if (!SamePlane(Tree.Plane(), Ref.Plane)) return Path + ": plane";
  const std::string Back = FirstDifference(*Tree.Back(), *Ref.Back, Path + "b");
  return Back.empty() ? FirstDifference(*Tree.Front(), *Ref.Front, Path + "f") : Back;
}

int Leaves(const TReferenceNode& Node) { return Node.IsSplit ? Leaves(*Node.Back) + Leaves(*Node.Front) : 1; }

std::vector<TPlane> AxisPlanes(const TPuzzleBase& Puzzle) {
  std::vector<TPlane> Planes;
  for (const auto& Axis : Puzzle.FAxes)
    for (int j = 0; j + 1 < static_cast<int>(Axis->Layers.size()); ++j) Planes.push_back(Axis->GetLayerPlaneTo(j));
  return Planes;
}

std::vector<TPart*> PartsOf(const TPuzzleBase& Puzzle) {
  std::vector<TPart*> Parts;
  for (const auto& Part : Puzzle.FParts) Parts.push_back(Part.get());
  return Parts;
}

std::string CompareWithReference(const std::vector<TPlane>& Planes, const std::vector<TPart*>& Parts) {
  const auto Ref = ReferenceSplit(Planes, Parts, true);
  TBsp Tree;
  if (!Tree.SplitByPlanes(Planes, Parts, true)) return "the builder failed";
  return FirstDifference(Tree, *Ref);
}

TEST(BspBuilder, EveryShippedPuzzleGetsTheTreeOfTheCornerSearch) {
  RegisterPuzzleClasses();
  int Files = 0;
  for (const auto& Entry :
       std::filesystem::recursive_directory_iterator(std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles")) {
    if (Entry.path().extension() != ".xml") continue;
    const std::string File = Entry.path().string();
    auto Puzzle = TLibrary::LoadPuzzleOfItsClass(File);
    ASSERT_TRUE(Puzzle) << File;
    ++Files;
    // Seen at an angle, as the window shows it, so that no normal lies along a coordinate axis.
    Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(0, 0, 1), -30 * kPi / 180));
    Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), 20 * kPi / 180));
    const std::vector<TPlane> Planes = AxisPlanes(*Puzzle);
    EXPECT_EQ(CompareWithReference(Planes, PartsOf(*Puzzle)), "") << File << " at rest";
    if (Puzzle->FAxes.empty() || Puzzle->FAxes[0]->Layers.size() < 2) continue;
    // Parts across the cutting planes: the face planes are tried, and some places are forced.
    TLayerFlags Layers(Puzzle->FAxes[0]->Layers.size(), false);
    Layers.back() = true;
    Puzzle->TransLayers(Puzzle->FAxes[0]->GetRotateMatrix(17 * kPi / 180), 0, Layers);
    EXPECT_EQ(CompareWithReference(Planes, PartsOf(*Puzzle)), "") << File << " with a layer half turned";
  }
  EXPECT_GT(Files, 100);
}

TEST(BspBuilder, HiddenPartsAndATurnedLayerOfACube) {
  auto Cube = MakeCube(4);
  Cube->Trans(TMatrix::GetRotateMatrix(TVector(1, 2, 3).Norm(), 0.7L));
  for (const int No : {0, 5, 21, 40}) Cube->FParts[No]->SetVisible(false);
  TLayerFlags Layers(Cube->FAxes[1]->Layers.size(), false);
  Layers[1] = true;
  Cube->TransLayers(Cube->FAxes[1]->GetRotateMatrix(30 * kPi / 180), 1, Layers);
  const std::vector<TPlane> Planes = AxisPlanes(*Cube);
  const auto Ref = ReferenceSplit(Planes, PartsOf(*Cube), true);
  EXPECT_GT(Leaves(*Ref), 40);
  EXPECT_EQ(CompareWithReference(Planes, PartsOf(*Cube)), "");
}

// A box reaching from x = -1 to x = Reach, against the plane x = 0 (and a box beyond it): the
// box is inside as long as Reach is within the tolerance, across the plane beyond it.
TEST(BspBuilder, CornersAtTheEdgeOfTheToleranceAreTestedThemselves) {
  const TReal Tol = TPart::kTolerance;
  const TReal Hair = std::numeric_limits<TReal>::epsilon() * 4;
  struct TCase {
    const char* Name;
    TReal Reach;
    THalfOfPlane Want;
    bool Doubtful;
  };
  const TCase Cases[] = {
      {"well inside", -0.25L, hopInside, false},
      {"touching the plane", 0, hopInside, false},
      {"at the tolerance", Tol, hopInside, true},
      {"a hair within it", Tol - Hair, hopInside, true},
      {"a hair beyond it", Tol + Hair, hopIntersect, true},
      {"well across", 0.25L, hopIntersect, false},
  };
  for (const TCase& C : Cases) {
    auto Box = MakeBox(TVector(-1, -0.5, -0.5), TVector(C.Reach, 0.5, 0.5));
    auto Beyond = MakeBox(TVector(0.5, -0.5, -0.5), TVector(1, 0.5, 0.5));
    const TPlane Plane = MakePlane(TVector(1, 0, 0), 0);
    ASSERT_EQ(Box->HalfPlane(Plane), C.Want) << C.Name;
    TBspBuilder Builder({Box.get(), Beyond.get()});
    const int No = Builder.AddPlane(Plane);
    EXPECT_EQ(Builder.Side(0, No), C.Want) << C.Name;
    EXPECT_EQ(Builder.Side(1, No), hopOutside) << C.Name;
    EXPECT_EQ(Builder.CornerTests() > 0, C.Doubtful) << C.Name;
    EXPECT_EQ(CompareWithReference({Plane, MakePlane(TVector(0, 0, 1), 0.75)}, {Box.get(), Beyond.get()}), "")
        << C.Name;
  }
}

TEST(BspBuilder, CornersThatAreNotFiniteAreTestedThemselves) {
  auto Part = MakeBox(TVector(-1, -1, -1), TVector(-0.5, 1, 1));
  Part->AddVertex(TVector(-2, std::numeric_limits<TReal>::infinity(), 0));
  const TPlane Slanted = MakePlane(TVector(1, 1, 0).Norm(), 0);
  const TPlane Along = MakePlane(TVector(0, 0, 1), 0);
  TBspBuilder Builder({Part.get()});
  for (const TPlane& Plane : {Slanted, Along}) {
    const int No = Builder.AddPlane(Plane);
    EXPECT_EQ(Builder.Side(0, No), Part->HalfPlane(Plane));
  }
  EXPECT_EQ(Builder.CornerTests(), 2);
}

}  // namespace
