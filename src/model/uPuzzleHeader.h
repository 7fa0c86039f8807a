// TPuzzleHeader: the descriptive texts of a puzzle that the library and the windows show.
// Owned by the puzzle.
#pragma once

#include <string>
#include <vector>

class TPuzzleHeader {
 public:
  // Empties all nine texts and the tags, and forgets the start view.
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
  // The words of the definition's Tags ("shape:cube", "difficulty:3", free words), as written.
  // Definitions and the library cache keep them; saved states do not.
  std::vector<std::string> Tags;
  // The definition file the puzzle came from.
  std::string FileName;
  // The view a definition asks to be shown in when opened: degrees about Z, then about X (the
  // program's own start view is -30 and 20). Read from and written to definitions only.
  bool HasStartView = false;
  double StartZAngle = 0;
  double StartXAngle = 0;

  bool operator==(const TPuzzleHeader&) const = default;
};
