// TXmlReadWrite: reads a puzzle from its definition document and writes a puzzle back as one,
// reads only the header for the library, and runs the named macros of a document against a
// puzzle. The reader fills the puzzle it is given (a fresh one: it appends and never clears)
// and owns nothing beyond one load; the documents it parses live for the call. Every number of
// a document is a script expression evaluated by the shared interpreter, which each load
// resets. The part, plane and figure readers and writers live in uXmlParts.cpp and
// uFigureCommands; the value lookup rules they share are in uXmlUtils.
//
// All operations are static. The one exception is PuzzleSaveToXml, the hook through which a
// descendant may add to what is written: C++ has no virtual statics, so the class can be
// instantiated for that hook alone, and PuzzleSaveToXmlFile takes the writer object to call it on
// (a plain TXmlReadWrite by default).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "geometry/uErrors.h"
#include "geometry/uLine.h"
#include "geometry/uPlane.h"
#include "geometry/uVector.h"

class TPuzzle;
class TPart;
class TFace;
class TAxis;
class TTurn;
class TMacro;
class TTexture;
struct TFigureContext;

// Nesting limit of ExecMacro in macros run by name: a macro that calls itself would otherwise
// recurse until the stack runs out.
inline constexpr int kMaxMacroDepth = 64;

// An error raised while one element of a document was being read, with the byte offset of that
// element in the parsed text (-1 when unknown), so that the file reader can name its line. The
// message is the original one, unchanged.
class EXmlElementError : public EQuorvexError {
 public:
  EXmlElementError(const std::string& Message, std::ptrdiff_t Offset) : EQuorvexError(Message), FOffset(Offset) {}
  std::ptrdiff_t Offset() const { return FOffset; }

 private:
  std::ptrdiff_t FOffset;
};

class TXmlReadWrite {
 public:
  TXmlReadWrite() = default;
  virtual ~TXmlReadWrite() = default;

  // Script text run after the interpreter is reset at the start of every document load; the
  // main window keeps it from its pre-script box. Empty by default; tests assign it back.
  static std::string PreScript;
  // Statements that one load, or one run of macros by name, may execute before it fails with
  // the interpreter's statement-limit error; kLoadStatementLimit unless a test lowers it.
  static uint64_t LoadStatementLimit;

  // --- Whole documents ---

