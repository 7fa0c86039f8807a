/*
 * Encodes QImages to GIF in memory through giflib and writes the file only when the whole encoding
 * has succeeded. PrepareFrames settles pixels and palettes first, because the global palette has
 * to be known before the header is written. TGifEncoder then runs in the order of the format:
 * Start, an optional Loop, Frame for each picture, Close. The first error stays in the encoder,
 * turns the later writing steps into no-ops and is reported after Close. An empty
 * TPreparedFrame::Colors is the signal that a frame uses the global palette.
 */
#include "render/uGifWriter.h"

#include <gif_lib.h>

#include <QByteArray>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// A pixel is stored as a one-byte index, so a palette cannot hold more.
constexpr int kMaxColors = 256;

using TRgbList = std::vector<uint32_t>;  // colours as 0xRRGGBB

// Colours of an image beyond 256 are mapped into a fixed cube of 6 reds, 7 greens and 6 blues
// (252 colours), each pixel to the nearest level per channel: deterministic, quick, and good
// enough for captures of flat-shaded puzzles, which rarely exceed 256 colours anyway.
uint32_t CubeColor(uint32_t Rgb) {
  // Integer steps: c = 100 with Steps 5 gives 627 / 255 = 2, then 510 / 5 = 102. Steps 5 yields
  // six levels, with 0 and 255 kept exactly.
  auto Level = [](uint32_t c, uint32_t Steps) { return (c * Steps + 127) / 255 * 255 / Steps; };
  return Level((Rgb >> 16) & 0xFF, 5) << 16 | Level((Rgb >> 8) & 0xFF, 6) << 8 | Level(Rgb & 0xFF, 5);
}

// The frame as 0xRRGGBB pixels, row by row.
std::vector<uint32_t> RgbPixels(const QImage& Image) {
  QImage Rgb = Image.convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> Pixels;
  Pixels.reserve(static_cast<size_t>(Rgb.width()) * Rgb.height());
  for (int y = 0; y < Rgb.height(); ++y) {
    auto* Row = reinterpret_cast<const uint32_t*>(Rgb.constScanLine(y));
    // Format_RGB32 carries a filled top byte; masking it off leaves the 24-bit keys that the
    // palettes are compared by.
    for (int x = 0; x < Rgb.width(); ++x) Pixels.push_back(Row[x] & 0xFFFFFF);
  }
  return Pixels;
}

// Adds the colours of Pixels to Colors; false (Colors then incomplete) past kMaxColors.
bool CollectColors(const std::vector<uint32_t>& Pixels, TRgbList& Colors) {
  std::unordered_map<uint32_t, bool> Seen;
  // Colours already in the list count as seen, so repeated calls gather several frames into one
  // palette. The order of first appearance becomes the palette index.
  for (uint32_t c : Colors) Seen[c] = true;
  for (uint32_t c : Pixels) {
    if (Seen.count(c)) continue;
    // Exactly 256 colours still fit; the 257th distinct one ends the search.
    if (static_cast<int>(Colors.size()) == kMaxColors) return false;
    Seen[c] = true;
    Colors.push_back(c);
  }
  return true;
}

// A GIF colour map holds a power of two of entries; the unused tail stays black.
struct TMapDeleter {
  void operator()(ColorMapObject* Map) const { GifFreeMapObject(Map); }
};
using TColorMap = std::unique_ptr<ColorMapObject, TMapDeleter>;

TColorMap MakeColorMap(const TRgbList& Colors) {
  // Five colours give a map of 8 entries. The smallest map has 2, enough for a picture of one
  // colour, and CollectColors keeps the list at 256 or below, so Size stops there too.
  int Size = 2;
  while (Size < static_cast<int>(Colors.size())) Size *= 2;
  std::vector<GifColorType> Entries(Size, GifColorType{0, 0, 0});
  for (size_t i = 0; i < Colors.size(); ++i)
    Entries[i] = GifColorType{static_cast<GifByteType>(Colors[i] >> 16), static_cast<GifByteType>(Colors[i] >> 8),
                              static_cast<GifByteType>(Colors[i])};
  return TColorMap(GifMakeMapObject(Size, Entries.data()));
}

