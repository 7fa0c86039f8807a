#include "render/uOpenGlGraphics.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "geometry/uUtils.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "render/uEngineCommon.h"
#include "render/uEnginePicking.h"
#include "render/uGlContext.h"

namespace {

constexpr int32_t kAxisColor = 6579200;  // teal
constexpr int32_t kCutColor = 6553700;   // purple

// Points near the viewer's plane project to huge or infinite values; clamped, they stay far
// outside any bitmap and convert to int safely.
int RoundPixel(TReal V) {
  if (std::isnan(V)) return 0;
  return static_cast<int>(std::llrint(std::clamp(V, -1e7L, 1e7L)));
}

QPoint RoundPoint(const TVector& P) { return {RoundPixel(P.x()), RoundPixel(P.y())}; }

void GlColor(int32_t Color) {
  glColor3ub(static_cast<GLubyte>(Color & 0xFF), static_cast<GLubyte>((Color >> 8) & 0xFF),
             static_cast<GLubyte>((Color >> 16) & 0xFF));
}

void GlVertex(const TVector& V) {
  glVertex3d(static_cast<double>(V.x()), static_cast<double>(V.y()), static_cast<double>(V.z()));
}

// Radius of the smallest origin-centred ball holding the shown parts where they are drawn.
TReal ShownRadius(const TPuzzle& Puzzle, const std::vector<int>& Shown, int Explode) {
  TReal R = 0;
  for (int i : Shown) {
    const TPart& Part = *Puzzle.FParts[i];
    const TVector Offset = PartExplodeOffset(Part, Explode);
    for (const TVector& V : Part.Vertices()) R = std::max(R, (V + Offset).GetAbs());
  }
  return R;
}

}  // namespace

TOpenGlGraphics::TOpenGlGraphics() : FContext(std::make_unique<TGlContext>()) {
  Zoom = 240;
  LastScreen = TVector(0, 0, 0);
  FPen.setWidth(1);
}

TOpenGlGraphics::~TOpenGlGraphics() { EndCanvas(); }

// --- canvas --------------------------------------------------------------------------------

void TOpenGlGraphics::SetBitmap(QImage* Bitmap) {
  EndCanvas();
  TBaseGraphics::SetBitmap(Bitmap);
}

QPainter& TOpenGlGraphics::Canvas() {
  if (!FCanvasOpen) {
    FPainter.begin(FBitmap);
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FCanvasOpen = true;
  }
  FPainter.setPen(FPen);
  FPainter.setBrush(FBrush);
  return FPainter;
}

void TOpenGlGraphics::EndCanvas() {
  if (FCanvasOpen) FPainter.end();
  FCanvasOpen = false;
}

void TOpenGlGraphics::PenColor(int32_t Color) { FPen.setColor(QColor::fromRgb(ModelColorToRgb(Color))); }

void TOpenGlGraphics::BrushColor(int32_t Color) { FBrush = QBrush(QColor::fromRgb(ModelColorToRgb(Color))); }

void TOpenGlGraphics::SetCanvasPenWidth(int Width) { FPen.setWidth(Width); }

void TOpenGlGraphics::MoveTo(const TVector& ScreenPoint) {
  FPenPos = RoundPoint(ScreenPoint);
  LastScreen = ScreenPoint;
}

void TOpenGlGraphics::LineTo(const TVector& ScreenPoint) {
  const QPoint To = RoundPoint(ScreenPoint);
  if (HasTarget()) Canvas().drawLine(FPenPos, To);
  FPenPos = To;
  LastScreen = ScreenPoint;
}

void TOpenGlGraphics::Line3d(const TVector& From, const TVector& To) {
  MoveTo(GetPers(From + ExplodeDelta));
  LineTo(GetPers(To + ExplodeDelta));
}

void TOpenGlGraphics::Polygon(const std::vector<TVector>& ScreenPath) {
  if (ScreenPath.empty() || !HasTarget()) return;
  FPoints.resize(static_cast<int>(ScreenPath.size()));
  for (size_t i = 0; i < ScreenPath.size(); ++i) FPoints[static_cast<int>(i)] = RoundPoint(ScreenPath[i]);
  Canvas().drawPolygon(FPoints);
}

void TOpenGlGraphics::Polygon3d(const std::vector<TVector>& Path) {
  if (!FInFrame || Path.empty()) return;
  glBegin(GL_POLYGON);
  for (const TVector& V : Path) GlVertex(V);
  glEnd();
}

