/*
 * Loads, saves and partly executes puzzle documents in XML, using pugixml for the tree and the
 * shared script interpreter for computed values. A full load resets the interpreter, reads the
 * header, then handles the root's children strictly in document order, so scripts, parts, axes and
 * textures must stand before the elements that use them. Saving builds the whole tree in memory
 * and then replaces the file in one call. Running macros by name is a separate path that works on
 * the file's Macro elements directly and not on the puzzle's macro list. Loads and macro runs
 * alike are held to a statement budget, to which turning stops and macro repeats are charged too.
 */
#include "files/uXmlReadWrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>

#include "files/uFigureCommands.h"
#include "files/uFileAccess.h"
#include "files/uTags.h"
#include "files/uTexture.h"
#include "files/uXmlUtils.h"
#include "model/uMacro.h"
#include "model/uPuzzle.h"
#include "model/uSolvedState.h"
#include "model/uTurn.h"
#include "script/uScript.h"

std::string TXmlReadWrite::PreScript;
// One limit covers a whole load, PreScript included, or a whole PuzzleExecMacroFromXmlFile call
// with all the macros it names.
uint64_t TXmlReadWrite::LoadStatementLimit = kLoadStatementLimit;

namespace {

constexpr int kDataVersion = 2;
// FillAxis marks a layer fixed when the size of its turning angle lies below this, so the jumble
// code never divides by a step of zero.
constexpr TReal kFixedAngleTolerance = 0.0001L;
// The smallest step from which a layer derives stops (the layer's stop tolerance).
constexpr TReal kSmallestStopStep = 1e-4L;

// The node type is tested before the name, so that only elements can match and text or comments
// between them are passed over.
bool IsNamed(const pugi::xml_node& Node, const char* Name) {
  return Node.type() == pugi::node_element && std::strcmp(Node.name(), Name) == 0;
}

// --- Files ---

// Reads and parses FileName into Doc and Text; false when the file does not exist. A file that
// exists but cannot be read raises with the system's reason: saying nothing would let a caller
// take it for a document of another version.
bool LoadDocument(const std::string& FileName, pugi::xml_document& Doc, std::string& Text) {
  // An empty name counts as a missing file: the caller gets false and no error.
  if (FileName.empty()) return false;
  const int Error = ReadWholeFile(FileName, Text);
  if (IsMissingFile(Error)) return false;
  if (Error) throw EQuorvexError(FileName + ": cannot be read: " + FileErrorText(Error));
  XmlParseText(Doc, Text, FileName);
  return true;
}

// pugixml's output collected in memory, to be written in one piece.
class TStringWriter : public pugi::xml_writer {
 public:
  // pugixml may hand over its output in several pieces, so each call appends and must not replace
  // what is already there.
  void write(const void* Data, size_t Size) override { Text.append(static_cast<const char*>(Data), Size); }
  std::string Text;
};

// Fixed-layer checking is off for as long as this lives, so that turns made while building are
// not refused; it comes back on however the load ends.
class TFixedLayersOff {
 public:
  explicit TFixedLayersOff(TPuzzle& Puzzle) : FPuzzle(Puzzle) { FPuzzle.DisableCheckFixedLayers(); }
  ~TFixedLayersOff() { FPuzzle.EnableCheckFixedLayers(); }
  // A copy would have a destructor of its own and switch the checking back on while the first
  // object still needs it off.
  TFixedLayersOff(const TFixedLayersOff&) = delete;
  TFixedLayersOff& operator=(const TFixedLayersOff&) = delete;

