// TPuzzleHeader: the descriptive texts of a puzzle that the library and the windows show.
// Owned by the puzzle.
#pragma once

#include <string>

class TPuzzleHeader {
 public:
  // Empties all nine texts.
  void Clear();

  // Display name.
  std::string Name;
  // Other names, searched by the library.
  std::string Aliases;
  // Name of the puzzle class to instantiate for this puzzle.
  std::string ClassString;
  // Position of the puzzle in the library menu.
  std::string MenuString;
  std::string Inventor;
  std::string Programmer;
  // Date text.
  std::string Added;
  // A web address, shown as text only.
  std::string Link;
  // The definition file the puzzle came from.
  std::string FileName;

  bool operator==(const TPuzzleHeader&) const = default;
};
