// TNotation: the names one puzzle's moves are written with, and what the parser needs to know
// of its axes. A name sits at one end of an axis: its layers are counted from that end and its
// turns go clockwise seen from there. Cubes get the speedsolving letters (uCubeLetters), other
// puzzles the names their document gives (uNotationDocument); every puzzle also takes the
// generic form "A<axis>+" / "A<axis>-", which is not in the table. A notation is a plain value,
// built once per puzzle (uPuzzleNotation) and independent of the puzzle object afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/uReal.h"
#include "notation/uMoves.h"

class TPuzzle;

enum class TNameKind : int8_t {
  Face,      // default Layers, a layer prefix replaces them; cube faces also take "w"
  Wide,      // a lower-case cube letter: the face letter with "w"
  Slice,     // every layer but the two outer ones, no prefix
  Rotation,  // every layer, no prefix
};

struct TMoveName {
  std::string Text;
  TNameKind Kind = TNameKind::Face;
  int32_t AxisNo = 0;
  // +1: the name sits at the axis' positive end, -1 at the negative one.
  int32_t End = 1;
  // Face names: the layers turned without a prefix, counted from End starting at 1, ascending.
  std::vector<int32_t> Layers;
  TMoveUnit Unit = TMoveUnit::Stop;
};

// What the parser checks a move against: the layers of one axis, layer 0 at the negative end.
struct TAxisShape {
  std::vector<bool> Fixed;
  // Each layer's regular step in radians (0 for a fixed layer).
  std::vector<TReal> Steps;
  int32_t LayerCount() const { return static_cast<int32_t>(Fixed.size()); }
  bool operator==(const TAxisShape&) const = default;
};

std::vector<TAxisShape> AxisShapes(const TPuzzle& Puzzle);

class TNotation {
 public:
  TNotation() = default;
  TNotation(std::vector<TAxisShape> Axes, std::vector<TMoveName> Names, bool Cube);

  // The names are the cube letters.
  bool IsCube() const { return FCube; }
  int32_t AxisCount() const { return static_cast<int32_t>(FAxes.size()); }
  const TAxisShape& Axis(int32_t AxisNo) const { return FAxes.at(AxisNo); }
  // In the order they were given; the printer prefers earlier names.
  const std::vector<TMoveName>& Names() const { return FNames; }
  // The longest name Text starts with; null when none does.
  const TMoveName* Match(std::string_view Text) const;
  // The names to list for an axis: faces, slices and rotations, then the generic ends.
  std::vector<std::string> AxisNameList(int32_t AxisNo) const;

 private:
  std::vector<TAxisShape> FAxes;
  std::vector<TMoveName> FNames;
  bool FCube = false;
};

// The generic name of an axis end: "A3+" or "A3-".
std::string GenericName(int32_t AxisNo, int32_t End);
// Layer numbers counted from End (1 = the outermost layer there) to layer indices and back.
int32_t LayerIndex(int32_t LayerCount, int32_t End, int32_t FromEnd);
int32_t LayerFromEnd(int32_t LayerCount, int32_t End, int32_t Index);
