// GIF files written by TGifWriter, read back with the library's own decoder: frames, delays,
// the looping extension, palettes (global, per frame, quantised) and atomic replacement.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <set>
#include <tuple>

#include "render/uGifWriter.h"

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed open never reaches DGifCloseFile.
// The error code of closing is not asked for.
struct TGifCloser {
  void operator()(GifFileType* Gif) const { DGifCloseFile(Gif, nullptr); }
};
using TGif = std::unique_ptr<GifFileType, TGifCloser>;

// Returns an empty pointer when the file cannot be opened, so callers assert on it before use.
// DGifSlurp reads all frames into SavedImages, which the helpers below index directly.
TGif ReadGif(const QString& FileName) {
  int Error = 0;
  TGif Gif(DGifOpenFileName(FileName.toLocal8Bit().constData(), &Error));
  EXPECT_TRUE(Gif) << GifErrorString(Error);
  if (Gif) {
    EXPECT_EQ(DGifSlurp(Gif.get()), GIF_OK) << GifErrorString(Gif->Error);
  }
  return Gif;
}

int DelayOf(GifFileType* Gif, int Frame) {
  // Zeroed first, so a frame without a control block fails the check and yields 0 instead of a
  // stray value. The delay is in hundredths of a second.
  GraphicsControlBlock Gcb{};
  EXPECT_EQ(DGifSavedExtensionToGCB(Gif, Frame, &Gcb), GIF_OK);
  return Gcb.DelayTime;
}

// The loop count of the NETSCAPE2.0 block, or -1 when the file has none.
int LoopCountOf(GifFileType* Gif) {
  // Needs at least one decoded frame, because the decoder attaches the blocks in front of a
  // picture to that picture.
  const SavedImage& First = Gif->SavedImages[0];
  // The count sits in the block after the name, so the search stops one block early.
  for (int i = 0; i + 1 < First.ExtensionBlockCount; ++i) {
    const ExtensionBlock& B = First.ExtensionBlocks[i];
    if (B.Function == APPLICATION_EXT_FUNC_CODE && B.ByteCount == 11 && std::memcmp(B.Bytes, "NETSCAPE2.0", 11) == 0) {
      const ExtensionBlock& Data = First.ExtensionBlocks[i + 1];
      // Byte 0 is the sub-block number, and the count follows with its low byte first: 3 is stored
      // as 3, 0.
      return Data.Bytes[1] | Data.Bytes[2] << 8;
    }
  }
  return -1;
}

// The colour of a decoded pixel as 0xRRGGBB.
uint32_t ColorAt(GifFileType* Gif, int Frame, int x, int y) {
  const SavedImage& Image = Gif->SavedImages[Frame];
  // A frame's own palette takes precedence over the global one. One of the two must exist, and x
  // and y count within the frame's own raster.
  const ColorMapObject* Map = Image.ImageDesc.ColorMap ? Image.ImageDesc.ColorMap : Gif->SColorMap;
  const GifColorType& C = Map->Colors[Image.RasterBits[y * Image.ImageDesc.Width + x]];
  return C.Red << 16 | C.Green << 8 | C.Blue;
}

// Colours may be given without alpha, as RGB32 does not use it.
QImage Filled(int Width, int Height, QRgb Color) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Color);
  return Image;
}

}  // namespace

