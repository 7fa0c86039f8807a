// The byte layout of the binary stream, pinned field by field on small cases: primitives,
// strings, the empty puzzle, a face, layers and axes, each kind of turn, the library cache.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "files/uStreamReadWrite.h"
#include "model/uPart.h"
#include "test_stream_support.h"

namespace {

// Runs Write on a fresh stream and returns the bytes it wrote.
template <class F>
std::string Written(F&& Write) {
  TMemoryStream Stream;
  TStreamReadWrite Writer(Stream);
  Write(Writer);
  return Stream.Bytes();
}

TEST(StreamLayout, PrimitivesAreLittleEndianAndPacked) {
  // -2 is 0xFFFFFFFE in two's complement, low byte first.
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteInt(-2); })), "FE FF FF FF");
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteInt(0x01020304); })), "04 03 02 01");
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteBool(true), W.WriteBool(false); })), "01 00");
  // Significand with its explicit integer bit in bytes 0-7, then sign and biased exponent.
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteReal(1); })), "00 00 00 00 00 00 00 80 FF 3F");
  // -2.5 is -1.25 * 2^1. The significand 1.25 * 2^63 is 0xA000000000000000; the biased exponent
  // 16383 + 1 = 0x4000 with the sign bit set is 0xC000, stored as 00 C0.
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteReal(-2.5L); })), "00 00 00 00 00 00 00 A0 00 C0");
  // A vector is three reals with no count before them, 30 bytes in all.
  EXPECT_EQ(Written([](TStreamReadWrite& W) { W.WriteVector({1, -2.5L, 0}); }),
            TBytes().Real(1).Real(-2.5L).Real(0).str());
}

TEST(StreamLayout, RealsKeepEveryBitOfTheExtendedValue) {
  // 1e-4000 and 1e4000 lie far outside the range of a double, and 0.1L and kPi have more
  // significand bits than one holds. A detour through double anywhere would change these values.
  for (TReal V : {kPi, -kPi / 3, TReal(1e-4000L), TReal(1e4000L), TReal(0.1L)}) {
    TMemoryStream Stream;
    TStreamReadWrite(Stream).WriteReal(V);
    // A second reader on the same stream starts at the first byte written, with no rewind between.
    // The comparison is exact on purpose.
    EXPECT_EQ(TStreamReadWrite(Stream).ReadReal(), V);
  }
}

// The count is in bytes, not characters, and no terminator follows: "abc" gives 6. For the
// surrogate pair, U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
TEST(StreamLayout, StringsAreAByteCountAndUtf16) {
  struct TCase {
    std::string Text;
    std::string Bytes;
  };
  const TCase Cases[] = {
      {"", "00 00 00 00"},
      {"abc", "06 00 00 00 61 00 62 00 63 00"},
      {"\xC3\xA9", "02 00 00 00 E9 00"},                     // é
      {"\xE2\x82\xAC", "02 00 00 00 AC 20"},                 // €
      {"\xF0\x9F\x98\x80", "04 00 00 00 3D D8 00 DE"},       // outside the BMP: a surrogate pair
  };
  for (const TCase& Case : Cases) {
    const std::string Bytes = Written([&](TStreamReadWrite& W) { W.WriteString(Case.Text); });
    EXPECT_EQ(HexDump(Bytes), Case.Bytes) << Case.Text;
    TMemoryStream Stream(Bytes);
    EXPECT_EQ(TStreamReadWrite(Stream).ReadString(), Case.Text);
    // Nothing may be left over, since a string read too short would shift each field after it.
    EXPECT_EQ(Stream.Remaining(), 0u);
  }
}

