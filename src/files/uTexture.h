// TTexture: a named face decoration owned by the puzzle; faces refer to it by position.
// Only ".vec" vector images are loaded; the image is always read again from its file.
#pragma once

#include <memory>
#include <string>

#include "files/uVectorImage.h"

class TTexture {
 public:
  std::string Name;      // compared ignoring letter case
  std::string FileName;  // relative to the working folder or to the puzzle's file
  std::unique_ptr<TVectorImage> VectorImage;

  // Loads the image once; true when an image is present afterwards. Tries FileName as it is,
  // then beside PuzzleFileName.
  bool Load(const std::string& PuzzleFileName);
};
