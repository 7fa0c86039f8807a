// Helpers of the binary stream and library tests: an expected-bytes builder, a temporary folder
// that removes itself, and the save and load calls the tests repeat.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/uStreamReadWrite.h"
#include "geometry/uErrors.h"
#include "model/uPuzzle.h"

// Builds the bytes a stream is expected to hold, field by field.
class TBytes {
 public:
  TBytes& Int(int32_t V) { return Raw(&V, 4); }
  TBytes& Byte(uint8_t V) { return Raw(&V, 1); }
  TBytes& Real(TReal V) { return Raw(&V, 10); }
  TBytes& Vector(const TVector& V) { return Real(V.x()).Real(V.y()).Real(V.z()); }
  // ASCII text as a String field.
  TBytes& Str(const std::string& Ascii) {
    Int(static_cast<int32_t>(Ascii.size() * 2));
    for (char C : Ascii) Byte(static_cast<uint8_t>(C)).Byte(0);
    return *this;
  }
  TBytes& Hex(const std::string& Text) {
    for (size_t i = 0; i + 1 < Text.size(); i += 3) Byte(static_cast<uint8_t>(std::stoi(Text.substr(i, 2), nullptr, 16)));
    return *this;
  }
  TBytes& Append(const std::string& Bytes) {
    FBytes += Bytes;
    return *this;
  }
  const std::string& str() const { return FBytes; }
  operator const std::string&() const { return FBytes; }  // NOLINT: used as the bytes themselves

 private:
  TBytes& Raw(const void* P, size_t N) {
    FBytes.append(static_cast<const char*>(P), N);
    return *this;
  }
  std::string FBytes;
};

// Bytes as "01 0A FF" for readable failure messages.
inline std::string HexDump(const std::string& Bytes) {
  static const char* Digits = "0123456789ABCDEF";
  std::string Out;
  for (unsigned char C : Bytes) {
    if (!Out.empty()) Out += ' ';
    Out += Digits[C >> 4];
    Out += Digits[C & 15];
  }
  return Out;
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
 public:
  TTempDir() {
    std::string Template = (std::filesystem::temp_directory_path() / "quorvex-test-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
    FPath = Template + "/";
  }
  ~TTempDir() {
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder, ending with "/".
  const std::string& Path() const { return FPath; }
  // Writes Text to the relative Name, creating the folders on the way; returns the full path.
  std::string Write(const std::string& Name, const std::string& Text) const {
    const std::filesystem::path Full = FPath + Name;
    std::filesystem::create_directories(Full.parent_path());
    std::ofstream(Full, std::ios::binary) << Text;
    return Full.string();
  }
  std::string Read(const std::string& Name) const {
    std::ifstream In(FPath + Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }

 private:
  std::string FPath;
};

inline std::string SavePuzzleBytes(TPuzzle& Puzzle) {
  TMemoryStream Stream;
  TStreamReadWrite(Stream).PuzzleSaveToStream(Puzzle);
  return Stream.Bytes();
}

// Loads Bytes into Puzzle; the position the read stopped at goes to Position when given.
inline bool LoadPuzzleBytes(TPuzzle& Puzzle, const std::string& Bytes, size_t* Position = nullptr) {
  TMemoryStream Stream(Bytes);
  const bool Result = TStreamReadWrite(Stream).PuzzleLoadFromStream(Puzzle);
  if (Position) *Position = Stream.Position();
  return Result;
}

// The message of the EQuorvexError that F raises; "" when it raises none.
template <class F>
std::string ErrorOf(F&& Call) {
  try {
    Call();
  } catch (const EQuorvexError& E) {
    return E.what();
  }
  return "";
}
