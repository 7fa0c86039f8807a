// TOpenGlGraphics: the engine that lets OpenGL do the hidden-surface work. Each frame draws the
// shown parts into an off-screen framebuffer (TGlContext) with a perspective that reproduces
// GetPers: a lit fill pass (light from the viewer, its strength the engine's Lighting) and an
// edge pass over it, both depth-tested; the pixels are read back into the bitmap and the axis
// and wire overlays are drawn over them with a QPainter. It needs no partition, so turns and
// view changes need no work here. It owns its GL context (made once, its framebuffer remade
// when the size changes); the puzzle and the bitmap belong to the caller. When no context can
// be had it says so once in the log and paints the background only.
#pragma once

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/uBaseGraphics.h"
#include "render/uGlBuffers.h"

class TGlContext;

class TOpenGlGraphics : public TBaseGraphics {
 public:
  TOpenGlGraphics();
  ~TOpenGlGraphics() override;

  // Inside a frame clears the GL colour and depth buffers; outside one fills the bitmap.
  void DrawBackground() override;
  void SetBitmap(QImage* Bitmap) override;
  void PaintScene(TPuzzle* Puzzle) override;
  // Parts are drawn by the passes of PaintScene, never one by one.
  void PaintPart(TPart* /*Part*/, int /*Flags*/) override {}
  void Select(TPuzzle* Puzzle, int mx, int my) override;
  // A filled canvas polygon in the brush colour, outlined by the pen.
  void Polygon(const std::vector<TVector>& ScreenPath) override;
  // One GL polygon of world points as they are (no projection, no offset); only inside a frame.
  void Polygon3d(const std::vector<TVector>& Path) override;
  // Sets the mouse part, face, point and axis; the vertex number stays -1.
  void GetMouseParts(TPuzzle* Puzzle, int mx, int my) override;

  bool MouseIsInFace(int mx, int my, const TFace& Face);
  void CalcExplodeDelta(const TPart& Part);
  void PaintAxis(const TAxis& Axis);
  void PaintPlane(const TPlane& Plane);
  void PaintRay(const TVector& VBase, const TVector& V);

  // Canvas pen and brush; colours are model colours (0x00BBGGRR).
  void PenColor(int32_t Color);
  void BrushColor(int32_t Color);
  void SetCanvasPenWidth(int Width);
  void MoveTo(const TVector& ScreenPoint);
  void LineTo(const TVector& ScreenPoint);
  void Line3d(const TVector& From, const TVector& To);
  // Ends the canvas of drawing calls made outside PaintScene, so the bitmap holds all of them.
  void FlushCanvas() { EndCanvas(); }

  // In degrees: tan of its half is (FHeight / 2) / (Zoom * d), the scale of GetPers.
  double VerticalFieldOfView() const;
  // Whether the last PaintScene drew with OpenGL (false: no context, background only).
  bool DrewWithOpenGl() const { return FDrewWithOpenGl; }
  // Corners kept in GL buffers between frames (on by default; off, every corner is sent each
  // frame as before). The picture is the same.
  void SetKeepBuffers(bool Keep) { FUseScene = Keep; }
  const TGlBuffers& Buffers() const { return FScene; }

  // Offset added to every vertex of the part being painted or tested.
  TVector ExplodeDelta;
  // The last canvas pen position in screen coordinates.
  TVector LastScreen;

 private:
  QPainter& Canvas();
  void EndCanvas();
  bool HasTarget() const { return FBitmap && !FBitmap->isNull(); }
  // Makes the context current on a framebuffer of the bitmap's size; logs the first failure.
  bool BeginFrame();
  // Projection, lighting and camera of one frame.
  void SetUpView(const TPuzzle& Puzzle, const std::vector<int>& Shown);
  void SetUpLighting();
  void FillPass(const TPuzzle& Puzzle, const std::vector<int>& Shown);
  void EdgePass(const TPuzzle& Puzzle, const std::vector<int>& Shown);
  void PaintWires(const TPuzzle& Puzzle);

  std::unique_ptr<TGlContext> FContext;
  TGlBuffers FScene;
  bool FUseScene = true;
  std::vector<uint32_t> FCornerList;
  bool FInFrame = false;
  bool FDrewWithOpenGl = false;
  bool FFailureLogged = false;

  QPainter FPainter;
  bool FCanvasOpen = false;
  QPen FPen;
  QBrush FBrush;
  QPoint FPenPos;
  // Reused per face and per polygon, so a frame allocates nothing of its own.
  QPolygon FPoints;
  std::vector<TVector> FScreen;
};
