// The menu skeleton "Menu.xml": the order and grouping of the puzzle menus, read into a tree of
// captions that the main window merges with the library's menu paths. The document element may
// have any name; its "Menu" children are the top-level menus, and each "Menu" element's "Menu"
// children are its submenus, in document order. Attributes and other elements are ignored. A
// caption is the element's own text nodes, each trimmed, the non-empty ones joined by single
// spaces, so that a caption written over several lines still reads as one line.
// The tree owns its nodes; nothing else is kept.
#pragma once

#include <string>
#include <vector>

// One menu: its caption and its submenus.
struct TMenuNode {
  std::string Caption;
  std::vector<TMenuNode> Children;
};

// Menus nested deeper than this are refused: a hostile skeleton could otherwise nest them deep
// enough to exhaust the stack of every walk over the tree.
inline constexpr int kMaxMenuDepth = 32;

class TMenuSkeleton {
 public:
  TMenuSkeleton() = delete;

  // The skeleton in FileName as a root node without caption whose children are the top-level
  // menus. Raises an EQuorvexError of one line: "<file>: cannot read the file" when it cannot be
  // read, "<file>:<line>:<col>: <parser's description>" when it is not well-formed, and
  // "<file>: menus nested deeper than 32 levels" for too deep a tree.
  static TMenuNode LoadFromFile(const std::string& FileName);
  // The same from the document's text; FileName only names it in messages.
  static TMenuNode LoadFromText(const std::string& Text, const std::string& FileName);
};
