// cliHeap: how the command-line tool's heap is laid out for big loads. Building a 40x40x40 makes
// and frees hundreds of thousands of small objects and about 100 MB of heap. On 4 KB pages every
// first touch of that memory is a page fault (23 000 of them, an eighth of the load's time) and
// the objects are spread over as many TLB entries; the kernel backs a range with 2 MB pages only
// where the program asks for it, which is what this does for the heap the loads will use.
#pragma once

namespace cli {

// Grows the heap once by a reserve and asks for huge pages on it; the reserve is address space
// only until touched. Does nothing where the heap cannot be grown or the system refuses.
void PrepareHeap();

}  // namespace cli
