/*
 * Keeps the drawing settings, converts between puzzle space and the screen, and picks the turn
 * axis for a mouse drag. The viewer stands at (0, -d, 0) and looks along +y; GetPers,
 * GetIntersectPoint and the visibility tests all rely on this and must change together. The search
 * for inner faces is cached: puzzle events only mark it stale, and PrepareInnerFaces repeats it
 * when needed. GetRotateAxis returns an index and at most clears TSelection::Axis, so the caller
 * must set that axis before asking GetRotateDirection.
 */
#include "render/uBaseGraphics.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "geometry/uErrors.h"
#include "geometry/uGeometryUtils.h"
#include "geometry/uUtils.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "render/uGifWriter.h"

namespace {

constexpr TReal kDefaultZoom = 240;
constexpr int kDefaultLighting = 5;
constexpr int32_t kDefaultBodyColor = 0x808080;
constexpr int32_t kDefaultEdgeColor = 0x000000;
constexpr int32_t kDefaultBackgroundColor = 0x808040;  // "408080" as RRGGBB
constexpr int kDefaultPenWidth = 1;
// The pen-width slider's range.
constexpr int kMinPenWidth = 1;
constexpr int kMaxPenWidth = 10;

// Thrown inside LoadIni only; any failure there means "fall back to the defaults".
struct TBadSetting {};

int ReadInt(QSettings& Ini, const QString& Key, int Default) {
  const QVariant V = Ini.value(Key);
  // A missing key is normal and gives the default, while a value that is present but unreadable
  // throws and makes LoadIni drop all the settings it read.
  if (!V.isValid()) return Default;
  bool Ok = false;
  const int Result = V.toString().trimmed().toInt(&Ok);
  if (!Ok) throw TBadSetting{};
  return Result;
}

// A colour text is "RRGGBB" in hex digits, or a negative decimal (the "no colour" markers).
// The hex reader of TUtils skips what it cannot read, so the text is checked here first.
int32_t ReadColor(QSettings& Ini, const QString& Key, int32_t Default) {
  const QVariant V = Ini.value(Key);
  if (!V.isValid()) return Default;
  const std::string S = V.toString().trimmed().toStdString();
  if (S.empty()) throw TBadSetting{};
  if (S[0] != '-') {
    if (S.size() > 6) throw TBadSetting{};
    for (char C : S)
      if (!std::isxdigit(static_cast<unsigned char>(C))) throw TBadSetting{};
  }
  try {
    return TUtils::StrToColor(S);
  } catch (const EQuorvexError&) {
    throw TBadSetting{};
  }
}

TReal ReadReal(QSettings& Ini, const QString& Key, TReal Default) {
  const QVariant V = Ini.value(Key);
  if (!V.isValid()) return Default;
  bool Ok = false;
  const double Result = V.toString().trimmed().toDouble(&Ok);
  if (!Ok || !std::isfinite(Result)) throw TBadSetting{};
  return Result;
}

QString ColorText(int32_t Color) { return QString::fromStdString(TUtils::ColorToStr(Color)); }

// Written beside the target and renamed over it, so a failed write leaves the old file intact.
bool SaveThroughQt(const QImage& Image, const QString& FileName, const char* Format) {
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly)) return false;
  if (!Image.save(&File, Format)) {
    File.cancelWriting();
    return false;
  }
  return File.commit();
}

int Sign(TReal V) { return V > 0 ? 1 : (V < 0 ? -1 : 0); }

}  // namespace

