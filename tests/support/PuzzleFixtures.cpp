/*
 * Builds box and cube puzzles in code and offers helpers to find parts and compare geometry. A
 * cube starts as one coloured box, gets its three axes, is split along their cuts and is then made
 * ready by AfterLoadEvent. Tests take AllVertices before and after an operation and measure the
 * change with MaxDifference.
 */
#include "PuzzleFixtures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/uPuzzleUtils.h"

std::unique_ptr<TPart> MakeBox(const TVector& Min, const TVector& Max, const TBoxColors& Colors) {
  auto Part = std::make_unique<TPart>();
  // Vertex i has the x of Max when bit 0 is set, the y of Max with bit 1, the z of Max with bit 2.
  for (int i = 0; i < 8; ++i)
    Part->AddVertex(TVector(i & 1 ? Max.x() : Min.x(), i & 2 ? Max.y() : Min.y(), i & 4 ? Max.z() : Min.z()));
  // Counter-clockwise seen from outside, in the colour order +x, −x, +y, −y, +z, −z.
  const int32_t Rings[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  // Ring f takes colour f, so both tables must keep the same order. Ring 0 is {1, 3, 7, 5}: all
  // have bit 0 set, which puts them on the +x side.
  for (int f = 0; f < 6; ++f) Part->AddFace(Rings[f])->Color = Colors[f];
  return Part;
}

void AddCubeAxes(TPuzzleBase& Puzzle, int N) {
  std::vector<TReal> Cuts;
  // N = 3 gives cuts at -0.5 and 0.5, N = 2 a single cut at 0, N = 1 none. Dividing by a TReal
  // keeps the half that integer division would drop for odd N.
  for (int k = 1; k < N; ++k) Cuts.push_back(k - N / TReal(2));
  for (const TVector& Direction : {TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 1)}) {
    auto Axis = std::make_unique<TAxis>(Direction);
    Axis->CreateLayers(Cuts);
    for (auto& Layer : Axis->Layers) Layer->SetTurningAngle(kPi / 2);
    // Axes are appended, so they are numbered 0 to 2 only if the puzzle had none before.
    Puzzle.FAxes.push_back(std::move(Axis));
  }
}

void BuildCube(TPuzzle& Puzzle, int N) {
  const TReal h = N / TReal(2);
  Puzzle.FParts.push_back(MakeBox(TVector(-h, -h, -h), TVector(h, h, h), kCubeColors));
  AddCubeAxes(Puzzle, N);
  // The split works on the axes' cuts, so the axes must be in place by now.
  TPuzzleUtils::SplitByAxes(Puzzle);
  Puzzle.AfterLoadEvent();
}

std::unique_ptr<TPuzzle> MakeCube(int N) {
  auto Puzzle = std::make_unique<TPuzzle>();
  BuildCube(*Puzzle, N);
  return Puzzle;
}

// Parts are tried in order, so the lowest number wins if several contain P.
int FindPart(const TPuzzleBase& Puzzle, const TVector& P) {
  for (size_t i = 0; i < Puzzle.FParts.size(); ++i)
    if (Puzzle.FParts[i]->Contains(P)) return static_cast<int>(i);
  return -1;
}

std::vector<TVector> AllVertices(const TPuzzleBase& Puzzle) {
  std::vector<TVector> Result;
  for (const auto& Part : Puzzle.FParts)
    Result.insert(Result.end(), Part->Vertices().begin(), Part->Vertices().end());
  return Result;
}

TReal MaxDifference(const std::vector<TVector>& A, const std::vector<TVector>& B) {
  // Snapshots of different length share no pairing by position; infinity makes them fail any
  // finite tolerance.
  if (A.size() != B.size()) return std::numeric_limits<TReal>::infinity();
  TReal Max = 0;
  for (size_t i = 0; i < A.size(); ++i)
    for (int c = 0; c < 3; ++c) Max = std::max(Max, std::fabs(A[i].FData[c] - B[i].FData[c]));
  return Max;
}
