// Statistics of a list of results (uSolve: milliseconds with penalties applied, or kDnf), in the
// order the solves were made. Plain functions of plain vectors: the statistics window and
// quorvex-cli give them the results of one puzzle in one session.
//
// Averages of N are counted as speedsolvers count them: the ceil(5 % of N) best and as many
// worst results are dropped (at least one each: 1 of 5, 1 of 12, 3 of 50, 5 of 100) and the rest
// averaged; DNFs count as the worst results, so a window with more DNFs than are dropped
// averages to a DNF. Means and averages are rounded to the millisecond, halves to even.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "records/uSolve.h"

// The sizes the statistics report averages of.
inline constexpr std::array<int32_t, 4> kAverageSizes = {5, 12, 50, 100};

// The results dropped from each end of an average of N.
int32_t TrimCount(int32_t N);
// The trimmed average of the whole window (at least 3 results), or kDnf.
TResultMs TrimmedAverage(std::span<const TResultMs> Window);
// Element i: the average of N of the results up to i, nullopt for i < N - 1. Linear in the
// number of results (a sorted window moves along), so 100,000 solves take milliseconds.
std::vector<std::optional<TResultMs>> RollingAverages(const std::vector<TResultMs>& Results, int32_t N);

struct TAverageStats {
  int32_t Size = 0;
  std::optional<TResultMs> Current;  // of the last Size results
  std::optional<TResultMs> Best;     // the lowest over every run of Size results
};

// Nullopt where there is nothing to say: no results, or none that is not a DNF.
struct TSolveStats {
  int32_t Count = 0;
  int32_t Dnfs = 0;
  std::optional<TResultMs> Best;
  std::optional<TResultMs> Worst;  // kDnf when any result is a DNF
  std::optional<TResultMs> Mean;   // of the results that are not DNFs
  std::optional<double> StdDev;    // of those, sample standard deviation (two or more needed)
  std::array<TAverageStats, kAverageSizes.size()> Averages;
};

TSolveStats ComputeStats(const std::vector<TResultMs>& Results);

// What a plot of the times draws: per solve its result and the averages of 5 and 12 ending there.
struct TPlotPoint {
  TResultMs Result = 0;
  std::optional<TResultMs> Ao5;
  std::optional<TResultMs> Ao12;
};
std::vector<TPlotPoint> PlotData(const std::vector<TResultMs>& Results);
