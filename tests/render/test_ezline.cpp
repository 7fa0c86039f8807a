// Anti-aliased lines: the edge ramp, the blend of the sixteen pen modes, cut-off ends, dashes,
// the plain canvas line with anti-aliasing off, and that nothing outside the line is touched.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <limits>

#include "render/uEZLine.h"

namespace {

constexpr QRgb kBackground = 0xFF336699;  // R 0x33, G 0x66, B 0x99

QImage Canvas(int Width = 60, int Height = 40) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(kBackground);
  return Image;
}

// The ramp of a pixel centre lying Inside pixels inside the edge: the margin runs from 0 at
// half a pixel outside to 3 at half a pixel inside.
int ExpectedRamp(double Inside) {
  double m = 3 * (Inside + 0.5);
  if (m <= 0) return 0;
  if (m >= 3) return 255;
  return static_cast<int>(std::nearbyint(255 * std::pow(std::sin(m / 2), 2) - 0.499999999999999));
}

int Blend(int Pen, int Pixel, int Alpha) { return (Pen * Alpha + Pixel * (255 - Alpha) + 127) / 255; }

TEZLine Drawer(int32_t Color, double Width, TPenMode Mode = TPenMode::pmCopy, TPenStyle Style = TPenStyle::psSolid,
               bool AntiAlias = true, bool CutOff = true) {
  TEZLine Line;
  Line.SetProp(Color, AntiAlias, Mode, Style, CutOff, 0, Width, 1);
  return Line;
}

}  // namespace

TEST(EZLine, MissingOrEmptyBitmapDrawsNothing) {
  TEZLine Line;
  EXPECT_EQ(Line.Line(nullptr, 0, 0, 10, 10), 0);
  QImage Empty;
  EXPECT_EQ(Line.Line(&Empty, 0, 0, 10, 10), 0);
  Line.PolyLine({0, 0, 5, 5, 9, 1}, nullptr);
  EXPECT_TRUE(Empty.isNull());
}

