/*
 * Splits a tag text into words, reads each word as a kind and a value, and matches words against
 * choices or checks them for an author. The functions share no state beyond the constant word
 * lists. Queries take words already split and parse them again on each call, through Parse, so the
 * reading of a colon is settled in one place. The queries also accept malformed words; only
 * Problem applies the rules of spelling and the word lists.
 */
#include "files/uTags.h"

#include <algorithm>
#include <set>

namespace {

// The values every document chooses from for these kinds, so that the library's facets stay
// short lists; other kinds take any value.
const std::set<std::string> kShapes = {"cube",        "cuboid", "tetrahedron", "octahedron", "dodecahedron",
                                       "icosahedron", "prism",  "cylinder",    "sphere",     "other"};
// Problem spells these names out again in its message, as it does the shapes, so a change to
// either list must be made there too.
const std::set<std::string> kMechanisms = {"face-turning", "vertex-turning", "edge-turning", "slice-turning",
                                           "deep-cut",     "jumbling",       "bandaged",     "shape-mod",
                                           "special",      "rule"};
const std::set<std::string> kDifficulties = {"1", "2", "3", "4", "5"};

bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v'; }

// Empty text passes, so Problem tests for an empty kind or value after a colon before it calls
// this.
bool IsTagText(const std::string& S) {
  return std::all_of(S.begin(), S.end(),
                     [](char C) { return (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-'; });
}

std::string Quoted(const std::string& Word) { return "tag '" + Word + "'"; }

}  // namespace

std::vector<std::string> TTags::Split(const std::string& Text) {
  std::vector<std::string> Words;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && IsSpace(Text[i])) ++i;
    const size_t Start = i;
    while (i < Text.size() && !IsSpace(Text[i])) ++i;
    // After trailing white space i equals Start at the end of the text; the test keeps an empty
    // word out. " a  b " gives "a" and "b".
    if (i > Start) Words.push_back(Text.substr(Start, i - Start));
  }
  return Words;
}

std::string TTags::Join(const std::vector<std::string>& Words) {
  std::string Text;
  for (const std::string& Word : Words) Text += (Text.empty() ? "" : " ") + Word;
  return Text;
}

// Only the first colon splits: "a:b:c" becomes kind "a" and value "b:c". The word "x" and the word
// "other:x" give equal tags.
TTag TTags::Parse(const std::string& Word) {
  const size_t Colon = Word.find(':');
  if (Colon == std::string::npos) return {kFreeTagKind, Word};
  return {Word.substr(0, Colon), Word.substr(Colon + 1)};
}

std::vector<std::string> TTags::ValuesOfKind(const std::vector<std::string>& Words, const std::string& Kind) {
  std::vector<std::string> Values;
  for (const std::string& Word : Words)
    if (TTag Tag = Parse(Word); Tag.Kind == Kind) Values.push_back(std::move(Tag.Value));
  return Values;
}

std::vector<std::string> TTags::Kinds(const std::vector<std::string>& Words) {
  std::vector<std::string> Result;
  for (const std::string& Word : Words) {
    const std::string Kind = Parse(Word).Kind;
    // A linear search instead of a set keeps the order of first use.
    if (std::find(Result.begin(), Result.end(), Kind) == Result.end()) Result.push_back(Kind);
  }
  return Result;
}

// With the word "shape:cube", the choices "shape:cube" and "cube" both hold, but "other:cube" does
// not, since a colon makes the kind count.
bool TTags::Holds(const std::vector<std::string>& Words, const std::string& Choice) {
  if (Choice.find(':') != std::string::npos) {
    const TTag Chosen = Parse(Choice);
    return std::any_of(Words.begin(), Words.end(), [&Chosen](const std::string& Word) { return Parse(Word) == Chosen; });
  }
  return std::any_of(Words.begin(), Words.end(), [&Choice](const std::string& Word) { return Parse(Word).Value == Choice; });
}

// The words "shape:cube difficulty:3" meet the choices "shape:cube shape:prism", as one shape is
// enough, but adding "difficulty:4" gives false. Unlike in Holds, a bare "cube" does not match
// "shape:cube" here.
bool TTags::HoldsOneOfEachKind(const std::vector<std::string>& Words, const std::vector<std::string>& Choices) {
  std::vector<TTag> Tags;
  for (const std::string& Word : Words) Tags.push_back(Parse(Word));
  for (const std::string& Kind : Kinds(Choices)) {
    const bool Any = std::any_of(Choices.begin(), Choices.end(), [&](const std::string& Choice) {
      const TTag Chosen = Parse(Choice);
      return Chosen.Kind == Kind && std::find(Tags.begin(), Tags.end(), Chosen) != Tags.end();
    });
    if (!Any) return false;
  }
  return true;
}

// Returns the first fault found, so the tests run from the form of the word to its spelling and
// then to the lists of its kind.
std::string TTags::Problem(const std::string& Word) {
  const TTag Tag = Parse(Word);
  const bool Free = Word.find(':') == std::string::npos;
  if (!Free && Tag.Kind.empty()) return Quoted(Word) + " has no kind before its colon";
  if (!Free && Tag.Value.empty()) return Quoted(Word) + " has no value after its colon";
  // The kind ends at the first colon, so a further one can only be in the value. Tested before the
  // spelling, which would reject the colon with a less exact message.
  if (Tag.Value.find(':') != std::string::npos) return Quoted(Word) + " has more than one colon";
  if (!IsTagText(Tag.Kind) || !IsTagText(Tag.Value))
    return Quoted(Word) + " may hold only lower-case letters a-z, digits and '-' (words are hyphenated)";
  if (Tag.Kind == "difficulty" && !kDifficulties.count(Tag.Value))
    return Quoted(Word) + ": a difficulty is 1 to 5";
  if (Tag.Kind == "shape" && !kShapes.count(Tag.Value))
    return Quoted(Word) + ": not a known shape (cube, cuboid, tetrahedron, octahedron, dodecahedron, icosahedron, "
                          "prism, cylinder, sphere, other)";
  if (Tag.Kind == "mechanism" && !kMechanisms.count(Tag.Value))
    return Quoted(Word) + ": not a known mechanism (face-turning, vertex-turning, edge-turning, slice-turning, "
                          "deep-cut, jumbling, bandaged, shape-mod, special, rule)";
  return "";
}
