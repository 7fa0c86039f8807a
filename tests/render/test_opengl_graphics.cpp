// The OpenGL engine off-screen, checked against the painter engine on the same scenes: face
// colours at their projected centres, unfilled faces with their edges, the depth test, the
// picture and the picking of a 3x3x3 (also exploded and mid-turn), the part range, the canvas
// overlays, the framebuffer following the bitmap's size, the way it fails without a context,
// and quorvex-cli render --engine opengl. Without an off-screen context the tests skip.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "geometry/uUtils.h"
#include "render/uGlContext.h"
#include "render/uOpenGlGraphics.h"
#include "support/PuzzleFixtures.h"

namespace {

QRgb Px(int32_t ModelColor) { return ModelColorToRgb(ModelColor) & 0xFFFFFF; }

// The largest channel difference of two pixels.
int ChannelGap(QRgb A, QRgb B) {
  return std::max({std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)), std::abs(qBlue(A) - qBlue(B))});
}

// A puzzle shown by the OpenGL engine in an off-screen bitmap.
struct TGlScene {
  TGlScene(TPuzzle& APuzzle, int Width = 320, int Height = 320, TReal Zoom = 60, TReal d = 10)
      : Puzzle(APuzzle), Image(Width, Height, QImage::Format_RGB32) {
    Engine.d = d;
    Engine.Zoom = Zoom;
    Engine.Resize(Width, Height);
    Engine.SetBitmap(&Image);
    Engine.SetPuzzle(&Puzzle);
    Engine.OnAfterPuzzleLoad();
  }
  void Paint() {
    Engine.PaintScene(&Puzzle);
    ASSERT_TRUE(Engine.DrewWithOpenGl());
  }
  QRgb At(int x, int y) const { return Image.pixel(x, y) & 0xFFFFFF; }
  QRgb At(const TVector& Screen) const {
    return At(static_cast<int>(std::floor(Screen.x())), static_cast<int>(std::floor(Screen.y())));
  }
  int Count(QRgb Colour) const {
    int N = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x) N += At(x, y) == Colour;
    return N;
  }
  TPuzzle& Puzzle;
  QImage Image;
  TOpenGlGraphics Engine;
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

class OpenGlGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Why;
    if (!TGlContext::IsSupported(&Why)) GTEST_SKIP() << "no off-screen OpenGL context here: " << Why;
    Reset();
  }
  void TearDown() override {
    Reset();
    TUtils::SetWarningHandler(nullptr);
  }
  static void Reset() {
    TSelection::Reset();
    TGraphicsOptions::AntiAlias = false;
    TGraphicsOptions::Wired = false;
    TGraphicsOptions::ShowAxes = false;
    TGraphicsOptions::ShowNormals = false;
  }
};

}  // namespace

TEST_F(OpenGlGraphics, FaceColoursAppearWhereThePainterEnginePutsThem) {
  auto Puzzle = MakeCube(1);
  TRenderScene Bsp(*Puzzle, 200, 160, 50);
  TGlScene Gl(*Puzzle, 200, 160, 50);
  Bsp.TurnView(-30, 20);
  for (int Lighting : {0, 5, 10}) {
    Bsp.Engine.SetLighting(Lighting);
    Gl.Engine.SetLighting(Lighting);
    Bsp.Paint();
    Gl.Paint();
    const QRgb Background = Px(Gl.Engine.BackgroungColor);
    for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 159}, {199, 159}}) EXPECT_EQ(Gl.At(x, y), Background);
    int Seen = 0;
    for (const auto& Face : Puzzle->FParts[0]->Faces()) {
      if (!Gl.Engine.IsFaceVisible(*Face, TVector())) continue;
      ++Seen;
      const TVector P = Gl.Engine.GetPers(Centre(*Face));
      const QRgb Want = Bsp.Expected(*Face);
      EXPECT_EQ(Bsp.At(P), Want);
      // The lighting dims a slanted face by its cosine as the painter engine does; only the
      // painter's blend towards the background, (1 - Shade) / 2 of it, is missing here.
      const TReal Shade = std::max<TReal>(0, 1 - (1 + Face->GetNorm().y()) * Lighting / 10.0L);
      const int Tolerance = static_cast<int>(std::ceil(255 * (1 - Shade) / 2)) + 2;
      EXPECT_LE(ChannelGap(Gl.At(P), Want), Tolerance)
          << "lighting " << Lighting << " face " << std::hex << Face->Color << " at " << Gl.At(P);
      if (Lighting == 0) {
        EXPECT_LE(ChannelGap(Gl.At(P), Px(Face->Color)), 1) << std::hex << Face->Color;
      }
    }
    EXPECT_EQ(Seen, 3);
  }
}