TEST(StreamLayout, MalformedTextBecomesTheReplacementCharacter) {
  const std::string Replacement = "\xEF\xBF\xBD";
  // Invalid UTF-8 on the way out: a stray continuation byte, an overlong form, an encoded surrogate.
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteString("a\x80"); })), "04 00 00 00 61 00 FD FF");
  // Each bad byte gives its own replacement character, U+FFFD, stored as FD FF: two here, three
  // for the encoded surrogate below.
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteString("\xC0\xAF"); })), "04 00 00 00 FD FF FD FF");
  EXPECT_EQ(HexDump(Written([](TStreamReadWrite& W) { W.WriteString("\xED\xA0\x80"); })),
            "06 00 00 00 FD FF FD FF FD FF");
  struct TCase {
    std::string Bytes;
    std::string Text;
    size_t Consumed;
  };
  // Consumed includes the 4 count bytes. With the odd count 3 all three bytes are taken (4 + 3 =
  // 7) though the last gives no character. With -2 just the count is taken, so 41 00 stays unread;
  // unlike a count beyond the end, this isn't an error.
  const TCase Cases[] = {
      {TBytes().Hex("02 00 00 00 00 D8"), Replacement, 6},                 // lone high surrogate
      {TBytes().Hex("04 00 00 00 00 DC 41 00"), Replacement + "A", 8},     // lone low surrogate
      {TBytes().Hex("03 00 00 00 41 00 42"), "A", 7},                      // odd count: last byte dropped
      {TBytes().Hex("FE FF FF FF 41 00"), "", 4},                          // negative count: empty
  };
  for (const TCase& Case : Cases) {
    TMemoryStream Stream(Case.Bytes);
    EXPECT_EQ(TStreamReadWrite(Stream).ReadString(), Case.Text) << HexDump(Case.Bytes);
    EXPECT_EQ(Stream.Position(), Case.Consumed) << HexDump(Case.Bytes);
  }
}

TEST(StreamLayout, EmptyPuzzleIsVersionNineStringsAndTwelveZeros) {
  TPuzzle Puzzle;
  TBytes Expected;
  // The third string is the class name, written even though nothing set it in the header. The
  // whole stream is 102 bytes: 4 for the version, 8 * 4 for empty strings, 18 for "TPuzzle" and 12
  // * 4 for the zeros.
  Expected.Int(24).Str("").Str("").Str("TPuzzle");
  for (int i = 0; i < 6; ++i) Expected.Str("");
  // In order: parts, axes, macros, textures, rule, unique planes, solved states, undo, redo, marks
  // and two counters.
  for (int i = 0; i < 12; ++i) Expected.Int(0);
  const std::string Bytes = SavePuzzleBytes(Puzzle);
  EXPECT_EQ(HexDump(Bytes), HexDump(Expected));

  TPuzzle Loaded;
  size_t Position = 0;
  ASSERT_TRUE(LoadPuzzleBytes(Loaded, Bytes, &Position));
  EXPECT_EQ(Position, Bytes.size());
  EXPECT_EQ(Loaded.Header.ClassString, "TPuzzle");
  EXPECT_TRUE(Loaded.FParts.empty() && Loaded.FAxes.empty() && Loaded.UndoStack.empty() && Loaded.Marks().empty());
  // Saving again must give the same bytes, which also covers fields that aren't compared one by
  // one here.
  EXPECT_EQ(SavePuzzleBytes(Loaded), Bytes);
}

TEST(StreamLayout, FaceWithAHiddenEdge) {
  TPart Part;
  // The coordinates differ from vertex to vertex, so vertices read in the wrong order would show.
  for (int i = 0; i < 7; ++i) Part.Vertices().push_back(TVector(i, i * i, -i));
  TFace* Face = Part.NewFace();
  // The corners start at vertex 4, so a corner's position can't be mistaken for its index. All
  // indices are written first, then all edge flags: 4, 5, 6, then 1, 0, 1.
  Face->SetVertices({{4, true}, {5, false}, {6, true}});
  Face->Color = 0x123456;
  Face->TextureId = 2;
  const std::string FaceBytes =
      TBytes().Int(0x123456).Byte(1).Int(3).Int(4).Int(5).Int(6).Byte(1).Byte(0).Byte(1).Int(2);
  EXPECT_EQ(HexDump(Written([&](TStreamReadWrite& W) { W.FaceSaveToStream(*Face); })), HexDump(FaceBytes));

  // The visibility flag is the last byte of a part, after its faces. FaceBytes stays valid because
  // the flag belongs to the part and not to the face.
  Part.SetVisible(false);
  TBytes PartBytes;
  PartBytes.Int(7);
  for (const TVector& V : Part.Vertices()) PartBytes.Vector(V);
  PartBytes.Int(1).Append(FaceBytes).Byte(0);
  const std::string Bytes = Written([&](TStreamReadWrite& W) { W.PartSaveToStream(Part); });
  EXPECT_EQ(HexDump(Bytes), HexDump(PartBytes));

  TPart Loaded;
  TMemoryStream Stream(Bytes);
  TStreamReadWrite(Stream).PartLoadFromStream(Loaded);
  EXPECT_EQ(Loaded.Vertices(), Part.Vertices());
  ASSERT_EQ(Loaded.GetFaceCount(), 1);
  const TFace& Read = *Loaded.GetFace(0);
  EXPECT_EQ(Read.Color, 0x123456);
  EXPECT_EQ(Read.TextureId, 2);
  EXPECT_TRUE(Read.IsStickerVisible);
  ASSERT_EQ(Read.GetVertexCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Read.GetVertexIndex(i), 4 + i);
    // Just the edge at position 1 was hidden.
    EXPECT_EQ(Read.IsEdgeVisible(i), i != 1);
  }
  EXPECT_FALSE(Loaded.Visible());
}

