// Stops of a layer: the regular stops of a turning angle, added stops, and the queries that
// snap an angle to the stops on either side.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/uErrors.h"
#include "model/uLayer.h"

namespace {

// Checks how TLayer builds its ascending list of stops, either at once from a turning angle or one
// by one through AddAvailableAngle, and how the next, previous and validity queries read that
// list. Several tests share the quarter-turn layer with stops at −π/2, 0, π/2 and π. Stops are
// compared to within 1e-12, far finer than the 1e-4 within which the layer treats two angles as
// one stop, so a stop that was merely near enough for the layer would still fail here.
constexpr TReal kEps = 1e-12L;

TLayer QuarterTurnLayer() {
  TLayer Layer(-1, 1);
  Layer.SetTurningAngle(kPi / 2);
  return Layer;
}

// Compares position by position, so the order of the stops is tested along with their values. The
// ASSERT on the size leaves only this helper and keeps the loop inside the list; the calling test
// carries on.
void ExpectStops(const TLayer& Layer, const std::vector<TReal>& Expected) {
  ASSERT_EQ(Layer.AvailableAngles.size(), Expected.size());
  for (size_t i = 0; i < Expected.size(); ++i) EXPECT_NEAR(Layer.AvailableAngles[i], Expected[i], kEps) << "stop " << i;
}

// Turns the outcome into text, so that one table can hold refused angles with their message and
// accepted ones as "no error".
std::string SetTurningAngleError(TReal x) {
  TLayer Layer(0, 0);
  try {
    Layer.SetTurningAngle(x);
  } catch (const EQuorvexError& E) {
    return E.what();
  }
  return "no error";
}

}  // namespace

TEST(Layer, NewLayerIsFixedWithoutStopsAndUnlimited) {
  const TLayer Layer(-1, 2);
  EXPECT_EQ(Layer.DistanceFrom, -1);
  EXPECT_EQ(Layer.DistanceTo, 2);
  EXPECT_TRUE(Layer.Fixed);
  EXPECT_EQ(Layer.TurningAngle(), 0);
  EXPECT_EQ(Layer.Angle, 0);
  EXPECT_TRUE(Layer.AvailableAngles.empty());
  EXPECT_EQ(Layer.MinAngle, -1000000);
  EXPECT_EQ(Layer.MaxAngle, 1000000);
  EXPECT_EQ(Layer.ConnectedLayer, -1);
}

TEST(Layer, QuarterTurnGivesFourAscendingStops) {
  const TLayer Layer = QuarterTurnLayer();
  EXPECT_FALSE(Layer.Fixed);
  EXPECT_EQ(Layer.TurningAngle(), kPi / 2);
  // 3π/2 comes back as −π/2 and lands first.
  ExpectStops(Layer, {-kPi / 2, 0, kPi / 2, kPi});
}

TEST(Layer, FifthTurnGivesFiveStops) {
  TLayer Layer(0, 1);
  Layer.SetTurningAngle(2 * kPi / 5);
  ExpectStops(Layer, {-4 * kPi / 5, -2 * kPi / 5, 0, 2 * kPi / 5, 4 * kPi / 5});
}

TEST(Layer, ZeroTurningAngleChangesNothingElse) {
  TLayer Layer(0, 1);
  Layer.SetTurningAngle(0);
  EXPECT_TRUE(Layer.Fixed);
  EXPECT_TRUE(Layer.AvailableAngles.empty());

  // On a layer that already turns, 0 replaces the turning angle but neither fixes the layer again
  // nor clears its four stops.
  TLayer Turning = QuarterTurnLayer();
  Turning.SetTurningAngle(0);
  EXPECT_FALSE(Turning.Fixed);
  EXPECT_EQ(Turning.TurningAngle(), 0);
  EXPECT_EQ(Turning.AvailableAngles.size(), 4u);
}

TEST(Layer, NegativeTurningAngleUnfixesWithoutStops) {
  TLayer Layer(0, 1);
  Layer.SetTurningAngle(-kPi / 2);
  EXPECT_FALSE(Layer.Fixed);
  EXPECT_EQ(Layer.TurningAngle(), -kPi / 2);
  EXPECT_TRUE(Layer.AvailableAngles.empty());
}

