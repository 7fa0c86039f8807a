// The z-buffer engine on small scenes, checked pixel by pixel: background and depth clear,
// sticker colours and shading, stickers over body faces in the same plane, occlusion compared
// with the painter engine, the depth-tested fill and lines, picking, explode, textures, the
// axis colours, and bitmaps that change or do not match the engine's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "files/uTexture.h"
#include "files/uVectorImage.h"
#include "geometry/uErrors.h"
#include "RenderTestSupport.h"
#include "puzzles/uPuzzleClasses.h"
#include "render/uEngineCommon.h"
#include "render/uZBufferGraphics.h"
#include "support/PuzzleFixtures.h"

namespace {

QRgb Px(int32_t ModelColor) { return ModelColorToRgb(ModelColor) & 0xFFFFFF; }

constexpr int32_t kFar = 0x7F7F7F7F;

// A puzzle shown by the z-buffer engine in an off-screen bitmap.
struct TZScene {
  TZScene(TPuzzle& APuzzle, int Width = 320, int Height = 320, TReal Zoom = 60, TReal d = 10)
      : Puzzle(APuzzle), Image(Width, Height, QImage::Format_RGB32) {
    Engine.d = d;
    Engine.Zoom = Zoom;
    Engine.Resize(Width, Height);
    Engine.SetBitmap(&Image);
    Engine.SetPuzzle(&Puzzle);
    Engine.OnAfterPuzzleLoad();
  }
  void Paint() { Engine.PaintScene(&Puzzle); }
  QRgb At(int x, int y) const { return Image.pixel(x, y) & 0xFFFFFF; }
  QRgb At(const TVector& Screen) const {
    return At(static_cast<int>(std::llrint(Screen.x())), static_cast<int>(std::llrint(Screen.y())));
  }
  int Count(QRgb Colour) const {
    int N = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x) N += At(x, y) == Colour;
    return N;
  }
  TPuzzle& Puzzle;
  QImage Image;
  TZBufferGraphics Engine;
};

TVector Centre(const TFace& Face) {
  TVector C;
  for (int i = 0; i < Face.GetVertexCount(); ++i) C = C + Face.GetVertex(i);
  return C / static_cast<TReal>(Face.GetVertexCount());
}

TPart* AddBox(TPuzzle& Puzzle, const TVector& Min, const TVector& Max, TColor Color) {
  Puzzle.FParts.push_back(MakeBox(Min, Max, {Color, Color, Color, Color, Color, Color}));
  return Puzzle.FParts.back().get();
}

TFace* FaceFacing(TPart& Part, const TVector& N) {
  for (const auto& F : Part.Faces())
    if (F->GetNorm().IsNear(N)) return F.get();
  return nullptr;
}

// The turn the program gives a fresh definition: -30 degrees about Z, then 20 about X.
void TurnView(TPuzzle& Puzzle) {
  Puzzle.Trans(TMatrix::GetRotateMatrix(TVector(0, 0, 1), -kPi / 6));
  Puzzle.Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), kPi / 9));
}

std::vector<TVector> Square(TReal x0, TReal y0, TReal x1, TReal y1, TReal z) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

class ZBufferGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    TSelection::Reset();
    TGraphicsOptions::AntiAlias = false;
    TGraphicsOptions::Wired = false;
    TGraphicsOptions::ShowAxes = false;
    TGraphicsOptions::ShowNormals = false;
  }
  void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(ZBufferGraphics, BackgroundAtTheCornersAndStickersInTheirOwnColours) {
  auto Puzzle = MakeCube(1);
  TZScene S(*Puzzle, 200, 160, 50);
  TurnView(*Puzzle);
  S.Engine.SetLighting(0);
  S.Paint();
  const QRgb Background = Px(S.Engine.BackgroungColor);
  for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 159}, {199, 159}}) {
    EXPECT_EQ(S.At(x, y), Background);
    EXPECT_EQ(S.Engine.DepthAt(x, y), kFar);
  }
  int Seen = 0;
  for (const auto& Face : Puzzle->FParts[0]->Faces()) {
    if (!S.Engine.IsFaceVisible(*Face, TVector())) continue;
    ++Seen;
    const TVector P = S.Engine.GetPers(Centre(*Face));
    EXPECT_EQ(S.At(P), Px(Face->Color)) << std::hex << Face->Color;
    // The depth there is the projected distance in thousandths, up to the error of
    // interpolating it linearly on screen (a few thousandths of the distance).
    EXPECT_NEAR(S.Engine.DepthAt(std::lrint(P.x()), std::lrint(P.y())), P.z() * 1000, P.z() * 3);
  }
  EXPECT_EQ(Seen, 3);

  // Full lighting shades by the angle to the viewer exactly as the painter engine does.
  S.Engine.SetLighting(10);
  S.Paint();
  for (const auto& Face : Puzzle->FParts[0]->Faces()) {
    if (!S.Engine.IsFaceVisible(*Face, TVector())) continue;
    const int32_t Want = TBspGraphics::BlendColor(Face->Color, S.Engine.BackgroungColor, -Face->GetNorm().y());
    EXPECT_EQ(S.At(S.Engine.GetPers(Centre(*Face))), Px(Want)) << std::hex << Face->Color;
  }
}

