/*
 * Checks a puzzle definition for authoring mistakes and returns warnings that carry a file, a line
 * and a check name. Lint parses the document, checks names and tags on the XML tree, then loads
 * the puzzle through the library and examines the built model. The steps share one TLintRun, which
 * holds the text, the tree and the warnings; its text must be in place before the first line
 * number is asked for. Macros are checked last, because they turn the puzzle and may replace it.
 * Lint comments then remove warnings by check name, and the rest is sorted by line. The remaining
 * queries parse the document afresh and build no puzzle.
 */
#include "files/uDocumentLint.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include <pugixml.hpp>

#include "files/uFileAccess.h"
#include "files/uLibrary.h"
#include "files/uLoadLog.h"
#include "files/uTags.h"
#include "files/uXmlReadWrite.h"
#include "files/uXmlUtils.h"
#include "model/uAxis.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSolvedChecker.h"
#include "script/uScript.h"

namespace fs = std::filesystem;

namespace {

// Every element and attribute name the reader, the figure commands, the notation and the
// puzzle classes look at. A name outside it is read by nothing: usually a misspelling.
const std::set<std::string>& KnownNames() {
  // Elements and attributes share this one set, so an attribute's name used as an element passes
  // unnoticed. The lookup is case-sensitive: 'axis' is reported although 'Axis' is known. A name
  // added to the format must be added here too, or documents that use it get a warning.
  static const std::set<std::string> kNames = {
      "Add", "Added", "Aliases", "Angle", "AvailableAngles", "Axes", "Axis", "Base", "BaseColor", "BaseVector",
      "Center", "CheckSolved", "Circle", "Class", "Color", "Color1", "Color2", "Connect", "Cut", "Cylinder",
      "Data_Version", "Description", "Distance", "End", "ExecMacro", "Face", "Faces", "Figure", "File",
      "FixedLayers", "From", "GraphicsOptions", "Hide", "HideAll", "HideContaining", "Interface", "Inventor",
      "InvertVisibility", "InvisibleEdges", "InvisibleEdges1", "InvisibleEdges2", "JumbleAngle", "Layer", "Layers",
      "Level", "Link", "LoadFrom", "Macro", "MacroName", "Macros", "MaxAngles", "Menu", "MinAngles", "Move", "Name",
      "Near", "NormDistance", "NormVector", "NormVectors", "Notation", "Part", "Plane", "PlaneDistances",
      "Procedures", "Programmer", "Public", "Radius", "RemoveAllVisible", "RemoveContaining", "RemoveGrayParts",
      "Repeat", "SaveSolvedState", "Script", "Sequence", "SetSpike", "SetTextures", "ShowAll", "Split",
      "SplitByAxes", "StartView", "Tags", "Texture", "Textures", "To", "Top", "TopColor", "Transfer", "Turn",
      "TurnAxesWithLayer", "TurnAxesWithPartNo", "TurningAngles", "Undo", "Vector", "Vectors", "VertexIndexes",
      "Vertices", "X", "XAngle", "Y", "Z", "ZAngle", "type"};
  return kNames;
}

// Elements whose attributes are script parameters, and elements whose content is free text.
bool TakesParameters(const std::string& Name) { return Name == "ExecMacro" || Name == "LoadFrom"; }
bool HoldsText(const std::string& Name) {
  return Name == "Script" || Name == "SetTextures" || Name == "GraphicsOptions";
}

// Letters to change, add or drop to turn A into B.
size_t EditDistance(const std::string& A, const std::string& B) {
  // One row of the edit table is enough: before step i, Row[j] is the cost of turning the first
  // i-1 letters of A into the first j of B.
  std::vector<size_t> Row(B.size() + 1);
  for (size_t j = 0; j <= B.size(); ++j) Row[j] = j;
  for (size_t i = 1; i <= A.size(); ++i) {
    size_t Diagonal = Row[0];
    Row[0] = i;
    for (size_t j = 1; j <= B.size(); ++j) {
      // Row[j] is about to be overwritten, yet its old value is the diagonal neighbour of the next
      // column, so it is kept in Up and handed on through Diagonal.
      const size_t Up = Row[j];
      // Case is ignored, so 'axes' is at distance 0 from 'Axes' and gets it as its suggestion. The
      // cast keeps tolower defined for bytes above 127.
      const bool Same = std::tolower(static_cast<unsigned char>(A[i - 1])) == std::tolower(static_cast<unsigned char>(B[j - 1]));
      Row[j] = std::min({Row[j] + 1, Row[j - 1] + 1, Diagonal + (Same ? 0 : 1)});
      Diagonal = Up;
    }
  }
  return Row[B.size()];
}

std::string Suggestion(const std::string& Name) {
  // A misspelling tends to be repeated all through a document: each name is weighed once.
  thread_local std::map<std::string, std::string> Known;
  if (const auto It = Known.find(Name); It != Known.end()) return It->second;
  // Bounds the memory a thread keeps when it goes through many documents with many odd names; the
  // entries are only a cache and can be worked out again.
  if (Known.size() > 10000) Known.clear();
  std::string Best;
  // Starting at 3 with a strict comparison accepts at most 2 edits, and a tie keeps the name that
  // sorts first. 'Axs' is 1 edit from both 'Axes' and 'Axis', so 'Axes' is suggested.
  size_t BestDistance = 3;
  for (const std::string& Known : KnownNames()) {
    const size_t D = EditDistance(Name, Known);
    if (D < BestDistance) {
      BestDistance = D;
      Best = Known;
    }
  }
  // Past the loop, Known means the map again and not the loop's name. An empty result is stored as
  // well, so a name without a near match is not weighed twice.
  return Known[Name] = Best.empty() ? "" : " (did you mean '" + Best + "'?)";
}

// One document under inspection: its text for line numbers and the warnings so far.
class TLintRun {
 public:
  explicit TLintRun(std::string FileName) : FFileName(std::move(FileName)) {}

