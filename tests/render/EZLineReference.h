// The anti-aliased line drawer as it was first written: every pixel's coverage worked out
// with branches, row by row, each row clipped exactly to the band. The drawer in src/render
// takes shorter ways to the same pixels; the tests hold it to this one on many lines.
#pragma once

#include <cstdint>

#include "render/uEZLine.h"

class QImage;

struct TReferencePen {
  int32_t Color = 255;  // 0x00BBGGRR
  TPenMode Mode = TPenMode::pmCopy;
  TPenStyle Style = TPenStyle::psSolid;
  bool CutOff = true;
  double StartDistance = 0;
  double Width = 2;
  double Opacity = 1;
};

// Blends one segment into a 32-bit bitmap as TEZLine::Line does with anti-aliasing on.
void ReferenceLine(QImage& Bitmap, const TReferencePen& Pen, double X1, double Y1, double X2, double Y2);