TEST_F(ZBufferGraphics, AStickerWinsOverTheBodyFaceInItsPlane) {
  struct TCase {
    const char* Name;
    bool StickerFirst;
    bool StickerVisible;
    QRgb Want;
  };
  const TCase Cases[] = {
      {"sticker listed after the body", false, true, Px(0x0000FF)},
      {"sticker listed before the body", true, true, Px(0x0000FF)},
      {"hidden sticker shows the body colour", true, false, Px(0x808080)},
  };
  for (const TCase& C : Cases) {
    TPuzzle Puzzle;
    // A grey body and a red sticker part whose front face lies exactly in the body's front plane.
    auto AddSticker = [&] {
      TPart* Part = AddBox(Puzzle, TVector(-0.3L, -0.5L, -0.3L), TVector(0.3L, -0.4L, 0.3L), -1);
      TFace* Front = FaceFacing(*Part, TVector(0, -1, 0));
      Front->Color = 0x0000FF;
      Front->IsStickerVisible = C.StickerVisible;
    };
    if (C.StickerFirst) AddSticker();
    AddBox(Puzzle, TVector(-0.5L, -0.5L, -0.5L), TVector(0.5L, 0.5L, 0.5L), -1);
    if (!C.StickerFirst) AddSticker();
    TZScene S(Puzzle, 200, 200, 100, 10.0L / 3);
    S.Engine.SetLighting(0);
    S.Paint();
    EXPECT_EQ(S.At(100, 100), C.Want) << C.Name;
    EXPECT_EQ(S.At(100, 100 + 25), C.Want) << C.Name;
    // Beside the sticker (35 pixels from the centre) the body's own face shows (58 pixels).
    EXPECT_EQ(S.At(100 + 50, 100 + 50), Px(0x808080)) << C.Name;
  }
}

TEST_F(ZBufferGraphics, OcclusionAgreesWithThePainterEngine) {
  auto Puzzle = MakeCube(3);
  TRenderScene Bsp(*Puzzle, 200, 200, 38);
  TZScene Z(*Puzzle, 200, 200, 38);
  auto Compare = [&](const std::string& What) {
    Bsp.Paint();
    Z.Paint();
    // Points whose neighbours (3 pixels away) all pick the same face: no edge is drawn there.
    constexpr int Step = 3, N = 200 / Step;
    std::vector<const TFace*> Map(N * N);
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i) {
        Bsp.Engine.GetMouseParts(Puzzle.get(), i * Step, j * Step);
        Map[j * N + i] = TSelection::MouseFace;
      }
    int Checked = 0, Mismatches = 0;
    for (int j = 1; j < N - 1; ++j)
      for (int i = 1; i < N - 1; ++i) {
        const TFace* Face = Map[j * N + i];
        bool Stable = true;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) Stable = Stable && Map[(j + dj) * N + i + di] == Face;
        if (!Stable) continue;
        ++Checked;
        const int x = i * Step, y = j * Step;
        const QRgb Want = Face ? Bsp.Expected(*Face) : Px(Bsp.Engine.BackgroungColor);
        if (Z.At(x, y) != Want || Bsp.At(x, y) != Want)
          if (Mismatches++ == 0)
            ADD_FAILURE() << What << ": at " << x << "," << y << " z-buffer " << std::hex << Z.At(x, y)
                          << " painter " << Bsp.At(x, y) << " want " << Want;
      }
    EXPECT_GT(Checked, 1500) << What;
    EXPECT_EQ(Mismatches, 0) << What;
  };
  Bsp.TurnView(-30, 20);
  Compare("view -30,20");
  Bsp.TurnView(150, 60);
  Compare("view 150,60");
  // Mid-turn the slabs cut into each other's view; the depth buffer needs no partition.
  Bsp.Engine.OnBeforePuzzleTurn(2);
  TLayerFlags Flags(3, false);
  Flags[2] = true;
  Puzzle->TransLayers(Puzzle->FAxes[2]->GetRotateMatrix(kPi / 5), 2, Flags);
  Compare("a slab turned");
}