  void Add(int Line, const std::string& Check, const std::string& Message) {
    FWarnings.push_back({FFileName, Line, Check, Message});
  }
  void Add(const pugi::xml_node& Node, const std::string& Check, const std::string& Message) {
    Add(LineOf(Node), Check, Message);
  }
  // Found in a table of where each line starts, made once: a document with tens of thousands of
  // warnings was scanned from its start again for each one.
  int LineOf(const pugi::xml_node& Node) const {
    if (!Node) return 0;
    if (FLineStarts.empty()) {
      FLineStarts.push_back(0);
      for (size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == '\n') FLineStarts.push_back(i + 1);
    }
    // offset_debug gives a negative value when pugixml knows no offset; it is clamped to the start
    // of the text, and an offset past the end to its length.
    const size_t Offset = std::min(static_cast<size_t>(std::max<std::ptrdiff_t>(Node.offset_debug(), 0)), Text.size());
    return static_cast<int>(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Offset) - FLineStarts.begin());
  }
  const std::string& FileName() const { return FFileName; }
  // Moves the warnings out, so it is called once, when the run has nothing more to add. The
  // document stays usable afterwards.
  std::vector<TLintWarning> Take() { return std::move(FWarnings); }

  // Must be the same bytes that Doc was parsed from, since node offsets are looked up in it.
  // Changing it after the first LineOf would leave the table of line starts stale.
  std::string Text;
  pugi::xml_document Doc;

 private:
  std::string FFileName;
  std::vector<TLintWarning> FWarnings;
  // Mutable because LineOf is const but builds the table on first use.
  mutable std::vector<size_t> FLineStarts;
};

// --- The text ---

void CheckNames(TLintRun& Run, const pugi::xml_node& Node, bool IsRoot) {
  const std::string Name = Node.name();
  // The root's own name is not checked, though its attributes are. An unknown element does not end
  // the walk: its children are still examined.
  if (!IsRoot && !KnownNames().count(Name))
    Run.Add(Node, "unknown-name", "element '" + Name + "' is not part of the format and is ignored" + Suggestion(Name));
  if (!TakesParameters(Name))
    for (const pugi::xml_attribute Attr : Node.attributes())
      if (!KnownNames().count(Attr.name()))
        Run.Add(Node, "unknown-name",
                "attribute '" + std::string(Attr.name()) + "' of " + Name + " is not part of the format and is ignored" +
                    Suggestion(Attr.name()));
  // The attributes of a text element have been checked by now; only what lies inside it is left
  // alone.
  if (HoldsText(Name)) return;
  for (const pugi::xml_node Child : Node.children())
    if (Child.type() == pugi::node_element) CheckNames(Run, Child, false);
}