 private:
  TPuzzle& FPuzzle;
};

// The interpreter is shared, so variables and procedures of an earlier document would otherwise
// leak into this one. The constants are defined last, so that neither clearing can take them away.
void ResetInterpreter() {
  TScript& Script = SharedScript();
  Script.ClearVars();
  Script.ClearProcs();
  Script.DefineConsts();
}

// --- Header ---

void AddTextChild(pugi::xml_node& Parent, const char* Name, const std::string& Text) {
  Parent.append_child(Name).text().set(Text.c_str());
}

// Appends without looking for an attribute of the same name, so call it once per name and node; a
// second call would write the attribute twice and make the XML invalid.
void SetAttr(pugi::xml_node& Node, const char* Name, const std::string& Value) {
  Node.append_attribute(Name).set_value(Value.c_str());
}

// Builds the semicolon lists that the attributes hold: the integers 0, 2 and 5 become "0;2;5", and
// an empty vector becomes an empty text.
template <class T>
std::string JoinNumbers(const std::vector<T>& Values) {
  std::string Out;
  for (size_t i = 0; i < Values.size(); ++i) {
    if (i > 0) Out += ';';
    // Chosen at compile time: integers, used for layer numbers, go through to_string, while reals
    // go through XmlFloatToStr, the same conversion that the other saved numbers use.
    if constexpr (std::is_integral_v<T>)
      Out += std::to_string(Values[i]);
    else
      Out += XmlFloatToStr(Values[i]);
  }
  return Out;
}

// --- Axes ---

// The unparsed values of an axis, before FillAxis reads them.
struct TAxisTexts {
  std::string PlaneDistances, TurningAngles, AvailableAngles, JumbleAngle, FixedLayers, MinAngles, MaxAngles;
  // A negative number means that the axis has no such link. AxisSaveToXml leaves the attribute out
  // in that case, and reading falls back to -1 again.
  int32_t TurnAxesWithLayer = -1;
  int32_t TurnAxesWithPartNo = -1;
};

// Reads the values of the Axes element itself, with no fallback to a parent; AxesLoadFromXml gives
// them to each axis made from NormVectors.
TAxisTexts ReadGroupTexts(const pugi::xml_node& Axes) {
  TAxisTexts T;
  T.PlaneDistances = XmlGetValue(Axes, "PlaneDistances");
  T.TurningAngles = XmlGetValue(Axes, "TurningAngles");
  T.AvailableAngles = XmlGetValue(Axes, "AvailableAngles");
  T.JumbleAngle = XmlGetValue(Axes, "JumbleAngle");
  T.FixedLayers = XmlGetValue(Axes, "FixedLayers");
  T.MinAngles = XmlGetValue(Axes, "MinAngles");
  T.MaxAngles = XmlGetValue(Axes, "MaxAngles");
  T.TurnAxesWithLayer = XmlGetInt(Axes, "TurnAxesWithLayer", -1);
  T.TurnAxesWithPartNo = XmlGetInt(Axes, "TurnAxesWithPartNo", -1);
  return T;
}

// An Axis inherits from its Axes parent whatever it does not set; PlaneDistances only as an
// attribute.
TAxisTexts ReadAxisTexts(const pugi::xml_node& Axis) {
  TAxisTexts T;
  T.PlaneDistances = GetAttrOrParent(Axis, "PlaneDistances");
  T.TurningAngles = XmlGetValueOrParent(Axis, "TurningAngles");
  T.AvailableAngles = XmlGetValueOrParent(Axis, "AvailableAngles");
  T.JumbleAngle = XmlGetValueOrParent(Axis, "JumbleAngle");
  T.FixedLayers = XmlGetValueOrParent(Axis, "FixedLayers");
  T.MinAngles = XmlGetValueOrParent(Axis, "MinAngles");
  T.MaxAngles = XmlGetValueOrParent(Axis, "MaxAngles");
  T.TurnAxesWithLayer = XmlGetIntOrParent(Axis, "TurnAxesWithLayer", -1);
  T.TurnAxesWithPartNo = XmlGetIntOrParent(Axis, "TurnAxesWithPartNo", -1);
  return T;
}

void FillAxisFrom(TAxis& Axis, const TAxisTexts& T) {
  TXmlReadWrite::FillAxis(Axis, T.PlaneDistances, T.TurningAngles, T.AvailableAngles, T.JumbleAngle, T.FixedLayers,
                          T.MinAngles, T.MaxAngles, T.TurnAxesWithLayer, T.TurnAxesWithPartNo);
}

// A zero direction would give an axis of not-a-number planes that every later test fails on.
// Where names the element ("FILE:LINE: "). Written so that a direction that is not a number
// fails too: such an axis loaded, and everything that turned or drew it went wrong after.
TVector UnitDirection(const TVector& V, const std::string& Where) {
  // This is the squared length, so the limit of 1e-20 below refuses vectors shorter than 1e-10.
  // The test for infinity also catches finite components whose squares overflow.
  const TReal Length = V.SumOfSquares();
  if (std::isnan(Length)) throw EQuorvexError(Where + "TXmlReadWrite: axis direction is not a number");
  if (!(Length >= 1e-20L)) throw EQuorvexError(Where + "TXmlReadWrite: axis direction is zero");
  if (!std::isfinite(Length)) throw EQuorvexError(Where + "TXmlReadWrite: axis direction is infinite");
  return V.Norm();
}

// Text is taken by value because Parse eats it item by item, which is also what ends the loop.
// With three layers, "0;;7" fixes layer 0, skips the empty item, and logs and skips 7. Layers
// already fixed stay fixed, since nothing is cleared here.
void FixLayersByList(TAxis& Axis, std::string Text) {
  const int32_t Count = static_cast<int32_t>(Axis.Layers.size());
  while (!TUtils::Trim(Text).empty()) {
    const std::string Item = TUtils::Trim(TUtils::Parse(Text, ";"));
    if (Item.empty()) continue;  // an empty item names no layer
    // The index may be an expression. A result of -1 fails the range test below and so is logged
    // and skipped like other bad numbers.
    const int32_t Index = RoundToInt(EvaluateNumber(std::string_view(Item), 0), -1);
    if (Index < 0 || Index >= Count) {
      TUtils::Log("FillAxis: FixedLayers out of bounds: " + std::to_string(Index));
      continue;
    }
    Axis.Layers[Index]->Fixed = true;
  }
}

// Stops a turning step derives, as SetTurningAngle makes them: one per step of a full turn; none
// for a negative, zero or non-finite step.
uint64_t StopsOfStep(TReal Step) {
  // Written as a negated comparison so that a step that is not a number also gives 0. A step of
  // kPi / 2 gives 4 stops.
  if (!(Step > 0) || !std::isfinite(Step)) return 0;
  const TReal Stops = std::nearbyint(2 * kPi / Step);
  // Converting a real too large for 64 bits is undefined, so huge counts become UINT64_MAX, which
  // ChargeStops cuts down before multiplying.
  return Stops < 1e15L ? static_cast<uint64_t>(Stops) : UINT64_MAX;
}

// Stops cost the budget about what adding them takes next to a script statement, charged
// before they are made, so that tiny steps on many layers neither hang a load nor fill the
// memory. Each stop is inserted into a sorted array, so a layer with thousands of them costs
// more per stop: the charge grows with the count.
void ChargeStops(uint64_t Stops) {
  constexpr uint64_t kStatementsPerStop = 4;
  constexpr uint64_t kStopsPerExtraStatement = 256;
  // The cap keeps the product below within 64 bits: a billion stops cost about 3.9e15 statements.
  // For small counts, 100 stops cost 100 * (4 + 0) = 400 and 1000 stops cost 1000 * (4 + 3) =
  // 7000, the inner division being whole.
  const uint64_t Capped = std::min<uint64_t>(Stops, 1'000'000'000);
  TFigureCommands::Charge(Capped * (kStatementsPerStop + Capped / kStopsPerExtraStatement));
}

// Adds the stops that lie Jumble before and after each multiple of a layer's own step. It needs
// the turning angles set and the fixed layers marked, because skipping those keeps a step of zero
// out of the division below.
void AddJumbleAngles(TAxis& Axis, TReal Jumble) {
  for (const auto& Layer : Axis.Layers) {
    if (Layer->Fixed) continue;
    const TReal t = Layer->TurningAngle();
    ChargeStops(2 * (StopsOfStep(std::fabs(t)) + 2));
    // With a step of 90 degrees and a jumble of 30, Last is 4 + 1 = 5, so k runs from 0 to 5 and
    // gives 30, 120, 210 and so on, and -30, 60, 150 and so on. That makes 12 calls, the 2 * (4 +
    // 2) stops charged above. The code itself works in radians.
    const long long Last = std::llrint(2 * kPi / t) + 1;
    for (long long k = 0; k <= Last; ++k) {
      Layer->AddAvailableAngle(TUtils::PrivPi(Jumble + k * t));
      Layer->AddAvailableAngle(TUtils::PrivPi(k * t - Jumble));
    }
  }
}

// Items are matched to layers by position, so both lists advance on every layer, fixed ones
// included. An empty item leaves that limit as it was: "-1;;2" sets the first and third layer and
// leaves the second alone.
void SetAngleLimits(TAxis& Axis, std::string MinAngles, std::string MaxAngles) {
  for (const auto& Layer : Axis.Layers) {
    const std::string Min = TUtils::Trim(TUtils::Parse(MinAngles, ";"));
    const std::string Max = TUtils::Trim(TUtils::Parse(MaxAngles, ";"));
    if (!Min.empty()) Layer->MinAngle = EvaluateNumber(std::string_view(Min), 0);
    if (!Max.empty()) Layer->MaxAngle = EvaluateNumber(std::string_view(Max), 0);
  }
}

// --- Procedures ---

bool StartsWithIgnoringCase(const std::string& Text, const char* Prefix) {
  const size_t n = std::strlen(Prefix);
  return Text.size() >= n && XmlSameText(Text.substr(0, n).c_str(), Prefix);
}

// The N of "keyword = N"; 0 when missing or unreadable.
int32_t CountAfterEquals(std::string Text) {
  // Parse drops the text up to the equals sign and leaves the rest for ParseInt, so
  // "CountUniquePlanes = 6" gives 6.
  TUtils::Parse(Text, "=");
  return TUtils::ParseInt(Text);
}

// --- Textures ---

int FindTexture(const TPuzzle& Puzzle, const std::string& Name) {
  // The first match wins, so of two textures with the same name the later one cannot be reached by
  // name. The result is an index into FTextures, which faces keep as their TextureId.
  for (size_t i = 0; i < Puzzle.FTextures.size(); ++i)
    if (XmlSameText(Puzzle.FTextures[i]->Name.c_str(), Name.c_str())) return static_cast<int>(i);
  return -1;
}

// "part, face, rotation" triples; a number that is no valid part (or face of that part) is
// skipped and the next one read as a part index.
void AssignTexture(TPuzzle& Puzzle, int TextureId, std::string Rest) {
  // ParseInt takes each number off the front of Rest, which moves the loop forward. With five
  // parts, "9, 2, 0, 1" skips 9 and then reads part 2, face 0, rotation 1. After a bad face number
  // both it and its part are dropped, and the next number is taken as a part.
  const int32_t PartCount = static_cast<int32_t>(Puzzle.FParts.size());
  while (!TUtils::Trim(Rest).empty()) {
    const int32_t PartNo = TUtils::ParseInt(Rest);
    if (PartNo < 0 || PartNo >= PartCount) continue;
    TPart& Part = *Puzzle.FParts[PartNo];
    const int32_t FaceNo = TUtils::ParseInt(Rest);
    if (FaceNo < 0 || FaceNo >= Part.GetFaceCount()) continue;
    const int32_t Rotation = TUtils::ParseInt(Rest);
    TFace& Face = *Part.GetFace(FaceNo);
    Face.Rotate(Rotation);
    Face.TextureId = TextureId;
  }
}

// The header is read without the interpreter (the library reads headers alone), so the start
// view's angles are plain numbers; anything else leaves the program's own start view.
bool PlainNumber(const char* Text, double& Value) {
  const std::string T = TUtils::Trim(Text);
  const auto R = std::from_chars(T.data(), T.data() + T.size(), Value);
  // The whole text must be used up: "30" passes, while "30deg" stops early and "1e999" is out of
  // range. from_chars accepts "inf" and "nan", so the finite test is needed as well.
  return !T.empty() && R.ec == std::errc() && R.ptr == T.data() + T.size() && std::isfinite(Value);
}

void ReadStartView(TPuzzleHeader& H, const pugi::xml_node& View) {
  if (!View) return;
  // Both angles are read into locals first, so one bad attribute cannot leave the header with half
  // a start view.
  double Z = 0, X = 0;
  if (!PlainNumber(View.attribute("ZAngle").value(), Z) || !PlainNumber(View.attribute("XAngle").value(), X)) {
    TUtils::LogWarning(XmlWhere(View) + "StartView: ZAngle and XAngle must both be plain numbers of degrees");
    return;
  }
  H.HasStartView = true;
  H.StartZAngle = Z;
  H.StartXAngle = X;
}

// --- Macros run by name ---

// One run of PuzzleExecMacroFromXmlFile: the puzzle, the file's Macro elements in document
// order, and the nesting of ExecMacro.
struct TMacroRun {
  explicit TMacroRun(TPuzzle& APuzzle) : Puzzle(APuzzle) {}
  TPuzzle& Puzzle;
  // These are handles into the parsed document and do not own it, so the document must outlive the
  // run.
  std::vector<pugi::xml_node> Macros;
  // Counts the macro bodies entered through ExecMacro that are still running, and is held below
  // kMaxMacroDepth.
  int Depth = 0;
};

std::string MacroNameOf(const pugi::xml_node& Macro) { return TUtils::Trim(Macro.attribute("Name").value()); }

// Declared ahead because ExecMacro and RunMacroBody call each other.
void RunMacroBody(TMacroRun& Run, const pugi::xml_node& Macro);

// Stream extraction skips whole runs of white space, so no empty names come out, unlike the split
// at single blanks in PuzzleExecMacroFromXmlFile.
std::vector<std::string> SplitAtBlanks(const std::string& Text) {
  std::vector<std::string> Names;
  std::string Name;
  std::istringstream In(Text);
  while (In >> Name) Names.push_back(Name);
  return Names;
}

// Assigns the parameters once and then runs the named macros in the order given. MacroName="A B"
// Repeat="2" N="3" sets N to 3, runs A twice and then B twice. Names that match no macro do
// nothing.
void ExecMacro(TMacroRun& Run, const pugi::xml_node& Node) {
  const std::string Names = TUtils::Trim(Node.attribute("MacroName").value());
  // Evaluated before the parameters below are assigned.
  const int32_t Repeat = XmlGetInt(Node, "Repeat", 1);
  for (const pugi::xml_attribute Attr : Node.attributes()) {
    if (std::strcmp(Attr.name(), "MacroName") == 0 || std::strcmp(Attr.name(), "Repeat") == 0) continue;
    // Each remaining attribute becomes a script assignment, such as "N:=3". It sets a variable of
    // the shared interpreter that nothing here restores, so the value is still there after the
    // called macro ends.
    RunScript(std::string_view(std::string(Attr.name()) + ":=" + Attr.value()));
  }
  for (const std::string& Name : SplitAtBlanks(Names)) {
    // Latest definition first.
    for (auto It = Run.Macros.rbegin(); It != Run.Macros.rend(); ++It) {
      // The search goes on after a match, so all macros of that name run, the last one in the file
      // first. A Repeat of zero or less runs none of them.
      if (MacroNameOf(*It) != Name) continue;
      for (int32_t r = 0; r < Repeat; ++r) {
        // Each repeat is charged even when the macro's body is empty; otherwise a huge Repeat, or
        // nested ones, could loop without using up the budget.
        TFigureCommands::Charge(1);
        if (Run.Depth >= kMaxMacroDepth) throw EQuorvexError("Macro recursion too deep: " + Name);
        // An exception skips the decrement below, which does no harm because it also ends the
        // whole run that owns the counter.
        ++Run.Depth;
        RunMacroBody(Run, *It);
        --Run.Depth;
      }
    }
  }
}

// Carries out the children in document order, so a Script can set the variables that a later Turn
// uses. Other elements are passed over.
void RunMacroBody(TMacroRun& Run, const pugi::xml_node& Macro) {
  for (const pugi::xml_node Child : Macro.children()) {
    if (IsNamed(Child, "ExecMacro"))
      ExecMacro(Run, Child);
    else if (IsNamed(Child, "Script"))
      RunScript(std::string_view(XmlGetText(Child)));
    else if (IsNamed(Child, "Turn"))
      TFigureCommands::Turn(Run.Puzzle, Child);
  }
}

// Runs every top-level macro named Name, each after its own reset of the interpreter; false
// when there is none.
bool RunTopLevelMacro(TMacroRun& Run, const std::string& Name) {
  bool Found = false;
  for (const pugi::xml_node& Macro : Run.Macros) {
    if (MacroNameOf(Macro) != Name) continue;
    Found = true;
    // Every top-level macro starts without the variables of the one before it, even within one
    // call. PreScript is not run on this path.
    ResetInterpreter();
    RunMacroBody(Run, Macro);
  }
  return Found;
}

bool IsTrueText(const std::string& Text) {
  const std::string T = TUtils::Trim(Text);
  return XmlSameText(T.c_str(), "true") || T == "1" || XmlSameText(T.c_str(), "yes");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Whole documents

bool TXmlReadWrite::PuzzleLoadFromXmlFile(TPuzzle& Puzzle, const std::string& FileName) {
  pugi::xml_document Doc;
  std::string Text;
  if (!LoadDocument(FileName, Doc, Text)) return false;
  // Declared after Doc and Text, so it is destroyed before them, and in force for the entire load.
  const TXmlSourceScope Source(Doc, FileName, Text);
  TFixedLayersOff FixedLayersOff(Puzzle);
  // Must be set before loading: PuzzleLoadFromXml copies the name into the figure context, and the
  // header load carries it over its own clearing.
  Puzzle.Header.FileName = FileName;
  bool Loaded = false;
  try {
    Loaded = PuzzleLoadFromXml(Puzzle, Doc.document_element());
  } catch (const EXmlElementError& E) {
    int Line = 0;
    int Column = 0;
    XmlLineColumn(Text, E.Offset(), Line, Column);
    throw EQuorvexError(FileName + ":" + std::to_string(Line) + ": " + E.what());
  } catch (const std::exception& E) {
    throw EQuorvexError(FileName + ": " + E.what());
  }
  Puzzle.Header.FileName = FileName;
  return Loaded;
}

// Touches neither the interpreter nor the budget, so headers can be read without disturbing script
// state.
bool TXmlReadWrite::PuzzleLoadHeaderFromXmlFile(TPuzzle& Puzzle, const std::string& FileName) {
  pugi::xml_document Doc;
  std::string Text;
  if (!LoadDocument(FileName, Doc, Text)) return false;
  Puzzle.Header.FileName = FileName;
  return PuzzleLoadHeaderFromXml(Puzzle, Doc.document_element());
}

bool TXmlReadWrite::PuzzleLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Root) {
  // One context serves the whole document, so several Figure elements share what it gathers.
  TFigureContext Context{Puzzle, {}, {}, 0, Puzzle.Header.FileName};
  // Created before the first script runs, so PreScript counts against the same limit as the
  // document's own scripts.
  TStatementBudget Budget(SharedScript(), LoadStatementLimit);
  ResetInterpreter();
  if (!PreScript.empty()) RunScript(std::string_view(PreScript));
  if (!PuzzleLoadHeaderFromXml(Puzzle, Root)) return false;
  // Gives an error without a position the offset of the element being handled. Errors that already
  // have one pass unchanged, as theirs points closer to the cause.
  const auto Guarded = [&Root](const pugi::xml_node& Node, const auto& Action) {
    try {
      Action();
    } catch (const EXmlElementError&) {
      throw;
    } catch (const std::exception& E) {
      throw EXmlElementError(E.what(), (Node ? Node : Root).offset_debug());
    }
  };
  Guarded(Root, [&] { Puzzle.BeforeLoadFromXmlEvent(Root); });
  // Document order is part of the format: Undo checks its axis numbers against the axes loaded so
  // far, and SetTextures finds only textures and parts that already exist.
  for (const pugi::xml_node Child : Root.children())
    if (Child.type() == pugi::node_element) Guarded(Child, [&] { LoadRootChild(Puzzle, Child, Context); });
  Guarded(Root, [&] { Puzzle.AfterLoadFromXmlEvent(Root); });
  return true;
}

// Names are compared exactly, case included. An element may occur more than once; a second Axes or
// Textures, for example, adds to the lists of the first.
void TXmlReadWrite::LoadRootChild(TPuzzle& Puzzle, const pugi::xml_node& Node, TFigureContext& Context) {
  const char* Name = Node.name();
  if (std::strcmp(Name, "Script") == 0)
    RunScript(std::string_view(XmlGetText(Node)));
  else if (std::strcmp(Name, "Axes") == 0)
    AxesLoadFromXml(Puzzle, Node);
  else if (std::strcmp(Name, "Figure") == 0)
    TFigureCommands::Run(Context, Node);
  else if (std::strcmp(Name, "Macros") == 0)
    MacrosLoadFromXml(Puzzle, Node);
  else if (std::strcmp(Name, "Procedures") == 0)
    ProceduresLoadFromXml(Puzzle, Node);
  else if (std::strcmp(Name, "Textures") == 0)
    TexturesLoadFromXml(Puzzle, Node);
  else if (std::strcmp(Name, "SetTextures") == 0)
    SetTexturesLoadFromXml(Puzzle, Node);
  else if (std::strcmp(Name, "Undo") == 0)
    TurnsLoadFromXml(Puzzle, Node);
  // GraphicsOptions and unknown elements are skipped.
}

bool TXmlReadWrite::PuzzleLoadHeaderFromXml(TPuzzle& Puzzle, const pugi::xml_node& Root) {
  // ClearHeader would lose the file name, so it is kept aside and put back. When this method
  // returns false, the header is left cleared except for that name.
  const std::string FileName = Puzzle.Header.FileName;
  Puzzle.ClearHeader();
  Puzzle.Header.FileName = FileName;
  if (!Root || !PuzzleCheckVersionFromXml(Root)) return false;
  const pugi::xml_node Interface = Root.child("Interface");
  if (!Interface) return false;
  TPuzzleHeader& H = Puzzle.Header;
  H.Name = XmlGetValue(Interface, "Name");
  H.Aliases = XmlGetValue(Interface, "Aliases");
  H.ClassString = XmlGetValue(Interface, "Class");
  // Several Menu elements become one text joined by semicolons; PuzzleSaveHeaderToXml splits it
  // again.
  H.MenuString = XmlGetChildTexts(Interface, "Menu", ";");
  H.Inventor = XmlGetValue(Interface, "Inventor");
  H.Programmer = XmlGetValue(Interface, "Programmer");
  H.Added = XmlGetValue(Interface, "Added");
  H.Link = XmlGetChildTexts(Interface, "Link", ";");
  H.Tags = TTags::Split(XmlGetChildTexts(Interface, "Tags", " "));
  ReadStartView(H, Interface.child("StartView"));
  return true;
}

bool TXmlReadWrite::PuzzleCheckVersionFromXml(const pugi::xml_node& Root) {
  // An integer, exactly: "2.0" is not the version.
  const std::string Text = TUtils::Trim(Root.attribute("Data_Version").value());
  // Compared as text after trimming, so " 2 " passes while "02" or a missing attribute does not.
  return Text == std::to_string(kDataVersion);
}

void TXmlReadWrite::PuzzleSaveToXmlFile(const TPuzzle& Puzzle, const std::string& FileName) {
  PuzzleSaveToXmlFile(Puzzle, FileName, TXmlReadWrite());
}

void TXmlReadWrite::PuzzleSaveToXmlFile(const TPuzzle& Puzzle, const std::string& FileName,
                                        const TXmlReadWrite& Writer) {
  pugi::xml_document Doc;
  pugi::xml_node Declaration = Doc.append_child(pugi::node_declaration);
  Declaration.append_attribute("version").set_value("1.0");
  Declaration.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node Root = Doc.append_child("xml");
  Writer.PuzzleSaveToXml(Puzzle, Root);
  // The text is complete before the target file is touched, so an exception while building it
  // leaves an existing file as it was.
  TStringWriter Text;
  Doc.save(Text, "  ", pugi::format_default, pugi::encoding_utf8);
  if (const int Error = ReplaceFile(FileName, Text.Text))
    throw EQuorvexError("Cannot write file: " + FileName + ": " + FileErrorText(Error));
}

// The order written here is the order in which PuzzleLoadFromXml will handle the elements when the
// file is read back.
void TXmlReadWrite::PuzzleSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Root) const {
  Root.append_attribute("Data_Version").set_value(kDataVersion);
  PuzzleSaveHeaderToXml(Puzzle, Root);
  pugi::xml_node Figure = Root.append_child("Figure");
  for (const auto& Part : Puzzle.FParts) {
    pugi::xml_node Node = Figure.append_child("Part");
    PartSaveToXml(*Part, Node);
  }
  pugi::xml_node Axes = Root.append_child("Axes");
  AxesSaveToXml(Puzzle, Axes);
  pugi::xml_node Macros = Root.append_child("Macros");
  MacrosSaveToXml(Puzzle, Macros);
  pugi::xml_node Procedures = Root.append_child("Procedures");
  ProceduresSaveToXml(Puzzle, Procedures);
  // Last: turns refer to the axes written above.
  pugi::xml_node Undo = Root.append_child("Undo");
  TurnsSaveToXml(Puzzle, Undo);
}

void TXmlReadWrite::PuzzleSaveHeaderToXml(const TPuzzle& Puzzle, pugi::xml_node& Root) {
  const TPuzzleHeader& H = Puzzle.Header;
  pugi::xml_node Interface = Root.append_child("Interface");
  AddTextChild(Interface, "Name", H.Name);
  AddTextChild(Interface, "Aliases", H.Aliases);
  // The class comes from the puzzle object itself and not from the ClassString that the header
  // load filled in.
  AddTextChild(Interface, "Class", Puzzle.ClassName());
  AddTextChild(Interface, "Inventor", H.Inventor);
  AddTextChild(Interface, "Programmer", H.Programmer);
  AddTextChild(Interface, "Added", H.Added);
  AddTextChild(Interface, "Link", H.Link);
  // Works on a copy because Parse eats the text: "A;B" gives two Menu elements, which loading
  // joins to "A;B" again.
  std::string Menu = H.MenuString;
  while (!Menu.empty()) AddTextChild(Interface, "Menu", TUtils::Parse(Menu, ";"));
  if (!H.Tags.empty()) AddTextChild(Interface, "Tags", TTags::Join(H.Tags));
  if (H.HasStartView) {
    pugi::xml_node View = Interface.append_child("StartView");
    View.append_attribute("ZAngle").set_value(XmlFloatToStr(H.StartZAngle).c_str());
    View.append_attribute("XAngle").set_value(XmlFloatToStr(H.StartXAngle).c_str());
  }
}

// Runs the macros named in MacroString from left to right. It returns false at the first name the
// file does not have, and by then the macros before it have already acted on the puzzle. Errors
// raised by a macro pass on without a line number.
bool TXmlReadWrite::PuzzleExecMacroFromXmlFile(TPuzzle& Puzzle, const std::string& FileName,
                                               const std::string& MacroString) {
  pugi::xml_document Doc;
  std::string Text;
  if (!LoadDocument(FileName, Doc, Text)) return false;
  const pugi::xml_node MacrosNode = Doc.document_element().child("Macros");
  if (!MacrosNode) return false;
  TMacroRun Run(Puzzle);
  // Shared by all the names in MacroString, so a long list does not get a fresh limit for each
  // macro.
  TStatementBudget Budget(SharedScript(), LoadStatementLimit);
  for (const pugi::xml_node Macro : MacrosNode.children("Macro")) Run.Macros.push_back(Macro);
  std::string Rest = MacroString;
  while (!TUtils::Trim(Rest).empty()) {
    // Split at each single blank: two blanks in a row give an empty name, which names nothing.
    const std::string Name = TUtils::Trim(TUtils::Parse(Rest, " "));
    if (!RunTopLevelMacro(Run, Name)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Vectors and lines

bool TXmlReadWrite::VectorLoadFromXml(TVector& V, const pugi::xml_node& Node) {
  // A missing node leaves V unchanged, so callers can set a default beforehand.
  if (!Node) return false;
  V = XmlGetXYZ(Node);
  return true;
}

void TXmlReadWrite::VectorSaveToXml(const TVector& V, pugi::xml_node& Node) {
  SetAttr(Node, "X", XmlFloatToStr(V.x()));
  SetAttr(Node, "Y", XmlFloatToStr(V.y()));
  SetAttr(Node, "Z", XmlFloatToStr(V.z()));
}

bool TXmlReadWrite::LineLoadFromXml(TLine& Line, const pugi::xml_node& Node) {
  // Origin and X direction are the defaults that stand unless XmlGetVector replaces them. The
  // direction is scaled to length one, so its length in the file does not matter.
  TVector Base(0, 0, 0);
  TVector Direction(1, 0, 0);
  XmlGetVector(Base, Node, "BaseVector");
  XmlGetVector(Direction, Node, "NormVector");
  Line = MakeLine(Base, UnitDirection(Direction, XmlWhere(Node)));
  return true;
}

void TXmlReadWrite::LineSaveToXml(const TLine& Line, pugi::xml_node& Node) {
  pugi::xml_node Base = Node.append_child("BaseVector");
  VectorSaveToXml(Line.BaseVector, Base);
  pugi::xml_node Direction = Node.append_child("NormVector");
  VectorSaveToXml(Line.NormVector, Direction);
}

// ---------------------------------------------------------------------------------------------
// Axes

bool TXmlReadWrite::AxisLoadFromXml(TAxis& Axis, const pugi::xml_node& Node) {
  LineLoadFromXml(Axis.Line, Node);
  FillAxisFrom(Axis, ReadAxisTexts(Node));
  return true;
}

void TXmlReadWrite::AxisSaveToXml(const TAxis& Axis, pugi::xml_node& Node) {
  LineSaveToXml(Axis.Line, Node);
  std::vector<TReal> Distances;
  std::vector<TReal> Angles;
  std::vector<int32_t> Fixed;
  for (size_t i = 0; i < Axis.Layers.size(); ++i) {
    const TLayer& Layer = *Axis.Layers[i];
    // The last layer has no plane beyond it, so an axis with three layers writes two distances,
    // from which FillAxis creates the layers again.
    if (i + 1 < Axis.Layers.size()) Distances.push_back(Layer.DistanceTo);
    Angles.push_back(Layer.TurningAngle());
    if (Layer.Fixed) Fixed.push_back(static_cast<int32_t>(i));
  }
  SetAttr(Node, "PlaneDistances", JoinNumbers(Distances));
  SetAttr(Node, "TurningAngles", JoinNumbers(Angles));
  if (!Fixed.empty()) SetAttr(Node, "FixedLayers", JoinNumbers(Fixed));
  if (Axis.TurnAxesWithLayer >= 0) SetAttr(Node, "TurnAxesWithLayer", std::to_string(Axis.TurnAxesWithLayer));
  if (Axis.TurnAxesWithPartNo >= 0) SetAttr(Node, "TurnAxesWithPartNo", std::to_string(Axis.TurnAxesWithPartNo));
}

bool TXmlReadWrite::AxesLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node) {
  // Axes from the NormVectors list come first, then the Axis children. With two directions and one
  // child, an empty puzzle gets them as axes 0, 1 and 2. Turns refer to axes by these numbers, so
  // changing the order would change what saved turns mean.
  std::vector<TVector> Directions;
  GetVectorsFromString(Node.attribute("NormVectors").value(), Directions);
  if (!Directions.empty()) {
    const TAxisTexts Group = ReadGroupTexts(Node);
    for (const TVector& Direction : Directions) {
      auto Axis = std::make_unique<TAxis>(UnitDirection(Direction, XmlWhere(Node)));
      FillAxisFrom(*Axis, Group);
      Puzzle.FAxes.push_back(std::move(Axis));
    }
  }
  for (const pugi::xml_node Child : Node.children("Axis")) {
    auto Axis = std::make_unique<TAxis>();
    AxisLoadFromXml(*Axis, Child);
    Puzzle.FAxes.push_back(std::move(Axis));
  }
  // Must follow the last added axis, since positions worked out before would not know the new
  // ones.
  Puzzle.PositionsInvalidate();
  return true;
}

void TXmlReadWrite::AxesSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node) {
  for (const auto& Axis : Puzzle.FAxes) {
    pugi::xml_node Child = Node.append_child("Axis");
    AxisSaveToXml(*Axis, Child);
  }
}

// The order of steps matters: layers are created first, then get their steps, then are marked
// fixed, and only then receive extra and jumble stops, which fixed layers are denied. Limits come
// last and do not depend on the stops.
void TXmlReadWrite::FillAxis(TAxis& Axis, const std::string& PlaneDistances, const std::string& TurningAngles,
                             const std::string& AvailableAngles, const std::string& JumbleAngle,
                             const std::string& FixedLayers, const std::string& MinAngles,
                             const std::string& MaxAngles, int32_t TurnAxesWithLayer, int32_t TurnAxesWithPartNo) {
  Axis.CreateLayers(XmlNamedValue("PlaneDistances", [&] { return GetFloatsFromString(PlaneDistances); }));
  // Without any angle the layers keep no step and so end up fixed below.
  const std::vector<TReal> Angles = XmlNamedValue("TurningAngles", [&] { return GetFloatsFromString(TurningAngles); });
  // The last angle serves all remaining layers: two angles a and b on four layers give a, b, b, b.
  // The test for an empty list also keeps size() - 1 from wrapping around.
  for (size_t i = 0; i < Axis.Layers.size() && !Angles.empty(); ++i) {
    const TReal Angle = Angles[std::min(i, Angles.size() - 1)];
    // SetTurningAngle derives no stops from a step below the stop tolerance.
    ChargeStops(Angle >= kSmallestStopStep ? StopsOfStep(Angle) : 0);
    Axis.Layers[i]->SetTurningAngle(Angle);
  }
  // Also catches layers that were given no angle at all. It must come before the stops are added
  // below, because those loops go by the Fixed flag.
  for (const auto& Layer : Axis.Layers)
    if (std::fabs(Layer->TurningAngle()) < kFixedAngleTolerance) Layer->Fixed = true;
  XmlNamedValue("FixedLayers", [&] {
    FixLayersByList(Axis, FixedLayers);
    return 0;
  });
  const std::vector<TReal> Stops = XmlNamedValue("AvailableAngles", [&] { return GetFloatsFromString(AvailableAngles); });
  // Charged as if no layer were fixed, which is an upper bound: 3 stops on 5 layers count as 15
  // and cost 60 statements.
  if (!Stops.empty()) ChargeStops(Stops.size() * Axis.Layers.size());
  for (const TReal v : Stops)
    for (const auto& Layer : Axis.Layers)
      if (!Layer->Fixed) Layer->AddAvailableAngle(TUtils::PrivPi(v));
  const TReal Jumble = XmlNamedValue("JumbleAngle", [&] { return EvaluateNumber(std::string_view(JumbleAngle), 0); });
  // Zero stands for no jumbling, so the layers keep just the stops they already have.
  if (Jumble != 0) AddJumbleAngles(Axis, Jumble);
  if (!MinAngles.empty() || !MaxAngles.empty())
    XmlNamedValue("MinAngles and MaxAngles", [&] {
      SetAngleLimits(Axis, MinAngles, MaxAngles);
      return 0;
    });
  Axis.TurnAxesWithLayer = TurnAxesWithLayer;
  Axis.TurnAxesWithPartNo = TurnAxesWithPartNo;
}

// ---------------------------------------------------------------------------------------------
// Turns of the history

bool TXmlReadWrite::TurnLoadFromXml(TTurn& Turn, const pugi::xml_node& Node, const TPuzzle& Puzzle) {
  // A turn without an Axis attribute belongs to axis 0. The range check must come before FAxes is
  // indexed below.
  const int32_t AxisNo = XmlGetInt(Node, "Axis", 0);
  if (AxisNo < 0 || AxisNo >= static_cast<int32_t>(Puzzle.FAxes.size()))
    throw EQuorvexError("TXmlReadWrite.TurnLoadFromXml: invalid axis index " + std::to_string(AxisNo));
  Turn.AxisNo = AxisNo;
  // One flag per layer of the axis, all off, so the vector has its full size before the listed
  // layers are read into it.
  Turn.Layers.assign(Puzzle.FAxes[AxisNo]->Layers.size(), false);
  GetLayersFromString(XmlGetValue(Node, "Layers"), Turn.Layers);
  const std::string Type = TUtils::Trim(XmlGetValue(Node, "type"));
  if (Type.empty() || XmlSameText(Type.c_str(), "LayerTurn")) {
    Turn.typ = ttyLayerTurn;
    Turn.Angle = XmlGetFloat(Node, "Angle");
  } else if (XmlSameText(Type.c_str(), "PartsMove")) {
    Turn.typ = ttyPartsMove;
    Turn.Distance = XmlGetFloat(Node, "Distance");
  } else {
    // An unknown type is kept as a turn without effect data: neither angle nor distance is read.
    // TurnSaveToXml writes it as "None", which leads back here.
    Turn.typ = ttyNone;
  }
  return true;
}

void TXmlReadWrite::TurnSaveToXml(const TTurn& Turn, pugi::xml_node& Node) {
  SetAttr(Node, "Axis", std::to_string(Turn.AxisNo));
  // The flags become a list of indices: on, off, on is written as "0;2".
  std::vector<int32_t> Layers;
  for (size_t i = 0; i < Turn.Layers.size(); ++i)
    if (Turn.Layers[i]) Layers.push_back(static_cast<int32_t>(i));
  SetAttr(Node, "Layers", JoinNumbers(Layers));
  switch (Turn.typ) {
    case ttyLayerTurn:
      SetAttr(Node, "type", "LayerTurn");
      SetAttr(Node, "Angle", XmlFloatToStr(Turn.Angle));
      break;
    case ttyPartsMove:
      SetAttr(Node, "type", "PartsMove");
      SetAttr(Node, "Distance", XmlFloatToStr(Turn.Distance));
      break;
    default:
      SetAttr(Node, "type", "None");
      break;
  }
}

// Only records the turns, the first element ending up deepest in the stack; nothing is turned
// here. The axes must already be loaded, or TurnLoadFromXml raises.
bool TXmlReadWrite::TurnsLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node) {
  for (const pugi::xml_node Child : Node.children("Turn")) {
    auto Turn = std::make_unique<TTurn>();
    TurnLoadFromXml(*Turn, Child, Puzzle);
    Puzzle.UndoStack.push_back(std::move(Turn));
  }
  return true;
}

void TXmlReadWrite::TurnsSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node) {
  for (const auto& Turn : Puzzle.UndoStack) {
    pugi::xml_node Child = Node.append_child("Turn");
    TurnSaveToXml(*Turn, Child);
  }
}

