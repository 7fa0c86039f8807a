// TPuzzleBase: the geometric container of a puzzle. It owns the parts, the axes, the textures
// and the header, and keeps the part-position table: for every axis and every part, the lowest
// and highest layer of that axis the part reaches. A part's position in FParts is its part
// number and an axis' position in FAxes its axis number; axes, turns, solved checks and files
// refer to them by those numbers.
// The table is a cache: a row is recomputed on the first query after it went stale. Whoever
// adds, removes, cuts or moves parts or axes outside a turn must call PositionsInvalidate (or
// CalcPartPositions) before the next turn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "files/uTexture.h"
#include "geometry/uMatrix.h"
#include "model/uAxis.h"
#include "model/uLayerBounds.h"
#include "model/uPart.h"
#include "model/uPuzzleHeader.h"

// The layers of one axis a part reaches. iFrom == iTo: the part lies inside one layer.
struct TPartPosition {
  int32_t iFrom = 0;
  int32_t iTo = 0;
};

class TPuzzleBase {
 public:
  TPuzzleBase();
  virtual ~TPuzzleBase();
  TPuzzleBase(const TPuzzleBase&) = delete;
  TPuzzleBase& operator=(const TPuzzleBase&) = delete;

  virtual void ClearHeader();
  // ClearHeader (the overriding one), then frees every texture, part and axis.
  void Clear();
  // Every part, then every axis: rotating the whole puzzle on screen rotates the model itself.
  virtual void Trans(const T4x4Matrix& M);
  void TransParts(const T4x4Matrix& M, const std::vector<TPart*>& Parts);
  void TransAxes(const T4x4Matrix& M, const std::vector<TAxis*>& Axes);
  // All axes of the puzzle.
  void TransAxes(const T4x4Matrix& M);

  // Marks every axis row of the table stale.
  void PositionsInvalidate();
  // After a turn: the same answers as PositionsInvalidate, but only the entries of the parts
  // moved through TransParts since then are recomputed (every row when Trans or TransAxes moved
  // the axes). A turn moves a layer or two, and scrambles make thousands of turns, so this keeps
  // them from recomputing every part each time. Parts moved any other way (TPart::Trans
  // directly) must be followed by PositionsInvalidate.
  void PositionsInvalidateMoved();
  // Recomputes every axis row now.
  void CalcPartPositions();
  // The layers of axis AxisNo that part PartNo reaches; recomputes that axis' row when it is
  // stale or no longer matches the part count. A part without vertices reaches no layer: its
  // range is empty (iFrom > iTo).
  void GetPartPosition(int AxisNo, int PartNo, int32_t& iFrom, int32_t& iTo) const;
  TPartPosition GetPartPosition(int AxisNo, int PartNo) const;
  // The whole row of axis AxisNo, indexed by part number, refreshed like GetPartPosition.
  const std::vector<TPartPosition>& GetAxisPartPositions(int AxisNo) const;
  // Part numbers whose range on axis AxisNo covers more than one layer, ascending: the only
  // parts that can glue layers together. Refreshed like GetPartPosition.
  const std::vector<int32_t>& GetSpanningParts(int AxisNo) const;
  // Advances whenever the table may have changed: parts or axes moved through TransParts or
  // TransAxes, the table invalidated or recomputed. Equal counts mean equal answers.
  uint64_t PositionsChangeCount() const { return FPositionsChanges; }

  std::vector<std::unique_ptr<TPart>> FParts;
  std::vector<std::unique_ptr<TAxis>> FAxes;
  std::vector<std::unique_ptr<TTexture>> FTextures;
  TPuzzleHeader Header;

 private:
  // Makes the row of AxisNo current; the table is a cache, hence const.
  void EnsureAxisRow(int AxisNo) const;
  void ResizeValidity() const;
  void CalcAxisPartPositions(int AxisNo) const;
  // The stale lists and their marks, one per axis.
  void ResizeStale() const;
  // Empties the stale list of AxisNo.
  void ClearStale(size_t AxisNo) const;
  // What the positions along one axis are measured against, gathered again for every refresh
  // of a row (the axis and its layers are public) into buffers kept from one to the next.
  struct TAxisFrame {
    void Gather(const TAxis& Axis);
    TVector N;  // the axis direction
    TReal B;    // the base point's distance along it
    int C = -1;  // the coordinate N lies along, or -1
    std::vector<TReal> From, To;  // the layer boundaries
    bool Ascending = true;        // neither list ever descends: the layer search may count
    // The same answers by integer comparisons, for an axis that stayed where it was; or none.
    const TLayerBounds* Bounds = nullptr;
    // The same direction, base and boundaries, bit for bit.
    bool SameAs(const TAxisFrame& Other) const;
  };
  // [axis]: the frame last seen, how often in a row, and its thresholds once built.
  struct TAxisBounds {
    TAxisFrame Frame;
    int Seen = 0;
    bool Built = false;
    TLayerBounds Bounds;
  };
  mutable std::vector<TAxisBounds> FBounds;
  const TAxisFrame& Frame(int AxisNo) const;
  static TPartPosition CalcPartPosition(const TAxisFrame& Frame, const TPart& Part);
  // The coordinate an axis along a coordinate direction measures (its positions depend on that
  // coordinate of the vertices alone), or -1.
  static int SingleCoordinate(const TAxis& Axis);

  // [axis][part]
  mutable std::vector<std::vector<TPartPosition>> FPartPositions;
  // [axis]: the spanning parts of that row.
  mutable std::vector<std::vector<int32_t>> FSpanningParts;
  // One per axis: whether that row of the table is current.
  mutable std::vector<bool> FAxesValid;
  // [axis]: part numbers whose entries in an otherwise current row are stale, each once.
  mutable std::vector<std::vector<int32_t>> FStaleEntries;
  // [axis][part]: the generation of that axis' stale list the part was put on; the list holds
  // the part when this equals FStaleGeneration[axis]. Emptying a list is a new generation, so
  // a part moved by several turns between two queries is refreshed once.
  mutable std::vector<std::vector<uint32_t>> FStaleListed;
  mutable std::vector<uint32_t> FStaleGeneration;
  mutable TAxisFrame FFrame;
  // PositionsInvalidateMoved's list of the parts moved, kept from one call to the next.
  std::vector<int32_t> FMovedNow;
  // What TransParts and TransAxes moved since the table was last invalidated: the parts carry
  // the current stamp, which every invalidation advances. Marking the parts themselves keeps
  // PositionsInvalidateMoved a single pass over the part list, however often a drag moved them.
  uint64_t FMoveStamp = 1;
  uint64_t FPositionsChanges = 0;
  bool FMovedParts = false;
  bool FMovedAxes = false;
};
