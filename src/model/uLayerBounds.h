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
#include <cstring>
#include <vector>

#include "geometry/uReal.h"
#include "geometry/uVector.h"

class TLayerBounds {
 public:
  using TKey = unsigned __int128;

  // The order key of x in its low 80 bits; Rejected gets a non-zero bit for an encoding the
  // floating-point unit rejects (the key of an infinity or a NaN has top 16 bits 0 or 0xffff).
  static TKey Key(const TReal& x, uint64_t& Rejected) {
    uint64_t Significand;
    uint16_t SignExponent;
    std::memcpy(&Significand, &x, sizeof Significand);
    std::memcpy(&SignExponent, reinterpret_cast<const char*>(&x) + 8, sizeof SignExponent);
    // The integer bit must be set exactly when the exponent is not zero.
    Rejected |= (Significand >> 63) ^ static_cast<uint64_t>((SignExponent & 0x7fff) != 0);
    // Negative reals have every bit flipped, positive ones the sign bit set.
    const uint64_t Flip = uint64_t{0} - (SignExponent >> 15);
    const uint16_t High16 = SignExponent ^ static_cast<uint16_t>((Flip & 0xffff) | 0x8000);
    return (static_cast<TKey>(High16) << 64) | (Significand ^ Flip);
  }
  // The keys of the lowest and highest coordinate c over a non-empty list; false when some
  // coordinate is no finite real. No branch on the comparisons: which vertex holds an extreme
  // follows no pattern the processor could learn.
  static bool KeyRange(const std::vector<TVector>& Vertices, int c, TKey& Low, TKey& High) {
    uint64_t Rejected = 0;
    Low = High = Key(Vertices[0].FData[c], Rejected);
    for (size_t i = 1; i < Vertices.size(); ++i) {
      const TKey k = Key(Vertices[i].FData[c], Rejected);
      Low ^= (Low ^ k) & (TKey{0} - static_cast<TKey>(k < Low));
      High ^= (High ^ k) & (TKey{0} - static_cast<TKey>(k > High));
    }
    return Rejected == 0 && Finite(Low, High);
  }
  // The keys of the lowest and highest coordinate c over a non-empty list, with the positions
  // of the vertices holding them; false when some coordinate is no finite real.
  static bool KeyExtremes(const std::vector<TVector>& Vertices, int c, TKey& Low, TKey& High, size_t& iLow,
                          size_t& iHigh);
  // Infinities and NaNs, with the largest exponent, take the very ends of the order: the top
  // key half 0xffff when positive, 0 when negative, which no finite value reaches.
  static bool Finite(TKey Low, TKey High) {
    return static_cast<uint16_t>(Low >> 64) != 0 && static_cast<uint16_t>(High >> 64) != 0xffff;
  }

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
