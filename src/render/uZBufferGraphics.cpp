#include "render/uZBufferGraphics.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/uVectorImage.h"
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

// Every byte 127: the depth a cleared buffer reads everywhere ("far").
constexpr int32_t kFarDepth = 0x7F7F7F7F;
constexpr int kDepthScale = 1000;
// Projections near the viewer's plane run off to huge values; clamping keeps the integer
// arithmetic of the walks exact while leaving such points far outside any bitmap.
constexpr double kCoordLimit = 1e8;
constexpr double kDepthLimit = 2.0e9;

constexpr int32_t kAxisColor = 25800;
constexpr int32_t kTurningAxisColor = 25750;
constexpr int32_t kCutColor = 6553700;  // purple

double DepthUnits(TReal z) { return std::clamp(static_cast<double>(z) * kDepthScale, -kDepthLimit, kDepthLimit); }

// Half away from zero: depths only meet exact halves by accident, and this stays inline in the
// pixel loops.
int32_t RoundDepth(double Depth) { return static_cast<int32_t>(Depth >= 0 ? Depth + 0.5 : Depth - 0.5); }

// Edges and texture drawings lie on the faces they belong to, whose fills reach the same pixels
// by another linear interpolation of the depth and another rounding (a neighbour in the same
// plane even fills over a shared edge before drawing it again). With the plain test they break
// up into dots, worst on faces seen at a grazing angle. So a line passes within half a percent
// of its distance (a few hundredths of a unit), and a texture's fill, whose interpolation runs
// between other corners than its face's, within two percent.
int32_t LineDepthTolerance(int32_t Depth) { return std::max(2, std::abs(Depth) / 200); }
int32_t TextureDepthTolerance(int32_t Depth) { return std::max(2, std::abs(Depth) / 50); }

long RoundCoord(TReal v) { return std::lrint(std::clamp(static_cast<double>(v), -kCoordLimit, kCoordLimit)); }

bool IsFinitePoint(const TVector& P) { return std::isfinite(P.x()) && std::isfinite(P.y()) && std::isfinite(P.z()); }

// Liang-Barsky: narrows [t0, t1] of p + t * d to the part inside Lo..Hi on one coordinate.
bool ClipCoordinate(double p, double d, double Lo, double Hi, double& t0, double& t1) {
  if (d == 0) return p >= Lo && p <= Hi;
  double a = (Lo - p) / d, b = (Hi - p) / d;
  if (a > b) std::swap(a, b);
  t0 = std::max(t0, a);
  t1 = std::min(t1, b);
  return t0 <= t1;
}

}  // namespace

TZBufferGraphics::TZBufferGraphics() {
  Zoom = 240;
  LastScreenPoint = TVector(0, 0, 0);
}

TZBufferGraphics::~TZBufferGraphics() = default;

void TZBufferGraphics::Resize(int Width, int Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  TBaseGraphics::Resize(Width, Height);
  FScanRows.assign(Height, TScanRow{});
  FDepth.assign(static_cast<size_t>(Width) * Height, kFarDepth);
  PrepareTarget();
}

void TZBufferGraphics::SetBitmap(QImage* Bitmap) {
  FAttached = false;
  if (Bitmap && !Bitmap->isNull()) {
    FQuickPixels.Attach(Bitmap);
    FAttached = true;
  }
  TBaseGraphics::SetBitmap(Bitmap);
  PrepareTarget();
}

bool TZBufferGraphics::PrepareTarget() {
  FClipWidth = FClipHeight = 0;
  if (!FAttached || !FBitmap || FBitmap->isNull()) return false;
  if (FBitmap->constBits() != FQuickPixels.Start() || FBitmap->width() != FQuickPixels.Width() ||
      FBitmap->height() != FQuickPixels.Height() || FBitmap->bytesPerLine() != FQuickPixels.Delta())
    FQuickPixels.Attach(FBitmap);
  FClipWidth = std::min(FWidth, FQuickPixels.Width());
  FClipHeight = std::min(FHeight, FQuickPixels.Height());
  return FClipWidth > 0 && FClipHeight > 0;
}