TEST_F(ZBufferGraphics, NearerPolygonsWinAndTiesGoToTheLaterOne) {
  QImage Image(100, 100, QImage::Format_RGB32);
  TZBufferGraphics E;
  E.Resize(100, 100);
  E.SetBitmap(&Image);
  E.PaintScene(nullptr);  // background only
  TPuzzle Empty;
  E.PaintScene(&Empty);  // and the depth cleared
  E.BrushColor(0x00FF00);
  E.Polygon2(Square(10, 10, 60, 60, 5));
  E.BrushColor(0x0000FF);
  E.Polygon2(Square(40, 40, 90, 90, 6));  // farther: hidden where they overlap
  E.BrushColor(0xFF0000);
  E.Polygon2(Square(50, 0, 70, 30, 5));  // as near as the first: drawn over it
  auto At = [&](int x, int y) { return Image.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(At(20, 20), Px(0x00FF00));
  EXPECT_EQ(At(50, 50), Px(0x00FF00));
  EXPECT_EQ(At(80, 80), Px(0x0000FF));
  EXPECT_EQ(At(55, 20), Px(0xFF0000));
  EXPECT_EQ(E.DepthAt(50, 50), 5000);
  EXPECT_EQ(E.DepthAt(80, 80), 6000);
  // Either winding fills; a corner through the viewer's plane drops the polygon; corners far
  // outside the bitmap clip without a long walk.
  E.BrushColor(0xFFFF00);
  std::vector<TVector> Reversed = Square(0, 70, 30, 99, 1);
  std::reverse(Reversed.begin(), Reversed.end());
  E.Polygon2(Reversed);
  EXPECT_EQ(At(15, 85), Px(0xFFFF00));
  E.BrushColor(0x00FFFF);
  E.Polygon2({{0, 0, 0.5L}, {1e15L, 0, 0.5L}, {0, 1e15L, 0.5L}});
  EXPECT_EQ(At(99, 99), Px(0x00FFFF));
  E.BrushColor(0xFFFFFF);
  E.Polygon2({{0, 0, 0.1L}, {INFINITY, 0, 0.1L}, {0, 50, 0.1L}});
  EXPECT_EQ(At(1, 10), Px(0x00FFFF));
}

TEST_F(ZBufferGraphics, LinesAreDepthTestedAndDoNotWriteDepth) {
  QImage Image(100, 100, QImage::Format_RGB32);
  TZBufferGraphics E;
  E.Resize(100, 100);
  E.SetBitmap(&Image);
  TPuzzle Empty;
  E.PaintScene(&Empty);
  E.BrushColor(0x00FF00);
  E.Polygon2(Square(20, 20, 80, 80, 5));
  E.PenColor(0x0000FF);
  E.MoveTo(TVector(0, 30, 6));
  E.LineTo(TVector(99, 30, 6));  // behind the square
  E.MoveTo(TVector(0, 50, 4));
  E.LineTo(TVector(99, 50, 4));  // in front of it
  auto At = [&](int x, int y) { return Image.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(At(10, 30), Px(0x0000FF));
  EXPECT_EQ(At(50, 30), Px(0x00FF00));
  EXPECT_EQ(At(50, 50), Px(0x0000FF));
  EXPECT_EQ(E.DepthAt(50, 50), 5000);
  EXPECT_EQ(E.DepthAt(10, 50), kFar);
  EXPECT_EQ(E.LastScreenPoint, TVector(99, 50, 4000));
  // A wide pen covers its width; anti-aliased lines draw over everything.
  E.SetLineWidth(5);
  E.MoveTo(TVector(10, 90, 4));
  E.LineTo(TVector(90, 90, 4));
  EXPECT_EQ(At(50, 88), Px(0x0000FF));
  EXPECT_EQ(At(50, 92), Px(0x0000FF));
  EXPECT_NE(At(50, 94), Px(0x0000FF));
  TGraphicsOptions::AntiAlias = true;
  E.SetLineWidth(1);
  E.PenColor(0xFF0000);
  E.MoveTo(TVector(60, 0, 9));
  E.LineTo(TVector(60, 99, 9));
  EXPECT_EQ(At(60, 40), Px(0xFF0000));
}

TEST_F(ZBufferGraphics, PickingFindsTheFaceAndTheNearestAxis) {
  auto Puzzle = MakeCube(3);
  TZScene S(*Puzzle);
  TurnView(*Puzzle);
  TRenderScene Bsp(*Puzzle);
  int Tried = 0;
  for (const auto& Part : Puzzle->FParts)
    for (const auto& Face : Part->Faces()) {
      if (!Face->IsColored() || !S.Engine.IsFaceVisible(*Face, TVector())) continue;
      const TVector Near = Face->GetVertex(0) * 0.6L + Centre(*Face) * 0.4L;
      const TVector P = S.Engine.GetPers(Near);
      const int mx = static_cast<int>(std::lrint(P.x())), my = static_cast<int>(std::lrint(P.y()));
      Bsp.Engine.GetMouseParts(Puzzle.get(), mx, my);
      const TAxis* BspAxis = TSelection::MouseAxis;
      S.Engine.GetMouseParts(Puzzle.get(), mx, my);
      ++Tried;
      ASSERT_EQ(TSelection::MouseFace, Face.get());
      EXPECT_EQ(TSelection::MousePart, Part.get());
      EXPECT_LT(TSelection::MousePoint.ModSubtract(Near), 0.05L);
      EXPECT_EQ(TSelection::MouseVertexNo, -1);
      ASSERT_GE(TSelection::MouseAxisNo, 0);
      EXPECT_EQ(TSelection::MouseAxis, Puzzle->FAxes[TSelection::MouseAxisNo].get());
      EXPECT_EQ(TSelection::MouseAxis, BspAxis);
    }
  EXPECT_EQ(Tried, 27);
  S.Engine.Select(Puzzle.get(), 1, 1);
  EXPECT_EQ(TSelection::MouseFace, nullptr);
  EXPECT_EQ(TSelection::SelectedFace, nullptr);
  EXPECT_EQ(TSelection::MouseAxisNo, -1);
  const TVector C = S.Engine.GetPers(TVector(0, 0, 0));
  S.Engine.Select(Puzzle.get(), static_cast<int>(C.x()), static_cast<int>(C.y()));
  EXPECT_NE(TSelection::SelectedFace, nullptr);
  EXPECT_EQ(TSelection::SelectedPart, TSelection::MousePart);
}

TEST_F(ZBufferGraphics, AnExplodedPartIsDrawnAndPickedAtItsPlace) {
  TPuzzle Puzzle;
  TPart* Part = AddBox(Puzzle, TVector(0.9L, -0.1L, -0.1L), TVector(1.1L, 0.1L, 0.1L), 0x0000FF);
  TZScene S(Puzzle, 400, 200, 100, 10.0L / 3);
  S.Engine.SetLighting(0);
  S.Engine.SetExplode(15);
  S.Paint();
  EXPECT_TRUE(S.Engine.ExplodeDelta.IsNear(TVector(0, 0, 0)));
  const TVector Moved = S.Engine.GetPers(TVector(1.5L, -0.1L, 0));
  EXPECT_EQ(S.At(Moved), Px(0x0000FF));
  EXPECT_EQ(S.At(S.Engine.GetPers(TVector(1, -0.1L, 0))), Px(S.Engine.BackgroungColor));
  S.Engine.GetMouseParts(&Puzzle, static_cast<int>(Moved.x()), static_cast<int>(Moved.y()));
  EXPECT_EQ(TSelection::MousePart, Part);
  const TVector Home = S.Engine.GetPers(TVector(1, -0.1L, 0));
  S.Engine.GetMouseParts(&Puzzle, static_cast<int>(Home.x()), static_cast<int>(Home.y()));
  EXPECT_EQ(TSelection::MousePart, nullptr);
}

TEST_F(ZBufferGraphics, TexturesEdgesAndUnfilledFaces) {
  struct TCase {
    const char* Name;
    TColor Color;
    bool HideFirstEdge;
    bool Texture;
    QRgb Centre;     // pixel at the face's centre
    QRgb FirstEdge;  // pixel on the edge from corner 0 to 1
    QRgb OtherEdge;  // pixel on the edge from corner 2 to 3
  };
  const int32_t Fill = 0x00C0FF;
  const QRgb Background = Px(0x808040);
  const TCase Cases[] = {
      {"normal face", Fill, false, false, Px(Fill), Px(0), Px(0)},
      {"colour -2 is not filled", -2, false, false, Background, Px(0), Px(0)},
      {"a hidden edge is not drawn", Fill, true, false, Px(Fill), Px(Fill), Px(0)},
      {"a texture in its own colours", Fill, false, true, Px(0x0000FF), Px(0), Px(0)},
  };
  for (const TCase& C : Cases) {
    TPuzzle Puzzle;
    TPart* Part = AddBox(Puzzle, TVector(-0.5L, -0.5L, -0.5L), TVector(0.5L, 0.5L, 0.5L), Fill);
    TFace* Front = FaceFacing(*Part, TVector(0, -1, 0));
    Front->Color = C.Color;
    if (C.HideFirstEdge) Front->SetEdgeVisibility(0, false);
    if (C.Texture) {
      auto Texture = std::make_unique<TTexture>();
      Texture->VectorImage = std::make_unique<TVectorImage>();
      Texture->VectorImage->LoadFromText(
          "size 100x100\npencolor FF0000\nbrushcolor FF0000\npolygon 30,30,70,30,70,70,30,70\n");
      Puzzle.FTextures.push_back(std::move(Texture));
      Front->TextureId = 0;
    }
    TZScene S(Puzzle, 200, 200, 50, 10.0L / 3);
    S.Engine.SetLighting(10);  // the front face looks at the viewer: no shade
    S.Engine.SetPenWidth(3);
    S.Paint();
    auto Mid = [&](int i) { return S.Engine.GetPers((Front->GetVertex(i) + Front->GetVertex(i + 1)) / 2); };
    EXPECT_EQ(S.At(S.Engine.GetPers(Centre(*Front))), C.Centre) << C.Name;
    EXPECT_EQ(S.At(Mid(0)), C.FirstEdge) << C.Name;
    EXPECT_EQ(S.At(Mid(2)), C.OtherEdge) << C.Name;
    if (C.Texture) {  // near the corner the face keeps its own colour
      EXPECT_EQ(S.At(S.Engine.GetPers(Front->GetVertex(0) * 0.8L + Centre(*Front) * 0.2L)), Px(Fill));
    }
  }
}

TEST_F(ZBufferGraphics, TheTurningAxisShowsInItsOwnColour) {
  auto Puzzle = MakeCube(3);
  TZScene S(*Puzzle);
  TurnView(*Puzzle);
  S.Paint();
  EXPECT_EQ(S.Count(Px(25800)), 0);
  TGraphicsOptions::ShowAxes = true;
  // Inside the cube the axes are hidden by its faces.
  S.Paint();
  EXPECT_EQ(S.Count(Px(25800)), 0);
  // With no part shown they are in plain view: one axis in 25750 while it turns.
  S.Engine.SetPartsFromTo(5, 3);
  S.Paint();
  const int Idle = S.Count(Px(25800));
  EXPECT_GT(Idle, 100);
  EXPECT_EQ(S.Count(Px(25750)), 0);
  EXPECT_GT(S.Count(Px(6553700)), 10);  // the cutting-plane markers
  TSelection::Axis = Puzzle->FAxes[1].get();
  S.Paint();
  EXPECT_GT(S.Count(Px(25750)), 50);
  EXPECT_GT(S.Count(Px(25800)), 50);
  EXPECT_LT(S.Count(Px(25800)), Idle);
}

TEST_F(ZBufferGraphics, WiresAndForcedPartsAreOutlinedOverEverything) {
  auto Puzzle = MakeCube(2);
  TZScene S(*Puzzle);
  TurnView(*Puzzle);
  S.Paint();
  const int Black = S.Count(Px(0));
  const QImage Plain = S.Image.copy();
  TGraphicsOptions::Wired = true;
  S.Paint();
  EXPECT_GT(S.Count(Px(0)), Black);
  // ShowNormals is not drawn by this engine.
  TGraphicsOptions::Wired = false;
  TGraphicsOptions::ShowNormals = true;
  S.Paint();
  EXPECT_EQ(S.Image, Plain);
  // A part whose order could not be determined is outlined in a red shade.
  auto Reddish = [&] {
    int N = 0;
    for (int y = 0; y < S.Image.height(); ++y)
      for (int x = 0; x < S.Image.width(); ++x) {
        const QRgb C = S.Image.pixel(x, y);
        N += qRed(C) == 255 && qGreen(C) < 100 && qBlue(C) < 100;
      }
    return N;
  };
  const int Before = Reddish();
  S.Engine.PaintPart(Puzzle->FParts[0].get(), 1);
  EXPECT_GT(Reddish(), Before + 10);
}

TEST_F(ZBufferGraphics, BitmapsThatMoveOrDoNotMatchTheEngine) {
  auto Puzzle = MakeCube(1);
  TZScene S(*Puzzle, 120, 100, 40);
  S.Engine.SetLighting(0);
  // A copy taken between frames shares the memory until the next frame writes: it stays as it was.
  S.Paint();
  const QImage Kept = S.Image;
  const QImage KeptContents = Kept.copy();
  S.Engine.BackgroungColor = 0x112233;
  S.Paint();
  EXPECT_EQ(Kept, KeptContents);
  EXPECT_EQ(S.At(0, 0), Px(0x112233));
  EXPECT_EQ(S.At(60, 50), Px(kCubeDown));

  // A bitmap larger than the drawing area is drawn only where the buffers reach.
  QImage Large(300, 200, QImage::Format_RGB32);
  Large.fill(Qt::white);
  S.Engine.SetBitmap(&Large);
  S.Paint();
  EXPECT_EQ(Large.pixel(60, 50) & 0xFFFFFF, Px(kCubeDown));

  // Other formats go through their own pixel writers; an unsupported one is refused.
  QImage Rgb16(120, 100, QImage::Format_RGB16);
  S.Engine.SetBitmap(&Rgb16);
  S.Engine.BodyColor = 0xFFFFFF;
  for (const auto& Face : Puzzle->FParts[0]->Faces()) Face->Color = -1;
  S.Paint();
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(Rgb16.constScanLine(50))[60], 0xFFFF);
  QImage Alpha(120, 100, QImage::Format_Alpha8);
  try {
    S.Engine.SetBitmap(&Alpha);
    ADD_FAILURE() << "no error";
  } catch (const EQuorvexError& E) {
    EXPECT_STREQ(E.what(), "Bitmap format is not supported");
  }
}

TEST_F(ZBufferGraphics, EveryShippedPuzzleIsPaintedInItsColours) {
  RegisterPuzzleClasses();
  int Files = 0;
  for (const auto& Entry :
       std::filesystem::recursive_directory_iterator(std::string(QUORVEX_SOURCE_DIR) + "/data/Puzzles")) {
    if (Entry.path().extension() != ".xml") continue;
    ++Files;
    const std::string File = Entry.path().string();
    TPuzzle Probe;
    TLibrary::PuzzleLoadHeaderFromFile(Probe, File);
    auto Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
    ASSERT_TRUE(TLibrary::PuzzleLoadFromFile(*Puzzle, File)) << File;
    Puzzle->AfterLoadEvent();
    std::set<QRgb> Want;
    TReal Radius = 0;
    for (const auto& Part : Puzzle->FParts) {
      for (const TVector& V : Part->Vertices()) Radius = std::max(Radius, V.GetAbs());
      if (!Part->Visible()) continue;
      for (const auto& Face : Part->Faces())
        if (Face->IsColored() && Face->Color >= 0) Want.insert(Px(Face->Color));
    }
    ASSERT_FALSE(Want.empty()) << File;
    // The viewer set back beyond the puzzle, the zoom fitting it into the picture.
    TZScene S(*Puzzle, 240, 180, 70 / Radius, std::max<TReal>(10.0L / 3, 3 * Radius));
    S.Engine.SetLighting(0);
    // From one side a puzzle may show a single colour (a tetrahedron face on): two opposite
    // views together show at least two (one for a one-colour puzzle).
    std::set<QRgb> Found;
    for (TReal Z : {-30.0L, 180.0L}) {
      Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(0, 0, 1), Z * kPi / 180));
      Puzzle->Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), 20 * kPi / 180));
      S.Paint();
      for (int y = 0; y < S.Image.height(); ++y)
        for (int x = 0; x < S.Image.width(); ++x)
          if (Want.count(S.At(x, y))) Found.insert(S.At(x, y));
    }
    EXPECT_GE(Found.size(), std::min<size_t>(2, Want.size())) << File;
  }
  EXPECT_GT(Files, 20);
}

