// Statistics of results: trimmed averages with DNFs, the rolling averages, the summary.
#include <gtest/gtest.h>

#include <random>

#include "records/uSolveStats.h"

namespace {

constexpr TResultMs D = kDnf;

// Seconds 1..N in milliseconds, the Dnfs largest of them replaced by DNFs.
std::vector<TResultMs> Ladder(int32_t N, int32_t Dnfs) {
  std::vector<TResultMs> R;
  // The last Dnfs numbers are the largest ones: Ladder(50, 3) runs from 1000 to 47000 and ends
  // with three DNFs.
  for (int32_t i = 1; i <= N; ++i) R.push_back(i > N - Dnfs ? kDnf : i * 1000);
  return R;
}

}  // namespace

TEST(SolveStats, TrimCountIsFivePercentRoundedUpAtLeastOne) {
  // Five percent of 20 is exactly 1, but of 21 it is 1.05 and gives 2, and of 50 it is 2.5 and
  // gives 3. For 3 results the 0.15 becomes 1.
  const std::pair<int32_t, int32_t> Cases[] = {{3, 1}, {5, 1}, {12, 1}, {20, 1}, {21, 2}, {50, 3}, {100, 5}, {1000, 50}};
  for (const auto& [N, Trim] : Cases) EXPECT_EQ(TrimCount(N), Trim) << "average of " << N;
}

TEST(SolveStats, TrimmedAveragesWithDnfs) {
  // The count from TrimCount is dropped at both ends, with DNFs as the slowest. Ladder(50, 3)
  // loses 1 to 3 s and its three DNFs, and 4 to 47 s average 25.5 s; a fourth DNF would stay in
  // and spoil the average. The half cases keep ten results: 10005 / 10 = 1000.5 goes to the even
  // 1000, and 10015 / 10 = 1001.5 to the even 1002.
  const struct {
    const char* Name;
    std::vector<TResultMs> Window;
    TResultMs Average;
  } Cases[] = {
      {"plain ao5", {3000, 1000, 5000, 2000, 4000}, 3000},
      {"one DNF is the dropped worst", {1000, 2000, D, 3000, 4000}, 3000},
      {"two DNFs in an ao5", {1000, D, 3000, D, 4000}, D},
      {"a DNF first in time", {D, 2000, 3000, 4000, 1000}, 3000},
      {"rounded to the millisecond", {1000, 1001, 1002, 1002, 5000}, 1002},
      {"a half rounds to even, down", {1, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1005, 9999}, 1000},
      {"a half rounds to even, up", {1, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1006, D}, 1002},
      {"ao12 with two DNFs", {1, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, D, D}, D},
      {"ao50 with as many DNFs as dropped", Ladder(50, 3), 25500},
      {"ao50 with one DNF more", Ladder(50, 4), D},
      {"ao100 with as many DNFs as dropped", Ladder(100, 5), 50500},
      {"ao100 with one DNF more", Ladder(100, 6), D},
      {"all DNFs", {D, D, D, D, D}, D},
  };
  for (const auto& C : Cases) EXPECT_EQ(TrimmedAverage(C.Window), C.Average) << C.Name;
}

TEST(SolveStats, RollingAveragesAgreeWithEachWindow) {
  // The fixed seed gives the same results in each run, about one in ten of them a DNF and the
  // others from 8000 to 16999 ms.
  std::mt19937 Random(19);
  std::vector<TResultMs> Results;
  for (int i = 0; i < 700; ++i)
    Results.push_back(Random() % 10 == 0 ? kDnf : 8000 + static_cast<TResultMs>(Random() % 9000));
  for (int32_t N : kAverageSizes) {
    const auto Rolling = RollingAverages(Results, N);
    ASSERT_EQ(Rolling.size(), Results.size());
    for (size_t i = 0; i < Results.size(); ++i) {
      // The first full window ends at index N - 1, so an average of 5 is missing at the indexes 0
      // to 3.
      if (i + 1 < static_cast<size_t>(N)) {
        EXPECT_FALSE(Rolling[i]) << "ao" << N << " at " << i;
        continue;
      }
      // The window ends with result i itself: for N = 5 and i = 4 it starts at index 0. Averaging
      // it from scratch gives the value the rolling method must match.
      const std::span<const TResultMs> Window(Results.data() + i + 1 - N, static_cast<size_t>(N));
      ASSERT_TRUE(Rolling[i]) << "ao" << N << " at " << i;
      EXPECT_EQ(*Rolling[i], TrimmedAverage(Window)) << "ao" << N << " at " << i;
    }
  }
}