TEST(EZLine, LinesFarOutsideOrThroughInfinityAreClipped) {
  const double Inf = std::numeric_limits<double>::infinity(), NaN = std::numeric_limits<double>::quiet_NaN();
  for (bool AntiAlias : {true, false}) {
    QImage Image = Canvas();
    TEZLine Line = Drawer(0x0000FF, 3, TPenMode::pmCopy, TPenStyle::psSolid, AntiAlias);
    EXPECT_EQ(Line.Line(&Image, 10, 10, Inf, 20), 0);
    EXPECT_EQ(Line.Line(&Image, NaN, 10, 30, 20), 0);
    EXPECT_EQ(Image, Canvas());
    // A line from far away crosses the bitmap and is drawn where it does.
    Line.Line(&Image, -1e12, 20, 1e12, 20);
    EXPECT_EQ(Image.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(Image.pixel(30, 30), kBackground);
  }
}

TEST(EZLine, DefaultsAreARedLineTwoPixelsWide) {
  TEZLine Line;
  EXPECT_EQ(Line.Color(), 255);
  EXPECT_EQ(Line.Width(), 2);
}

TEST(EZLine, WideLineIsFullInsideRampedAtTheEdgeAndAbsentOutside) {
  QImage Image = Canvas();
  TEZLine Line = Drawer(0x0000FF, 10);  // red, edges at y = 15 and y = 25
  EXPECT_DOUBLE_EQ(Line.Line(&Image, 10, 20, 50, 20), 40);
  struct TRow {
    int y;
    double Inside;  // how far the pixel centre lies inside the nearer edge
  } Rows[] = {{20, 5}, {22, 3}, {24, 1}, {25, 0}, {15, 0}, {26, -1}, {14, -1}, {30, -5}};
  for (const TRow& R : Rows) {
    int a = ExpectedRamp(R.Inside);
    QRgb Expected = qRgb(Blend(255, 0x33, a), Blend(0, 0x66, a), Blend(0, 0x99, a));
    EXPECT_EQ(Image.pixel(30, R.y), Expected) << "row " << R.y;
  }
  EXPECT_EQ(Image.pixel(30, 20), qRgb(255, 0, 0));
  // Cut-off ends: the end point's column is the edge, a pixel beyond it is untouched.
  EXPECT_EQ(Image.pixel(8, 20), kBackground);
  EXPECT_EQ(Image.pixel(52, 20), kBackground);
  EXPECT_EQ(Image.pixel(30, 20 + 6), kBackground);
}

TEST(EZLine, NotCutOffEndsReachHalfAWidthBeyondTheEndPoints) {
  QImage Image = Canvas();
  TEZLine Line = Drawer(0x0000FF, 10, TPenMode::pmCopy, TPenStyle::psSolid, true, false);
  Line.Line(&Image, 20, 20, 40, 20);
  EXPECT_EQ(Image.pixel(16, 20), qRgb(255, 0, 0));
  EXPECT_EQ(Image.pixel(44, 20), qRgb(255, 0, 0));
  EXPECT_EQ(Image.pixel(14, 20), kBackground);
}

TEST(EZLine, OnlyPixelsNearTheLineChange) {
  QImage Image = Canvas();
  QImage Before = Image;
  Drawer(0x00FF00, 3).Line(&Image, 5.3, 7.8, 48.6, 31.2);
  const double Length = std::hypot(48.6 - 5.3, 31.2 - 7.8);
  const double dx = (48.6 - 5.3) / Length, dy = (31.2 - 7.8) / Length;
  int Changed = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      double t = (x - 5.3) * dx + (y - 7.8) * dy, u = -(x - 5.3) * dy + (y - 7.8) * dx;
      bool Near = std::fabs(u) < 1.5 + 0.5 && t > -0.5 && t < Length + 0.5;
      if (Image.pixel(x, y) != Before.pixel(x, y)) {
        ++Changed;
        EXPECT_TRUE(Near) << x << ", " << y;
      }
    }
  EXPECT_GT(Changed, 100);
}

TEST(EZLine, PenModesCombineBeforeTheBlend) {
  const int p = 0x5A, d = 0x33;  // red channel of pen and background
  struct TModeCase {
    TPenMode Mode;
    std::function<int(int, int)> Op;
  } Cases[] = {
      {TPenMode::pmBlack, [](int, int) { return 0; }},
      {TPenMode::pmWhite, [](int, int) { return 255; }},
      {TPenMode::pmNot, [](int, int D) { return 255 - D; }},
      {TPenMode::pmCopy, [](int P, int) { return P; }},
      {TPenMode::pmNotCopy, [](int P, int) { return 255 - P; }},
      {TPenMode::pmMergePenNot, [](int P, int D) { return (P | ~D) & 255; }},
      {TPenMode::pmMaskPenNot, [](int P, int D) { return P & ~D & 255; }},
      {TPenMode::pmMergeNotPen, [](int P, int D) { return (~P | D) & 255; }},
      {TPenMode::pmMaskNotPen, [](int P, int D) { return ~P & D & 255; }},
      {TPenMode::pmMerge, [](int P, int D) { return P | D; }},
      {TPenMode::pmNotMerge, [](int P, int D) { return ~(P | D) & 255; }},
      {TPenMode::pmMask, [](int P, int D) { return P & D; }},
      {TPenMode::pmNotMask, [](int P, int D) { return ~(P & D) & 255; }},
      {TPenMode::pmXor, [](int P, int D) { return P ^ D; }},
      {TPenMode::pmNotXor, [](int P, int D) { return ~(P ^ D) & 255; }},
  };
  for (const TModeCase& C : Cases) {
    QImage Image = Canvas();
    Drawer(p, 10, C.Mode).Line(&Image, 10, 20, 50, 20);
    // Full coverage gives the combination itself; the edge blends it with the background.
    EXPECT_EQ(qRed(Image.pixel(30, 20)), C.Op(p, d)) << static_cast<int>(C.Mode);
    int a = ExpectedRamp(0);
    EXPECT_EQ(qRed(Image.pixel(30, 25)), Blend(C.Op(p, d), d, a)) << static_cast<int>(C.Mode);
    EXPECT_EQ(Image.pixel(30, 30), kBackground) << static_cast<int>(C.Mode);
  }
  QImage Image = Canvas();
  Drawer(p, 10, TPenMode::pmNop).Line(&Image, 10, 20, 50, 20);
  EXPECT_EQ(Image, Canvas());
}