struct TPreparedFrame {
  int Width = 0, Height = 0, DelayCs = 0;
  std::vector<uint32_t> Pixels;
  TRgbList Colors;  // the frame's own palette; empty when the global one serves
};

// Output callback for giflib: UserData is the QByteArray handed to EGifOpen, and a return value
// other than Length would count as a failed write.
int GifOutput(GifFileType* Gif, const GifByteType* Data, int Length) {
  static_cast<QByteArray*>(Gif->UserData)->append(reinterpret_cast<const char*>(Data), Length);
  return Length;
}

// Owns the giflib handle from the constructor until Close, or until the destructor if Close was
// not reached. Copying is disabled because two owners would close the same handle. The byte array
// must outlive the encoder, since closing still appends to it.
class TGifEncoder {
 public:
  explicit TGifEncoder(QByteArray& Out) { FGif = EGifOpen(&Out, GifOutput, &FError); }
  ~TGifEncoder() {
    if (FGif) EGifCloseFile(FGif, nullptr);
  }
  TGifEncoder(const TGifEncoder&) = delete;
  TGifEncoder& operator=(const TGifEncoder&) = delete;

  bool Ok() const { return FGif && FError == 0; }
  QString Error() const { return QString::fromUtf8(GifErrorString(FError)); }

  void Start(int Width, int Height, const TRgbList& GlobalColors) {
    if (!Ok()) return;
    // The control and looping extensions belong to GIF89a. The version has to be set before the
    // screen descriptor, which writes the file header.
    EGifSetGifVersion(FGif, true);
    TColorMap Map = GlobalColors.empty() ? nullptr : MakeColorMap(GlobalColors);
    int Bits = Map ? Map->BitsPerPixel : 8;
    Check(EGifPutScreenDesc(FGif, Width, Height, Bits, 0, Map.get()));
  }

  void Loop(int LoopCount) {
    if (!Ok()) return;
    // The sub-block number 1, then the count with its low byte first: 300 is stored as 1, 44, 1.
    const GifByteType Loop[3] = {1, static_cast<GifByteType>(LoopCount & 0xFF),
                                 static_cast<GifByteType>((LoopCount >> 8) & 0xFF)};
    Check(EGifPutExtensionLeader(FGif, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(FGif, 11, "NETSCAPE2.0"));
    Check(EGifPutExtensionBlock(FGif, 3, Loop));
    Check(EGifPutExtensionTrailer(FGif));
  }

  void Frame(const TPreparedFrame& F, const TRgbList& Palette) {
    if (!Ok()) return;
    GraphicsControlBlock Gcb{};
    // The previous picture stays in place, so a frame smaller than the screen covers just the top
    // left area and leaves the rest as it was.
    Gcb.DisposalMode = DISPOSE_DO_NOT;
    // The format stores the delay in 16 bits; a larger value would wrap.
    Gcb.DelayTime = std::clamp(F.DelayCs, 0, 65535);
    Gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType Ext[4];
    size_t ExtLength = EGifGCBToExtension(&Gcb, Ext);
    Check(EGifPutExtension(FGif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(ExtLength), Ext));
    // A null map tells giflib that the global palette applies. The control extension above must
    // come before the image descriptor it governs.
    TColorMap Local = F.Colors.empty() ? nullptr : MakeColorMap(F.Colors);
    if (!Ok() || !Check(EGifPutImageDesc(FGif, 0, 0, F.Width, F.Height, false, Local.get()))) return;
    WritePixels(F, Palette);
  }

  bool Close() {
    if (!FGif) return false;
    int Error = 0;
    bool Closed = EGifCloseFile(FGif, &Error) == GIF_OK;
    // Cleared even on failure, so the destructor does not close the handle again.
    FGif = nullptr;
    if (!Closed && FError == 0) FError = Error;
    return Closed && FError == 0;
  }

 private:
  bool Check(int Result) {
    // Keeps the first error, as later ones tend to follow from it. The fallback code makes sure
    // that a failure without a code of its own still turns Ok() false.
    if (Result != GIF_OK && FError == 0) FError = FGif->Error ? FGif->Error : E_GIF_ERR_WRITE_FAILED;
    return Result == GIF_OK;
  }

  void WritePixels(const TPreparedFrame& F, const TRgbList& Palette) {
    std::unordered_map<uint32_t, GifPixelType> Index;
    // Palette must be the list the frame's colour map was made from, in the same order. A pixel
    // colour missing from it would silently become index 0.
    for (size_t i = 0; i < Palette.size(); ++i) Index[Palette[i]] = static_cast<GifPixelType>(i);
    std::vector<GifPixelType> Line(F.Width);
    for (int y = 0; y < F.Height && Ok(); ++y) {
      for (int x = 0; x < F.Width; ++x) Line[x] = Index[F.Pixels[static_cast<size_t>(y) * F.Width + x]];
      Check(EGifPutLine(FGif, Line.data(), F.Width));
    }
  }

  GifFileType* FGif = nullptr;
  int FError = 0;
};

// Frames and their palettes: one global palette when every colour of the animation fits
// into it, else a palette per frame, quantised where a frame alone has too many colours.
std::vector<TPreparedFrame> PrepareFrames(const std::vector<QImage>& Images, const std::vector<int>& Delays,
                                          TRgbList& GlobalColors) {
  std::vector<TPreparedFrame> Frames(Images.size());
  bool GlobalFits = true;
  for (size_t i = 0; i < Images.size(); ++i) {
    TPreparedFrame& F = Frames[i];
    F.Width = Images[i].width();
    F.Height = Images[i].height();
    F.DelayCs = Delays[i];
    F.Pixels = RgbPixels(Images[i]);
    if (!CollectColors(F.Pixels, F.Colors)) {
      // The failed call left the palette incomplete, so it is collected afresh from the reduced
      // pixels. The cube has 252 colours, so the second call cannot overflow.
      for (uint32_t& c : F.Pixels) c = CubeColor(c);
      F.Colors.clear();
      CollectColors(F.Pixels, F.Colors);
    }
    // After the first misfit the short circuit stops further collecting; GlobalColors is then
    // partial and is dropped below.
    GlobalFits = GlobalFits && CollectColors(F.Colors, GlobalColors);
  }
  if (GlobalFits) {
    for (TPreparedFrame& F : Frames) F.Colors.clear();
  } else {
    GlobalColors.clear();
  }
  return Frames;
}

}  // namespace

