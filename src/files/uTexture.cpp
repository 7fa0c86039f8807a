#include "files/uTexture.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "geometry/uUtils.h"

namespace {

// The folder part of a file name, ending with "/"; "" when it has none.
std::string FolderOf(const std::string& FileName) {
  const size_t Slash = FileName.rfind('/');
  return Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
}

}  // namespace

bool TTexture::Load(const std::string& PuzzleFileName) {
  if (VectorImage) return true;
  std::string Lower = FileName;
  std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
  if (Lower.find(".vec") == std::string::npos) return false;
  // As named, then beside the puzzle's file; a puzzle name stored by an older version may use
  // backslashes as separators.
  std::vector<std::string> Folders{"", FolderOf(PuzzleFileName)};
  std::string Slashed = PuzzleFileName;
  std::replace(Slashed.begin(), Slashed.end(), '\\', '/');
  if (FolderOf(Slashed) != Folders.back()) Folders.push_back(FolderOf(Slashed));
  const std::string Path = TUtils::FindFile(FileName, Folders);
  if (Path.empty()) return false;
  auto Image = std::make_unique<TVectorImage>();
  Image->LoadFromFile(Path);
  VectorImage = std::move(Image);
  return true;
}
