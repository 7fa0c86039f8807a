/*
 * Reads the move names a puzzle document defines and checks them against the puzzle's axes.
 * ReadDocumentNames loads the whole file as text, parses it and hands both the tree and the text
 * to TNamesReader, which needs the text to turn a node's offset into a line number. The first bad
 * entry throws, so a caller gets either the full list or an error.
 */
#include "notation/uNotationDocument.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "files/uXmlUtils.h"
#include "geometry/uErrors.h"

namespace {

constexpr const char* kNotationElement = "Notation";
constexpr const char* kMoveElement = "Move";

// Reads one number of a layer list at Pos; -1 when there is none or it is absurdly long.
int32_t ReadNumber(const std::string& Text, size_t& Pos) {
  const size_t Start = Pos;
  int32_t Value = 0;
  while (Pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Pos]))) {
    // A fifth digit gives -1, so Value stays at 9999 or below and cannot overflow.
    if (Pos - Start >= 4) return -1;
    Value = Value * 10 + (Text[Pos++] - '0');
  }
  return Pos == Start ? -1 : Value;
}

// Keeps references to the file name, text and axes, so these must outlive the reader. Read moves
// the collected names out, so a reader serves for one call.
class TNamesReader {
 public:
  TNamesReader(const std::string& FileName, const std::string& Text, const std::vector<TAxisShape>& Axes)
      : FFileName(FileName), FText(Text), FAxes(Axes) {}

  std::vector<TMoveName> Read(const pugi::xml_node& Root) {
    for (const pugi::xml_node Notation : Root.children(kNotationElement))
      for (const pugi::xml_node Move : Notation.children(kMoveElement)) FNames.push_back(ReadMove(Move));
    return std::move(FNames);
  }

 private:
  [[noreturn]] void Fail(const pugi::xml_node& Node, const std::string& Problem) const {
    int Line = 0;
    int Column = 0;
    XmlLineColumn(FText, Node.offset_debug(), Line, Column);
    throw EQuorvexError(FFileName + ":" + std::to_string(Line) + ": Notation: " + Problem);
  }

  TMoveName ReadMove(const pugi::xml_node& Node) {
    TMoveName Name;
    Name.Unit = TMoveUnit::Stop;
    Name.Text = Node.attribute("Name").as_string();
    // The empty test is needed because all_of is true for an empty string. The explicit ranges
    // keep the result independent of the locale.
    const bool Letters = !Name.Text.empty() && std::all_of(Name.Text.begin(), Name.Text.end(), [](char C) {
      return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
    });
    if (!Letters) Fail(Node, "the name '" + Name.Text + "' is not made of letters A-Z and a-z");
    if (Name.Text == "A") Fail(Node, "the name 'A' is taken by the generic form A<axis>+ and A<axis>-");
    // FNames holds the moves read so far, from earlier Notation elements too, so a name must be
    // unique across the whole document.
    for (const TMoveName& Other : FNames)
      if (Other.Text == Name.Text) Fail(Node, "the name '" + Name.Text + "' is given twice");

    const std::string Axis = Node.attribute("Axis").as_string();
    size_t Pos = 0;
    Name.AxisNo = ReadNumber(Axis, Pos);
    // Pos must have reached the end, so trailing characters as in "1x" are refused.
    if (Name.AxisNo < 0 || Pos != Axis.size() || Name.AxisNo >= static_cast<int32_t>(FAxes.size()))
      Fail(Node, "'" + Name.Text + "' has Axis=\"" + Axis + "\", but the axes are numbered 0 to " +
                     std::to_string(static_cast<int>(FAxes.size()) - 1));
    const std::string End = Node.attribute("End").as_string();
    if (End != "+" && End != "-") Fail(Node, "'" + Name.Text + "' has End=\"" + End + "\"; it must be + or -");
    Name.End = End == "+" ? 1 : -1;

    const TAxisShape& Shape = FAxes[Name.AxisNo];
    // A missing attribute means the outermost layer; one that is present but empty fails as a bad
    // list.
    const std::string Layers = Node.attribute("Layers").as_string("1");
    Name.Layers = ParseLayerList(Layers);
    if (Name.Layers.empty()) Fail(Node, "'" + Name.Text + "' has Layers=\"" + Layers + "\", not a layer list like 1-2");
    for (int32_t k : Name.Layers) {
      // This check comes before the Fixed lookup, which would otherwise index outside the axis.
      // ParseLayerList has already ruled out numbers below 1.
      if (k > Shape.LayerCount())
        Fail(Node, "'" + Name.Text + "' turns layer " + std::to_string(k) + ", but axis " + Axis + " has " +
                       std::to_string(Shape.LayerCount()));
      if (Shape.Fixed[LayerIndex(Shape.LayerCount(), Name.End, k)])
        Fail(Node, "'" + Name.Text + "' turns layer " + std::to_string(k) + ", which does not turn");
    }
    return Name;
  }

  const std::string& FFileName;
  const std::string& FText;
  const std::vector<TAxisShape>& FAxes;
  std::vector<TMoveName> FNames;
};

}  // namespace

// The set sorts the numbers and drops repeats: "3,1-2,2" gives 1, 2, 3. Malformed text gives an
// empty list, which no valid text does.
std::vector<int32_t> ParseLayerList(const std::string& Text) {
  std::set<int32_t> Layers;
  size_t Pos = 0;
  for (;;) {
    const int32_t First = ReadNumber(Text, Pos);
    int32_t Last = First;
    if (Pos < Text.size() && Text[Pos] == '-') Last = ReadNumber(Text, ++Pos);
    // ReadNumber's -1 is caught here as well: "2-" leaves Last at -1, and "1," comes round again
    // with First at -1.
    if (First < 1 || Last < First) return {};
    for (int32_t k = First; k <= Last; ++k) Layers.insert(k);
    if (Pos == Text.size()) break;
    if (Text[Pos++] != ',') return {};
  }
  return {Layers.begin(), Layers.end()};
}

std::vector<TMoveName> ReadDocumentNames(const std::string& FileName, const std::vector<TAxisShape>& Axes) {
  // Binary mode leaves line ends untranslated, so the text holds the file's own bytes.
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw EQuorvexError(FileName + ": cannot be read");
  std::ostringstream Buffer;
  Buffer << In.rdbuf();
  const std::string Text = Buffer.str();
  pugi::xml_document Doc;
  XmlParseText(Doc, Text, FileName);
  return TNamesReader(FileName, Text, Axes).Read(Doc.document_element());
}
