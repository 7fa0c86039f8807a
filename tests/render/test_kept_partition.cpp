// A turn's partition keeps the slab trees of the last partition of the same axis where nothing
// they were built from changed. Whatever happened in between (turns of the same or another axis,
// a drag taken back, a turn undone, corners moved or parts hidden without the engine told, the
// view turned, another puzzle), the partition must be the one a build from scratch gives, node
// for node, and the drag's frames the same pixels.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "render/RenderScene.h"
#include "render/uBspGraphics.h"

namespace {

struct TScene : TCubeScene<TBspGraphics> {
  explicit TScene(bool Keep) : TCubeScene([Keep](TBspGraphics& E) { E.SetKeepPartition(Keep); }) {}
  // A whole turn as the window makes it: the engine told first, then the layers turned.
  void Turn(int Axis, const std::vector<int>& LayerNos, TReal Degrees) {
    Engine.OnBeforePuzzleTurn(Axis);
    Puzzle->MacroRotateLayers(Axis, Flags(Axis, LayerNos), Degrees * kPi / 180);
  }
};

// Where two partitions first differ ("" when the same); parts are compared by their numbers.
std::string FirstDifference(const TBsp& A, const TPuzzle& PA, const TBsp& B, const TPuzzle& PB,
                            const std::string& Path = "root") {
  const auto No = [](const TPuzzle& P, const TPart* Part) {
    for (size_t i = 0; i < P.FParts.size(); ++i)
      if (P.FParts[i].get() == Part) return static_cast<int>(i);
    return -1;
  };
  if (A.IsSplit() != B.IsSplit() || A.IsError != B.IsError) return Path + ": node kind";
  if (!A.IsSplit()) return No(PA, A.Part()) == No(PB, B.Part()) ? "" : Path + ": leaf part";
  const TPlane &a = A.Plane(), &b = B.Plane();
  if (a.NormVect.x() != b.NormVect.x() || a.NormVect.y() != b.NormVect.y() || a.NormVect.z() != b.NormVect.z() ||
      a.NormDistance != b.NormDistance)
    return Path + ": plane";
  const std::string Back = FirstDifference(*A.Back(), PA, *B.Back(), PB, Path + "b");
  return Back.empty() ? FirstDifference(*A.Front(), PA, *B.Front(), PB, Path + "f") : Back;
}

struct TPair {
  TScene Kept{true}, Fresh{false};
  template <class F>
  void Both(F Do) {
    Do(Kept);
    Do(Fresh);
  }
  // Starts a drag of Layer about Axis in both, and compares the partitions and two frames.
  void ExpectSameDrag(int Axis, int Layer, const std::string& Case) {
    Both([&](TScene& S) { S.Engine.OnBeforePuzzleTurn(Axis); });
    EXPECT_EQ(FirstDifference(*Kept.Engine.Bsp3().Root(), *Kept.Puzzle, *Fresh.Engine.Bsp3().Root(), *Fresh.Puzzle),
              "")
        << Case;
    for (const TReal Degrees : {12.0L, 25.0L}) {
      Both([&](TScene& S) { S.TurnLayers(Axis, {Layer}, Degrees); });
      Kept.Engine.PaintScene(Kept.Puzzle.get());
      Fresh.Engine.PaintScene(Fresh.Puzzle.get());
      EXPECT_EQ(DifferentPixels(Kept.Image, Fresh.Image), 0) << Case;
    }
    // Back to rest, as a drag let go before a stop.
    Both([&](TScene& S) { S.TurnLayers(Axis, {Layer}, -37); });
  }
};

TEST(KeptPartition, TurnsOfTheSameAxisBuildOnlyTheTurnedSlabsAgain) {
  TPair P;
  P.Both([](TScene& S) { S.Turn(0, {4}, 90); });
  const int Built = P.Kept.Engine.SlabTreesBuilt(), FreshBuilt = P.Fresh.Engine.SlabTreesBuilt();
  P.Both([](TScene& S) { S.Turn(0, {1}, 90); });
  P.ExpectSameDrag(0, 2, "after turns of the same axis");
  // The turns moved slabs 4 and 1; the drags moved slab 2. Each start builds the slabs moved
  // since the last one, and nothing else.
  EXPECT_EQ(P.Kept.Engine.SlabTreesBuilt() - Built, 2);
  EXPECT_EQ(P.Fresh.Engine.SlabTreesBuilt() - FreshBuilt, 10);
  P.ExpectSameDrag(0, 2, "a second drag of the same layer");
}

TEST(KeptPartition, ChangesBetweenTurnsAreSeen) {
  struct TCase {
    const char* Name;
    std::function<void(TScene&)> Do;
  };
  const std::vector<TCase> Cases = {
      {"another axis turned", [](TScene& S) { S.Turn(1, {3}, 90); }},
      {"two axes turned and back", [](TScene& S) {
         S.Turn(2, {0}, 90);
         S.Turn(2, {0}, -90);
       }},
      {"a drag taken back", [](TScene& S) {
         S.Engine.OnBeforePuzzleTurn(0);
         S.TurnLayers(0, {3}, 30);
         S.TurnLayers(0, {3}, -30);
       }},
      {"the turn undone", [](TScene& S) { S.Puzzle->Undo(false); }},
      {"a still corner moved unannounced", [](TScene& S) { 
         TVector& V = S.Puzzle->FParts[0]->Vertices()[0];
         V = V + TVector(0, 0, 1e-3L);
        }},
      {"a still part hidden unannounced", [](TScene& S) { S.Puzzle->FParts[2]->SetVisible(false); }},
      {"the view turned", [](TScene& S) {
         const T4x4Matrix M = TMatrix::GetRotateMatrix(TVector(0, 0, 1), 0.3L);
         S.Puzzle->Trans(M);
         S.Engine.OnPuzzleTrans(M);
       }},
      {"the view turned unannounced", [](TScene& S) {
         S.Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), -0.2L));
       }},
      {"another puzzle", [](TScene& S) { S.Replace(MakeCube(4)); }},
  };
  for (const TCase& C : Cases) {
    TPair P;
    P.Both([](TScene& S) { S.Turn(0, {4}, 90); });
    P.Both(C.Do);
    P.ExpectSameDrag(0, 1, C.Name);
  }
}

}  // namespace
