#include "render/uBspGraphics.h"

#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/uGeometryUtils.h"
#include "geometry/uUtils.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "render/uEZLine.h"
#include "render/uEngineCommon.h"

namespace {

// The module's one anti-aliased line drawer; the engine sets colour and width before each use.
TEZLine& LineDrawer() {
  static TEZLine Drawer;
  return Drawer;
}

int RoundPixel(TReal V) { return static_cast<int>(std::llrint(V)); }

QPoint RoundPoint(const TVector& P) { return {RoundPixel(P.x()), RoundPixel(P.y())}; }

constexpr int32_t kAxisColor = 25600;      // dark green
constexpr int32_t kCutColor = 6553700;     // purple
constexpr int32_t kNormalColor = 0xFF0000;  // blue

uint64_t Mix(uint64_t Hash, uint64_t Value) {
  Hash ^= Value + 0x9E3779B97F4A7C15ULL + (Hash << 6) + (Hash >> 2);
  return Hash;
}

uint64_t RealBits(TReal V) {
  // The significand and the sign-and-exponent word of the 80-bit value; the padding is left out.
  uint64_t Low = 0;
  uint16_t High = 0;
  static_assert(sizeof(TReal) >= 10);
  std::memcpy(&Low, &V, sizeof(Low));
  std::memcpy(&High, reinterpret_cast<const char*>(&V) + 8, sizeof(High));
  return Low ^ (static_cast<uint64_t>(High) << 48);
}

// What a slab's tree is built from: the candidate planes (in Planes), the slab's layers and its
// parts in order, each with its visibility, corners and faces' outlines.
uint64_t SlabKey(uint64_t Planes, int iFrom, int iTo, const std::vector<TPart*>& Parts) {
  uint64_t H = Mix(Mix(Planes, static_cast<uint64_t>(iFrom)), static_cast<uint64_t>(iTo));
  for (const TPart* Part : Parts) {
    H = Mix(Mix(H, reinterpret_cast<uintptr_t>(Part)), Part->Visible() ? 1 : 2);
    for (const TVector& V : Part->Vertices()) H = Mix(Mix(Mix(H, RealBits(V.x())), RealBits(V.y())), RealBits(V.z()));
    for (const auto& Face : Part->Faces()) {
      H = Mix(H, Face->Vertices().size());
      for (const auto& Corner : Face->Vertices()) H = Mix(H, static_cast<uint64_t>(Corner.Index));
    }
  }
  return H;
}

uint64_t PlanesKey(const std::vector<TPlane>& Planes) {
  uint64_t H = 0x5EED;
  for (const TPlane& P : Planes)
    for (const TReal V : {P.NormVect.x(), P.NormVect.y(), P.NormVect.z(), P.NormDistance}) H = Mix(H, RealBits(V));
  return H;
}

}  // namespace

TBspGraphics::TBspGraphics() {
  Zoom = 240;
  LastScreen = TVector(0, 0, 0);
  FPaintPartCallback = [this](TPart* Part, int Flags) { PaintPart(Part, Flags); };
  FIsPlaneVisibleCallback = [this](const TPlane& Plane) { return IsPlaneVisible(Plane); };
  // Off until it pays: the inner faces' outlines are still stroked here, and measured on the
  // 40x40x40 drag frame the checks and the brush switches cost more than the fills saved.
  SetSkipInnerFaces(false);
}

TBspGraphics::~TBspGraphics() { EndCanvas(); }

void TBspGraphics::Clear() {
  FBsp3.Clear();
  FShelf.clear();
  FPartitionAxis = -1;
  FTurning = false;
  DropStillSlabs();
  TBaseGraphics::Clear();
}

// --- canvas -----------------------------------------------------------------------------

void TBspGraphics::SetBitmap(QImage* Bitmap) {
  EndCanvas();
  // The window hands over the same bitmap for every frame; its size is checked where it is used.
  if (Bitmap != FBitmap) DropStillSlabs();
  TBaseGraphics::SetBitmap(Bitmap);
}

bool TBspGraphics::HasTarget() const { return FBitmap && !FBitmap->isNull(); }

