// Lines of a real width blended into a 32-bit bitmap by coverage, for anti-aliased edges.
// The painter and z-buffer engines each keep one drawer and set its colour and width before use.
#pragma once

#include <cstdint>
#include <vector>

class QImage;

// The sixteen raster operations of a pen, in the order of the classic pen modes.
enum class TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

class TEZLine {
 public:
  // Color is 0x00BBGGRR (red in the low byte), as everywhere in the model.
  void SetProp(int32_t Color, bool AntiAlias, TPenMode PenMode, TPenStyle PenStyle, bool CutOff,
               double StartDistance, double Width, double Opacity);
  void SetColor(int32_t Color) { FColor = Color; }
  void SetWidth(double Width) { FWidth = Width; }
  // Draws one segment; returns its length, the distance run along the path (for dash
  // continuation). Pixel centres lie at integer coordinates. Bitmaps other than 32 bits per
  // pixel get the canvas line.
  double Line(QImage* Bitmap, double X1, double Y1, double X2, double Y2);
  // Points is a flat list x0, y0, x1, y1, ...
  void PolyLine(const std::vector<double>& Points, QImage* Bitmap);

  int32_t Color() const { return FColor; }

  // Whether the pixel loops may use 256-bit vectors where the processor has them (the default).
  // The pictures are the same either way; tests turn them off to check the plain loops too.
  // Returns the previous setting.
  static bool AllowWideVectors(bool Allow);
  double Width() const { return FWidth; }

 private:
  // The ordinary canvas line, for FAA off and for bitmaps that are not 32 bits per pixel.
  void CanvasLine(QImage& Bitmap, double X1, double Y1, double X2, double Y2) const;
  // Blends the pen into the pixels of a 32-bit bitmap by coverage; touches only the pixels
  // within half a pixel of the line.
  void BlendLine(QImage& Bitmap, double X1, double Y1, double X2, double Y2, double Length) const;

  int32_t FColor = 255;
  double FWidth = 2;
  bool FAA = true;
  TPenStyle FPenS = TPenStyle::psSolid;
  TPenMode FPenM = TPenMode::pmCopy;
  double FTrans = 1;
  double FStartDis = 0;
  bool FCutOff = true;
};