// --- scene -------------------------------------------------------------------------------

void TZBufferGraphics::PaintScene(TPuzzle* Puzzle) {
  TBaseGraphics::PaintScene(Puzzle);
  // The background fill may have given the bitmap memory of its own: attach to that.
  if (!Puzzle || !PrepareTarget()) return;
  FPuzzle = Puzzle;
  std::memset(FDepth.data(), 0x7F, FDepth.size() * sizeof(int32_t));
  const std::vector<int> Shown = ShownPartNumbers(*Puzzle, FPartsFrom, FPartsTo);
  PrepareInnerFaces(Shown);
  // Body faces first: a sticker painted later wins the tie with a body face in its plane.
  for (int i : Shown) {
    const TPart& Part = *Puzzle->FParts[i];
    ExplodeDelta = PartExplodeOffset(Part, FExplode);
    const uint64_t Inner = InnerFaceMask(Part);
    const auto& Faces = Part.Faces();
    for (size_t k = 0; k < Faces.size(); ++k)
      if (!Faces[k]->IsColored() && Faces[k]->TextureId < 0) PaintFace(*Faces[k], IsMaskedFace(Inner, k));
  }
  for (int i : Shown) {
    const TPart& Part = *Puzzle->FParts[i];
    ExplodeDelta = PartExplodeOffset(Part, FExplode);
    const uint64_t Inner = InnerFaceMask(Part);
    const auto& Faces = Part.Faces();
    for (size_t k = 0; k < Faces.size(); ++k)
      if (Faces[k]->Color != -1 || Faces[k]->TextureId >= 0) PaintFace(*Faces[k], IsMaskedFace(Inner, k));
  }
  ExplodeDelta = TVector(0, 0, 0);
  if (TGraphicsOptions::ShowAxes)
    for (const auto& Axis : Puzzle->FAxes) PaintAxis(*Axis);
  if (TGraphicsOptions::Wired) {
    PenColor(0);
    SetLineWidth(1);
    // Each part at its exploded place, so the outlines lie on the faces drawn.
    for (const auto& Part : Puzzle->FParts) {
      ExplodeDelta = PartExplodeOffset(*Part, FExplode);
      for (const auto& Face : Part->Faces()) PaintFaceContour(*Face);
    }
    ExplodeDelta = TVector(0, 0, 0);
  }
}

void TZBufferGraphics::PaintPart(TPart* Part, int Flags) {
  ExplodeDelta = PartExplodeOffset(*Part, FExplode);
  if (Flags & 1) {
    PenColor(0xFF | (TUtils::RandomInt(100) << 8) | (TUtils::RandomInt(100) << 16));
    for (const auto& Face : Part->Faces()) PaintFaceContour(*Face);
  } else if (Part->Visible()) {
    for (const auto& Face : Part->Faces()) PaintFace(*Face);
  }
  ExplodeDelta = TVector(0, 0, 0);
}

void TZBufferGraphics::ProjectFace(const TFace& Face) {
  const std::vector<TVector>& Points = *Face.PartVertices();
  const auto& Corners = Face.Vertices();
  FScreen.resize(Corners.size());
  for (size_t i = 0; i < Corners.size(); ++i) FScreen[i] = GetPers(Points[Corners[i].Index] + ExplodeDelta);
}

void TZBufferGraphics::PaintFace(const TFace& Face, bool Inner) {
  if (Face.GetVertexCount() < 1 || !IsFaceVisible(Face, ExplodeDelta)) return;
  // An inner face is covered by its neighbours' fills, and so are its depth-tested edges. The
  // anti-aliased edges are drawn without the test and blend with the fill beneath them, so with
  // them on the face is drawn whole.
  if (Inner && !TGraphicsOptions::AntiAlias) return;
  const int32_t fc = FaceColor(Face);
  if (fc != -2) {
    const int32_t Color = BlendShadeColor(fc, BackgroungColor, FaceShade(Face, FLighting));
    BrushColor(Color);
    PenColor(Color);
    ProjectFace(Face);
    Polygon2(FScreen);
  }
  PenColor(EdgeColor);
  SetLineWidth(FPenWidth);
  const int n = Face.GetVertexCount();
  for (int i = 0; i < n; ++i)
    if (Face.IsEdgeVisible(i)) Line3d(Face.GetVertex(i), Face.GetVertex(i + 1));
  if (Face.TextureId >= 0) PaintTexture(Face);
}

