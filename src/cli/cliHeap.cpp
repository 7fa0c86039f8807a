#include "cli/cliHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// The heap a 40x40x40 load reaches (about 90 MB at its peak), with room.
constexpr size_t kReserve = size_t(128) << 20;
// Below malloc's threshold for separate mappings, so the probes come from the heap.
constexpr size_t kProbe = size_t(64) << 10;
constexpr int kMaxProbes = 64;
// malloc's own default of M_TOP_PAD.
constexpr size_t kUsualTopPad = size_t(128) << 10;

uintptr_t AlignUp(uintptr_t A) { return (A + kHugePage - 1) & ~(kHugePage - 1); }
uintptr_t AlignDown(uintptr_t A) { return A & ~(kHugePage - 1); }

}  // namespace

void cli::PrepareHeap() {
  // The next growth of the heap is made this large.
  if (mallopt(M_TOP_PAD, static_cast<int>(kReserve)) == 0) return;
  const auto Start = reinterpret_cast<uintptr_t>(sbrk(0));
  // Allocating past the free top of the heap makes malloc grow it, by the reserve.
  void* Probes[kMaxProbes];
  int Count = 0;
  while (Count < kMaxProbes && reinterpret_cast<uintptr_t>(sbrk(0)) == Start) {
    Probes[Count] = malloc(kProbe);
    if (!Probes[Count]) break;
    ++Count;
  }
  const auto End = reinterpret_cast<uintptr_t>(sbrk(0));
  // Later growths go back to malloc's usual step, so that where memory is short they ask for no
  // more than they need; a free keeps the reserve unless far more than it lies unused at the top.
  mallopt(M_TOP_PAD, static_cast<int>(kUsualTopPad));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
  for (int i = 0; i < Count; ++i) free(Probes[i]);
  const uintptr_t From = AlignUp(Start);
  const uintptr_t To = AlignDown(End);
  // A refusal (no huge pages in this kernel) leaves ordinary pages, which work as well.
  if (To > From) madvise(reinterpret_cast<void*>(From), To - From, MADV_HUGEPAGE);
}