// Each word of the Tags the library would read, checked as the library's facets need it.
void CheckTags(TLintRun& Run, const pugi::xml_node& Root) {
  for (const pugi::xml_node Tags : Root.child("Interface").children("Tags"))
    for (const std::string& Word : TTags::Split(XmlGetText(Tags)))
      if (const std::string Problem = TTags::Problem(Word); !Problem.empty()) Run.Add(Tags, "tags", Problem);
}

// "lint: CHECK: reason" comments anywhere in the document.
std::vector<std::string> IntendedIn(const pugi::xml_node& Root) {
  std::vector<std::string> Checks;
  struct TWalker : pugi::xml_tree_walker {
    std::vector<std::string>* Out;
    bool for_each(pugi::xml_node& Node) override {
      // Returning true keeps the walk going; false would end it and miss later comments.
      if (Node.type() != pugi::node_comment) return true;
      std::string Text = TUtils::Trim(Node.value());
      const size_t At = Text.find("lint:");
      if (At == std::string::npos) return true;
      Text = TUtils::Trim(Text.substr(At + 5));
      const size_t Colon = Text.find(':');
      if (Colon == std::string::npos) return true;
      const std::string Check = TUtils::Trim(Text.substr(0, Colon));
      // 'lint: jumble: on purpose' yields 'jumble'. A comment without a reason, such as 'lint:
      // jumble:', is ignored and silences nothing.
      if (!Check.empty() && !TUtils::Trim(Text.substr(Colon + 1)).empty()) Out->push_back(Check);
      return true;
    }
  } Walker;
  Walker.Out = &Checks;
  // traverse is not a const method, so it is called on a copy of the handle, which refers to the
  // same nodes.
  pugi::xml_node(Root).traverse(Walker);
  return Checks;
}

bool ReadDocument(const std::string& FileName, std::string& Text, pugi::xml_document& Doc) {
  if (ReadWholeFile(FileName, Text) != 0) return false;
  // parse_default drops comments, and without parse_comments IntendedIn would find none.
  // load_buffer works on its own copy, so Text keeps the bytes that the offsets refer to.
  return static_cast<bool>(Doc.load_buffer(Text.data(), Text.size(), pugi::parse_default | pugi::parse_comments));
}

// "FILE:LINE: rest" → LINE and rest, when the message names this file with a line.
int SplitLine(const std::string& FileName, std::string& Message) {
  if (Message.rfind(FileName + ":", 0) != 0) return 0;
  const size_t From = FileName.size() + 1;
  size_t To = From;
  while (To < Message.size() && std::isdigit(static_cast<unsigned char>(Message[To]))) ++To;
  // The file is named but no line number follows: the name is still cut off, because the warning
  // carries the file itself.
  if (To == From || To >= Message.size() || Message[To] != ':') {
    Message = TUtils::Trim(Message.substr(From));
    return 0;
  }
  const int Line = std::stoi(Message.substr(From, To - From));
  Message = TUtils::Trim(Message.substr(To + 1));
  // A parse error adds its column.
  size_t Col = 0;
  while (Col < Message.size() && std::isdigit(static_cast<unsigned char>(Message[Col]))) ++Col;
  // Digits are taken for a column only when a colon follows them, so a message that merely begins
  // with a number stays whole.
  if (Col > 0 && Col < Message.size() && Message[Col] == ':') Message = TUtils::Trim(Message.substr(Col + 1));
  return Line;
}

// --- The puzzle ---

struct TBall {
  TVector Center;
  TReal Radius = 0;
};

// The centre is the average of the vertices and the radius reaches the farthest one. The ball
// holds every vertex but is not the smallest that would. A part without vertices gets a ball of
// radius 0 at the origin.
TBall BallOf(const TPart& Part) {
  TBall B{TVector(0, 0, 0), 0};
  if (Part.Vertices().empty()) return B;
  for (const TVector& V : Part.Vertices()) B.Center = B.Center + V;
  B.Center = B.Center * (1.0L / static_cast<TReal>(Part.Vertices().size()));
  for (const TVector& V : Part.Vertices()) B.Radius = std::max(B.Radius, (V - B.Center).GetAbs());
  return B;
}

// Half the sum of the cross products of neighbouring corners: its length is the area and its
// direction the normal that the corner order implies. The unit square (0,0), (1,0), (1,1), (0,1)
// gives 0 + 1 + 1 + 0 along Z, halved to 1. Fewer than three corners give zero.
TVector AreaVector(const TFace& Face) {
  TVector N(0, 0, 0);
  const int Count = Face.GetVertexCount();
  for (int i = 0; i < Count; ++i) N = N + Face.GetVertex(i) * Face.GetVertex((i + 1) % Count);
  return N * 0.5L;
}

