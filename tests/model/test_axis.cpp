// Axes: layers built from cutting distances, the layer planes, rotation about the axis line,
// fixed-layer checks and connected layer groups.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/uErrors.h"
#include "geometry/uUtils.h"
#include "model/uAxis.h"

namespace {

// For values that went through a sum or a rotation. Boundaries that are stored as given are
// compared exactly instead.
constexpr TReal kEps = 1e-12L;

// Collects the warnings logged while it lives.
class TWarningLog {
 public:
  // The handler captures this, so the log must stay at one address for as long as it is installed.
  TWarningLog() {
    TUtils::SetWarningHandler([this](const std::string& Message) { Lines.push_back(Message); });
  }
  // The destructor body runs before Lines is destroyed, so the handler is gone before the vector
  // it writes to.
  ~TWarningLog() { THostHooks::Reset(); }
  std::vector<std::string> Lines;
};

// The size check returns from this helper only, which keeps the loop inside both lists; the
// calling test goes on.
void ExpectBoundaries(const TAxis& Axis, const std::vector<std::pair<TReal, TReal>>& Expected) {
  ASSERT_EQ(Axis.Layers.size(), Expected.size());
  for (size_t i = 0; i < Expected.size(); ++i) {
    EXPECT_EQ(Axis.Layers[i]->DistanceFrom, Expected[i].first) << "layer " << i;
    EXPECT_EQ(Axis.Layers[i]->DistanceTo, Expected[i].second) << "layer " << i;
  }
}

void ExpectNear(const TVector& Actual, const TVector& Expected) {
  for (uint16_t i = 0; i < 3; ++i) EXPECT_NEAR(Actual[i], Expected[i], kEps) << "component " << i;
}

// Two cuts give three layers: -1000 to -1, -1 to 1 and 1 to 1000. CreateLayers alone leaves layers
// fixed; setting the quarter-turn angle is what makes them turnable for the tests below.
TAxis ThreeLayerAxis() {
  TAxis Axis(MakeVector(0, 0, 1));
  Axis.CreateLayers({-1, 1});
  for (auto& Layer : Axis.Layers) Layer->SetTurningAngle(kPi / 2);
  return Axis;
}

}  // namespace

TEST(Axis, Creation) {
  const TAxis Empty;
  EXPECT_EQ(Empty.Line.BaseVector, TVector());
  EXPECT_EQ(Empty.Line.NormVector, TVector());
  EXPECT_TRUE(Empty.Layers.empty());
  EXPECT_TRUE(Empty.ConnectedLayers.empty());
  // The unset value is -1 because 0 is a valid layer index.
  EXPECT_EQ(Empty.TurnAxesWithLayer, -1);
  EXPECT_EQ(Empty.TurnAxesWithPartNo, -1);
  EXPECT_TRUE(Empty.Enabled);

  const TAxis Through(MakeVector(0, 1, 0));
  EXPECT_EQ(Through.Line.BaseVector, TVector());
  EXPECT_EQ(Through.Line.NormVector, MakeVector(0, 1, 0));

  // The direction is kept at its given length of 2; the constructor does not normalize it.
  const TAxis Both(MakeVector(1, 2, 3), MakeVector(0, 0, 2));
  EXPECT_EQ(Both.Line.BaseVector, MakeVector(1, 2, 3));
  EXPECT_EQ(Both.Line.NormVector, MakeVector(0, 0, 2));
}

