#include "render/uEZLine.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The edge ramp is sampled: the margin m runs over [0, 3) in kRampSteps steps.
constexpr int kRampSteps = 3072;

struct TRampTable {
  std::array<uint8_t, kRampSteps + 1> Value{};
  TRampTable() {
    for (int i = 0; i <= kRampSteps; ++i) {
      double m = 3.0 * i / kRampSteps;
      double s = std::sin(m / 2);
      Value[i] = i == kRampSteps ? 255 : static_cast<uint8_t>(std::nearbyint(255 * s * s - 0.499999999999999));
    }
  }
};

// Opacity of a pixel whose centre lies Inside pixels inside an edge (negative: outside). The
// ramp spans the one pixel across which the edge sweeps over the pixel's area, so the margin
// is three per pixel: centre half a pixel outside gives m = 0, half a pixel inside m = 3.
inline int EdgeRamp(double Inside) {
  static const TRampTable Table;
  double m = 3.0 * (Inside + 0.5);
  if (m <= 0) return 0;
  if (m >= 3) return 255;
  return Table.Value[static_cast<int>(m * (kRampSteps / 3.0))];
}

// Coverage of a band between two parallel edges: each edge's ramp, combined so that a band
// narrower than a pixel fades instead of showing at full strength.
inline int BandCover(double FromLow, double FromHigh) {
  int c = EdgeRamp(FromLow) + EdgeRamp(FromHigh) - 255;
  return c > 0 ? c : 0;
}

// x / 255 rounded, for x in [0, 255 * 255].
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t Combine(TPenMode Mode, uint32_t p, uint32_t d) {
  switch (Mode) {
    case TPenMode::pmBlack: return 0;
    case TPenMode::pmWhite: return 255;
    case TPenMode::pmNop: return d;
    case TPenMode::pmNot: return 255 - d;
    case TPenMode::pmCopy: return p;
    case TPenMode::pmNotCopy: return 255 - p;
    case TPenMode::pmMergePenNot: return (p | ~d) & 255;
    case TPenMode::pmMaskPenNot: return p & ~d & 255;
    case TPenMode::pmMergeNotPen: return (~p | d) & 255;
    case TPenMode::pmMaskNotPen: return ~p & d & 255;
    case TPenMode::pmMerge: return p | d;
    case TPenMode::pmNotMerge: return ~(p | d) & 255;
    case TPenMode::pmMask: return p & d;
    case TPenMode::pmNotMask: return ~(p & d) & 255;
    case TPenMode::pmXor: return p ^ d;
    case TPenMode::pmNotXor: return ~(p ^ d) & 255;
  }
  return d;
}

// Dash patterns in line widths, on and off alternating; an empty pattern is a solid line.
struct TDashPattern {
  std::array<double, 6> Length{};
  int Count = 0;
};

TDashPattern DashPattern(TPenStyle Style) {
  switch (Style) {
    case TPenStyle::psDash: return {{4, 2}, 2};
    case TPenStyle::psDot: return {{1, 2}, 2};
    case TPenStyle::psDashDot: return {{4, 2, 1, 2}, 4};
    case TPenStyle::psDashDotDot: return {{4, 2, 1, 2, 1, 2}, 6};
    default: return {};
  }
}

// Signed distance of Pos (along the path) from the nearest dash boundary: positive inside a
// dash, negative inside a gap.
double DashInside(const TDashPattern& Pattern, double Scale, double Period, double Pos) {
  double Phase = std::fmod(Pos, Period);
  if (Phase < 0) Phase += Period;
  double Start = 0;
  for (int i = 0; i < Pattern.Count; ++i) {
    double End = Start + Pattern.Length[i] * Scale;
    if (Phase < End || i == Pattern.Count - 1) {
      double d = std::min(Phase - Start, End - Phase);
      // The dash before the first one wraps round from the end of the period.
      if (i == 0) d = std::min(d, Phase + Pattern.Length[Pattern.Count - 1] * Scale);
      return i % 2 == 0 ? d : -d;
    }
    Start = End;
  }
  return 0;
}

