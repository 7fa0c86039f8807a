// Tags of a definition document: the words of its Interface's Tags element, such as
// "shape:cube mechanism:face-turning difficulty:3". A word "kind:value" names a kind and a
// value; a word without a colon is a free tag of the kind "other". The library keeps the words
// as written; this module splits them, checks them for authors and matches them against what a
// user asks for. Owns nothing.
#pragma once

#include <string>
#include <vector>

// The kind free words belong to.
inline constexpr const char* kFreeTagKind = "other";

struct TTag {
  std::string Kind;
  std::string Value;

  bool operator==(const TTag&) const = default;
};

class TTags {
 public:
  TTags() = delete;

  // The words of a Tags text, split at any white space.
  static std::vector<std::string> Split(const std::string& Text);
  // The words joined by single spaces, as the element and the cache hold them.
  static std::string Join(const std::vector<std::string>& Words);
  // Split at the first colon; a word without one is {"other", Word}.
  static TTag Parse(const std::string& Word);
  // The values of one kind, in the order written.
  static std::vector<std::string> ValuesOfKind(const std::vector<std::string>& Words, const std::string& Kind);
  // The kinds the words use, in the order of their first use.
  static std::vector<std::string> Kinds(const std::vector<std::string>& Words);
  // Whether the words hold Choice: a "kind:value" choice that tag exactly, a bare word any tag
  // whose value it is (of whatever kind) or the free tag itself. Letter case counts, since tags
  // are written in lower case.
  static bool Holds(const std::vector<std::string>& Words, const std::string& Choice);
  // Whether the words hold, for every kind among Choices, at least one of that kind's chosen
  // tags (a bare choice is a free tag): ticks within one kind widen a choice, ticks of different
  // kinds narrow it, as facets do. No choices hold for any words.
  static bool HoldsOneOfEachKind(const std::vector<std::string>& Words, const std::vector<std::string>& Choices);
  // What is wrong with a word, "" when nothing: an empty kind or value, more than one colon,
  // letters other than lower-case a-z, digits and "-", a difficulty outside 1 to 5, a shape or
  // mechanism outside the known ones.
  static std::string Problem(const std::string& Word);
};
