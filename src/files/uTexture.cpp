#include "files/uTexture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Stored relative paths may come from documents written on other systems.
std::string Slashes(std::string Path) {
  std::replace(Path.begin(), Path.end(), '\\', '/');
  return Path;
}

bool IsFile(const std::string& Path) {
  std::error_code Ec;
  return std::filesystem::is_regular_file(Path, Ec);
}

}  // namespace

bool TTexture::Load(const std::string& PuzzleFileName) {
  if (VectorImage) return true;
  std::string Lower = FileName;
  std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
  if (Lower.find(".vec") == std::string::npos) return false;
  std::string Path = Slashes(FileName);
  if (!IsFile(Path)) {
    const std::string Puzzle = Slashes(PuzzleFileName);
    const size_t Slash = Puzzle.rfind('/');
    Path = (Slash == std::string::npos ? std::string() : Puzzle.substr(0, Slash + 1)) + Slashes(FileName);
    if (!IsFile(Path)) return false;
  }
  auto Image = std::make_unique<TVectorImage>();
  Image->LoadFromFile(Path);
  VectorImage = std::move(Image);
  return true;
}