QPainter& TBspGraphics::Canvas() {
  if (!FCanvasOpen) {
    FPainter.begin(FBitmap);
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FCanvasOpen = true;
    FPenDirty = FBrushDirty = true;
  }
  if (FPenDirty) ApplyPen();
  if (FBrushDirty) ApplyBrush();
  return FPainter;
}

// The raster engine behind a QPainter on a QImage draws at once into the image's memory and
// keeps no copy of it, so the line drawer may write between its calls: opening and closing the
// painter around each anti-aliased outline cost more than the whole frame's drawing. Only a
// bitmap the drawer cannot write itself, which it draws on with a painter of its own, needs
// the canvas closed first.
QImage* TBspGraphics::PixelTarget() {
  const QImage::Format F = FBitmap->format();
  if (F != QImage::Format_RGB32 && F != QImage::Format_ARGB32 && F != QImage::Format_ARGB32_Premultiplied) EndCanvas();
  return FBitmap;
}

void TBspGraphics::FlushCanvas() { EndCanvas(); }

void TBspGraphics::EndCanvas() {
  if (FCanvasOpen) FPainter.end();
  FCanvasOpen = false;
}

void TBspGraphics::ApplyPen() {
  QPen Pen(QColor::fromRgb(ModelColorToRgb(FPenColor)));
  Pen.setWidth(FCanvasPenWidth);
  if (FPenKind == TPenKind::Dotted) Pen.setStyle(Qt::DotLine);
  FPainter.setPen(Pen);
  FPenDirty = false;
}

void TBspGraphics::ApplyBrush() {
  if (FBrushClear || FOutlineOnly)
    FPainter.setBrush(Qt::NoBrush);
  else
    FPainter.setBrush(QColor::fromRgb(ModelColorToRgb(FBrushColor)));
  FBrushDirty = false;
}

void TBspGraphics::PenColor(int32_t Color) {
  if (Color == FPenColor) return;
  FPenColor = Color;
  FPenDirty = true;
}

void TBspGraphics::BrushColor(int32_t Color) {
  if (Color == FBrushColor && !FBrushClear) return;
  FBrushColor = Color;
  FBrushClear = false;
  FBrushDirty = true;
}

void TBspGraphics::SetCanvasPenWidth(TReal Width) {
  const int W = RoundPixel(Width);
  if (W == FCanvasPenWidth) return;
  FCanvasPenWidth = W;
  FPenDirty = true;
}

// --- pen operations -----------------------------------------------------------------------

void TBspGraphics::MoveTo(const TVector& ScreenPoint) {
  if (!TGraphicsOptions::AntiAlias) FPenPos = RoundPoint(ScreenPoint);
  LastScreen = ScreenPoint;
}

void TBspGraphics::LineTo(const TVector& ScreenPoint) {
  if (!HasTarget()) {
    LastScreen = ScreenPoint;
    return;
  }
  if (TGraphicsOptions::AntiAlias) {
    TEZLine& Drawer = LineDrawer();
    Drawer.SetColor(FPenColor);
    Drawer.SetWidth(FCanvasPenWidth);
    Drawer.Line(PixelTarget(), static_cast<double>(LastScreen.x()), static_cast<double>(LastScreen.y()),
                static_cast<double>(ScreenPoint.x()), static_cast<double>(ScreenPoint.y()));
  } else {
    const QPoint To = RoundPoint(ScreenPoint);
    Canvas().drawLine(FPenPos, To);
    FPenPos = To;
  }
  LastScreen = ScreenPoint;
}

void TBspGraphics::Line3d(const TVector& From, const TVector& To) {
  MoveTo(GetPers(From + ExplodeDelta));
  LineTo(GetPers(To + ExplodeDelta));
}

void TBspGraphics::PaintMarker(const TVector& ScreenPoint) {
  if (!HasTarget()) return;
  const QPoint B = RoundPoint(ScreenPoint);
  QPainter& P = Canvas();
  const QPoint Corners[5] = {B + QPoint(-2, -2), B + QPoint(2, -2), B + QPoint(2, 2), B + QPoint(-2, 2),
                             B + QPoint(-2, -2)};
  P.drawPolyline(Corners, 5);
}