TEST(StreamLayout, EachTurnType) {
  struct TCase {
    TTurningType Type;
    std::string Tail;  // what follows the layer flags
  };
  const TCase Cases[] = {
      {ttyNone, ""},
      {ttyLayerTurn, TBytes().Real(kPi / 2)},
      {ttyPartsMove, TBytes().Real(-0.75L)},
  };
  for (const TCase& Case : Cases) {
    TTurn Turn;
    Turn.typ = Case.Type;
    Turn.AxisNo = 2;
    Turn.Layers = {true, false, true};
    // Angle and Distance are set for each type, though a type stores one of them at most. If the
    // writer stored the wrong one, or the reader expected it, the bytes or the remaining count
    // would differ.
    Turn.Angle = kPi / 2;
    Turn.Distance = -0.75L;
    const std::string Expected = TBytes().Int(Case.Type).Int(2).Int(3).Byte(1).Byte(0).Byte(1).Append(Case.Tail);
    const std::string Bytes = Written([&](TStreamReadWrite& W) { W.TurnSaveToStream(Turn); });
    EXPECT_EQ(HexDump(Bytes), HexDump(Expected)) << "type " << Case.Type;

    TTurn Loaded;
    TMemoryStream Stream(Bytes);
    TStreamReadWrite(Stream).TurnLoadFromStream(Loaded);
    EXPECT_EQ(Stream.Remaining(), 0u);
    EXPECT_EQ(Loaded.typ, Turn.typ);
    EXPECT_EQ(Loaded.Layers, Turn.Layers);
    // The value that the type doesn't store keeps the 0 of a new turn.
    EXPECT_EQ(Loaded.Angle, Case.Type == ttyLayerTurn ? Turn.Angle : 0);
    EXPECT_EQ(Loaded.Distance, Case.Type == ttyPartsMove ? Turn.Distance : 0);
  }
}

