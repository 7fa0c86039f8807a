// TFigureCommands: the commands that build a puzzle's pieces from a definition document (the
// children of a Figure element, of a file's root included with LoadFrom, and of a Macro body).
// TFigureContext is the state of one load that the commands share: the puzzle being built, the
// macro elements defined so far and the documents included with LoadFrom, which it owns so that
// macro elements taken from them stay valid until the load ends. The context does not own the
// puzzle, and the document holding the Figure element must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

class TPuzzle;

// Nesting limit of ExecMacro and LoadFrom together: a macro or file that includes itself
// would otherwise recurse until the stack runs out.
inline constexpr int kMaxFigureDepth = 64;
// Documents one load may open with LoadFrom: a file that includes itself twice at every level
// would otherwise open two to the power of the depth limit of them.
inline constexpr size_t kMaxLoadFromDocuments = 10000;
// Parts a puzzle may have while it is built: every split visits every part, so a document that
// cuts without end would otherwise build millions of them.
inline constexpr size_t kMaxParts = 100000;

struct TFigureContext {
  TPuzzle& Puzzle;
  // Every Macro element met so far, in definition order; the last one of a name wins.
  std::vector<pugi::xml_node> MacroNodes;
  // Documents opened by LoadFrom; kept alive so macro elements from them stay valid.
  std::vector<std::unique_ptr<pugi::xml_document>> Documents;
  // Current nesting of ExecMacro and LoadFrom.
  int Depth = 0;
  // File of the document being read, for messages.
  std::string FileName;
};

class TFigureCommands {
 public:
  TFigureCommands() = delete;

  // Runs every child of CommandList as a command, in document order; unknown names are skipped.
  static void Run(TFigureContext& Context, const pugi::xml_node& CommandList);
  // Runs one command element; false when its name is not a command.
  static bool RunCommand(TFigureContext& Context, const pugi::xml_node& Node);
  // Turns layers of an axis, or rotates the whole puzzle about a line.
  static void Turn(TPuzzle& Puzzle, const pugi::xml_node& Node);

  // The macro elements named by MacroName (split at spaces), latest definition of each name,
  // names without a definition skipped.
  static std::vector<pugi::xml_node> FindMacros(const TFigureContext& Context, const std::string& MacroName);
  // Counts work of a load that runs no script against the interpreter's statement budget (a
  // macro repetition, a command, a split, the stops of a layer), so that a Repeat count or tiny
  // steps cannot keep a load busy without bound; raises the budget's error when it is spent.
  static void Charge(uint64_t Statements);
  // The bound on parts in force: kMaxParts unless a test lowers it.
  static inline size_t MaxParts = kMaxParts;
  // Runs every attribute of Node except the listed ones as the statement «name:=value».
  static void AssignParameters(const pugi::xml_node& Node, std::initializer_list<const char*> Skip);
  // The ExecMacro form inside Vertices and Faces: reads Repeat, assigns the parameters, collects
  // the named macros, then hands each to Content, Repeat times, one nesting level deeper.
  static void ExecMacroList(TFigureContext& Context, const pugi::xml_node& Node,
                            const std::function<void(const pugi::xml_node& Macro)>& Content);
};
