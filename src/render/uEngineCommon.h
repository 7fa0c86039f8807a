// What the software engines compute alike, whatever surface they draw on: the shown part range,
// the explode offset of a part, the flat shade of a face and its blended colour, the frame that
// maps a face's vector-image texture onto it, and the even-odd test of a screen point against a
// projected face. Pure functions of their arguments; nothing is owned or kept.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/uReal.h"
#include "geometry/uVector.h"

class TPart;
class TFace;
class TPuzzle;
class TVectorImage;

// Numbers of the visible parts in the shown range, ascending. The range applies only when both
// ends are 0 or more, and each end is cut to the last part.
std::vector<int> ShownPartNumbers(const TPuzzle& Puzzle, int PartsFrom, int PartsTo);

// The offset that moves Part away from the origin by the explode factor (times ten): zero at
// 10 and below, once the part's vertex mean at 20.
TVector PartExplodeOffset(const TPart& Part, int Explode);

// The light comes from the viewer: 1 for a face turned to it, falling with the angle by the
// lighting strength (0..10) down to 0.
TReal FaceShade(const TFace& Face, int Lighting);
// The same from the face's normal.
TReal FaceShade(const TVector& Norm, int Lighting);

// Per channel Round(c * Shade + b * (1 - Shade) / 2), halves to even: a fully dark face fades to
// half the background, not to the background.
int32_t BlendShadeColor(int32_t Color, int32_t Background, TReal Shade);

// The face's texture image, or none (no texture, an index past the puzzle's list, no vector
// image, fewer than three corners).
const TVectorImage* FaceVectorImage(const TPuzzle* Puzzle, const TFace& Face);

// The image square laid on the face: corner (0, 0) on vertex 0, the square's centre on the
// vertex mean, the image's x axis a quarter turn on from vertex 0 about the normal.
struct TTextureFrame {
  TVector Origin;
  TVector XAxis;
  TVector YAxis;
  // The world point of image point (x, y) of an image Width x Height.
  TVector Map(TReal x, TReal y, TReal Width, TReal Height) const {
    return Origin + XAxis * (x / Width) + YAxis * (y / Height);
  }
};
TTextureFrame FaceTextureFrame(const TFace& Face);

// Runs the image's commands in order: pen and brush colours as given in the image, polygons as
// world points on the face (Path is reused between calls).
struct TTextureSink {
  std::function<void(int32_t)> PenColor;
  std::function<void(int32_t)> BrushColor;
  std::function<void(const std::vector<TVector>&)> Polygon;
};
void WalkFaceTexture(const TVectorImage& Image, const TFace& Face, const TTextureSink& Sink,
                     std::vector<TVector>& Path);

// Even-odd crossing test of (mx, my) against a closed screen outline: an edge counts when its
// ends lie on different rows around my (the lower end inclusive) and it crosses to the right.
bool ScreenPathContains(const std::vector<TVector>& Screen, int mx, int my);
