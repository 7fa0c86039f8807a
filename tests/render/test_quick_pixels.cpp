// Pixel access per image format: the bytes each writer leaves in memory, reading them back,
// palette lookups with their cache, and the formats that are refused.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>

#include "geometry/uErrors.h"
#include "render/uQuickPixels.h"

namespace {

// One row drives one pass of the layout test: Color is written to pixel (2, 1) of a fresh image in
// Format, then the raw memory is compared with Bytes and the value read back with ReadBack. The
// length of Bytes also serves as the pixel size in bytes, so a row must list every byte of the
// pixel, alpha included.
struct TLayoutCase {
  const char* Name;
  QImage::Format Format;
  // Counts colour bits, not storage: RGB555 gives 15 although its pixel takes two bytes.
  int BPP;
  int32_t Color;                   // model colour, red in the low byte
  std::vector<uint8_t> Bytes;      // what pixel (2, 1) holds in memory afterwards
  // In the 5 and 6 bit formats this survives only for colours that fit. Dark blue 0x10 is stored
  // as 0x10 >> 3 = 2 and widens back to 0x10; a full channel, 31, must come back as 255 and not
  // 248.
  int32_t ReadBack;                // GetPixels of the same pixel
};

// 16-bit pixels are stored in the machine's (little-endian) order.
const TLayoutCase kLayouts[] = {
    {"24 bits BGR, red", QImage::Format_BGR888, 24, 0x0000FF, {0x00, 0x00, 0xFF}, 0x0000FF},
    {"24 bits BGR, mixed", QImage::Format_BGR888, 24, 0x123456, {0x12, 0x34, 0x56}, 0x123456},
    {"24 bits RGB, red", QImage::Format_RGB888, 24, 0x0000FF, {0xFF, 0x00, 0x00}, 0x0000FF},
    {"16 bits 565, white", QImage::Format_RGB16, 16, 0xFFFFFF, {0xFF, 0xFF}, 0xFFFFFF},
    {"16 bits 565, red", QImage::Format_RGB16, 16, 0x0000FF, {0x00, 0xF8}, 0x0000FF},
    {"16 bits 565, green", QImage::Format_RGB16, 16, 0x00FF00, {0xE0, 0x07}, 0x00FF00},
    {"15 bits, white", QImage::Format_RGB555, 15, 0xFFFFFF, {0xFF, 0x7F}, 0xFFFFFF},
    {"15 bits, green", QImage::Format_RGB555, 15, 0x00FF00, {0xE0, 0x03}, 0x00FF00},
    {"15 bits, dark blue", QImage::Format_RGB555, 15, 0x100000, {0x02, 0x00}, 0x100000},
    {"32 bits, red", QImage::Format_RGB32, 32, 0x0000FF, {0x00, 0x00, 0xFF, 0xFF}, 0x0000FF},
    {"32 bits ARGB, mixed", QImage::Format_ARGB32, 32, 0x123456, {0x12, 0x34, 0x56, 0xFF}, 0x123456},
    {"32 bits premultiplied", QImage::Format_ARGB32_Premultiplied, 32, 0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFF},
};

}  // namespace

TEST(QuickPixels, WritersLeaveTheFormatsByteLayout) {
  for (const TLayoutCase& C : kLayouts) {
    QImage Image(5, 3, C.Format);
    // QImage leaves new memory uninitialised, so without this the neighbour checks would read
    // garbage. It also zeroes the alpha of the ARGB formats, so the 0xFF expected there must come
    // from the writer.
    Image.fill(0);
    TQuickPixels Pixels;
    Pixels.Attach(&Image);
    EXPECT_EQ(Pixels.BPP(), C.BPP) << C.Name;
    Pixels.SetPixels(2, 1, C.Color);
    const int Bytes = static_cast<int>(C.Bytes.size());
    const uchar* Pixel = Image.constScanLine(1) + 2 * Bytes;
    EXPECT_EQ(std::vector<uint8_t>(Pixel, Pixel + Bytes), C.Bytes) << C.Name;
    EXPECT_EQ(Pixels.GetPixels(2, 1), C.ReadBack) << C.Name;
    // The neighbours are untouched.
    for (int x : {1, 3}) EXPECT_EQ(Pixels.GetPixels(x, 1), 0) << C.Name;
    EXPECT_EQ(Pixels.GetPixels(2, 0), 0) << C.Name;
  }
}