// --- polygons ------------------------------------------------------------------------------

void TBspGraphics::DrawRounded(const std::vector<TVector>& ScreenPath) {
  const int n = static_cast<int>(ScreenPath.size());
  if (n == 0 || !HasTarget()) return;
  FPoints.resize(n);
  for (int i = 0; i < n; ++i) FPoints[i] = RoundPoint(ScreenPath[i]);
  Canvas().drawPolygon(FPoints);
}

void TBspGraphics::Polygon(const std::vector<TVector>& ScreenPath) {
  if (ScreenPath.empty() || !HasTarget()) return;
  DrawRounded(ScreenPath);
  if (!TGraphicsOptions::AntiAlias) return;
  FLinePoints.clear();
  for (const TVector& V : ScreenPath) {
    FLinePoints.push_back(static_cast<double>(V.x()));
    FLinePoints.push_back(static_cast<double>(V.y()));
  }
  FLinePoints.push_back(FLinePoints[0]);
  FLinePoints.push_back(FLinePoints[1]);
  TEZLine& Drawer = LineDrawer();
  Drawer.SetColor(FPenColor);
  Drawer.SetWidth(FCanvasPenWidth);
  Drawer.PolyLine(FLinePoints, PixelTarget());
}

void TBspGraphics::Polygon3d(const std::vector<TVector>& Path) {
  FTextureScreen.resize(Path.size());
  for (size_t i = 0; i < Path.size(); ++i) FTextureScreen[i] = GetPers(Path[i] + ExplodeDelta);
  Polygon(FTextureScreen);
}

void TBspGraphics::ProjectFace(const TFace& Face) {
  const std::vector<TVector>& Points = *Face.PartVertices();
  const auto& Corners = Face.Vertices();
  FScreen.resize(Corners.size());
  for (size_t i = 0; i < Corners.size(); ++i) FScreen[i] = GetPers(Points[Corners[i].Index] + ExplodeDelta);
}

// --- faces and parts -----------------------------------------------------------------------

int32_t TBspGraphics::BlendColor(int32_t Color, int32_t Background, TReal Shade) {
  return BlendShadeColor(Color, Background, Shade);
}

void TBspGraphics::CalcExplodeDelta(const TPart& Part) { ExplodeDelta = PartExplodeOffset(Part, FExplode); }

void TBspGraphics::PaintFace(const TFace& Face) {
  if (Face.GetVertexCount() < 1) return;
  // The normal is worked out from the corners each time it is asked for: once is enough here.
  const TVector Norm = Face.GetNorm();
  if (!IsFaceVisible(Face, ExplodeDelta, Norm)) return;
  const TReal Shade = FaceShade(Norm, FLighting);
  const int32_t fc = FaceColor(Face);
  BrushColor(BlendColor(fc, BackgroungColor, Shade));
  ProjectFace(Face);
  if (Face.AllEdgesVisible() && fc != -2 && Face.TextureId < 0) {
    PenColor(EdgeColor);
    SetCanvasPenWidth(FPenWidth);
    Polygon(FScreen);
    return;
  }
  if (fc != -2) {
    PenColor(FBrushColor);
    SetCanvasPenWidth(1);
    Polygon(FScreen);
  }
  if (Face.TextureId >= 0) PaintTexture(Face, Shade);
  PenColor(EdgeColor);
  SetCanvasPenWidth(FPenWidth);
  const int n = Face.GetVertexCount();
  for (int i = 0; i < n; ++i)
    if (Face.IsEdgeVisible(i)) Line3d(Face.GetVertex(i), Face.GetVertex(i + 1));
}

void TBspGraphics::PaintTexture(const TFace& Face, TReal Shade) {
  const TVectorImage* Image = FaceVectorImage(FPuzzle, Face);
  if (!Image) return;
  SetCanvasPenWidth(1);
  const int32_t Contrast = ContrastColor(Face);
  PenColor(Contrast);
  BrushColor(BlendColor(Contrast, BackgroungColor, Shade));
  const TTextureSink Sink{
      [&](int32_t Color) { PenColor(BlendColor(Color, BackgroungColor, Shade)); },
      [&](int32_t Color) { BrushColor(BlendColor(Color, BackgroungColor, Shade)); },
      [&](const std::vector<TVector>& Path) { Polygon3d(Path); },
  };
  WalkFaceTexture(*Image, Face, Sink, FTexturePath);
}

