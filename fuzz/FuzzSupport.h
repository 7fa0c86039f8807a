// What every fuzz target does once before its first input: no log output, the random generator
// on a fixed seed (so a finding replays the same way), the puzzle classes registered as the
// program registers them. Fuzz targets include this header only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/uUtils.h"
#include "puzzles/uPuzzleClasses.h"
#include "script/uScript.h"

// Statements one fuzz input may run: far below the load limit, so that an input that loops
// forever costs a fraction of a second instead of the seconds the real limit allows.
inline constexpr uint64_t kFuzzStatementLimit = 200'000;

inline void FuzzSetUpOnce() {
  static const bool Done = [] {
    TUtils::SetLogHandler([](const std::string&) {});
    TUtils::SetWarningHandler([](const std::string&) {});
    THostHooks::Reset();
    RegisterPuzzleClasses();
    return true;
  }();
  (void)Done;
  TUtils::SetRandomSeed(1);
}

inline std::string FuzzBytes(const uint8_t* Data, size_t Size) {
  return std::string(reinterpret_cast<const char*>(Data), Size);
}
