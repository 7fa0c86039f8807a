// Loading a fixture document the way the program does: the header's class name picks the
// registered class, the document fills a fresh object of it, and AfterLoadEvent finishes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/uLibrary.h"

inline const std::string kPuzzleFixtures = QUORVEX_FIXTURES_DIR "/puzzles/";

// A name of the fixture folder, or an absolute path (a state a test saved) as it is.
inline std::string PuzzleFixturePath(const std::string& Name) {
  return !Name.empty() && Name[0] == '/' ? Name : kPuzzleFixtures + Name;
}

// Loads fixtures/puzzles/<Name> into Puzzle as it is and finishes it; false when it fails.
inline bool LoadPuzzleFixtureInto(TPuzzle& Puzzle, const std::string& Name) {
  if (!TLibrary::PuzzleLoadFromFile(Puzzle, PuzzleFixturePath(Name))) return false;
  Puzzle.AfterLoadEvent();
  return true;
}

// Registers Class, then loads fixtures/puzzles/<Name> (or an absolute path); null (with a test failure) when it fails.
inline std::unique_ptr<TPuzzle> LoadPuzzleFixture(const TPuzzleClass& Class, const std::string& Name) {
  TLibrary::RegisterPuzzleClass(Class);
  const std::string FileName = PuzzleFixturePath(Name);
  TPuzzle Probe;
  TLibrary::PuzzleLoadHeaderFromFile(Probe, FileName);
  std::unique_ptr<TPuzzle> Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
  if (!TLibrary::PuzzleLoadFromFile(*Puzzle, FileName)) {
    ADD_FAILURE() << "cannot load " << FileName;
    return nullptr;
  }
  Puzzle->AfterLoadEvent();
  return Puzzle;
}

// The same, as the class under test; null (with a test failure) when another class was created.
template <class T>
std::unique_ptr<T> LoadAs(const TPuzzleClass& Class, const std::string& Name) {
  std::unique_ptr<TPuzzle> Puzzle = LoadPuzzleFixture(Class, Name);
  if (!Puzzle) return nullptr;
  if (!dynamic_cast<T*>(Puzzle.get())) {
    ADD_FAILURE() << Name << " loaded as " << Puzzle->ClassName();
    return nullptr;
  }
  return std::unique_ptr<T>(static_cast<T*>(Puzzle.release()));
}
