// TPartSplitter against the plane-by-plane split it replaces: for runs of planes of every kind
// (parallel ascending, descending, slanted, through vertices, grazing faces within the
// tolerance, missing everything) the parts, in order and bit for bit, and the crossings per
// plane are those of cutting the whole list by each plane in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uPartSplitter.h"
#include "model/uPartUtils.h"
#include "model/uPuzzle.h"
#include "support/PuzzleFixtures.h"

namespace {

using TParts = std::vector<std::unique_ptr<TPart>>;

// The plane-by-plane split: every visible part a plane crosses is replaced in place by its
// inside piece, then its outside piece. Returns the crossings per plane.
std::vector<uint64_t> SplitPlaneByPlane(TParts& Parts, const std::vector<TSplitPlane>& Planes) {
  std::vector<uint64_t> Crossed;
  for (const TSplitPlane& S : Planes) {
    TPlane Opposite = S.Plane;
    Opposite.TurnRound();
    TParts Next;
    uint64_t Count = 0;
    for (auto& Part : Parts) {
      if (!Part->Visible() || Part->HalfPlane(S.Plane) != hopIntersect) {
        Next.push_back(std::move(Part));
        continue;
      }
      ++Count;
      TPartUtils::CutPart(*Part, Opposite, Next, S.Color2, S.Edges2);
      TPartUtils::CutPart(*Part, S.Plane, Next, S.Color1, S.Edges1);
    }
    Parts = std::move(Next);
    Crossed.push_back(Count);
  }
  return Crossed;
}

bool Fail(std::string& Why, const std::string& Text) {
  Why = Text;
  return false;
}

// True when both lists hold the same parts bit for bit: vertices, faces, colours, edge flags.
bool SameParts(const TParts& A, const TParts& B, std::string& Why) {
  if (A.size() != B.size()) return Fail(Why, "part counts differ");
  for (size_t p = 0; p < A.size(); ++p) {
    const TPart& X = *A[p];
    const TPart& Y = *B[p];
    if (X.Visible() != Y.Visible() || X.Vertices().size() != Y.Vertices().size() ||
        X.GetFaceCount() != Y.GetFaceCount())
      return Fail(Why, "part " + std::to_string(p) + " differs in shape");
    for (size_t v = 0; v < X.Vertices().size(); ++v)
      for (int c = 0; c < 3; ++c)
        if (std::memcmp(&X.Vertices()[v].FData[c], &Y.Vertices()[v].FData[c], 10) != 0)
          return Fail(Why, "part " + std::to_string(p) + " vertex " + std::to_string(v));
    for (int f = 0; f < X.GetFaceCount(); ++f) {
      const TFace& F = *X.GetFace(f);
      const TFace& G = *Y.GetFace(f);
      if (F.Color != G.Color || F.GetVertexCount() != G.GetVertexCount())
        return Fail(Why, "part " + std::to_string(p) + " face " + std::to_string(f));
      for (int i = 0; i < F.GetVertexCount(); ++i)
        if (F.GetVertexIndex(i) != G.GetVertexIndex(i) || F.IsEdgeVisible(i) != G.IsEdgeVisible(i))
          return Fail(Why, "part " + std::to_string(p) + " face " + std::to_string(f) + " corner");
    }
  }
  return true;
}

// Two boxes side by side, turned off the coordinate axes, the second one hidden half the time.
TParts StartParts(bool HideSecond) {
  TParts Parts;
  Parts.push_back(MakeBox(TVector(-1, -1, -1), TVector(1, 1, 1), kCubeColors));
  Parts.push_back(MakeBox(TVector(1, -0.5, -0.5), TVector(2, 0.5, 0.5), kCubeColors));
  const T4x4Matrix Turn = TMatrix::GetRotateMatrix(TVector(1, 2, 3).Norm(), 0.3L);
  for (auto& Part : Parts) Part->Trans(Turn);
  Parts[1]->SetVisible(!HideSecond);
  return Parts;
}

TSplitPlane Split(const TVector& Normal, TReal Distance, TColor Color = -1) {
  return {MakePlane(Normal.Norm(), Distance), Color, Color == -1 ? -1 : Color + 1, 0, 5};
}

struct TCase {
  const char* Name;
  std::vector<TSplitPlane> Planes;
  bool HideSecond;
};

std::vector<TSplitPlane> Parallel(const TVector& N, std::vector<TReal> Distances) {
  std::vector<TSplitPlane> Planes;
  for (TReal d : Distances) Planes.push_back(Split(N, d));
  return Planes;
}

std::vector<TSplitPlane> Concat(std::vector<std::vector<TSplitPlane>> Runs) {
  std::vector<TSplitPlane> All;
  for (auto& Run : Runs) All.insert(All.end(), Run.begin(), Run.end());
  return All;
}

std::vector<TSplitPlane> RandomPlanes(uint32_t Seed, int Count) {
  std::mt19937 Rng(Seed);
  std::uniform_real_distribution<double> U(-1, 1);
  std::vector<TSplitPlane> Planes;
  for (int i = 0; i < Count; ++i) Planes.push_back(Split(TVector(U(Rng), U(Rng), U(Rng)), U(Rng), i % 3 ? -1 : 7));
  return Planes;
}

TEST(PartSplitter, GivesThePlaneByPlaneResult) {
  const TVector X(1, 0, 0), Y(0, 1, 0), Slant(1, 1, 0);
  const std::vector<TCase> Cases = {
      {"ascending parallel planes", Parallel(X, {-0.8L, -0.4L, 0, 0.4L, 0.8L, 1.5L}), false},
      {"descending parallel planes", Parallel(X, {0.8L, 0.4L, 0, -0.4L}), false},
      {"repeated plane", Parallel(Y, {0.1L, 0.1L, 0.1L}), false},
      {"planes missing everything", Parallel(Y, {-5, 5, 7}), false},
      {"three axes", Concat({Parallel(X, {-0.3L, 0.3L}), Parallel(Y, {-0.3L, 0.3L}), Parallel(Slant, {0, 0.2L})}),
       false},
      {"hidden part left whole", Concat({Parallel(X, {0, 1.2L}), Parallel(Y, {0})}), true},
      {"random slanted planes", RandomPlanes(7, 12), false},
      {"random slanted planes, hidden part", RandomPlanes(99, 9), true},
      {"no plane", {}, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TParts Expected = StartParts(C.HideSecond);
    const std::vector<uint64_t> Crossed = SplitPlaneByPlane(Expected, C.Planes);

    TPuzzle Puzzle;
    Puzzle.FParts = StartParts(C.HideSecond);
    TPartSplitter Splitter(C.Planes);
    ASSERT_TRUE(Splitter.Run(Puzzle));
    EXPECT_EQ(Splitter.Crossed(), Crossed);
    Splitter.Commit(Puzzle);
    std::string Why;
    EXPECT_TRUE(SameParts(Puzzle.FParts, Expected, Why)) << Why;
  }
}

// Planes that graze a face within the part tolerance, or pass through its corners, are where
// the extents and the vertex test could part ways.
TEST(PartSplitter, AgreesAtTheToleranceBoundary) {
  const TReal Tolerance = TPart::kTolerance;
  std::vector<TSplitPlane> Planes;
  for (TReal Offset : {-2 * Tolerance, -Tolerance, -Tolerance / 2, TReal(0), Tolerance / 2, Tolerance, 2 * Tolerance})
    Planes.push_back(Split(TVector(1, 0, 0), 1 + Offset));
  Planes.push_back(Split(TVector(1, 1, 1), std::sqrt(TReal(3))));  // through a corner only
  TParts Expected;
  Expected.push_back(MakeBox(TVector(-1, -1, -1), TVector(1, 1, 1), kCubeColors));
  const std::vector<uint64_t> Crossed = SplitPlaneByPlane(Expected, Planes);

  TPuzzle Puzzle;
  Puzzle.FParts.push_back(MakeBox(TVector(-1, -1, -1), TVector(1, 1, 1), kCubeColors));
  TPartSplitter Splitter(Planes);
  ASSERT_TRUE(Splitter.Run(Puzzle));
  EXPECT_EQ(Splitter.Crossed(), Crossed);
  Splitter.Commit(Puzzle);
  std::string Why;
  EXPECT_TRUE(SameParts(Puzzle.FParts, Expected, Why)) << Why;
}

// A stopped run leaves the puzzle as it was; the count handed to Progress grows by one per
// crossing.
TEST(PartSplitter, StoppedRunChangesNothing) {
  TPuzzle Puzzle;
  Puzzle.FParts.push_back(MakeBox(TVector(-1, -1, -1), TVector(1, 1, 1), kCubeColors));
  const TPart* Original = Puzzle.FParts[0].get();
  TPartSplitter Splitter(Parallel(TVector(1, 0, 0), {-0.5L, 0, 0.5L}));
  std::vector<uint64_t> Seen;
  EXPECT_FALSE(Splitter.Run(Puzzle, [&](uint64_t Crossings) {
    Seen.push_back(Crossings);
    return Crossings < 2;
  }));
  EXPECT_EQ(Seen, (std::vector<uint64_t>{1, 2}));
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  EXPECT_EQ(Puzzle.FParts[0].get(), Original);
}

}  // namespace