void TBspGraphics::PaintFaceContour(const TFace& Face) {
  if (Face.GetVertexCount() < 1) return;
  FPenKind = TPenKind::Dotted;
  FBrushClear = true;
  FPenDirty = FBrushDirty = true;
  SetCanvasPenWidth(1);
  ProjectFace(Face);
  DrawRounded(FScreen);
  FPenKind = TPenKind::Solid;
  FPenDirty = true;
  // Back to a filling brush, as every later polygon expects.
  FBrushClear = false;
  FBrushDirty = true;
}

void TBspGraphics::PaintPart(TPart* Part, int Flags) {
  CalcExplodeDelta(*Part);
  if (Flags & 1) {
    PenColor(0xFF | (TUtils::RandomInt(100) << 8) | (TUtils::RandomInt(100) << 16));
    for (const auto& Face : Part->Faces()) PaintFaceContour(*Face);
  } else if (Part->Visible()) {
    const uint64_t Inner = InnerFaceMask(*Part);
    const auto& Faces = Part->Faces();
    for (size_t k = 0; k < Faces.size(); ++k) {
      if (!IsMaskedFace(Inner, k)) {
        PaintFace(*Faces[k]);
        continue;
      }
      // Its fill is covered by the neighbours, but its outline, rounded its own way, can leave
      // a pixel beside theirs: it is still stroked, so the picture stays the same.
      FOutlineOnly = FBrushDirty = true;
      PaintFace(*Faces[k]);
      FOutlineOnly = false;
      FBrushDirty = true;
    }
  }
  ExplodeDelta = TVector(0, 0, 0);
}

// --- overlays ------------------------------------------------------------------------------

void TBspGraphics::PaintRay(const TVector& VBase, const TVector& V) {
  SetCanvasPenWidth(1);
  const TVector B = GetPers(VBase);
  PaintMarker(B);
  MoveTo(B);
  LineTo(GetPers(VBase + V.Norm() * 0.1L));
}

void TBspGraphics::PaintPlane(const TPlane& Plane) { PaintRay(Plane.NormVect * Plane.NormDistance, Plane.NormVect); }

void TBspGraphics::PaintAxis(const TAxis& Axis) {
  const TVector Base = Axis.Line.BaseVector;
  const TVector Dir = Axis.Line.NormVector;
  PenColor(kAxisColor);
  SetCanvasPenWidth(10);
  Line3d(Base, Base + Dir * 0.5L);
  PenColor(kCutColor);
  SetCanvasPenWidth(1);
  for (size_t j = 0; j + 1 < Axis.Layers.size(); ++j) PaintRay(Base + Dir * Axis.Layers[j]->DistanceTo, Dir);
}

void TBspGraphics::PaintNormals(const TPuzzle& Puzzle) {
  PenColor(kNormalColor);
  std::vector<TPlane> Done;
  for (const auto& Part : Puzzle.FParts)
    for (const auto& Face : Part->Faces()) {
      const TPlane Plane = Face->GetPlane();
      const bool Seen = std::any_of(Done.begin(), Done.end(), [&](const TPlane& P) {
        return P.NormVect == Plane.NormVect && P.NormDistance == Plane.NormDistance;
      });
      if (Seen) continue;
      Done.push_back(Plane);
      PaintPlane(Plane);
    }
}

void TBspGraphics::PaintWires(const TPuzzle& Puzzle) {
  PenColor(0);
  SetCanvasPenWidth(1);
  for (const auto& Part : Puzzle.FParts) {
    CalcExplodeDelta(*Part);
    for (const auto& Face : Part->Faces()) PaintFaceContour(*Face);
  }
}