TEST(Axis, CreateLayersSortsAndDropsDuplicatedDistances) {
  struct TCase {
    const char* Name;
    std::vector<TReal> Distances;
    std::vector<std::pair<TReal, TReal>> Layers;
    // One warning is expected for each dropped distance, so three equal zeros give two.
    size_t Warnings;
  };
  // The kept distances are sorted and closed off by -1000 and 1000, so n of them make n + 1
  // layers. In the chain case 1.00016 is 1.6e-4 above the kept 1 but only 8e-5 above its sorted
  // neighbour 1.00008, and therefore goes too.
  const TCase Cases[] = {
      {"none", {}, {{-1000, 1000}}, 0},
      {"one", {0.5L}, {{-1000, 0.5L}, {0.5L, 1000}}, 0},
      {"unsorted with a near duplicate", {1, -1, 1.00005L}, {{-1000, -1}, {-1, 1}, {1, 1000}}, 1},
      {"exact duplicates", {0, 0, 0}, {{-1000, 0}, {0, 1000}}, 2},
      {"exactly 1e-4 apart is a duplicate", {0, 1e-4L}, {{-1000, 0}, {0, 1000}}, 1},
      {"just over 1e-4 apart", {0, 1.1e-4L}, {{-1000, 0}, {0, 1.1e-4L}, {1.1e-4L, 1000}}, 0},
      // Each value is compared with the one below it in the sorted list, so a chain collapses.
      {"chain", {1.00016L, 1, 1.00008L}, {{-1000, 1}, {1, 1000}}, 2},
  };
  for (const auto& Case : Cases) {
    // Created anew in each round, so it holds the warnings of this case alone and resets the
    // handler before the next one.
    TWarningLog Log;
    TAxis Axis(MakeVector(1, 0, 0));
    Axis.CreateLayers(Case.Distances);
    SCOPED_TRACE(Case.Name);
    ExpectBoundaries(Axis, Case.Layers);
    EXPECT_EQ(Log.Lines, std::vector<std::string>(Case.Warnings, "Duplicated Distances"));
  }
}

TEST(Axis, CreateLayersReplacesLayersWithFixedOnesWithoutStops) {
  // Starting from turnable layers shows that the fixed state below comes from the new layers and
  // is not left over.
  TAxis Axis = ThreeLayerAxis();
  Axis.CreateLayers({0});
  ExpectBoundaries(Axis, {{-1000, 0}, {0, 1000}});
  for (const auto& Layer : Axis.Layers) {
    EXPECT_TRUE(Layer->Fixed);
    EXPECT_TRUE(Layer->AvailableAngles.empty());
  }
}

TEST(Axis, CreateLayersSurvivesANaNDistance) {
  TAxis Axis(MakeVector(1, 0, 0));
  // NaN has no order among numbers, so a plain less-than would not give a sort a valid ordering.
  // The NaN is expected last, after -1 and 1, and is not taken for a duplicate, which leaves three
  // cuts and four layers.
  Axis.CreateLayers({1, std::numeric_limits<TReal>::quiet_NaN(), -1});
  ASSERT_EQ(Axis.Layers.size(), 4u);
  EXPECT_EQ(Axis.Layers[0]->DistanceTo, -1);
  EXPECT_EQ(Axis.Layers[1]->DistanceTo, 1);
  EXPECT_TRUE(std::isnan(Axis.Layers[2]->DistanceTo));
}

// A plane's distance is the base point projected on the direction plus the cut: 2 - 1 = 1 and 2 +
// 0.5 = 2.5. The base's x of 3 is perpendicular to the direction and adds nothing.
TEST(Axis, LayerPlanesAreMeasuredFromTheBasePoint) {
  TAxis Axis(MakeVector(3, 0, 2), MakeVector(0, 0, 1));
  Axis.CreateLayers({-1, 0.5L});
  const TPlane From = Axis.GetLayerPlaneFrom(1);
  const TPlane To = Axis.GetLayerPlaneTo(1);
  EXPECT_EQ(From.NormVect, MakeVector(0, 0, 1));
  EXPECT_EQ(To.NormVect, MakeVector(0, 0, 1));
  EXPECT_NEAR(From.NormDistance, 1, kEps);
  EXPECT_NEAR(To.NormDistance, 2.5L, kEps);
  // Neighbouring layers share a boundary, so the upper plane of layer 0 is the lower plane of
  // layer 1.
  EXPECT_NEAR(Axis.GetLayerPlaneTo(0).NormDistance, From.NormDistance, kEps);
  EXPECT_NEAR(Axis.GetLayerPlaneFrom(0).NormDistance, -998, kEps);
}

