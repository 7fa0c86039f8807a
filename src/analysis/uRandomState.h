// Random-state scrambles: a position drawn uniformly from the positions of the puzzle (a uniform
// element of the group of all basic turns, whose whole-puzzle rotation does not matter), and a
// sequence of layer moves that reaches it from solved: the inverse of the solver's way back.
#pragma once

#include <random>

#include "analysis/uAnalysisMoves.h"
#include "analysis/uSchreierSims.h"
#include "analysis/uSolver.h"

struct TScramble {
  // The state the moves reach from solved.
  TPerm State;
  TMoveList Moves;
};

// Whole is the chain of all basic turns (WholeGroupChain); Rng the program's generator, so that
// a seed repeats the scrambles.
TScramble RandomScramble(const TSolver& Solver, const TStabChain& Whole, std::mt19937& Rng);
