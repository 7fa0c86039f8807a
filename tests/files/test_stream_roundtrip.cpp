// Writing a puzzle and reading it back: every stored field of a turned, marked puzzle, the
// class's own block, the header reader, and a stream of another version.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/uStreamReadWrite.h"
#include "files/uTexture.h"
#include "model/uSolvedState.h"
#include "support/PuzzleFixtures.h"
#include "test_stream_support.h"

namespace {

// The size checks are ASSERTs because the loops index both sides by A's sizes. An ASSERT leaves
// just this helper, so the caller goes on with its other comparisons.
void ExpectSameParts(const TPuzzle& A, const TPuzzle& B) {
  ASSERT_EQ(A.FParts.size(), B.FParts.size());
  for (size_t p = 0; p < A.FParts.size(); ++p) {
    const TPart& PA = *A.FParts[p];
    const TPart& PB = *B.FParts[p];
    // Coordinates are compared exactly, without a tolerance, because the stream keeps the full
    // extended value.
    EXPECT_EQ(PA.Vertices(), PB.Vertices()) << "part " << p;
    EXPECT_EQ(PA.Visible(), PB.Visible()) << "part " << p;
    ASSERT_EQ(PA.GetFaceCount(), PB.GetFaceCount()) << "part " << p;
    for (int f = 0; f < PA.GetFaceCount(); ++f) {
      const TFace& FA = *PA.GetFace(f);
      const TFace& FB = *PB.GetFace(f);
      EXPECT_EQ(FA.Color, FB.Color) << "part " << p << " face " << f;
      EXPECT_EQ(FA.IsStickerVisible, FB.IsStickerVisible) << "part " << p << " face " << f;
      EXPECT_EQ(FA.TextureId, FB.TextureId) << "part " << p << " face " << f;
      ASSERT_EQ(FA.GetVertexCount(), FB.GetVertexCount()) << "part " << p << " face " << f;
      for (int i = 0; i < FA.GetVertexCount(); ++i) {
        EXPECT_EQ(FA.GetVertexIndex(i), FB.GetVertexIndex(i)) << "part " << p << " face " << f;
        EXPECT_EQ(FA.IsEdgeVisible(i), FB.IsEdgeVisible(i)) << "part " << p << " face " << f;
      }
    }
  }
}

void ExpectSameAxes(const TPuzzle& A, const TPuzzle& B) {
  ASSERT_EQ(A.FAxes.size(), B.FAxes.size());
  for (size_t a = 0; a < A.FAxes.size(); ++a) {
    const TAxis& XA = *A.FAxes[a];
    const TAxis& XB = *B.FAxes[a];
    EXPECT_EQ(XA.Line.BaseVector, XB.Line.BaseVector) << "axis " << a;
    EXPECT_EQ(XA.Line.NormVector, XB.Line.NormVector) << "axis " << a;
    EXPECT_EQ(XA.TurnAxesWithLayer, XB.TurnAxesWithLayer) << "axis " << a;
    EXPECT_EQ(XA.TurnAxesWithPartNo, XB.TurnAxesWithPartNo) << "axis " << a;
    EXPECT_EQ(XA.ConnectedLayers, XB.ConnectedLayers) << "axis " << a;
    ASSERT_EQ(XA.Layers.size(), XB.Layers.size()) << "axis " << a;
    for (size_t l = 0; l < XA.Layers.size(); ++l) {
      const TLayer& LA = *XA.Layers[l];
      const TLayer& LB = *XB.Layers[l];
      // Names the axis and layer in each message, since the same nine checks run for each layer.
      const std::string Where = "axis " + std::to_string(a) + " layer " + std::to_string(l);
      EXPECT_EQ(LA.DistanceFrom, LB.DistanceFrom) << Where;
      EXPECT_EQ(LA.DistanceTo, LB.DistanceTo) << Where;
      EXPECT_EQ(LA.TurningAngle(), LB.TurningAngle()) << Where;
      EXPECT_EQ(LA.Fixed, LB.Fixed) << Where;
      EXPECT_EQ(LA.Angle, LB.Angle) << Where;
      EXPECT_EQ(LA.AvailableAngles, LB.AvailableAngles) << Where;
      EXPECT_EQ(LA.ConnectedLayer, LB.ConnectedLayer) << Where;
      EXPECT_EQ(LA.MinAngle, LB.MinAngle) << Where;
      EXPECT_EQ(LA.MaxAngle, LB.MaxAngle) << Where;
    }
  }
}

// Compares the turns themselves; comparing the unique_ptrs would compare addresses, which differ
// between two puzzles.
void ExpectSameHistory(const std::vector<std::unique_ptr<TTurn>>& A, const std::vector<std::unique_ptr<TTurn>>& B) {
  ASSERT_EQ(A.size(), B.size());
  for (size_t i = 0; i < A.size(); ++i) EXPECT_TRUE(*A[i] == *B[i]) << "turn " << i;
}

void ExpectSamePuzzle(const TPuzzle& A, const TPuzzle& B) {
  // The writer stores ClassName() and not the header's own ClassString, so the expected header is
  // a copy with that field replaced.
  TPuzzleHeader Header = A.Header;
  Header.ClassString = A.ClassName();
  EXPECT_TRUE(Header == B.Header);
  ExpectSameParts(A, B);
  ExpectSameAxes(A, B);
  ASSERT_EQ(A.Macros.size(), B.Macros.size());
  // Macros are held by pointer, so the values behind the pointers are compared.
  for (size_t i = 0; i < A.Macros.size(); ++i) EXPECT_TRUE(*A.Macros[i] == *B.Macros[i]) << "macro " << i;
  ASSERT_EQ(A.FTextures.size(), B.FTextures.size());
  for (size_t i = 0; i < A.FTextures.size(); ++i) {
    EXPECT_EQ(A.FTextures[i]->Name, B.FTextures[i]->Name);
    EXPECT_EQ(A.FTextures[i]->FileName, B.FTextures[i]->FileName);
  }
  EXPECT_EQ(A.CheckSolvedProc(), B.CheckSolvedProc());
  EXPECT_EQ(A.SolvedStates().UniquePlanes, B.SolvedStates().UniquePlanes);
  ASSERT_EQ(A.SolvedStates().Count(), B.SolvedStates().Count());
  // States and their face properties must match in order as well as in content, because they are
  // compared index by index.
  for (int s = 0; s < A.SolvedStates().Count(); ++s) {
    const auto& FA = A.SolvedStates().SolvedStates()[s]->FacesProperties;
    const auto& FB = B.SolvedStates().SolvedStates()[s]->FacesProperties;
    ASSERT_EQ(FA.size(), FB.size());
    for (size_t i = 0; i < FA.size(); ++i) {
      EXPECT_EQ(FA[i]->vc, FB[i]->vc);
      EXPECT_EQ(FA[i]->vn, FB[i]->vn);
      EXPECT_EQ(FA[i]->ColorIndex, FB[i]->ColorIndex);
    }
  }
  ExpectSameHistory(A.UndoStack, B.UndoStack);
  ExpectSameHistory(A.RedoStack, B.RedoStack);
  EXPECT_EQ(A.Marks(), B.Marks());
  EXPECT_EQ(A.TimerValue, B.TimerValue);
  EXPECT_EQ(A.MovesValue, B.MovesValue);
}

// A 3x3x3 with every stored kind of data: texts, hidden things, macros, textures, a rule with
// a recorded state, a turned history with marks and a redo step, the counters.
std::unique_ptr<TPuzzle> MakeWellUsedCube() {
  auto Puzzle = MakeCube(3);
  // The accented letters take two bytes each in UTF-8 but one UTF-16 unit in the stream, so the
  // text has to survive conversion both ways.
  Puzzle->Header.Name = "Kub \xC3\xA9t\xC3\xA9";
  Puzzle->Header.Aliases = "Box;Cube";
  Puzzle->Header.MenuString = "Cubes\\3x3x3;Favourites";
  Puzzle->Header.Inventor = "Someone";
  Puzzle->Header.Programmer = "Somebody";
  Puzzle->Header.Added = "2020-02-02";
  Puzzle->Header.Link = "http://example.invalid/cube";
  Puzzle->Header.FileName = "Puzzles/Cubes/cube3.xml";
  Puzzle->Macros.push_back(std::make_unique<TMacro>(TMacro{"Swap", "Swaps two edges", "R U R' U'"}));
  // Empty strings inside a non-empty list must keep their place and not be skipped.
  Puzzle->Macros.push_back(std::make_unique<TMacro>(TMacro{"Empty", "", ""}));
  for (const char* Name : {"Logo", "Stars"}) {
    auto Texture = std::make_unique<TTexture>();
    Texture->Name = Name;
    Texture->FileName = std::string("Textures/") + Name + ".vec";
    Puzzle->FTextures.push_back(std::move(Texture));
  }
  // These four lines move a face's texture, a sticker, an edge and a part's visibility away from
  // their usual values. A field the stream lost would otherwise come back as its default and go
  // unnoticed.
  Puzzle->FParts[0]->GetFace(0)->TextureId = 1;
  Puzzle->FParts[1]->GetFace(1)->IsStickerVisible = false;
  Puzzle->FParts[2]->GetFace(0)->SetEdgeVisibility(1, false);
  Puzzle->FParts[3]->SetVisible(false);
  Puzzle->SetCheckSolvedProc(cspCheckSavedStates);
  Puzzle->SolvedStates().UniquePlanes = 6;
  auto State = std::make_unique<TSolvedState>();
  // Recorded before the first turn, so the saved state is that of the unturned cube, while the
  // parts are stored as they stand after the turns.
  State->CalcFromPuzzle(*Puzzle);
  Puzzle->SolvedStates().Add(std::move(State));
  // The turns below leave this group alone: on axis 2 they use the middle layer 1. Likewise the
  // limit set on layer 1 of axis 0 isn't met, as that axis turns its layers 0 and 2.
  Puzzle->FAxes[2]->ConnectLayers(0, 2);
  Puzzle->FAxes[1]->TurnAxesWithPartNo = 4;
  Puzzle->FAxes[0]->Layers[1]->MinAngle = -kPi;

  // EXPECT and not ASSERT, because gtest's ASSERT macros can be used just in functions returning
  // void. The marks fall after turns 1 and 3; the fourth turn is undone, which leaves three turns
  // to undo and one to redo.
  EXPECT_TRUE(Puzzle->RotateLayer(0, 0, kPi / 2, false));
  Puzzle->AddMark();
  EXPECT_TRUE(Puzzle->RotateLayer(1, 2, -kPi / 2, false));
  EXPECT_TRUE(Puzzle->RotateLayer(0, 2, kPi, false));
  Puzzle->AddMark();
  EXPECT_TRUE(Puzzle->RotateLayer(2, 1, kPi / 2, false));
  EXPECT_TRUE(Puzzle->Undo(false));
  // A parts move stores a distance where a layer turn stores an angle, so the history holds both
  // forms. It goes straight into RedoStack as data and isn't carried out, which makes the redo
  // count 2.
  auto Move = std::make_unique<TTurn>();
  Move->typ = ttyPartsMove;
  Move->AxisNo = 1;
  Move->Layers = {false, true, false};
  Move->Distance = 0.25L;
  Puzzle->RedoStack.insert(Puzzle->RedoStack.begin(), std::move(Move));
  // Set after the turns, so whatever those did to the counters is overwritten and the values are
  // known.
  Puzzle->TimerValue = 77;
  Puzzle->MovesValue = 2;
  return Puzzle;
}

TEST(StreamRoundTrip, TurnedMarkedPuzzleReadsBackUnchanged) {
  const auto Original = MakeWellUsedCube();
  // Checks that the setup gave what the test relies on; with empty lists the comparison below
  // would prove little.
  ASSERT_EQ(Original->Marks().size(), 2u);
  ASSERT_EQ(Original->RedoStack.size(), 2u);
  const std::string Bytes = SavePuzzleBytes(*Original);

  TPuzzle Loaded;
  size_t Position = 0;
  ASSERT_TRUE(LoadPuzzleBytes(Loaded, Bytes, &Position));
  EXPECT_EQ(Position, Bytes.size());
  ExpectSamePuzzle(*Original, Loaded);
  // Catches a stored field that ExpectSamePuzzle doesn't compare.
  EXPECT_EQ(SavePuzzleBytes(Loaded), Bytes);

  // The loaded puzzle goes on from where the saved one stood.
  Loaded.AfterLoadEvent();
  // Both puzzles go back the same way. The history stands at 3, itself a mark, and the final count
  // of 1 shows that UndoToMark passes over that one to the mark at 1, undoing two turns.
  Original->UndoToMark();
  Loaded.UndoToMark();
  // The undo rotates the vertices in floating point, so a small tolerance is used here in place of
  // the exact comparison above.
  EXPECT_LT(MaxDifference(AllVertices(*Original), AllVertices(Loaded)), 1e-9L);
  EXPECT_EQ(Loaded.UndoCount(), 1);
}

TEST(StreamRoundTrip, MarksBeyondTheHistoryAreLeftOut) {
  TPuzzle Puzzle;
  // Blank turns are enough, since just the length of the history matters for the marks.
  for (int i = 0; i < 3; ++i) Puzzle.UndoStack.push_back(std::make_unique<TTurn>());
  const std::string Bytes = SavePuzzleBytes(Puzzle);
  // Field 20 sits just before the two counters: rewrite it as the marks 1, 3, 7.
  const std::string Tail = TBytes().Int(0).Int(0).Int(0);
  // Makes sure that the last 12 bytes are the mark count 0 and the two counters before they are
  // cut off and replaced.
  ASSERT_EQ(Bytes.substr(Bytes.size() - 12), Tail);
  const std::string Marked = Bytes.substr(0, Bytes.size() - 12) + TBytes().Int(3).Int(1).Int(3).Int(7).Int(0).Int(0).str();
  TPuzzle Loaded;
  ASSERT_TRUE(LoadPuzzleBytes(Loaded, Marked));
  // A mark is a number of turns done. With a history of 3, mark 3 is its very end and stays; 7
  // lies beyond it and is dropped without an error.
  EXPECT_EQ(Loaded.Marks(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(Loaded.UndoCount(), 3);
}

// A class with a block of its own after the common fields.
class TBlockPuzzle : public TPuzzle {
 public:
  std::string ClassName() const override { return "TBlockPuzzle"; }
  // The class's own data has no count or tag in the stream, so the load hook must read the same
  // fields in the same order: int, then string.
  void AfterSaveToStreamEvent(TStreamReadWrite& Stream) override {
    Stream.WriteInt(Extra);
    Stream.WriteString(Note);
  }
  void AfterLoadFromStreamEvent(TStreamReadWrite& Stream) override {
    // Taken before the first read, so it shows where the common fields ended for the reader.
    HookPosition = Stream.FStream.Position();
    Extra = Stream.ReadInt();
    Note = Stream.ReadString();
  }
  int32_t Extra = 0;
  std::string Note;
  size_t HookPosition = 0;
};

TEST(StreamRoundTrip, ClassBlockFollowsTheCommonFields) {
  TBlockPuzzle Original;
  // Fills an existing object, so that the cube can be a TBlockPuzzle.
  BuildCube(Original, 2);
  Original.Extra = 4242;
  Original.Note = "magnets";
  const std::string Bytes = SavePuzzleBytes(Original);
  // The block is 22 bytes: 4 for the int, 4 for the string's count and 14 for seven UTF-16 units.
  const std::string Block = TBytes().Int(4242).Str("magnets");
  ASSERT_EQ(Bytes.substr(Bytes.size() - Block.size()), Block);

  TBlockPuzzle Loaded;
  size_t Position = 0;
  ASSERT_TRUE(LoadPuzzleBytes(Loaded, Bytes, &Position));
  EXPECT_EQ(Position, Bytes.size());
  // The hook must start right at the block. If the common fields were read one byte too far or too
  // short, Extra and Note would be read from the wrong place.
  EXPECT_EQ(Loaded.HookPosition, Bytes.size() - Block.size());
  EXPECT_EQ(Loaded.Header.ClassString, "TBlockPuzzle");
  EXPECT_EQ(Loaded.Extra, 4242);
  EXPECT_EQ(Loaded.Note, "magnets");
  ExpectSameParts(Original, Loaded);
}

TEST(StreamRoundTrip, HeaderReaderStopsAfterTheHeader) {
  const auto Original = MakeWellUsedCube();
  const std::string Bytes = SavePuzzleBytes(*Original);
  TPuzzle Loaded;
  TMemoryStream Stream(Bytes);
  ASSERT_TRUE(TStreamReadWrite(Stream).PuzzleLoadHeaderFromStream(Loaded));
  TPuzzleHeader Expected = Original->Header;
  Expected.ClassString = "TPuzzle";
  EXPECT_TRUE(Loaded.Header == Expected);
  EXPECT_TRUE(Loaded.FParts.empty());
  // Writes the same header by hand just to learn its length, which depends on the texts. The order
  // must match the stream, with ClassString third.
  TMemoryStream HeaderOnly;
  TStreamReadWrite Writer(HeaderOnly);
  Writer.WriteInt(24);
  for (const std::string* S : {&Expected.Name, &Expected.Aliases, &Expected.ClassString, &Expected.MenuString,
                               &Expected.Inventor, &Expected.Programmer, &Expected.Added, &Expected.Link,
                               &Expected.FileName})
    Writer.WriteString(*S);
  // The reader must stop at the last header byte, with the parts still unread.
  EXPECT_EQ(Stream.Position(), HeaderOnly.Size());
}

TEST(StreamRoundTrip, AnotherVersionClearsTheHeaderAndReadsNothingMore) {
  std::string Bytes = SavePuzzleBytes(*MakeCube(2));
  // The version is a little-endian int, so changing the first byte turns 24 into 23 and leaves the
  // other three at zero.
  Bytes[0] = 23;
  for (bool HeaderOnly : {true, false}) {
    TPuzzle Loaded;
    // Old values are put in first, so the test shows that the header is cleared and not merely
    // left untouched.
    Loaded.Header.Name = "was here";
    Loaded.Header.FileName = "old.xml";
    TMemoryStream Stream(Bytes);
    TStreamReadWrite Reader(Stream);
    // Another version is reported by returning false and not by an exception; both entry points
    // must behave alike.
    EXPECT_FALSE(HeaderOnly ? Reader.PuzzleLoadHeaderFromStream(Loaded) : Reader.PuzzleLoadFromStream(Loaded));
    EXPECT_TRUE(Loaded.Header == TPuzzleHeader());
    EXPECT_TRUE(Loaded.FParts.empty());
    // Just the 4-byte version has been read, so nothing after it is interpreted in this layout.
    EXPECT_EQ(Stream.Position(), 4u);
  }
}

}  // namespace
