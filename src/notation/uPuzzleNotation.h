// Which notation a puzzle gets. The names follow the puzzle as the program first shows its
// definition, so they do not move when the player turns the whole puzzle or saves it turned:
// the definition is loaded afresh and its axes are seen through the start view (uStartView).
// A saved state (".cub") takes the names of the definition its header names; when that file is
// gone, no longer loads, or has other axes now, the state's own axes are named as they lie, which
// is how the program shows a saved state when it opens it, and the document's names are not used.
//
// The window builds the notation once per loaded puzzle and keeps it (a definition's as it is
// loaded, before the start view turns it); the command-line tool builds it where a step needs it. Both pass their own loader, the one they open puzzles with.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "geometry/uMatrix.h"
#include "notation/uNotation.h"

class TPuzzle;

// Loads a definition document as the program does (its class, the post-load set-up); may raise.
using TDefinitionLoader = std::function<std::unique_ptr<TPuzzle>(const std::string& FileName)>;

// The names of Start, whose directions ToView carries into the start view: those of the
// Notation elements of DefinitionFile when it has some (empty: no document), else the cube
// letters when the axes make a cube, else none (the generic form only).
TNotation BuildNotation(const TPuzzle& Start, const T4x4Matrix& ToView, const std::string& DefinitionFile);
// The notation of a loaded puzzle, by the rules above.
TNotation NotationOf(const TPuzzle& Puzzle, const TDefinitionLoader& Load);
// What NotationOf builds from a fresh load of Fresh's definition, for a puzzle that is that fresh
// load (nothing turned or carried it into a view yet): a big puzzle is not loaded twice for its
// names. Empty when the header names no definition document that exists.
std::optional<TNotation> StartNotationOf(const TPuzzle& Fresh);
