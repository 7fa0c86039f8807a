/*
 * Reads and writes single pixels of a QImage through a pair of static functions picked for its
 * format. Attach checks the format, caches the image's memory, size and row stride, copies any
 * colour table as model colours, and ends in ChooseAccess, which sets the function pointers behind
 * SetPixels and GetPixels. With tracking on, those pointers lead to wrappers that compare the
 * cache with the image and attach again before calling the format's own function. Attach must
 * therefore succeed before the first pixel access.
 */
#include "render/uQuickPixels.h"

#include <QImage>

#include "geometry/uErrors.h"

namespace {

inline uint32_t Red(int32_t c) { return c & 0xFF; }
inline uint32_t Green(int32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t Blue(int32_t c) { return (c >> 16) & 0xFF; }
inline int32_t ModelColor(uint32_t R, uint32_t G, uint32_t B) { return static_cast<int32_t>(R | G << 8 | B << 16); }
// A channel of Bits bits widened to eight, so that full intensity stays 255.
inline uint32_t Widen(uint32_t v, int Bits) { return (v << (8 - Bits)) | (v >> (2 * Bits - 8)); }

// Zero marks an unsupported format, which Attach rejects. RGB555 counts as 15 although each pixel
// occupies 16 bits, so the result is no basis for a row's byte size.
int BitsPerPixel(QImage::Format Format) {
  switch (Format) {
    case QImage::Format_Mono: return 1;
    case QImage::Format_Indexed8: return 8;
    case QImage::Format_RGB555: return 15;
    case QImage::Format_RGB16: return 16;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888: return 24;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return 32;
    default: return 0;
  }
}

}  // namespace

void TQuickPixels::Attach(QImage* Bitmap) {
  int Bpp = Bitmap ? BitsPerPixel(Bitmap->format()) : 0;
  // Thrown before any member is changed, so a failed call leaves the earlier attachment as it was.
  if (Bpp == 0 || Bitmap->isNull()) throw EQuorvexError("Bitmap format is not supported");
  FBitmap = Bitmap;
  FWidth = Bitmap->width();
  FHeight = Bitmap->height();
  FBPP = Bpp;
  FPixelFormat = Bitmap->format();
  // bits() also detaches a shared image, so writes never reach another copy.
  FStart = Bitmap->bits();
  // Scan lines may be padded, so rows are stepped by this stride and not by width times pixel
  // size.
  FDelta = static_cast<long>(Bitmap->bytesPerLine());
  FPalette.clear();
  if (Bpp <= 8) {
    for (QRgb c : Bitmap->colorTable()) FPalette.push_back(ModelColor(qRed(c), qGreen(c), qBlue(c)));
    // A monochrome image without a colour table shows as black on white.
    if (Bpp == 1 && FPalette.empty()) FPalette = {0, 0xFFFFFF};
  }
  // The remembered index belongs to the previous palette and would be wrong for the new one.
  FLastIndex = -1;
  ChooseAccess(FPixelFormat);
}

void TQuickPixels::ChooseAccess(int Format) {
  switch (Format) {
    case QImage::Format_Mono: FFormatSet = SetMono, FFormatGet = GetMono; break;
    case QImage::Format_Indexed8: FFormatSet = SetIndexed8, FFormatGet = GetIndexed8; break;
    case QImage::Format_RGB555: FFormatSet = SetRgb555, FFormatGet = GetRgb555; break;
    case QImage::Format_RGB16: FFormatSet = SetRgb565, FFormatGet = GetRgb565; break;
    case QImage::Format_BGR888: FFormatSet = SetBgr24, FFormatGet = GetBgr24; break;
    case QImage::Format_RGB888: FFormatSet = SetRgb24, FFormatGet = GetRgb24; break;
    // Attach has already refused unsupported formats, so only the three 32-bit ones arrive here.
    default: FFormatSet = Set32, FFormatGet = Get32; break;
  }
  FSetPixel = FTrackBitmapChange ? SetTracked : FFormatSet;
  FGetPixel = FTrackBitmapChange ? GetTracked : FFormatGet;
}

void TQuickPixels::SetTrackBitmapChange(bool Value) {
  FTrackBitmapChange = Value;
  // Without an image only the flag is stored; the next Attach applies it.
  if (FBitmap) ChooseAccess(FPixelFormat);
}

// A shared image counts as changed even at the same address, because writing through FStart would
// alter the other copy too. constBits() is used because bits() would itself detach the image.
bool TQuickPixels::BitmapChanged() const {
  return !FBitmap->isDetached() || FBitmap->constBits() != FStart || FBitmap->width() != FWidth ||
         FBitmap->height() != FHeight || FBitmap->format() != FPixelFormat || FBitmap->bytesPerLine() != FDelta;
}

void TQuickPixels::SetTracked(TQuickPixels& Self, int X, int Y, int32_t Value) {
  // Attach also renews FFormatSet, so the call below suits the new format. It throws if the image
  // is now null or of an unsupported format.
  if (Self.BitmapChanged()) Self.Attach(Self.FBitmap);
  Self.FFormatSet(Self, X, Y, Value);
}

int32_t TQuickPixels::GetTracked(TQuickPixels& Self, int X, int Y) {
  if (Self.BitmapChanged()) Self.Attach(Self.FBitmap);
  return Self.FFormatGet(Self, X, Y);
}

// Takes the least squared RGB distance. With black and white entries, pure red is 65025 from black
// and 130050 from white, so black wins. A tie keeps the lower index, and an empty palette gives 0.
int TQuickPixels::PalIndex(int32_t Color) {
  if (FLastIndex >= 0 && Color == FLastColor) return FLastIndex;
  int Best = 0;
  long BestDistance = -1;
  for (int i = 0; i < static_cast<int>(FPalette.size()); ++i) {
    long dr = long(Red(Color)) - Red(FPalette[i]), dg = long(Green(Color)) - Green(FPalette[i]),
         db = long(Blue(Color)) - Blue(FPalette[i]);
    long Distance = dr * dr + dg * dg + db * db;
    if (BestDistance < 0 || Distance < BestDistance) {
      Best = i;
      BestDistance = Distance;
    }
  }
  FLastColor = Color;
  FLastIndex = Best;
  return Best;
}

int32_t TQuickPixels::ColorOfIndex(int Index) const {
  if (FByPaletteIndex) return Index;
  // An index beyond the palette reads as black.
  return Index < static_cast<int>(FPalette.size()) ? FPalette[Index] : 0;
}

void TQuickPixels::SetMono(TQuickPixels& Self, int X, int Y, int32_t Value) {
  uint8_t& Byte = Self.Row(Y)[X >> 3];
  // For X = 10 this is byte 1 and mask 0x20; the byte's other seven pixels are kept.
  uint8_t Mask = 0x80 >> (X & 7);
  Byte = Self.IndexOf(Value) != 0 ? Byte | Mask : Byte & ~Mask;
}

int32_t TQuickPixels::GetMono(TQuickPixels& Self, int X, int Y) {
  return Self.ColorOfIndex((Self.Row(Y)[X >> 3] >> (7 - (X & 7))) & 1);
}

void TQuickPixels::SetIndexed8(TQuickPixels& Self, int X, int Y, int32_t Value) {
  // The cast keeps only the low eight bits, so a raw index of 256 would be stored as 0.
  Self.Row(Y)[X] = static_cast<uint8_t>(Self.IndexOf(Value));
}

int32_t TQuickPixels::GetIndexed8(TQuickPixels& Self, int X, int Y) { return Self.ColorOfIndex(Self.Row(Y)[X]); }

// The low three bits of each channel are lost: 100 is stored as 12 and read back as 99.
void TQuickPixels::SetRgb555(TQuickPixels& Self, int X, int Y, int32_t Value) {
  reinterpret_cast<uint16_t*>(Self.Row(Y))[X] =
      static_cast<uint16_t>((Red(Value) >> 3) << 10 | (Green(Value) >> 3) << 5 | Blue(Value) >> 3);
}

int32_t TQuickPixels::GetRgb555(TQuickPixels& Self, int X, int Y) {
  uint32_t v = reinterpret_cast<const uint16_t*>(Self.Row(Y))[X];
  return ModelColor(Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5));
}