TEST_F(ZBufferGraphics, EdgesBetweenStickersStayWhole) {
  auto Puzzle = MakeCube(3);
  TZScene S(*Puzzle, 400, 400, 70);
  TurnView(*Puzzle);
  S.Engine.SetLighting(0);
  S.Paint();
  // Points along every visible sticker edge: the edge colour within a pixel of each.
  int Points = 0, Black = 0;
  for (const auto& Part : Puzzle->FParts)
    for (const auto& Face : Part->Faces()) {
      if (!Face->IsColored() || !S.Engine.IsFaceVisible(*Face, TVector())) continue;
      for (int i = 0; i < Face->GetVertexCount(); ++i)
        for (TReal t = 0.2L; t < 0.81L; t += 0.1L) {
          const TVector P = S.Engine.GetPers(Face->GetVertex(i) * (1 - t) + Face->GetVertex(i + 1) * t);
          const int x = static_cast<int>(std::lrint(P.x())), y = static_cast<int>(std::lrint(P.y()));
          bool Found = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) Found = Found || S.At(x + dx, y + dy) == Px(S.Engine.EdgeColor);
          ++Points;
          Black += Found;
        }
    }
  EXPECT_EQ(Points, 27 * 4 * 7);
  EXPECT_EQ(Black, Points);
}

