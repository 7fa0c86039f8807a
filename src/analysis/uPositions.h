// The number of positions of a puzzle with a model, counted as puzzlers count: positions that
// differ only by a whole-puzzle rotation count once, and stickers are told apart by colour and
// place. The group of all basic turns (rotations included) and the group of the rotations alone
// come from Schreier–Sims; the count is the one group's order over the other's.
// Where pieces look alike (same colours in the same orbit), positions that differ by swapping
// them look the same. When every such piece has one sticker (the centres of big cubes), the
// count divides by the colour-keeping elements of the group, found from the group's structure;
// otherwise the count keeps such pieces apart and says so.
#pragma once

#include <string>

#include <gmpxx.h>

#include "analysis/uPuzzleModel.h"
#include "analysis/uSchreierSims.h"

class TBuildMeter;

struct TPositionCount {
  // All basic turns, rotations included.
  mpz_class GroupOrder;
  // The rotations alone.
  mpz_class RotationOrder;
  mpz_class Positions;
  // Pieces that look alike were counted apart: Positions is GroupOrder / RotationOrder.
  bool LookAlikeApart = false;
};

// The seed of the randomised Schreier–Sims: the same model always gives the same chains.
inline constexpr uint32_t kChainSeed = 20261216;

// The group of all basic turns (its building counted by Meter, when given), and that of the
// rotations.
TStabChain WholeGroupChain(const TPuzzleModel& Model, const std::vector<int32_t>& PreferredBase = {},
                           TBuildMeter* Meter = nullptr);
TStabChain RotationChain(const TPuzzleModel& Model);
TPositionCount CountPositions(const TPuzzleModel& Model);
// "3674160"; with LookAlikeApart the note that look-alike pieces were told apart.
std::string PositionsText(const TPositionCount& Count);