void TQuickPixels::SetRgb565(TQuickPixels& Self, int X, int Y, int32_t Value) {
  // Green keeps six bits here, so 100 is stored as 25 and read back as 101.
  reinterpret_cast<uint16_t*>(Self.Row(Y))[X] =
      static_cast<uint16_t>((Red(Value) >> 3) << 11 | (Green(Value) >> 2) << 5 | Blue(Value) >> 3);
}

int32_t TQuickPixels::GetRgb565(TQuickPixels& Self, int X, int Y) {
  uint32_t v = reinterpret_cast<const uint16_t*>(Self.Row(Y))[X];
  return ModelColor(Widen((v >> 11) & 31, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5));
}

void TQuickPixels::SetBgr24(TQuickPixels& Self, int X, int Y, int32_t Value) {
  uint8_t* p = Self.Row(Y) + 3 * X;
  p[0] = static_cast<uint8_t>(Blue(Value));
  p[1] = static_cast<uint8_t>(Green(Value));
  p[2] = static_cast<uint8_t>(Red(Value));
}

int32_t TQuickPixels::GetBgr24(TQuickPixels& Self, int X, int Y) {
  const uint8_t* p = Self.Row(Y) + 3 * X;
  return ModelColor(p[2], p[1], p[0]);
}

void TQuickPixels::SetRgb24(TQuickPixels& Self, int X, int Y, int32_t Value) {
  uint8_t* p = Self.Row(Y) + 3 * X;
  p[0] = static_cast<uint8_t>(Red(Value));
  p[1] = static_cast<uint8_t>(Green(Value));
  p[2] = static_cast<uint8_t>(Blue(Value));
}

int32_t TQuickPixels::GetRgb24(TQuickPixels& Self, int X, int Y) {
  const uint8_t* p = Self.Row(Y) + 3 * X;
  return ModelColor(p[0], p[1], p[2]);
}

// The X byte is written as 0xFF: Qt treats 32-bit pixels as opaque only with a full alpha.
void TQuickPixels::Set32(TQuickPixels& Self, int X, int Y, int32_t Value) {
  // Red and blue trade places: model red 0x0000FF is stored as 0xFFFF0000. The top byte of Value
  // is ignored.
  reinterpret_cast<uint32_t*>(Self.Row(Y))[X] = 0xFF000000u | Red(Value) << 16 | Green(Value) << 8 | Blue(Value);
}

int32_t TQuickPixels::Get32(TQuickPixels& Self, int X, int Y) {
  uint32_t v = reinterpret_cast<const uint32_t*>(Self.Row(Y))[X];
  // Alpha is dropped, and premultiplied channels are returned as stored.
  return ModelColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