TEST(GifWriter, AnimationKeepsFramesDelaysAndTheLoop) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("anim.gif");
  TGifWriter Writer;
  const QRgb Colors[] = {0xFF0000, 0x00FF00, 0x0000FF};
  const int Delays[] = {10, 20, 35};
  for (int i = 0; i < 3; ++i) {
    QImage Frame = Filled(16, 8, Colors[i]);
    // One white pixel off the origin shows whether rows and columns keep their places, which a
    // plain fill could not.
    Frame.setPixel(3, 2, 0xFFFFFF);
    Writer.AddFrame(Frame, Delays[i]);
  }
  EXPECT_EQ(Writer.FrameCount(), 3);
  QString Error;
  ASSERT_TRUE(Writer.Save(Name, &Error)) << Error.toStdString();

  TGif Gif = ReadGif(Name);
  ASSERT_TRUE(Gif);
  ASSERT_EQ(Gif->ImageCount, 3);
  EXPECT_EQ(Gif->SWidth, 16);
  EXPECT_EQ(Gif->SHeight, 8);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(DelayOf(Gif.get(), i), Delays[i]) << "frame " << i;
    EXPECT_EQ(ColorAt(Gif.get(), i, 0, 0), Colors[i]) << "frame " << i;
    EXPECT_EQ(ColorAt(Gif.get(), i, 3, 2), 0xFFFFFFu) << "frame " << i;
  }
  // A stored count of 0 means repeating for ever, which is what the writer does when SetLooping is
  // not called.
  EXPECT_EQ(LoopCountOf(Gif.get()), 0);
  // Four colours in all: one global palette, reduced to the colours used.
  ASSERT_NE(Gif->SColorMap, nullptr);
  EXPECT_EQ(Gif->SColorMap->ColorCount, 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Gif->SavedImages[i].ImageDesc.ColorMap, nullptr);
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // The delays and the loop are extension blocks of the 89a format, so the older signature would
  // not do.
  EXPECT_EQ(File.read(6), QByteArray("GIF89a"));
}

TEST(GifWriter, LoopCountAndPlayingOnce) {
  QTemporaryDir Dir;
  // Looping with a count must store that count; playing once must write no loop block at all,
  // hence -1. Both rounds save to the same name, and the reader closes at the end of each.
  for (auto [Looping, Count, Expected] : {std::tuple{true, 3, 3}, std::tuple{false, 0, -1}}) {
    TGifWriter Writer;
    Writer.SetLooping(Looping, Count);
    Writer.AddFrame(Filled(4, 4, 0x000000), 5);
    Writer.AddFrame(Filled(4, 4, 0xFFFFFF), 5);
    const QString Name = Dir.filePath("loop.gif");
    ASSERT_TRUE(Writer.Save(Name));
    TGif Gif = ReadGif(Name);
    ASSERT_TRUE(Gif);
    EXPECT_EQ(LoopCountOf(Gif.get()), Expected);
  }
}

TEST(GifWriter, SinglePictureHasOneFrameAndNoLoop) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("still.gif");
  QImage Image = Filled(10, 6, 0x408080);
  Image.setPixel(9, 5, 0x000000);
  ASSERT_TRUE(SaveImageAsGif(Image, Name));
  TGif Gif = ReadGif(Name);
  ASSERT_TRUE(Gif);
  EXPECT_EQ(Gif->ImageCount, 1);
  EXPECT_EQ(LoopCountOf(Gif.get()), -1);
  // Two colours fit the smallest palette, so the table is not padded beyond 2.
  EXPECT_EQ(Gif->SColorMap->ColorCount, 2);
  EXPECT_EQ(ColorAt(Gif.get(), 0, 0, 0), 0x408080u);
  EXPECT_EQ(ColorAt(Gif.get(), 0, 9, 5), 0x000000u);
}

TEST(GifWriter, FramesThatShareNoPaletteGetTheirOwn) {
  // 200 greys in one frame and 200 reds in the other: 400 colours, no global palette.
  QImage Greys(200, 1, QImage::Format_RGB32), Reds(200, 1, QImage::Format_RGB32);
  for (int x = 0; x < 200; ++x) {
    Greys.setPixel(x, 0, qRgb(x, x, x));
    // Starting at 50 keeps the reds clear of the black among the greys, so no colour is shared.
    Reds.setPixel(x, 0, qRgb(x + 50, 0, 0));
  }
  TGifWriter Writer;
  Writer.AddFrame(Greys, 1);
  Writer.AddFrame(Reds, 1);
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("local.gif");
  ASSERT_TRUE(Writer.Save(Name));
  TGif Gif = ReadGif(Name);
  ASSERT_TRUE(Gif);
  EXPECT_EQ(Gif->SColorMap, nullptr);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(Gif->SavedImages[i].ImageDesc.ColorMap, nullptr);
    // GIF palettes hold a power of two, so 200 colours take a table of 256.
    EXPECT_EQ(Gif->SavedImages[i].ImageDesc.ColorMap->ColorCount, 256);
  }
  for (int x : {0, 77, 199}) {
    // Multiplying by 0x010101 copies x into all three channels: 77 becomes 0x4D4D4D.
    EXPECT_EQ(ColorAt(Gif.get(), 0, x, 0), static_cast<uint32_t>(x * 0x010101));
    EXPECT_EQ(ColorAt(Gif.get(), 1, x, 0), static_cast<uint32_t>((x + 50) << 16));
  }
}

