/*
 * Turns the texts of XML elements into numbers, colours, vectors and layer flags, and formats
 * numbers and vectors back into text. The typed readers fetch a string through one of the lookup
 * functions, then evaluate it in the shared interpreter, so a result depends on the script
 * variables in force at that moment. Script arrays are recognised by asking for a variable called
 * "name[0]". The only state kept here is the pointer GSourceScope, which TXmlSourceScope sets and
 * restores and XmlWhere reads to name a line.
 */
#include "files/uXmlUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "geometry/uErrors.h"
#include "script/uScript.h"

namespace {

bool IsElement(const pugi::xml_node& Node) { return Node.type() == pugi::node_element; }

bool HasName(const char* Name) { return Name && *Name; }

void AppendPiece(std::string& Out, const std::string& Piece) {
  if (Piece.empty()) return;
  if (!Out.empty()) Out += ' ';
  Out += Piece;
}

bool IsSixHexDigits(const std::string& S) {
  if (S.size() != 6) return false;
  for (const char C : S)
    if (!std::isxdigit(static_cast<unsigned char>(C))) return false;
  return true;
}

// The variable Name of the shared interpreter, when it exists.
bool ScriptVar(const std::string& Name, TVariant& Value) {
  TVar V;
  // On failure Value keeps what it held, so callers must test the result before using it.
  if (!SharedScript().VarByName(std::string_view(Name), V)) return false;
  Value = std::move(V.Value);
  return true;
}

bool ScriptVarExists(const std::string& Name) {
  TVar V;
  return SharedScript().VarByName(std::string_view(Name), V);
}

double ToNumber(const TVariant& V) {
  double F = 0;
  return V.ToFloat(F) ? F : 0;
}

// Splits at every separator; empty items are kept.
std::vector<std::string> SplitKeepEmpty(const std::string& Text, char Separator) {
  // Holds at least one item: an empty text gives one empty item, and "1;" gives "1" and "".
  std::vector<std::string> Items;
  size_t From = 0;
  for (;;) {
    const size_t At = Text.find(Separator, From);
    Items.push_back(Text.substr(From, At == std::string::npos ? std::string::npos : At - From));
    if (At == std::string::npos) return Items;
    From = At + 1;
  }
}

// An item of a number list naming a script array: item[0] exists and is a number, and no plain
// variable of that name hides it.
bool IsNumberArray(const std::string& Item) {
  TVariant First;
  if (Item.empty() || !ScriptVar(Item + "[0]", First)) return false;
  if (ScriptVarExists(Item)) return false;
  return First.Kind == vkInteger || First.Kind == vkFloat;
}

// Counts up from item[0] and stops at the first index that is missing or not a number, so elements
// after a gap are not read.
void AppendArray(const std::string& Item, std::vector<TReal>& List) {
  for (int i = 0;; ++i) {
    TVariant V;
    if (!ScriptVar(Item + "[" + std::to_string(i) + "]", V)) return;
    if (V.Kind != vkInteger && V.Kind != vkFloat) return;
    List.push_back(ToNumber(V));
  }
}

// A result that is not a number becomes -1, which the range check in GetLayersFromString then
// rejects.
int32_t EvaluateIndex(const std::string& Text) { return RoundToInt(EvaluateNumber(std::string_view(Text), 0), -1); }

}  // namespace

std::string XmlGetText(const pugi::xml_node& Node) {
  const pugi::xml_node First = Node.first_child();
  // The usual element holds one text node: no joining needed.
  if (First && !First.next_sibling() && (First.type() == pugi::node_pcdata || First.type() == pugi::node_cdata))
    return First.value();
  // Walked without recursion: a hostile document may nest elements a million deep. Joining the
  // leaves in document order gives what joining each child's own joined text would.
  std::string Out;
  pugi::xml_node Cur = First;
  while (Cur) {
    const pugi::xml_node_type Type = Cur.type();
    if (Type == pugi::node_pcdata || Type == pugi::node_cdata) AppendPiece(Out, Cur.value());
    // Descends only when there is something below; an element without children adds nothing and is
    // stepped over.
    if (Type == pugi::node_element && Cur.first_child()) {
      Cur = Cur.first_child();
      continue;
    }
    while (!Cur.next_sibling() && Cur.parent() != Node) Cur = Cur.parent();
    // The climb above stops at a direct child of Node, so the walk stays inside Node. After the
    // last such child the sibling is null and the loop ends.
    Cur = Cur.next_sibling();
  }
  return Out;
}

