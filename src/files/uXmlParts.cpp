// The part, face and plane readers and writers of TXmlReadWrite: explicit parts (Vertices and
// Faces), the generated disc and cylinder, and planes.
#include <cmath>
#include <string>
#include <vector>

#include "files/uFigureCommands.h"
#include "files/uXmlReadWrite.h"
#include "files/uXmlUtils.h"
#include "geometry/uMatrix.h"
#include "model/uPart.h"
#include "script/uScript.h"

namespace {

// Corners of the generated disc and of each end of the cylinder.
constexpr int kRoundCorners = 64;

// Turns a part standing along +z so that +z points along Direction (a unit vector).
void OrientAlong(TPart& Part, const TVector& Direction) {
  const TVector Z(0, 0, 1);
  if (Direction.IsNear(Z)) return;
  const TReal a = std::acos(Direction.ScalarMult(Z));
  if (std::fabs(a - kPi) < 1e-6L) {
    Part.Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), a));
  } else if (std::fabs(a) > 1e-6L) {
    Part.Trans(TMatrix::GetRotateMatrix((Z * Direction).Norm(), a));
  }
}

// Appends the corners of an index list: items separated by ";", each an expression whose value
// is an index or, as text, a further index list (so a script function may return a whole list).
void AddVertexIndexes(TFace& Face, const std::string& Text) {
  std::string Rest = TUtils::Trim(Text);
  while (!Rest.empty()) {
    const std::string Item = TUtils::Trim(TUtils::Parse(Rest, ";"));
    if (Item.empty()) continue;
    AssignResult(Item);
    TVar Result;
    if (!SharedScript().VarByName("RESULT", Result)) return;
    if (Result.Value.IsString()) {
      AddVertexIndexes(Face, Result.Value.ToUtf8());
      continue;
    }
    double Value = 0;
    if (!Result.Value.ToFloat(Value)) throw EQuorvexError("Face: '" + Item + "' is not a vertex index");
    Face.AddVertexByIndex(RoundToInt(Value, -1), true);
  }
}

// A face whose corners name no vertex of its part would be read outside the vertex list later on.
void CheckVertexIndexes(const TPart& Part) {
  const int32_t Count = static_cast<int32_t>(Part.Vertices().size());
  for (const auto& Face : Part.Faces())
    for (const TVertex& Corner : Face->Vertices())
      if (Corner.Index < 0 || Corner.Index >= Count)
        throw EQuorvexError("Part: vertex index " + std::to_string(Corner.Index) + " does not exist");
}

// Twice the area vector of a face's ring (Newell's sum): it points the way the corners run
// counter-clockwise around.
TVector RingNormal(const TFace& Face) {
  TVector N(0, 0, 0);
  const int Count = Face.GetVertexCount();
  for (int i = 0; i < Count; ++i) N = N + Face.GetVertex(i) * Face.GetVertex((i + 1) % Count);
  return N;
}

// A face whose corners run clockwise seen from outside faces into its part: it is culled from
// every view and its sticker never shows. Said with the line of its Face element, when the faces
// were written one by one (FaceNodes in order), else with the line of the Part.
void WarnInwardFaces(const TPart& Part, const pugi::xml_node& PartNode, const std::vector<pugi::xml_node>& FaceNodes) {
  if (Part.Vertices().size() < 4) return;
  TVector Center(0, 0, 0);
  for (const TVector& V : Part.Vertices()) Center = Center + V;
  Center = Center * (1.0L / static_cast<TReal>(Part.Vertices().size()));
  for (size_t f = 0; f < Part.Faces().size(); ++f) {
    const TFace& Face = *Part.Faces()[f];
    if (Face.GetVertexCount() < 3) continue;
    TVector Middle(0, 0, 0);
    for (int i = 0; i < Face.GetVertexCount(); ++i) Middle = Middle + Face.GetVertex(i);
    Middle = Middle * (1.0L / Face.GetVertexCount());
    const TVector N = RingNormal(Face);
    // A flat part has its centre in the plane of its faces: no inside to face.
    if (N.GetAbs() < 1e-9L || N.Norm().ScalarMult(Middle - Center) > -1e-6L) continue;
    const pugi::xml_node Where = FaceNodes.size() == Part.Faces().size() ? FaceNodes[f] : PartNode;
    TUtils::LogWarning(XmlWhere(Where) + "Face " + std::to_string(f) +
                       " of a Part faces inward: its corners run clockwise seen from outside, so it is never drawn");
  }
}

std::string JoinIndexes(const TFace& Face) {
  std::string Text;
  for (const TVertex& Corner : Face.Vertices()) {
    if (!Text.empty()) Text += "; ";
    Text += std::to_string(Corner.Index);
  }
  return Text;
}

