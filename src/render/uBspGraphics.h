// TBspGraphics: the default engine. It paints whole parts back to front in the order of a BSP
// partition (TBsp3) and fills every visible face as one flat-shaded polygon on a QPainter opened
// over the bitmap for each frame; edges are canvas lines, or anti-aliased lines of the module's
// one TEZLine written straight into the bitmap. It also answers picking and draws the optional
// overlays (axes, face normals, wire outlines). It owns its partition; the puzzle and the bitmap
// belong to the caller and must outlive the frame or pick that uses them.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <cstdint>
#include <vector>

#include "render/uBaseGraphics.h"
#include "render/uBsp.h"

class TBspGraphics : public TBaseGraphics {
 public:
  TBspGraphics();
  ~TBspGraphics() override;

  void Clear() override;
  // Ends the canvas on the previous bitmap first.
  void SetBitmap(QImage* Bitmap) override;
  void PaintScene(TPuzzle* Puzzle) override;
  void PaintPart(TPart* Part, int Flags) override;
  void Select(TPuzzle* Puzzle, int mx, int my) override;
  void Polygon(const std::vector<TVector>& ScreenPath) override;
  void Polygon3d(const std::vector<TVector>& Path) override;
  void GetMouseParts(TPuzzle* Puzzle, int mx, int my) override;
  void TransLayers(const T4x4Matrix& Mat, const TLayerFlags& Layers) override;
  void ReCalc() override;
  void OnAfterPuzzleLoad() override;
  void OnPuzzleTrans(const T4x4Matrix& Mat) override;
  void OnBeforePuzzleTurn(int AxisNo) override;
  // Builds the partition for AxisNo and the still slabs' images for Layers turning, as the first
  // frame of that turn would; the turn takes them up where the keys still prove them valid.
  void PrepareTurn(int AxisNo, const TLayerFlags& Layers) override;

  // Rebuilds the partition for a coming turn about AxisNo. Without axes (or with an axis
  // number past them) every shown part goes into one tree split by the face planes.
  void CalcPartitioning(int AxisNo);
  bool MouseIsInFace(int mx, int my, const TFace& Face);
  void PaintFace(const TFace& Face);
  // Dotted outline in the current pen colour, not filled.
  void PaintFaceContour(const TFace& Face);
  void PaintAxis(const TAxis& Axis);
  void PaintPlane(const TPlane& Plane);
  void PaintRay(const TVector& VBase, const TVector& V);
  void PaintTexture(const TFace& Face, TReal Shade);
  void CalcExplodeDelta(const TPart& Part);

  // Canvas state; colours are model colours (0x00BBGGRR).
  void PenColor(int32_t Color);
  void BrushColor(int32_t Color);
  void SetCanvasPenWidth(TReal Width);
  void MoveTo(const TVector& ScreenPoint);
  void LineTo(const TVector& ScreenPoint);
  void Line3d(const TVector& From, const TVector& To);
  // A 5 x 5 square of plain canvas lines around the rounded point.
  void PaintMarker(const TVector& ScreenPoint);
  // Per channel Round(c * Shade + b * (1 - Shade) / 2): a dark face fades to half the background.
  static int32_t BlendColor(int32_t Color, int32_t Background, TReal Shade);

  const TBsp3& Bsp3() const { return FBsp3; }
  // While a layer turns, the slabs that stay put are drawn once into images of their own and
  // laid under and over the turning slab in each frame; the picture is the same (on by default).
  void SetCacheStillSlabs(bool Cache) {
    FCacheStillSlabs = Cache;
    DropStillSlabs();
  }
  // How often the still slabs were drawn into their images (for tests and the benchmarks).
  int StillSlabDraws() const { return FStillSlabDraws; }
  // A turn's partition keeps the trees of the slabs the last turn of the same axis left as
  // they were instead of building them again; the trees are the same (on by default).
  void SetKeepPartition(bool Keep) {
    FKeepPartition = Keep;
    FPartitionAxis = -1;
    FShelf.clear();
  }
  // How many slab trees partitions have built (for tests and the benchmarks).
  int SlabTreesBuilt() const { return FSlabTreesBuilt; }
  // Ends the canvas of drawing calls made outside PaintScene, so the bitmap holds all of them.
  void FlushCanvas();