TEST_F(OpenGlGraphics, AnUnfilledFaceKeepsItsEdges) {
  struct TCase {
    const char* Name;
    TColor FrontColor;
    bool Filled;
  };
  const TCase Cases[] = {{"a coloured face", 0x0000FF, true}, {"a face that is not filled", -2, false}};
  for (const TCase& C : Cases) {
    TPuzzle Puzzle;
    // Seen straight on, only the front face (-y) of the box faces the viewer.
    TPart* Box = AddBox(Puzzle, TVector(-0.5L, -0.5L, -0.5L), TVector(0.5L, 0.5L, 0.5L), 0x00FF00);
    for (const auto& Face : Box->Faces())
      if (Face->GetNorm().IsNear(TVector(0, -1, 0))) Face->Color = C.FrontColor;
    TGlScene S(Puzzle, 200, 200, 100, 10.0L / 3);
    S.Engine.SetLighting(0);
    S.Engine.EdgeColor = 0x00FFFF;
    S.Paint();
    EXPECT_EQ(S.At(100, 100), C.Filled ? Px(C.FrontColor) : Px(S.Engine.BackgroungColor)) << C.Name;
    EXPECT_EQ(S.Count(Px(0x00FF00)), 0) << C.Name;
    // The bottom edge lies 0.5 * d * Zoom / (d - 0.5) = 58.8 pixels below the centre.
    int EdgePixels = 0;
    for (int y = 154; y <= 164; ++y) EdgePixels += S.At(100, y) == Px(0x00FFFF);
    EXPECT_GE(EdgePixels, 1) << C.Name;
    EXPECT_LE(EdgePixels, 3) << C.Name;
    EXPECT_GT(S.Count(Px(0x00FFFF)), 4 * 100) << C.Name;
  }
}

TEST_F(OpenGlGraphics, NearerPartsHideFartherOnesInEitherOrder) {
  for (bool NearFirst : {true, false}) {
    TPuzzle Puzzle;
    auto AddNear = [&] { AddBox(Puzzle, TVector(-0.4L, -1, -0.4L), TVector(0.4L, -0.6L, 0.4L), 0x0000FF); };
    auto AddFar = [&] { AddBox(Puzzle, TVector(0, 0.2L, -0.6L), TVector(1.2L, 0.6L, 0.6L), 0x00FF00); };
    if (NearFirst) AddNear();
    AddFar();
    if (!NearFirst) AddNear();
    TGlScene S(Puzzle, 200, 200, 80, 10.0L / 3);
    S.Engine.SetLighting(0);
    S.Paint();
    EXPECT_EQ(S.At(S.Engine.GetPers(TVector(0.2L, -1, 0))), Px(0x0000FF)) << NearFirst;
    EXPECT_EQ(S.At(S.Engine.GetPers(TVector(1.0L, 0.2L, 0))), Px(0x00FF00)) << NearFirst;
  }
}