// The average of the corners. A face without corners gives the origin instead of a division by
// zero.
TVector Middle(const TFace& Face) {
  TVector M(0, 0, 0);
  for (int i = 0; i < Face.GetVertexCount(); ++i) M = M + Face.GetVertex(i);
  return Face.GetVertexCount() ? M * (1.0L / Face.GetVertexCount()) : M;
}

std::string PartFace(size_t Part, size_t Face) {
  return "part " + std::to_string(Part) + " face " + std::to_string(Face);
}

// Faces below this area (in square units of a puzzle about 2 across) are slivers of a bad cut.
constexpr TReal kMinFaceArea = 1e-8L;

// Counts each kind of finding and remembers only its first face, so a faulty cut gives one warning
// per kind and not thousands.
void CheckFaces(TLintRun& Run, const TPuzzle& P) {
  std::vector<TBall> Balls;
  for (const auto& Part : P.FParts) Balls.push_back(BallOf(*Part));
  int NoArea = 0, Covered = 0, Hidden = 0;
  std::string FirstNoArea, FirstCovered, FirstHidden;
  for (size_t p = 0; p < P.FParts.size(); ++p) {
    const TPart& Part = *P.FParts[p];
    for (size_t f = 0; f < Part.Faces().size(); ++f) {
      const TFace& Face = *Part.Faces()[f];
      const TVector Area = AreaVector(Face);
      // Tested before the colour, so plain faces count too, and before Area.Norm() below, which
      // needs a vector of some length to give a direction.
      if (Area.GetAbs() < kMinFaceArea) {
        if (NoArea++ == 0) FirstNoArea = PartFace(p, f);
        continue;
      }
      if (!Face.IsColored()) continue;
      if (!Part.Visible()) {
        if (Hidden++ == 0) FirstHidden = PartFace(p, f);
        continue;
      }
      // Just outside the sticker's middle: inside another part, it is covered as loaded.
      const TVector Probe = Middle(Face) + Area.Norm() * 1e-3L;
      for (size_t q = 0; q < P.FParts.size(); ++q) {
        // The ball is a cheap first test: Contains runs only for parts whose ball, widened by the
        // probe's own offset of 1e-3, reaches the probe. Hidden parts cover nothing.
        if (q == p || !P.FParts[q]->Visible() || (Probe - Balls[q].Center).GetAbs() > Balls[q].Radius + 1e-3L) continue;
        if (P.FParts[q]->Contains(Probe)) {
          if (Covered++ == 0) FirstCovered = PartFace(p, f);
          // One covering part is enough; going on could count the same face twice.
          break;
        }
      }
    }
  }
  if (NoArea)
    Run.Add(0, "no-area", std::to_string(NoArea) + " face(s) have no area, the first " + FirstNoArea);
  if (Covered)
    Run.Add(0, "hidden-face",
            std::to_string(Covered) + " coloured face(s) lie inside the puzzle against another part and can never be "
                                      "seen, the first " + FirstCovered);
  if (Hidden)
    Run.Add(0, "hidden-face",
            std::to_string(Hidden) + " coloured face(s) belong to parts still hidden at the end of the load, the first " +
                FirstHidden + " (end the Figure with ShowAll?)");
}

// Tells whether the layers a part occupies can turn together. With layers 0 to 2, a part in 1 to 2
// can move if neither is fixed, while a part in 0 to 2 would need the whole puzzle to turn and
// does not count. An axis that is disabled or has fewer than two layers moves nothing.
bool LayerRangeTurns(const TAxis& Axis, const TPartPosition& Pos) {
  const int Last = static_cast<int>(Axis.Layers.size()) - 1;
  if (!Axis.Enabled || Last < 1 || (Pos.iFrom <= 0 && Pos.iTo >= Last)) return false;
  for (int l = std::max(0, Pos.iFrom); l <= std::min(Pos.iTo, Last); ++l)
    if (Axis.Layers[l]->Fixed) return false;
  return true;
}

