/*
 * Turns a puzzle, or a library's list of entries, into a flat run of bytes and back. Save and load
 * methods come in pairs that pass through the same fields in the same order with no tags in
 * between, so a field changed in one has to change in the other. Larger records are built from the
 * primitive reads and writes, which share the one position of the memory stream. A version number
 * comes first: another release's number makes the load return false, while bytes that cannot be
 * right throw EQuorvexError. Counts are tested against the bytes left before memory is set aside
 * for them.
 */
#include "files/uStreamReadWrite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "files/uFileAccess.h"
#include "files/uLibrary.h"
#include "files/uTags.h"
#include "files/uTexture.h"
#include "geometry/uErrors.h"
#include "model/uAxis.h"
#include "model/uFace.h"
#include "model/uLayer.h"
#include "model/uMacro.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSolvedState.h"
#include "model/uTurn.h"

static_assert(std::endian::native == std::endian::little, "the stream copies little-endian values as they are");
// WriteString and ReadString copy UTF-16 text as raw bytes and count two bytes to a unit.
static_assert(sizeof(char16_t) == 2);

namespace {

// The least bytes each record can take, so that a count can be refused before anything is
// allocated for it. A String takes at least its byte count.
constexpr size_t kIntBytes = 4;
constexpr size_t kRealBytes = 10;
constexpr size_t kStringMinBytes = kIntBytes;
constexpr size_t kVectorBytes = 3 * kRealBytes;
// Vertex count, face count and the visible flag: an empty part takes 4 + 4 + 1 = 9 bytes. These
// minimums follow the save methods, and one larger than the real record would make ReadCount
// refuse good streams.
constexpr size_t kPartMinBytes = kIntBytes + kIntBytes + 1;
constexpr size_t kFaceMinBytes = kIntBytes + 1 + kIntBytes + kIntBytes;
constexpr size_t kCornerBytes = kIntBytes + 1;
constexpr size_t kAxisMinBytes = 2 * kVectorBytes + kIntBytes + kIntBytes + kIntBytes + kIntBytes;
// The six reals are both distances, the turning angle, the angle and its two limits; the ints are
// the stop count and the connected layer. Without stops that makes 60 + 1 + 8 = 69 bytes.
constexpr size_t kLayerMinBytes = 6 * kRealBytes + 1 + kIntBytes + kIntBytes;
constexpr size_t kMacroMinBytes = 3 * kStringMinBytes;
constexpr size_t kTextureMinBytes = 2 * kStringMinBytes;
// Type, axis and flag count. The angle or distance is left out of the minimum because some turn
// types store neither.
constexpr size_t kTurnMinBytes = 3 * kIntBytes;
constexpr size_t kSolvedStateMinBytes = kIntBytes;
constexpr size_t kFacePropertiesBytes = 2 * kVectorBytes + kIntBytes;
// Ten strings (class, name, aliases, menu string, file name, inventor, programmer, added, link,
// joined tags), the file age and the file size: at least 40 + 10 + 4 = 54 bytes.
constexpr size_t kLibraryItemMinBytes = 10 * kStringMinBytes + kRealBytes + kIntBytes;

// The cache reader takes a version above this for damage rather than another release's cache.
constexpr int32_t kHighestPlausibleVersion = 1000;

[[noreturn]] void Fail() { throw EQuorvexError(kReadFromStreamError); }

// One unit in UTF-16 and three bytes in UTF-8, so it needs no surrogate pair in either direction.
constexpr char16_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence that starts at S[i] and is well formed (no overlong form, no
// surrogate, nothing above U+10FFFF), with its code point; 0 when it is not.
size_t DecodeUtf8(std::string_view S, size_t i, char32_t& Code) {
  const auto Byte = [&S](size_t k) { return static_cast<unsigned char>(S[k]); };
  const unsigned char Lead = Byte(i);
  size_t Length;
  // The smallest code point that needs this length. The bytes C0 80 decode to 0, which is below
  // 0x80, and so are refused as an overlong form.
  char32_t Min;
  if (Lead < 0x80) {
    Code = Lead;
    return 1;
  } else if ((Lead & 0xE0) == 0xC0) {
    Length = 2, Code = Lead & 0x1F, Min = 0x80;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, Code = Lead & 0x0F, Min = 0x800;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, Code = Lead & 0x07, Min = 0x10000;
  } else {
    // A continuation byte (80 to BF) or F8 and above cannot start a sequence.
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + Length > S.size()) return 0;
  for (size_t k = 1; k < Length; ++k) {
    if ((Byte(i + k) & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (Byte(i + k) & 0x3F);
  }
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return Length;
}

// Expects a code point that is no surrogate and at most 0x10FFFF, which the caller ensures. For
// example 0x20AC takes the third branch and gives E2 82 AC.
void AppendUtf8(std::string& Out, char32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// The puzzle takes a new mark only at the current length of its undo history (AddMark), so the
// stored marks are set while the history is put back turn by turn. AddMark drops the marks at
// or above the new one; the marks are first reduced the same way, to the strictly ascending
// list that any history of AddMark calls leaves. A mark beyond the history names no point of it
// and would be dropped at its next use: it is left out.
void RestoreMarks(TPuzzle& Puzzle, const std::vector<int32_t>& Stored) {
  // With a history of 6 turns and stored marks 2, 5, 3, the 3 removes the 5 and the list becomes
  // 2, 3. Two turns are then put back and marked, a third is put back and marked, and the last
  // three follow without a mark.
  std::vector<int32_t> Marks;
  const auto HistoryLength = static_cast<int64_t>(Puzzle.UndoStack.size());
  for (int32_t Mark : Stored) {
    // A mark equal to the length is kept: it stands after the last turn.
    if (Mark < 0 || Mark > HistoryLength) continue;
    while (!Marks.empty() && Marks.back() >= Mark) Marks.pop_back();
    Marks.push_back(Mark);
  }
  if (Marks.empty()) return;
  std::vector<std::unique_ptr<TTurn>> History = std::move(Puzzle.UndoStack);
  // A moved-from vector has no promised content, so it is emptied explicitly before its size is
  // used as the current history length.
  Puzzle.UndoStack.clear();
  auto Next = History.begin();
  // The marks ascend and none exceeds the history length, so Next only moves forward and is not
  // read past the end.
  for (int32_t Mark : Marks) {
    while (static_cast<int32_t>(Puzzle.UndoStack.size()) < Mark) Puzzle.UndoStack.push_back(std::move(*Next++));
    Puzzle.AddMark();
  }
  // The turns after the last mark go back too; without this step they would be lost with the local
  // vector.
  std::move(Next, History.end(), std::back_inserter(Puzzle.UndoStack));
}

}  // namespace

std::u16string Utf8ToUtf16Replacing(std::string_view S) {
  std::u16string Out;
  // Enough for the whole result: each byte yields at most one unit, and a four-byte sequence
  // yields two.
  Out.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    char32_t Code;
    const size_t Length = DecodeUtf8(S, i, Code);
    if (Length == 0) {
      Out += kReplacement;
      // Skips a single byte, so that decoding picks up again at the next possible start. E2 82 41
      // gives two replacement characters and then "A".
      ++i;
      continue;
    }
    i += Length;
    if (Code < 0x10000) {
      Out += static_cast<char16_t>(Code);
    } else {
      // U+1F600 leaves 0xF600; its upper ten bits (0x3D) give D83D and its lower ten (0x200) give
      // DE00.
      Code -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (Code >> 10));
      Out += static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
    }
  }
  return Out;
}

std::string Utf16ToUtf8Replacing(std::u16string_view S) {
  std::string Out;
  // Only a starting size: a single unit can take up to three bytes.
  Out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t C = S[i];
    if (IsHighSurrogate(C) && i + 1 < S.size() && IsLowSurrogate(S[i + 1])) {
      // The inverse of the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step of i passes over the low half.
      AppendUtf8(Out, 0x10000 + ((static_cast<char32_t>(C) - 0xD800) << 10) + (S[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(C) || IsLowSurrogate(C)) {
      // A surrogate without its partner has no valid UTF-8 form, so such text does not come back
      // unit for unit.
      AppendUtf8(Out, kReplacement);
    } else {
      AppendUtf8(Out, C);
    }
  }
  return Out;
}

// --- TMemoryStream ---

void TMemoryStream::Read(void* Data, size_t Count) {
  // Take checks the length first, so a stream that is too short throws before Data is touched.
  std::memcpy(Data, Take(Count).data(), Count);
}

// Returns a view into FBytes instead of a copy; it holds only while those bytes are neither
// replaced nor reallocated. The position does not move when the request fails.
std::string_view TMemoryStream::Take(size_t Count) {
  if (Count > Remaining()) Fail();
  const std::string_view Result(FBytes.data() + FPosition, Count);
  FPosition += Count;
  return Result;
}

// Reads into a local buffer first, so after a failure the stream still has its old bytes and
// position. Error may be null; otherwise it receives the reason, 0 on success.
bool TMemoryStream::LoadFromFile(const std::string& FileName, int* Error) {
  std::string Bytes;
  const int Reason = ReadWholeFile(FileName, Bytes);
  if (Error) *Error = Reason;
  if (Reason) return false;
  FBytes = std::move(Bytes);
  FPosition = 0;
  return true;
}

// Writes the whole of FBytes, wherever the read position stands.
bool TMemoryStream::SaveToFile(const std::string& FileName, int* Error) const {
  const int Reason = ReplaceFile(FileName, FBytes);
  if (Error) *Error = Reason;
  return Reason == 0;
}

// --- Primitive fields ---

// Every step down to the smallest one that derives stops (1e-4) can be read once; the rest of
// the budget grows with the stream, as the stored stops do.
constexpr size_t kDerivedStopAllowance = 65536;
// A full circle in steps of 1e-4 is about 62832 stops, which fits the allowance of 65536.
constexpr TReal kSmallestStopStep = 1e-4L;

// The budget is set once from the stream's size at this moment, so a stream meant for reading
// should hold its bytes before the reader is made. A stream of 1000000 bytes adds 100000 stops.
TStreamReadWrite::TStreamReadWrite(TMemoryStream& Stream)
    : FStream(Stream), FDerivedStopBudget(kDerivedStopAllowance + Stream.Size() / kRealBytes) {}

void TStreamReadWrite::WriteInt(int32_t Value) { FStream.Write(&Value, sizeof(Value)); }

int32_t TStreamReadWrite::ReadInt() {
  int32_t Value;
  FStream.Read(&Value, sizeof(Value));
  return Value;
}

void TStreamReadWrite::WriteByte(uint8_t Value) { FStream.Write(&Value, 1); }

uint8_t TStreamReadWrite::ReadByte() {
  uint8_t Value;
  FStream.Read(&Value, 1);
  return Value;
}

// The x87 extended format is exactly the stored layout: significand in bytes 0-7, sign and
// exponent in bytes 8-9; the rest of the long double's storage is padding.
void TStreamReadWrite::WriteReal(TReal Value) { FStream.Write(&Value, kRealBytes); }

// Infinities and NaN come back like other values. SpendDerivedStops tests the turning angle for
// them, and LibraryLoadFromStream the file age.
TReal TStreamReadWrite::ReadReal() {
  TReal Value = 0;
  FStream.Read(&Value, kRealBytes);
  return Value;
}

void TStreamReadWrite::WriteString(std::string_view Value) {
  const std::u16string Text = Utf8ToUtf16Replacing(Value);
  // The prefix counts bytes, not units, so the limit is half the int32 range: 1073741823 units
  // still give 2147483646 bytes. "AB" is stored as 4 followed by 41 00 42 00.
  if (Text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
    throw EQuorvexError("String too long for the stream");
  WriteInt(static_cast<int32_t>(Text.size() * 2));
  FStream.Write(Text.data(), Text.size() * 2);
}

std::string TStreamReadWrite::ReadString() {
  const int32_t Count = ReadInt();
  // A negative count is read as an empty string, unlike in ReadCount, where it is an error.
  // Returning here also keeps it out of the cast to size_t.
  if (Count <= 0) return {};
  const std::string_view Bytes = FStream.Take(static_cast<size_t>(Count));
  // An odd count loses its last byte, but Take has consumed it, so the next field still starts in
  // the right place.
  std::u16string Text(Bytes.size() / 2, u'\0');
  // Copied instead of read through a char16_t pointer, because the bytes can start at an odd
  // address.
  std::memcpy(Text.data(), Bytes.data(), Text.size() * 2);
  return Utf16ToUtf8Replacing(Text);
}

void TStreamReadWrite::WriteVector(const TVector& V) {
  for (TReal x : V.FData) WriteReal(x);
}

TVector TStreamReadWrite::ReadVector() {
  TVector V;
  for (TReal& x : V.FData) x = ReadReal();
  return V;
}

int32_t TStreamReadWrite::ReadCount(size_t MinRecordBytes) {
  const int32_t Count = ReadInt();
  if (Count < 0) Fail();
  // Divides instead of multiplying, so a huge count cannot overflow the test. With 130 bytes left,
  // at most 10 faces of 13 bytes are accepted. Passing the test does not promise that the records
  // fit, as they may be longer than the minimum; the reads themselves then throw.
  if (MinRecordBytes > 0 && static_cast<size_t>(Count) > FStream.Remaining() / MinRecordBytes) Fail();
  return Count;
}

// --- Parts and faces ---

void TStreamReadWrite::PartSaveToStream(const TPart& Part) {
  WriteInt(static_cast<int32_t>(Part.Vertices().size()));
  for (const TVector& V : Part.Vertices()) WriteVector(V);
  WriteInt(Part.GetFaceCount());
  for (const auto& Face : Part.Faces()) FaceSaveToStream(*Face);
  WriteBool(Part.Visible());
}

void TStreamReadWrite::PartLoadFromStream(TPart& Part) {
  const int32_t VertexCount = ReadCount(kVectorBytes);
  Part.Vertices().reserve(Part.Vertices().size() + VertexCount);
  // The vertices have to be in place before the faces are read, since FaceLoadFromStream checks
  // its corners against the part's vertex list.
  for (int32_t i = 0; i < VertexCount; ++i) Part.Vertices().push_back(ReadVector());
  const int32_t FaceCount = ReadCount(kFaceMinBytes);
  for (int32_t i = 0; i < FaceCount; ++i) FaceLoadFromStream(*Part.NewFace());
  Part.SetVisible(ReadBool());
}

void TStreamReadWrite::FaceSaveToStream(const TFace& Face) {
  WriteInt(Face.Color);
  WriteBool(Face.IsStickerVisible);
  WriteInt(Face.GetVertexCount());
  for (const TVertex& Corner : Face.Vertices()) WriteInt(Corner.Index);
  // The flags follow as a block after all the indexes, which is why the loader goes over the ring
  // twice.
  for (const TVertex& Corner : Face.Vertices()) WriteBool(Corner.SegmentVisible);
  WriteInt(Face.TextureId);
}

void TStreamReadWrite::FaceLoadFromStream(TFace& Face) {
  Face.Color = ReadInt();
  Face.IsStickerVisible = ReadBool();
  const int32_t CornerCount = ReadCount(kCornerBytes);
  const auto VertexCount = static_cast<int64_t>(Face.PartVertices()->size());
  // The ring is taken as stored, repeats included, so that a face reads back exactly as it was
  // written; every corner must name a vertex, since the geometry indexes the list with it.
  std::vector<TVertex> Ring(CornerCount);
  for (TVertex& Corner : Ring) {
    Corner.Index = ReadInt();
    // With 8 vertices, indexes 0 to 7 pass.
    if (Corner.Index < 0 || Corner.Index >= VertexCount) Fail();
  }
  for (TVertex& Corner : Ring) Corner.SegmentVisible = ReadBool();
  Face.SetVertices(Ring);
  Face.TextureId = ReadInt();
}

// --- Axes and layers ---

void TStreamReadWrite::AxisSaveToStream(const TAxis& Axis) {
  WriteVector(Axis.Line.BaseVector);
  WriteVector(Axis.Line.NormVector);
  WriteInt(static_cast<int32_t>(Axis.Layers.size()));
  for (const auto& Layer : Axis.Layers) LayerSaveToStream(*Layer);
  WriteInt(Axis.TurnAxesWithLayer);
  WriteInt(Axis.TurnAxesWithPartNo);
  WriteInt(static_cast<int32_t>(Axis.ConnectedLayers.size()));
  for (const auto& Group : Axis.ConnectedLayers) {
    WriteInt(static_cast<int32_t>(Group.size()));
    for (int32_t Layer : Group) WriteInt(Layer);
  }
}

void TStreamReadWrite::AxisLoadFromStream(TAxis& Axis) {
  Axis.Line.BaseVector = ReadVector();
  Axis.Line.NormVector = ReadVector();
  const int32_t LayerCount = ReadCount(kLayerMinBytes);
  for (int32_t i = 0; i < LayerCount; ++i) {
    // The zero distances are placeholders that LayerLoadFromStream overwrites.
    auto Layer = std::make_unique<TLayer>(0, 0);
    LayerLoadFromStream(*Layer);
    Axis.Layers.push_back(std::move(Layer));
  }
  Axis.TurnAxesWithLayer = ReadInt();
  Axis.TurnAxesWithPartNo = ReadInt();
  // An empty group still stores its own count, so four bytes is the least a group can take.
  const int32_t GroupCount = ReadCount(kIntBytes);
  for (int32_t g = 0; g < GroupCount; ++g) {
    std::vector<int32_t> Group(ReadCount(kIntBytes));
    for (int32_t& Layer : Group) Layer = ReadInt();
    Axis.ConnectedLayers.push_back(std::move(Group));
  }
}

void TStreamReadWrite::LayerSaveToStream(const TLayer& Layer) {
  WriteReal(Layer.DistanceFrom);
  WriteReal(Layer.DistanceTo);
  WriteReal(Layer.TurningAngle());
  WriteBool(Layer.Fixed);
  WriteReal(Layer.Angle);
  WriteInt(static_cast<int32_t>(Layer.AvailableAngles.size()));
  for (TReal Stop : Layer.AvailableAngles) WriteReal(Stop);
  WriteInt(Layer.ConnectedLayer);
  WriteReal(Layer.MinAngle);
  WriteReal(Layer.MaxAngle);
}

void TStreamReadWrite::LayerLoadFromStream(TLayer& Layer) {
  Layer.DistanceFrom = ReadReal();
  Layer.DistanceTo = ReadReal();
  // The setter keeps the step; what it derives (the layer unfixed, the stops) is overwritten by
  // the fields stored after it.
  const TReal TurningAngle = ReadReal();
  // Charged before the setter runs, so a step with too many stops throws before the setter builds
  // them.
  SpendDerivedStops(TurningAngle);
  Layer.SetTurningAngle(TurningAngle);
  Layer.Fixed = ReadBool();
  Layer.Angle = ReadReal();
  const int32_t StopCount = ReadCount(kRealBytes);
  // The list takes the stored length and each entry is then overwritten, so no derived stop is
  // left.
  Layer.AvailableAngles.resize(StopCount);
  for (TReal& Stop : Layer.AvailableAngles) Stop = ReadReal();
  Layer.ConnectedLayer = ReadInt();
  Layer.MinAngle = ReadReal();
  Layer.MaxAngle = ReadReal();
}

// Limits the work a small stream can cause, since ten bytes of turning angle can ask for tens of
// thousands of stops. The negated comparison in the test also catches NaN, which compares false
// with everything.
void TStreamReadWrite::SpendDerivedStops(TReal TurningAngle) {
  // Negative, tiny and non-finite steps derive no stops.
  if (!(TurningAngle >= kSmallestStopStep) || !std::isfinite(TurningAngle)) return;
  // The number of steps in a full turn: a step of a quarter turn counts as 4.
  const TReal Stops = std::nearbyint(2 * kPi / TurningAngle);
  if (Stops > static_cast<TReal>(FDerivedStopBudget)) Fail();
  // The budget is shared by the layers this reader loads. One step of 1e-4 leaves 2704 of the
  // fixed allowance, so a second is refused unless the stream's size has added enough.
  FDerivedStopBudget -= static_cast<size_t>(Stops);
}

// --- Macros, textures, turns, solved states ---

void TStreamReadWrite::MacroSaveToStream(const TMacro& Macro) {
  WriteString(Macro.Name);
  WriteString(Macro.Description);
  WriteString(Macro.Sequence);
}

void TStreamReadWrite::MacroLoadFromStream(TMacro& Macro) {
  Macro.Name = ReadString();
  Macro.Description = ReadString();
  Macro.Sequence = ReadString();
}

void TStreamReadWrite::TextureSaveToStream(const TTexture& Texture) {
  WriteString(Texture.Name);
  WriteString(Texture.FileName);
}

void TStreamReadWrite::TextureLoadFromStream(TTexture& Texture) {
  Texture.Name = ReadString();
  Texture.FileName = ReadString();
}

void TStreamReadWrite::TurnSaveToStream(const TTurn& Turn) {
  WriteInt(Turn.typ);
  WriteInt(Turn.AxisNo);
  WriteInt(static_cast<int32_t>(Turn.Layers.size()));
  for (bool Flag : Turn.Layers) WriteBool(Flag);
  // The type decides whether a real follows, and which one; a type other than these two ends after
  // the flags.
  if (Turn.typ == ttyLayerTurn) WriteReal(Turn.Angle);
  if (Turn.typ == ttyPartsMove) WriteReal(Turn.Distance);
}

void TStreamReadWrite::TurnLoadFromStream(TTurn& Turn) {
  const int32_t Type = ReadInt();
  // Checked before the cast, because the type also decides how many bytes belong to this turn.
  if (Type < ttyNone || Type > ttyPartsMove) Fail();
  Turn.typ = static_cast<TTurningType>(Type);
  Turn.AxisNo = ReadInt();
  // Each flag takes one byte.
  const int32_t FlagCount = ReadCount(1);
  Turn.Layers.resize(FlagCount);
  for (int32_t i = 0; i < FlagCount; ++i) Turn.Layers[i] = ReadBool();
  if (Turn.typ == ttyLayerTurn) Turn.Angle = ReadReal();
  if (Turn.typ == ttyPartsMove) Turn.Distance = ReadReal();
}

void TStreamReadWrite::SolvedStateSaveToStream(const TSolvedState& State) {
  WriteInt(static_cast<int32_t>(State.FacesProperties.size()));
  for (const auto& Properties : State.FacesProperties) FacePropertiesSaveToStream(*Properties);
}

void TStreamReadWrite::SolvedStateLoadFromStream(TSolvedState& State) {
  const int32_t Count = ReadCount(kFacePropertiesBytes);
  State.FacesProperties.reserve(State.FacesProperties.size() + Count);
  for (int32_t i = 0; i < Count; ++i) {
    auto Properties = std::make_unique<TFaceProperties>();
    FacePropertiesLoadFromStream(*Properties);
    State.FacesProperties.push_back(std::move(Properties));
  }
}

void TStreamReadWrite::FacePropertiesSaveToStream(const TFaceProperties& Properties) {
  WriteVector(Properties.vc);
  WriteVector(Properties.vn);
  WriteInt(Properties.ColorIndex);
}

void TStreamReadWrite::FacePropertiesLoadFromStream(TFaceProperties& Properties) {
  Properties.vc = ReadVector();
  Properties.vn = ReadVector();
  Properties.ColorIndex = ReadInt();
}

// --- The puzzle stream ---

namespace {

template <class T, class TWrite>
void WriteList(TStreamReadWrite& Stream, const std::vector<std::unique_ptr<T>>& List, TWrite Write) {
  Stream.WriteInt(static_cast<int32_t>(List.size()));
  // Write is a pointer to one of the save methods. Each entry is dereferenced, so the list may not
  // hold null pointers.
  for (const auto& Item : List) (Stream.*Write)(*Item);
}

// Appends Count records read by Read, after checking that they can fit.
template <class T, class TRead>
void ReadList(TStreamReadWrite& Stream, std::vector<std::unique_ptr<T>>& List, size_t MinRecordBytes, TRead Read) {
  const int32_t Count = Stream.ReadCount(MinRecordBytes);
  List.reserve(List.size() + Count);
  for (int32_t i = 0; i < Count; ++i) {
    auto Item = std::make_unique<T>();
    (Stream.*Read)(*Item);
    // An item joins the list after it has been read completely; if Read throws, the half-filled
    // item is destroyed and the earlier ones stay.
    List.push_back(std::move(Item));
  }
}

}  // namespace

void TStreamReadWrite::PuzzleSaveToStream(TPuzzle& Puzzle) {
  const TPuzzleHeader& Header = Puzzle.Header;
  WriteInt(kStreamFormatVersion);
  for (const std::string* Text : {&Header.Name, &Header.Aliases}) WriteString(*Text);
  // The class name comes from the object itself, not from Header.ClassString. It has to be third,
  // between the aliases and the menu string, where the header loader expects it.
  WriteString(Puzzle.ClassName());
  for (const std::string* Text : {&Header.MenuString, &Header.Inventor, &Header.Programmer, &Header.Added,
                                  &Header.Link, &Header.FileName})
    WriteString(*Text);
  WriteList(*this, Puzzle.FParts, &TStreamReadWrite::PartSaveToStream);
  WriteList(*this, Puzzle.FAxes, &TStreamReadWrite::AxisSaveToStream);
  WriteList(*this, Puzzle.Macros, &TStreamReadWrite::MacroSaveToStream);
  WriteList(*this, Puzzle.FTextures, &TStreamReadWrite::TextureSaveToStream);
  WriteInt(Puzzle.CheckSolvedProc());
  WriteInt(Puzzle.SolvedStates().UniquePlanes);
  WriteList(*this, Puzzle.SolvedStates().SolvedStates(), &TStreamReadWrite::SolvedStateSaveToStream);
  WriteList(*this, Puzzle.UndoStack, &TStreamReadWrite::TurnSaveToStream);
  WriteList(*this, Puzzle.RedoStack, &TStreamReadWrite::TurnSaveToStream);
  WriteInt(static_cast<int32_t>(Puzzle.Marks().size()));
  for (int32_t Mark : Puzzle.Marks()) WriteInt(Mark);
  WriteInt(Puzzle.TimerValue);
  WriteInt(Puzzle.MovesValue);
  // The hook gets the writer after the common fields, at the same point where PuzzleLoadFromStream
  // calls its counterpart, so whatever one writes the other must read.
  Puzzle.AfterSaveToStreamEvent(*this);
}

bool TStreamReadWrite::PuzzleLoadHeaderFromStream(TPuzzle& Puzzle) {
  Puzzle.ClearHeader();
  // On another version nothing but these four bytes has been consumed, yet the header has already
  // been cleared.
  if (ReadInt() != kStreamFormatVersion) return false;
  TPuzzleHeader& Header = Puzzle.Header;
  // The class string is stored without being compared with the puzzle's own class, so matching the
  // two is left to the caller.
  for (std::string* Text : {&Header.Name, &Header.Aliases, &Header.ClassString, &Header.MenuString,
                            &Header.Inventor, &Header.Programmer, &Header.Added, &Header.Link, &Header.FileName})
    *Text = ReadString();
  return true;
}

// Returns false for another format version and throws on damaged data. An exception part way
// leaves the puzzle with whatever was read up to then, so the caller should not go on using it.
bool TStreamReadWrite::PuzzleLoadFromStream(TPuzzle& Puzzle) {
  if (!PuzzleLoadHeaderFromStream(Puzzle)) return false;
  ReadList(*this, Puzzle.FParts, kPartMinBytes, &TStreamReadWrite::PartLoadFromStream);
  ReadList(*this, Puzzle.FAxes, kAxisMinBytes, &TStreamReadWrite::AxisLoadFromStream);
  ReadList(*this, Puzzle.Macros, kMacroMinBytes, &TStreamReadWrite::MacroLoadFromStream);
  // ReadList appends, so textures already held would otherwise stay in front of the stored ones.
  Puzzle.FTextures.clear();
  ReadList(*this, Puzzle.FTextures, kTextureMinBytes, &TStreamReadWrite::TextureLoadFromStream);
  const int32_t Rule = ReadInt();
  if (Rule < 0 || Rule >= kCheckSolvedProcCount) Fail();
  Puzzle.SetCheckSolvedProc(static_cast<TCheckSolvedProc>(Rule));
  Puzzle.SolvedStates().UniquePlanes = ReadInt();
  ReadList(*this, Puzzle.SolvedStates().SolvedStates(), kSolvedStateMinBytes,
           &TStreamReadWrite::SolvedStateLoadFromStream);
  ReadList(*this, Puzzle.UndoStack, kTurnMinBytes, &TStreamReadWrite::TurnLoadFromStream);
  ReadList(*this, Puzzle.RedoStack, kTurnMinBytes, &TStreamReadWrite::TurnLoadFromStream);
  std::vector<int32_t> Marks(ReadCount(kIntBytes));
  for (int32_t& Mark : Marks) Mark = ReadInt();
  // Has to come after the undo history has been read, because the marks are positions in it.
  RestoreMarks(Puzzle, Marks);
  Puzzle.TimerValue = ReadInt();
  Puzzle.MovesValue = ReadInt();
  Puzzle.PositionsInvalidate();
  Puzzle.AfterLoadFromStreamEvent(*this);
  return true;
}

// --- The library cache ---

void TStreamReadWrite::LibrarySaveToStream(const TLibrary& Library) {
  WriteInt(kLibraryCacheVersion);
  WriteInt(Library.Count());
  for (int32_t i = 0; i < Library.Count(); ++i) {
    const TLibraryItem& Item = *Library.Get(i);
    WriteString(Item.ClassName());
    for (const std::string* Text : {&Item.Name, &Item.Aliases, &Item.MenuString, &Item.FileName}) WriteString(*Text);
    // The age widens to the stored ten-byte form without loss, so the cast back in the loader
    // gives the same double.
    WriteReal(Item.FileAge);
    WriteInt(Item.FileSize);
    for (const std::string* Text : {&Item.Inventor, &Item.Programmer, &Item.Added, &Item.Link}) WriteString(*Text);
    WriteString(TTags::Join(Item.Tags));
  }
}

// False means an intact cache of another version, an exception a damaged one. Entries are added as
// they are read, so after an exception the library holds those that came before the fault.
bool TStreamReadWrite::LibraryLoadFromStream(TLibrary& Library) {
  const int32_t Version = ReadInt();
  if (Version != kLibraryCacheVersion) {
    // Versions count up by one with each change of the format: a value far above ours, or not
    // positive, was never written as a version and means a damaged file.
    if (Version < 1 || Version > kHighestPlausibleVersion) Fail();
    return false;
  }
  const int32_t Count = ReadCount(kLibraryItemMinBytes);
  for (int32_t i = 0; i < Count; ++i) {
    auto Item = std::make_unique<TLibraryItem>();
    // The stream holds the name of the class, so the class itself is looked up again on each load.
    Item->PuzzleClass = &TLibrary::GetPuzzleClassByName(ReadString());
    for (std::string* Text : {&Item->Name, &Item->Aliases, &Item->MenuString, &Item->FileName}) *Text = ReadString();
    Item->FileAge = static_cast<double>(ReadReal());
    Item->FileSize = ReadInt();
    // Tested after the narrowing to double, so a stored value too large for a double, which
    // becomes infinite, is refused as well.
    if (!std::isfinite(Item->FileAge) || Item->FileSize < 0) Fail();
    for (std::string* Text : {&Item->Inventor, &Item->Programmer, &Item->Added, &Item->Link}) *Text = ReadString();
    Item->Tags = TTags::Split(ReadString());
    Library.Add(std::move(Item));
  }
  // The writer puts nothing after the last entry.
  if (FStream.Remaining() != 0) Fail();
  return true;
}