TEST_F(OpenGlGraphics, A3x3x3MatchesThePainterEngineInPictureAndPicking) {
  auto Puzzle = MakeCube(3);
  TRenderScene Bsp(*Puzzle, 200, 200, 38);
  TGlScene Gl(*Puzzle, 200, 200, 38);
  Bsp.Engine.SetLighting(0);
  Gl.Engine.SetLighting(0);
  // PainterPicks: whether the painter engine's picking is the reference. Exploded, it compares
  // depths on the parts' unmoved planes and may name a face hidden in the picture.
  auto Compare = [&](const std::string& What, bool PainterPicks) {
    Bsp.Paint();
    Gl.Paint();
    const QRgb Background = Px(Bsp.Engine.BackgroungColor);
    // The outline: background against puzzle, pixel by pixel (the GL edges are a pixel wider).
    int PuzzlePixels = 0, Disagree = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool InBsp = Bsp.At(x, y) != Background, InGl = Gl.At(x, y) != Background;
        PuzzlePixels += InBsp;
        Disagree += InBsp != InGl;
      }
    EXPECT_GT(PuzzlePixels, 5000) << What;
    EXPECT_LT(Disagree, PuzzlePixels / 25) << What;
    // Inside: at points whose neighbours (3 pixels away) all pick the same face, the colour of
    // that face.
    constexpr int Step = 3, N = 200 / Step;
    std::vector<const TFace*> Map(N * N);
    int PickMismatches = 0;
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i) {
        Bsp.Engine.GetMouseParts(Puzzle.get(), i * Step, j * Step);
        const TFace* BspFace = TSelection::MouseFace;
        const TVector BspPoint = TSelection::MousePoint;
        const TAxis* BspAxis = TSelection::MouseAxis;
        Gl.Engine.GetMouseParts(Puzzle.get(), i * Step, j * Step);
        Map[j * N + i] = TSelection::MouseFace;
        EXPECT_EQ(TSelection::MouseVertexNo, -1);
        if (!PainterPicks) continue;
        const bool Same = TSelection::MouseFace == BspFace && TSelection::MouseAxis == BspAxis &&
                          (!BspFace || (TSelection::MousePoint - BspPoint).GetAbs() < 1e-9L);
        if (!Same && PickMismatches++ == 0)
          ADD_FAILURE() << What << ": picking differs at " << i * Step << "," << j * Step;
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
        const QRgb Want = Face ? Bsp.Expected(*Face) : Background;
        if (ChannelGap(Gl.At(i * Step, j * Step), Want) > 1 && Mismatches++ == 0)
          ADD_FAILURE() << What << ": at " << i * Step << "," << j * Step << " OpenGL " << std::hex
                        << Gl.At(i * Step, j * Step) << " want " << Want;
      }
    EXPECT_GT(Checked, 1000) << What;
    EXPECT_EQ(Mismatches, 0) << What;
  };
  Bsp.TurnView(-30, 20);
  Compare("view -30,20", true);
  Bsp.TurnView(150, 60);
  Compare("view 150,60", true);
  Bsp.Engine.SetExplode(15);
  Gl.Engine.SetExplode(15);
  Compare("exploded", false);
  Bsp.Engine.SetExplode(1);
  Gl.Engine.SetExplode(1);
  Bsp.Engine.OnBeforePuzzleTurn(2);
  TLayerFlags Flags(3, false);
  Flags[2] = true;
  Puzzle->TransLayers(Puzzle->FAxes[2]->GetRotateMatrix(kPi / 5), 2, Flags);
  Compare("a slab turned", true);
}

TEST_F(OpenGlGraphics, ThePartRangeChoosesWhatIsDrawn) {
  struct TCase {
    const char* Name;
    int From, To;
    int32_t Centre;  // the colour at the picture's centre; -1 the background
  };
  const TCase Cases[] = {
      {"all parts", -1, -1, kCubeDown},
      {"only the hidden core", 13, 13, 0x808080},
      {"an empty range", 5, 3, -1},
  };
  for (const TCase& C : Cases) {
    auto Puzzle = MakeCube(3);
    TGlScene S(*Puzzle, 160, 160, 30);
    S.Engine.SetLighting(0);
    S.Engine.SetPartsFromTo(C.From, C.To);
    S.Engine.ReCalc();
    S.Paint();
    const QRgb Background = Px(S.Engine.BackgroungColor);
    EXPECT_EQ(S.At(80, 80), C.Centre < 0 ? Background : Px(C.Centre)) << C.Name;
    if (C.Centre < 0) {
      EXPECT_EQ(S.Count(Background), 160 * 160) << C.Name;
    }
  }
}

TEST_F(OpenGlGraphics, AxesAndWiresAreDrawnOverThePicture) {
  struct TCase {
    const char* Name;
    bool* Option;
    int32_t Colour;
  };
  const TCase Cases[] = {{"axes", &TGraphicsOptions::ShowAxes, 6579200},
                         {"cutting planes on the axes", &TGraphicsOptions::ShowAxes, 6553700},
                         {"wires", &TGraphicsOptions::Wired, 0x000000}};
  for (const TCase& C : Cases) {
    auto Puzzle = MakeCube(2);
    // A hidden part still shows in the wire outline, where nothing else is drawn.
    Puzzle->FParts[0]->SetVisible(false);
    TGlScene S(*Puzzle, 200, 200, 40, 10.0L / 3);
    S.Engine.EdgeColor = 0xFFFFFF;
    S.Paint();
    EXPECT_EQ(S.Count(Px(C.Colour)), 0) << C.Name;
    *C.Option = true;
    S.Paint();
    EXPECT_GT(S.Count(Px(C.Colour)), 10) << C.Name;
    *C.Option = false;
  }
  // The first axis runs from the origin along +x: its thick line lies right of the centre.
  auto Puzzle = MakeCube(2);
  TGlScene S(*Puzzle, 200, 200, 40, 10.0L / 3);
  TGraphicsOptions::ShowAxes = true;
  S.Paint();
  EXPECT_EQ(S.At(115, 100), Px(6579200));
}