// --- the OpenGL frame ----------------------------------------------------------------------

void TOpenGlGraphics::DrawBackground() {
  if (!FInFrame) {
    TBaseGraphics::DrawBackground();
    return;
  }
  const int32_t C = BackgroungColor;
  glClearColor((C & 0xFF) / 255.0f, ((C >> 8) & 0xFF) / 255.0f, ((C >> 16) & 0xFF) / 255.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool TOpenGlGraphics::BeginFrame() {
  if (FContext->Begin(FBitmap->width(), FBitmap->height())) return true;
  if (!FFailureLogged)
    TUtils::LogWarning("OpenGL engine: " + FContext->Error() + "; only the background is painted");
  FFailureLogged = true;
  return false;
}

double TOpenGlGraphics::VerticalFieldOfView() const {
  const TReal HalfView = std::atan(FHeight / 2.0L / (Zoom * d));
  return static_cast<double>(2 * HalfView * 180 / kPi);
}

// The perspective of GetPers: the camera at (0, -d, 0) looking along +Y with Z up, and
// tan(half the vertical field of view) = (FHeight / 2) / (Zoom * d). The depth range holds the
// shown parts wherever the view has turned them, so none is cut off by the near or far plane.
void TOpenGlGraphics::SetUpView(const TPuzzle& Puzzle, const std::vector<int>& Shown) {
  // The drawing area is the top left of the bitmap; GL counts rows from the bottom.
  glViewport(0, FBitmap->height() - FHeight, FWidth, FHeight);
  const double Distance = static_cast<double>(d);
  const double Radius = static_cast<double>(ShownRadius(Puzzle, Shown, FExplode));
  const double Margin = 0.01 * Radius + 0.01;
  const double Near = std::max(Distance - Radius - Margin, Distance * 1e-3);
  const double Far = std::max(Distance + Radius + Margin, Near * 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(VerticalFieldOfView(), static_cast<double>(FWidth) / FHeight, Near, Far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetUpLighting();
  gluLookAt(0, -Distance, 0, 0, 0, 0, 0, 0, 1);
}

// Called while the model-view is the identity, so light 0 shines from the viewer. The ambient
// share 1 - L and the diffuse share L (L the lighting strength over ten) give a face turned to
// the viewer its own colour and dim the others by the cosine, as the painter engine shades them
// (that engine also blends towards the background, which GL lighting cannot, so the two differ
// slightly on slanted faces).
void TOpenGlGraphics::SetUpLighting() {
  const float L = std::clamp(FLighting, 0, 10) / 10.0f;
  const GLfloat Ambient[] = {1 - L, 1 - L, 1 - L, 1};
  const GLfloat Diffuse[] = {L, L, L, 1};
  const GLfloat None[] = {0, 0, 0, 1};
  const GLfloat TowardsViewer[] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, TowardsViewer);
  glLightfv(GL_LIGHT0, GL_AMBIENT, None);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, Diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, None);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, Ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}

// Faces that turn away from the viewer are skipped by the same test the other engines use
// (GL's culling agrees, the winding giving the normal). All faces go in one batch of triangle
// fans, which for the convex faces of a puzzle fill exactly what one polygon each would; fills
// are pushed back a little so the edges drawn in their plane afterwards win the depth test.
void TOpenGlGraphics::FillPass(const TPuzzle& Puzzle, const std::vector<int>& Shown) {
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
  glDepthFunc(GL_LESS);
  if (FUseScene && FScene.Available()) {
    FCornerList.clear();
    for (size_t s = 0; s < Shown.size(); ++s) {
      const TPart& Part = *Puzzle.FParts[Shown[s]];
      CalcExplodeDelta(Part);
      const uint64_t Inner = InnerFaceMask(Part);
      for (size_t f = 0; f < Part.Faces().size(); ++f) {
        const auto& Face = Part.Faces()[f];
        const int n = Face->GetVertexCount();
        if (FaceColor(*Face) == -2 || n < 3 || IsMaskedFace(Inner, f) || !IsFaceVisible(*Face, ExplodeDelta)) continue;
        const uint32_t First = FScene.FillFirst(s, f);
        for (uint32_t k = 0; k < 3 * static_cast<uint32_t>(n - 2); ++k) FCornerList.push_back(First + k);
      }
      ExplodeDelta = TVector(0, 0, 0);
    }
    FScene.DrawFills(FCornerList);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return;
  }
  glBegin(GL_TRIANGLES);
  for (int i : Shown) {
    const TPart& Part = *Puzzle.FParts[i];
    CalcExplodeDelta(Part);
    const uint64_t Inner = InnerFaceMask(Part);
    for (size_t f = 0; f < Part.Faces().size(); ++f) {
      const auto& Face = Part.Faces()[f];
      const int32_t Color = FaceColor(*Face);
      const int n = Face->GetVertexCount();
      if (Color == -2 || n < 3 || IsMaskedFace(Inner, f) || !IsFaceVisible(*Face, ExplodeDelta)) continue;
      GlColor(Color);
      const TVector N = Face->GetNorm();
      glNormal3d(static_cast<double>(N.x()), static_cast<double>(N.y()), static_cast<double>(N.z()));
      const TVector First = Face->GetVertex(0) + ExplodeDelta;
      for (int k = 1; k + 1 < n; ++k) {
        GlVertex(First);
        GlVertex(Face->GetVertex(k) + ExplodeDelta);
        GlVertex(Face->GetVertex(k + 1) + ExplodeDelta);
      }
    }
    ExplodeDelta = TVector(0, 0, 0);
  }
  glEnd();
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// The visible edges of the faces turned to the viewer, all in one batch of lines.
void TOpenGlGraphics::EdgePass(const TPuzzle& Puzzle, const std::vector<int>& Shown) {
  glDisable(GL_LIGHTING);
  glDepthFunc(GL_LEQUAL);
  glLineWidth(static_cast<float>(FPenWidth + 1));
  GlColor(EdgeColor);
  if (FUseScene && FScene.Available()) {
    FCornerList.clear();
    for (size_t s = 0; s < Shown.size(); ++s) {
      const TPart& Part = *Puzzle.FParts[Shown[s]];
      CalcExplodeDelta(Part);
      for (size_t f = 0; f < Part.Faces().size(); ++f) {
        const auto& Face = Part.Faces()[f];
        const int n = Face->GetVertexCount();
        if (n < 2 || !IsFaceVisible(*Face, ExplodeDelta)) continue;
        const uint32_t First = FScene.EdgeFirst(s, f);
        for (int k = 0; k < n; ++k)
          if (Face->IsEdgeVisible(k)) {
            FCornerList.push_back(First + 2 * static_cast<uint32_t>(k));
            FCornerList.push_back(First + 2 * static_cast<uint32_t>(k) + 1);
          }
      }
      ExplodeDelta = TVector(0, 0, 0);
    }
    FScene.DrawEdges(FCornerList);
    glDepthFunc(GL_LESS);
    glEnable(GL_LIGHTING);
    return;
  }
  glBegin(GL_LINES);
  for (int i : Shown) {
    const TPart& Part = *Puzzle.FParts[i];
    CalcExplodeDelta(Part);
    for (const auto& Face : Part.Faces()) {
      const int n = Face->GetVertexCount();
      if (n < 2 || !IsFaceVisible(*Face, ExplodeDelta)) continue;
      for (int k = 0; k < n; ++k)
        if (Face->IsEdgeVisible(k)) {
          GlVertex(Face->GetVertex(k) + ExplodeDelta);
          GlVertex(Face->GetVertex(k + 1) + ExplodeDelta);
        }
    }
    ExplodeDelta = TVector(0, 0, 0);
  }
  glEnd();
  glDepthFunc(GL_LESS);
  glEnable(GL_LIGHTING);
}

void TOpenGlGraphics::PaintScene(TPuzzle* Puzzle) {
  EndCanvas();
  FDrewWithOpenGl = false;
  if (!HasTarget()) return;
  if (!Puzzle || !BeginFrame()) {
    TBaseGraphics::DrawBackground();
    return;
  }
  FPuzzle = Puzzle;
  FInFrame = true;
  DrawBackground();
  if (FWidth > 0 && FHeight > 0) {
    const std::vector<int> Shown = ShownPartNumbers(*Puzzle, FPartsFrom, FPartsTo);
    PrepareInnerFaces(Shown);
    SetUpView(*Puzzle, Shown);
    if (FUseScene && FScene.Available())
      FScene.Update(
          *Puzzle, Shown, [this](const TPart& Part) { return PartExplodeOffset(Part, FExplode); },
          [this](const TFace& Face) { return FaceColor(Face); });
    FillPass(*Puzzle, Shown);
    EdgePass(*Puzzle, Shown);
  }
  FContext->ReadInto(*FBitmap);
  FInFrame = false;
  FDrewWithOpenGl = true;
  if (TGraphicsOptions::ShowAxes)
    for (const auto& Axis : Puzzle->FAxes) PaintAxis(*Axis);
  if (TGraphicsOptions::Wired) PaintWires(*Puzzle);
  ExplodeDelta = TVector(0, 0, 0);
  EndCanvas();
}

// --- overlays ------------------------------------------------------------------------------

void TOpenGlGraphics::PaintRay(const TVector& VBase, const TVector& V) {
  SetCanvasPenWidth(1);
  const TVector B = GetPers(VBase);
  const QPoint P = RoundPoint(B);
  if (HasTarget()) {
    const QPoint Corners[5] = {P + QPoint(-2, -2), P + QPoint(2, -2), P + QPoint(2, 2), P + QPoint(-2, 2),
                               P + QPoint(-2, -2)};
    Canvas().drawPolyline(Corners, 5);
  }
  MoveTo(B);
  LineTo(GetPers(VBase + V.Norm() * 0.1L));
}

void TOpenGlGraphics::PaintPlane(const TPlane& Plane) { PaintRay(Plane.NormVect * Plane.NormDistance, Plane.NormVect); }

void TOpenGlGraphics::PaintAxis(const TAxis& Axis) {
  const TVector Base = Axis.Line.BaseVector;
  const TVector Dir = Axis.Line.NormVector;
  PenColor(kAxisColor);
  SetCanvasPenWidth(10);
  Line3d(Base, Base + Dir * 0.5L);
  PenColor(kCutColor);
  SetCanvasPenWidth(1);
  for (size_t j = 0; j + 1 < Axis.Layers.size(); ++j) PaintRay(Base + Dir * Axis.Layers[j]->DistanceTo, Dir);
}

// Every edge of every face, hidden parts included, dotted over the picture at the exploded place.
void TOpenGlGraphics::PaintWires(const TPuzzle& Puzzle) {
  PenColor(0);
  SetCanvasPenWidth(1);
  FPen.setStyle(Qt::DotLine);
  for (const auto& Part : Puzzle.FParts) {
    CalcExplodeDelta(*Part);
    for (const auto& Face : Part->Faces()) {
      const int n = Face->GetVertexCount();
      for (int k = 0; k < n; ++k) Line3d(Face->GetVertex(k), Face->GetVertex(k + 1));
    }
  }
  ExplodeDelta = TVector(0, 0, 0);
  FPen.setStyle(Qt::SolidLine);
}

// --- picking -------------------------------------------------------------------------------

void TOpenGlGraphics::CalcExplodeDelta(const TPart& Part) { ExplodeDelta = PartExplodeOffset(Part, FExplode); }

bool TOpenGlGraphics::MouseIsInFace(int mx, int my, const TFace& Face) {
  return FaceContainsScreenPoint(*this, Face, ExplodeDelta, mx, my, FScreen);
}

// Each part is tested where it is drawn (its explode offset), and the point hit is kept as the
// mouse point: the drag that follows chooses between tied axes by it.
void TOpenGlGraphics::GetMouseParts(TPuzzle* Puzzle, int mx, int my) {
  TSelection::MousePart = nullptr;
  TSelection::MouseFace = nullptr;
  TSelection::MouseAxis = nullptr;
  TSelection::MouseAxisNo = -1;
  TSelection::MouseVertexNo = -1;
  if (!Puzzle) return;
  const TFaceHit Hit = PickNearestFace(*this, *Puzzle, mx, my);
  if (!Hit.Face) return;
  TSelection::MousePart = Hit.Part;
  TSelection::MouseFace = Hit.Face;
  TSelection::MousePoint = Hit.Point;
  const int AxisNo = NearestAxisNo(*Puzzle, Hit.Point);
  if (AxisNo < 0) return;
  TSelection::MouseAxis = Puzzle->FAxes[AxisNo].get();
  TSelection::MouseAxisNo = AxisNo;
}

void TOpenGlGraphics::Select(TPuzzle* Puzzle, int mx, int my) {
  GetMouseParts(Puzzle, mx, my);
  TSelection::Select();
}
