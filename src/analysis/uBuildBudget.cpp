#include "analysis/uBuildBudget.h"

#include <time.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;
constexpr uint32_t kChecksPerClock = 256;
// The vector itself and the allocator's header of its block.
constexpr size_t kVectorBytes = sizeof(std::vector<uint16_t>) + 16;

std::string Megabytes(size_t Bytes) { return std::to_string((Bytes + kMegabyte - 1) / kMegabyte) + " MB"; }

// Whole seconds where the figure is one, else milliseconds (small budgets of tests).
std::string Duration(int64_t Ms) {
  return Ms % 1000 == 0 || Ms >= 10000 ? std::to_string(Ms / 1000) + " s" : std::to_string(Ms) + " ms";
}

// The processor time of the calling thread: a budget of work, whatever else the machine runs.
int64_t ThreadMs() {
  timespec Now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return static_cast<int64_t>(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000;
}

}  // namespace

TBuildMeter::TBuildMeter(TBuildBudget Budget) : FBudget(std::move(Budget)), FStartMs(ThreadMs()) {}

void TBuildMeter::Add(size_t Bytes) {
  FBytes += Bytes;
  if (FBytes > FBudget.MaxBytes) throw ETooBigForSolver("its tables passed " + Megabytes(FBudget.MaxBytes));
}

int64_t TBuildMeter::ElapsedMs() const { return ThreadMs() - FStartMs; }

void TBuildMeter::Check() const {
  if (FBudget.Stop && FBudget.Stop->load(std::memory_order_relaxed)) throw EBuildStopped();
  // The thread's clock is a system call: read now and then, a few hundred steps apart.
  if (++FChecks % kChecksPerClock != 0) return;
  if (ElapsedMs() > FBudget.MaxMs) throw ETooBigForSolver("its tables took longer than " + Duration(FBudget.MaxMs));
}

void TBuildMeter::ExpectMs(int64_t Ms) const {
  const int64_t Total = ElapsedMs() + Ms;
  if (Total > FBudget.MaxMs)
    throw ETooBigForSolver("its tables would take about " + Duration(Total) + ", more than " +
                           Duration(FBudget.MaxMs));
}

void TBuildMeter::Expect(size_t Bytes) const {
  if (FBytes + Bytes > FBudget.MaxBytes)
    throw ETooBigForSolver("its tables would take about " + Megabytes(FBytes + Bytes) + ", more than " +
                           Megabytes(FBudget.MaxBytes));
}

size_t PermBytes(size_t Degree) { return Degree * sizeof(uint16_t) + kVectorBytes; }

size_t WordBytes(size_t Moves) { return Moves * 8 + kVectorBytes; }
