// Anti-aliased lines: the edge ramp, the blend of the sixteen pen modes, cut-off ends, dashes,
// the plain canvas line with anti-aliasing off, and that nothing outside the line is touched.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "EZLineReference.h"
#include "render/uEZLine.h"

namespace {

constexpr QRgb kBackground = 0xFF336699;  // R 0x33, G 0x66, B 0x99

// The format reports alpha 0xFF for each pixel, so results compare directly with kBackground. A
// fresh Canvas() also serves as the untouched picture in the whole-image comparisons below.
QImage Canvas(int Width = 60, int Height = 40) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(kBackground);
  return Image;
}

// The ramp of a pixel centre lying Inside pixels inside the edge: the margin runs from 0 at
// half a pixel outside to 3 at half a pixel inside.
int ExpectedRamp(double Inside) {
  // A pixel centre right on the edge has Inside 0, so m is 1.5 and 255 times the squared sine of
  // 0.75 is 118.48, which ends as coverage 118.
  double m = 3 * (Inside + 0.5);
  if (m <= 0) return 0;
  // The curve itself only climbs to about 253 at m = 3, so full coverage has to be set here rather
  // than computed.
  if (m >= 3) return 255;
  // Taking off just under a half before rounding to nearest drops the fraction: 118.48 becomes
  // 117.98 and then 118. The offset stays a hair below 0.5 so that an exact whole number is not
  // pulled down by one.
  return static_cast<int>(std::nearbyint(255 * std::pow(std::sin(m / 2), 2) - 0.499999999999999));
}

// Adding 127 before the division rounds to the nearest level. Alpha 0 gives back Pixel and alpha
// 255 gives back Pen exactly. Red 255 over 0x33 at alpha 118 is 37204 / 255, so 145.
int Blend(int Pen, int Pixel, int Alpha) { return (Pen * Alpha + Pixel * (255 - Alpha) + 127) / 255; }

// Color holds red in its lowest byte, the reverse of QRgb, so 0x0000FF paints qRgb(255, 0, 0). The
// dash start distance is fixed at 0 and the opacity at 1; tests that vary those call SetProp
// themselves.
TEZLine Drawer(int32_t Color, double Width, TPenMode Mode = TPenMode::pmCopy, TPenStyle Style = TPenStyle::psSolid,
               bool AntiAlias = true, bool CutOff = true) {
  TEZLine Line;
  Line.SetProp(Color, AntiAlias, Mode, Style, CutOff, 0, Width, 1);
  return Line;
}

}  // namespace

// Line returns the length it drew, so 0 tells the caller that nothing was painted. Both a null
// pointer and a QImage without pixels must be survived.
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
  // The anti-aliased and the plain drawing are both put through the same coordinates, since each
  // has to cope with them.
  for (bool AntiAlias : {true, false}) {
    QImage Image = Canvas();
    TEZLine Line = Drawer(0x0000FF, 3, TPenMode::pmCopy, TPenStyle::psSolid, AntiAlias);
    // An end point that is infinite or not a number has no direction to draw in, so the whole line
    // is refused, while the huge but finite one below must still be drawn.
    EXPECT_EQ(Line.Line(&Image, 10, 10, Inf, 20), 0);
    EXPECT_EQ(Line.Line(&Image, NaN, 10, 30, 20), 0);
    EXPECT_EQ(Image, Canvas());
    // A line from far away crosses the bitmap and is drawn where it does.
    Line.Line(&Image, -1e12, 20, 1e12, 20);
    EXPECT_EQ(Image.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(Image.pixel(30, 30), kBackground);
  }
}

// A drawer that never saw SetProp must already be usable; 255 is red because red is the lowest
// byte.
TEST(EZLine, DefaultsAreARedLineTwoPixelsWide) {
  TEZLine Line;
  EXPECT_EQ(Line.Color(), 255);
  EXPECT_EQ(Line.Width(), 2);
}