TEST_F(OpenGlGraphics, TheFieldOfViewIsTheScaleOfTheProjection) {
  TOpenGlGraphics Engine;
  Engine.d = 10.0L / 3;
  Engine.Resize(800, 600);
  EXPECT_NEAR(Engine.VerticalFieldOfView(), 2 * std::atan(0.375) * 180 / kPi, 1e-9);
  EXPECT_NEAR(Engine.VerticalFieldOfView(), 41.1, 0.05);
  Engine.Zoom = 480;
  Engine.Resize(800, 1200);
  EXPECT_NEAR(Engine.VerticalFieldOfView(), 2 * std::atan(0.375) * 180 / kPi, 1e-9);
}

TEST_F(OpenGlGraphics, TheFramebufferFollowsTheBitmap) {
  auto Puzzle = MakeCube(1);
  TGlScene S(*Puzzle, 120, 90, 40);
  S.Engine.SetLighting(0);
  S.Paint();
  const QImage First = S.Image.copy();
  S.Paint();
  EXPECT_EQ(S.Image, First) << "the same frame twice";
  const QRgb Front = Px(kCubeDown);
  EXPECT_EQ(S.At(60, 45), Front);
  // A new size, a bitmap in another format, and a drawing area smaller than the bitmap (drawn
  // at its top left).
  struct TCase {
    int Width, Height;
    QImage::Format Format;
    int AreaWidth, AreaHeight;
  };
  const TCase Cases[] = {{300, 200, QImage::Format_RGB32, 300, 200},
                         {64, 48, QImage::Format_RGB888, 64, 48},
                         {200, 200, QImage::Format_RGB32, 100, 80}};
  for (const TCase& C : Cases) {
    QImage Bitmap(C.Width, C.Height, C.Format);
    S.Engine.Resize(C.AreaWidth, C.AreaHeight);
    S.Engine.SetBitmap(&Bitmap);
    S.Engine.PaintScene(Puzzle.get());
    ASSERT_TRUE(S.Engine.DrewWithOpenGl());
    EXPECT_EQ(Bitmap.format(), C.Format);
    EXPECT_EQ(Bitmap.pixel(C.AreaWidth / 2, C.AreaHeight / 2) & 0xFFFFFF, Front) << C.Width << "x" << C.Height;
    EXPECT_EQ(Bitmap.pixel(C.Width - 1, C.Height - 1) & 0xFFFFFF, Px(S.Engine.BackgroungColor));
  }
}

TEST_F(OpenGlGraphics, WithoutAContextOnlyTheBackgroundIsPaintedAndSaidOnce) {
  std::vector<std::string> Warnings;
  TUtils::SetWarningHandler([&](const std::string& Text) { Warnings.push_back(Text); });
  auto Puzzle = MakeCube(1);
  // Wider than any framebuffer OpenGL gives.
  TGlScene S(*Puzzle, 100000, 2, 40);
  for (int i = 0; i < 2; ++i) {
    S.Engine.PaintScene(Puzzle.get());
    EXPECT_FALSE(S.Engine.DrewWithOpenGl());
  }
  EXPECT_EQ(S.Count(Px(S.Engine.BackgroungColor)), 100000 * 2);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("OpenGL"), std::string::npos) << Warnings[0];
  EXPECT_NE(Warnings[0].find("only the background"), std::string::npos) << Warnings[0];
  // The engine keeps working at a size OpenGL can give.
  QImage Small(40, 40, QImage::Format_RGB32);
  S.Engine.Resize(40, 40);
  S.Engine.SetBitmap(&Small);
  S.Engine.PaintScene(Puzzle.get());
  EXPECT_TRUE(S.Engine.DrewWithOpenGl());
  EXPECT_EQ(Warnings.size(), 1u);
}

TEST_F(OpenGlGraphics, TheCommandLineRendersWithIt) {
  const std::filesystem::path Picture =
      std::filesystem::temp_directory_path() / ("quorvex_opengl_" + std::to_string(::getpid()) + ".png");
  const std::string Command = "'" + TUtils::GetStartDir() + "quorvex-cli' render '" + QUORVEX_SOURCE_DIR +
                              "/tests/fixtures/xml/cube3.xml' -o '" + Picture.string() +
                              "' --size 320x240 --lighting 0 --engine opengl >/dev/null 2>&1";
  const int Status = std::system(Command.c_str());
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Command;
  const QImage Image(QString::fromStdString(Picture.string()));
  std::filesystem::remove(Picture);
  ASSERT_EQ(Image.size(), QSize(320, 240));
  // Three sides of the cube show, each in one of the six colours.
  int Coloured = 0;
  for (TColor C : kCubeColors) {
    int N = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) N += (Image.pixel(x, y) & 0xFFFFFF) == Px(C);
    Coloured += N > 50;
  }
  EXPECT_EQ(Coloured, 3);
}

TEST_F(OpenGlGraphics, PickingKeepsToThePartRange) { ExpectPickingKeepsToThePartRange<TGlScene>(); }