// The image's own colours, unshaded, over a contrast pen.
void TZBufferGraphics::PaintTexture(const TFace& Face) {
  const TVectorImage* Image = FaceVectorImage(FPuzzle, Face);
  if (!Image) return;
  SetLineWidth(1);
  PenColor(ContrastColor(Face));
  BrushColor(ContrastColor(Face));
  const TTextureSink Sink{[this](int32_t Color) { PenColor(Color); }, [this](int32_t Color) { BrushColor(Color); },
                          [this](const std::vector<TVector>& Path) { Polygon3d(Path); }};
  FOnSurface = true;
  WalkFaceTexture(*Image, Face, Sink, FTexturePath);
  FOnSurface = false;
}

void TZBufferGraphics::PaintFaceContour(const TFace& Face) {
  if (Face.GetVertexCount() < 1) return;
  SetLineWidth(1);
  ProjectFace(Face);
  const size_t n = FScreen.size();
  for (size_t i = 0; i < n; ++i) {
    const TVector& A = FScreen[i];
    const TVector& B = FScreen[(i + 1) % n];
    RasterLine(TVector(A.x(), A.y(), DepthUnits(A.z())), TVector(B.x(), B.y(), DepthUnits(B.z())), false, true);
  }
}

// --- overlays ------------------------------------------------------------------------------

void TZBufferGraphics::PaintRay(const TVector& VBase, const TVector& V) {
  SetLineWidth(1);
  const TVector B = GetPers(VBase);
  if (IsFinitePoint(B)) {
    // A 5 x 5 square marker around the rounded base point, at its depth.
    const TReal x = RoundCoord(B.x()), y = RoundCoord(B.y()), z = DepthUnits(B.z());
    const TVector Corners[5] = {{x - 2, y - 2, z}, {x + 2, y - 2, z}, {x + 2, y + 2, z}, {x - 2, y + 2, z},
                                {x - 2, y - 2, z}};
    for (int i = 0; i < 4; ++i) RasterLine(Corners[i], Corners[i + 1], true, false);
  }
  MoveTo(B);
  LineTo(GetPers(VBase + V.Norm() * 0.1L));
}

void TZBufferGraphics::PaintAxis(const TAxis& Axis) {
  const TVector Base = Axis.Line.BaseVector;
  const TVector Dir = Axis.Line.NormVector;
  PenColor(TSelection::Axis == &Axis ? kTurningAxisColor : kAxisColor);
  SetLineWidth(10);
  Line3d(Base, Base + Dir * 0.5L);
  PenColor(kCutColor);
  SetLineWidth(1);
  for (size_t j = 0; j + 1 < Axis.Layers.size(); ++j) PaintRay(Base + Dir * Axis.Layers[j]->DistanceTo, Dir);
}

// --- polygons ------------------------------------------------------------------------------

void TZBufferGraphics::Polygon(const std::vector<TVector>& ScreenPath) {
  if (ScreenPath.empty()) return;
  Polygon2(ScreenPath);
  if (TGraphicsOptions::AntiAlias) {
    FLinePoints.clear();
    for (const TVector& V : ScreenPath) {
      FLinePoints.push_back(static_cast<double>(V.x()));
      FLinePoints.push_back(static_cast<double>(V.y()));
    }
    FLinePoints.push_back(FLinePoints[0]);
    FLinePoints.push_back(FLinePoints[1]);
    if (!FAttached) return;
    TEZLine& Drawer = LineDrawer();
    Drawer.SetColor(FPenColor);
    Drawer.SetWidth(FLineWidth);
    Drawer.PolyLine(FLinePoints, FBitmap);
    return;
  }
  const size_t n = ScreenPath.size();
  for (size_t i = 0; i < n; ++i) {
    const TVector& A = ScreenPath[i];
    const TVector& B = ScreenPath[(i + 1) % n];
    RasterLine(TVector(A.x(), A.y(), DepthUnits(A.z())), TVector(B.x(), B.y(), DepthUnits(B.z())), true, false);
  }
}

