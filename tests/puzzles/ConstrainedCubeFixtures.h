// Fixture paths and saved-state round trips for the constrained-cube tests; loading itself is
// the shared LoadAs of special_class_loading.h.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"
#include "special_class_loading.h"

inline std::string PuzzleFixture(const std::string& Name) {
  return std::string(QUORVEX_FIXTURES_DIR) + "/puzzles/" + Name;
}

// Saves Puzzle as a state file and loads it back as the class its header names.
template <class T>
std::unique_ptr<T> StreamRoundTrip(const TPuzzleClass& Class, TPuzzle& Puzzle) {
  const std::filesystem::path File = std::filesystem::temp_directory_path() /
                                     ("quorvex_constrained_" + std::to_string(getpid()) + ".cub");
  TLibrary::PuzzleSaveToStreamFile(Puzzle, File.string());
  std::unique_ptr<T> Loaded = LoadAs<T>(Class, File.string());
  std::filesystem::remove(File);
  return Loaded;
}