TEST(EZLine, OpacityScalesTheCoverage) {
  QImage Image = Canvas();
  TEZLine Line;
  Line.SetProp(0x0000FF, true, TPenMode::pmCopy, TPenStyle::psSolid, true, 0, 10, 0.5);
  Line.Line(&Image, 10, 20, 50, 20);
  EXPECT_EQ(qRed(Image.pixel(30, 20)), Blend(255, 0x33, 127));
}

TEST(EZLine, DashedStylesLeaveGapsThatTheStartDistanceShifts) {
  auto CentreRow = [](double Start) {
    QImage Image = Canvas(120, 20);
    TEZLine Line;
    Line.SetProp(0x0000FF, true, TPenMode::pmCopy, TPenStyle::psDash, true, Start, 2, 1);
    Line.Line(&Image, 0, 10, 119, 10);
    std::vector<bool> Painted;
    for (int x = 0; x < 120; ++x) Painted.push_back(Image.pixel(x, 10) != kBackground);
    return Painted;
  };
  // Dashes of four widths and gaps of two: 8 pixels on, 4 off.
  std::vector<bool> Row = CentreRow(0);
  EXPECT_TRUE(Row[3]);
  EXPECT_FALSE(Row[10]);
  EXPECT_TRUE(Row[15]);
  EXPECT_FALSE(Row[22]);
  std::vector<bool> Shifted = CentreRow(6);
  for (int x = 0; x + 6 < 120; ++x) EXPECT_EQ(Shifted[x], Row[x + 6]) << x;
  // A clear pen draws nothing.
  QImage Image = Canvas();
  Drawer(0x0000FF, 4, TPenMode::pmCopy, TPenStyle::psClear).Line(&Image, 0, 10, 50, 10);
  EXPECT_EQ(Image, Canvas());
}

TEST(EZLine, WithoutAntiAliasingItIsAPlainLineOfRoundedWidth) {
  QImage Image = Canvas();
  Drawer(0x00FF00, 2.6, TPenMode::pmCopy, TPenStyle::psSolid, false).Line(&Image, 10, 20, 50, 20);
  int Rows = 0;
  for (int y = 0; y < Image.height(); ++y) {
    QRgb Pixel = Image.pixel(30, y);
    if (Pixel == kBackground) continue;
    EXPECT_EQ(Pixel, qRgb(0, 255, 0)) << "row " << y;  // no blending
    ++Rows;
  }
  EXPECT_EQ(Rows, 3);
}

TEST(EZLine, WithoutAntiAliasingTheXorModeInvertsTwice) {
  QImage Image = Canvas();
  TEZLine Line = Drawer(0xFFFFFF, 1, TPenMode::pmXor, TPenStyle::psSolid, false);
  Line.Line(&Image, 5, 5, 40, 30);
  EXPECT_NE(Image, Canvas());
  Line.Line(&Image, 5, 5, 40, 30);
  EXPECT_EQ(Image, Canvas());
}

TEST(EZLine, PolyLineDrawsEverySegment) {
  QImage Image = Canvas();
  Drawer(0x0000FF, 4).PolyLine({10, 10, 50, 10, 50, 35}, &Image);
  EXPECT_EQ(Image.pixel(30, 10), qRgb(255, 0, 0));
  EXPECT_EQ(Image.pixel(50, 25), qRgb(255, 0, 0));
  EXPECT_EQ(Image.pixel(30, 25), kBackground);
}