void CheckReach(TLintRun& Run, const TPuzzle& P) {
  int Count = 0;
  std::string First;
  for (size_t p = 0; p < P.FParts.size(); ++p) {
    if (!P.FParts[p]->Visible()) continue;
    bool Reached = false;
    for (size_t a = 0; a < P.FAxes.size() && !Reached; ++a)
      Reached = LayerRangeTurns(*P.FAxes[a], P.GetPartPosition(static_cast<int>(a), static_cast<int>(p)));
    // A part counts only after every axis has failed to move it; the loop above stops at the first
    // that can.
    if (!Reached && Count++ == 0) First = std::to_string(p);
  }
  // A puzzle without axes would have every part unreached, so it gets no warning here.
  if (Count && !P.FAxes.empty())
    Run.Add(0, "unreached-part",
            std::to_string(Count) + " part(s) lie in no layer that can turn (fixed layers only, or across every layer "
                                    "of each axis), the first part " + First);
}

// A plane has two descriptions: the normal (0,0,1) at distance 0.3 is the same plane as (0,0,-1)
// at -0.3. The second test catches the flipped form, where the cosine is -1 and the distances add
// up to 0.
bool SamePlane(const TPlane& A, const TPlane& B) {
  const TReal Cos = A.NormVect.ScalarMult(B.NormVect);
  constexpr TReal kEps = 1e-5L;
  return (std::abs(Cos - 1) < kEps && std::abs(A.NormDistance - B.NormDistance) < kEps) ||
         (std::abs(Cos + 1) < kEps && std::abs(A.NormDistance + B.NormDistance) < kEps);
}

// The parts wholly within one layer of an axis: what a turn of that layer alone carries.
std::vector<const TPart*> LayerParts(const TPuzzle& P, size_t AxisNo, size_t LayerNo) {
  std::vector<const TPart*> Moving;
  for (size_t p = 0; p < P.FParts.size(); ++p) {
    const TPartPosition Pos = P.GetPartPosition(static_cast<int>(AxisNo), static_cast<int>(p));
    if (P.FParts[p]->Visible() && Pos.iFrom == static_cast<int>(LayerNo) && Pos.iTo == static_cast<int>(LayerNo))
      Moving.push_back(P.FParts[p].get());
  }
  return Moving;
}

// Whether Plane runs through the parts (vertices clearly on both sides).
bool Crosses(const TPlane& Plane, const std::vector<const TPart*>& Parts) {
  // Both limits start at 0, so parts lying wholly on one side leave the other limit at 0 and do
  // not count as crossed.
  TReal Min = 0, Max = 0;
  for (const TPart* Part : Parts)
    for (const TVector& V : Part->Vertices()) {
      const TReal D = Plane.DistanceToPoint(V);
      Min = std::min(Min, D);
      Max = std::max(Max, D);
    }
  // The margin keeps a plane that only touches the parts, as the layer's neighbouring cuts may,
  // from passing as one that runs through them.
  return Min < -1e-4L && Max > 1e-4L;
}

// A turn by the step maps the puzzle onto itself when every cutting plane that runs through the
// turning layer lands on a cutting plane again; otherwise the pieces it carries no longer fit
// the cuts of the other axes and the puzzle jumbles. One warning per axis: its first such layer.
void CheckJumble(TLintRun& Run, const TPuzzle& P, const std::vector<int>& AxisLines) {
  std::vector<TPlane> Planes;
  std::vector<size_t> PlaneAxis;
  for (size_t a = 0; a < P.FAxes.size(); ++a)
    for (size_t k = 0; k + 1 < P.FAxes[a]->Layers.size(); ++k) {
      Planes.push_back(P.FAxes[a]->GetLayerPlaneTo(static_cast<int32_t>(k)));
      // Runs parallel to Planes: entry k names the axis that plane k belongs to.
      PlaneAxis.push_back(a);
    }
  const auto Lands = [&](const TPlane& Turned) {
    return std::any_of(Planes.begin(), Planes.end(), [&](const TPlane& Q) { return SamePlane(Turned, Q); });
  };
  for (size_t a = 0; a < P.FAxes.size(); ++a) {
    const TAxis& Axis = *P.FAxes[a];
    bool Warned = false;
    for (size_t l = 0; l < Axis.Layers.size() && !Warned; ++l) {
      const TLayer& Layer = *Axis.Layers[l];
      if (Layer.Fixed || std::abs(Layer.TurningAngle()) < 1e-4L) continue;
      const std::vector<const TPart*> Moving = LayerParts(P, a, l);
      // With nothing moving there is nothing to test, and a layer that carries all the parts turns
      // the whole puzzle, which cannot jumble it.
      if (Moving.empty() || Moving.size() == P.FParts.size()) continue;
      const T4x4Matrix Turn = Axis.GetRotateMatrix(Layer.TurningAngle());
      for (size_t k = 0; k < Planes.size() && !Warned; ++k) {
        // The axis's own planes stand square to it, so a turn about it leaves them in place.
        if (PlaneAxis[k] == a || !Crosses(Planes[k], Moving)) continue;
        TPlane Turned = Planes[k];
        // On a cube cut at 1/3 from the centre, a quarter turn about Z takes the plane x = 1/3 to
        // y = 1/3 or y = -1/3, both cuts of the Y axis, so it lands. A step of pi/4 takes it to a
        // slanted plane that matches no cut, and the axis is reported.
        Turned.Trans(Turn);
        if (Lands(Turned)) continue;
        Warned = true;
        // The list of lines can be shorter than the list of axes; an axis beyond it is reported
        // without a line.
        Run.Add(a < AxisLines.size() ? AxisLines[a] : 0, "jumble",
                "axis " + std::to_string(a) + " layer " + std::to_string(l) + ": a turn by its step (" +
                    XmlFloatToStr(Layer.TurningAngle()) + ") carries a cutting plane of axis " +
                    std::to_string(PlaneAxis[k]) +
                    " where no plane is, so the puzzle jumbles (fine if intended: say so in a lint comment)");
      }
    }
  }
}

