// The budget of a solver's tables: a build past its memory or time raises ETooBigForSolver with
// the limit it passed, a stopped one raises EBuildStopped, and a stop asked for from another
// thread ends a build that would otherwise run for minutes. The twelve-sided prism is the puzzle
// whose table of words never fills: without a budget its building grows without end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "AnalysisSupport.h"
#include "analysis/uBuildBudget.h"
#include "analysis/uPositions.h"
#include "analysis/uSolver.h"

namespace {

const char* const kEndless = "Prisms/prism12.xml";
// Far more than any test could wait: only the stop ends such a build.
constexpr int64_t kForever = int64_t{1} << 40;

struct TBudgetCase {
  const char* Name;
  size_t MaxBytes;
  int64_t MaxMs;
  // The message starts so; the limit named is the one passed.
  const char* Message;
};

}  // namespace

TEST(BuildBudget, APuzzlePastItsBudgetIsTooBigForTheSolver) {
  const TPuzzleModel Model = ShippedModel(kEndless);
  const TBudgetCase Cases[] = {
      // The chain alone passes a megabyte.
      {"memory", size_t{1} << 20, kForever, "its tables passed 1 MB"},
      // A fraction of a second of building: the first words show it cannot end in time, or
      // the clock runs out.
      {"time", TBuildBudget::kDefaultBytes, 300, "its tables "},
  };
  for (const TBudgetCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBuildBudget Budget;
    Budget.MaxBytes = Case.MaxBytes;
    Budget.MaxMs = Case.MaxMs;
    TBuildMeter Meter(Budget);
    try {
      const TSolver Solver(Model, &Meter);
      ADD_FAILURE() << "built within the budget";
    } catch (const ETooBigForSolver& E) {
      EXPECT_EQ(std::string(E.what()).rfind(Case.Message, 0), 0u) << E.what();
      if (Case.MaxMs == 300) {
        const std::string What = E.what();
        EXPECT_TRUE(What.find("took longer than 300 ms") != std::string::npos ||
                    What.find(", more than 300 ms") != std::string::npos)
            << What;
      }
    }
  }
}

TEST(BuildBudget, TheChainCountsItsTransversals) {
  const TPuzzleModel Model = ShippedModel("Cubes/cube3.xml");
  TBuildMeter Meter;
  const TStabChain Whole = WholeGroupChain(Model, {}, &Meter);
  // A permutation and its inverse for every orbit point of every level, at the least.
  size_t Points = 0;
  for (const TStabChain::TLevel& L : Whole.Levels()) Points += L.Orbit.size();
  EXPECT_GE(Meter.Bytes(), Points * 2 * Model.Degree() * sizeof(uint16_t));
  // The same chain as without a meter.
  EXPECT_EQ(Whole.Order(), WholeGroupChain(Model).Order());

  TBuildBudget Small;
  Small.MaxBytes = Meter.Bytes() / 2;
  TBuildMeter Tight(Small);
  EXPECT_THROW(WholeGroupChain(Model, {}, &Tight), ETooBigForSolver);
}

TEST(BuildBudget, AStopEndsTheBuildSoon) {
  const TPuzzleModel Model = ShippedModel(kEndless);
  auto Stop = std::make_shared<std::atomic<bool>>(true);
  TBuildBudget Budget;
  Budget.MaxMs = kForever;
  Budget.Stop = Stop;
  {
    TBuildMeter Meter(Budget);
    EXPECT_THROW({ const TSolver Solver(Model, &Meter); }, EBuildStopped) << "stopped before it starts";
  }
  // Stopped from another thread while the table is being filled, as the window's Cancel does.
  Stop->store(false);
  using TClock = std::chrono::steady_clock;
  std::atomic<int64_t> StoppedAt{0};
  std::thread Canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    StoppedAt = TClock::now().time_since_epoch().count();
    Stop->store(true);
  });
  TBuildMeter Meter(Budget);
  EXPECT_THROW({ const TSolver Solver(Model, &Meter); }, EBuildStopped);
  const auto Ended = TClock::now();
  Canceller.join();
  // A bound far above the half second the loops keep, for busy test machines; the build itself
  // runs for minutes.
  EXPECT_LT(Ended - TClock::time_point(TClock::duration(StoppedAt.load())), std::chrono::seconds(5));
}

TEST(BuildBudget, MessagesNameTheLimit) {
  TBuildBudget Budget;
  Budget.MaxBytes = size_t{10} << 20;
  Budget.MaxMs = 60000;
  TBuildMeter Meter(Budget);
  Meter.Add(size_t{4} << 20);
  try {
    Meter.Expect(size_t{8} << 20);
    ADD_FAILURE() << "12 MB fit in 10";
  } catch (const ETooBigForSolver& E) {
    EXPECT_STREQ(E.what(), "its tables would take about 12 MB, more than 10 MB");
  }
  try {
    Meter.ExpectMs(90000);
    ADD_FAILURE() << "90 s fit in 60";
  } catch (const ETooBigForSolver& E) {
    EXPECT_STREQ(E.what(), "its tables would take about 90 s, more than 60 s");
  }
  Meter.Release(size_t{4} << 20);
  EXPECT_NO_THROW(Meter.Expect(size_t{8} << 20));
  EXPECT_THROW(Meter.Add(size_t{11} << 20), ETooBigForSolver);
}