void TGifWriter::AddFrame(const QImage& Frame, int DelayCs) { FFrames.push_back({Frame, DelayCs}); }

void TGifWriter::SetLooping(bool Looping, int LoopCount) {
  FLooping = Looping;
  FLoopCount = LoopCount;
}

bool TGifWriter::Save(const QString& FileName, QString* Error) const {
  auto Fail = [Error](const QString& Message) {
    if (Error) *Error = Message;
    return false;
  };
  if (FFrames.empty()) return Fail("No frames to write");
  std::vector<QImage> Images;
  std::vector<int> Delays;
  int Width = 0, Height = 0;
  for (const TFrame& F : FFrames) {
    if (F.Image.isNull()) return Fail("Empty frame");
    Images.push_back(F.Image);
    Delays.push_back(F.DelayCs);
    // The screen takes the largest width and height separately: frames of 400x300 and 300x500 give
    // 400x500.
    Width = std::max(Width, F.Image.width());
    Height = std::max(Height, F.Image.height());
  }
  TRgbList GlobalColors;
  std::vector<TPreparedFrame> Frames = PrepareFrames(Images, Delays, GlobalColors);

  QByteArray Data;
  TGifEncoder Encoder(Data);
  Encoder.Start(Width, Height, GlobalColors);
  if (FLooping) Encoder.Loop(FLoopCount);
  for (const TPreparedFrame& F : Frames) Encoder.Frame(F, F.Colors.empty() ? GlobalColors : F.Colors);
  if (!Encoder.Close()) return Fail(Encoder.Error());

  // QSaveFile writes beside the target and renames over it on commit; on any failure the
  // temporary file is removed and the old file stays.
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly) || File.write(Data) != Data.size() || !File.commit())
    return Fail(File.errorString());
  return true;
}

bool SaveImageAsGif(const QImage& Image, const QString& FileName, QString* Error) {
  TGifWriter Writer;
  // Looping is on by default, and a still picture needs no looping extension.
  Writer.SetLooping(false);
  Writer.AddFrame(Image, 0);
  return Writer.Save(FileName, Error);
}
