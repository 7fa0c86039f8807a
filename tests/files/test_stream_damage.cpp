// Damaged and hostile streams: every truncation, counts and indices that cannot be right, and
// random corruption. Each read either succeeds or fails with an EQuorvexError; a count that
// cannot fit in the bytes left fails before anything is allocated for it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "support/PuzzleFixtures.h"
#include "test_stream_support.h"

namespace {

// The tests compare the whole message, so a failure raised for some other reason, with other
// words, doesn't pass.
const std::string kReadError = "Read from stream error";
constexpr int32_t kHuge = 0x7FFFFFFF;

// A valid header: version 24, then nine strings. The third (i == 2) is the class name; the other
// eight are empty, four zero bytes each.
std::string Header() {
  TBytes B;
  B.Int(24);
  for (int i = 0; i < 9; ++i) B.Str(i == 2 ? "TPuzzle" : "");
  return B;
}

// A stream of the given field blocks; each list defaults to empty.
struct TFields {
  // Each default is the shortest valid block, mostly a count of zero. Together they are twelve
  // zero ints, the body of an empty puzzle, so a test replaces just the block it wants to damage.
  std::string Parts = TBytes().Int(0);
  std::string Axes = TBytes().Int(0);
  std::string Macros = TBytes().Int(0);
  std::string Textures = TBytes().Int(0);
  // Not a count but the number of the solved rule; the table below expects both 10 and -1 to be
  // refused.
  std::string Rule = TBytes().Int(0);
  std::string Solved = TBytes().Int(0).Int(0);  // unique planes, then the states
  std::string Undo = TBytes().Int(0);
  std::string Redo = TBytes().Int(0);
  std::string Marks = TBytes().Int(0);
  std::string Counters = TBytes().Int(0).Int(0);

