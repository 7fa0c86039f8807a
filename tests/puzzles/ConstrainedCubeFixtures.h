// Loading the constrained-cube fixture documents the way the program does: the header names the
// class, the registry creates it, the loader fills it and AfterLoadEvent sets the class up.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"

inline std::string PuzzleFixture(const std::string& Name) {
  return std::string(QUORVEX_FIXTURES_DIR) + "/puzzles/" + Name;
}

// The puzzle in FileName as the class its header names, ready to turn; null when the file could
// not be read or the class is not T.
template <class T>
std::unique_ptr<T> LoadAs(const TPuzzleClass& Class, const std::string& FileName) {
  TLibrary::RegisterPuzzleClass(Class);
  TPuzzle Probe;
  TLibrary::PuzzleLoadHeaderFromFile(Probe, FileName);
  std::unique_ptr<TPuzzle> Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
  if (!TLibrary::PuzzleLoadFromFile(*Puzzle, FileName)) return nullptr;
  Puzzle->AfterLoadEvent();
  T* Typed = dynamic_cast<T*>(Puzzle.get());
  if (Typed == nullptr) return nullptr;
  Puzzle.release();
  return std::unique_ptr<T>(Typed);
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