void TBspGraphics::PaintScene(TPuzzle* Puzzle) {
  EndCanvas();
  TBaseGraphics::PaintScene(Puzzle);
  if (!Puzzle || !FBitmap || FBitmap->isNull()) return;
  FPuzzle = Puzzle;
  PrepareInnerFaces(ShownPartNumbers(*Puzzle, FPartsFrom, FPartsTo));
  if (!PaintWithStillSlabs()) FBsp3.Paint(FPaintPartCallback, FIsPlaneVisibleCallback);
  if (TGraphicsOptions::ShowAxes)
    for (const auto& Axis : Puzzle->FAxes) PaintAxis(*Axis);
  if (TGraphicsOptions::ShowNormals) PaintNormals(*Puzzle);
  if (TGraphicsOptions::Wired) PaintWires(*Puzzle);
  ExplodeDelta = TVector(0, 0, 0);
  EndCanvas();
}

// --- picking -------------------------------------------------------------------------------

bool TBspGraphics::MouseIsInFace(int mx, int my, const TFace& Face) {
  if (Face.GetVertexCount() <= 2 || !IsFaceVisible(Face, ExplodeDelta)) return false;
  ProjectFace(Face);
  return ScreenPathContains(FScreen, mx, my);
}

void TBspGraphics::GetMouseParts(TPuzzle* Puzzle, int mx, int my) {
  TSelection::MousePart = nullptr;
  TSelection::MouseFace = nullptr;
  TSelection::MouseAxis = nullptr;
  TSelection::MouseAxisNo = -1;
  TSelection::MouseVertexNo = -1;
  if (!Puzzle) return;
  bool Found = false;
  TReal BestY = 0;
  // Only what is drawn can be picked: a part range shows some parts alone.
  for (const int No : ShownPartNumbers(*Puzzle, FPartsFrom, FPartsTo)) {
    const auto& Part = Puzzle->FParts[No];
    CalcExplodeDelta(*Part);
    for (const auto& Face : Part->Faces()) {
      if (!MouseIsInFace(mx, my, *Face)) continue;
      const TVector P = GetIntersectPoint(*Face, mx, my);
      if (Found && !(P.y() < BestY)) continue;
      Found = true;
      BestY = P.y();
      TSelection::MouseFace = Face.get();
      TSelection::MousePart = Part.get();
      TSelection::MousePoint = P;
    }
  }
  if (!Found) return;
  TReal BestDistance = 0;
  for (size_t i = 0; i < Puzzle->FAxes.size(); ++i) {
    const TReal Distance = PointToLineDistance(Puzzle->FAxes[i]->Line, TSelection::MousePoint);
    if (i == 0 || Distance < BestDistance) {
      BestDistance = Distance;
      TSelection::MouseAxis = Puzzle->FAxes[i].get();
      TSelection::MouseAxisNo = static_cast<int32_t>(i);
    }
  }
  const TFace& Face = *TSelection::MouseFace;
  for (int i = 0; i < Face.GetVertexCount(); ++i) {
    const TReal Distance = (TSelection::MousePoint - Face.GetVertex(i)).GetAbs();
    if (i == 0 || Distance < BestDistance) {
      BestDistance = Distance;
      TSelection::MouseVertexNo = Face.GetVertexIndex(i);
    }
  }
}

void TBspGraphics::Select(TPuzzle* Puzzle, int mx, int my) {
  GetMouseParts(Puzzle, mx, my);
  TSelection::Select();
}

// --- partition -----------------------------------------------------------------------------

