/*
 * Steps that the drawing code chains per face: ShownPartNumbers yields indices into FParts,
 * FaceShade gives the weight BlendShadeColor takes, and an image found by FaceVectorImage goes to
 * WalkFaceTexture, which lays it out through FaceTextureFrame. Scratch memory such as Path belongs
 * to the caller.
 */
#include "render/uEngineCommon.h"

#include <algorithm>
#include <cmath>

#include "files/uTexture.h"
#include "files/uVectorImage.h"
#include "geometry/uMatrix.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"

std::vector<int> ShownPartNumbers(const TPuzzle& Puzzle, int PartsFrom, int PartsTo) {
  std::vector<int> Shown;
  int iFrom = 0;
  int iTo = static_cast<int>(Puzzle.FParts.size()) - 1;
  if (PartsFrom >= 0 && PartsTo >= 0) {
    // With five parts, a range of 7 to 9 becomes 4 to 4 and shows the last part alone. Without
    // parts iTo is -1 and the loop does not run.
    iFrom = std::min(PartsFrom, iTo);
    iTo = std::min(PartsTo, iTo);
  }
  for (int i = iFrom; i <= iTo; ++i)
    if (Puzzle.FParts[i]->Visible()) Shown.push_back(i);
  return Shown;
}

TVector PartExplodeOffset(const TPart& Part, int Explode) {
  if (Explode <= 10 || Part.Vertices().empty()) return TVector(0, 0, 0);
  TVector C;
  for (const TVector& V : Part.Vertices()) C = C + V;
  C = C / static_cast<TReal>(Part.Vertices().size());
  return C * (Explode / 10.0L - 1);
}

TReal FaceShade(const TFace& Face, int Lighting) { return FaceShade(Face.GetNorm(), Lighting); }

TReal FaceShade(const TVector& Norm, int Lighting) {
  const TReal a = -Norm.y();
  // Lighting 5 and a = 0.5 give 1 - 0.5 * 0.5 = 0.75; Lighting 0 gives 1 at any angle.
  const TReal Shade = 1 - (1 - a) * Lighting / 10.0L;
  return Shade < 0 ? 0 : Shade;
}

int32_t BlendShadeColor(int32_t Color, int32_t Background, TReal Shade) {
  int32_t Result = 0;
  for (int Shift = 0; Shift < 24; Shift += 8) {
    const TReal c = (Color >> Shift) & 0xFF;
    const TReal b = (Background >> Shift) & 0xFF;
    // For c = 200, b = 100 and Shade = 0.5 this is 100 + 25 = 125.
    const long Channel = std::clamp(std::lrint(c * Shade + b * (1 - Shade) / 2), 0L, 255L);
    Result |= static_cast<int32_t>(Channel) << Shift;
  }
  return Result;
}

const TVectorImage* FaceVectorImage(const TPuzzle* Puzzle, const TFace& Face) {
  if (!Puzzle || Face.TextureId < 0 || Face.GetVertexCount() < 3) return nullptr;
  if (Face.TextureId >= static_cast<int32_t>(Puzzle->FTextures.size())) return nullptr;
  return Puzzle->FTextures[Face.TextureId]->VectorImage.get();
}

TTextureFrame FaceTextureFrame(const TFace& Face) {
  const int n = Face.GetVertexCount();
  TVector Centre;
  for (int i = 0; i < n; ++i) Centre = Centre + Face.GetVertex(i);
  // Needs at least one corner; FaceVectorImage already turns away faces with fewer than three.
  Centre = Centre / static_cast<TReal>(n);
  const TVector A = Face.GetVertex(0);
  const TVector U = A - Centre;
  const TVector U90 = TMatrix::VectorMul(TMatrix::GetRotateMatrix(Face.GetNorm(), -kPi / 2), U);
  // The two axes add up to 2 * (Centre - A), so the image's far corner (Width, Height) lands
  // opposite vertex 0, and its middle on Centre.
  return {A, (Centre + U90) - A, (Centre - U90) - A};
}

void WalkFaceTexture(const TVectorImage& Image, const TFace& Face, const TTextureSink& Sink,
                     std::vector<TVector>& Path) {
  const TTextureFrame Frame = FaceTextureFrame(Face);
  const TReal W = Image.Width;
  const TReal H = Image.Height;
  for (const auto& Command : Image.FVectorCommands) {
    if (const auto* Pen = dynamic_cast<const TVectorCommandPenColor*>(Command.get())) {
      Sink.PenColor(Pen->FPenColor);
    } else if (const auto* Brush = dynamic_cast<const TVectorCommandBrushColor*>(Command.get())) {
      Sink.BrushColor(Brush->FBrushColor);
    } else if (const auto* Poly = dynamic_cast<const TVectorCommandPolygon*>(Command.get())) {
      // The next polygon overwrites Path, so a sink that keeps the points must copy them.
      Path.clear();
      for (const TIPoint& P : Poly->FPoints) Path.push_back(Frame.Map(P.x, P.y, W, H));
      Sink.Polygon(Path);
    }
  }
}

bool ScreenPathContains(const std::vector<TVector>& Screen, int mx, int my) {
  const int n = static_cast<int>(Screen.size());
  bool Inside = false;
  for (int i = 0, Prev = n - 1; i < n; Prev = i++) {
    const TReal x1 = Screen[Prev].x(), y1 = Screen[Prev].y();
    const TReal x2 = Screen[i].x(), y2 = Screen[i].y();
    if (y1 == y2) continue;
    // The half-open row range makes a corner shared by a rising pair of edges count once, not
    // twice.
    if (my < std::min(y1, y2) || my >= std::max(y1, y2)) continue;
    const TReal x = x1 + (my - y1) * (x2 - x1) / (y2 - y1);
    if (x > mx) Inside = !Inside;
  }
  return Inside;
}