TEST(Axis, LayerPlaneOfAMissingLayerIsAnError) {
  TAxis Axis(MakeVector(0, 0, 1));
  Axis.CreateLayers({0});
  // One cut makes layers 0 and 1, so these are the nearest invalid indices on either side.
  for (const int32_t LayerNo : {-1, 2}) {
    // EXPECT_THROW checks only the type. The inner handler checks the message and rethrows,
    // otherwise the macro would see no exception and fail.
    EXPECT_THROW(
        {
          try {
            Axis.GetLayerPlaneFrom(LayerNo);
          } catch (const EQuorvexError& E) {
            EXPECT_STREQ(E.what(), "TAxis.GetLayerPlaneFrom: invalid layer index");
            throw;
          }
        },
        EQuorvexError);
    EXPECT_THROW(
        {
          try {
            Axis.GetLayerPlaneTo(LayerNo);
          } catch (const EQuorvexError& E) {
            EXPECT_STREQ(E.what(), "TAxis.GetLayerPlaneTo: invalid layer index");
            throw;
          }
        },
        EQuorvexError);
  }
}

TEST(Axis, RotateMatrixTurnsAboutTheAxisLine) {
  const TAxis Axis(MakeVector(1, 0, 0), MakeVector(0, 0, 1));
  struct TCase {
    TReal Angle;
    TVector Point;
    TVector Expected;
  };
  // The axis stands on x = 1, so points turn by their offset from it. For the positive quarter
  // turn the offset (1, 0) becomes (0, 1) and the point lands on (1, 1, 0). A point on the axis
  // stays where it is, and z never changes.
  const TCase Cases[] = {
      {kPi, MakeVector(2, 0, 0), MakeVector(0, 0, 0)},
      {kPi, MakeVector(1, 0, 5), MakeVector(1, 0, 5)},
      // Counter-clockwise seen from the tip of the direction.
      {kPi / 2, MakeVector(2, 0, 0), MakeVector(1, 1, 0)},
      {-kPi / 2, MakeVector(2, 0, 3), MakeVector(1, -1, 3)},
      {0, MakeVector(4, 5, 6), MakeVector(4, 5, 6)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(static_cast<double>(Case.Angle));
    ExpectNear(TMatrix::VectorMul(Axis.GetRotateMatrix(Case.Angle), Case.Point), Case.Expected);
  }
}

TEST(Axis, TransMovesTheLineAndKeepsTheLayers) {
  TAxis Axis = ThreeLayerAxis();
  // The rotation comes first and takes z to x, then the move lifts the base to z = 2. Moving first
  // would swing the base to (2, 0, 0).
  Axis.Trans(TMatrix::Mult(TMatrix::GetRotateMatrix(MakeVector(0, 1, 0), kPi / 2), TMatrix::GetMoveMatrix(MakeVector(0, 0, 2))));
  ExpectNear(Axis.Line.BaseVector, MakeVector(0, 0, 2));
  ExpectNear(Axis.Line.NormVector, MakeVector(1, 0, 0));
  // Boundaries are measured along the axis from its base point, so a rigid motion leaves them
  // alone. The plane below follows the new line: 0 along x, minus 1.
  ExpectBoundaries(Axis, {{-1000, -1}, {-1, 1}, {1, 1000}});
  EXPECT_NEAR(Axis.GetLayerPlaneTo(0).NormDistance, -1, kEps);
}

TEST(Axis, IsLayerFixed) {
  TAxis Axis = ThreeLayerAxis();
  Axis.Layers[2]->Fixed = true;
  struct TCase {
    TLayerFlags Flags;
    bool Fixed;
  };
  // Each flag selects the layer at its position. One selected fixed layer is enough to answer
  // true; selecting none, or passing fewer flags than layers, is allowed.
  const TCase Cases[] = {
      {{true, true, false}, false},
      {{false, false, true}, true},
      {{true, true, true}, true},
      {{}, false},
      // Flags beyond the last layer name nothing.
      {{true, false, false, true}, false},
      {{false, true}, false},
  };
  for (const auto& Case : Cases) EXPECT_EQ(Axis.IsLayerFixed(Case.Flags), Case.Fixed) << ::testing::PrintToString(Case.Flags);

  // A disabled axis counts as fixed whatever is selected, even with no flags at all.
  Axis.Enabled = false;
  for (const auto& Case : Cases) EXPECT_TRUE(Axis.IsLayerFixed(Case.Flags)) << ::testing::PrintToString(Case.Flags);
}

TEST(Axis, ConnectLayersBuildsGroups) {
  TAxis Axis = ThreeLayerAxis();
  struct TStep {
    int32_t Layer1;
    int32_t Layer2;
    bool Joined;
    std::vector<std::vector<int32_t>> Groups;
  };
  // The steps share one axis, so their order matters: Groups is the whole state after each step. A
  // layer cannot join itself, and a pair already in one group answers false. Numbers above 2 are
  // accepted although the axis has three layers.
  const TStep Steps[] = {
      {1, 1, false, {}},
      {0, 2, true, {{0, 2}}},
      {2, 3, true, {{0, 2, 3}}},
      {0, 3, false, {{0, 2, 3}}},
      {5, 4, true, {{0, 2, 3}, {5, 4}}},
      // The second layer grouped, the first not: the first joins the second's group.
      {6, 4, true, {{0, 2, 3}, {5, 4, 6}}},
      // Both grouped, in different groups: groups are never merged.
      {3, 5, false, {{0, 2, 3}, {5, 4, 6}}},
  };
  for (const auto& Step : Steps) {
    EXPECT_EQ(Axis.ConnectLayers(Step.Layer1, Step.Layer2), Step.Joined) << Step.Layer1 << ", " << Step.Layer2;
    EXPECT_EQ(Axis.ConnectedLayers, Step.Groups) << Step.Layer1 << ", " << Step.Layer2;
  }
}

TEST(Axis, ConnectLayersJoinsTheLastGroupHoldingALayer) {
  TAxis Axis;
  // Groups read from a file may share a layer; the later group is the one that grows.
  Axis.ConnectedLayers = {{0, 1}, {1, 2}};
  EXPECT_TRUE(Axis.ConnectLayers(1, 3));
  // The extra parentheses keep the commas of the braces from splitting the macro's arguments.
  EXPECT_EQ(Axis.ConnectedLayers, (std::vector<std::vector<int32_t>>{{0, 1}, {1, 2, 3}}));
}

TEST(Axis, ClearFreesLayersAndGroups) {
  TAxis Axis = ThreeLayerAxis();
  Axis.ConnectLayers(0, 1);
  Axis.Clear();
  EXPECT_TRUE(Axis.Layers.empty());
  EXPECT_TRUE(Axis.ConnectedLayers.empty());
}

TEST(Axis, AssignCopiesTheLineAndBoundariesOnly) {
  TAxis Source = ThreeLayerAxis();
  Source.Line.BaseVector = MakeVector(1, 2, 3);
  Source.TurnAxesWithLayer = 1;
  Source.TurnAxesWithPartNo = 7;
  Source.Enabled = false;
  Source.ConnectLayers(0, 1);
  // These differ from the values of a new layer, so copying them by accident would show in the
  // checks below.
  Source.Layers[1]->Angle = kPi;
  Source.Layers[1]->MinAngle = -1;

  TAxis Copy(MakeVector(0, 1, 0));
  // Four layers and a group that Assign must discard, not add to.
  Copy.CreateLayers({5, 6, 7});
  Copy.ConnectLayers(2, 3);
  Copy.Assign(Source);

  EXPECT_EQ(Copy.Line.BaseVector, Source.Line.BaseVector);
  EXPECT_EQ(Copy.Line.NormVector, Source.Line.NormVector);
  EXPECT_EQ(Copy.TurnAxesWithLayer, 1);
  EXPECT_EQ(Copy.TurnAxesWithPartNo, 7);
  EXPECT_FALSE(Copy.Enabled);
  EXPECT_TRUE(Copy.ConnectedLayers.empty());
  ExpectBoundaries(Copy, {{-1000, -1}, {-1, 1}, {1, 1000}});
  // The copied boundaries come with layers in the state CreateLayers gives: fixed, without stops,
  // angle 0 and the default lower limit.
  for (const auto& Layer : Copy.Layers) {
    EXPECT_TRUE(Layer->Fixed);
    EXPECT_EQ(Layer->TurningAngle(), 0);
    EXPECT_TRUE(Layer->AvailableAngles.empty());
    EXPECT_EQ(Layer->Angle, 0);
    EXPECT_EQ(Layer->MinAngle, -1000000);
  }

  // Assigning an axis to itself must not clear the layers before they have been read.
  Copy.Assign(Copy);
  EXPECT_EQ(Copy.Layers.size(), 3u);
}

// The matrices an axis keeps must be those it would compute afresh: for the line as it is now
// (the line is public and may be moved or reloaded between turns), for the exact angle (+0 and
// −0 give different zeros), and after more angles than it keeps.
TEST(Axis, RotateMatrixIsTheFreshOneWhateverWasAskedBefore) {
  // Comparing with == would treat +0 and -0 as equal. An x87 long double holds its value in ten
  // bytes; the padding after them may differ between equal numbers and is left out.
  auto SameBits = [](const T4x4Matrix& A, const T4x4Matrix& B) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (std::memcmp(&A.M[i][j], &B.M[i][j], 10) != 0) return false;
    return true;
  };
  // One axis lives through all the steps, so whatever it keeps can influence later answers, while
  // Fresh starts with nothing.
  TAxis Axis(MakeVector(0, 0, 1));
  struct TStep {
    std::string Name;
    TLine Line;
    TReal Angle;
  };
  const TLine AtOrigin = MakeLine(MakeVector(0, 0, 0), MakeVector(0, 0, 1));
  const TLine Moved = MakeLine(MakeVector(1, 0, 0), MakeVector(0, 0, 1));
  const TLine Tilted = MakeLine(MakeVector(1, 0, 0), MakeVector(0, 0.6L, 0.8L));
  // The same angle returns with another base and another direction, so an axis that looked up its
  // matrices by angle alone would answer with a stale one.
  std::vector<TStep> Steps = {
      {"quarter", AtOrigin, kPi / 2},        {"quarter again", AtOrigin, kPi / 2},
      {"base moved", Moved, kPi / 2},        {"direction tilted", Tilted, kPi / 2},
      {"back at the origin", AtOrigin, kPi / 2}, {"plus zero", AtOrigin, 0.0L},
      {"minus zero", AtOrigin, -0.0L},       {"plus zero again", AtOrigin, 0.0L}};
  for (int k = 1; k <= 12; ++k) Steps.push_back({"angle " + std::to_string(k), AtOrigin, k * kPi / 7});
  Steps.push_back({"the first quarter, evicted meanwhile", AtOrigin, kPi / 2});
  // Written as the same expression as in the loop with k = 12, so the angle has identical bits and
  // can match a kept one.
  Steps.push_back({"a recent one", AtOrigin, 12 * kPi / 7});
  for (const TStep& Step : Steps) {
    // The line is assigned directly, with no call that could tell the axis to drop its matrices;
    // it has to notice the change itself.
    Axis.Line = Step.Line;
    const TAxis Fresh(Step.Line.BaseVector, Step.Line.NormVector);
    EXPECT_TRUE(SameBits(Axis.GetRotateMatrix(Step.Angle), Fresh.GetRotateMatrix(Step.Angle))) << Step.Name;
  }
}