// Lines of the elements that made each axis, as far as they can be told apart: an Axes element
// with NormVectors makes an unknown number of axes, so the axes from there on get its line.
std::vector<int> AxisLines(const TLintRun& Run) {
  std::vector<int> Lines;
  int Group = 0;
  for (const pugi::xml_node Axes : Run.Doc.document_element().children("Axes")) {
    if (Group || !std::string(Axes.attribute("NormVectors").value()).empty()) {
      Group = Group ? Group : Run.LineOf(Axes);
      break;
    }
    for (const pugi::xml_node Axis : Axes.children("Axis")) Lines.push_back(Run.LineOf(Axis));
  }
  for (int i = 0; Group && i < 64; ++i) Lines.push_back(Group);
  return Lines;
}

// Keeps the order of parts and of their vertices, so two snapshots of one puzzle can be compared
// place by place.
std::vector<TVector> Vertices(const TPuzzle& P) {
  std::vector<TVector> All;
  for (const auto& Part : P.FParts) All.insert(All.end(), Part->Vertices().begin(), Part->Vertices().end());
  return All;
}

// Compares each vertex with the one at the same index. Two identical-looking parts that changed
// places therefore count as a change, although the puzzle looks the same.
bool SameVertices(const std::vector<TVector>& A, const std::vector<TVector>& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if ((A[i] - B[i]).GetAbs() > 1e-6L) return false;
  return true;
}

// The public macros and the Scramble, each run on the puzzle as loaded and taken back.
void CheckMacros(TLintRun& Run, std::unique_ptr<TPuzzle>& P) {
  const pugi::xml_node Macros = Run.Doc.document_element().child("Macros");
  const std::vector<TVector> Start = Vertices(*P);
  // Done before the first macro runs, as a check has no user to answer; this function does not
  // switch them back on.
  SharedScript().DisableInteractiveFunctions();
  for (const pugi::xml_node Macro : Macros.children("Macro")) {
    const std::string Name = TUtils::Trim(Macro.attribute("Name").value());
    const std::string Public = TUtils::Trim(Macro.attribute("Public").value());
    // Scramble is run whatever its Public attribute says. Other macros need one of the three
    // spellings exactly; 'True' does not count.
    if (Name != "Scramble" && Public != "true" && Public != "1" && Public != "yes") continue;
    if (Name.empty() || Name.find(' ') != std::string::npos) continue;
    // Undo goes back to this count and no further, so steps recorded by the load itself stay in
    // place.
    const int Before = P->UndoCount();
    std::string Failure;
    try {
      if (!TXmlReadWrite::PuzzleExecMacroFromXmlFile(*P, Run.FileName(), Name)) Failure = "it was refused";
    } catch (const std::exception& E) {
      // A macro that throws may have turned layers before it failed; the undo below runs for
      // failures as well as successes.
      Failure = E.what();
    }
    if (!Failure.empty())
      Run.Add(Macro, "macro", "macro '" + Name + "' fails to run: " + Failure);
    else if (SameVertices(Vertices(*P), Start))
      Run.Add(Macro, "macro", "macro '" + Name + "' leaves the puzzle as it was");
    // The second condition ends the loop when an undo is refused; without it the count would never
    // fall and the loop would not end.
    while (P->UndoCount() > Before && P->Undo(false)) {
    }
    // A macro that turned without a record (or a refused undo) leaves the start behind: begin afresh.
    if (!SameVertices(Vertices(*P), Start)) P = TLibrary::LoadPuzzleOfItsClass(Run.FileName());
    // The reload can give no puzzle, and P is then null for the caller too. Nothing may use P
    // after this function without testing it.
    if (!P) return;
  }
}

