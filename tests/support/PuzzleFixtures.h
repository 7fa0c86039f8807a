// Puzzles built in code, shared by the tests of several layers and by the benchmarks.
//
// MakeCube(N) is an N×N×N cube of edge N centred at the origin, cut into cubies of edge 1.
// Outer faces carry one colour per side: +x red, −x orange, +y white, −y yellow, +z green,
// −z blue (the kCube* constants); faces inside the cube are uncoloured (-1). Axes 0, 1 and 2
// run along +x, +y and +z through the origin, each with the N − 1 cutting planes between the
// cubies, so layer 0 is the −x (−y, −z) side; every layer turns in quarter turns. The puzzle
// has been through AfterLoadEvent, so it is ready to turn.
// Executables that use these link quorvex_model themselves.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "model/uPuzzle.h"

inline constexpr TColor kCubeRight = 0x0000FF;   // +x, red
inline constexpr TColor kCubeLeft = 0x0080FF;    // −x, orange
inline constexpr TColor kCubeUp = 0xFFFFFF;      // +y, white
inline constexpr TColor kCubeDown = 0x00FFFF;    // −y, yellow
inline constexpr TColor kCubeFront = 0x00FF00;   // +z, green
inline constexpr TColor kCubeBack = 0xFF0000;    // −z, blue

// Face colours of a box in the order +x, −x, +y, −y, +z, −z.
using TBoxColors = std::array<TColor, 6>;
inline constexpr TBoxColors kCubeColors = {kCubeRight, kCubeLeft, kCubeUp, kCubeDown, kCubeFront, kCubeBack};
inline constexpr TBoxColors kNoColors = {-1, -1, -1, -1, -1, -1};

// An axis-aligned box from Min to Max with outward-facing (counter-clockwise) faces.
std::unique_ptr<TPart> MakeBox(const TVector& Min, const TVector& Max, const TBoxColors& Colors = kNoColors);
// Axes along +x, +y, +z through the origin, each cut between N cubies of edge 1 centred at the
// origin, every layer with quarter-turn stops.
void AddCubeAxes(TPuzzleBase& Puzzle, int N);
// Builds the cube into an empty puzzle (of any puzzle class), then calls its AfterLoadEvent.
void BuildCube(TPuzzle& Puzzle, int N);
std::unique_ptr<TPuzzle> MakeCube(int N);

// The number of the first part containing P; -1 when none does.
int FindPart(const TPuzzleBase& Puzzle, const TVector& P);
// Every vertex of every part, in part order: a snapshot to compare geometry with.
std::vector<TVector> AllVertices(const TPuzzleBase& Puzzle);
// Largest coordinate difference between two snapshots of the same puzzle.
TReal MaxDifference(const std::vector<TVector>& A, const std::vector<TVector>& B);