void XmlLineColumn(const std::string& Text, std::ptrdiff_t Offset, int& Line, int& Column) {
  const size_t End = std::min(static_cast<size_t>(std::max<std::ptrdiff_t>(Offset, 0)), Text.size());
  Line = 1 + static_cast<int>(std::count(Text.begin(), Text.begin() + End, '\n'));
  // Searching from End - 1 leaves out a newline at End itself, which belongs to the line it ends.
  // End == 0 is handled apart because the subtraction would wrap around.
  const size_t LineStart = End == 0 ? 0 : Text.rfind('\n', End - 1);
  Column = static_cast<int>(LineStart == std::string::npos || End == 0 ? End + 1 : End - LineStart);
}

void XmlParseText(pugi::xml_document& Doc, const std::string& Text, const std::string& FileName) {
  const pugi::xml_parse_result Result = Doc.load_buffer(Text.data(), Text.size(), pugi::parse_default);
  if (Result) return;
  int Line = 0;
  int Column = 0;
  XmlLineColumn(Text, Result.offset, Line, Column);
  std::string Message = Result.description();
  // The usual cause: a comparison written into a script or an attribute as it stands.
  if (Result.status == pugi::status_unrecognized_tag || Result.status == pugi::status_bad_start_element)
    Message += " (a '<' inside a script or a value must be written &lt;, or the script put in a <![CDATA[ ... ]]> "
               "section)";
  throw EQuorvexError(FileName + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": " + Message);
}

namespace {
// The innermost live scope, null when there is none; outer ones are reached through FOuter.
const TXmlSourceScope* GSourceScope = nullptr;
}  // namespace

// Keeps references, not copies: the document, file name and text must all outlive the scope.
TXmlSourceScope::TXmlSourceScope(const pugi::xml_document& Doc, const std::string& FileName, const std::string& Text)
    : FOuter(GSourceScope), FDoc(Doc), FFileName(FileName), FText(Text) {
  GSourceScope = this;
}

// Correct only when scopes end in the reverse order of their creation, as local variables do.
TXmlSourceScope::~TXmlSourceScope() { GSourceScope = FOuter; }

std::string XmlWhere(const pugi::xml_node& Node) {
  // An offset means something only in the text its own document was parsed from, so nodes of other
  // documents get no prefix.
  if (!GSourceScope || !Node || Node.root() != GSourceScope->FDoc) return "";
  int Line = 0, Column = 0;
  XmlLineColumn(GSourceScope->FText, Node.offset_debug(), Line, Column);
  return GSourceScope->FFileName + ":" + std::to_string(Line) + ": ";
}

// An attribute that exists but is empty still hides a child element of the same name, and the
// result is false. Value is cleared first, so its earlier content is lost even on failure.
bool XmlGetValue(const pugi::xml_node& Node, const char* Name, std::string& Value) {
  Value.clear();
  if (!Node) return false;
  if (!HasName(Name)) {
    Value = XmlGetText(Node);
  } else if (const pugi::xml_attribute Attr = Node.attribute(Name)) {
    Value = Attr.value();
  } else if (const pugi::xml_node Child = Node.child(Name)) {
    Value = XmlGetText(Child);
  }
  return !Value.empty();
}

std::string XmlGetValue(const pugi::xml_node& Node, const char* Name, const std::string& Default) {
  std::string Value;
  return XmlGetValue(Node, Name, Value) ? Value : Default;
}

std::string XmlGetValueOrParent(const pugi::xml_node& Node, const char* Name) {
  std::string Value;
  if (XmlGetValue(Node, Name, Value)) return Value;
  const pugi::xml_node Parent = Node.parent();
  // An empty value on Node counts as missing here, so the parent is asked. The element test leaves
  // out the document node above the root.
  if (IsElement(Parent) && XmlGetValue(Parent, Name, Value)) return Value;
  return {};
}

std::string GetAttrOrParent(const pugi::xml_node& Node, const char* Name, const std::string& Default) {
  // Presence decides, not content: unlike in XmlGetValueOrParent, an empty attribute on Node is
  // returned and stops the search.
  if (const pugi::xml_attribute Attr = Node.attribute(Name)) return Attr.value();
  const pugi::xml_node Parent = Node.parent();
  if (IsElement(Parent))
    if (const pugi::xml_attribute Attr = Parent.attribute(Name)) return Attr.value();
  return Default;
}

