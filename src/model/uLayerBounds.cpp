#include "model/uLayerBounds.h"

#include <cmath>
#include <cstring>

namespace {

using TKey = TLayerBounds::TKey;
// The finite reals numbered in order: the magnitude's exponent and fraction side by side, −0
// just below +0. Unlike the keys, the numbers leave no gaps for encodings that are no reals.
using TOrdinal = __int128;

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kFraction = kIntegerBit - 1;
constexpr TOrdinal kLargest = (static_cast<TOrdinal>(0x7ffe) << 63) | kFraction;
constexpr TOrdinal kSmallest = -kLargest - 1;
constexpr TKey kKeyBits = (static_cast<TKey>(1) << 80) - 1;
// Above every key: a boundary no part reaches past.
constexpr TKey kNever = static_cast<TKey>(1) << 80;

TReal RealOf(TOrdinal o) {
  const bool Negative = o < 0;
  const auto Magnitude = static_cast<unsigned __int128>(Negative ? -(o + 1) : o);
  const auto Exponent = static_cast<uint16_t>(Magnitude >> 63);
  uint64_t Significand = static_cast<uint64_t>(Magnitude) & kFraction;
  if (Exponent != 0) Significand |= kIntegerBit;
  const auto SignExponent = static_cast<uint16_t>(Exponent | (Negative ? 0x8000 : 0));
  TReal x = 0;
  std::memcpy(&x, &Significand, sizeof Significand);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &SignExponent, sizeof SignExponent);
  return x;
}

TOrdinal OrdinalOf(TReal x) {
  uint64_t Significand;
  uint16_t SignExponent;
  std::memcpy(&Significand, &x, sizeof Significand);
  std::memcpy(&SignExponent, reinterpret_cast<const char*>(&x) + 8, sizeof SignExponent);
  const TOrdinal Magnitude = (static_cast<TOrdinal>(SignExponent & 0x7fff) << 63) | (Significand & kFraction);
  return (SignExponent & 0x8000) != 0 ? -Magnitude - 1 : Magnitude;
}

// The key of the smallest finite real x with Holds(x), for a test that fails below some real
// and holds from there on; kNever when no finite real passes. The search starts at Guess and
// widens its steps until it has the change between two reals, so a guess a few reals off costs
// a few dozen tests rather than the eighty of a bisection over all of them.
template <typename TTest>
TKey FirstPassing(TTest Holds, TReal Guess) {
  auto Passes = [&Holds](TOrdinal o) { return Holds(RealOf(o)); };
  if (!Passes(kLargest)) return kNever;
  uint64_t Ignored = 0;
  if (Passes(kSmallest)) return TLayerBounds::Key(RealOf(kSmallest), Ignored);
  const TOrdinal Start = std::isfinite(Guess) ? OrdinalOf(Guess) : 0;
  // Passes(Below) fails and Passes(Above) holds throughout.
  TOrdinal Below = kSmallest, Above = kLargest;
  TOrdinal Step = 1;
  if (Passes(Start)) {
    Above = Start;
    while (Above - kSmallest > Step && Passes(Above - Step)) {
      Above -= Step;
      Step *= 2;
    }
    if (Above - kSmallest > Step) Below = Above - Step;
  } else {
    Below = Start;
    while (kLargest - Below > Step && !Passes(Below + Step)) {
      Below += Step;
      Step *= 2;
    }
    if (kLargest - Below > Step) Above = Below + Step;
  }
  while (Above - Below > 1) {
    const TOrdinal Middle = Below + (Above - Below) / 2;
    if (Passes(Middle)) Above = Middle;
    else Below = Middle;
  }
  return TLayerBounds::Key(RealOf(Above), Ignored);
}

// The number of thresholds (ascending) at or below K, by a bisection that does not branch on
// the comparisons.
int32_t CountNotAbove(const std::vector<TKey>& Thresholds, TKey K) {
  size_t Count = Thresholds.size();
  if (Count == 0) return 0;
  const TKey* Base = Thresholds.data();
  while (Count > 1) {
    const size_t Half = Count / 2;
    Base += Half * static_cast<size_t>(Base[Half] <= K);
    Count -= Half;
  }
  return static_cast<int32_t>(Base - Thresholds.data()) + static_cast<int32_t>(*Base <= K);
}

}  // namespace

bool TLayerBounds::KeyExtremes(const std::vector<TVector>& Vertices, int c, TKey& Low, TKey& High, size_t& iLow,
                               size_t& iHigh) {
  uint64_t Rejected = 0;
  iLow = iHigh = 0;
  Low = High = Key(Vertices[0].FData[c], Rejected);
  for (size_t i = 1; i < Vertices.size(); ++i) {
    const TKey k = Key(Vertices[i].FData[c], Rejected);
    if (k < Low) {
      Low = k;
      iLow = i;
    }
    if (k > High) {
      High = k;
      iHigh = i;
    }
  }
  return Rejected == 0 && Finite(Low, High);
}

bool TLayerBounds::Build(TReal n, TReal B, const std::vector<TReal>& From, const std::vector<TReal>& To,
                         TReal Tolerance) {
  FFrom.clear();
  FTo.clear();
  if (!std::isfinite(n) || n == 0 || !std::isfinite(B)) return false;
  // Along a negative direction, x·n is (−x)·|n| to the last bit (rounding is symmetric), and the
  // key of −x is the key of x with every bit flipped: the part's extremes trade places.
  FNegative = n < 0;
  const TReal m = std::fabs(n);
  const size_t Last = From.size() - 1;
  for (size_t k = 1; k <= Last; ++k) {
    const TReal b = From[k];
    FFrom.push_back(FirstPassing([&](TReal x) { return b < (x * m - B) + Tolerance; }, (b - Tolerance + B) / m));
  }
  for (size_t k = 0; k < Last; ++k) {
    const TReal b = To[k];
    FTo.push_back(FirstPassing([&](TReal x) { return !(b > (x * m - B) - Tolerance); }, (b + Tolerance + B) / m));
  }
  return true;
}

void TLayerBounds::Position(TKey Low, TKey High, int32_t& iFrom, int32_t& iTo) const {
  if (FNegative) {
    const TKey Flipped = ~High & kKeyBits;
    High = ~Low & kKeyBits;
    Low = Flipped;
  }
  iFrom = CountNotAbove(FFrom, Low);
  iTo = CountNotAbove(FTo, High);
}
