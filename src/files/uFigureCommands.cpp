#include "files/uFigureCommands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>

#include "files/uXmlReadWrite.h"
#include "files/uXmlUtils.h"
#include "geometry/uErrors.h"
#include "geometry/uMatrix.h"
#include "geometry/uUtils.h"
#include "model/uPartSplitter.h"
#include "model/uPuzzle.h"
#include "model/uPuzzleUtils.h"
#include "model/uSelection.h"
#include "model/uSolvedState.h"
#include "script/uScript.h"

namespace {

using TCommand = void (*)(TFigureContext& Context, const pugi::xml_node& Node);

// Holds one level of ExecMacro or LoadFrom nesting for as long as it lives.
class TDepthGuard {
 public:
  TDepthGuard(TFigureContext& Context, const std::string& Message) : FContext(Context) {
    if (Context.Depth >= kMaxFigureDepth) throw EQuorvexError(Message);
    ++Context.Depth;
  }
  ~TDepthGuard() { --FContext.Depth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  TFigureContext& FContext;
};

// --- Values shared by several commands ---

std::string AttrTrimmed(const pugi::xml_node& Node, const char* Name) {
  return TUtils::Trim(Node.attribute(Name).as_string());
}

// Whether Node gives a value Name at all, without evaluating it.
bool HasValue(const pugi::xml_node& Node, const char* Name) { return !XmlGetValue(Node, Name).empty(); }

TAxis& AxisOf(TPuzzle& Puzzle, int AxisNo, const char* Command) {
  if (AxisNo < 0 || AxisNo >= static_cast<int>(Puzzle.FAxes.size()))
    throw EQuorvexError(std::string(Command) + ": axis " + std::to_string(AxisNo) + " does not exist");
  return *Puzzle.FAxes[AxisNo];
}

int LastLayer(const TAxis& Axis) { return static_cast<int>(Axis.Layers.size()) - 1; }

// Plane PlaneNo of an axis, counted from 1: the plane between layers PlaneNo - 1 and PlaneNo.
// The outer boundaries of the first and last layer are not planes of the axis.
TPlane AxisPlane(TPuzzle& Puzzle, int AxisNo, int PlaneNo, const char* Command) {
  const TAxis& Axis = AxisOf(Puzzle, AxisNo, Command);
  if (PlaneNo < 1 || PlaneNo > LastLayer(Axis))
    throw EQuorvexError(std::string(Command) + ": plane " + std::to_string(PlaneNo) + " does not exist on axis " +
                        std::to_string(AxisNo));
  return Axis.GetLayerPlaneTo(PlaneNo - 1);
}

// The plane given by the child element Plane; false without one.
bool ChildPlane(const pugi::xml_node& Node, TPlane& Plane) {
  const pugi::xml_node Child = Node.child("Plane");
  return Child && TXmlReadWrite::PlaneLoadFromXml(Plane, Child);
}

// Points of the vector lists Vectors, then Vector.
std::vector<TVector> NodePoints(const pugi::xml_node& Node) {
  std::vector<TVector> Points;
  GetVectorsFromString(XmlGetValue(Node, "Vectors"), Points);
  GetVectorsFromString(XmlGetValue(Node, "Vector"), Points);
  return Points;
}

bool ContainsAny(const TPart& Part, const std::vector<TVector>& Points) {
  return std::any_of(Points.begin(), Points.end(), [&Part](const TVector& P) { return Part.Contains(P); });
}

// After parts were freed or replaced: the moving-parts list of the last Turn may point to them.
void PartsReplaced(TPuzzle& Puzzle) {
  Puzzle.MovingParts().Clear();
  Puzzle.PositionsInvalidate();
}

void AppendPart(TPuzzle& Puzzle, std::unique_ptr<TPart> Part) {
  Puzzle.FParts.push_back(std::move(Part));
  Puzzle.PositionsInvalidate();
}

// Layer flags of one axis from the usual From/To/Layer/Layers values; Turn completes a
// one-sided range towards the nearer end of the axis.
TLayerFlags TurnLayers(const TAxis& Axis, const pugi::xml_node& Node) {
  const int Last = LastLayer(Axis);
  int From = XmlGetInt(Node, "From", -1);
  int To = XmlGetInt(Node, "To", -1);
  const int Layer = XmlGetInt(Node, "Layer", -1);
  TLayerFlags Flags(Axis.Layers.size(), false);
  if (From >= 0 && To < 0) To = Last;
  if (To >= 0 && From < 0) From = 0;
  if (From >= 0)
    for (int i = From; i <= std::min(To, Last); ++i) Flags[i] = true;
  if (Layer >= 0 && Layer <= Last) Flags[Layer] = true;
  const std::string Layers = XmlGetValue(Node, "Layers");
  if (!Layers.empty()) GetLayersFromString(Layers, Flags);
  return Flags;
}

// --- Commands that build parts ---

void RunPart(TFigureContext& Context, const pugi::xml_node& Node) {
  auto Part = std::make_unique<TPart>();
  if (TXmlReadWrite::PartLoadFromXml(*Part, Node, Context)) AppendPart(Context.Puzzle, std::move(Part));
}

void RunCircle(TFigureContext& Context, const pugi::xml_node& Node) {
  auto Part = std::make_unique<TPart>();
  TXmlReadWrite::PartLoadCircle(*Part, Node);
  AppendPart(Context.Puzzle, std::move(Part));
}

void RunCylinder(TFigureContext& Context, const pugi::xml_node& Node) {
  auto Part = std::make_unique<TPart>();
  TXmlReadWrite::PartLoadCylinder(*Part, Node);
  AppendPart(Context.Puzzle, std::move(Part));
}

// --- Scripts, macros and included files ---

void RunScriptCommand(TFigureContext&, const pugi::xml_node& Node) { RunScript(XmlGetText(Node)); }

void RunMacroDefinition(TFigureContext& Context, const pugi::xml_node& Node) { Context.MacroNodes.push_back(Node); }

void RunExecMacro(TFigureContext& Context, const pugi::xml_node& Node) {
  std::string Names = AttrTrimmed(Node, "MacroName");
  const int Repeat = XmlGetInt(Node, "Repeat", 1);
  TFigureCommands::AssignParameters(Node, {"MacroName", "Repeat"});
  for (int r = 0; r < Repeat; ++r) {
    TFigureCommands::Charge(1);
    // Looked up at each run: a macro body may define the macro a later name refers to.
    std::string Rest = Names;
    while (!Rest.empty()) {
      const std::string Name = TUtils::Parse(Rest, " ");
      if (Name.empty()) continue;
      for (const pugi::xml_node& Macro : TFigureCommands::FindMacros(Context, Name)) {
        TDepthGuard Guard(Context, "Macro recursion too deep: " + Name);
        TFigureCommands::Run(Context, Macro);
      }
    }
  }
}

// The file named by a LoadFrom, in the program folder or beside the document being read, or an
// empty text when it is found in neither place.
std::string FindIncludedFile(const TPuzzle& Puzzle, const std::string& File) {
  std::vector<std::string> Folders{TUtils::GetStartDir()};
  if (!Puzzle.Header.FileName.empty()) {
    const std::string Own = std::filesystem::path(Puzzle.Header.FileName).parent_path().string();
    Folders.push_back(Own.empty() ? Own : Own + "/");
  }
  return TUtils::FindFile(File, Folders);
}

void RunLoadFrom(TFigureContext& Context, const pugi::xml_node& Node) {
  TFigureCommands::AssignParameters(Node, {"File"});
  const std::string File = TUtils::Trim(XmlGetValue(Node, "File"));
  if (File.empty()) return;
  const std::string Path = FindIncludedFile(Context.Puzzle, File);
  // A file not found is watched where the author will most likely put it: beside the document.
  TFileReadLog::Note(!Path.empty() || Context.Puzzle.Header.FileName.empty()
                         ? Path
                         : (std::filesystem::path(Context.Puzzle.Header.FileName).parent_path() / File).string());
  if (Path.empty()) {
    // Left out as before, but said: a document whose shared part went missing builds no parts.
    TUtils::LogWarning(XmlWhere(Node) + "LoadFrom: " + File + " was not found beside " +
                       (Context.Puzzle.Header.FileName.empty() ? std::string("the document")
                                                               : Context.Puzzle.Header.FileName) +
                       " nor in the program folder");
    return;
  }
  TDepthGuard Guard(Context, "LoadFrom recursion too deep: " + File);
  if (Context.Documents.size() >= kMaxLoadFromDocuments)
    throw EQuorvexError("LoadFrom: more than " + std::to_string(kMaxLoadFromDocuments) +
                        " documents included: " + File);
  TFigureCommands::Charge(1);
  auto Document = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result Parsed = Document->load_file(Path.c_str());
  if (!Parsed)
    throw EQuorvexError("LoadFrom: cannot read " + Path + ": " + Parsed.description() + " at offset " +
                        std::to_string(Parsed.offset));
  const pugi::xml_node Root = Document->document_element();
  Context.Documents.push_back(std::move(Document));
  const std::string Outer = std::exchange(Context.FileName, Path);
  TFigureCommands::Run(Context, Root);
  Context.FileName = Outer;
}

// --- Cutting and splitting ---

void CheckPartCount(const TPuzzle& Puzzle) {
  if (Puzzle.FParts.size() > TFigureCommands::MaxParts)
    throw EQuorvexError("Too many parts: more than " + std::to_string(TFigureCommands::MaxParts));
}

// Runs one split or cut of the visible parts by Plane, charged to the statement budget about as
// much as it costs next to a script statement: testing a part against the plane an eighth of a
// statement, cutting a part the plane crosses a hundred.
constexpr uint64_t kPartsPerStatement = 8;
constexpr uint64_t kStatementsPerCutPart = 100;

template <class TCut>
void ChargedCut(TPuzzle& Puzzle, const TPlane& Plane, const TCut& Cut) {
  uint64_t Crossed = 0;
  for (const auto& Part : Puzzle.FParts)
    if (Part->Visible() && Part->HalfPlane(Plane) == hopIntersect) ++Crossed;
  TFigureCommands::Charge(Puzzle.FParts.size() / kPartsPerStatement + 1 + Crossed * kStatementsPerCutPart);
  Cut();
  CheckPartCount(Puzzle);
}

// What the charges of ChargedCut for each of Planes add up to, split by split, given the parts
// each one crosses; false when the budget or the part bound would stop the run on the way.
bool FitsTheLimits(size_t Parts, const std::vector<uint64_t>& Crossed, uint64_t& Statements) {
  const TScript& Script = SharedScript();
  Statements = 0;
  for (const uint64_t c : Crossed) {
    Statements += Parts / kPartsPerStatement + 1 + c * kStatementsPerCutPart;
    Parts += c;
    if (Parts > TFigureCommands::MaxParts) return false;
  }
  return Script.StatementLimit() == 0 || Statements <= Script.StatementsLeft();
}

// Splits the visible parts by Planes one after the other, with the results, the charges and the
// part checks of a ChargedCut per plane. All planes are split at once (TPartSplitter) under a
// bound that stops it as soon as the budget or the part bound is certain to be exceeded; a run
// that would fail on the way is done again plane by plane, so that it fails at the same plane,
// with the same message and the same parts, as before.
void ChargedSplits(TPuzzle& Puzzle, const std::vector<TSplitPlane>& Planes) {
  const TScript& Script = SharedScript();
  const uint64_t Start = Puzzle.FParts.size();
  // Every plane charges at least the part count of the start; every crossing adds a part.
  const uint64_t Fixed = Planes.size() * (Start / kPartsPerStatement + 1);
  const bool Budgeted = Script.StatementLimit() != 0;
  const uint64_t Left = Script.StatementsLeft();
  TPartSplitter Splitter(Planes);
  const bool Done = Splitter.Run(Puzzle, [&](uint64_t Crossings) {
    if (Start + Crossings > TFigureCommands::MaxParts) return false;
    return !Budgeted || (Fixed <= Left && Crossings <= (Left - Fixed) / kStatementsPerCutPart);
  });
  uint64_t Statements = 0;
  if (!Done || !FitsTheLimits(Start, Splitter.Crossed(), Statements)) {
    for (const TSplitPlane& S : Planes)
      ChargedCut(Puzzle, S.Plane, [&] {
        TPuzzleUtils::SplitByPlane(Puzzle, S.Plane, S.Color1, S.Color2, S.Edges1, S.Edges2);
      });
    return;
  }
  TFigureCommands::Charge(Statements);
  Splitter.Commit(Puzzle);
}

void RunSplitByAxes(TFigureContext& Context, const pugi::xml_node&) {
  ChargedSplits(Context.Puzzle, TPuzzleUtils::AxesSplitPlanes(Context.Puzzle));
  PartsReplaced(Context.Puzzle);
}

void RunSplit(TFigureContext& Context, const pugi::xml_node& Node) {
  const int AxisNo = XmlGetInt(Node, "Axis", -1);
  const int From = XmlGetInt(Node, "From", -1);
  TPlane Plane;
  if (AxisNo == -1 || From == 0) {
    if (!ChildPlane(Node, Plane)) return;
  } else {
    Plane = AxisPlane(Context.Puzzle, AxisNo, From, "Split");
  }
  const TColor Color1 = XmlGetColor(Node, "Color1", -1);
  const TColor Color2 = XmlGetColor(Node, "Color2", -1);
  const int32_t Edges1 = XmlGetInt(Node, "InvisibleEdges1", 0);
  const int32_t Edges2 = XmlGetInt(Node, "InvisibleEdges2", 0);
  ChargedSplits(Context.Puzzle, {{Plane, Color1, Color2, Edges1, Edges2}});
  PartsReplaced(Context.Puzzle);
}

void RunCut(TFigureContext& Context, const pugi::xml_node& Node) {
  TPuzzle& Puzzle = Context.Puzzle;
  const int AxisNo = XmlGetInt(Node, "Axis", -1);
  const int32_t Edges = XmlGetInt(Node, "InvisibleEdges", 0);
  const TColor Color = XmlGetColor(Node, "Color", -1);
  if (AxisNo == -1) {
    TPlane Plane;
    if (ChildPlane(Node, Plane))
      ChargedCut(Puzzle, Plane, [&] { TPuzzleUtils::CutByPlane(Puzzle, Plane, Color, Edges); });
  } else {
    AxisOf(Puzzle, AxisNo, "Cut");
    const int From = XmlGetInt(Node, "From", -1);
    const int To = XmlGetInt(Node, "To", -1);
    if (From >= 1) {
      const TPlane Plane = AxisPlane(Puzzle, AxisNo, From, "Cut");
      ChargedCut(Puzzle, Plane, [&] { TPuzzleUtils::CutByPlane(Puzzle, Plane, Color, Edges); });
    }
    if (To >= 1) {
      TPlane Plane = AxisPlane(Puzzle, AxisNo, To, "Cut");
      Plane.TurnRound();
      ChargedCut(Puzzle, Plane, [&] { TPuzzleUtils::CutByPlane(Puzzle, Plane, Color, Edges); });
    }
  }
  PartsReplaced(Puzzle);
}

// --- Moving and turning ---

void RunTransfer(TFigureContext& Context, const pugi::xml_node& Node) {
  const std::string Vector = Node.attribute("Vector").as_string();
  if (!Vector.empty()) Context.Puzzle.Trans(TMatrix::GetMoveMatrix(GetVectorFromString(Vector)));
}

void RunTurn(TFigureContext& Context, const pugi::xml_node& Node) { TFigureCommands::Turn(Context.Puzzle, Node); }

void RunUndo(TFigureContext& Context, const pugi::xml_node& Node) {
  const int Repeat = XmlGetInt(Node, "Repeat", 1);
  for (int i = 0; i < Repeat; ++i)
    if (!Context.Puzzle.Undo(false)) break;
}

// --- Visibility ---

void HideByLayers(TPuzzle& Puzzle, int AxisNo, const pugi::xml_node& Node) {
  const TAxis& Axis = AxisOf(Puzzle, AxisNo, "Hide");
  int From = XmlGetInt(Node, "From", -1);
  int To = XmlGetInt(Node, "To", -1);
  const int Layer = XmlGetInt(Node, "Layer", -1);
  if (From >= 0 && To < 0 && Layer < 0) {
    To = LastLayer(Axis);
  } else if (To >= 0 && From < 0 && Layer < 0) {
    From = 0;
  } else if (Layer >= 0 && (From < 0 || To < 0)) {
    From = To = Layer;
  }
  TLayerFlags Flags(Axis.Layers.size(), false);
  const std::string Layers = XmlGetValue(Node, "Layers");
  const bool ByLayers = !Layers.empty();
  if (ByLayers) GetLayersFromString(Layers, Flags);
  for (size_t PartNo = 0; PartNo < Puzzle.FParts.size(); ++PartNo) {
    const TPartPosition P = Puzzle.GetPartPosition(AxisNo, static_cast<int>(PartNo));
    if (P.iFrom > P.iTo) continue;  // a part without vertices reaches no layer
    bool Hide = From <= P.iFrom && P.iTo <= To;
    for (int l = P.iFrom; ByLayers && !Hide && l <= P.iTo; ++l) Hide = Flags[l];
    if (Hide) Puzzle.FParts[PartNo]->SetVisible(false);
  }
}

void RunHide(TFigureContext& Context, const pugi::xml_node& Node) {
  TPuzzle& Puzzle = Context.Puzzle;
  const int AxisNo = XmlGetInt(Node, "Axis", -1);
  if (AxisNo != -1) return HideByLayers(Puzzle, AxisNo, Node);
  TPlane Plane;
  if (!ChildPlane(Node, Plane)) return;
  for (const auto& Part : Puzzle.FParts)
    if (Part->HalfPlane(Plane) == hopInside) Part->SetVisible(false);
}

void RunHideAll(TFigureContext& Context, const pugi::xml_node&) { TPuzzleUtils::SetAllInvisible(Context.Puzzle); }

void RunShowAll(TFigureContext& Context, const pugi::xml_node&) { TPuzzleUtils::SetAllVisible(Context.Puzzle); }

void RunInvertVisibility(TFigureContext& Context, const pugi::xml_node&) {
  TPuzzleUtils::InvertVisibility(Context.Puzzle);
}

void RunHideContaining(TFigureContext& Context, const pugi::xml_node& Node) {
  const std::vector<TVector> Points = NodePoints(Node);
  for (const auto& Part : Context.Puzzle.FParts)
    if (Part->Visible() && ContainsAny(*Part, Points)) Part->SetVisible(false);
}

void RunSetSpike(TFigureContext& Context, const pugi::xml_node& Node) {
  const int32_t Level = XmlGetInt(Node, "Level", 0);
  if (Level == 0) return;
  std::vector<TVector> Points;
  GetVectorsFromString(XmlGetValue(Node, "Near"), Points);
  for (const TVector& P : Points)
    if (TFace* Face = TPuzzleUtils::GetNearestVisibleFace(Context.Puzzle, P)) Face->SetSpike(Level);
}

// --- Removing parts ---

void RunRemoveAllVisible(TFigureContext& Context, const pugi::xml_node&) {
  auto& Parts = Context.Puzzle.FParts;
  std::erase_if(Parts, [](const std::unique_ptr<TPart>& Part) { return Part->Visible(); });
  PartsReplaced(Context.Puzzle);
}

void RunRemoveGrayParts(TFigureContext& Context, const pugi::xml_node&) {
  TPuzzleUtils::RemoveGrayParts(Context.Puzzle);
  PartsReplaced(Context.Puzzle);
}

void RunRemoveContaining(TFigureContext& Context, const pugi::xml_node& Node) {
  const std::vector<TVector> Points = NodePoints(Node);
  auto& Parts = Context.Puzzle.FParts;
  std::erase_if(Parts, [&Points](const std::unique_ptr<TPart>& Part) {
    return Part->Visible() && ContainsAny(*Part, Points);
  });
  PartsReplaced(Context.Puzzle);
}

// --- Layers and solved states ---

// Plain decimal integers separated by ";"; the list ends at the first item that is missing,
// unreadable or negative.
std::vector<int32_t> ConnectList(std::string Text) {
  std::vector<int32_t> List;
  while (!Text.empty()) {
    const std::string Item = TUtils::Trim(TUtils::Parse(Text, ";"));
    int32_t Value = -1;
    const auto [End, Error] = std::from_chars(Item.data(), Item.data() + Item.size(), Value);
    if (Error != std::errc() || End != Item.data() + Item.size() || Value < 0) break;
    List.push_back(Value);
  }
  return List;
}

// An explicitly named axis must have the layers; "every axis" means every axis that has them.
void ConnectOnAxis(TAxis& Axis, int AxisNo, const std::vector<int32_t>& List, bool Strict) {
  const int Last = LastLayer(Axis);
  for (size_t i = 0; i + 1 < List.size(); ++i) {
    const int32_t Bad = List[i] > Last ? List[i] : List[i + 1] > Last ? List[i + 1] : -1;
    if (Bad < 0) {
      Axis.ConnectLayers(List[i], List[i + 1]);
    } else if (Strict) {
      throw EQuorvexError("Connect: layer " + std::to_string(Bad) + " does not exist on axis " +
                          std::to_string(AxisNo));
    }
  }
}

void RunConnect(TFigureContext& Context, const pugi::xml_node& Node) {
  TPuzzle& Puzzle = Context.Puzzle;
  const int AxisNo = XmlGetInt(Node, "Axis", -1);
  const std::vector<int32_t> List = ConnectList(Node.attribute("Layers").as_string());
  if (AxisNo >= 0) {
    ConnectOnAxis(AxisOf(Puzzle, AxisNo, "Connect"), AxisNo, List, true);
    return;
  }
  for (size_t a = 0; a < Puzzle.FAxes.size(); ++a) ConnectOnAxis(*Puzzle.FAxes[a], static_cast<int>(a), List, false);
}

void RunSaveSolvedState(TFigureContext& Context, const pugi::xml_node&) {
  auto State = std::make_unique<TSolvedState>();
  State->CalcFromPuzzle(Context.Puzzle);
  Context.Puzzle.SolvedStates().Add(std::move(State));
}

struct TCommandEntry {
  std::string_view Name;
  TCommand Run;
};

constexpr TCommandEntry kCommands[] = {
    {"Part", RunPart},
    {"Circle", RunCircle},
    {"Cylinder", RunCylinder},
    {"Script", RunScriptCommand},
    {"Macro", RunMacroDefinition},
    {"ExecMacro", RunExecMacro},
    {"LoadFrom", RunLoadFrom},
    {"SplitByAxes", RunSplitByAxes},
    {"Split", RunSplit},
    {"Cut", RunCut},
    {"Transfer", RunTransfer},
    {"Turn", RunTurn},
    {"Undo", RunUndo},
    {"Hide", RunHide},
    {"HideAll", RunHideAll},
    {"HideContaining", RunHideContaining},
    {"ShowAll", RunShowAll},
    {"InvertVisibility", RunInvertVisibility},
    {"SetSpike", RunSetSpike},
    {"RemoveAllVisible", RunRemoveAllVisible},
    {"RemoveGrayParts", RunRemoveGrayParts},
    {"RemoveContaining", RunRemoveContaining},
    {"Connect", RunConnect},
    {"SaveSolvedState", RunSaveSolvedState},
};

}  // namespace

void TFigureCommands::Run(TFigureContext& Context, const pugi::xml_node& CommandList) {
  for (pugi::xml_node Node = CommandList.first_child(); Node; Node = Node.next_sibling())
    if (Node.type() == pugi::node_element) RunCommand(Context, Node);
}

bool TFigureCommands::RunCommand(TFigureContext& Context, const pugi::xml_node& Node) {
  const std::string_view Name = Node.name();
  for (const TCommandEntry& Command : kCommands) {
    if (Command.Name == Name) {
      Charge(1);
      Command.Run(Context, Node);
      CheckPartCount(Context.Puzzle);
      return true;
    }
  }
  return false;
}

void TFigureCommands::Turn(TPuzzle& Puzzle, const pugi::xml_node& Node) {
  const int AxisNo = XmlGetInt(Node, "Axis", 0);
  const TReal Angle = XmlGetFloat(Node, "Angle");
  const std::string Norm = Node.attribute("NormVector").as_string();
  const bool AxisExists = AxisNo >= 0 && AxisNo < static_cast<int>(Puzzle.FAxes.size());
  const bool LayersNamed =
      HasValue(Node, "From") || HasValue(Node, "To") || HasValue(Node, "Layer") || HasValue(Node, "Layers");
  // Rotating the whole figure needs no axis: a document may do it before defining any.
  if (AxisExists || LayersNamed || Norm.empty()) {
    TAxis& Axis = AxisOf(Puzzle, AxisNo, "Turn");
    TSelection::AxisNo = AxisNo;
    TSelection::Axis = &Axis;
    const TLayerFlags Flags = TurnLayers(Axis, Node);
    if (std::find(Flags.begin(), Flags.end(), true) != Flags.end()) {
      Puzzle.CalcMovingLayers(AxisNo, Flags);
      Puzzle.MacroRotateLayers(AxisNo, TSelection::Layers, Angle);
      return;
    }
  }
  if (Norm.empty()) return;
  const T4x4Matrix Rotate = TMatrix::GetRotateMatrix(GetVectorFromString(Norm).Norm(), Angle);
  const std::string Base = Node.attribute("BaseVector").as_string();
  if (Base.empty()) {
    Puzzle.Trans(Rotate);
    return;
  }
  const TVector B = GetVectorFromString(Base);
  Puzzle.Trans(TMatrix::GetMoveMatrix(-B));
  Puzzle.Trans(Rotate);
  Puzzle.Trans(TMatrix::GetMoveMatrix(B));
}

std::vector<pugi::xml_node> TFigureCommands::FindMacros(const TFigureContext& Context, const std::string& MacroName) {
  std::vector<pugi::xml_node> Found;
  std::string Rest = MacroName;
  while (!Rest.empty()) {
    const std::string Name = TUtils::Parse(Rest, " ");
    if (Name.empty()) continue;
    const auto Same = [&Name](const pugi::xml_node& Macro) {
      return XmlSameText(AttrTrimmed(Macro, "Name").c_str(), Name.c_str());
    };
    const auto It = std::find_if(Context.MacroNodes.rbegin(), Context.MacroNodes.rend(), Same);
    if (It != Context.MacroNodes.rend()) Found.push_back(*It);
  }
  return Found;
}

void TFigureCommands::Charge(uint64_t Statements) {
  TScript& Script = SharedScript();
  if (!Script.SpendStatements(Statements)) throw EQuorvexError(Script.StatementLimitMessage());
}

void TFigureCommands::AssignParameters(const pugi::xml_node& Node, std::initializer_list<const char*> Skip) {
  for (const pugi::xml_attribute& Attr : Node.attributes()) {
    const std::string_view Name = Attr.name();
    if (std::any_of(Skip.begin(), Skip.end(), [Name](const char* S) { return Name == S; })) continue;
    std::string Statement(Name);
    Statement += ":=";
    Statement += Attr.value();
    RunScript(Statement);
  }
}

void TFigureCommands::ExecMacroList(TFigureContext& Context, const pugi::xml_node& Node,
                                    const std::function<void(const pugi::xml_node& Macro)>& Content) {
  const std::string Names = AttrTrimmed(Node, "MacroName");
  const int Repeat = XmlGetInt(Node, "Repeat", 1);
  AssignParameters(Node, {"MacroName", "Repeat"});
  const std::vector<pugi::xml_node> Macros = FindMacros(Context, Names);
  if (Macros.empty()) return;
  TDepthGuard Guard(Context, "Macro recursion too deep: " + Names);
  for (int r = 0; r < Repeat; ++r)
    for (const pugi::xml_node& Macro : Macros) {
      Charge(1);
      Content(Macro);
    }
}