TEST(Layer, TurningAngleMustDivideAFullTurn) {
  const std::string Prefix = "TLayer.SetTurningAngle: 2Pi is not divisible by ";
  struct TCase {
    TReal x;
    std::string Expected;
  };
  // The quotient must be whole within a tolerance: 1.5708 looks like a quarter turn, but four
  // steps of it make 6.2832, about 1.5e-5 more than 2π. A single step of 2π is accepted.
  const TCase Cases[] = {
      {1, Prefix + "1"},
      {0.7L, Prefix + "0.7"},
      {-2.5L, Prefix + "-2.5"},
      {1.5708L, Prefix + "1.5708"},
      {std::numeric_limits<TReal>::infinity(), Prefix + "inf"},
      {std::numeric_limits<TReal>::quiet_NaN(), Prefix + "nan"},
      {2 * kPi, "no error"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(SetTurningAngleError(Case.x), Case.Expected) << "x = " << (double)Case.x;

  // Four steps may miss a full turn by up to 1e-6.
  EXPECT_EQ(SetTurningAngleError(kPi / 2 + 2e-7L), "no error");
  // Four steps now miss by 1.2e-6, where the line above missed by 8e-7. Only the start of the
  // message is compared, which leaves the printed digits of the angle open.
  EXPECT_EQ(SetTurningAngleError(kPi / 2 + 3e-7L).rfind(Prefix, 0), 0u);
}

TEST(Layer, StepFinerThanTheStopToleranceGetsNoStops) {
  // Both divide a full turn; the second would otherwise take 2π/1e-15 steps.
  for (const TReal x : {2 * kPi / 100000, 1e-15L}) {
    TLayer Layer(0, 1);
    Layer.SetTurningAngle(x);
    EXPECT_FALSE(Layer.Fixed);
    EXPECT_EQ(Layer.TurningAngle(), x);
    EXPECT_TRUE(Layer.AvailableAngles.empty()) << (double)x;
  }
}

// 2π/60000 is about 1.047e-4, just above the 1e-4 that keeps stops apart; the 2π/100000 of the
// test before is about 6.3e-5 and falls below it.
TEST(Layer, FinestAllowedStepStillGetsEveryStop) {
  TLayer Layer(0, 1);
  Layer.SetTurningAngle(2 * kPi / 60000);
  EXPECT_EQ(Layer.AvailableAngles.size(), 60000u);
  EXPECT_TRUE(std::is_sorted(Layer.AvailableAngles.begin(), Layer.AvailableAngles.end()));
}

TEST(Layer, AddAvailableAngleKeepsStopsAscendingAndApart) {
  TLayer Layer(0, 1);
  // A fixed layer ignores AddAvailableAngle, so it has to be released first.
  Layer.Fixed = false;
  // Six angles leave five stops: 3π/2 is stored as −π/2, and 1.00005 is dropped for lying 5e-5
  // from the stop at 1.
  for (const TReal a : {1.0L, -2.0L, 3.0L, 0.5L, 3 * kPi / 2, 1.00005L}) Layer.AddAvailableAngle(a);
  ExpectStops(Layer, {-2, -kPi / 2, 0.5L, 1, 3});
}

TEST(Layer, AddAvailableAngleRefusals) {
  struct TCase {
    const char* Name;
    TReal Angle;
  };
  // Nearness is judged around the circle: −π + 0.00002 lies just 2e-5 past the stop at π, and 2π +
  // 0.00003 lies 3e-5 past the stop at 0.
  const TCase Cases[] = {
      {"within 1e-4 of π/2", kPi / 2 + 0.00005L},
      {"−π is π", -kPi},
      {"across the seam from π", -kPi + 0.00002L},
      {"a whole turn away from 0", 2 * kPi + 0.00003L},
      {"NaN", std::numeric_limits<TReal>::quiet_NaN()},
      {"infinity", std::numeric_limits<TReal>::infinity()},
  };
  for (const auto& Case : Cases) {
    // A new layer for each case, so that an angle added by mistake cannot influence the cases
    // after it.
    TLayer Layer = QuarterTurnLayer();
    Layer.AddAvailableAngle(Case.Angle);
    EXPECT_EQ(Layer.AvailableAngles.size(), 4u) << Case.Name;
  }

  TLayer Fixed(0, 1);
  Fixed.AddAvailableAngle(1);
  EXPECT_TRUE(Fixed.AvailableAngles.empty());
}

TEST(Layer, AddAvailableAngleJustBeyondTheToleranceIsAdded) {
  TLayer Layer = QuarterTurnLayer();
  Layer.AddAvailableAngle(kPi / 2 + 0.00011L);
  ExpectStops(Layer, {-kPi / 2, 0, kPi / 2, kPi / 2 + 0.00011L, kPi});
}

TEST(Layer, AddAngleAccumulates) {
  TLayer Layer(0, 1);
  Layer.AddAngle(kPi / 2);
  Layer.AddAngle(kPi);
  Layer.AddAngle(-kPi / 4);
  // The sum 5π/4 lies beyond π: unlike a stop, the layer's own angle is not brought back into one
  // turn.
  EXPECT_NEAR(Layer.Angle, 5 * kPi / 4, kEps);
}

TEST(Layer, NextAndPrevAngleOfQuarterTurns) {
  const TLayer Layer = QuarterTurnLayer();
  struct TCase {
    TReal Al;
    TReal Next;
    TReal Prev;
  };
  // An angle already at a stop gives that stop both ways. For 7, which is 0.717 past a full turn,
  // the stops on either side are π/2 and 0, each returned with 2π added.
  const TCase Cases[] = {
      {0.1L, kPi / 2, 0},
      {-0.1L, 0, -kPi / 2},
      // A stop within 1e-4 on the far side counts as reached.
      {kPi / 2 - 0.00005L, kPi / 2, kPi / 2},
      {kPi / 2 + 0.00005L, kPi / 2, kPi / 2},
      {0, 0, 0},
      // Periodic: answers in the caller's frame, many turns away too.
      {3.5L, 3 * kPi / 2, kPi},
      {7, 5 * kPi / 2, 2 * kPi},
      {-7, -2 * kPi, -5 * kPi / 2},
      {20 * kPi + 0.1L, 20 * kPi + kPi / 2, 20 * kPi},
      {-kPi - 0.1L, -kPi, -3 * kPi / 2},
  };
  for (const auto& Case : Cases) {
    EXPECT_NEAR(Layer.GetNextAngle(Case.Al), Case.Next, kEps) << "next of " << (double)Case.Al;
    EXPECT_NEAR(Layer.GetPrevAngle(Case.Al), Case.Prev, kEps) << "prev of " << (double)Case.Al;
  }
}

TEST(Layer, NextAndPrevAngleAtTheExactToleranceWrapToTheNextTurn) {
  TLayer Layer(0, 1);
  Layer.Fixed = false;
  Layer.AddAvailableAngle(0);
  // Al − 1e-4 falls exactly on the only stop, which is then not greater: one turn on.
  EXPECT_NEAR(Layer.GetNextAngle(1e-4L), 2 * kPi, kEps);
  // The mirror case: Al + 1e-4 falls exactly on the stop, which is then not smaller, so the answer
  // is one turn back.
  EXPECT_NEAR(Layer.GetPrevAngle(-1e-4L), -2 * kPi, kEps);
  EXPECT_NEAR(Layer.GetNextAngle(0.5L), 2 * kPi, kEps);
  EXPECT_NEAR(Layer.GetPrevAngle(0.5L), 0, kEps);
}

TEST(Layer, NextAndPrevAngleWithoutStopsOrAngle) {
  const TLayer Empty(0, 1);
  // Without stops there is nothing to snap to, and the angle comes back unchanged, hence the exact
  // comparison.
  EXPECT_EQ(Empty.GetNextAngle(1.25L), 1.25L);
  EXPECT_EQ(Empty.GetPrevAngle(-0.75L), -0.75L);

  const TLayer Layer = QuarterTurnLayer();
  const TReal Inf = std::numeric_limits<TReal>::infinity();
  EXPECT_EQ(Layer.GetNextAngle(Inf), Inf);
  EXPECT_EQ(Layer.GetPrevAngle(-Inf), -Inf);
  // NaN is unequal even to itself, so EXPECT_EQ could not confirm it.
  EXPECT_TRUE(std::isnan(Layer.GetNextAngle(std::numeric_limits<TReal>::quiet_NaN())));
}

TEST(Layer, IsValidAngle) {
  const TLayer Layer = QuarterTurnLayer();
  struct TCase {
    TReal Al;
    bool Valid;
  };
  const TCase Cases[] = {
      {5 * kPi / 2, true},
      {0.5L, false},
      {-kPi, true},
      {kPi - 0.00009L, true},
      {-kPi + 0.00009L, true},
      {kPi / 2 + 0.00011L, false},
      {-6 * kPi + 0.00005L, true},
      {std::numeric_limits<TReal>::quiet_NaN(), false},
  };
  for (const auto& Case : Cases) EXPECT_EQ(Layer.IsValidAngle(Case.Al), Case.Valid) << (double)Case.Al;

  // Even 0, the angle of a new layer, is not valid while there are no stops.
  EXPECT_FALSE(TLayer(0, 1).IsValidAngle(0));
}
