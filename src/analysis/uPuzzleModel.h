// TPuzzleModel: a puzzle seen as a permutation puzzle, derived from its geometry. The sticker
// places are the places of the coloured faces of the solved puzzle (the centre point and the
// normal of each); a basic turn is one stop, either way, of a layer that can turn alone after the
// layer closure, or of a whole axis (a whole-puzzle rotation), and it is the permutation of
// sticker places it causes, found by matching the turned places within 1e-4.
// A puzzle has a model only when every basic turn maps the sticker places and the part places
// (the centres of the parts) onto themselves and no part reaches across a cut; otherwise
// BuildModel gives a one-line reason naming the first turn (or part, axis or class) that fails.
// A state of the puzzle is the permutation saying where each sticker of the solved puzzle is
// now; ReadState reads it from a puzzle of the same definition however it was turned.
// Places are written in the frame of the puzzle's first two axes, as the solved-state records
// are, so a puzzle turned whole on screen (its axes along) reads the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/uPerm.h"
#include "geometry/uUtils.h"
#include "geometry/uVector.h"
#include "model/uAxis.h"
#include "notation/uPuzzleNotation.h"

class TPuzzle;

struct TStickerPlace {
  TVector Centre;
  TVector Normal;
};

struct TBasicTurn {
  int32_t AxisNo = 0;
  // After the layer closure; every layer for a rotation.
  TLayerFlags Layers;
  // One stop, counter-clockwise seen from the axis' positive end.
  TReal Angle = 0;
  bool Rotation = false;
  // Whether the puzzle can make the turn: a rotation about an axis with a fixed layer is one in
  // the hand only (it still counts in the group: the layers around the fixed one may make it).
  bool Makeable = true;
  // The permutation of one stop counter-clockwise, and its order.
  TPerm Perm;
  int32_t Order = 1;
};

class TPuzzleModel {
 public:
  size_t Degree() const { return Places.size(); }
  // The non-rotation turns come first, then the rotations.
  size_t LayerTurnCount() const;

  // By sticker, in part and face order of the solved puzzle: where it sits when solved, its
  // colour, its part and face, and the piece (the part) it belongs to.
  std::vector<TStickerPlace> Places;
  std::vector<TColor> Colors;
  std::vector<int32_t> PartNo;
  std::vector<int32_t> FaceNo;
  std::vector<int32_t> PieceOf;
  // By piece: its stickers.
  std::vector<std::vector<int32_t>> Pieces;
  std::vector<TBasicTurn> Turns;
  // The part count of the puzzle the model was built from; ReadState checks it.
  size_t PartCount = 0;
};

struct TModelResult {
  std::optional<TPuzzleModel> Model;
  // Why there is no model, in one line.
  std::string Reason;
};

// Builds the model of Puzzle as it stands, which must be its solved state. The puzzle's turning
// scratch (TSelection, the moving parts) is used; nothing of the puzzle changes.
TModelResult BuildModel(TPuzzle& Puzzle);
// Where every sticker of the model is on Puzzle now; nullopt when a sticker is not on a place
// (a turn half made) or the puzzle has other parts than the model's.
std::optional<TPerm> ReadState(const TPuzzleModel& Model, const TPuzzle& Puzzle);
// The model of the definition Puzzle comes from (its header's file, loaded afresh by Load and so
// solved), for reading the state of Puzzle however it was turned or saved. A reason instead when
// that file is gone, does not load, has other parts, or has no model.
TModelResult ModelOfDefinition(const TPuzzle& Puzzle, const TDefinitionLoader& Load);