TEST(EZLine, WideLineIsFullInsideRampedAtTheEdgeAndAbsentOutside) {
  QImage Image = Canvas();
  TEZLine Line = Drawer(0x0000FF, 10);  // red, edges at y = 15 and y = 25
  // The returned length is the distance between the end points, 50 - 10, whatever the width.
  EXPECT_DOUBLE_EQ(Line.Line(&Image, 10, 20, 50, 20), 40);
  struct TRow {
    // Width 10 puts the edges 5 pixels either side of row 20. Rows 15 and 25 lie on them and get
    // coverage 118, rows 14 and 26 are a full pixel outside and get 0, and row 24 is already full.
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

// With CutOff false the width of 10 adds 5 pixels at each end, so the band runs from x = 15 to 45.
// Columns 16 and 44 are one pixel inside and fully covered, column 14 is one pixel outside.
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
      // t is the distance along the line from its start and u the distance across it, both found
      // by projecting the pixel on the unit direction (dx, dy).
      double t = (x - 5.3) * dx + (y - 7.8) * dy, u = -(x - 5.3) * dy + (y - 7.8) * dx;
      // Half the width is 1.5, and the ramp adds half a pixel on every side. The comparison is
      // strict because coverage has fallen to 0 at exactly that distance.
      bool Near = std::fabs(u) < 1.5 + 0.5 && t > -0.5 && t < Length + 0.5;
      if (Image.pixel(x, y) != Before.pixel(x, y)) {
        ++Changed;
        EXPECT_TRUE(Near) << x << ", " << y;
      }
    }
  // The band covers roughly 49 by 3 pixels, so about 148. Without this lower bound a drawer that
  // painted nothing would pass.
  EXPECT_GT(Changed, 100);
}

TEST(EZLine, PenModesCombineBeforeTheBlend) {
  // The pen value only fills the lowest byte of the colour, so the red channel alone is checked at
  // the pen's value.
  const int p = 0x5A, d = 0x33;  // red channel of pen and background
  struct TModeCase {
    TPenMode Mode;
    // Op takes the pen first and the background second. The inverting cases mask with 255 because
    // ~ on an int also sets the bits above the channel. For example, pmMaskPenNot gives 0x5A &
    // 0xCC = 0x48.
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
    // On the edge the combined colour is mixed with the background at coverage 118. For pmXor the
    // combination is 0x5A ^ 0x33 = 105, and blending it over 51 gives 76. Blending the pen first
    // and combining afterwards would give another value.
    int a = ExpectedRamp(0);
    EXPECT_EQ(qRed(Image.pixel(30, 25)), Blend(C.Op(p, d), d, a)) << static_cast<int>(C.Mode);
    EXPECT_EQ(Image.pixel(30, 30), kBackground) << static_cast<int>(C.Mode);
  }
  QImage Image = Canvas();
  // pmNop leaves the background alone, so it stands outside the table and is checked over the
  // whole picture.
  Drawer(p, 10, TPenMode::pmNop).Line(&Image, 10, 20, 50, 20);
  EXPECT_EQ(Image, Canvas());
}

TEST(EZLine, OpacityScalesTheCoverage) {
  QImage Image = Canvas();
  TEZLine Line;
  Line.SetProp(0x0000FF, true, TPenMode::pmCopy, TPenStyle::psSolid, true, 0, 10, 0.5);
  Line.Line(&Image, 10, 20, 50, 20);
  // Opacity 0.5 turns full coverage of 255 into 127, the half being dropped, and the red channel
  // becomes 153.
  EXPECT_EQ(qRed(Image.pixel(30, 20)), Blend(255, 0x33, 127));
}

TEST(EZLine, DashedStylesLeaveGapsThatTheStartDistanceShifts) {
  // Reads the dash pattern along the middle of a horizontal line as painted or not, for a line
  // that begins Start pixels into the pattern.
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
  // The pattern repeats every 12 pixels: 3 lies in the first dash, 10 in the gap from 8 to 12, and
  // 15 and 22 are the same two places one period on.
  EXPECT_TRUE(Row[3]);
  EXPECT_FALSE(Row[10]);
  EXPECT_TRUE(Row[15]);
  EXPECT_FALSE(Row[22]);
  std::vector<bool> Shifted = CentreRow(6);
  // Starting 6 pixels into the pattern must show at x what the unshifted line shows at x + 6. The
  // last six columns have no partner and are left out.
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
  // A width of 2.6 is rounded to 3 whole rows.
  EXPECT_EQ(Rows, 3);
}

TEST(EZLine, WithoutAntiAliasingTheXorModeInvertsTwice) {
  QImage Image = Canvas();
  // Xor with white flips every bit of each channel, so drawing the same line again must restore
  // the picture exactly. The inequality in between proves that the first pass drew something.
  TEZLine Line = Drawer(0xFFFFFF, 1, TPenMode::pmXor, TPenStyle::psSolid, false);
  Line.Line(&Image, 5, 5, 40, 30);
  EXPECT_NE(Image, Canvas());
  Line.Line(&Image, 5, 5, 40, 30);
  EXPECT_EQ(Image, Canvas());
}

