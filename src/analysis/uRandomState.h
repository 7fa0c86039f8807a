// Random-state scrambles: a position drawn uniformly from the positions of the puzzle (a uniform
// element of the group of all basic turns, whose whole-puzzle rotation does not matter), and a
// sequence of layer moves that reaches it from solved: the inverse of the solver's way back.
#pragma once

#include <random>

#include "analysis/uAnalysisMoves.h"
#include "analysis/uSchreierSims.h"
#include "analysis/uSolver.h"

struct TScramble {
  // The position drawn, the state the moves reach from solved (the position, or the position
  // turned as a whole), and the moves.
  TPerm Drawn;
  TPerm State;
  TMoveList Moves;
};

// A uniform element of the group of all basic turns. Whole is its chain (WholeGroupChain); Rng
// the program's generator, so that a seed repeats the scrambles.
TPerm RandomPosition(const TStabChain& Whole, std::mt19937& Rng);
// Layer moves that reach Position from solved, up to a whole-puzzle rotation.
TMoveList MovesTo(const TSolver& Solver, const TPerm& Position);
TScramble RandomScramble(const TSolver& Solver, const TStabChain& Whole, std::mt19937& Rng);