// The distance from the origin to the farthest vertex of a visible part; hidden parts do not
// count.
TReal RadiusOf(const TPuzzle& P) {
  TReal R = 0;
  for (const auto& Part : P.FParts)
    if (Part->Visible())
      for (const TVector& V : Part->Vertices()) R = std::max(R, V.GetAbs());
  return R;
}

// P is passed as the owning pointer because CheckMacros may replace the puzzle. The checks that
// need the position as loaded come before it.
void CheckPuzzle(TLintRun& Run, std::unique_ptr<TPuzzle>& P) {
  if (P->FParts.empty()) {
    Run.Add(Run.Doc.document_element().child("Figure"), "no-parts", "the document builds no parts");
    // The remaining checks have nothing to measure, and a radius of 0 would only add a second
    // warning for the same cause.
    return;
  }
  if (!TSolvedChecker(P.get()).IsSolved())
    Run.Add(Run.Doc.document_element().child("Procedures"), "unsolved",
            "the puzzle is not solved as loaded (check the colours or the CheckSolved rule)");
  const TReal R = RadiusOf(*P);
  if (R < TDocumentLint::kMinRadius || R > TDocumentLint::kMaxRadius)
    Run.Add(0, "radius",
            "the radius is " + XmlFloatToStr(R) + ", outside the view's comfortable " +
                XmlFloatToStr(TDocumentLint::kMinRadius) + " to " + XmlFloatToStr(TDocumentLint::kMaxRadius));
  CheckFaces(Run, *P);
  CheckReach(Run, *P);
  CheckJumble(Run, *P, AxisLines(Run));
  CheckMacros(Run, P);
}

void LoadAndCheck(TLintRun& Run, const TDocumentLint::TLoadedCheck& Loaded) {
  std::unique_ptr<TPuzzle> Puzzle;
  std::vector<std::string> Log;
  try {
    // Must exist before the load starts in order to collect its lines. It ends with this block, so
    // the lines are copied to Log first.
    const TLoadLog LoadLog;
    Puzzle = TLibrary::LoadPuzzleOfItsClass(Run.FileName());
    Log = LoadLog.Lines();
  } catch (const std::exception& E) {
    std::string Message = E.what();
    const int Line = SplitLine(Run.FileName(), Message);
    Run.Add(Line, "load", "the document does not load: " + Message);
    // A failed load gives this one warning; there is no puzzle for the other checks.
    return;
  }
  for (std::string Line : Log) {
    if (Line.rfind("Warning: ", 0) == 0) Line = Line.substr(9);
    const int LineNo = SplitLine(Run.FileName(), Line);
    Run.Add(LineNo, "load-log", Line);
  }
  if (!Puzzle) {
    Run.Add(0, "load", "the document does not load: not a definition (Data_Version 2 and an Interface needed)");
    return;
  }
  // The caller's own check is optional and runs on the untouched puzzle. If it throws, that is
  // reported like a failed load and the checks below are skipped.
  if (Loaded) {
    try {
      Loaded(*Puzzle);
    } catch (const std::exception& E) {
      std::string Message = E.what();
      const int Line = SplitLine(Run.FileName(), Message);
      Run.Add(Line, "load", "the document does not load: " + Message);
      return;
    }
  }
  CheckPuzzle(Run, Puzzle);
}

// Returns an empty string when the file is not found. Backslashes become slashes, so names written
// in the Windows style resolve on Linux as well.
std::string ResolveInclude(const std::string& Name, const std::string& Folder) {
  std::string N = Name;
  std::replace(N.begin(), N.end(), '\\', '/');
  const std::string Found = TUtils::FindFile(N, {Folder, TLibrary::ProgramDir()});
  if (Found.empty()) return "";
  std::error_code Ec;
  // Brings different spellings of a path to one form, so 'sub/../a.inc' and 'a.inc' compare equal
  // when IncludedFiles drops duplicates.
  const fs::path Canonical = fs::weakly_canonical(fs::absolute(Found, Ec), Ec);
  return Ec ? Found : Canonical.string();
}

}  // namespace