void TZBufferGraphics::Polygon3d(const std::vector<TVector>& Path) {
  FPathScreen.resize(Path.size());
  for (size_t i = 0; i < Path.size(); ++i) FPathScreen[i] = GetPers(Path[i] + ExplodeDelta);
  Polygon(FPathScreen);
}

void TZBufferGraphics::Polygon2(const std::vector<TVector>& Path) {
  if (Path.empty() || FClipWidth <= 0 || FClipHeight <= 0) return;
  // A corner projected through the viewer's plane has no place on screen.
  if (!std::all_of(Path.begin(), Path.end(), IsFinitePoint)) return;
  long Top = RoundCoord(Path[0].y()), Bottom = Top;
  for (const TVector& P : Path) {
    Top = std::min(Top, RoundCoord(P.y()));
    Bottom = std::max(Bottom, RoundCoord(P.y()));
  }
  const int First = static_cast<int>(std::max(Top, 0L));
  const int Last = static_cast<int>(std::min(Bottom, static_cast<long>(FClipHeight) - 1));
  if (First > Last) return;
  for (int y = First; y <= Last; ++y) FScanRows[y] = {INT32_MAX, 0, INT32_MIN, 0};
  LastScreenPoint = TVector(Path[0].x(), Path[0].y(), DepthUnits(Path[0].z()));
  for (size_t i = 1; i < Path.size(); ++i) BorderLineTo(Path[i].x(), Path[i].y(), Path[i].z());
  BorderLineTo(Path[0].x(), Path[0].y(), Path[0].z());
  for (int y = First; y <= Last; ++y)
    if (FScanRows[y].Left < FScanRows[y].Right) FillRow(y, FScanRows[y]);
}

// The walk visits the pixels a line over the longer axis would, but row by row, so its cost
// is bounded by the rows inside the bitmap however far the ends lie. Each row keeps the
// leftmost and rightmost x reached by any edge, which fills a convex outline whichever way
// round it runs.
void TZBufferGraphics::BorderLineTo(TReal x, TReal y, TReal z) {
  const long X0 = RoundCoord(LastScreenPoint.x()), Y0 = RoundCoord(LastScreenPoint.y());
  const long X1 = RoundCoord(x), Y1 = RoundCoord(y);
  const double Z0 = static_cast<double>(LastScreenPoint.z()), Z1 = DepthUnits(z);
  LastScreenPoint = TVector(x, y, Z1);
  const long dx = X1 - X0, dy = Y1 - Y0;
  const long First = std::max(std::min(Y0, Y1), 0L);
  const long Last = std::min(std::max(Y0, Y1), static_cast<long>(FScanRows.size()) - 1);
  if (dx == 0 && dy == 0) {
    if (First <= Last) UpdateRow(static_cast<int>(Y0), static_cast<int>(X0), Z0);
    return;
  }
  if (std::labs(dx) <= std::labs(dy)) {
    // Steep: one pixel per row.
    for (long r = First; r <= Last; ++r) {
      const double t = static_cast<double>(r - Y0) / dy;
      UpdateRow(static_cast<int>(r), static_cast<int>(X0 + std::lrint(t * dx)), Z0 + t * (Z1 - Z0));
    }
    return;
  }
  // Shallow: a run of pixels per row, those whose rounded height is the row.
  const double Slope = static_cast<double>(dy) / dx;
  const long uMin = std::min(0L, dx), uMax = std::max(0L, dx);
  for (long r = First; r <= Last; ++r) {
    long Lo = uMin, Hi = uMax;
    if (dy != 0) {
      const double u1 = (r - Y0 - 0.5) / Slope, u2 = (r - Y0 + 0.5) / Slope;
      Lo = std::max(Lo, static_cast<long>(std::ceil(std::min(u1, u2))));
      Hi = std::min(Hi, static_cast<long>(std::floor(std::max(u1, u2))));
    }
    if (Lo > Hi) continue;
    UpdateRow(static_cast<int>(r), static_cast<int>(X0 + Lo), Z0 + (Z1 - Z0) * Lo / dx);
    UpdateRow(static_cast<int>(r), static_cast<int>(X0 + Hi), Z0 + (Z1 - Z0) * Hi / dx);
  }
}

