// TDocumentLint: what authors of definition documents get wrong and the load does not refuse.
// It loads a document as the program does (the puzzle classes must be registered), keeps the
// load's log, and then looks at the puzzle: solved as loaded, stickers that can never be seen,
// faces without area, parts that no turn moves, turns that jumble the puzzle, macros that fail
// or change nothing, the scale; and at the text: elements and attributes the format does not
// know. Each warning names its file and, where one element is to blame, its line.
//
// A document says that a warning is intended with a comment holding "lint:", the check's name
// and the reason, for example <!-- lint: jumble: the half-turn-only axes shape-shift by design -->;
// warnings of that check are then left out for that file. A comment without a reason counts
// for nothing. Owns nothing beyond one call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry/uReal.h"

class TPuzzle;

struct TLintWarning {
  std::string File;
  int Line = 0;  // 0: the document as a whole
  std::string Check;
  std::string Message;
};

class TDocumentLint {
 public:
  TDocumentLint() = delete;

  // The radius (farthest vertex from the centre) the view shows comfortably at its default zoom.
  static constexpr TReal kMinRadius = 0.8L;
  static constexpr TReal kMaxRadius = 1.05L;

  // What a caller checks on the puzzle just as it loaded, before any other check turns it: layers
  // above this one (the notation) do their part of the load here. An error raised is a "load"
  // warning, with the line its message names.
  using TLoadedCheck = std::function<void(const TPuzzle& Loaded)>;

  // Every check on one definition document.
  static std::vector<TLintWarning> Lint(const std::string& FileName, const TLoadedCheck& Loaded = {});
  // The files a document (or an include file) reads besides itself, found from its text: LoadFrom
  // files and the files of INCLUDE and USES in its scripts, that exist, as absolute paths.
  static std::vector<std::string> IncludedFiles(const std::string& FileName);
  // The checks a file's "lint:" comments declare intended (with a reason).
  static std::vector<std::string> IntendedChecks(const std::string& FileName);
  // The root element carries Data_Version: the file means to be a definition (a folder may hold
  // other XML, such as the menu skeleton).
  static bool IsDefinition(const std::string& FileName);
  // "FILE:LINE: warning: MESSAGE [CHECK]", or without the line for the whole document.
  static std::string Format(const TLintWarning& W);
};
