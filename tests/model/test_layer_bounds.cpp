// The thresholds on the coordinates' bit patterns must place a part in exactly the layers the
// extended-precision comparisons place it, above all for coordinates a few reals away from
// where a boundary (with its tolerance) falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/uLayerBounds.h"

namespace {

// Builds a TLayerBounds for several axes and compares the layers it reports with those that
// PlainPosition finds by direct arithmetic. FrameOf turns the cuts of an axis into layer ranges,
// and Samples collects sorted coordinates around the points where a decision flips; pairs of these
// then stand for the lowest and highest coordinate of a part. Build has to succeed before Position
// is asked, and Position takes keys made by Key instead of coordinates. The remaining tests feed
// zero, infinite and NaN values to Build and KeyExtremes.
constexpr TReal kTolerance = 1e-4L;

// A coordinate x lies at x * n - B along the axis, and Cuts are given on that scale. They must
// ascend, because the walk over the layers stops at the first boundary that fails.
struct TFrameCase {
  const char* Name;
  TReal n;
  TReal B;
  std::vector<TReal> Cuts;
};

struct TFrame {
  std::vector<TReal> From, To;
};

// The layers of an axis with these cuts: the outermost ones reach far beyond any puzzle.
TFrame FrameOf(const std::vector<TReal>& Cuts) {
  // One layer more than there are cuts: {-0.5, 0.5} gives -1000 to -0.5, -0.5 to 0.5 and 0.5 to
  // 1000.
  TFrame F;
  TReal Previous = -1000;
  for (const TReal Cut : Cuts) {
    F.From.push_back(Previous);
    F.To.push_back(Cut);
    Previous = Cut;
  }
  F.From.push_back(Previous);
  F.To.push_back(1000);
  return F;
}

// The layers reached the plain way: the extremes times n against the boundaries, walked.
void PlainPosition(TReal n, TReal B, const TFrame& F, TReal Low, TReal High, int32_t& iFrom, int32_t& iTo) {
  // A negative n reverses the axis, so the highest coordinate gives the smallest distance: with n
  // = -1, the range 0.2 to 0.6 becomes -0.6 to -0.2.
  TReal DMin = n > 0 ? Low * n : High * n;
  TReal DMax = n > 0 ? High * n : Low * n;
  DMin -= B;
  DMax -= B;
  const int Last = static_cast<int>(F.From.size()) - 1;
  iFrom = 0;
  iTo = Last;
  // An overlap of no more than the tolerance does not count as reaching a layer. A part lying flat
  // in the cut at 0.5 of {-0.5, 0.5} gets iFrom = 2 and iTo = 1, since both walks pass the cut;
  // Position has to reproduce such crossed results too.
  for (int k = 1; k <= Last && F.From[k] < DMin + kTolerance; ++k) iFrom = k;
  for (int k = Last - 1; k >= 0 && F.To[k] > DMax - kTolerance; --k) iTo = k;
}

// Coordinates around every place where a boundary decides, a few reals either side, and some
// that no boundary is near.
std::vector<TReal> Samples(const TFrameCase& C, const TFrame& F) {
  // The two zeros are equal as numbers but differ in their sign bit, which matters to keys taken
  // from bit patterns.
  std::vector<TReal> S = {0.0L, -0.0L, std::numeric_limits<TReal>::denorm_min(), 1e300L, -1e300L, 1e-300L};
  auto Around = [&S](TReal x) {
    TReal Up = x, Down = x;
    S.push_back(x);
    for (int i = 0; i < 6; ++i) {
      Up = std::nextafter(Up, std::numeric_limits<TReal>::infinity());
      Down = std::nextafter(Down, -std::numeric_limits<TReal>::infinity());
      S.push_back(Up);
      S.push_back(Down);
    }
  };
  for (const TReal b : C.Cuts) {
    // Solves x * n - B = b - tolerance, where iFrom changes; the next line does the same with b +
    // tolerance, where iTo changes.
    Around((b - kTolerance + C.B) / C.n);
    Around((b + kTolerance + C.B) / C.n);
  }
  // The constant seed repeats the same samples on each run, so a failure can be reproduced.
  std::mt19937 Random(7);
  std::uniform_real_distribution<double> Spread(-3 * static_cast<double>(F.To.size()), 3 * static_cast<double>(F.To.size()));
  for (int i = 0; i < 200; ++i) S.push_back(Spread(Random));
  // The caller takes S[i] as the low end and S[j] as the high end for j >= i, which holds only in
  // sorted order.
  std::sort(S.begin(), S.end());
  return S;
}

std::vector<TReal> Cuts40() {
  std::vector<TReal> Cuts;
  for (int i = 0; i < 39; ++i) Cuts.push_back(-19 + i);
  return Cuts;
}

TEST(LayerBounds, PlaceEveryPartWhereTheComparisonsPlaceIt) {
  const TFrameCase Cases[] = {
      {"cube along +x", 1, 0, {-0.5L, 0.5L}},
      {"cube along -x", -1, 0, {-0.5L, 0.5L}},
      {"base off the origin", 1, 0.5L, {-1, 0, 1}},
      {"unit fraction, negative base", 0.8L, -0.3L, {-1.5L, -0.5L, 0.5L, 1.5L}},
      {"negative fraction", -0.6L, 0.25L, {-0.75L, 0.1L, 0.3333L}},
      {"forty layers", 1, 0, Cuts40()},
      {"one cut", 2, 0, {0}},
  };
  for (const auto& C : Cases) {
    const TFrame F = FrameOf(C.Cuts);
    TLayerBounds Bounds;
    ASSERT_TRUE(Bounds.Build(C.n, C.B, F.From, F.To, kTolerance)) << C.Name;
    const std::vector<TReal> S = Samples(C, F);
    // Each sample is paired with itself, a part without thickness, and with up to three samples
    // after it.
    for (size_t i = 0; i < S.size(); ++i)
      for (size_t j = i; j < std::min(S.size(), i + 4); ++j) {
        uint64_t Rejected = 0;
        int32_t From, To, PlainFrom, PlainTo;
        Bounds.Position(TLayerBounds::Key(S[i], Rejected), TLayerBounds::Key(S[j], Rejected), From, To);
        PlainPosition(C.n, C.B, F, S[i], S[j], PlainFrom, PlainTo);
        ASSERT_EQ(Rejected, 0u);
        ASSERT_EQ(From, PlainFrom) << C.Name << ": from " << static_cast<double>(S[i]) << " to "
                                   << static_cast<double>(S[j]);
        ASSERT_EQ(To, PlainTo) << C.Name << ": from " << static_cast<double>(S[i]) << " to "
                               << static_cast<double>(S[j]);
      }
  }
}

TEST(LayerBounds, RefuseDirectionsAndBasesThatAreNoFiniteReals) {
  const TFrame F = FrameOf({-0.5L, 0.5L});
  const TReal Inf = std::numeric_limits<TReal>::infinity();
  const TReal NaN = std::numeric_limits<TReal>::quiet_NaN();
  const struct {
    // With n = 0 every finite coordinate would land at the same distance, so no threshold on the
    // coordinate could separate the layers.
    TReal n, B;
  } Refused[] = {{0, 0}, {Inf, 0}, {-Inf, 0}, {NaN, 0}, {1, Inf}, {1, NaN}};
  for (const auto& R : Refused) {
    TLayerBounds Bounds;
    EXPECT_FALSE(Bounds.Build(R.n, R.B, F.From, F.To, kTolerance))
        << "n " << static_cast<double>(R.n) << ", B " << static_cast<double>(R.B);
  }
}

TEST(LayerBounds, ExtremesOfCoordinatesThatAreNoFiniteRealsAreNotFound) {
  const TReal Inf = std::numeric_limits<TReal>::infinity();
  const TReal NaN = std::numeric_limits<TReal>::quiet_NaN();
  const struct {
    std::vector<TReal> x;
    bool Found;
  } Cases[] = {{{1, -2, 0.5L}, true}, {{-0.0L, 0.0L}, true}, {{1, Inf}, false}, {{-Inf, 1}, false},
               {{NaN, 1}, false},     {{1, -NaN}, false}};
  for (const auto& C : Cases) {
    std::vector<TVector> V;
    // The values go into y, matching the axis index 1 passed below; x and z stay 0.
    for (const TReal x : C.x) V.push_back(MakeVector(0, x, 0));
    TLayerBounds::TKey Low, High;
    size_t iLow, iHigh;
    const bool Found = TLayerBounds::KeyExtremes(V, 1, Low, High, iLow, iHigh);
    ASSERT_EQ(Found, C.Found) << "first value " << static_cast<double>(C.x[0]);
    // The keys and indices start uninitialised and are read only after a successful search.
    if (!Found) continue;
    const auto [Min, Max] = std::minmax_element(C.x.begin(), C.x.end());
    // Comparing values instead of indices lets either zero of {-0.0, 0.0} be reported as the
    // extreme.
    EXPECT_EQ(V[iLow].y(), *Min);
    EXPECT_EQ(V[iHigh].y(), *Max);
  }
}

}  // namespace
