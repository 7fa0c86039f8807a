// The names a definition document gives its moves, in the optional element Notation:
//
//   <Notation>
//     <Move Name="U" Axis="0" End="+" Layers="1-2"/>
//   </Notation>
//
// Each Move names the turn of Layers (counted from End, 1 the outermost; default "1") of axis
// Axis, clockwise seen from End, by one stop of those layers. Values are plain texts, not
// script expressions: the names are read apart from the load, when the script's variables are
// gone. Readers that do not know the element skip it, so documents with it load everywhere
// exactly as before.
#pragma once

#include <string>
#include <vector>

#include "notation/uNotation.h"

// The names of every Notation element of the document, checked against Axes; none when it has
// no such element. A name must be ASCII letters, not "A" (the generic form starts so), given
// once, on an existing axis and end, turning layers that exist and turn. Errors raise
// EQuorvexError "<file>:<line>: Notation: <problem>"; a malformed document "<file>:<line>:<col>: ...".
std::vector<TMoveName> ReadDocumentNames(const std::string& FileName, const std::vector<TAxisShape>& Axes);
// "1-2,4" (numbers from 1) into ascending layer numbers; empty for a text that is not such a list.
std::vector<int32_t> ParseLayerList(const std::string& Text);
