// TLayerBounds: the layer boundaries of an axis along a coordinate direction, turned into
// thresholds on the bit patterns of that coordinate, so that a part's layers follow from its
// lowest and highest coordinate by integer comparisons alone, with the very answers the
// extended-precision comparisons give. Built once for an axis whose frame stays put.
// Why the answers are the same: a part reaches above boundary k when From[k] < ((x·n − B) + tol)
// for its lowest coordinate x, and every step of that expression is a rounding, which never
// reverses an order. So the test holds from one real x upwards, and a threshold on the order
// keys of the 80-bit format (sign folded in, which orders finite reals as integers) answers it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/uReal.h"
#include "geometry/uVector.h"

class TLayerBounds {
 public:
  using TKey = unsigned __int128;

  // The order key of x in its low 80 bits; Rejected gets a non-zero bit for an encoding the
  // floating-point unit rejects (the key of an infinity or a NaN has top 16 bits 0 or 0xffff).
  static TKey Key(const TReal& x, uint64_t& Rejected);
  // The keys of the lowest and highest coordinate c over a non-empty list, with the positions
  // of the vertices holding them; false when some coordinate is no finite real.
  static bool KeyExtremes(const std::vector<TVector>& Vertices, int c, TKey& Low, TKey& High, size_t& iLow,
                          size_t& iHigh);

  // Thresholds for an axis measuring n times a coordinate, with base distance B, layer
  // boundaries From and To (ascending) and the tolerance of the layer test. False, and nothing
  // usable, when n or B is not a finite real or n is zero.
  bool Build(TReal n, TReal B, const std::vector<TReal>& From, const std::vector<TReal>& To, TReal Tolerance);
  // The first and last layer reached by a part whose coordinate keys run from Low to High
  // (as KeyExtremes finds them).
  void Position(TKey Low, TKey High, int32_t& iFrom, int32_t& iTo) const;

 private:
  bool FNegative = false;
  // Ascending; a key at or above FFrom[k] reaches above boundary k + 1, one at or above FTo[k]
  // no longer stays below the end of layer k.
  std::vector<TKey> FFrom, FTo;
};