TEST(EZLine, PolyLineDrawsEverySegment) {
  QImage Image = Canvas();
  // The numbers are x, y pairs, so three points make two segments that meet at (50, 10).
  Drawer(0x0000FF, 4).PolyLine({10, 10, 50, 10, 50, 35}, &Image);
  EXPECT_EQ(Image.pixel(30, 10), qRgb(255, 0, 0));
  EXPECT_EQ(Image.pixel(50, 25), qRgb(255, 0, 0));
  // A closing segment back to the first point would cross column 30 at y = 22.5 and tint this
  // pixel, so the polyline has to stay open.
  EXPECT_EQ(Image.pixel(30, 25), kBackground);
}

namespace {

// A background where every pixel differs from its neighbours, alpha included, so that a pixel
// blended twice, skipped or blended with the wrong coverage shows.
QImage Gradient(QImage::Format Format) {
  QImage Image(64, 48, Format);
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      // Each pixel is written as one 32-bit word, so Format must be a 32-bit one. At 64 by 48 the
      // largest red is 252 and the largest green 235, so neither spills into the next channel.
      auto* Row = reinterpret_cast<uint32_t*>(Image.scanLine(y));
      Row[x] = static_cast<uint32_t>((((x * 37 + y * 11) & 0xFF) << 24) | ((x * 4) << 16) | ((y * 5) << 8) |
                                     ((x * y) & 0xFF));
    }
  return Image;
}

struct TLineCase {
  std::string Name;
  TReferencePen Pen;
  double X1, Y1, X2, Y2;
};

TReferencePen PenOf(double Width, TPenMode Mode = TPenMode::pmCopy, TPenStyle Style = TPenStyle::psSolid,
                    double Opacity = 1, bool CutOff = true) {
  TReferencePen Pen;
  // The three channels differ, so a swap of red and blue would show.
  Pen.Color = 0x2080F0;
  Pen.Width = Width;
  Pen.Mode = Mode;
  Pen.Style = Style;
  Pen.Opacity = Opacity;
  Pen.CutOff = CutOff;
  return Pen;
}

// The named cases aim at the places where a drawer changes its path: the switch between steep and
// shallow, the bitmap borders, degenerate lengths and widths, and very large coordinates.
std::vector<TLineCase> LineCases() {
  std::vector<TLineCase> Cases = {
      {"horizontal on a pixel row", PenOf(1), 5, 20, 50, 20},
      {"horizontal between rows", PenOf(1), 5, 20.5, 50, 20.5},
      {"vertical", PenOf(1), 30, 3, 30, 44},
      {"vertical, right to left of a column", PenOf(2), 30.25, 44, 30.25, 3},
      {"diagonal", PenOf(1), 2, 2, 45, 45},
      {"just steeper than diagonal", PenOf(1), 2, 2, 40, 40.000001},
      {"just shallower than diagonal", PenOf(1), 2, 2, 40.000001, 40},
      {"shallow", PenOf(1.5), 1.3, 30.2, 62.7, 24.9},
      {"steep", PenOf(1.5), 20.6, 46.1, 27.3, 0.4},
      {"zero length", PenOf(3), 20.3, 20.7, 20.3, 20.7},
      {"zero length, ends not cut off", PenOf(3, TPenMode::pmCopy, TPenStyle::psSolid, 1, false), 20.3, 20.7, 20.3,
       20.7},
      {"shorter than a pixel", PenOf(2), 10.1, 10.1, 10.4, 10.3},
      {"zero width", PenOf(0), 3, 4, 50, 30},
      {"wide", PenOf(9), 8, 40, 55, 9},
      {"thinner than a pixel", PenOf(0.4), 3, 40, 60, 11},
      {"crossing the left border", PenOf(2), -15, 10, 20, 30},
      {"crossing the right border", PenOf(2), 40, 5, 80, 44},
      {"crossing the top border", PenOf(2), 10, -12, 25, 30},
      {"crossing the bottom border", PenOf(2), 50, 10, 41, 70},
      {"outside, its band reaching row 0", PenOf(1), 5, -0.7, 60, -0.7},
      {"outside, its band reaching the last column", PenOf(1), 63.6, 2, 63.6, 40},
      {"outside, beyond reach", PenOf(1), 5, -1.5, 60, -1.5},
      {"corner to corner through the bitmap", PenOf(1), -10, -10, 80, 70},
      {"from far away", PenOf(2), -1e7, 21, 1e7, 26},
      {"from very far away", PenOf(2), -1e12, 20, 30, 1e12},
      {"just within the near range", PenOf(1), -1e6, 10, 1e6, 30},
      {"ends not cut off", PenOf(4, TPenMode::pmCopy, TPenStyle::psSolid, 1, false), 10, 10, 50, 35},
      {"half opaque", PenOf(2, TPenMode::pmCopy, TPenStyle::psSolid, 0.55), 4, 44, 60, 3},
      {"xor", PenOf(3, TPenMode::pmXor), 4, 4, 58, 41},
      {"mask pen not", PenOf(2, TPenMode::pmMaskPenNot), 58, 4, 4, 41},
      {"dashed", PenOf(2, TPenMode::pmCopy, TPenStyle::psDashDot), 2, 30, 61, 12},
      {"dotted and steep", PenOf(1, TPenMode::pmCopy, TPenStyle::psDot), 30, 1, 36, 46},
  };
  // Seeded lines of every direction, length and width, most with the plain pen the engines use.
  std::mt19937 Random(23);
  // The ranges go 20 pixels past the 64 by 48 bitmap on every side, so lines also cross the
  // borders or miss it. Each value is drawn in a statement of its own; reordering them changes
  // every later line.
  std::uniform_real_distribution<double> X(-20, 84), Y(-20, 68), Unit(0, 1);
  const double Widths[] = {0.5, 1, 1, 1, 2, 2.5, 4};
  const TPenMode Modes[] = {TPenMode::pmCopy, TPenMode::pmCopy, TPenMode::pmCopy, TPenMode::pmNotXor};
  for (int i = 0; i < 300; ++i) {
    const double Width = Widths[Random() % std::size(Widths)];
    const TPenMode Mode = Modes[Random() % std::size(Modes)];
    const double Opacity = Unit(Random) < 0.1 ? 0.7 : 1;
    const bool CutOff = Unit(Random) < 0.8;
    double X1 = X(Random), Y1 = Y(Random), X2 = X(Random), Y2 = Y(Random);
    // The end point is replaced by one at most 3 pixels away on each axis, which makes 60 of the
    // 300 lines short.
    if (i % 5 == 0) {  // short ones, where the ends make most of the pixels
      X2 = X1 + 6 * (Unit(Random) - 0.5);
      Y2 = Y1 + 6 * (Unit(Random) - 0.5);
    }
    Cases.push_back({"random " + std::to_string(i), PenOf(Width, Mode, TPenStyle::psSolid, Opacity, CutOff), X1, Y1,
                     X2, Y2});
  }
  return Cases;
}

