/*
 * Computes means, trimmed averages, deviations and plot points from a list of results.
 * RollingAverages moves a sorted window and a running sum along the list and hands both to
 * AverageOfSorted, which TrimmedAverage also uses for a single window. ComputeStats and PlotData
 * take their averages from RollingAverages. The code relies on kDnf comparing greater than any
 * real time, so that DNFs gather at the end of a sorted window; they are kept out of the sums.
 */
#include "records/uSolveStats.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

TResultMs RoundedMean(int64_t Sum, int64_t Count) {
  return std::llrint(static_cast<double>(Sum) / static_cast<double>(Count));
}

// The average of a sorted window whose non-DNF results add up to NonDnfSum.
TResultMs AverageOfSorted(const std::vector<TResultMs>& Sorted, int64_t NonDnfSum) {
  const int32_t N = static_cast<int32_t>(Sorted.size());
  const int32_t Trim = TrimCount(N);
  const auto Dnfs = static_cast<int32_t>(Sorted.end() - std::lower_bound(Sorted.begin(), Sorted.end(), kDnf));
  if (Dnfs > Trim) return kDnf;
  // The DNFs sit among the Trim dropped from the top, so the kept middle holds none.
  int64_t Sum = NonDnfSum;
  for (int32_t i = 0; i < Trim; ++i) Sum -= Sorted[i];
  // DNFs were never added to the sum, so just the real times among the top Trim are taken off.
  // With N = 5 and Trim = 1, no DNF subtracts Sorted[4]; one DNF leaves the range 4 to 4, which is
  // empty.
  for (int32_t i = N - Trim; i < N - Dnfs; ++i) Sum -= Sorted[i];
  return RoundedMean(Sum, N - 2 * Trim);
}

int64_t NonDnfSum(std::span<const TResultMs> Results) {
  int64_t Sum = 0;
  for (TResultMs R : Results)
    if (R != kDnf) Sum += R;
  return Sum;
}

}  // namespace

// Integer form of rounding 5 % up: 12 gives 159 / 100 = 1, 50 gives 349 / 100 = 3, 100 gives 599 /
// 100 = 5.
int32_t TrimCount(int32_t N) { return std::max(1, (N * 5 + 99) / 100); }

TResultMs TrimmedAverage(std::span<const TResultMs> Window) {
  assert(Window.size() >= 3);
  std::vector<TResultMs> Sorted(Window.begin(), Window.end());
  std::sort(Sorted.begin(), Sorted.end());
  return AverageOfSorted(Sorted, NonDnfSum(Window));
}

std::vector<std::optional<TResultMs>> RollingAverages(const std::vector<TResultMs>& Results, int32_t N) {
  assert(N >= 3);
  std::vector<std::optional<TResultMs>> Out(Results.size());
  std::vector<TResultMs> Sorted;
  // One place more than N, as the new result goes in before the oldest leaves.
  Sorted.reserve(static_cast<size_t>(N) + 1);
  int64_t Sum = 0;
  for (size_t i = 0; i < Results.size(); ++i) {
    const TResultMs In = Results[i];
    Sorted.insert(std::upper_bound(Sorted.begin(), Sorted.end(), In), In);
    if (In != kDnf) Sum += In;
    if (Sorted.size() > static_cast<size_t>(N)) {
      const TResultMs Leaving = Results[i - static_cast<size_t>(N)];
      // Erases one copy. Equal results are interchangeable, so it does not matter which of them
      // goes.
      Sorted.erase(std::lower_bound(Sorted.begin(), Sorted.end(), Leaving));
      if (Leaving != kDnf) Sum -= Leaving;
    }
    if (Sorted.size() == static_cast<size_t>(N)) Out[i] = AverageOfSorted(Sorted, Sum);
  }
  return Out;
}

namespace {

void FillMeanAndDeviation(const std::vector<TResultMs>& Results, TSolveStats& Stats) {
  const int64_t Solved = Stats.Count - Stats.Dnfs;
  if (Solved == 0) return;
  const double Mean = static_cast<double>(NonDnfSum(Results)) / static_cast<double>(Solved);
  Stats.Mean = std::llrint(Mean);
  // A single solve would make the divisor Solved - 1 zero. Two solves of 1000 and 2000 give a mean
  // of 1500, squares of 500000 and a deviation of about 707.1.
  if (Solved < 2) return;
  double Squares = 0;
  for (TResultMs R : Results)
    if (R != kDnf) Squares += (static_cast<double>(R) - Mean) * (static_cast<double>(R) - Mean);
  Stats.StdDev = std::sqrt(Squares / static_cast<double>(Solved - 1));
}

TAverageStats AverageStats(const std::vector<TResultMs>& Results, int32_t N) {
  TAverageStats A;
  A.Size = N;
  // Also keeps an empty list away from Rolling.back() below.
  if (Results.size() < static_cast<size_t>(N)) return A;
  const auto Rolling = RollingAverages(Results, N);
  for (const auto& Avg : Rolling)
    if (Avg && (!A.Best || *Avg < *A.Best)) A.Best = Avg;
  A.Current = Rolling.back();
  return A;
}

}  // namespace

TSolveStats ComputeStats(const std::vector<TResultMs>& Results) {
  TSolveStats Stats;
  Stats.Count = static_cast<int32_t>(Results.size());
  for (TResultMs R : Results) {
    if (R == kDnf) ++Stats.Dnfs;
    if (R != kDnf && (!Stats.Best || R < *Stats.Best)) Stats.Best = R;
    if (!Stats.Worst || R > *Stats.Worst) Stats.Worst = R;
  }
  // Needs Count and Dnfs, which the lines above have just filled in.
  FillMeanAndDeviation(Results, Stats);
  for (size_t i = 0; i < kAverageSizes.size(); ++i) Stats.Averages[i] = AverageStats(Results, kAverageSizes[i]);
  return Stats;
}

std::vector<TPlotPoint> PlotData(const std::vector<TResultMs>& Results) {
  const auto Ao5 = RollingAverages(Results, 5);
  const auto Ao12 = RollingAverages(Results, 12);
  std::vector<TPlotPoint> Points(Results.size());
  for (size_t i = 0; i < Results.size(); ++i) Points[i] = {Results[i], Ao5[i], Ao12[i]};
  return Points;
}
