// The library scan at start-up, with and without a valid cache, and saving and loading the
// state of a big cube as a ".cub" file.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"
#include "support/PuzzleFixtures.h"

namespace fs = std::filesystem;

namespace {

// A temporary program folder, removed with everything in it.
class TBenchDir {
 public:
  TBenchDir() {
    std::string Template = (fs::temp_directory_path() / "quorvex-bench-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
    Path = Template + "/";
  }
  ~TBenchDir() {
    std::error_code Ec;
    fs::remove_all(Path, Ec);
  }
  std::string Path;
};

// A definition of the usual size: the header the scan reads (tags included, four or five words
// as the shipped documents carry), and axes and a figure it parses and skips.
std::string Definition(int Number) {
  const std::string Name = "Cube " + std::to_string(Number);
  std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " + Name + ": a box cut by three axes. -->\n";
  Text += "<xml Data_Version=\"2\">\n  <Interface>\n    <Name>" + Name + "</Name>\n    <Class>TPuzzle</Class>\n";
  Text += "    <Menu>Cubes\\Group " + std::to_string(Number / 20) + "</Menu>\n    <Inventor>Ada Marek</Inventor>\n";
  Text += "    <Added>2020-01-01</Added>\n";
  Text += "    <Tags>shape:cube mechanism:face-turning family:group" + std::to_string(Number / 20) +
          " difficulty:" + std::to_string(1 + Number % 5) + (Number % 3 ? "" : " classic") + "</Tags>\n";
  Text += "  </Interface>\n  <Script>Half := 1.5; Cut := 0.5;</Script>\n";
  Text += "  <Axes PlaneDistances=\"-Cut; Cut\" TurningAngles=\"pi/2\">\n";
  for (const char* Axis : {"1; 0; 0", "0; 1; 0", "0; 0; 1"}) Text += "    <Axis NormVector=\"" + std::string(Axis) + "\"/>\n";
  Text += "  </Axes>\n  <Figure>\n    <Part>\n      <Vertices>\n";
  for (int i = 0; i < 8; ++i)
    Text += std::string("        <Add Vector=\"") + (i & 1 ? "Half" : "-Half") + "; " + (i & 2 ? "Half" : "-Half") +
            "; " + (i & 4 ? "Half" : "-Half") + "\"/>\n";
  Text += "      </Vertices>\n      <Faces>\n";
  for (const char* Face : {"0;3;2;1", "4;5;6;7", "0;1;5;4", "2;3;7;6", "0;4;7;3", "1;2;6;5"})
    Text += "        <Face Color=\"FF0000\" Vertices=\"" + std::string(Face) + "\"/>\n";
  Text += "      </Faces>\n    </Part>\n    <SplitByAxes/>\n  </Figure>\n</xml>\n";
  return Text;
}

// 200 definitions in ten folders of "Puzzles".
void WriteLibrary(const std::string& ProgramDir) {
  for (int i = 0; i < 200; ++i) {
    const fs::path File = ProgramDir + "Puzzles/Group" + std::to_string(i / 20) + "/cube" + std::to_string(i) + ".xml";
    fs::create_directories(File.parent_path());
    std::ofstream(File) << Definition(i);
  }
}

void PrepareLibrary(const TBenchDir& Dir) {
  RegisterPuzzleClasses();
  TLibrary::SetProgramDir(Dir.Path);
  WriteLibrary(Dir.Path);
}

// Every header read and the cache written.
void BM_LibraryScanCold(benchmark::State& State) {
  TBenchDir Dir;
  PrepareLibrary(Dir);
  for (auto _ : State) {
    State.PauseTiming();
    fs::remove(Dir.Path + "Puzzles.cache");
    State.ResumeTiming();
    GlobalLibrary->Load();
  }
  if (GlobalLibrary->Count() != 200 || GlobalLibrary->Get(0)->Tags.size() < 4)
    State.SkipWithError("the library is incomplete");
  TLibrary::SetProgramDir("");
}
BENCHMARK(BM_LibraryScanCold)->Unit(benchmark::kMillisecond);

// Every entry from the cache, nothing written.
void BM_LibraryScanCached(benchmark::State& State) {
  TBenchDir Dir;
  PrepareLibrary(Dir);
  GlobalLibrary->Load();
  for (auto _ : State) GlobalLibrary->Load();
  if (GlobalLibrary->Count() != 200 || GlobalLibrary->Get(0)->Tags.size() < 4)
    State.SkipWithError("the library is incomplete");
  TLibrary::SetProgramDir("");
}
BENCHMARK(BM_LibraryScanCached)->Unit(benchmark::kMillisecond);

// A copy of the shipped library's folders, so that the scan's cache is never written into the
// sources; the number of documents it lists.
int32_t CopyShippedLibrary(const TBenchDir& Dir) {
  RegisterPuzzleClasses();
  for (const char* Folder : {"Puzzles", "new"})
    fs::copy(std::string(QUORVEX_SOURCE_DIR) + "/data/" + Folder, Dir.Path + Folder, fs::copy_options::recursive);
  TLibrary::SetProgramDir(Dir.Path);
  GlobalLibrary->Load();
  return GlobalLibrary->Count();
}

// The shipped collection without a cache: every header read, the cache written.
void BM_LibraryScanCollectionCold(benchmark::State& State) {
  TBenchDir Dir;
  const int32_t Count = CopyShippedLibrary(Dir);
  for (auto _ : State) {
    State.PauseTiming();
    fs::remove(Dir.Path + "Puzzles.cache");
    State.ResumeTiming();
    GlobalLibrary->Load();
  }
  State.counters["documents"] = Count;
  TLibrary::SetProgramDir("");
}
BENCHMARK(BM_LibraryScanCollectionCold)->Unit(benchmark::kMillisecond);

// The shipped collection from a valid cache.
void BM_LibraryScanCollectionCached(benchmark::State& State) {
  TBenchDir Dir;
  const int32_t Count = CopyShippedLibrary(Dir);
  for (auto _ : State) GlobalLibrary->Load();
  State.counters["documents"] = Count;
  TLibrary::SetProgramDir("");
}
BENCHMARK(BM_LibraryScanCollectionCached)->Unit(benchmark::kMillisecond);

// A 7x7x7 with a history of 100 turns, written to a ".cub" file and read back into a new puzzle.
void BM_CubRoundTrip7(benchmark::State& State) {
  TBenchDir Dir;
  const auto Cube = MakeCube(7);
  for (int i = 0; i < 100; ++i) Cube->RotateLayer(i % 3, (i * 5) % 7, kPi / 2, false);
  const std::string FileName = Dir.Path + "state.cub";
  for (auto _ : State) {
    TLibrary::PuzzleSaveToStreamFile(*Cube, FileName);
    TPuzzle Loaded;
    if (!TLibrary::PuzzleLoadFromFile(Loaded, FileName)) State.SkipWithError("the state did not load");
    benchmark::DoNotOptimize(Loaded.FParts.size());
  }
  State.counters["parts"] = static_cast<double>(Cube->FParts.size());
  State.counters["bytes"] = static_cast<double>(fs::file_size(FileName));
}
BENCHMARK(BM_CubRoundTrip7)->Unit(benchmark::kMillisecond);

}  // namespace
