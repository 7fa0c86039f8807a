// The value rules of definition documents, shared by the document reader and the figure
// commands: how a named value is looked up on an element (attribute, child element, parent),
// how numbers, integers, colours and vectors are read from their texts (every number is a script
// expression run in the shared interpreter), the list readers, and the number texts the writer
// produces. Texts are UTF-8 throughout. Nothing here owns state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "geometry/uUtils.h"
#include "geometry/uVector.h"
#include "model/uAxis.h"
#include "script/uScript.h"

// The text of an element: its text and CDATA children and the texts of its child elements, in
// order, joined by single spaces.
std::string XmlGetText(const pugi::xml_node& Node);

// 1-based line and column of a byte offset of Text (clamped to the text).
void XmlLineColumn(const std::string& Text, std::ptrdiff_t Offset, int& Line, int& Column);
// Parses Text into Doc; a malformed document raises "<file>:<line>:<col>: <description>".
void XmlParseText(pugi::xml_document& Doc, const std::string& Text, const std::string& FileName);

// While it lives, the document being loaded from FileName (parsed from Text), so that warnings
// about its elements can name their line. Scopes nest; the inner one is in force.
class TXmlSourceScope {
 public:
  TXmlSourceScope(const pugi::xml_document& Doc, const std::string& FileName, const std::string& Text);
  ~TXmlSourceScope();
  TXmlSourceScope(const TXmlSourceScope&) = delete;
  TXmlSourceScope& operator=(const TXmlSourceScope&) = delete;

 private:
  const TXmlSourceScope* FOuter;
  friend std::string XmlWhere(const pugi::xml_node& Node);
  const pugi::xml_document& FDoc;
  const std::string& FFileName;
  const std::string& FText;
};
// "FILE:LINE: " for an element of the document in scope, "" for any other node: the prefix of a
// warning about that element.
std::string XmlWhere(const pugi::xml_node& Node);

// The value Name of Node: the attribute Name, else the text of the first child element Name;
// with an empty Name, the text of Node. Default when the value is empty.
std::string XmlGetValue(const pugi::xml_node& Node, const char* Name, const std::string& Default = {});
// Same lookup; true when a non-empty value was found.
bool XmlGetValue(const pugi::xml_node& Node, const char* Name, std::string& Value);
// XmlGetValue on Node, else on its parent element; empty when neither has it.
std::string XmlGetValueOrParent(const pugi::xml_node& Node, const char* Name);
// The attribute Name of Node, else of its parent, else Default; child elements are not consulted.
std::string GetAttrOrParent(const pugi::xml_node& Node, const char* Name, const std::string& Default = {});
// Texts of the child elements named Name (letter case ignored), joined by Separator; empty texts
// add nothing.
std::string XmlGetChildTexts(const pugi::xml_node& Node, const char* Name, const std::string& Separator);

// Read(), with a script error it raises naming the value: "Name: message".
template <typename TRead>
auto XmlNamedValue(const char* Name, TRead Read) -> decltype(Read()) {
  try {
    return Read();
  } catch (const EScriptError& E) {
    throw EScriptError(E.Code(), std::string(Name) + ": " + E.what());
  }
}

// The value evaluated as a number; 0 when missing.
TReal XmlGetFloat(const pugi::xml_node& Node, const char* Name);
// The value evaluated and rounded (halves to even); Default when missing.
int32_t XmlGetInt(const pugi::xml_node& Node, const char* Name, int32_t Default);
// As XmlGetInt, looking at the parent element when Node lacks the value.
int32_t XmlGetIntOrParent(const pugi::xml_node& Node, const char* Name, int32_t Default);
// Six hex digits RRGGBB as they stand, otherwise the text of a script expression's result;
// then read as a colour. Default when missing.
TColor XmlGetColor(const pugi::xml_node& Node, const char* Name, TColor Default);
// The attributes X, Y, Z of Node, each evaluated; 0 for a missing one.
TVector XmlGetXYZ(const pugi::xml_node& Node);
// The attribute Name as 'x; y; z', else the child element Name as X, Y, Z attributes. False,
// leaving Out unchanged, when neither exists.
bool XmlGetVector(TVector& Out, const pugi::xml_node& Node, const char* Name);

// A number list: items separated by ";", each an expression or the name of a script array
// (which gives all its elements). A blank text gives an empty list.
std::vector<TReal> GetFloatsFromString(const std::string& Text);
// Appends the vectors of 'x; y; z' where each component may name a script array: one vector per
// array index while every array component has that element. A blank text appends nothing.
void GetVectorsFromString(const std::string& Text, std::vector<TVector>& List);
// Exactly one vector from 'x; y; z'; a missing component is 0.
TVector GetVectorFromString(const std::string& Text);
// Sets the flags of a layer set: items separated by ";", each an index or a range 'a-b'.
// Indices outside the flags and reversed ranges set nothing; such items, trimmed, are added to
// *Unused when it is given.
void GetLayersFromString(const std::string& Text, TLayerFlags& Flags, std::vector<std::string>* Unused = nullptr);

// Rounds halves to even; Default for a value that is not a number, the int32 range elsewhere.
int32_t RoundToInt(double Value, int32_t Default);
// General format, up to 15 significant digits, "." whatever the locale.
std::string XmlFloatToStr(TReal Value);
// 'x; y; z' in the format of XmlFloatToStr.
std::string XmlVectorToStr(const TVector& V);
// Letter case ignored, ASCII only (element and keyword names are ASCII).
bool XmlSameText(const char* A, const char* B);
