// The binary puzzle stream: saved puzzle states (".cub" files) and the library cache. Every
// field follows the previous one directly, little-endian, without padding or checksum: Int32,
// Byte (Booleans 0 or 1), Real (the 10 bytes of an 80-bit extended value), String (an Int32 byte
// count and UTF-16LE text) and lists (an Int32 count and the records). Saved states open with
// the format version kStreamFormatVersion, the library cache with kLibraryCacheVersion.
//
// TMemoryStream is the byte buffer a stream is written to and read from; the caller owns it.
// TStreamReadWrite holds a reference to one TMemoryStream and has a reader and a writer for
// every record. The stream is untrusted input: every read is checked against the bytes left,
// and a count is checked against the least space its records can take before anything is
// allocated for it, so a damaged or hostile stream fails with "Read from stream error" instead
// of crashing, hanging or allocating without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/uReal.h"
#include "geometry/uVector.h"

class TAxis;
class TFace;
class TFaceProperties;
class TLayer;
class TLibrary;
class TMacro;
class TPart;
class TPuzzle;
class TSolvedState;
class TTexture;
class TTurn;

inline constexpr int32_t kStreamFormatVersion = 24;
// The library cache counts its own versions on from the stream's: 25 added the tags. A cache of
// any other version is read as none, so an older program's cache is rebuilt, never misread.
inline constexpr int32_t kLibraryCacheVersion = 25;
inline constexpr const char* kReadFromStreamError = "Read from stream error";

// A growable byte buffer with a read position. Writes append at the end; reads consume from
// the position and never run past the end.
class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string Bytes) : FBytes(std::move(Bytes)) {}

  const std::string& Bytes() const { return FBytes; }
  size_t Size() const { return FBytes.size(); }
  size_t Position() const { return FPosition; }
  size_t Remaining() const { return FBytes.size() - FPosition; }
  // Clamped to the size.
  void Seek(size_t Position) { FPosition = Position < FBytes.size() ? Position : FBytes.size(); }
  void Write(const void* Data, size_t Count) { FBytes.append(static_cast<const char*>(Data), Count); }
  // Copies Count bytes from the position and advances; fewer left raises "Read from stream error".
  void Read(void* Data, size_t Count);
  // The next Count bytes, checked like Read, consumed.
  std::string_view Take(size_t Count);

  // Replaces the contents with the file's bytes and rewinds; false when it cannot be read, with
  // the reason in *Error when given (ReadWholeFile's).
  bool LoadFromFile(const std::string& FileName, int* Error = nullptr);
  // Replaces the file with the whole buffer through ReplaceFile, so a crash never leaves half a
  // file. False when that fails (the target is then untouched), with the reason in *Error.
  bool SaveToFile(const std::string& FileName, int* Error = nullptr) const;

 private:
  std::string FBytes;
  size_t FPosition = 0;
};

class TStreamReadWrite {
 public:
  // The stream stays owned by the caller and must outlive this object.
  explicit TStreamReadWrite(TMemoryStream& Stream);

  // --- Primitive fields ---
  void WriteInt(int32_t Value);
  int32_t ReadInt();
  void WriteByte(uint8_t Value);
  uint8_t ReadByte();
  void WriteBool(bool Value) { WriteByte(Value ? 1 : 0); }
  // Any non-zero byte is true.
  bool ReadBool() { return ReadByte() != 0; }
  void WriteReal(TReal Value);
  TReal ReadReal();
  // UTF-8 in, UTF-16LE out; invalid UTF-8 is written as U+FFFD.
  void WriteString(std::string_view Value);
  // A zero or negative byte count is the empty string; an odd count drops the last byte, which
  // cannot complete a UTF-16 code unit; unpaired surrogates read as U+FFFD.
  std::string ReadString();
  void WriteVector(const TVector& V);
  TVector ReadVector();
  // A list count whose records, at MinRecordBytes each at the least, fit in the bytes left;
  // a negative count or one that cannot fit raises "Read from stream error".
  int32_t ReadCount(size_t MinRecordBytes);

  // --- Records ---
  void PartSaveToStream(const TPart& Part);
  // Appends the stored vertices and faces to Part.
  void PartLoadFromStream(TPart& Part);
  void FaceSaveToStream(const TFace& Face);
  // Fills a face of a part whose vertices have been read; a corner naming no vertex fails.
  void FaceLoadFromStream(TFace& Face);
  void AxisSaveToStream(const TAxis& Axis);
  void AxisLoadFromStream(TAxis& Axis);
  void LayerSaveToStream(const TLayer& Layer);
  void LayerLoadFromStream(TLayer& Layer);
  void MacroSaveToStream(const TMacro& Macro);
  void MacroLoadFromStream(TMacro& Macro);
  // Name and file name only: the image is loaded again from its file after the read.
  void TextureSaveToStream(const TTexture& Texture);
  void TextureLoadFromStream(TTexture& Texture);
  void TurnSaveToStream(const TTurn& Turn);
  void TurnLoadFromStream(TTurn& Turn);
  void SolvedStateSaveToStream(const TSolvedState& State);
  void SolvedStateLoadFromStream(TSolvedState& State);
  void FacePropertiesSaveToStream(const TFaceProperties& Properties);
  void FacePropertiesLoadFromStream(TFaceProperties& Properties);

  // --- Whole formats ---
  // Every field of the puzzle, then the class's own block through AfterSaveToStreamEvent.
  void PuzzleSaveToStream(TPuzzle& Puzzle);
  // Reads into a freshly created puzzle of the stored class: the header, then the lists, which
  // are appended (the texture list is emptied first), then the class's own block through
  // AfterLoadFromStreamEvent. False, with the header cleared and nothing else read, when the
  // version is not kStreamFormatVersion.
  bool PuzzleLoadFromStream(TPuzzle& Puzzle);
  // ClearHeader, then the version and, when it matches, the nine header texts. False on
  // another version.
  bool PuzzleLoadHeaderFromStream(TPuzzle& Puzzle);
  void LibrarySaveToStream(const TLibrary& Library);
  // Appends the cached entries; a stream of another version (kLibraryCacheVersion is the one)
  // adds nothing and gives false. Names
  // are kept as stored. Besides short or impossible counts, a version that no release can have
  // written (not from 1 to 1000), a file age that is not a number, a negative file size and bytes
  // after the last entry raise "Read from stream error".
  bool LibraryLoadFromStream(TLibrary& Library);

  TMemoryStream& FStream;

 private:
  // A layer's turning angle derives its stops (a few per byte of text in a definition, but
  // nothing in the stream bounds them); the stops that all layers of one read may derive are
  // bounded, so that a damaged step cannot keep the reader busy for minutes.
  void SpendDerivedStops(TReal TurningAngle);
  size_t FDerivedStopBudget;
};

// UTF-8 to UTF-16 code units and back; every invalid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16Replacing(std::string_view S);
std::string Utf16ToUtf8Replacing(std::u16string_view S);
