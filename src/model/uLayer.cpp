#include "model/uLayer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "geometry/uErrors.h"
#include "geometry/uUtils.h"

namespace {

constexpr TReal kFullTurn = 2 * kPi;
// Two stops closer than this are one stop; an angle this close to a stop has reached it.
constexpr TReal kStopTolerance = 1e-4L;
// How far n whole steps may miss a full turn and still count as dividing it.
constexpr TReal kDivisibleTolerance = 1e-6L;
// The default limits, which mean none; and how far an unlimited angle may run before it is
// brought back by whole turns (a thousand turns: far from the limits, and rare).
constexpr TReal kUnlimitedAngle = 1000000;
constexpr TReal kReduceBeyond = 1024 * kFullTurn;

// Shortest text that reads back as the same double, "." as separator whatever the locale.
std::string RealToText(TReal x) {
  char Buffer[64];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), static_cast<double>(x));
  return std::string(Buffer, Result.ptr);
}

}  // namespace

TLayer::TLayer(TReal DistanceFrom, TReal DistanceTo) : DistanceFrom(DistanceFrom), DistanceTo(DistanceTo) {}

void TLayer::SetTurningAngle(TReal x) {
  FTurningAngle = x;
  if (x == 0) return;
  Fixed = false;
  const TReal n = std::nearbyint(kFullTurn / x);
  // Written so that a NaN or infinite step (whose n·x is NaN) fails the test too.
  if (!(std::fabs(x * n - kFullTurn) <= kDivisibleTolerance))
    throw EQuorvexError("TLayer.SetTurningAngle: 2Pi is not divisible by " + RealToText(x));
  // Every tiny step passes the test above (n·x misses a full turn by at most x/2), yet its stops
  // would merge into one another and the loop would run 2π/x times: such a step gets no stops.
  if (std::fabs(x) < kStopTolerance) return;
  const auto Count = static_cast<int64_t>(n);  // a negative step gives a negative count: no stops
  for (int64_t k = 0; k < Count; ++k) AddAvailableAngle(x * static_cast<TReal>(k));
}

void TLayer::AddAngle(TReal Delta) {
  Angle += Delta;
  const bool Unlimited = MinAngle <= -kUnlimitedAngle && MaxAngle >= kUnlimitedAngle;
  if (Unlimited && std::fabs(Angle) > kReduceBeyond) Angle = std::remainder(Angle, kFullTurn);
}

void TLayer::AddAvailableAngle(TReal NewAngle) {
  // A stop at no angle at all would break the ascending order the queries rely on.
  if (Fixed || !std::isfinite(NewAngle)) return;
  const TReal a = TUtils::PrivPi(NewAngle);
  if (FindStopNear(a) >= 0) return;
  AvailableAngles.insert(std::upper_bound(AvailableAngles.begin(), AvailableAngles.end(), a), a);
}

int32_t TLayer::FindStopNear(TReal A) const {
  if (AvailableAngles.empty()) return -1;
  // The stops are ascending on the circle, so the nearest one is a neighbour of A's place in
  // the array, or one of the two ends when A sits near the seam at ±π.
  const auto Place = std::lower_bound(AvailableAngles.begin(), AvailableAngles.end(), A) - AvailableAngles.begin();
  const int64_t Last = static_cast<int64_t>(AvailableAngles.size()) - 1;
  for (const int64_t i : {Place - 1, Place, int64_t{0}, Last}) {
    if (i < 0 || i > Last) continue;
    if (std::fabs(TUtils::PrivPi(A - AvailableAngles[i])) < kStopTolerance) return static_cast<int32_t>(i);
  }
  return -1;
}

TReal TLayer::GetNextAngle(TReal Al) const {
  if (AvailableAngles.empty() || !std::isfinite(Al)) return Al;
  const TReal Last = AvailableAngles.back();
  TReal d = Al - kStopTolerance;
  // Whole turns by division, so that an angle many turns away costs no more than a near one;
  // the two corrections catch rounding at the window's ends.
  TReal Turns = std::ceil((d - Last) / kFullTurn);
  d -= Turns * kFullTurn;
  if (d > Last) {
    d -= kFullTurn;
    Turns += 1;
  } else if (d <= Last - kFullTurn) {
    d += kFullTurn;
    Turns -= 1;
  }
  const auto It = std::upper_bound(AvailableAngles.begin(), AvailableAngles.end(), d);
  // d equal to the last stop leaves no greater stop in this turn: the first of the next one.
  if (It == AvailableAngles.end()) return AvailableAngles.front() + (Turns + 1) * kFullTurn;
  return *It + Turns * kFullTurn;
}

TReal TLayer::GetPrevAngle(TReal Al) const {
  if (AvailableAngles.empty() || !std::isfinite(Al)) return Al;
  const TReal First = AvailableAngles.front();
  TReal d = Al + kStopTolerance;
  TReal Turns = std::floor((d - First) / kFullTurn);
  d -= Turns * kFullTurn;
  if (d < First) {
    d += kFullTurn;
    Turns -= 1;
  } else if (d >= First + kFullTurn) {
    d -= kFullTurn;
    Turns += 1;
  }
  const auto It = std::lower_bound(AvailableAngles.begin(), AvailableAngles.end(), d);
  // d equal to the first stop leaves no smaller stop in this turn: the last of the previous one.
  if (It == AvailableAngles.begin()) return AvailableAngles.back() + (Turns - 1) * kFullTurn;
  return *(It - 1) + Turns * kFullTurn;
}

bool TLayer::IsValidAngle(TReal Al) const { return FindStopNear(TUtils::PrivPi(Al)) >= 0; }
