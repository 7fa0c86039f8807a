#include "files/uMenuSkeleton.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include <pugixml.hpp>

#include "files/uFileAccess.h"
#include "files/uXmlUtils.h"
#include "geometry/uErrors.h"
#include "geometry/uUtils.h"

namespace {

constexpr off_t kMaxSkeletonBytes = off_t(1) << 20;

bool IsMenu(const pugi::xml_node& Node) {
  return Node.type() == pugi::node_element && std::strcmp(Node.name(), "Menu") == 0;
}

std::string CaptionOf(const pugi::xml_node& Menu) {
  std::string Caption;
  for (const pugi::xml_node Child : Menu.children()) {
    if (Child.type() != pugi::node_pcdata && Child.type() != pugi::node_cdata) continue;
    const std::string Piece = TUtils::Trim(Child.value());
    if (Piece.empty()) continue;
    if (!Caption.empty()) Caption += ' ';
    Caption += Piece;
  }
  return Caption;
}

// The Menu children of Element into Node, Depth levels below the root.
void ReadMenus(const pugi::xml_node& Element, TMenuNode& Node, int Depth, const std::string& FileName) {
  for (const pugi::xml_node Child : Element.children()) {
    if (!IsMenu(Child)) continue;
    if (Depth >= kMaxMenuDepth)
      throw EQuorvexError(FileName + ": menus nested deeper than " + std::to_string(kMaxMenuDepth) + " levels");
    TMenuNode& Menu = Node.Children.emplace_back();
    Menu.Caption = CaptionOf(Child);
    ReadMenus(Child, Menu, Depth + 1, FileName);
  }
}

}  // namespace

TMenuNode TMenuSkeleton::LoadFromFile(const std::string& FileName) {
  // Regular files only: a pipe in its place would keep the start waiting for ever. A skeleton
  // is a few kilobytes; one of megabytes is not read at all.
  struct stat Info;
  if (RegularFileCheck(FileName) == 0 && ::stat(FileName.c_str(), &Info) == 0 && Info.st_size > kMaxSkeletonBytes)
    throw EQuorvexError(FileName + ": cannot read the file: far too large for a menu skeleton");
  std::string Text;
  if (const int Error = ReadWholeFile(FileName, Text))
    throw EQuorvexError(FileName + ": cannot read the file: " + FileErrorText(Error));
  return LoadFromText(Text, FileName);
}

TMenuNode TMenuSkeleton::LoadFromText(const std::string& Text, const std::string& FileName) {
  pugi::xml_document Doc;
  XmlParseText(Doc, Text, FileName);
  TMenuNode Root;
  ReadMenus(Doc.document_element(), Root, 0, FileName);
  return Root;
}
