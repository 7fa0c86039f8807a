// quorvex-cli lint's work over the whole shipped collection: every definition under data/Puzzles
// and data/new loaded, checked (solved, stickers, reach, jumbling, macros run and taken back)
// and its text read for unknown names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/uDocumentLint.h"
#include "files/uLibrary.h"
#include "geometry/uUtils.h"
#include "puzzles/uPuzzleClasses.h"

namespace {

std::filesystem::path DataDir() { return std::filesystem::path(__FILE__).parent_path().parent_path() / "data"; }

std::vector<std::string> Collection() {
  std::vector<std::string> Files;
  for (const char* Folder : {"Puzzles", "new"}) {
    std::error_code Ec;
    for (auto It = std::filesystem::recursive_directory_iterator(DataDir() / Folder, Ec);
         !Ec && It != std::filesystem::recursive_directory_iterator(); It.increment(Ec))
      if (It->path().extension() == ".xml") Files.push_back(It->path().string());
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

void BM_LintCollection(benchmark::State& State) {
  RegisterPuzzleClasses();
  TLibrary::SetProgramDir(DataDir().string() + "/");
  const std::vector<std::string> Files = Collection();
  for (auto _ : State) {
    TUtils::SetRandomSeed(1);
    size_t Warnings = 0;
    for (const std::string& File : Files) Warnings += TDocumentLint::Lint(File).size();
    benchmark::DoNotOptimize(Warnings);
  }
  State.counters["documents"] = static_cast<double>(Files.size());
  TLibrary::SetProgramDir("");
}

}  // namespace

BENCHMARK(BM_LintCollection)->Unit(benchmark::kMillisecond)->Iterations(3);