// Model colours hold red in the low byte, the reverse of QRgb: 0x808040 is red 0x40, green 0x80,
// blue 0x80.
QRgb ModelColorToRgb(int32_t Color) { return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

int32_t RgbToModelColor(QRgb Rgb) { return qRed(Rgb) | (qGreen(Rgb) << 8) | (qBlue(Rgb) << 16); }

TBaseGraphics::TBaseGraphics() = default;

TBaseGraphics::~TBaseGraphics() = default;

void TBaseGraphics::Clear() {
  FInnerFaces.Clear();
  FInnerFacesStale = true;
}

void TBaseGraphics::ReCalc() { FInnerFacesStale = true; }

void TBaseGraphics::OnAfterPuzzleLoad() { FInnerFacesStale = true; }

// A turn that split pairs may have ended at a stop where other faces touch.
void TBaseGraphics::OnBeforePuzzleTurn(int /*AxisNo*/) {
  if (FInnerFaces.Split()) FInnerFacesStale = true;
}

void TBaseGraphics::PrepareInnerFaces(const std::vector<int>& Shown) {
  // With this early return the stale flag and the digest stay as they were, so a change made
  // meanwhile is still noticed when skipping is on again.
  if (!FPuzzle || !FSkipInnerFaces || FExplode > 10) return;
  // Hiding or showing a part (or a part range) changes which faces have a neighbour.
  uint64_t Digest = 1469598103934665603ull ^ Shown.size();
  // The digest stands in for a stored copy of the list. It depends on the order as well as the
  // numbers, so the same parts listed in another order cause a new search.
  for (const int No : Shown) Digest = (Digest ^ static_cast<uint64_t>(No)) * 1099511628211ull;
  if (!FInnerFacesStale && FInnerFacesPuzzle == FPuzzle && FInnerFacesShown == Digest) {
    FInnerFaces.Check();
    return;
  }
  FInnerFaces.Find(*FPuzzle, Shown);
  FInnerFacesStale = false;
  FInnerFacesPuzzle = FPuzzle;
  FInnerFacesShown = Digest;
}

void TBaseGraphics::LoadIni(QSettings& Ini) {
  try {
    Ini.beginGroup("Graphics");
    // Everything is read into locals before anything is applied, so a bad value found late never
    // mixes with settings already taken from the file.
    const int Lighting = ReadInt(Ini, "Lighting", kDefaultLighting);
    const int32_t Body = ReadColor(Ini, "BodyColor", kDefaultBodyColor);
    const int32_t Edge = ReadColor(Ini, "EdgeColor", kDefaultEdgeColor);
    const int32_t Background = ReadColor(Ini, "BackgroungColor", kDefaultBackgroundColor);
    const int PenWidth = ReadInt(Ini, "PenWidth", kDefaultPenWidth);
    Ini.endGroup();
    // The key lies outside the Graphics group, so it is read after endGroup. When it is missing,
    // the current Zoom stays, not kDefaultZoom.
    const TReal NewZoom = ReadReal(Ini, "View/Zoom", Zoom);
    // Values beyond what the controls can set come from a hand-edited or damaged file: the
    // nearest value the controls allow is taken (and saved back).
    SetLighting(Lighting);
    BodyColor = Body;
    EdgeColor = Edge;
    BackgroungColor = Background;
    FPenWidth = std::clamp(PenWidth, kMinPenWidth, kMaxPenWidth);
    Zoom = std::clamp(NewZoom, kMinZoom, kMaxZoom);
  } catch (const TBadSetting&) {
    // The group is still open if a value inside it was bad, but already closed if the zoom was.
    // Leaving it open would put every later key of this QSettings under Graphics.
    if (!Ini.group().isEmpty()) Ini.endGroup();
    Zoom = kDefaultZoom;
    FLighting = kDefaultLighting;
    BodyColor = kDefaultBodyColor;
    EdgeColor = kDefaultEdgeColor;
    BackgroungColor = kDefaultBackgroundColor;
    FPenWidth = kDefaultPenWidth;
  }
}

void TBaseGraphics::SaveIni(QSettings& Ini) const {
  Ini.beginGroup("Graphics");
  Ini.setValue("Lighting", FLighting);
  Ini.setValue("BodyColor", ColorText(BodyColor));
  Ini.setValue("EdgeColor", ColorText(EdgeColor));
  // The spelling of this key must stay the same as in LoadIni, or the saved background is not
  // found again.
  Ini.setValue("BackgroungColor", ColorText(BackgroungColor));
  Ini.setValue("PenWidth", FPenWidth);
  Ini.endGroup();
}

void TBaseGraphics::DrawBackground() {
  if (FBitmap && !FBitmap->isNull()) FBitmap->fill(ModelColorToRgb(BackgroungColor));
}

void TBaseGraphics::Resize(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
}

// Only the pointer is kept, so the image must stay alive for as long as DrawBackground or
// SaveBitmapAs can use it.
void TBaseGraphics::SetBitmap(QImage* Bitmap) { FBitmap = Bitmap; }

void TBaseGraphics::PaintScene(TPuzzle* /*Puzzle*/) { DrawBackground(); }

// Runs GetPers backwards along the line of sight. P0 is where the pixel's ray crosses the plane y
// = 0, on which one unit is Zoom pixels: with width 800 and Zoom 240, xs = 640 gives x = 1. Dir is
// the way from the viewer to P0, multiplied by Zoom. The last line moves P0 along it into the
// face's plane, so the face must not be parallel to the ray.
TVector TBaseGraphics::GetIntersectPoint(const TFace& Face, TReal xs, TReal ys) const {
  const TReal W2 = FWidth / 2.0L;
  const TReal H2 = FHeight / 2.0L;
  const TVector P0((xs - W2) / Zoom, 0, -(ys - H2) / Zoom);
  const TVector Dir(xs - W2, d * Zoom, H2 - ys);
  const TVector N = Face.GetNorm();
  const TVector A = Face.GetVertex(0);
  return P0 + Dir * ((A - P0).ScalarMult(N) / Dir.ScalarMult(N));
}

void TBaseGraphics::SetPuzzle(TPuzzle* Puzzle) {
  // Clear also marks the search stale, so the next PrepareInnerFaces that does not return early
  // searches the new puzzle.
  Clear();
  FPuzzle = Puzzle;
}

bool TBaseGraphics::SaveBitmapAs(const QString& FileName) const {
  if (!FBitmap || FBitmap->isNull()) return false;
  // The suffix alone picks the format, in either case of letters. Other suffixes, "jpeg" among
  // them, return false and write nothing.
  const QString Ext = QFileInfo(FileName).suffix().toLower();
  if (Ext == "bmp") return SaveThroughQt(*FBitmap, FileName, "BMP");
  if (Ext == "png") return SaveThroughQt(*FBitmap, FileName, "PNG");
  if (Ext == "jpg") return SaveThroughQt(*FBitmap, FileName, "JPG");
  if (Ext == "gif") return SaveImageAsGif(*FBitmap, FileName);
  return false;
}

// V goes from the viewer to a point of the plane, and a normal pointing against it faces the
// viewer. With d = 10 and distance 1, the normal (0, -1, 0) gives V = (0, 9, 0) and -9, visible;
// (0, 1, 0) gives 11, hidden. A plane seen exactly edge-on gives 0 and counts as hidden.
bool TBaseGraphics::IsPlaneVisible(const TPlane& Plane) const {
  TVector V = Plane.NormVect * Plane.NormDistance;
  V[1] += d;
  return Plane.NormVect.ScalarMult(V) < 0;
}

bool TBaseGraphics::IsFaceVisible(const TFace& Face, const TVector& Offset) const {
  return IsFaceVisible(Face, Offset, Face.GetNorm());
}

bool TBaseGraphics::IsFaceVisible(const TFace& Face, const TVector& Offset, const TVector& Norm) const {
  // One vertex is enough, because for a flat face the product with the normal is the same at every
  // point. Offset shifts the face without changing its normal.
  TVector V = Face.GetVertex(0) + Offset;
  V[1] += d;
  return Norm.ScalarMult(V) < 0;
}

int32_t TBaseGraphics::FaceColor(const TFace& Face) const { return Face.IsColored() ? Face.Color : BodyColor; }

// Only pure black gets white; every other colour, however dark, gets black.
int32_t TBaseGraphics::ContrastColor(const TFace& Face) const { return FaceColor(Face) == 0 ? 0xFFFFFF : 0; }

TVector TBaseGraphics::GetPers(const TVector& V) const {
  const TReal Depth = V.y() + d;
  // At y = 0 the scale is exactly Zoom, and at y = d it is half of that. z is negated because
  // screen rows count downwards. Depth is returned as the third value and must not be 0, so points
  // have to lie in front of the viewer.
  const TReal Scale = d * Zoom / Depth;
  return {V.x() * Scale + FWidth / 2.0L, -V.z() * Scale + FHeight / 2.0L, Depth};
}

void TBaseGraphics::SetLighting(int Value) { FLighting = Value < 0 ? 0 : (Value > 10 ? 10 : Value); }

int TPuzzleScreen::GetRotateAxis(TReal dx, TReal dy) const {
  const TFace* Face = TSelection::SelectedFace;
  if (!FPuzzle || !Face || !TSelection::SelectedPart) {
    TSelection::Axis = nullptr;
    return -1;
  }
  // The drag lies in the screen plane, x across and z up and down. Its cross product with the face
  // normal is the direction an axis should have for the face to follow the mouse. A sideways drag
  // on a face looking at the viewer gives a vertical direction, so the z axis fits best.
  TVector M = TVector(dx, 0, dy) * Face->GetNorm();
  M.Normalize();
  std::vector<int> Candidates;
  TReal Best = 0;
  int Result = -1;
  for (int i = 0; i < static_cast<int>(FPuzzle->FAxes.size()); ++i) {
    if (!FPuzzle->CalcMovingLayersFromPart(i, TSelection::SelectedPart)) continue;
    const TAxis& Axis = *FPuzzle->FAxes[i];
    if (Axis.IsLayerFixed(TSelection::Layers)) continue;
    // The absolute value is taken because an axis fits equally well whichever way its line points;
    // GetRotateDirection settles the sign.
    const TReal C = std::fabs(M.ScalarMult(Axis.Line.NormVector));
    if (Candidates.empty()) {
      Candidates.push_back(i);
      Best = C;
      Result = i;
      continue;
    }
    // Axes within 0.001 of the best count as ties. Best still rises inside a tie: after 0.9000, a
    // value of 0.9005 joins the list and becomes Best, and a later 0.95 replaces the whole list.
    if (std::fabs(C - Best) < 0.001L)
      Candidates.push_back(i);
    else if (C > Best)
      Candidates.assign(1, i);
    if (C > Best) {
      Best = C;
      Result = i;
    }
  }
  if (Candidates.empty()) {
    TSelection::Axis = nullptr;
    return -1;
  }
  // The angle cannot decide between ties, for example parallel axes, so position does, and this
  // overrides the loop's Result. Distances are taken to the first candidate's line: with the face
  // centre at 3 and the mouse point at 2 the second candidate wins, otherwise the first. Further
  // candidates are not considered.
  if (Candidates.size() >= 2) {
    TVector Centre;
    const int n = Face->GetVertexCount();
    for (int k = 0; k < n; ++k) Centre = Centre + Face->GetVertex(k);
    if (n > 0) Centre = Centre / static_cast<TReal>(n);
    const TLine& Line = FPuzzle->FAxes[Candidates[0]]->Line;
    const TReal dC = PointToLineDistance(Line, Centre);
    const TReal dM = PointToLineDistance(Line, TSelection::MousePoint);
    Result = dC > dM ? Candidates[1] : Candidates[0];
  }
  return Result;
}

int TPuzzleScreen::GetRotateDirection(TReal dx, TReal dy) const {
  // TSelection::Axis must already hold the axis chosen for this drag; without it the answer is 0,
  // no turn.
  if (!TSelection::SelectedFace || !TSelection::Axis) return 0;
  const TVector C = TVector(dx, 0, dy) * TSelection::SelectedFace->GetNorm();
  // Only the sign matters, so the product is not normalized as in GetRotateAxis. A drag with no
  // part around the axis gives 0.
  return -Sign(C.ScalarMult(TSelection::Axis->Line.NormVector));
}