void TBspGraphics::CalcPartitioning(int AxisNo) {
  // A turn keeps every part within its slab, so the slabs of the last partition that no turn
  // moved and whose parts are the same, corner for corner, already have the tree a new build
  // would give; the keys say which.
  std::vector<TBsp3Slab> Kept;
  if (FKeepPartition && AxisNo == FPartitionAxis)
    Kept = FBsp3.TakeSlabs();
  else if (FKeepPartition)
    SwapShelved(AxisNo, Kept);
  FBsp3.Clear();
  FPartitionAxis = -1;
  if (!FPuzzle) return;
  const std::vector<int> ShownNo = ShownPartNumbers(*FPuzzle, FPartsFrom, FPartsTo);
  std::vector<TPart*> Shown;
  for (int i : ShownNo) Shown.push_back(FPuzzle->FParts[i].get());
  std::vector<TPlane> Planes;
  for (const auto& Axis : FPuzzle->FAxes)
    for (size_t j = 0; j + 1 < Axis->Layers.size(); ++j) Planes.push_back(Axis->GetLayerPlaneTo(static_cast<int32_t>(j)));

  if (AxisNo < 0 || AxisNo >= static_cast<int>(FPuzzle->FAxes.size())) {
    // No slabs to keep apart: one tree, the face planes added by the forced split.
    FBsp3.Root()->SplitByPlanes(Planes, Shown, true);
    return;
  }

  const TAxis& Axis = *FPuzzle->FAxes[AxisNo];
  const int LayerCount = static_cast<int>(Axis.Layers.size());
  std::vector<TPartPosition> Positions;
  Positions.reserve(Shown.size());
  std::vector<bool> Blocked(LayerCount > 0 ? LayerCount : 1, false);
  for (int PartNo : ShownNo) {
    const TPartPosition Pos = FPuzzle->GetPartPosition(AxisNo, PartNo);
    Positions.push_back(Pos);
    for (int k = std::max(Pos.iFrom, 0); k <= Pos.iTo - 1 && k < LayerCount; ++k) Blocked[k] = true;
  }

  const uint64_t PlanesHash = Mix(PlanesKey(Planes), static_cast<uint64_t>(AxisNo));
  size_t NextKept = 0;
  int LastStart = 0;
  std::vector<TPart*> Slab;
  for (int i = 0; i < LayerCount; ++i) {
    if (i < LayerCount - 1 && Blocked[i]) continue;
    Slab.clear();
    for (size_t k = 0; k < Shown.size(); ++k)
      if (Positions[k].iFrom >= LastStart && Positions[k].iTo <= i) Slab.push_back(Shown[k]);
    const uint64_t Key = SlabKey(PlanesHash, LastStart, i, Slab);
    std::unique_ptr<TBsp> Tree;
    while (NextKept < Kept.size() && Kept[NextKept].iFrom < LastStart) ++NextKept;
    if (NextKept < Kept.size()) {
      TBsp3Slab& Old = Kept[NextKept];
      if (Old.Tree && !Old.Moved && Old.iFrom == LastStart && Old.iTo == i && Old.Key == Key && Old.Parts == Slab)
        Tree = std::move(Old.Tree);
    }
    if (!Tree) {
      Tree = std::make_unique<TBsp>();
      Tree->SplitByPlanes(Planes, Slab, true);
      ++FSlabTreesBuilt;
    }
    FBsp3.AddLayers(Axis.GetLayerPlaneFrom(LastStart), LastStart, i, Slab, std::move(Tree), Key);
    LastStart = i + 1;
  }
  FPartitionAxis = AxisNo;
}

void TBspGraphics::TransLayers(const T4x4Matrix& Mat, const TLayerFlags& Layers) {
  FBsp3.TransLayers(Mat, Layers);
  if (FTurning && Layers != FTurningLayers) {
    FTurningLayers = Layers;
    DropStillSlabs();
  }
}

void TBspGraphics::ReCalc() {
  TBaseGraphics::ReCalc();
  FShelf.clear();
  FPartitionAxis = -1;
  CalcPartitioning(0);
  FTurning = false;
  DropStillSlabs();
}

void TBspGraphics::OnAfterPuzzleLoad() {
  TBaseGraphics::OnAfterPuzzleLoad();
  // Another puzzle: nothing of the last partition is kept, whatever the keys say.
  FShelf.clear();
  FPartitionAxis = -1;
  CalcPartitioning(0);
  FTurning = false;
  DropStillSlabs();
}

void TBspGraphics::OnPuzzleTrans(const T4x4Matrix& Mat) {
  FBsp3.Trans(Mat);
  // The shelved partitions were not moved with the view: their keys would refuse them anyway.
  FShelf.clear();
  // Views turned frame after frame would draw the images again each time for nothing: the next
  // turn of layers, or a press, says again which slabs turn.
  FTurningLayers.clear();
  DropStillSlabs();
}