  // The blocks carry no tags or lengths, so the reader knows them by order alone. Swapping two
  // here would make it read one block as another.
  std::string Bytes() const {
    return Header() + Parts + Axes + Macros + Textures + Rule + Solved + Undo + Redo + Marks + Counters;
  }
};

// One part with three vertices and one face with the given corner bytes (count included).
std::string PartWithCorners(const std::string& Corners) {
  // Order: part count 1, vertex count 3 and the vertices, face count 1, colour, sticker flag, the
  // corners, texture -1, part visibility. Corners must hold the count, then all the indices, then
  // one edge flag per corner.
  TBytes B;
  B.Int(1).Int(3).Vector({0, 0, 0}).Vector({1, 0, 0}).Vector({0, 1, 0});
  return B.Int(1).Int(0xFF).Byte(1).Append(Corners).Int(-1).Byte(1);
}

// One axis: base and direction vectors, layer count 1, the layer, TurnAxesWithLayer and
// TurnAxesWithPartNo both -1, then the connected groups. The layer count is fixed, so LayerBytes
// must hold exactly one layer.
std::string AxisWithLayer(const std::string& LayerBytes, const std::string& Groups = TBytes().Int(0)) {
  return TBytes().Int(1).Vector({0, 0, 0}).Vector({0, 0, 1}).Int(1).Append(LayerBytes).Int(-1).Int(-1).Append(Groups);
}

// Order: distances from and to, step, fixed flag, current angle, stops (count first), connected
// layer, least and greatest angle. With no stops given this is 69 bytes: six 10-byte reals, one
// flag byte and two ints.
std::string Layer(TReal TurningAngle, const std::string& Stops = TBytes().Int(0)) {
  return TBytes().Real(-1).Real(1).Real(TurningAngle).Byte(0).Real(0).Append(Stops).Int(-1).Real(-1e6L).Real(1e6L);
}

// Loads into a new puzzle on each call, so what a failed read leaves behind can't affect the next
// case.
std::string LoadError(const std::string& Bytes) {
  return ErrorOf([&] {
    TPuzzle Puzzle;
    LoadPuzzleBytes(Puzzle, Bytes);
  });
}

// Checks the helpers themselves. If they built a wrong stream, the cases further down would still
// fail to load, but for the wrong reason. The groups here are one group holding the single layer
// 0.
TEST(StreamDamage, TheHandBuiltBaseStreamLoads) {
  TFields Fields;
  Fields.Parts = PartWithCorners(TBytes().Int(3).Int(0).Int(1).Int(2).Byte(1).Byte(1).Byte(1));
  Fields.Axes = AxisWithLayer(Layer(kPi / 2), TBytes().Int(1).Int(1).Int(0));
  TPuzzle Puzzle;
  ASSERT_TRUE(LoadPuzzleBytes(Puzzle, Fields.Bytes()));
  EXPECT_EQ(Puzzle.FParts[0]->GetFace(0)->GetVertexCount(), 3);
  EXPECT_EQ(Puzzle.FAxes[0]->Layers[0]->TurningAngle(), kPi / 2);
}

TEST(StreamDamage, EveryTruncationFails) {
  // The macro, turn and mark give those lists entries, so that cuts also fall inside them and not
  // just between empty counts.
  auto Puzzle = MakeCube(2);
  Puzzle->Macros.push_back(std::make_unique<TMacro>(TMacro{"M", "D", "S"}));
  ASSERT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  Puzzle->AddMark();
  const std::string Bytes = SavePuzzleBytes(*Puzzle);
  // Starts with the empty stream and stops one byte short of the whole. That each prefix must fail
  // also shows that the reader needs the very last byte.
  for (size_t Length = 0; Length < Bytes.size(); ++Length)
    ASSERT_EQ(LoadError(Bytes.substr(0, Length)), kReadError) << "cut at " << Length << " of " << Bytes.size();
}

TEST(StreamDamage, ImpossibleCountsAndIndicesFail) {
  struct TCase {
    const char* What;
    TFields Fields;
  };
  // Starts from valid defaults and lets Set change one block, so the failure can come from that
  // block alone. The parameter is auto because each lambda passed in has its own type.
  const auto With = [](auto Set) {
    TFields F;
    Set(F);
    return F;
  };
  const std::string GoodLayer = Layer(kPi / 2);
  // Some numbers: a million vertices would need 30,000,000 bytes at 30 each. Corner 3 is the first
  // index past the three vertices 0 to 2. The string that claims 1000 bytes has just 48 left in
  // the stream after its count.
  const TCase Cases[] = {
      {"part count beyond the bytes left", With([](TFields& F) { F.Parts = TBytes().Int(kHuge); })},
      {"negative part count", With([](TFields& F) { F.Parts = TBytes().Int(-1); })},
      {"vertex count beyond the bytes left", With([](TFields& F) { F.Parts = TBytes().Int(1).Int(1000000).Int(0).Byte(1); })},
      {"face count beyond the bytes left", With([](TFields& F) { F.Parts = TBytes().Int(1).Int(0).Int(kHuge).Byte(1); })},
      {"corner count beyond the bytes left",
       With([](TFields& F) { F.Parts = PartWithCorners(TBytes().Int(kHuge)); })},
      {"corner naming no vertex",
       With([](TFields& F) { F.Parts = PartWithCorners(TBytes().Int(3).Int(0).Int(1).Int(3).Byte(1).Byte(1).Byte(1)); })},
      {"negative corner",
       With([](TFields& F) { F.Parts = PartWithCorners(TBytes().Int(3).Int(0).Int(-1).Int(2).Byte(1).Byte(1).Byte(1)); })},
      {"layer count beyond the bytes left",
       With([](TFields& F) { F.Axes = TBytes().Int(1).Vector({0, 0, 0}).Vector({0, 0, 1}).Int(kHuge); })},
      {"stop count beyond the bytes left", With([](TFields& F) { F.Axes = AxisWithLayer(Layer(0, TBytes().Int(kHuge))); })},
      {"connected group beyond the bytes left",
       With([&](TFields& F) { F.Axes = AxisWithLayer(GoodLayer, TBytes().Int(1).Int(kHuge)); })},
      {"group count beyond the bytes left",
       With([&](TFields& F) { F.Axes = AxisWithLayer(GoodLayer, TBytes().Int(kHuge)); })},
      {"macro count beyond the bytes left", With([](TFields& F) { F.Macros = TBytes().Int(kHuge); })},
      {"string longer than the bytes left",
       With([](TFields& F) { F.Macros = TBytes().Int(1).Int(1000).Str("ab").Str(""); })},
      {"texture count beyond the bytes left", With([](TFields& F) { F.Textures = TBytes().Int(kHuge); })},
      {"rule out of range", With([](TFields& F) { F.Rule = TBytes().Int(10); })},
      {"negative rule", With([](TFields& F) { F.Rule = TBytes().Int(-1); })},
      {"solved state count beyond the bytes left", With([](TFields& F) { F.Solved = TBytes().Int(0).Int(kHuge); })},
      {"face properties beyond the bytes left", With([](TFields& F) { F.Solved = TBytes().Int(0).Int(1).Int(kHuge); })},
      {"turn count beyond the bytes left", With([](TFields& F) { F.Undo = TBytes().Int(kHuge); })},
      {"unknown turn type", With([](TFields& F) { F.Undo = TBytes().Int(1).Int(3).Int(0).Int(0); })},
      {"layer flags beyond the bytes left", With([](TFields& F) { F.Redo = TBytes().Int(1).Int(1).Int(0).Int(kHuge); })},
      {"mark count beyond the bytes left", With([](TFields& F) { F.Marks = TBytes().Int(kHuge); })},
      {"stops without end derived from a step", With([](TFields& F) {
         // Here each count is honest and the step is the trouble. A step of 2 * kPi / 62000
         // divides the circle into 62000 stops, so eight layers of 69 bytes would grow to 496000
         // stops. Built by hand because AxisWithLayer writes a layer count of 1.
         TBytes Axes;
         Axes.Int(1).Vector({0, 0, 0}).Vector({0, 0, 1}).Int(8);
         for (int i = 0; i < 8; ++i) Axes.Append(Layer(2 * kPi / 62000));
         F.Axes = Axes.Int(-1).Int(-1).Int(0);
       })},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(LoadError(Case.Fields.Bytes()), kReadError) << Case.What;
}

TEST(StreamDamage, DamagedLibraryCacheFails) {
  TLibrary Library;
  // The library has its own version, 25. The four streams end at a huge count, after the first
  // string of an entry, before the count, and inside the version. The last needs its explicit
  // length 2, since its zero byte would otherwise end the literal. The .str() calls give the list
  // one element type.
  for (const std::string& Bytes : {TBytes().Int(25).Int(kHuge).str(), TBytes().Int(25).Int(1).Str("TPuzzle").str(),
                                   TBytes().Int(25).str(), std::string("\x19\x00", 2)}) {
    TMemoryStream Stream(Bytes);
    EXPECT_EQ(ErrorOf([&] { TStreamReadWrite(Stream).LibraryLoadFromStream(Library); }), kReadError)
        << HexDump(Bytes);
  }
}

TEST(StreamDamage, RandomCorruptionFailsCleanly) {
  // Two turns with one undone leave entries in both the undo and the redo list, so damage can hit
  // either.
  auto Puzzle = MakeCube(2);
  Puzzle->Macros.push_back(std::make_unique<TMacro>(TMacro{"M", "D", "S"}));
  ASSERT_TRUE(Puzzle->RotateLayer(1, 1, kPi / 2, false));
  ASSERT_TRUE(Puzzle->RotateLayer(2, 0, -kPi / 2, false));
  Puzzle->AddMark();
  ASSERT_TRUE(Puzzle->Undo(false));
  const std::string Bytes = SavePuzzleBytes(*Puzzle);
  // The fixed seed makes a failing trial repeatable with the same standard library; the
  // distributions may give other numbers on another one.
  std::mt19937 Random(2024);
  int Loaded = 0;
  int Failed = 0;
  for (int Trial = 0; Trial < 3000; ++Trial) {
    std::string Damaged = Bytes;
    const int Flips = 1 + Trial % 4;
    for (int i = 0; i < Flips; ++i) {
      // Positions may repeat within a trial. In the top byte of a count, 0x7F gives more than two
      // billion and 0x80 a negative number.
      const size_t At = std::uniform_int_distribution<size_t>(0, Damaged.size() - 1)(Random);
      // Half of the damage is a random byte, half an extreme one, which makes counts absurd.
      Damaged[At] = static_cast<char>(i % 2 ? std::uniform_int_distribution<int>(0, 255)(Random) : 0x7F + (Trial % 2));
    }
    // Just EQuorvexError is caught, so a std::bad_alloc or std::length_error from an absurd count
    // would escape and fail the test. The bool result is ignored: Loaded counts each call that
    // returns without throwing.
    try {
      TPuzzle Target;
      LoadPuzzleBytes(Target, Damaged);
      ++Loaded;
    } catch (const EQuorvexError&) {
      ++Failed;
    }
  }
  // Both outcomes must occur, or the trials would be exercising just one path.
  EXPECT_GT(Failed, 0);
  EXPECT_GT(Loaded, 0);
}

}  // namespace