// Only meant for two images of equal size, as the bounds come from Got. The values are printed as
// decimal QRgb numbers.
std::string FirstDifference(const QImage& Got, const QImage& Expected) {
  for (int y = 0; y < Got.height(); ++y)
    for (int x = 0; x < Got.width(); ++x)
      if (Got.pixel(x, y) != Expected.pixel(x, y))
        return "first at " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(Got.pixel(x, y)) +
               " instead of " + std::to_string(Expected.pixel(x, y));
  return "none";
}

}  // namespace

TEST(EZLine, EveryPixelIsTheOneTheFirstDrawerBlended) {
  const std::vector<TLineCase> Cases = LineCases();
  // Both pixel loops: the vector one (where the processor has it) and the plain one.
  for (bool Wide : {true, false}) {
    for (QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
      size_t Drawn = 0;
      for (const TLineCase& C : Cases) {
        QImage Got = Gradient(Format), Expected = Gradient(Format);
        TEZLine Line;
        Line.SetProp(C.Pen.Color, true, C.Pen.Mode, C.Pen.Style, C.Pen.CutOff, C.Pen.StartDistance, C.Pen.Width,
                     C.Pen.Opacity);
        // The switch is static and so shared by every drawer. The call returns the former setting,
        // which is put back straight after the line so that no other test inherits it.
        const bool Was = TEZLine::AllowWideVectors(Wide);
        Line.Line(&Got, C.X1, C.Y1, C.X2, C.Y2);
        TEZLine::AllowWideVectors(Was);
        ReferenceLine(Expected, C.Pen, C.X1, C.Y1, C.X2, C.Y2);
        // A case counts as drawn when the reference changed the background, so the count does not
        // depend on the drawer under test.
        if (Expected != Gradient(Format)) ++Drawn;
        EXPECT_TRUE(Got == Expected) << C.Name << " (format " << Format << (Wide ? ", wide vectors" : "")
                                     << "): " << FirstDifference(Got, Expected);
      }
      // Zero width, zero length cut off and the line beyond reach draw nothing; a few random
      // lines miss the bitmap. Most must draw, or the comparison proves nothing.
      EXPECT_GT(Drawn, Cases.size() * 3 / 4);
    }
  }
}
