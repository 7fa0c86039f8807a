// TBaseGraphics: what the three interchangeable engines share. An engine draws the current
// puzzle into a bitmap owned by the main window, answers picking (what lies under a screen
// point) and keeps the view parameters. The camera never moves: it sits at (0, -d, 0) looking
// along +Y, with X to the right and Z up on screen; turning the view transforms the puzzle.
// TPuzzleScreen turns a drag on a face into the axis and sense of a turn.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/uMatrix.h"
#include "geometry/uPlane.h"
#include "geometry/uReal.h"
#include "geometry/uVector.h"
#include "model/uAxis.h"
#include "render/uInnerFaces.h"

class QSettings;
class TPuzzle;
class TPart;
class TFace;

// Display options the main window sets for every engine.
struct TGraphicsOptions {
  static inline bool AntiAlias = false;
  static inline bool Wired = false;
  static inline bool ShowAxes = false;
  static inline bool ShowNormals = false;
};

class TBaseGraphics {
 public:
  TBaseGraphics();
  virtual ~TBaseGraphics();
  TBaseGraphics(const TBaseGraphics&) = delete;
  TBaseGraphics& operator=(const TBaseGraphics&) = delete;

  // Forget all data built for the current puzzle.
  virtual void Clear();
  // Settings live in the "Graphics" section (and "View"/"Zoom") of the given settings file.
  virtual void LoadIni(QSettings& Ini);
  virtual void SaveIni(QSettings& Ini) const;
  virtual void DrawBackground();
  virtual void Resize(int Width, int Height);
  // The bitmap is owned by the caller and must be Format_RGB32 of the engine's size.
  virtual void SetBitmap(QImage* Bitmap);
  virtual void PaintScene(TPuzzle* Puzzle);
  // Bit 0 of Flags marks a part whose drawing order could not be determined.
  virtual void PaintPart(TPart* Part, int Flags) = 0;
  // GetMouseParts followed by TSelection::Select.
  virtual void Select(TPuzzle* Puzzle, int mx, int my) = 0;
  // Fill and outline a polygon in screen coordinates (x, y used; z is the depth).
  virtual void Polygon(const std::vector<TVector>& ScreenPath) = 0;
  virtual void Polygon3d(const std::vector<TVector>& Path) = 0;
  virtual void GetMouseParts(TPuzzle* Puzzle, int mx, int my) = 0;
  virtual TVector GetIntersectPoint(const TFace& Face, TReal xs, TReal ys) const;
  // Some layers of the turning axis moved by Mat.
  virtual void TransLayers(const T4x4Matrix& /*Mat*/, const TLayerFlags& /*Layers*/) {}
  // The set of parts, their visibility or the puzzle state changed.
  virtual void ReCalc();
  virtual void OnAfterPuzzleLoad();
  // The whole puzzle was transformed (view rotation).
  virtual void OnPuzzleTrans(const T4x4Matrix& /*Mat*/) {}
  virtual void OnBeforePuzzleTurn(int AxisNo);
  // A layer was pressed: a turn of AxisNo moving Layers may follow. An engine may build now what
  // that turn's first frame would build; nothing is drawn into the bitmap.
  virtual void PrepareTurn(int /*AxisNo*/, const TLayerFlags& /*Layers*/) {}

  void SetPuzzle(TPuzzle* Puzzle);
  TPuzzle* Puzzle() const { return FPuzzle; }
  // Writes the bitmap by the extension (.bmp, .png, .jpg, .gif, any case); other extensions
  // write nothing. Returns whether a file was written.
  bool SaveBitmapAs(const QString& FileName) const;
  bool IsPlaneVisible(const TPlane& Plane) const;
  bool IsFaceVisible(const TFace& Face, const TVector& Offset) const;
  // The same with the face's normal already at hand.
  bool IsFaceVisible(const TFace& Face, const TVector& Offset, const TVector& Norm) const;
  int32_t FaceColor(const TFace& Face) const;
  int32_t ContrastColor(const TFace& Face) const;
  TVector GetPers(const TVector& V) const;

  void SetPenWidth(int PenWidth) { FPenWidth = PenWidth; }
  int PenWidth() const { return FPenWidth; }
  void SetExplode(int Explode) { FExplode = Explode; }
  int Explode() const { return FExplode; }
  void SetPartsFromTo(int iFrom, int iTo) { FPartsFrom = iFrom; FPartsTo = iTo; }
  int PartsFrom() const { return FPartsFrom; }
  int PartsTo() const { return FPartsTo; }
  int Lighting() const { return FLighting; }
  void SetLighting(int Value);
  // Faces pressed between two touching parts are left out of frames (on by default); the
  // picture is the same either way.
  void SetSkipInnerFaces(bool Skip) { FSkipInnerFaces = Skip; }
  bool SkipInnerFaces() const { return FSkipInnerFaces; }
  const TInnerFaces& InnerFaces() const { return FInnerFaces; }
  QImage* BitMap() const { return FBitmap; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Viewer distance: the camera sits at (0, -d, 0).
  TReal d = 1.0L;
  // Pixels per world unit in the plane Y = 0.
  TReal Zoom = 240;
  // The zoom a view can use: beyond it the puzzle is a speck or all of the view is one sticker.
  static constexpr TReal kMinZoom = 1;
  static constexpr TReal kMaxZoom = 1e6L;
  // Colours are 0x00BBGGRR (red in the low byte).
  int32_t BodyColor = 0x808080;
  int32_t EdgeColor = 0x000000;
  int32_t BackgroungColor = 0x808040;

 protected:
  int FWidth = 0;
  int FHeight = 0;
  int FLighting = 5;
  QImage* FBitmap = nullptr;
  int FPenWidth = 1;
  int FExplode = 1;
  TPuzzle* FPuzzle = nullptr;
  int FPartsFrom = -1;
  int FPartsTo = -1;

  // Called at the start of a frame with the shown parts: finds the inner faces again when they
  // are stale or the shown parts changed since they were found.
  void PrepareInnerFaces(const std::vector<int>& Shown);
  // The faces of Part this frame leaves out (bit k: face k); none with exploded parts, which
  // no longer touch.
  uint64_t InnerFaceMask(const TPart& Part) const {
    return FSkipInnerFaces && FExplode <= 10 ? FInnerFaces.HiddenMask(&Part) : 0;
  }

 private:
  bool FSkipInnerFaces = true;
  TInnerFaces FInnerFaces;
  bool FInnerFacesStale = true;
  // What the inner faces were found for: the puzzle and a digest of its shown part numbers.
  const TPuzzle* FInnerFacesPuzzle = nullptr;
  uint64_t FInnerFacesShown = 0;
};

// A model colour (0x00BBGGRR) as a Qt colour, and back.
QRgb ModelColorToRgb(int32_t Color);
int32_t RgbToModelColor(QRgb Rgb);

class TPuzzleScreen {
 public:
  explicit TPuzzleScreen(TPuzzle* Puzzle) : FPuzzle(Puzzle) {}
  // dx to the right, dy upwards on screen.
  int GetRotateAxis(TReal dx, TReal dy) const;
  int GetRotateDirection(TReal dx, TReal dy) const;

 private:
  TPuzzle* FPuzzle;
};