// Bit i (mod 32, as the reader takes it) for every invisible edge i.
int32_t InvisibleEdgeMask(const TFace& Face) {
  uint32_t Mask = 0;
  for (int i = 0; i < Face.GetVertexCount(); ++i)
    if (!Face.IsEdgeVisible(i)) Mask |= 1u << (i % 32);
  return static_cast<int32_t>(Mask);
}

}  // namespace

// --- Explicit parts ---

bool TXmlReadWrite::PartLoadFromXml(TPart& Part, const pugi::xml_node& Node, TFigureContext& Context) {
  Part.Clear();
  for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
    const std::string_view Name = Child.name();
    if (Name == "Script") {
      RunScript(XmlGetText(Child));
    } else if (Name == "Vertices") {
      VectorsLoadFromXml(Part.Vertices(), Child, Context);
    } else if (Name == "Faces") {
      FacesLoadFromXml(Part, Child, Context);
    }
  }
  if (Part.Faces().empty() || Part.Vertices().empty()) return false;
  CheckVertexIndexes(Part);
  std::vector<pugi::xml_node> FaceNodes;
  for (const pugi::xml_node Faces : Node.children("Faces"))
    for (const pugi::xml_node Face : Faces.children("Face")) FaceNodes.push_back(Face);
  WarnInwardFaces(Part, Node, FaceNodes);
  return true;
}

bool TXmlReadWrite::VectorsLoadFromXml(std::vector<TVector>& Points, const pugi::xml_node& Node,
                                       TFigureContext& Context) {
  GetVectorsFromString(XmlGetValue(Node, "Vectors"), Points);
  for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
    const std::string_view Name = Child.name();
    if (Name == "Script") {
      RunScript(XmlGetText(Child));
    } else if (Name == "Vector") {
      Points.push_back(XmlGetXYZ(Child));
    } else if (Name == "Add") {
      const std::string Vector = Child.attribute("Vector").as_string();
      if (!Vector.empty()) Points.push_back(XmlNamedValue("Vector", [&] { return GetVectorFromString(Vector); }));
    } else if (Name == "ExecMacro") {
      TFigureCommands::ExecMacroList(Context, Child, [&](const pugi::xml_node& Macro) {
        VectorsLoadFromXml(Points, Macro, Context);
      });
    }
  }
  return true;
}

bool TXmlReadWrite::FacesLoadFromXml(TPart& Part, const pugi::xml_node& Node, TFigureContext& Context) {
  for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
    const std::string_view Name = Child.name();
    if (Name == "Face") {
      FaceLoadFromXml(*Part.NewFace(), Child);
    } else if (Name == "Script") {
      RunScript(XmlGetText(Child));
    } else if (Name == "ExecMacro") {
      TFigureCommands::ExecMacroList(Context, Child, [&](const pugi::xml_node& Macro) {
        FacesLoadFromXml(Part, Macro, Context);
      });
    }
  }
  return true;
}

bool TXmlReadWrite::FaceLoadFromXml(TFace& Face, const pugi::xml_node& Node) {
  Face.Clear();
  Face.Color = XmlGetColor(Node, "Color", -1);
  XmlNamedValue("VertexIndexes", [&] {
    AddVertexIndexes(Face, XmlGetValue(Node, "VertexIndexes"));
    return 0;
  });
  const int32_t Mask = XmlGetInt(Node, "InvisibleEdges", 0);
  if (Mask != 0)
    for (int i = 0; i < Face.GetVertexCount(); ++i)
      Face.SetEdgeVisibility(i, ((static_cast<uint32_t>(Mask) >> (i % 32)) & 1u) == 0);
  return true;
}

// --- Generated parts ---

bool TXmlReadWrite::PartLoadCircle(TPart& Part, const pugi::xml_node& Node) {
  const TReal Radius = XmlGetFloat(Node, "Radius");
  const TColor Color = XmlGetColor(Node, "Color", -1);
  TVector Base(0, 0, 0);
  TVector Center(1, 0, 0);
  XmlGetVector(Base, Node, "Base");
  XmlGetVector(Center, Node, "Center");

  Part.Clear();
  TFace* Face = Part.NewFace();
  for (int i = 0; i < kRoundCorners; ++i) {
    const TReal Theta = 2 * i * kPi / kRoundCorners;
    Part.Vertices().push_back(TVector(std::cos(Theta), std::sin(Theta), 0));
    Face->AddVertexByIndex(i, true);
  }
  Face->Color = Color;
  Part.Trans(TMatrix::GetScaleMatrix(Radius, Radius, 1));
  OrientAlong(Part, (Center - Base).Norm());
  Part.Trans(TMatrix::GetMoveMatrix(Center));
  return true;
}