// ---------------------------------------------------------------------------------------------
// Macros, procedures, textures

bool TXmlReadWrite::MacroLoadFromXml(TMacro& Macro, const pugi::xml_node& Node) {
  // The result tells whether the macro is public, not whether reading worked; without a Public
  // attribute it is false.
  Macro.Name = Node.attribute("Name").value();
  Macro.Description = Node.attribute("Description").value();
  Macro.Sequence = Node.attribute("Sequence").value();
  return IsTrueText(Node.attribute("Public").value());
}

void TXmlReadWrite::MacroSaveToXml(const TMacro& Macro, pugi::xml_node& Node) {
  SetAttr(Node, "Name", Macro.Name);
  SetAttr(Node, "Description", Macro.Description);
  SetAttr(Node, "Sequence", Macro.Sequence);
  // Every macro in the puzzle's list is written as public, since MacrosLoadFromXml would otherwise
  // drop it on the next load.
  SetAttr(Node, "Public", "true");
}

bool TXmlReadWrite::MacrosLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node) {
  for (const pugi::xml_node Child : Node.children("Macro")) {
    auto Macro = std::make_unique<TMacro>();
    // A macro that is not public is discarded here, but PuzzleExecMacroFromXmlFile can still run
    // it, because that reads the elements from the file.
    if (MacroLoadFromXml(*Macro, Child)) Puzzle.Macros.push_back(std::move(Macro));
  }
  return true;
}

