// The speedsolving letters of cubes and cuboids. Whether a puzzle is "a cube" is read from its
// axes alone (three pairwise perpendicular axes whose turning layers all turn by quarter or half
// turns), never from its name. Which axis end is R, U or F follows the view the puzzle is first
// shown in: U the end that points most upwards, F of the other two axes the end most towards the
// viewer, R the end of the third that makes R, U, F a right-handed frame, as on a real cube.
#pragma once

#include <vector>

#include "geometry/uMatrix.h"
#include "notation/uNotation.h"

class TPuzzle;

bool IsCubeAxes(const TPuzzle& Puzzle);
// R L U D F B, r l u d f b, M E S, x y z for a puzzle that IsCubeAxes; ToView carries its
// model directions into the start view (see uStartView).
std::vector<TMoveName> CubeLetters(const TPuzzle& Puzzle, const T4x4Matrix& ToView);