void TBspGraphics::BeginTurn(int AxisNo) {
  TBaseGraphics::OnBeforePuzzleTurn(AxisNo);
  CalcPartitioning(AxisNo);
  // Without a partition along an axis there are no slabs for the images to be made of; and an
  // engine that builds every partition afresh starts every turn afresh.
  if (FPartitionAxis < 0 || !FKeepPartition) {
    FTurningLayers.clear();
    DropStillSlabs();
  }
  FTurning = FPartitionAxis >= 0;
  FHasErrorLeaf = FBsp3.Root()->HasErrorLeaf();
}

// The images of the last turn of this axis, or of one prepared by a press, stay: each frame's
// plan and key show whether they still hold, and the first move of other layers draws them again.
void TBspGraphics::OnBeforePuzzleTurn(int AxisNo) {
  BeginTurn(AxisNo);
  TUtils::Log("***" + std::to_string(AxisNo));
}

void TBspGraphics::PrepareTurn(int AxisNo, const TLayerFlags& Layers) {
  if (!FPuzzle || !HasTarget() || AxisNo < 0 || AxisNo >= static_cast<int>(FPuzzle->FAxes.size())) return;
  BeginTurn(AxisNo);
  if (FTurningLayers != Layers) {
    FTurningLayers = Layers;
    DropStillSlabs();
  }
  EndCanvas();
  PrepareInnerFaces(ShownPartNumbers(*FPuzzle, FPartsFrom, FPartsTo));
  UpdateStillSlabs();
  EndCanvas();
}

void TBspGraphics::SwapShelved(int AxisNo, std::vector<TBsp3Slab>& Kept) {
  // A cube has three axes; a few more cover the likely choices of a press on bigger puzzles.
  constexpr size_t kShelfSize = 4;
  auto Found = std::find_if(FShelf.begin(), FShelf.end(), [&](const TShelvedTurn& T) { return T.AxisNo == AxisNo; });
  TShelvedTurn Taken;
  if (Found != FShelf.end()) {
    Taken = std::move(*Found);
    FShelf.erase(Found);
  }
  if (FPartitionAxis >= 0) {
    TShelvedTurn Put{FPartitionAxis, FBsp3.TakeSlabs(), std::move(FTurningLayers), std::move(FStillRuns),
                     std::move(FStillPlan), FStillKey};
    FShelf.insert(FShelf.begin(), std::move(Put));
    if (FShelf.size() > kShelfSize) FShelf.pop_back();
  }
  Kept = std::move(Taken.Slabs);
  FTurningLayers = std::move(Taken.TurningLayers);
  FStillRuns = std::move(Taken.Runs);
  FStillPlan = std::move(Taken.Plan);
  FStillKey = Taken.Key;
}

// --- still slabs ---------------------------------------------------------------------------

void TBspGraphics::DropStillSlabs() {
  FStillRuns.clear();
  FStillPlan.clear();
  FStillKey = 0;
}

uint64_t TBspGraphics::StillSlabsKey(const std::vector<int>& Order, const std::vector<bool>& Moving) const {
  uint64_t H = 0x51ED;
  for (const TReal V : {Zoom, d}) H = Mix(H, RealBits(V));
  for (const int64_t V : {int64_t{FWidth}, int64_t{FHeight}, int64_t{FLighting}, int64_t{FPenWidth},
                          int64_t{FExplode}, int64_t{FPartsFrom}, int64_t{FPartsTo}, int64_t{BodyColor},
                          int64_t{EdgeColor}, int64_t{BackgroungColor}, int64_t{SkipInnerFaces()}})
    H = Mix(H, static_cast<uint64_t>(V));
  for (const int k : Order) H = Mix(H, static_cast<uint64_t>(k));
  // Images may outlive the partition they were drawn from (a prepared or a repeated turn): the
  // slabs' layers and the keys of their trees (equal keys, equal trees) say the drawing is the same.
  H = Mix(H, static_cast<uint64_t>(FPartitionAxis));
  const auto& Items = FBsp3.Items();
  for (size_t k = 0; k < Items.size(); ++k) {
    if (Moving[k]) continue;
    H = Mix(Mix(Mix(H, static_cast<uint64_t>(Items[k]->iFrom)), static_cast<uint64_t>(Items[k]->iTo)), Items[k]->Key);
    for (const TPart* Part : Items[k]->Parts) {
      H = Mix(H, Part->Visible() ? 1 : 2);
      H = Mix(H, InnerFaceMask(*Part));
      for (const TVector& V : Part->Vertices()) H = Mix(Mix(Mix(H, RealBits(V.x())), RealBits(V.y())), RealBits(V.z()));
      for (const auto& Face : Part->Faces()) {
        H = Mix(H, static_cast<uint64_t>(static_cast<uint32_t>(FaceColor(*Face))));
        H = Mix(H, static_cast<uint64_t>(static_cast<int64_t>(Face->TextureId)));
      }
    }
  }
  return H;
}