void TXmlReadWrite::MacrosSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node) {
  for (const auto& Macro : Puzzle.Macros) {
    pugi::xml_node Child = Node.append_child("Macro");
    MacroSaveToXml(*Macro, Child);
  }
}

bool TXmlReadWrite::ProceduresLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node) {
  const std::string Rule = TUtils::Trim(XmlGetValue(Node, "CheckSolved"));
  // The counted rules are told by their keyword alone; the longer one must be tried first.
  if (StartsWithIgnoringCase(Rule, "EachColorHasSameDirectionOrCountUniquePlanes")) {
    Puzzle.SetCheckSolvedProc(cspEachColorHasSameDirectionOrCountUniquePlanes);
    // The count is stored beside the rule in the solved states, from where ProceduresSaveToXml
    // takes it back.
    Puzzle.SolvedStates().UniquePlanes = CountAfterEquals(Rule);
  } else if (StartsWithIgnoringCase(Rule, "CountUniquePlanes")) {
    Puzzle.SetCheckSolvedProc(cspCountUniquePlanes);
    Puzzle.SolvedStates().UniquePlanes = CountAfterEquals(Rule);
  } else {
    Puzzle.SetCheckSolvedProc(CheckSolvedProcFromKeyword(Rule));
  }
  return true;
}