bool TXmlReadWrite::PartLoadCylinder(TPart& Part, const pugi::xml_node& Node) {
  TVector Base;
  TVector Top;
  if (!XmlGetVector(Base, Node, "Base") || !XmlGetVector(Top, Node, "Top"))
    throw EQuorvexError("Cylinder: Base and Top are required");
  const TReal Radius = XmlGetFloat(Node, "Radius");
  const TColor Color = XmlGetColor(Node, "Color", -1);
  TColor BaseColor = XmlGetColor(Node, "BaseColor", -1);
  if (BaseColor == -1) BaseColor = XmlGetColor(Node.child("Base"), "Color", -1);
  TColor TopColor = XmlGetColor(Node, "TopColor", -1);
  if (TopColor == -1) TopColor = XmlGetColor(Node.child("Top"), "Color", -1);

  Part.Clear();
  TFace* Bottom = Part.NewFace();
  TFace* Upper = Part.NewFace();
  auto& Points = Part.Vertices();
  for (int i = 0; i < kRoundCorners; ++i) {
    const TReal Theta = i * kPi / (kRoundCorners / 2);
    Points.push_back(TVector(std::cos(Theta), std::sin(Theta), 0));
    Bottom->AddVertexByIndex(2 * i, true);
    // Reversed as it grows, so the bottom runs clockwise seen from +z and looks down.
    Bottom->Rotate(-1);
    Points.push_back(TVector(std::cos(Theta), std::sin(Theta), 1));
    Upper->AddVertexByIndex(2 * i + 1, true);
  }
  Bottom->Color = BaseColor;
  Upper->Color = TopColor;
  for (int i = 0; i < kRoundCorners; ++i) {
    const int32_t b = 2 * i;
    const int32_t n = (b + 2) % (2 * kRoundCorners);
    TFace* Side = Part.AddFace({b + 1, b, n, n + 1});
    Side->Color = Color;
    // The vertical edges: the mantle shows no seams.
    Side->SetEdgeVisibility(0, false);
    Side->SetEdgeVisibility(2, false);
  }

  const TVector d = Top - Base;
  Part.Trans(TMatrix::GetScaleMatrix(Radius, Radius, d.GetAbs()));
  OrientAlong(Part, d.Norm());
  Part.Trans(TMatrix::GetMoveMatrix(Base));
  return true;
}

// --- Planes ---

bool TXmlReadWrite::PlaneLoadFromXml(TPlane& Plane, const pugi::xml_node& Node) {
  if (!Node) return false;
  TVector Base(0, 0, 0);
  TVector Norm(0, 0, 1);
  XmlGetVector(Base, Node, "BaseVector");
  XmlGetVector(Norm, Node, "NormVector");
  Norm.Normalize();
  Plane.NormVect = Norm;
  Plane.NormDistance = XmlGetFloat(Node, "NormDistance") + Base.ScalarMult(Norm);
  return true;
}

void TXmlReadWrite::PlaneSaveToXml(const TPlane& Plane, pugi::xml_node& Node) {
  pugi::xml_node Norm = Node.append_child("NormVector");
  VectorSaveToXml(Plane.NormVect, Norm);
  Node.append_attribute("NormDistance") = XmlFloatToStr(Plane.NormDistance).c_str();
}

// --- Writing parts ---

void TXmlReadWrite::PartSaveToXml(const TPart& Part, pugi::xml_node& Node) {
  pugi::xml_node Vertices = Node.append_child("Vertices");
  VectorsSaveToXml(Part.Vertices(), Vertices);
  pugi::xml_node Faces = Node.append_child("Faces");
  FacesSaveToXml(Part, Faces);
}

void TXmlReadWrite::VectorsSaveToXml(const std::vector<TVector>& Points, pugi::xml_node& Node) {
  for (const TVector& P : Points) Node.append_child("Add").append_attribute("Vector") = XmlVectorToStr(P).c_str();
}

void TXmlReadWrite::FacesSaveToXml(const TPart& Part, pugi::xml_node& Node) {
  for (const auto& Face : Part.Faces()) {
    pugi::xml_node Child = Node.append_child("Face");
    FaceSaveToXml(*Face, Child);
  }
}

void TXmlReadWrite::FaceSaveToXml(const TFace& Face, pugi::xml_node& Node) {
  if (Face.Color != -1) Node.append_attribute("Color") = TUtils::ColorToStr(Face.Color).c_str();
  Node.append_attribute("VertexIndexes") = JoinIndexes(Face).c_str();
  const int32_t Mask = InvisibleEdgeMask(Face);
  if (Mask != 0) Node.append_attribute("InvisibleEdges") = Mask;
}