void TZBufferGraphics::UpdateRow(int y, int x, double Depth) {
  TScanRow& Row = FScanRows[y];
  if (x < Row.Left) {
    Row.Left = x;
    Row.LeftDepth = Depth;
  }
  if (x > Row.Right) {
    Row.Right = x;
    Row.RightDepth = Depth;
  }
}

void TZBufferGraphics::FillRow(int y, const TScanRow& Row) {
  const int From = std::max(Row.Left, 0);
  const int To = std::min(Row.Right, FClipWidth - 1);
  if (From > To) return;
  const double Step = (Row.RightDepth - Row.LeftDepth) / (static_cast<double>(Row.Right) - Row.Left);
  double Depth = Row.LeftDepth + (From - static_cast<double>(Row.Left)) * Step;
  int32_t* Stored = FDepth.data() + static_cast<size_t>(y) * FWidth;
  const int32_t Color = FBrushColor;
  const int32_t Tolerance = FOnSurface ? TextureDepthTolerance(RoundDepth(Depth)) : 0;
  for (int x = From; x <= To; ++x, Depth += Step) {
    const int32_t New = RoundDepth(Depth);
    if (Stored[x] < New - Tolerance) continue;
    FQuickPixels.SetPixels(x, y, Color);
    Stored[x] = New;
  }
}

// --- lines ---------------------------------------------------------------------------------

void TZBufferGraphics::MoveTo(const TVector& ScreenPoint) {
  LastScreenPoint = TVector(ScreenPoint.x(), ScreenPoint.y(), DepthUnits(ScreenPoint.z()));
}

void TZBufferGraphics::LineTo(const TVector& ScreenPoint) {
  const TVector To(ScreenPoint.x(), ScreenPoint.y(), DepthUnits(ScreenPoint.z()));
  if (TGraphicsOptions::AntiAlias) {
    if (FAttached && FClipWidth > 0) {
      TEZLine& Drawer = LineDrawer();
      Drawer.SetColor(FPenColor);
      Drawer.SetWidth(FLineWidth);
      Drawer.Line(FBitmap, static_cast<double>(LastScreenPoint.x()), static_cast<double>(LastScreenPoint.y()),
                  static_cast<double>(To.x()), static_cast<double>(To.y()));
    }
  } else {
    RasterLine(LastScreenPoint, To, true, false);
  }
  LastScreenPoint = To;
}

void TZBufferGraphics::Line3d(const TVector& From, const TVector& To) {
  MoveTo(GetPers(From + ExplodeDelta));
  LineTo(GetPers(To + ExplodeDelta));
}

void TZBufferGraphics::RasterLine(TVector a, TVector b, bool DepthTest, bool Dotted) {
  if (FClipWidth <= 0 || FClipHeight <= 0 || !IsFinitePoint(a) || !IsFinitePoint(b)) return;
  // Only the part that can touch the bitmap (with the pen's width around it) is walked.
  const double Margin = FLineWidth + 1;
  const double ax = static_cast<double>(a.x()), ay = static_cast<double>(a.y());
  const double dxr = static_cast<double>(b.x()) - ax, dyr = static_cast<double>(b.y()) - ay;
  double t0 = 0, t1 = 1;
  if (!ClipCoordinate(ax, dxr, -Margin, FClipWidth - 1 + Margin, t0, t1) ||
      !ClipCoordinate(ay, dyr, -Margin, FClipHeight - 1 + Margin, t0, t1))
    return;
  const double az = static_cast<double>(a.z()), dzr = static_cast<double>(b.z()) - az;
  const long X0 = std::lrint(ax + dxr * t0), Y0 = std::lrint(ay + dyr * t0);
  const long X1 = std::lrint(ax + dxr * t1), Y1 = std::lrint(ay + dyr * t1);
  const double Z0 = az + dzr * t0, Z1 = az + dzr * t1;
  const long dx = X1 - X0, dy = Y1 - Y0;
  const long Steps = std::max(std::labs(dx), std::labs(dy));
  if (Steps == 0) {
    Stamp(static_cast<int>(X0), static_cast<int>(Y0), Z0, DepthTest);
    return;
  }
  for (long i = 0; i <= Steps; ++i) {
    if (Dotted && i % 3 != 0) continue;
    const double t = static_cast<double>(i) / Steps;
    Stamp(static_cast<int>(X0 + std::lrint(t * dx)), static_cast<int>(Y0 + std::lrint(t * dy)), Z0 + t * (Z1 - Z0),
          DepthTest);
  }
}