TEST(GifWriter, TooManyColoursAreQuantisedToNearby) {
  QImage Image(64, 64, QImage::Format_RGB32);
  // Red follows x and green follows y, so all 4096 pixels have different colours, far more than a
  // palette can hold.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) Image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("many.gif");
  ASSERT_TRUE(SaveImageAsGif(Image, Name));
  TGif Gif = ReadGif(Name);
  ASSERT_TRUE(Gif);
  // Either kind of palette is accepted here, as only its size and the resulting colours matter.
  const ColorMapObject* Map = Gif->SColorMap ? Gif->SColorMap : Gif->SavedImages[0].ImageDesc.ColorMap;
  ASSERT_NE(Map, nullptr);
  EXPECT_LE(Map->ColorCount, 256);
  std::set<uint32_t> Used;
  // Every third pixel each way gives 22 by 22 samples. The limit of 26 is half of 51, rounded up.
  for (int y = 0; y < 64; y += 3)
    for (int x = 0; x < 64; x += 3) {
      uint32_t C = ColorAt(Gif.get(), 0, x, y);
      Used.insert(C);
      QRgb Original = Image.pixel(x, y);
      // The coarsest channel has six levels, 51 apart: nothing is further than half a step.
      EXPECT_LE(std::abs(static_cast<int>(C >> 16) - qRed(Original)), 26) << x << ", " << y;
      EXPECT_LE(std::abs(static_cast<int>((C >> 8) & 0xFF) - qGreen(Original)), 26) << x << ", " << y;
      EXPECT_LE(std::abs(static_cast<int>(C & 0xFF) - qBlue(Original)), 26) << x << ", " << y;
    }
  // Guards against a result that uses only a handful of palette entries.
  EXPECT_GT(Used.size(), 20u);
}

TEST(GifWriter, FailedSavesLeaveTheOldFileAndNoTemporary) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("keep.gif");
  ASSERT_TRUE(SaveImageAsGif(Filled(3, 3, 0x112233), Name));
  QFile Old(Name);
  ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
  const QByteArray OldBytes = Old.readAll();
  // Closed before the saves, since an open handle can block replacing a file on some platforms.
  Old.close();

  QString Error;
  // Three ways to fail follow: no frames, a frame without pixels, and a folder that does not
  // exist.
  TGifWriter Empty;
  EXPECT_FALSE(Empty.Save(Name, &Error));
  EXPECT_FALSE(Error.isEmpty());
  TGifWriter NullFrame;
  NullFrame.AddFrame(QImage(), 5);
  EXPECT_FALSE(NullFrame.Save(Name));
  EXPECT_FALSE(SaveImageAsGif(Filled(3, 3, 0), Dir.filePath("missing/folder.gif"), &Error));
  EXPECT_FALSE(Error.isEmpty());

  ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
  // Comparing every byte shows that the failed saves to this name did not even rewrite the file.
  EXPECT_EQ(Old.readAll(), OldBytes);
  Old.close();

  // A successful save replaces the file and leaves nothing else behind.
  ASSERT_TRUE(SaveImageAsGif(Filled(5, 5, 0x445566), Name));
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"keep.gif"});
  TGif Gif = ReadGif(Name);
  ASSERT_TRUE(Gif);
  // The old picture was 3 wide, so 5 proves that the new one is in place.
  EXPECT_EQ(Gif->SWidth, 5);
}
