// A definition document from untrusted bytes, loaded as the program loads a puzzle file: the
// header names the class, a fresh puzzle of that class is created from the registry and filled
// from the file, and AfterLoadEvent prepares it. The document sits in a scratch folder whose
// neighbours are the shipped "Common" and "Special" folders, so that LoadFrom and texture paths
// of the seeds resolve as they do beside the shipped files.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "files/uLibrary.h"
#include "geometry/uErrors.h"

namespace {

namespace fs = std::filesystem;

std::string ScratchFile() {
  static const std::string File = [] {
    const fs::path Root = fs::temp_directory_path() / ("quorvex-fuzz-" + std::to_string(getpid()));
    const fs::path Own = Root / "Puzzles" / "Fuzz";
    fs::create_directories(Own);
    std::error_code Ec;
    for (const char* Shared : {"Common", "Special"})
      fs::create_directory_symlink(fs::path(QUORVEX_SOURCE_DIR) / "data" / "Puzzles" / Shared,
                                   Root / "Puzzles" / Shared, Ec);
    return (Own / "fuzz.xml").string();
  }();
  return File;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzSetUpOnce();
  const std::string File = ScratchFile();
  {
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  }
  TStatementBudget Budget(SharedScript(), kFuzzStatementLimit);
  try {
    TPuzzle Probe;
    TLibrary::PuzzleLoadHeaderFromFile(Probe, File);
    std::unique_ptr<TPuzzle> Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
    if (TLibrary::PuzzleLoadFromFile(*Puzzle, File)) Puzzle->AfterLoadEvent();
  } catch (const EQuorvexError&) {
    // A clear error is the expected end of a bad document.
  }
  return 0;
}
