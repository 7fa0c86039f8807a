// The free-angle class: pAngle from the definition's script, the table built from it, its saved
// state, and its shape-shifting scramble, on a 2x2x2 cube of that class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "files/uLibrary.h"
#include "magnet_fixtures.h"
#include "puzzles/zSquare3d.h"

namespace {

// k·Step for k from From to To.
std::vector<TReal> Multiples(TReal Step, int From, int To) {
  std::vector<TReal> R;
  for (int k = From; k <= To; ++k) R.push_back(k * Step);
  return R;
}

void ExpectTable(const std::vector<TReal>& Table, const std::vector<TReal>& Expected) {
  // A fatal assertion stops this helper before the loop indexes Expected past its end, but it does
  // not stop the test that called it.
  ASSERT_EQ(Table.size(), Expected.size());
  for (size_t i = 0; i < Table.size(); ++i) EXPECT_NEAR(Table[i], Expected[i], 1e-12L) << i;
}

// The file is read twice. The first pass takes only the header into a plain TPuzzle, so that the
// class name in the file, and not the test, decides what is created; the second pass fills the new
// object. A class that is not a TSquare3d gives null.
std::unique_ptr<TSquare3d> LoadByClassName(const std::string& Name) {
  TLibrary::RegisterPuzzleClass(TSquare3dClass());
  TPuzzle Probe;
  TLibrary::PuzzleLoadHeaderFromFile(Probe, MagnetFixture(Name));
  std::unique_ptr<TPuzzle> P = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
  auto* S = dynamic_cast<TSquare3d*>(P.get());
  if (S == nullptr) return nullptr;
  // P gives up the object only after the cast has succeeded. On a failed cast P still owns it and
  // frees it on return.
  P.release();
  std::unique_ptr<TSquare3d> Result(S);
  LoadMagnetFixture(*Result, Name);
  return Result;
}

TEST(Square3d, NewObjectHasNoAngleAndNoTable) {
  TSquare3d P;
  EXPECT_EQ(P.pAngle, 0);
  EXPECT_TRUE(P.AvailableAngles.empty());
}

TEST(Square3d, ScriptAngleBuildsTheTable) {
  auto P = LoadByClassName("square3d_cube.xml");
  ASSERT_TRUE(P);
  EXPECT_EQ(P->ClassName(), "TSquare3d");
  EXPECT_NEAR(P->pAngle, kPi / 6, 1e-15L);
  // The square symmetries of 0, 30 and 60 degrees: every multiple of 30 degrees.
  ExpectTable(P->AvailableAngles, Multiples(kPi / 6, -5, 6));
}

TEST(Square3d, WithoutScriptAngleOnlyQuarterTurns) {
  auto P = LoadByClassName("square3d_plain.xml");
  ASSERT_TRUE(P);
  EXPECT_EQ(P->pAngle, 0);
  // The factors -1 to 2 stand for -90, 0, 90 and 180 degrees; -180 is absent because it is the
  // same turn as 180.
  ExpectTable(P->AvailableAngles, Multiples(kPi / 2, -1, 2));
}

TEST(Square3d, SavedStateKeepsAngleAndRebuildsTable) {
  TSquare3d P;
  LoadMagnetFixture(P, "square3d_cube.xml");
  P.RotateLayer(0, 0, P.pAngle, false);
  TMemoryStream Stream;
  TSquare3d Copy;
  StreamCopy(P, Copy, Stream);
  // The angle closes the state, after the axis count and the loaded shape.
  ASSERT_GE(Stream.Size(), 18u);
  // The last 18 bytes are two 32-bit counts, 8 bytes, and the 10 bytes that remain for the angle.
  // They are copied out with memcpy because the position need not be aligned for an int32_t.
  int32_t Counts[2];
  std::memcpy(Counts, Stream.Bytes().data() + Stream.Size() - 18, 8);
  EXPECT_EQ(Counts[0], 3);
  EXPECT_EQ(Counts[1], 6);
  EXPECT_EQ(Copy.pAngle, P.pAngle);
  EXPECT_EQ(Copy.UniquePlanes(), 6);
  // The turn by 30 degrees made before saving took the cube out of its start shape, and the copy
  // has to report the same.
  EXPECT_FALSE(Copy.IsStartShape());
  ExpectTable(Copy.AvailableAngles, Multiples(kPi / 6, -5, 6));
}

TEST(Square3dScramble, StartShapeShiftsThenMagneticSteps) {
  TUtils::SetRandomSeed(41);
  TRecordingPuzzle<TSquare3d> Cube;
  LoadMagnetFixture(Cube, "square3d_cube.xml");
  Cube.Scramble();
  // 603 turns are 201 groups of three: a turn in, a half turn across and the turn back. At most
  // 1001 further turns may follow.
  ASSERT_GE(Cube.Turns.size(), 603u);
  ASSERT_LE(Cube.Turns.size(), 603u + 1001u);
  for (size_t i = 0; i < 603; i += 3) {
    const TRecordedTurn &In = Cube.Turns[i], &Across = Cube.Turns[i + 1], &Out = Cube.Turns[i + 2];
    EXPECT_EQ(In.AxisNo, 0);
    EXPECT_EQ(In.Layers, TLayerFlags({true, false}));
    // ±pAngle off a quarter turn.
    EXPECT_NEAR(OffGrid(In.Angle, kPi / 2), kPi / 6, 1e-12L) << i;
    EXPECT_TRUE(Across.AxisNo == 1 || Across.AxisNo == 2) << i;
    EXPECT_EQ(FlagCount(Across.Layers), 1) << i;
    EXPECT_EQ(Across.Angle, kPi) << i;
    EXPECT_EQ(Out.AxisNo, 0);
    EXPECT_EQ(Out.Layers, In.Layers);
    // The same layer goes back by exactly the angle it came, so the half turn in between is what
    // the group leaves changed.
    EXPECT_EQ(Out.Angle, -In.Angle) << i;
    EXPECT_EQ(In.Offset + Across.Offset + Out.Offset, 0) << i;
  }
  for (size_t i = 603; i < Cube.Turns.size(); ++i) {
    EXPECT_NE(Cube.Turns[i].Offset, 0) << i;
    EXPECT_NEAR(Cube.Turns[i].Residual, 0, 1e-9L) << i;
  }
}

TEST(Square3dScramble, OtherShapeSkipsTheShifts) {
  TUtils::SetRandomSeed(42);
  TRecordingPuzzle<TSquare3d> Cube;
  LoadMagnetFixture(Cube, "square3d_cube.xml");
  Cube.RotateLayer(0, 0, Cube.pAngle, false);
  // The turn that spoils the start shape is dropped from the record, so that the checks below see
  // the scramble alone.
  Cube.Turns.clear();
  Cube.Scramble();
  // This is the limit of the second phase by itself, without the 603 turns of the shifts.
  ASSERT_LE(Cube.Turns.size(), 1001u);
  for (size_t i = 0; i < Cube.Turns.size(); ++i) EXPECT_NE(Cube.Turns[i].Offset, 0) << i;
}

}  // namespace
