/*
 * Blends one anti-aliased segment into a 32-bit image from each pixel's distance to the edges of
 * the line. One shared ramp table turns those distances into a coverage across the line and one
 * along it, and a dashed style multiplies in a third. ReferenceLine clips each row to the pixels
 * the line can touch, then mixes the pen mode's result with the old pixel by that coverage.
 */
#include "EZLineReference.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kRampSteps = 3072;

// Inside is the depth in pixels behind an edge, negative outside. From -0.5 to 0.5 it maps to m
// from 0 to 3: on the edge m is 1.5, entry 1536, and 255 * sin(0.75)^2 = 118.5 gives 118.
int EdgeRamp(double Inside) {
  static const auto Table = [] {
    std::array<uint8_t, kRampSteps + 1> Value{};
    for (int i = 0; i <= kRampSteps; ++i) {
      double m = 3.0 * i / kRampSteps;
      double s = std::sin(m / 2);
      // Cuts the fraction off but keeps whole values. The last entry is set by hand because the
      // curve only reaches about 253.7 at m = 3.
      Value[i] = i == kRampSteps ? 255 : static_cast<uint8_t>(std::nearbyint(255 * s * s - 0.499999999999999));
    }
    return Value;
  }();
  double m = 3.0 * (Inside + 0.5);
  if (m <= 0) return 0;
  if (m >= 3) return 255;
  return Table[static_cast<int>(m * (kRampSteps / 3.0))];
}

// Taking 255 off the sum makes thin bands faint: in the middle of a band 0.5 wide both ramps give
// 207, so the cover is 159.
int BandCover(double FromLow, double FromHigh) {
  int c = EdgeRamp(FromLow) + EdgeRamp(FromHigh) - 255;
  return c > 0 ? c : 0;
}

// x / 255 rounded to nearest for x up to 255 * 255: 127 gives 0, 128 gives 1.
uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

uint32_t Combine(TPenMode Mode, uint32_t p, uint32_t d) {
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

// Dash and gap lengths in turn, in pen widths; Count 0 means an unbroken line.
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

// Signed distance to the nearer end of the dash or gap at Pos, negative in a gap. For {4, 2} at
// scale 2, Pos 9 lies 1 into the gap from 8 to 12 and gives -1.
double DashInside(const TDashPattern& Pattern, double Scale, double Period, double Pos) {
  double Phase = std::fmod(Pos, Period);
  if (Phase < 0) Phase += Period;
  double Start = 0;
  for (int i = 0; i < Pattern.Count; ++i) {
    double End = Start + Pattern.Length[i] * Scale;
    if (Phase < End || i == Pattern.Count - 1) {
      double d = std::min(Phase - Start, End - Phase);
      if (i == 0) d = std::min(d, Phase + Pattern.Length[Pattern.Count - 1] * Scale);
      return i % 2 == 0 ? d : -d;
    }
    Start = End;
  }
  return 0;
}

// Narrows Lo..Hi to where a * x + b stays within Lo2..Hi2. With a near 0 the value is the same for
// the whole row, so it keeps everything or empties the range.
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

void ReferenceLine(QImage& Bitmap, const TReferencePen& P, double X1, double Y1, double X2, double Y2) {
  const double Length = std::hypot(X2 - X1, Y2 - Y1);
  if (!std::isfinite(Length) || P.Style == TPenStyle::psClear || P.Mode == TPenMode::pmNop) return;
  const double HalfWidth = std::max(P.Width, 0.0) / 2;
  // A point has no direction, so it is treated as horizontal: a square of the pen's width without
  // CutOff, nothing with it.
  const double dx = Length > 1e-9 ? (X2 - X1) / Length : 1, dy = Length > 1e-9 ? (Y2 - Y1) / Length : 0;
  const double nx = -dy, ny = dx;
  const double TFrom = P.CutOff ? 0 : -HalfWidth, TTo = P.CutOff ? Length : Length + HalfWidth;
  if (TTo <= TFrom) return;
  const TDashPattern Pattern = DashPattern(P.Style);
  const double DashScale = std::max(P.Width, 1.0);
  double Period = 0;
  for (int i = 0; i < Pattern.Count; ++i) Period += Pattern.Length[i] * DashScale;

  // The ramp ends half a pixel outside an edge, so no pixel beyond this has any cover.
  const double Reach = HalfWidth + 0.5;
  double BoxX[4], BoxY[4];
  for (int c = 0; c < 4; ++c) {
    double t = (c < 2 ? TFrom - 0.5 : TTo + 0.5), u = (c % 2 == 0 ? -Reach : Reach);
    BoxX[c] = X1 + t * dx + u * nx;
    BoxY[c] = Y1 + t * dy + u * ny;
  }
  const int W = Bitmap.width(), H = Bitmap.height();
  int yLo = static_cast<int>(std::ceil(std::max(*std::min_element(BoxY, BoxY + 4), 0.0)));
  int yHi = static_cast<int>(std::floor(std::min(*std::max_element(BoxY, BoxY + 4), H - 1.0)));
  double BoxXLo = *std::min_element(BoxX, BoxX + 4), BoxXHi = *std::max_element(BoxX, BoxX + 4);

  const uint32_t PenR = P.Color & 0xFF, PenG = (P.Color >> 8) & 0xFF, PenB = (P.Color >> 16) & 0xFF;
  const double Opacity = std::clamp(P.Opacity, 0.0, 1.0);
  for (int y = yLo; y <= yHi; ++y) {
    double RelY = y - Y1;
    double Lo = std::max(BoxXLo, 0.0), Hi = std::min(BoxXHi, W - 1.0);
    ClipLinear(nx, RelY * ny - X1 * nx, -Reach, Reach, Lo, Hi);
    ClipLinear(dx, RelY * dy - X1 * dx, TFrom - 0.5, TTo + 0.5, Lo, Hi);
    int xLo = static_cast<int>(std::ceil(Lo)), xHi = static_cast<int>(std::floor(Hi));
    auto* Row = reinterpret_cast<uint32_t*>(Bitmap.scanLine(y));
    for (int x = xLo; x <= xHi; ++x) {
      double RelX = x - X1;
      double u = RelX * nx + RelY * ny, t = RelX * dx + RelY * dy;
      int Across = BandCover(HalfWidth + u, HalfWidth - u);
      if (Across == 0) continue;
      int Along = BandCover(t - TFrom, TTo - t);
      if (Pattern.Count > 0)
        Along = Along * EdgeRamp(DashInside(Pattern, DashScale, Period, P.StartDistance + t)) / 255;
      int a = static_cast<int>(Across * Along / 255 * Opacity);
      if (a <= 0) continue;
      uint32_t d = Row[x];
      uint32_t dR = (d >> 16) & 0xFF, dG = (d >> 8) & 0xFF, dB = d & 0xFF;
      // The two weights add up to 255, so the sum fits Div255 and an unchanged channel stays
      // exact.
      uint32_t Keep = 255 - a;
      uint32_t R = Div255(Combine(P.Mode, PenR, dR) * a + dR * Keep);
      uint32_t G = Div255(Combine(P.Mode, PenG, dG) * a + dG * Keep);
      uint32_t B = Div255(Combine(P.Mode, PenB, dB) * a + dB * Keep);
      Row[x] = (d & 0xFF000000u) | (R << 16) | (G << 8) | B;
    }
  }
}