// During a turn only the turning slabs move. The slabs between them keep their pixels, so each
// run of still slabs (in drawing order) is drawn once into a transparent image, and a frame is the
// background, those images and the turning slabs, in the order the partition gives. Filled and
// outlined without anti-aliasing, every pixel a run touches is opaque and the rest is left clear,
// so laying an image over the frame gives exactly the pixels drawing its slabs there would.
bool TBspGraphics::UpdateStillSlabs() {
  if (!FCacheStillSlabs || !FTurning || FTurningLayers.empty() || FHasErrorLeaf || TGraphicsOptions::AntiAlias)
    return false;
  const QImage::Format Format = FBitmap->format();
  if (Format != QImage::Format_RGB32 && Format != QImage::Format_ARGB32_Premultiplied) return false;
  std::vector<int> Order;
  if (!FBsp3.SlabOrder(FIsPlaneVisibleCallback, Order)) return false;
  const auto& Items = FBsp3.Items();
  std::vector<bool> Moving(Items.size(), false);
  bool AnyMoving = false, AnyStill = false;
  for (size_t k = 0; k < Items.size(); ++k) {
    const int From = Items[k]->iFrom;
    Moving[k] = From >= 0 && From < static_cast<int>(FTurningLayers.size()) && FTurningLayers[From];
    (Moving[k] ? AnyMoving : AnyStill) = true;
  }
  if (!AnyMoving || !AnyStill) return false;

  std::vector<int> Plan;
  for (const int k : Order) Plan.push_back(Moving[k] ? -1 - k : k);
  const uint64_t Key = StillSlabsKey(Order, Moving);
  if (Plan != FStillPlan || Key != FStillKey || FStillRuns.empty() || FStillRuns.front().Image.size() != FBitmap->size()) {
    FStillRuns.clear();
    for (size_t i = 0; i < Plan.size(); ++i) {
      if (Plan[i] < 0) continue;
      if (i == 0 || Plan[i - 1] < 0) FStillRuns.emplace_back();
      FStillRuns.back().Slabs.push_back(Plan[i]);
    }
    EndCanvas();
    QImage* Frame = FBitmap;
    for (TStillRun& Run : FStillRuns) {
      Run.Image = QImage(Frame->size(), QImage::Format_ARGB32_Premultiplied);
      Run.Image.fill(Qt::transparent);
      FBitmap = &Run.Image;
      for (const int k : Run.Slabs) Items[k]->Bsp->Paint(FPaintPartCallback, FIsPlaneVisibleCallback);
      EndCanvas();
    }
    FBitmap = Frame;
    FStillPlan = std::move(Plan);
    FStillKey = Key;
    ++FStillSlabDraws;
  }
  return true;
}

bool TBspGraphics::PaintWithStillSlabs() {
  if (!UpdateStillSlabs()) return false;
  const auto& Items = FBsp3.Items();
  size_t Run = 0;
  for (size_t i = 0; i < FStillPlan.size(); ++i) {
    if (FStillPlan[i] < 0) {
      Items[-1 - FStillPlan[i]]->Bsp->Paint(FPaintPartCallback, FIsPlaneVisibleCallback);
    } else if (i == 0 || FStillPlan[i - 1] < 0) {
      Canvas().drawImage(0, 0, FStillRuns[Run++].Image);
    }
  }
  return true;
}
