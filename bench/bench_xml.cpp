// Loading definition documents from their files, the way the program opens a puzzle: parsing,
// the interpreter reset, every script expression, the axes and the figure commands.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/uXmlReadWrite.h"
#include "model/uPuzzle.h"

namespace {

// The benchmark documents live with the test fixtures.
std::string BenchDocument(const char* Name) {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "xml" / Name).string();
}

void LoadDocument(benchmark::State& State, const char* Name, size_t ExpectedParts) {
  const std::string File = BenchDocument(Name);
  for (auto _ : State) {
    auto Puzzle = std::make_unique<TPuzzle>();
    if (!TXmlReadWrite::PuzzleLoadFromXmlFile(*Puzzle, File) || Puzzle->FParts.size() != ExpectedParts) {
      State.SkipWithError(("cannot load " + File).c_str());
      return;
    }
    benchmark::DoNotOptimize(Puzzle.get());
  }
}

// A 3x3x3 built with SplitByAxes and RemoveGrayParts.
void BM_LoadXmlCube3(benchmark::State& State) { LoadDocument(State, "cube3.xml", 26); }
// The same construction for a 7x7x7.
void BM_LoadXmlCube7(benchmark::State& State) { LoadDocument(State, "cube7.xml", 218); }
// A dodecahedron split by the twelve cutting planes of a megaminx.
void BM_LoadXmlMegaminx(benchmark::State& State) { LoadDocument(State, "megaminx.xml", 62); }

}  // namespace

BENCHMARK(BM_LoadXmlCube3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadXmlCube7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadXmlMegaminx)->Unit(benchmark::kMicrosecond);
