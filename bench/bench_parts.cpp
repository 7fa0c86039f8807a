// The construction kernel: cutting faces and parts by planes, and the point-in-part test that
// picking and the figure commands rely on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/uFaceUtils.h"
#include "model/uPart.h"
#include "model/uPartUtils.h"

namespace {

// The cube [-1, 1]^3 with a colour per side.
std::unique_ptr<TPart> MakeCube() {
  auto Cube = std::make_unique<TPart>();
  for (int i = 0; i < 8; ++i) Cube->AddVertex({i & 1 ? 1.0L : -1.0L, i & 2 ? 1.0L : -1.0L, i & 4 ? 1.0L : -1.0L});
  const int32_t Sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int s = 0; s < 6; ++s) Cube->AddFace({Sides[s][0], Sides[s][1], Sides[s][2], Sides[s][3]})->Color = s;
  return Cube;
}

// One cut of a puzzle build: a cube part by an oblique plane, capped.
void BM_CutCubePart(benchmark::State& State) {
  const auto Cube = MakeCube();
  const TPlane Plane{TVector(1, 0.5L, 0.25L).Norm(), 0.1L};
  for (auto _ : State) {
    std::vector<std::unique_ptr<TPart>> NewParts;
    TPartUtils::CutPart(*Cube, Plane, NewParts, 0x808080, 0);
    benchmark::DoNotOptimize(NewParts.data());
  }
}
BENCHMARK(BM_CutCubePart);

// Points inside and outside a cube, alternately.
void BM_PartContains(benchmark::State& State) {
  const auto Cube = MakeCube();
  const TVector Points[2] = {{0.3L, -0.2L, 0.7L}, {0.3L, -0.2L, 1.0003L}};
  int i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Cube->Contains(Points[i]));
    i ^= 1;
  }
}
BENCHMARK(BM_PartContains);

// A regular 64-gon cut through its centre, the piece going to a fresh vertex list.
void BM_CutFace64(benchmark::State& State) {
  std::vector<TVector> Points;
  TFace Face(&Points);
  for (int i = 0; i < 64; ++i) {
    const TReal a = 2 * kPi * (i + 0.5L) / 64;
    Face.AddVector({std::cos(a), std::sin(a), 0}, true);
  }
  const TPlane Plane{TVector(1, 0.3L, 0).Norm(), 0.05L};
  for (auto _ : State) {
    std::vector<TVector> NewPoints;
    std::vector<std::unique_ptr<TFace>> Pieces;
    TFaceUtils::CutFace(Face, Plane, false, &NewPoints, Pieces);
    benchmark::DoNotOptimize(Pieces.data());
  }
}
BENCHMARK(BM_CutFace64);

}  // namespace
