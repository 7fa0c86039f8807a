// The parser of move sequences: text in a puzzle's notation to the tree of moves (uMoves).
// Every error, from the tokenizer or here, is an ENotationError naming the column and the token
// (or the whole move, when the move as a whole is wrong), and nothing is returned: a sequence is
// made entirely or not at all.
//
//   sequence := { item }
//   item     := group | move
//   group    := "(" sequence ")" suffix
//   move     := [layers] ( name ["w"] | generic ) suffix
//   layers   := range { "," range }
//   range    := number [ "-" number ]
//   suffix   := [number] ["'"] | "'" number
//   generic  := "A" number ( "+" | "-" )
//
// A suffix and a "w" must touch what they follow; so must a layer prefix its name.
#pragma once

#include <string_view>

#include "notation/uMoves.h"
#include "notation/uNotation.h"

// Groups may nest this deep and no deeper: the reader and everything that walks the tree recurse
// once per level, and no person writes more than a few.
inline constexpr int kMaxGroupNesting = 100;

TMoveSequence ParseMoves(std::string_view Text, const TNotation& Notation);