  // False for a missing file (puzzle untouched), a wrong version or no header. A malformed
  // document raises "<file>:<line>:<col>: <description>"; an error while reading an element
  // raises "<file>:<line>: <original message>"; a file that exists but cannot be read (a
  // folder, a device, no permission) raises "<file>: cannot be read: <reason>". Fixed-layer
  // checking is off during the load.
  static bool PuzzleLoadFromXmlFile(TPuzzle& Puzzle, const std::string& FileName);
  // Header only, without the interpreter; false for a missing file, a wrong version or no
  // header. A malformed or unreadable document raises as above.
  static bool PuzzleLoadHeaderFromXmlFile(TPuzzle& Puzzle, const std::string& FileName);
  // Full load of a parsed document. An error raised while reading a child of Root leaves as
  // EXmlElementError naming that child.
  static bool PuzzleLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Root);
  // Clears the header (keeping FileName) and fills it from the Interface element.
  static bool PuzzleLoadHeaderFromXml(TPuzzle& Puzzle, const pugi::xml_node& Root);
  // Data_Version is exactly the integer 2.
  static bool PuzzleCheckVersionFromXml(const pugi::xml_node& Root);

  // Writes through ReplaceFile (a uniquely named temporary renamed over FileName); raises
  // "Cannot write file: <file>: <reason>" when the file cannot be written.
  static void PuzzleSaveToXmlFile(const TPuzzle& Puzzle, const std::string& FileName);
  static void PuzzleSaveToXmlFile(const TPuzzle& Puzzle, const std::string& FileName, const TXmlReadWrite& Writer);
  // Fills an empty root element.
  virtual void PuzzleSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Root) const;
  static void PuzzleSaveHeaderToXml(const TPuzzle& Puzzle, pugi::xml_node& Root);

  // Runs the blank-separated macro names of MacroString from the file's Macros element. False
  // for a missing file, no Macros element, or a name that matches no macro (the names before it
  // have run). Script errors propagate.
  static bool PuzzleExecMacroFromXmlFile(TPuzzle& Puzzle, const std::string& FileName, const std::string& MacroString);

  // --- Elements ---

  // A vector as the attributes X, Y, Z.
  static bool VectorLoadFromXml(TVector& V, const pugi::xml_node& Node);
  static void VectorSaveToXml(const TVector& V, pugi::xml_node& Node);
  // A line as the child elements BaseVector and NormVector.
  static bool LineLoadFromXml(TLine& Line, const pugi::xml_node& Node);
  static void LineSaveToXml(const TLine& Line, pugi::xml_node& Node);

  // One Axis element, inheriting the values it lacks from its Axes parent.
  static bool AxisLoadFromXml(TAxis& Axis, const pugi::xml_node& Node);
  static void AxisSaveToXml(const TAxis& Axis, pugi::xml_node& Node);
  // The NormVectors group of an Axes element, then its Axis children, appended to the puzzle.
  static bool AxesLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node);
  static void AxesSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node);
  // Layers, stops, fixed layers and limits of an axis from the unparsed value texts.
  static void FillAxis(TAxis& Axis, const std::string& PlaneDistances, const std::string& TurningAngles,
                       const std::string& AvailableAngles, const std::string& JumbleAngle,
                       const std::string& FixedLayers, const std::string& MinAngles, const std::string& MaxAngles,
                       int32_t TurnAxesWithLayer, int32_t TurnAxesWithPartNo);

  // A Turn of the history; its Axis must exist in Puzzle.
  static bool TurnLoadFromXml(TTurn& Turn, const pugi::xml_node& Node, const TPuzzle& Puzzle);
  static void TurnSaveToXml(const TTurn& Turn, pugi::xml_node& Node);
  // The Turn children, appended to the undo history without being applied.
  static bool TurnsLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node);
  static void TurnsSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node);

  // True when the macro is Public (only those are listed on the puzzle).
  static bool MacroLoadFromXml(TMacro& Macro, const pugi::xml_node& Node);
  static void MacroSaveToXml(const TMacro& Macro, pugi::xml_node& Node);
  static bool MacrosLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node);
  static void MacrosSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node);

  // The solved-check rule of a Procedures element.
  static bool ProceduresLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node);
  static void ProceduresSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node);

  static bool TextureLoadFromXml(TTexture& Texture, const pugi::xml_node& Node);
  static bool TexturesLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node);
  // Lines "name = part, face, rotation, ..." giving faces a texture.
  static bool SetTexturesLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node);

  // --- Parts, planes and faces (defined in uXmlParts.cpp) ---

  static bool PartLoadFromXml(TPart& Part, const pugi::xml_node& Node, TFigureContext& Context);
  static bool VectorsLoadFromXml(std::vector<TVector>& Points, const pugi::xml_node& Node, TFigureContext& Context);
  static bool FacesLoadFromXml(TPart& Part, const pugi::xml_node& Node, TFigureContext& Context);
  static bool FaceLoadFromXml(TFace& Face, const pugi::xml_node& Node);
  static bool PartLoadCircle(TPart& Part, const pugi::xml_node& Node);
  static bool PartLoadCylinder(TPart& Part, const pugi::xml_node& Node);
  static bool PlaneLoadFromXml(TPlane& Plane, const pugi::xml_node& Node);
  static void PlaneSaveToXml(const TPlane& Plane, pugi::xml_node& Node);
  static void PartSaveToXml(const TPart& Part, pugi::xml_node& Node);
  static void VectorsSaveToXml(const std::vector<TVector>& Points, pugi::xml_node& Node);
  static void FacesSaveToXml(const TPart& Part, pugi::xml_node& Node);
  static void FaceSaveToXml(const TFace& Face, pugi::xml_node& Node);

 private:
  // One child of the document root.
  static void LoadRootChild(TPuzzle& Puzzle, const pugi::xml_node& Node, TFigureContext& Context);
};
