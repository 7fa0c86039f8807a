// TZBufferGraphics: the software rasteriser with a depth buffer. Faces are filled span by span
// and edges drawn pixel by pixel through a TQuickPixels attached to the caller's bitmap; a pixel
// is written when the depth stored there is greater than or equal to the new one (depth = the
// projected distance times 1000, smaller is nearer). Body faces are painted in a first pass and
// stickers and textures in a second, so a sticker wins over a body face in the same plane.
// Edges and texture drawings, which lie on their faces, pass the depth test within a small
// tolerance; the depth buffer is written by face and texture fills only.
// Anti-aliased edges go through the module's one TEZLine, without depth test. The engine owns
// its depth buffer and scan-row table (reallocated by Resize only); the puzzle and the bitmap
// belong to the caller and must outlive the frame or pick that uses them.
#pragma once

#include <cstdint>
#include <vector>

#include "render/uBaseGraphics.h"
#include "render/uQuickPixels.h"

class TZBufferGraphics : public TBaseGraphics {
 public:
  TZBufferGraphics();
  ~TZBufferGraphics() override;

  void Resize(int Width, int Height) override;
  // Raises "Bitmap format is not supported" for a bitmap TQuickPixels cannot write.
  void SetBitmap(QImage* Bitmap) override;
  void PaintScene(TPuzzle* Puzzle) override;
  void PaintPart(TPart* Part, int Flags) override;
  void Select(TPuzzle* Puzzle, int mx, int my) override;
  // Depth-tested fill in the brush colour, then the outline in the pen colour.
  void Polygon(const std::vector<TVector>& ScreenPath) override;
  void Polygon3d(const std::vector<TVector>& Path) override;
  void GetMouseParts(TPuzzle* Puzzle, int mx, int my) override;

  // An inner face (one pressed against a neighbour's) is left out unless edges are anti-aliased.
  void PaintFace(const TFace& Face, bool Inner = false);
  // Dotted outline in the current pen colour, drawn over everything.
  void PaintFaceContour(const TFace& Face);
  // The axis line shows in 25750 while it is the axis of the turn in progress, else in 25800.
  void PaintAxis(const TAxis& Axis);
  void PaintRay(const TVector& VBase, const TVector& V);
  // Depth-tested fill of a polygon of screen points (z = projected distance) in the brush colour.
  void Polygon2(const std::vector<TVector>& Path);
  // Walks the polygon edge from the last pen position to (x, y, z) into the scan-row table.
  void BorderLineTo(TReal x, TReal y, TReal z);
  bool MouseIsInFace(int mx, int my, const TFace& Face);

  // Pen and brush; colours are model colours (0x00BBGGRR).
  void PenColor(int32_t Color) { FPenColor = Color; }
  void BrushColor(int32_t Color) { FBrushColor = Color; }
  void SetLineWidth(int Width) { FLineWidth = Width < 1 ? 1 : Width; }
  // Depth-tested lines in the pen colour (anti-aliased and untested with AntiAlias on); the
  // depth buffer is read, never written.
  void MoveTo(const TVector& ScreenPoint);
  void LineTo(const TVector& ScreenPoint);
  void Line3d(const TVector& From, const TVector& To);

  // The depth stored at a pixel of the drawing area (0x7F7F7F7F where nothing was drawn).
  int32_t DepthAt(int x, int y) const { return FDepth[static_cast<size_t>(y) * FWidth + x]; }

  // Offset added to every vertex of the part being painted or tested.
  TVector ExplodeDelta;
  // The last pen position in screen coordinates, its z in depth units (times 1000).
  TVector LastScreenPoint;

 private:
  // One entry per bitmap row: the leftmost and rightmost x an edge walk reached, with depths.
  struct TScanRow {
    int Left;
    double LeftDepth;
    int Right;
    double RightDepth;
  };

  // Re-attaches when the bitmap's memory or size moved since SetBitmap (a detaching write by
  // its owner) and fixes the clip to what both the bitmap and the buffers cover.
  bool PrepareTarget();
  void ProjectFace(const TFace& Face);
  void PaintTexture(const TFace& Face);
  void UpdateRow(int y, int x, double Depth);
  void FillRow(int y, const TScanRow& Row);
  // A pixel run from a to b (depth units in z); with DepthTest a pixel is set only where the
  // stored depth is not nearer, and Dotted leaves two pixels out of three.
  void RasterLine(TVector a, TVector b, bool DepthTest, bool Dotted);
  void Stamp(int x, int y, double Depth, bool DepthTest);
  void PlotPixel(int x, int y, int32_t Depth, bool DepthTest);

  TQuickPixels FQuickPixels;
  bool FAttached = false;
  std::vector<int32_t> FDepth;
  std::vector<TScanRow> FScanRows;
  int FClipWidth = 0;
  int FClipHeight = 0;

  // Set while a texture is drawn: its fills pass the depth test on their face's surface.
  bool FOnSurface = false;
  int32_t FPenColor = 0;
  int32_t FBrushColor = 0xFFFFFF;
  int FLineWidth = 1;

  // Reused per face and per polygon, so a frame allocates nothing of its own.
  std::vector<TVector> FScreen;
  std::vector<TVector> FPathScreen;
  std::vector<TVector> FTexturePath;
  std::vector<double> FLinePoints;
};