TEST(QuickPixels, TwentyFourBitImagesShowTheWrittenColour) {
  for (QImage::Format Format : {QImage::Format_BGR888, QImage::Format_RGB888}) {
    QImage Image(3, 3, Format);
    TQuickPixels Pixels;
    Pixels.Attach(&Image);
    Pixels.SetPixels(1, 1, 0x123456);
    // Model colours keep red in the low byte and QRgb keeps it in the high one: 0x123456 is red
    // 0x56, green 0x34, blue 0x12, hence 0x563412.
    EXPECT_EQ(Image.pixel(1, 1) & 0xFFFFFF, 0x563412u) << Format;
  }
}

TEST(QuickPixels, RowsStartAtTheImagesScanLines) {
  QImage Image(7, 4, QImage::Format_BGR888);
  TQuickPixels Pixels;
  Pixels.Attach(&Image);
  EXPECT_EQ(Pixels.Width(), 7);
  EXPECT_EQ(Pixels.Height(), 4);
  EXPECT_EQ(Pixels.Start(), Image.constScanLine(0));
  // Width 7 is chosen for its padding: 7 * 3 = 21 bytes, which QImage rounds up to a multiple of
  // four, 24. A step computed from the width alone would miss row 3 by 9 bytes.
  EXPECT_EQ(Pixels.Start() + 3 * Pixels.Delta(), Image.constScanLine(3));
}

TEST(QuickPixels, MonoSetsBitsMostSignificantFirstByNearestPaletteIndex) {
  QImage Image(16, 2, QImage::Format_Mono);
  Image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  Image.fill(0);
  TQuickPixels Pixels;
  Pixels.Attach(&Image);
  EXPECT_EQ(Pixels.BPP(), 1);
  Pixels.SetPixels(0, 1, 0xF0F0F0);  // near white: index 1
  Pixels.SetPixels(9, 1, 0xFFFFFF);
  Pixels.SetPixels(10, 1, 0x202020);  // near black: index 0, stays clear
  EXPECT_EQ(Image.constScanLine(1)[0], 0x80);
  // Pixel 9 is the second bit from the top of byte 1, 0x80 >> 1 = 0x40. Pixel 10 would have added
  // 0x20.
  EXPECT_EQ(Image.constScanLine(1)[1], 0x40);
  EXPECT_EQ(Pixels.GetPixels(0, 1), 0xFFFFFF);
  EXPECT_EQ(Pixels.GetPixels(10, 1), 0);
  // Writing index 0 over a set bit has to clear it; a writer that only sets bits would leave 0x80.
  Pixels.SetPixels(0, 1, 0);
  EXPECT_EQ(Image.constScanLine(1)[0], 0x00);
}