  // Offset added to every vertex of the part being painted or tested.
  TVector ExplodeDelta;
  // The last pen position in screen coordinates.
  TVector LastScreen;

 private:
  enum class TPenKind { Solid, Dotted };
  // The QPainter and the line drawer share the bitmap: the drawer writes 32-bit pixels itself
  // while the painter stays open; other formats take turns (the painter ended before the
  // drawer runs and begun again, state restored, on the next use).
  QPainter& Canvas();
  bool HasTarget() const;
  QImage* PixelTarget();
  void EndCanvas();
  void ApplyPen();
  void ApplyBrush();
  // Projects Face's corners (+ ExplodeDelta) into FScreen.
  void ProjectFace(const TFace& Face);
  // Rounded to whole pixels; filled unless the brush is clear.
  void DrawRounded(const std::vector<TVector>& ScreenPath);
  void PaintNormals(const TPuzzle& Puzzle);
  void PaintWires(const TPuzzle& Puzzle);

  // A run of still slabs, drawn one after another between turning ones.
  struct TStillRun {
    std::vector<int> Slabs;
    QImage Image;
  };
  // Draws the still runs' images again where this frame's plan or key differs from theirs. False
  // where this frame must be drawn whole.
  bool UpdateStillSlabs();
  bool PaintWithStillSlabs();
  void DropStillSlabs();
  // The partition of another axis and its still images, put aside for a turn that comes back
  // to that axis (a press prepares the axes a drag may choose).
  struct TShelvedTurn {
    int AxisNo = -1;
    std::vector<TBsp3Slab> Slabs;
    TLayerFlags TurningLayers;
    std::vector<TStillRun> Runs;
    std::vector<int> Plan;
    uint64_t Key = 0;
  };
  // Puts the current partition on the shelf and takes AxisNo's off it (its slabs into Kept);
  // the still images and turning layers go and come with their partitions.
  void SwapShelved(int AxisNo, std::vector<TBsp3Slab>& Kept);
  // The turn of AxisNo set up: partition, turning state; the still images are kept.
  void BeginTurn(int AxisNo);
  // What the still slabs' pixels depend on besides the images' plan: the view, the settings and
  // every still part's corners, colours and drawn faces.
  uint64_t StillSlabsKey(const std::vector<int>& Order, const std::vector<bool>& Moving) const;

  TBsp3 FBsp3;
  bool FKeepPartition = true;
  int FPartitionAxis = -1;  // the axis FBsp3's slabs lie along, -1 for none
  int FSlabTreesBuilt = 0;
  bool FCacheStillSlabs = true;
  bool FTurning = false;        // the partition is a turn's, and its turning layers are known
  bool FHasErrorLeaf = false;   // such leaves are drawn in new colours each frame
  TLayerFlags FTurningLayers;
  std::vector<TStillRun> FStillRuns;
  std::vector<int> FStillPlan;  // slab order, with -1 - k for turning slab k
  uint64_t FStillKey = 0;
  int FStillSlabDraws = 0;
  std::vector<TShelvedTurn> FShelf;
  TCallbackPaintPart FPaintPartCallback;
  TCallbackIsPlaneVisible FIsPlaneVisibleCallback;

  QPainter FPainter;
  bool FCanvasOpen = false;
  int32_t FPenColor = 0;
  int FCanvasPenWidth = 1;
  TPenKind FPenKind = TPenKind::Solid;
  int32_t FBrushColor = 0xFFFFFF;
  bool FBrushClear = false;
  bool FOutlineOnly = false;
  bool FPenDirty = true;
  bool FBrushDirty = true;
  QPoint FPenPos;

  // Reused per face and per polygon, so a frame allocates nothing of its own.
  std::vector<TVector> FScreen;
  std::vector<TVector> FTextureScreen;
  std::vector<TVector> FTexturePath;
  QPolygon FPoints;
  std::vector<double> FLinePoints;
};
