// Shared by the tests of the magnetic puzzle classes: loading their fixture documents, and a
// puzzle that records every turn its scramble makes together with the preferred correction in
// force at that moment, and how far that turn ended from a magnetic position.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "puzzles/zMagnet.h"

inline std::string MagnetFixture(const std::string& Name) { return QUORVEX_FIXTURES_DIR "/puzzles/" + Name; }

// Fills Puzzle from the fixture and finishes the load as the program does.
inline void LoadMagnetFixture(TPuzzle& Puzzle, const std::string& Name) {
  ASSERT_TRUE(TLibrary::PuzzleLoadFromFile(Puzzle, MagnetFixture(Name))) << Name;
  Puzzle.AfterLoadEvent();
}

// The saved state of Puzzle read back into Copy, finished as after a load from a file.
inline void StreamCopy(TPuzzle& Puzzle, TPuzzle& Copy, TMemoryStream& Stream) {
  TStreamReadWrite Writer(Stream);
  Writer.PuzzleSaveToStream(Puzzle);
  Stream.Seek(0);
  TStreamReadWrite Reader(Stream);
  ASSERT_TRUE(Reader.PuzzleLoadFromStream(Copy));
  Copy.AfterLoadEvent();
}

// Distance of a from the nearest multiple of Step.
inline TReal OffGrid(TReal a, TReal Step) {
  const TReal r = std::fmod(std::fabs(a), Step);
  return std::min(r, Step - r);
}

struct TRecordedTurn {
  int AxisNo;
  TLayerFlags Layers;
  TReal Angle;
  TReal Offset;    // AngleOffset while the turn was asked for
  TReal Residual;  // the correction still found afterwards with no preference (0: magnetic)
};

template <class TBase>
class TRecordingPuzzle : public TBase {
 public:
  bool RotateLayers(int AxisNo, const TLayerFlags& Layers, TReal Al, bool AllowWhole) override {
    const TReal Offset = this->AngleOffset;
    const bool Done = TBase::RotateLayers(AxisNo, Layers, Al, AllowWhole);
    TReal Residual = 0;
    if (Done && Offset != 0) {
      this->AngleOffset = 0;
      Residual = this->GetTurningAngle(AxisNo, Layers, 0, -1000000, 1000000);
      this->AngleOffset = Offset;
    }
    Turns.push_back({AxisNo, Layers, Al, Offset, Residual});
    return Done;
  }
  std::vector<TRecordedTurn> Turns;
};

// The number of flagged layers.
inline int FlagCount(const TLayerFlags& Layers) {
  return static_cast<int>(std::count(Layers.begin(), Layers.end(), true));
}