TEST_F(ZBufferGraphics, TexturesOnFacesSeenAtAnAngleAreDrawnWhole) {
  auto Puzzle = MakeCube(3);
  auto Texture = std::make_unique<TTexture>();
  Texture->VectorImage = std::make_unique<TVectorImage>();
  Texture->VectorImage->LoadFromText("size 100x100\npencolor 202020\nbrushcolor 303030\npolygon 20,10,80,10,80,90,20,90\n");
  Puzzle->FTextures.push_back(std::move(Texture));
  for (const auto& Part : Puzzle->FParts)
    for (const auto& Face : Part->Faces())
      if (Face->IsColored()) Face->TextureId = 0;
  TurnView(*Puzzle);
  // The view of a fresh definition: the viewer set back to three times the cube's radius.
  TZScene S(*Puzzle, 480, 360, 37, 7.8L);
  S.Paint();
  int Points = 0, Drawn = 0;
  for (const auto& Part : Puzzle->FParts)
    for (const auto& Face : Part->Faces()) {
      // On a face seen at a grazing angle the strip is too narrow to sample.
      if (!Face->IsColored() || Face->GetNorm().y() > -0.4L) continue;
      const TTextureFrame Frame = FaceTextureFrame(*Face);
      for (int y = 25; y <= 75; y += 5) {
        ++Points;
        Drawn += S.At(S.Engine.GetPers(Frame.Map(50, y, 100, 100))) == Px(0x303030);
      }
    }
  EXPECT_EQ(Points, 18 * 11);
  EXPECT_EQ(Drawn, Points);
}

TEST_F(ZBufferGraphics, PickingKeepsToThePartRange) { ExpectPickingKeepsToThePartRange<TZScene>(); }
