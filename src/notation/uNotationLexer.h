// The tokenizer of move sequences. Names are matched against the puzzle's notation, longest
// first, so "BL" on a megaminx is one name and "RUR'" on a cube is three; the generic form
// "A<axis>+" / "A<axis>-" is one token. Whether white space stood before a token is kept, since
// "R2" is a half turn while "R 2U" is R and a turn of the second layer from U.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notation/uNotation.h"

enum class TTokenKind : int8_t {
  Name,     // a name of the notation's table
  Generic,  // "A3+": Value the axis, End the end
  Wide,     // "w" right after a name
  Number,   // digits: Value
  Dash,     // "-" between layer numbers
  Comma,    // "," between layer numbers
  Prime,    // "'" (also the typographic ’ and ′)
  Open,
  Close,
  End,  // after the last token
};

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  std::string Text;
  // 1-based, counted in characters.
  int Column = 1;
  bool Spaced = true;
  const TMoveName* Name = nullptr;
  int32_t Value = 0;
  int32_t End = 0;
};

// Numbers above this are refused by the tokenizer; no puzzle has that many layers, and no one
// means a turn repeated more often.
inline constexpr int32_t kMaxNotationNumber = 9999;

// Raises ENotationError for a character or name that is not part of the notation. The tokens
// point into Notation's table.
std::vector<TToken> Tokenize(std::string_view Text, const TNotation& Notation);