std::string XmlGetChildTexts(const pugi::xml_node& Node, const char* Name, const std::string& Separator) {
  std::string Out;
  for (const pugi::xml_node Child : Node.children()) {
    if (!IsElement(Child) || !XmlSameText(Child.name(), Name)) continue;
    const std::string Text = XmlGetText(Child);
    if (Text.empty()) continue;
    if (!Out.empty()) Out += Separator;
    Out += Text;
  }
  return Out;
}

TReal XmlGetFloat(const pugi::xml_node& Node, const char* Name) {
  std::string Value;
  if (!XmlGetValue(Node, Name, Value)) return 0;
  return XmlNamedValue(Name, [&] { return EvaluateNumber(std::string_view(Value), 0); });
}

int32_t XmlGetInt(const pugi::xml_node& Node, const char* Name, int32_t Default) {
  std::string Value;
  if (!XmlGetValue(Node, Name, Value)) return Default;
  // Default serves a missing value, the fallback of EvaluateNumber and a result that is not a
  // number.
  return XmlNamedValue(Name, [&] { return RoundToInt(EvaluateNumber(std::string_view(Value), Default), Default); });
}

int32_t XmlGetIntOrParent(const pugi::xml_node& Node, const char* Name, int32_t Default) {
  const std::string Value = XmlGetValueOrParent(Node, Name);
  if (Value.empty()) return Default;
  return XmlNamedValue(Name, [&] { return RoundToInt(EvaluateNumber(std::string_view(Value), Default), Default); });
}

TColor XmlGetColor(const pugi::xml_node& Node, const char* Name, TColor Default) {
  std::string Text = TUtils::Trim(XmlGetValue(Node, Name));
  if (Text.empty()) return Default;
  // Six hex digits are never evaluated, so 123456 is a colour and not a number.
  if (!IsSixHexDigits(Text)) {
    // The value comes back through the variable Result, which this overwrites in the shared
    // interpreter.
    RunScript(std::string_view("Result := " + Text));
    TVariant Result;
    if (ScriptVar("Result", Result)) Text = Result.ToUtf8();
  }
  return TUtils::StrToColor(Text);
}

TVector XmlGetXYZ(const pugi::xml_node& Node) {
  return MakeVector(XmlGetFloat(Node, "X"), XmlGetFloat(Node, "Y"), XmlGetFloat(Node, "Z"));
}

bool XmlGetVector(TVector& Out, const pugi::xml_node& Node, const char* Name) {
  if (!Node) return false;
  const pugi::xml_attribute Attr = Node.attribute(Name);
  // Here an empty attribute does not hide the child element, unlike in XmlGetValue.
  if (Attr && *Attr.value()) {
    Out = XmlNamedValue(Name, [&] { return GetVectorFromString(Attr.value()); });
    return true;
  }
  if (const pugi::xml_node Child = Node.child(Name)) {
    Out = XmlGetXYZ(Child);
    return true;
  }
  return false;
}

std::vector<TReal> GetFloatsFromString(const std::string& Text) {
  std::string Source = Text;
  TVariant Named;
  // A text that as a whole names a string variable is replaced by that string, once; the new text
  // is then split as a list.
  if (!TUtils::Trim(Source).empty() && ScriptVar(TUtils::Trim(Source), Named) && Named.IsString())
    Source = Named.ToUtf8();
  std::vector<TReal> List;
  // A blank list has no items: an axis without planes keeps one layer.
  if (TUtils::Trim(Source).empty()) return List;
  // Empty items count: "1;;2" gives three entries, which keeps later ones in position.
  for (const std::string& Raw : SplitKeepEmpty(Source, ';')) {
    const std::string Item = TUtils::Trim(Raw);
    if (IsNumberArray(Item))
      AppendArray(Item, List);
    else
      List.push_back(EvaluateNumber(std::string_view(Item), 0));
  }
  return List;
}