std::vector<TLintWarning> TDocumentLint::Lint(const std::string& FileName, const TLoadedCheck& Loaded) {
  TLintRun Run(FileName);
  std::error_code Ec;
  if (!fs::is_regular_file(FileName, Ec)) {
    Run.Add(0, "load", "file not found, or not a regular file");
    return Run.Take();
  }
  if (!ReadDocument(FileName, Run.Text, Run.Doc)) {
    // The load names the problem with its place.
    LoadAndCheck(Run, Loaded);
    // Without a parsed tree there are no lint comments to honour, so these warnings are returned
    // unfiltered and in the order found.
    return Run.Take();
  }
  CheckNames(Run, Run.Doc.document_element(), true);
  CheckTags(Run, Run.Doc.document_element());
  LoadAndCheck(Run, Loaded);
  std::vector<TLintWarning> All = Run.Take();
  const std::vector<std::string> Intended = IntendedIn(Run.Doc);
  // A lint comment acts on its check throughout the document, wherever it stands: one naming
  // 'jumble' silences that warning for every axis.
  std::erase_if(All, [&](const TLintWarning& W) {
    return std::find(Intended.begin(), Intended.end(), W.Check) != Intended.end();
  });
  // Warnings without a line have 0 and come first. The stable sort keeps those on the same line in
  // the order the checks made them.
  std::stable_sort(All.begin(), All.end(), [](const TLintWarning& A, const TLintWarning& B) { return A.Line < B.Line; });
  return All;
}

// Gives the files named by LoadFrom elements and by script includes, each once, LoadFrom first.
// Names that cannot be found are left out, and a document that does not parse gives an empty list.
std::vector<std::string> TDocumentLint::IncludedFiles(const std::string& FileName) {
  std::string Text;
  pugi::xml_document Doc;
  if (!ReadDocument(FileName, Text, Doc)) return {};
  const std::string Folder = fs::path(FileName).parent_path().string() + "/";
  std::vector<std::string> Files;
  const auto AddFile = [&](const std::string& Name) {
    const std::string Path = ResolveInclude(TUtils::Trim(Name), Folder);
    if (!Path.empty() && std::find(Files.begin(), Files.end(), Path) == Files.end()) Files.push_back(Path);
  };
  // Matches in any case and captures the name between the quotes. The leading group wants the
  // start of the text or a character that cannot belong to a word, so 'uses' inside a longer word
  // such as 'reuses' does not match. Static, so the pattern is compiled once.
  static const std::regex kInclude(R"((?:^|[^A-Za-z0-9_])(?:INCLUDE|USES)\s+'([^']*)')", std::regex::icase);
  for (const pugi::xpath_node X : Doc.select_nodes("//LoadFrom")) {
    const pugi::xml_node Node = X.node();
    AddFile(XmlGetValue(Node, "File"));
  }
  for (const pugi::xpath_node X : Doc.select_nodes("//Script")) {
    const std::string Script = XmlGetText(X.node());
    for (auto It = std::sregex_iterator(Script.begin(), Script.end(), kInclude); It != std::sregex_iterator(); ++It)
      AddFile((*It)[1].str());
  }
  return Files;
}

// Returns the check names as written, repeated if several comments name the same one.
std::vector<std::string> TDocumentLint::IntendedChecks(const std::string& FileName) {
  std::string Text;
  pugi::xml_document Doc;
  if (!ReadDocument(FileName, Text, Doc)) return {};
  return IntendedIn(Doc);
}

bool TDocumentLint::IsDefinition(const std::string& FileName) {
  std::string Text;
  pugi::xml_document Doc;
  // A document that does not parse is the author's to hear about.
  if (!ReadDocument(FileName, Text, Doc)) return true;
  // Only the presence of the attribute on the root element counts, not its value; an include file
  // without it is no definition.
  return static_cast<bool>(Doc.document_element().attribute("Data_Version"));
}

// Gives 'a.xml:12: warning: TEXT [jumble]', or 'a.xml: warning: TEXT [radius]' when the line is 0.
// The name in brackets is the one a lint comment has to use.
std::string TDocumentLint::Format(const TLintWarning& W) {
  return W.File + (W.Line > 0 ? ":" + std::to_string(W.Line) : "") + ": warning: " + W.Message + " [" + W.Check + "]";
}