TEST(QuickPixels, Indexed8WritesTheNearestIndexOrTheRawIndex) {
  QImage Image(4, 4, QImage::Format_Indexed8);
  Image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
  Image.fill(0);
  TQuickPixels Pixels;
  Pixels.Attach(&Image);
  EXPECT_EQ(Pixels.BPP(), 8);
  // The palette is held as model colours, so qRgb(255, 0, 0) appears as 0x0000FF.
  EXPECT_EQ(Pixels.Palette(), (std::vector<int32_t>{0, 0x0000FF, 0x00FF00, 0xFF0000}));
  Pixels.SetPixels(1, 2, 0x1010E0);  // reddish: index 1
  Pixels.SetPixels(2, 2, 0xD00000);  // bluish: index 3
  EXPECT_EQ(Image.constScanLine(2)[1], 1);
  EXPECT_EQ(Image.constScanLine(2)[2], 3);
  EXPECT_EQ(Pixels.GetPixels(2, 2), 0xFF0000);
  // From here both the value written and the value read are indices. Taken as a colour, 2 would be
  // almost black and land on index 0.
  Pixels.SetByPaletteIndex(true);
  Pixels.SetPixels(3, 2, 2);
  EXPECT_EQ(Image.constScanLine(2)[3], 2);
  EXPECT_EQ(Pixels.GetPixels(3, 2), 2);
}

TEST(QuickPixels, PalIndexCacheIsEmptiedByAttach) {
  QImage Image(2, 2, QImage::Format_Indexed8);
  Image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  TQuickPixels Pixels;
  Pixels.Attach(&Image);
  EXPECT_EQ(Pixels.PalIndex(0xE0E0E0), 1);
  // Asked twice so that the second answer can come from the cache.
  EXPECT_EQ(Pixels.PalIndex(0xE0E0E0), 1);
  // This puts 0x101010 into the cache as index 0. After the palette is swapped, a leftover entry
  // would still answer 0 where 1 is right.
  EXPECT_EQ(Pixels.PalIndex(0x101010), 0);
  Image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  Pixels.Attach(&Image);
  EXPECT_EQ(Pixels.PalIndex(0x101010), 1);
}

TEST(QuickPixels, UnsupportedFormatsAreRefused) {
  const QImage::Format Refused[] = {QImage::Format_Grayscale8, QImage::Format_RGB444, QImage::Format_MonoLSB,
                                    QImage::Format_RGBX8888, QImage::Format_RGB30};
  for (QImage::Format Format : Refused) {
    QImage Image(3, 3, Format);
    TQuickPixels Pixels;
    try {
      Pixels.Attach(&Image);
      // FAIL returns from the test, so the first accepted format ends the loop and the null checks
      // below don't run.
      FAIL() << "format " << Format << " was accepted";
    } catch (const EQuorvexError& E) {
      EXPECT_STREQ(E.what(), "Bitmap format is not supported");
    }
  }
  QImage Null;
  TQuickPixels Pixels;
  EXPECT_THROW(Pixels.Attach(&Null), EQuorvexError);
  EXPECT_THROW(Pixels.Attach(nullptr), EQuorvexError);
}

TEST(QuickPixels, TrackingFollowsAnImageThatWasReplacedOrShared) {
  QImage Image(4, 4, QImage::Format_RGB32);
  Image.fill(0);
  TQuickPixels Pixels;
  Pixels.Attach(&Image);
  // With tracking on, the writes below must notice a changed image by themselves, as Attach is not
  // called again.
  Pixels.SetTrackBitmapChange(true);

  // A copy shares the memory until one side writes: the copy must keep its pixels.
  QImage Copy = Image;
  // Writing through a pointer remembered from Attach would change Copy too, since both images
  // still share that memory.
  Pixels.SetPixels(1, 1, 0x0000FF);
  EXPECT_EQ(Copy.pixel(1, 1) & 0xFFFFFF, 0u);
  EXPECT_EQ(Image.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);

  // A new, larger image in the same variable: writes reach the new memory.
  Image = QImage(20, 10, QImage::Format_BGR888);
  Image.fill(0);
  // The point lies outside the old 4x4 image, and the pixel size has dropped from four bytes to
  // three, so size, format and address must all be taken anew before the write.
  Pixels.SetPixels(15, 8, 0x00FF00);
  EXPECT_EQ(Pixels.Width(), 20);
  EXPECT_EQ(Pixels.BPP(), 24);
  EXPECT_EQ(Image.pixel(15, 8) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Pixels.GetPixels(15, 8), 0x00FF00);
}