// With P[0] = 1 and P[1] = 2, the text "P; 5; 0" appends (1, 5, 0) and (2, 5, 0). Components that
// are not arrays are evaluated once and repeated in each vector.
void GetVectorsFromString(const std::string& Text, std::vector<TVector>& List) {
  if (TUtils::Trim(Text).empty()) return;
  std::string Rest = Text;
  std::string Names[3];
  bool IsArray[3];
  TReal Fixed[3] = {0, 0, 0};
  bool AnyArray = false;
  for (int c = 0; c < 3; ++c) {
    Names[c] = TUtils::Trim(TUtils::Parse(Rest, ";"));
    IsArray[c] = !Names[c].empty() && ScriptVarExists(Names[c] + "[0]");
    AnyArray = AnyArray || IsArray[c];
    if (!IsArray[c]) Fixed[c] = EvaluateNumber(std::string_view(Names[c]), 0);
  }
  // Needed for termination: only a missing array element ends the loop below.
  if (!AnyArray) {
    List.push_back(MakeVector(Fixed[0], Fixed[1], Fixed[2]));
    return;
  }
  for (int i = 0;; ++i) {
    TReal C[3];
    for (int c = 0; c < 3; ++c) {
      C[c] = Fixed[c];
      if (!IsArray[c]) continue;
      TVariant V;
      // The shortest array sets the count; a vector lacking a component is not appended.
      if (!ScriptVar(Names[c] + "[" + std::to_string(i) + "]", V)) return;
      C[c] = ToNumber(V);
    }
    List.push_back(MakeVector(C[0], C[1], C[2]));
  }
}

TVector GetVectorFromString(const std::string& Text) {
  std::string Rest = Text;
  TReal C[3];
  // Each Parse takes the next component off Rest; anything after the third is ignored.
  for (TReal& Component : C) Component = EvaluateNumber(std::string_view(TUtils::Trim(TUtils::Parse(Rest, ";"))), 0);
  return MakeVector(C[0], C[1], C[2]);
}

// Flags are only ever set, so layers already marked stay marked and repeated or overlapping items
// do no harm.
void GetLayersFromString(const std::string& Text, TLayerFlags& Flags, std::vector<std::string>* Unused) {
  const int32_t High = static_cast<int32_t>(Flags.size()) - 1;
  for (const std::string& Raw : SplitKeepEmpty(TUtils::Trim(Text), ';')) {
    std::string Item = TUtils::Trim(Raw);
    if (Item.empty()) continue;
    const std::string Whole = Item;
    // The split at "-" comes before evaluation, so "5-2" is a reversed range and not the index 3.
    const int32_t a = EvaluateIndex(TUtils::Trim(TUtils::Parse(Item, "-")));
    // "3-" is one index: only a non-empty rest makes a range ("-2" is the range 0 to 2).
    const int32_t b = Item.empty() ? a : EvaluateIndex(TUtils::Trim(TUtils::Parse(Item, "-")));
    // A range is taken whole or not at all: with four flags High is 3, so "1-2" sets 1 and 2,
    // while "2-4" sets nothing. Empty flags make High -1 and reject every index.
    if (a < 0 || a > b || b > High) {
      if (Unused) Unused->push_back(Whole);
      continue;
    }
    for (int32_t i = a; i <= b; ++i) Flags[i] = true;
  }
}

int32_t RoundToInt(double Value, int32_t Default) {
  // Must come first: a NaN fails both comparisons below and would reach the cast.
  if (std::isnan(Value)) return Default;
  const double R = std::nearbyint(Value);
  // Clamped before the cast, since converting a double outside the int32 range is undefined.
  // Infinities end up at the limits too.
  if (R <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (R >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(R);
}

std::string XmlFloatToStr(TReal Value) {
  char Buffer[64];
  const auto Result =
      std::to_chars(Buffer, Buffer + sizeof Buffer, static_cast<double>(Value), std::chars_format::general, 15);
  return std::string(Buffer, Result.ptr);
}

// Gives the form GetVectorFromString reads back.
std::string XmlVectorToStr(const TVector& V) {
  return XmlFloatToStr(V.x()) + "; " + XmlFloatToStr(V.y()) + "; " + XmlFloatToStr(V.z());
}

bool XmlSameText(const char* A, const char* B) {
  for (; *A && *B; ++A, ++B)
    if (std::tolower(static_cast<unsigned char>(*A)) != std::tolower(static_cast<unsigned char>(*B))) return false;
  // At least one text has ended here; they match only if both have, so "Face" and "Faces" differ.
  return *A == *B;
}