// A square of the pen's width centred on the point.
void TZBufferGraphics::Stamp(int x, int y, double Depth, bool DepthTest) {
  const int32_t D = RoundDepth(Depth);
  if (FLineWidth == 1) {
    PlotPixel(x, y, D, DepthTest);
    return;
  }
  const int From = -(FLineWidth - 1) / 2;
  for (int j = From; j < From + FLineWidth; ++j)
    for (int i = From; i < From + FLineWidth; ++i) PlotPixel(x + i, y + j, D, DepthTest);
}

void TZBufferGraphics::PlotPixel(int x, int y, int32_t Depth, bool DepthTest) {
  if (x < 0 || y < 0 || x >= FClipWidth || y >= FClipHeight) return;
  if (DepthTest && FDepth[static_cast<size_t>(y) * FWidth + x] < Depth - LineDepthTolerance(Depth)) return;
  FQuickPixels.SetPixels(x, y, FPenColor);
}

// --- picking -------------------------------------------------------------------------------

bool TZBufferGraphics::MouseIsInFace(int mx, int my, const TFace& Face) {
  if (Face.GetVertexCount() <= 2 || !IsFaceVisible(Face, ExplodeDelta)) return false;
  ProjectFace(Face);
  return ScreenPathContains(FScreen, mx, my);
}

// Each part is tested where it is drawn (its explode offset), and the nearest intersection
// point is kept as the mouse point: the drag that follows chooses between tied axes by it.
void TZBufferGraphics::GetMouseParts(TPuzzle* Puzzle, int mx, int my) {
  TSelection::MousePart = nullptr;
  TSelection::MouseFace = nullptr;
  TSelection::MouseAxis = nullptr;
  TSelection::MouseAxisNo = -1;
  TSelection::MouseVertexNo = -1;
  if (!Puzzle) return;
  bool Found = false;
  TVector Best;
  // Only what is drawn can be picked: a part range shows some parts alone.
  for (const int No : ShownPartNumbers(*Puzzle, FPartsFrom, FPartsTo)) {
    const auto& Part = Puzzle->FParts[No];
    ExplodeDelta = PartExplodeOffset(*Part, FExplode);
    for (const auto& Face : Part->Faces()) {
      if (!MouseIsInFace(mx, my, *Face)) continue;
      const TVector P = GetIntersectPoint(*Face, mx, my);
      if (Found && !(P.y() < Best.y())) continue;
      Found = true;
      Best = P;
      TSelection::MouseFace = Face.get();
      TSelection::MousePart = Part.get();
    }
  }
  ExplodeDelta = TVector(0, 0, 0);
  if (!Found) return;
  TSelection::MousePoint = Best;
  TReal BestDistance = 0;
  for (size_t i = 0; i < Puzzle->FAxes.size(); ++i) {
    const TReal Distance = PointToLineDistance(Puzzle->FAxes[i]->Line, Best);
    if (i == 0 || Distance < BestDistance) {
      BestDistance = Distance;
      TSelection::MouseAxis = Puzzle->FAxes[i].get();
      TSelection::MouseAxisNo = static_cast<int32_t>(i);
    }
  }
}

void TZBufferGraphics::Select(TPuzzle* Puzzle, int mx, int my) {
  GetMouseParts(Puzzle, mx, my);
  TSelection::Select();
}