void TXmlReadWrite::ProceduresSaveToXml(const TPuzzle& Puzzle, pugi::xml_node& Node) {
  const TCheckSolvedProc Proc = Puzzle.CheckSolvedProc();
  std::string Rule = CheckSolvedProcKeyword(Proc);
  // Only these two rules carry a number, giving for example "CountUniquePlanes = 6"; the others
  // are written as the bare keyword.
  if (Proc == cspCountUniquePlanes || Proc == cspEachColorHasSameDirectionOrCountUniquePlanes)
    Rule += " = " + std::to_string(Puzzle.SolvedStates().UniquePlanes);
  SetAttr(Node, "CheckSolved", Rule);
}

bool TXmlReadWrite::TextureLoadFromXml(TTexture& Texture, const pugi::xml_node& Node) {
  Texture.Name = TUtils::Trim(Node.attribute("Name").value());
  Texture.FileName = TUtils::Trim(Node.attribute("File").value());
  return true;
}

bool TXmlReadWrite::TexturesLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node) {
  for (const pugi::xml_node Child : Node.children("Texture")) {
    auto Texture = std::make_unique<TTexture>();
    TextureLoadFromXml(*Texture, Child);
    // The position in this list is the id that faces store, so textures must be appended and never
    // reordered once faces refer to them.
    Puzzle.FTextures.push_back(std::move(Texture));
  }
  return true;
}

// Each line reads like "Name = 2, 0, 1": texture, then triples of part, face and rotation. The
// parts and textures must have been loaded by earlier elements; a line with an unknown texture
// name is skipped without a message.
bool TXmlReadWrite::SetTexturesLoadFromXml(TPuzzle& Puzzle, const pugi::xml_node& Node) {
  std::istringstream Lines(XmlGetText(Node));
  std::string Line;
  while (std::getline(Lines, Line)) {
    Line = TUtils::Trim(Line);
    if (Line.empty() || Line[0] == ';') continue;  // a comment
    // Parse takes the name off the front of Line, so what is left for AssignTexture is only the
    // triples.
    const int TextureId = FindTexture(Puzzle, TUtils::Trim(TUtils::Parse(Line, "=")));
    if (TextureId >= 0) AssignTexture(Puzzle, TextureId, Line);
  }
  return true;
}