TEST(SolveStats, SummaryOfASession) {
  const std::vector<TResultMs> Results = {12000, 11000, 13000, D,     10000, 14000,
                                          9000,  12000, 11000, 15000, 10000, 12000};
  const TSolveStats S = ComputeStats(Results);
  EXPECT_EQ(S.Count, 12);
  EXPECT_EQ(S.Dnfs, 1);
  EXPECT_EQ(S.Best, 9000);
  EXPECT_EQ(S.Worst, kDnf);
  EXPECT_EQ(S.Mean, 11727) << "the mean of the 11 results that are not DNFs";
  ASSERT_TRUE(S.StdDev);
  // The squared deviations are divided by 10, one less than the 11 timed results.
  EXPECT_NEAR(*S.StdDev, 1793.929, 0.001);
  EXPECT_EQ(S.Averages[0].Size, 5);
  // The last five are 12, 11, 15, 10 and 12 s; without 10 and 15 they average 35 / 3 s.
  EXPECT_EQ(S.Averages[0].Current, 11667);
  EXPECT_EQ(S.Averages[0].Best, 11000);
  EXPECT_EQ(S.Averages[1].Size, 12);
  EXPECT_EQ(S.Averages[1].Current, 12000);
  // Dropping the 9 s and the DNF leaves 120 s over ten results.
  EXPECT_EQ(S.Averages[1].Best, 12000);
  EXPECT_FALSE(S.Averages[2].Current) << "no ao50 of 12 solves";
  EXPECT_FALSE(S.Averages[2].Best);
}

TEST(SolveStats, NothingToSayOfNoResultsOrOnlyDnfs) {
  const TSolveStats None = ComputeStats({});
  EXPECT_EQ(None.Count, 0);
  EXPECT_FALSE(None.Best || None.Worst || None.Mean || None.StdDev);
  const TSolveStats Dnfs = ComputeStats({D, D});
  EXPECT_EQ(Dnfs.Count, 2);
  EXPECT_FALSE(Dnfs.Best || Dnfs.Mean || Dnfs.StdDev);
  // A DNF can be the worst result but not the best one.
  EXPECT_EQ(Dnfs.Worst, kDnf);
  const TSolveStats One = ComputeStats({7000});
  EXPECT_EQ(One.Mean, 7000);
  EXPECT_FALSE(One.StdDev) << "a deviation needs two results";
}

TEST(SolveStats, PlotDataCarriesTheAveragesOfFiveAndTwelve) {
  std::vector<TResultMs> Results = Ladder(13, 0);
  Results[2] = kDnf;
  const auto Points = PlotData(Results);
  ASSERT_EQ(Points.size(), 13u);
  EXPECT_EQ(Points[2].Result, kDnf);
  EXPECT_FALSE(Points[3].Ao5);
  EXPECT_EQ(Points[4].Ao5, 3667) << "2, 4, 5 of 1, 2, DNF, 4, 5";
  EXPECT_FALSE(Points[10].Ao12);
  // Index 11 averages the results 0 to 11 and index 12 the results 1 to 12, which are the first
  // and last twelve of thirteen.
  EXPECT_EQ(Points[11].Ao12, TrimmedAverage(std::span(Results).first(12)));
  EXPECT_EQ(Points[12].Ao12, TrimmedAverage(std::span(Results).last(12)));
}