TEST(StreamLayout, AxisWithLayersAndConnectedGroups) {
  TAxis Axis(TVector(0, 1, 0), TVector(0, 0, 1));
  // Two cuts make three layers; the middle one, Layers[1], reaches from -0.5 to 0.5.
  Axis.CreateLayers({-0.5L, 0.5L});
  TLayer& Layer = *Axis.Layers[1];
  // Setting the step also fills AvailableAngles: a quarter turn gives the four stops counted as
  // Int(4) below.
  Layer.SetTurningAngle(kPi / 2);
  Layer.Angle = kPi;
  Layer.ConnectedLayer = 2;
  Layer.MinAngle = -kPi;
  Layer.MaxAngle = 2 * kPi;
  // This step gives its own stops, which the next line replaces with one that isn't a multiple of
  // it. The loaded layer must hold that stored stop, so a reader that derives stops from the step
  // has to let the stored list win.
  Axis.Layers[2]->SetTurningAngle(kPi);
  Axis.Layers[2]->AvailableAngles = {kPi / 3};  // stops replaced after the step was set
  Axis.TurnAxesWithLayer = 1;
  Axis.ConnectedLayers = {{0, 2}, {1}};

  TBytes LayerBytes;
  LayerBytes.Real(-0.5L).Real(0.5L).Real(kPi / 2).Byte(0).Real(kPi).Int(4);
  for (TReal Stop : Layer.AvailableAngles) LayerBytes.Real(Stop);
  LayerBytes.Int(2).Real(-kPi).Real(2 * kPi);
  EXPECT_EQ(HexDump(Written([&](TStreamReadWrite& W) { W.LayerSaveToStream(Layer); })), HexDump(LayerBytes));

  const std::string Bytes = Written([&](TStreamReadWrite& W) { W.AxisSaveToStream(Axis); });
  // TurnAxesWithLayer 1, TurnAxesWithPartNo -1, then two groups, each with its size first: 2 with
  // layers 0 and 2, and 1 with layer 1.
  const std::string Tail = TBytes().Int(1).Int(-1).Int(2).Int(2).Int(0).Int(2).Int(1).Int(1);
  // Sizes are unsigned, so without this check the subtraction below could wrap round.
  ASSERT_GT(Bytes.size(), Tail.size());
  EXPECT_EQ(HexDump(Bytes.substr(Bytes.size() - Tail.size())), HexDump(Tail));
  // 64 bytes are two vectors of 30 and the 4-byte layer count.
  EXPECT_EQ(Bytes.substr(0, 64), TBytes().Vector({0, 1, 0}).Vector({0, 0, 1}).Int(3).str());

  TAxis Loaded;
  TMemoryStream Stream(Bytes);
  TStreamReadWrite(Stream).AxisLoadFromStream(Loaded);
  EXPECT_EQ(Stream.Remaining(), 0u);
  EXPECT_EQ(Loaded.Line.BaseVector, Axis.Line.BaseVector);
  EXPECT_EQ(Loaded.Line.NormVector, Axis.Line.NormVector);
  // Must stop the test on a mismatch, because the loop indexes three layers on both sides.
  ASSERT_EQ(Loaded.Layers.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const TLayer& A = *Axis.Layers[i];
    const TLayer& B = *Loaded.Layers[i];
    EXPECT_EQ(B.DistanceFrom, A.DistanceFrom) << i;
    EXPECT_EQ(B.DistanceTo, A.DistanceTo) << i;
    EXPECT_EQ(B.TurningAngle(), A.TurningAngle()) << i;
    EXPECT_EQ(B.Fixed, A.Fixed) << i;
    EXPECT_EQ(B.Angle, A.Angle) << i;
    EXPECT_EQ(B.AvailableAngles, A.AvailableAngles) << i;
    EXPECT_EQ(B.ConnectedLayer, A.ConnectedLayer) << i;
    EXPECT_EQ(B.MinAngle, A.MinAngle) << i;
    EXPECT_EQ(B.MaxAngle, A.MaxAngle) << i;
  }
  EXPECT_EQ(Loaded.TurnAxesWithLayer, 1);
  EXPECT_EQ(Loaded.TurnAxesWithPartNo, -1);
  EXPECT_EQ(Loaded.ConnectedLayers, Axis.ConnectedLayers);
}

TEST(StreamLayout, LibraryCacheEntry) {
  TLibrary Library;
  auto Item = std::make_unique<TLibraryItem>();
  Item->Name = "Cube";
  Item->Aliases = "Box";
  Item->MenuString = "Cubes\\3";
  Item->FileName = "Puzzles/c.xml";
  Item->FileAge = 45000.5;
  Item->FileSize = 1234;
  Item->Inventor = "I";
  Item->Programmer = "P";
  Item->Added = "2020";
  Item->Link = "L";
  // The tags are stored as one string, joined by single spaces in this order.
  Item->Tags = {"shape:cube", "difficulty:3", "classic"};
  Library.Add(std::move(Item));
  // The class name comes first in an entry, whereas in a puzzle header it is the third string. The
  // item never sets it, so "TPuzzle" is its default. File name, age and size follow the menu
  // string; the age is a real and the size an int.
  const std::string Expected = TBytes()
                                   .Int(25)
                                   .Int(1)
                                   .Str("TPuzzle")
                                   .Str("Cube")
                                   .Str("Box")
                                   .Str("Cubes\\3")
                                   .Str("Puzzles/c.xml")
                                   .Real(45000.5L)
                                   .Int(1234)
                                   .Str("I")
                                   .Str("P")
                                   .Str("2020")
                                   .Str("L")
                                   .Str("shape:cube difficulty:3 classic");
  EXPECT_EQ(HexDump(Written([&](TStreamReadWrite& W) { W.LibrarySaveToStream(Library); })), HexDump(Expected));
}

}  // namespace
