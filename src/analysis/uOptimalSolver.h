// TOptimalSolver: the shortest solutions of small puzzles (the 2x2x2, the pyraminx, the skewb and
// their like), by iterative-deepening A* over the layer moves, a move being a layer turn by any
// number of stops. Whole-puzzle rotations are free: one piece (the reference) is kept home, and
// every layer move is taken in the form that leaves it there (the turn of the other layers back,
// with the puzzle turned whole), so the search runs in the group that fixes the reference piece.
// Its solutions are then written back as plain layer moves, each seen in the rotation the moves
// before it left the puzzle in.
// The heuristic is the largest of a few pattern tables: for a group of pieces, the distance from
// solved of where those pieces are, found breadth first over all places they can take.
// Create gives null for puzzles with more than a hundred million positions or without a piece
// that rotations alone bring home with its twist. Building the tables is counted by a meter, which
// may stop it (it raises).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <gmpxx.h>

#include "analysis/uAnalysisMoves.h"
#include "analysis/uPuzzleModel.h"

class TBuildMeter;

class TOptimalSolver {
 public:
  static std::unique_ptr<TOptimalSolver> Create(const TPuzzleModel& Model, const mpz_class& GroupOrder,
                                                TBuildMeter& Meter);

  // An optimal solution of layer moves (solved up to a rotation); nullopt when the search took
  // more than NodeBudget positions.
  std::optional<TMoveList> Solve(const TPerm& State, uint64_t NodeBudget) const;

 private:
  struct TTable {
    std::vector<int32_t> Stickers;  // one sticker of each piece of the table
    std::vector<uint8_t> Distance;  // by index of the places of those stickers
  };

  explicit TOptimalSolver(const TPuzzleModel& Model) : FModel(Model) {}
  bool Prepare(TBuildMeter& Meter);
  void BuildTable(TTable& Table, TBuildMeter& Meter) const;
  size_t Index(const TTable& Table, const TPerm& State) const;
  int Heuristic(const TPerm& State) const;
  bool Search(const TPerm& State, int g, int Bound, int Last, std::vector<int>& Path, int& Next,
              uint64_t& Nodes, uint64_t Budget) const;

  TPuzzleModel FModel;
  std::vector<TPerm> FRotations;
  std::vector<int32_t> FReference;  // the stickers of the reference piece
  // The moves that keep the reference home: a layer move, then a rotation.
  struct TMoveForm {
    TAnalysisMove Move;
    size_t Rotation;
    TPerm Perm;
  };
  std::vector<TMoveForm> FForms;
  // After form a, form b is needless when a then b is the identity or one form.
  std::vector<std::vector<bool>> FNeedless;
  // By sticker: its position among the places it can take, and how many there are.
  std::vector<int32_t> FPlaceNo;
  std::vector<int32_t> FPlaceCount;
  // The orbits of the stickers under the forms, and each sticker's orbit.
  std::vector<std::vector<uint16_t>> FOrbits;
  std::vector<size_t> FOrbitOf;
  std::vector<TTable> FTables;
  // Every layer move by what it does, to write the solution back.
  std::unordered_map<TPerm, TAnalysisMove, TPermHash> FMoveOfPerm;
};