Qt::PenStyle QtPenStyle(TPenStyle Style) {
  switch (Style) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

QPainter::CompositionMode QtComposition(TPenMode Mode) {
  switch (Mode) {
    case TPenMode::pmBlack: return QPainter::RasterOp_ClearDestination;
    case TPenMode::pmWhite: return QPainter::RasterOp_SetDestination;
    case TPenMode::pmNot: return QPainter::RasterOp_NotDestination;
    case TPenMode::pmNotCopy: return QPainter::RasterOp_NotSource;
    case TPenMode::pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case TPenMode::pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case TPenMode::pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case TPenMode::pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case TPenMode::pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case TPenMode::pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case TPenMode::pmMask: return QPainter::RasterOp_SourceAndDestination;
    case TPenMode::pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

bool IsDirect32(const QImage& Image) {
  QImage::Format F = Image.format();
  return F == QImage::Format_RGB32 || F == QImage::Format_ARGB32 || F == QImage::Format_ARGB32_Premultiplied;
}

// Narrows [Lo, Hi] to the x for which Lo2 <= a * x + b <= Hi2.
void ClipLinear(double a, double b, double Lo2, double Hi2, double& Lo, double& Hi) {
  if (std::fabs(a) < 1e-12) {
    if (b < Lo2 || b > Hi2) Hi = Lo - 1;
    return;
  }
  double x1 = (Lo2 - b) / a, x2 = (Hi2 - b) / a;
  if (x1 > x2) std::swap(x1, x2);
  Lo = std::max(Lo, x1);
  Hi = std::min(Hi, x2);
}

}  // namespace

void TEZLine::SetProp(int32_t Color, bool AntiAlias, TPenMode PenMode, TPenStyle PenStyle, bool CutOff,
                      double StartDistance, double Width, double Opacity) {
  FColor = Color;
  FAA = AntiAlias;
  FPenM = PenMode;
  FPenS = PenStyle;
  FCutOff = CutOff;
  FStartDis = StartDistance;
  FWidth = Width;
  FTrans = Opacity;
}

double TEZLine::Line(QImage* Bitmap, double X1, double Y1, double X2, double Y2) {
  if (!Bitmap || Bitmap->isNull()) return 0;
  double Length = std::hypot(X2 - X1, Y2 - Y1);
  // A projection through the viewer's plane gives infinities; such a line has no pixels.
  if (!std::isfinite(Length)) return 0;
  if (FPenS == TPenStyle::psClear || FPenM == TPenMode::pmNop) return Length;
  if (!FAA || !IsDirect32(*Bitmap))
    CanvasLine(*Bitmap, X1, Y1, X2, Y2);
  else
    BlendLine(*Bitmap, X1, Y1, X2, Y2, Length);
  return Length;
}

void TEZLine::PolyLine(const std::vector<double>& Points, QImage* Bitmap) {
  // The dash pattern runs on across the corners; the start distance is the caller's setting.
  double Start = FStartDis;
  for (size_t i = 0; i + 3 < Points.size(); i += 2)
    FStartDis += Line(Bitmap, Points[i], Points[i + 1], Points[i + 2], Points[i + 3]);
  FStartDis = Start;
}

void TEZLine::CanvasLine(QImage& Bitmap, double X1, double Y1, double X2, double Y2) const {
  QPainter Painter(&Bitmap);
  QColor Color(FColor & 0xFF, (FColor >> 8) & 0xFF, (FColor >> 16) & 0xFF);
  QPen Pen(Color, static_cast<int>(std::nearbyint(FWidth)), QtPenStyle(FPenS), Qt::SquareCap);
  Painter.setPen(Pen);
  Painter.setOpacity(std::clamp(FTrans, 0.0, 1.0));
  Painter.setCompositionMode(QtComposition(FPenM));
  if (FAA) Painter.setRenderHint(QPainter::Antialiasing);
  Painter.drawLine(QPointF(X1, Y1), QPointF(X2, Y2));
}

// Pixel centres sit at integer coordinates. In the segment's own frame t runs along it from
// (X1, Y1) and u across it; a pixel's coverage is the product of the band across (|u| within
// half the width) and the band along (the segment, plus half a width at each end when the ends
// are not cut off, and the current dash).
void TEZLine::BlendLine(QImage& Bitmap, double X1, double Y1, double X2, double Y2, double Length) const {
  const double HalfWidth = std::max(FWidth, 0.0) / 2;
  const double dx = Length > 1e-9 ? (X2 - X1) / Length : 1, dy = Length > 1e-9 ? (Y2 - Y1) / Length : 0;
  const double nx = -dy, ny = dx;
  const double TFrom = FCutOff ? 0 : -HalfWidth, TTo = FCutOff ? Length : Length + HalfWidth;
  if (TTo <= TFrom) return;
  const TDashPattern Pattern = DashPattern(FPenS);
  const double DashScale = std::max(FWidth, 1.0);
  double Period = 0;
  for (int i = 0; i < Pattern.Count; ++i) Period += Pattern.Length[i] * DashScale;

  // Everything within half a pixel of the band may be touched.
  const double Reach = HalfWidth + 0.5;
  double BoxX[4], BoxY[4];
  for (int c = 0; c < 4; ++c) {
    double t = (c < 2 ? TFrom - 0.5 : TTo + 0.5), u = (c % 2 == 0 ? -Reach : Reach);
    BoxX[c] = X1 + t * dx + u * nx;
    BoxY[c] = Y1 + t * dy + u * ny;
  }
  const int W = Bitmap.width(), H = Bitmap.height();
  // Clamped as reals first: coordinates far outside the bitmap do not fit an int.
  int yLo = static_cast<int>(std::ceil(std::max(*std::min_element(BoxY, BoxY + 4), 0.0)));
  int yHi = static_cast<int>(std::floor(std::min(*std::max_element(BoxY, BoxY + 4), H - 1.0)));
  double BoxXLo = *std::min_element(BoxX, BoxX + 4), BoxXHi = *std::max_element(BoxX, BoxX + 4);

  const uint32_t PenR = FColor & 0xFF, PenG = (FColor >> 8) & 0xFF, PenB = (FColor >> 16) & 0xFF;
  const double Opacity = std::clamp(FTrans, 0.0, 1.0);
  uchar* Bits = Bitmap.bits();
  const qsizetype Stride = Bitmap.bytesPerLine();

  for (int y = yLo; y <= yHi; ++y) {
    double RelY = y - Y1;
    double Lo = std::max(BoxXLo, 0.0), Hi = std::min(BoxXHi, W - 1.0);
    ClipLinear(nx, RelY * ny - X1 * nx, -Reach, Reach, Lo, Hi);
    ClipLinear(dx, RelY * dy - X1 * dx, TFrom - 0.5, TTo + 0.5, Lo, Hi);
    int xLo = static_cast<int>(std::ceil(Lo)), xHi = static_cast<int>(std::floor(Hi));
    auto* Row = reinterpret_cast<uint32_t*>(Bits + y * Stride);
    for (int x = xLo; x <= xHi; ++x) {
      double RelX = x - X1;
      double u = RelX * nx + RelY * ny, t = RelX * dx + RelY * dy;
      int Across = BandCover(HalfWidth + u, HalfWidth - u);
      if (Across == 0) continue;
      int Along = BandCover(t - TFrom, TTo - t);
      if (Pattern.Count > 0) Along = Along * EdgeRamp(DashInside(Pattern, DashScale, Period, FStartDis + t)) / 255;
      int a = static_cast<int>(Across * Along / 255 * Opacity);
      if (a <= 0) continue;
      uint32_t d = Row[x];
      uint32_t dR = (d >> 16) & 0xFF, dG = (d >> 8) & 0xFF, dB = d & 0xFF;
      uint32_t Keep = 255 - a;
      uint32_t R = Div255(Combine(FPenM, PenR, dR) * a + dR * Keep);
      uint32_t G = Div255(Combine(FPenM, PenG, dG) * a + dG * Keep);
      uint32_t B = Div255(Combine(FPenM, PenB, dB) * a + dB * Keep);
      Row[x] = (d & 0xFF000000u) | (R << 16) | (G << 8) | B;
    }
  }
}
