// TVectorImage: a small line drawing read from a ".vec" text file (pen colour, brush colour and
// filled polygons in image coordinates 0..Width, 0..Height). The engines map it onto a face.
// Stands on geometry alone, so the model, which owns textures, can use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uUtils.h"

struct TIPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TIPoint&) const = default;
};

class TVectorCommand {
 public:
  virtual ~TVectorCommand() = default;
  // Reads the command's arguments from the rest of its line.
  virtual void ReadArguments(const std::string& Text) = 0;
};

class TVectorCommandPenColor : public TVectorCommand {
 public:
  TColor FPenColor = -1;
  void ReadArguments(const std::string& Text) override;
};

class TVectorCommandBrushColor : public TVectorCommand {
 public:
  TColor FBrushColor = -1;
  void ReadArguments(const std::string& Text) override;
};

class TVectorCommandPolygon : public TVectorCommand {
 public:
  std::vector<TIPoint> FPoints;
  // Pairs x, y separated by ","; an odd count ends with a point whose y is 0.
  void ReadArguments(const std::string& Text) override;
};

class TVectorImage {
 public:
  std::vector<std::unique_ptr<TVectorCommand>> FVectorCommands;
  int32_t Width = 1;
  int32_t Height = 1;

  void Clear() { FVectorCommands.clear(); }
  // Replaces the drawing with the file's; an unreadable size becomes 100. A missing or
  // unreadable file leaves an empty 100 x 100 drawing. Raises on an unreadable "-" colour, with
  // the file name before the message.
  void LoadFromFile(const std::string& FileName);
  // The same from the file's text.
  void LoadFromText(const std::string& Text);
};
