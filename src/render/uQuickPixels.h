// Direct pixel access to a QImage in any of the pixel formats the engines may meet: 1 bit (Mono,
// most significant bit first), 8 bits (Indexed8), 15 (RGB555), 16 (RGB16), 24 (BGR888 with the
// bytes B, G, R; RGB888 with Qt's R, G, B) and 32 bits (RGB32, ARGB32 and its premultiplied
// form, written opaque). Colours are model colours, red in the low byte. The image is not owned
// and must outlive the attachment; the caller keeps X and Y inside it. The writer for the format
// is chosen once per Attach, so SetPixels is one indirect call.
#pragma once

#include <cstdint>
#include <vector>

class QImage;

class TQuickPixels {
 public:
  // Raises "Bitmap format is not supported" for any other format (and for no image).
  void Attach(QImage* Bitmap);
  void SetPixels(int X, int Y, int32_t Value) { FSetPixel(*this, X, Y, Value); }
  // The colour, or for formats of 8 bits or less with SetByPaletteIndex the raw index.
  int32_t GetPixels(int X, int Y) { return FGetPixel(*this, X, Y); }
  // The palette entry nearest to Color; the last answer is kept for a repeated colour.
  int PalIndex(int32_t Color);
  // Values passed to SetPixels are palette indices, written as they are (8 bits or less).
  void SetByPaletteIndex(bool Value) { FByPaletteIndex = Value; }
  // Makes every access first check that the image still has the memory, size and format it
  // had at Attach (it may have been reallocated or shared since), re-attaching when not.
  void SetTrackBitmapChange(bool Value);

  QImage* Bitmap() const { return FBitmap; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int BPP() const { return FBPP; }
  // Row Y starts at Start() + Y * Delta().
  uint8_t* Start() const { return FStart; }
  long Delta() const { return FDelta; }
  const std::vector<int32_t>& Palette() const { return FPalette; }

 private:
  using TSetPixel = void (*)(TQuickPixels& Self, int X, int Y, int32_t Value);
  using TGetPixel = int32_t (*)(TQuickPixels& Self, int X, int Y);

  uint8_t* Row(int Y) const { return FStart + Y * FDelta; }
  // Writes a colour, or an index with FByPaletteIndex, as a palette index.
  int IndexOf(int32_t Value) { return FByPaletteIndex ? Value : PalIndex(Value); }
  int32_t ColorOfIndex(int Index) const;
  void ChooseAccess(int Format);
  bool BitmapChanged() const;

  static void SetMono(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t GetMono(TQuickPixels& Self, int X, int Y);
  static void SetIndexed8(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t GetIndexed8(TQuickPixels& Self, int X, int Y);
  static void SetRgb555(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t GetRgb555(TQuickPixels& Self, int X, int Y);
  static void SetRgb565(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t GetRgb565(TQuickPixels& Self, int X, int Y);
  static void SetBgr24(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t GetBgr24(TQuickPixels& Self, int X, int Y);
  static void SetRgb24(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t GetRgb24(TQuickPixels& Self, int X, int Y);
  static void Set32(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t Get32(TQuickPixels& Self, int X, int Y);
  static void SetTracked(TQuickPixels& Self, int X, int Y, int32_t Value);
  static int32_t GetTracked(TQuickPixels& Self, int X, int Y);

  QImage* FBitmap = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  int FBPP = 0;
  uint8_t* FStart = nullptr;
  long FDelta = 0;
  int FPixelFormat = 0;  // the QImage::Format attached
  std::vector<int32_t> FPalette;  // model colours, for 8 bits or less
  int FLastIndex = -1;
  int32_t FLastColor = 0;
  bool FByPaletteIndex = false;
  bool FTrackBitmapChange = false;
  TSetPixel FSetPixel = nullptr;
  TGetPixel FGetPixel = nullptr;
  // The format's own writer and reader, kept while tracking wraps them.
  TSetPixel FFormatSet = nullptr;
  TGetPixel FFormatGet = nullptr;
};
