// The shared engine base: settings, projection, visibility tests, colours, saving pictures,
// and the choice of turning axis and sense from a drag.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

#include "render/uBspGraphics.h"
#include "RenderTestSupport.h"
#include "support/PuzzleFixtures.h"

namespace {

constexpr TReal kTol = 1e-9L;

// An ini file in a folder of its own, which goes away with the object. Declare it before any
// QSettings on its path: locals are destroyed in reverse, so the settings finish writing while the
// folder still exists.
struct TIniFile {
  QTemporaryDir Dir;
  QString Path() const { return Dir.filePath("Quorvex.ini"); }
  void Write(const QString& Text) const {
    QFile F(Path());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text.toUtf8());
  }
};

// The settings LoadIni can change, gathered for one comparison. Colours hold red in the low byte,
// 0x00BBGGRR.
struct TEngineState {
  TReal Zoom;
  int Lighting;
  int32_t Body, Edge, Background;
  int PenWidth;
};

TEngineState StateOf(const TBspGraphics& E) {
  return {E.Zoom, E.Lighting(), E.BodyColor, E.EdgeColor, E.BackgroungColor, E.PenWidth()};
}

void ExpectState(const TEngineState& A, const TEngineState& B, const std::string& Case) {
  EXPECT_NEAR(static_cast<double>(A.Zoom), static_cast<double>(B.Zoom), 1e-9) << Case;
  EXPECT_EQ(A.Lighting, B.Lighting) << Case;
  EXPECT_EQ(A.Body, B.Body) << Case;
  EXPECT_EQ(A.Edge, B.Edge) << Case;
  EXPECT_EQ(A.Background, B.Background) << Case;
  EXPECT_EQ(A.PenWidth, B.PenWidth) << Case;
}

const TEngineState kDefaults{240, 5, 0x808080, 0x000000, 0x808040, 1};

}  // namespace

TEST(BaseGraphics, ConstructionDefaults) {
  TBspGraphics E;
  ExpectState(StateOf(E), kDefaults, "fresh engine");
  EXPECT_EQ(E.d, 1.0L);
  EXPECT_EQ(E.Explode(), 1);
  EXPECT_EQ(E.PartsFrom(), -1);
  EXPECT_EQ(E.PartsTo(), -1);
}

// Each row writes its text to a file, loads it into an engine and compares the whole state.
// Colours are stored as RRGGBB, so BodyColor=102030 is read as 0x302010. A graphics key that is
// absent takes its default, while one unreadable value throws away the readable ones too:
// Lighting=2 beside 12XZ45 ends as 5.
TEST(BaseGraphics, LoadIniReadsValuesAndFallsBackOnBadOnes) {
  struct TCase {
    const char* Name;
    const char* Text;
    TEngineState Expected;
  };
  const TCase Cases[] = {
      {"missing file keeps the defaults", "", kDefaults},
      {"all keys",
       "[Graphics]\nLighting=7\nBodyColor=102030\nEdgeColor=FF0000\nBackgroungColor=000080\nPenWidth=3\n"
       "[View]\nZoom=300\n",
       {300, 7, 0x302010, 0x0000FF, 0x800000, 3}},
      {"zoom of 0.5 becomes 1", "[View]\nZoom=0.5\n", {1, 5, 0x808080, 0, 0x808040, 1}},
      {"values beyond the controls' ranges are clamped", "[Graphics]\nLighting=99999\nPenWidth=-3\n[View]\nZoom=1e300\n",
       {TBaseGraphics::kMaxZoom, 10, 0x808080, 0, 0x808040, 1}},
      {"a colour that is not hexadecimal resets everything",
       "[Graphics]\nLighting=2\nBodyColor=12XZ45\n[View]\nZoom=500\n", kDefaults},
      {"an unreadable number resets everything", "[Graphics]\nPenWidth=wide\nLighting=3\n", kDefaults},
      {"an unreadable zoom resets everything", "[Graphics]\nLighting=3\n[View]\nZoom=near\n", kDefaults},
  };
  for (const TCase& C : Cases) {
    TIniFile Ini;
    // The first row leaves the file unwritten, so it tests a path where nothing exists.
    if (*C.Text) Ini.Write(C.Text);
    TBspGraphics E;
    // Earlier values must not survive a fallback.
    E.SetLighting(9);
    E.BodyColor = 1;
    QSettings S(Ini.Path(), QSettings::IniFormat);
    E.LoadIni(S);
    ExpectState(StateOf(E), C.Expected, C.Name);
    // A group left open would be put before the keys of the next code to use S.
    EXPECT_TRUE(S.group().isEmpty()) << C.Name;
  }
}

// Zoom differs from the graphics keys: an absent one leaves the engine's value, 77 here and not
// the default 240.
TEST(BaseGraphics, MissingZoomKeepsTheCurrentZoom) {
  TIniFile Ini;
  Ini.Write("[Graphics]\nLighting=4\n");
  TBspGraphics E;
  E.Zoom = 77;
  QSettings S(Ini.Path(), QSettings::IniFormat);
  E.LoadIni(S);
  EXPECT_EQ(E.Zoom, 77);
  EXPECT_EQ(E.Lighting(), 4);
}

TEST(BaseGraphics, SaveIniWritesTheFiveGraphicsKeysAndReadsThemBack) {
  TIniFile Ini;
  TBspGraphics A;
  A.SetLighting(8);
  A.BodyColor = 0x0A0B0C;
  A.EdgeColor = 0xFFFFFF;
  A.BackgroungColor = 0x123456;
  A.SetPenWidth(4);
  A.Zoom = 99;
  {
    // The block ends this object's life, which flushes the changes to disk before the file is
    // opened again.
    QSettings S(Ini.Path(), QSettings::IniFormat);
    A.SaveIni(S);
  }
  QSettings S(Ini.Path(), QSettings::IniFormat);
  EXPECT_EQ(S.value("Graphics/Lighting").toString(), "8");
  EXPECT_EQ(S.value("Graphics/BodyColor").toString(), "0C0B0A");
  EXPECT_EQ(S.value("Graphics/EdgeColor").toString(), "FFFFFF");
  EXPECT_EQ(S.value("Graphics/BackgroungColor").toString(), "563412");
  EXPECT_EQ(S.value("Graphics/PenWidth").toString(), "4");
  // Zoom is not saved, so B keeps its starting 240 although A had 99.
  EXPECT_FALSE(S.contains("View/Zoom"));
  TBspGraphics B;
  B.LoadIni(S);
  ExpectState(StateOf(B), {240, 8, 0x0A0B0C, 0xFFFFFF, 0x123456, 4}, "round trip");
}

TEST(BaseGraphics, LightingIsClampedBySetter) {
  TBspGraphics E;
  for (const auto& [In, Out] : {std::pair{15, 10}, {-3, 0}, {0, 0}, {10, 10}, {6, 6}}) {
    E.SetLighting(In);
    EXPECT_EQ(E.Lighting(), Out) << In;
  }
}

// With the viewer d in front of the origin, offsets on screen are scaled by Zoom * d / (d + y),
// Zoom being 240 by default. In the last row y equals d, so the factor is half, 120 pixels per
// unit, and the depth is y + d = 20/3. Screen y grows downwards, so z = 1 lands above the centre.
TEST(BaseGraphics, PerspectiveProjection) {
  TBspGraphics E;
  E.d = 10.0L / 3;
  E.Resize(641, 480);
  const TReal cx = 320.5L, cy = 240;
  struct TCase {
    TVector In;
    TVector Out;
  };
  const TCase Cases[] = {
      {{0, 0, 0}, {cx, cy, 10.0L / 3}},
      {{1, 0, 0}, {cx + 240, cy, 10.0L / 3}},
      {{0, 0, 1}, {cx, cy - 240, 10.0L / 3}},
      {{1, 10.0L / 3, -1}, {cx + 120, cy + 120, 20.0L / 3}},
  };
  for (const TCase& C : Cases) {
    const TVector P = E.GetPers(C.In);
    EXPECT_TRUE(P.IsNear(C.Out)) << C.In.x() << "," << C.In.y() << "," << C.In.z() << " -> " << P.x() << "," << P.y();
  }
}

TEST(BaseGraphics, IntersectPointLiesOnTheFaceUnderTheScreenPoint) {
  auto Puzzle = MakeCube(1);
  TBspGraphics E;
  E.d = 10.0L / 3;
  E.Resize(400, 300);
  for (const auto& Face : Puzzle->FParts[0]->Faces()) {
    if (!E.IsFaceVisible(*Face, TVector())) continue;
    // The weights add up to 1, so the point stays in the face's plane, but away from its middle.
    // Projecting it and asking for the face point at that screen position must lead back to it.
    const TVector Inside = Face->GetVertex(0) * 0.6L + Face->GetVertex(2) * 0.4L;
    const TVector S = E.GetPers(Inside);
    EXPECT_TRUE(E.GetIntersectPoint(*Face, S.x(), S.y()).IsNear(Inside));
  }
}

TEST(BaseGraphics, PlaneAndFaceVisibility) {
  TBspGraphics E;
  E.d = 10.0L / 3;
  // Normal towards the viewer (who sits at -Y) is visible, away from it is not.
  EXPECT_TRUE(E.IsPlaneVisible(MakePlane(TVector(0, -1, 0), 1)));
  // The expected answers match the sign of the viewer's distance from the plane. The viewer is at
  // y = -10/3: the plane above gives 10/3 - 1, positive, this one gives -10/3 - 1, and the next
  // gives 10/3 - 5, both negative.
  EXPECT_FALSE(E.IsPlaneVisible(MakePlane(TVector(0, 1, 0), 1)));
  // Behind the viewer a plane facing -Y is seen from its back.
  EXPECT_FALSE(E.IsPlaneVisible(MakePlane(TVector(0, -1, 0), 5)));

  auto Puzzle = MakeCube(1);
  int Visible = 0;
  for (const auto& Face : Puzzle->FParts[0]->Faces()) {
    const bool Front = Face->GetNorm().y() < -0.5L;
    EXPECT_EQ(E.IsFaceVisible(*Face, TVector()), Front);
    Visible += E.IsFaceVisible(*Face, TVector());
  }
  EXPECT_EQ(Visible, 1);
  // Side faces are seen edge-on from straight ahead only when the viewer is level with them;
  // moved to the right of the viewer the left side (-x) faces it.
  const TFace& Left = *Puzzle->FParts[0]->GetFace(1);
  EXPECT_FALSE(E.IsFaceVisible(Left, TVector(0, 0, 0)));
  // The second argument shifts the face. Two units to the right carry the left side's plane past x
  // = 0, where the viewer stands, so the viewer ends on its outer side.
  EXPECT_TRUE(E.IsFaceVisible(Left, TVector(2, 0, 0)));
}

TEST(BaseGraphics, FaceAndContrastColours) {
  TBspGraphics E;
  E.BodyColor = 0x123456;
  std::vector<TVector> Points{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  TFace Face(&Points);
  for (int i = 0; i < 3; ++i) Face.AddVertexByIndex(i, true);
  struct TCase {
    TColor Color;
    bool Sticker;
    int32_t FaceColor;
    int32_t Contrast;
  };
  // A colour of -1 or a hidden sticker gives the body colour, but -2 is passed through as it is.
  // Only black expects a white contrast; the dark body colour still expects black.
  const TCase Cases[] = {
      {0x00FF00, true, 0x00FF00, 0},  {-1, true, 0x123456, 0}, {0x00FF00, false, 0x123456, 0},
      {0, true, 0, 0xFFFFFF},        {-2, true, -2, 0},
  };
  for (const TCase& C : Cases) {
    Face.Color = C.Color;
    Face.IsStickerVisible = C.Sticker;
    EXPECT_EQ(E.FaceColor(Face), C.FaceColor) << C.Color;
    EXPECT_EQ(E.ContrastColor(Face), C.Contrast) << C.Color;
  }
}

TEST(BaseGraphics, ModelColoursHaveRedInTheLowByte) {
  EXPECT_EQ(ModelColorToRgb(0x0000FF) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(ModelColorToRgb(0xFF0000) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(RgbToModelColor(qRgb(0x12, 0x34, 0x56)), 0x563412);
  EXPECT_EQ(RgbToModelColor(ModelColorToRgb(0x0A0B0C)), 0x0A0B0C);
}

// The extension's case does not matter, but .jpeg is refused although .jpg is written. A refusal
// must return false and leave no file.
TEST(BaseGraphics, SaveBitmapAsChoosesTheFormatByExtension) {
  QTemporaryDir Dir;
  QImage Image(40, 30, QImage::Format_RGB32);
  TBspGraphics E;
  E.Resize(40, 30);
  E.SetBitmap(&Image);
  // One flat colour fits even a GIF palette, so it can be compared exactly after reading back.
  E.DrawBackground();
  struct TCase {
    const char* Name;
    const char* Format;  // empty: nothing written
  };
  const TCase Cases[] = {{"a.bmp", "bmp"}, {"b.PNG", "png"}, {"c.jpg", "jpeg"}, {"d.Gif", "gif"},
                         {"e.tif", ""},    {"f", ""},         {"g.jpeg", ""}};
  for (const TCase& C : Cases) {
    const QString Path = Dir.filePath(C.Name);
    const bool Written = E.SaveBitmapAs(Path);
    EXPECT_EQ(Written, *C.Format != 0) << C.Name;
    EXPECT_EQ(QFile::exists(Path), *C.Format != 0) << C.Name;
    if (!*C.Format) continue;
    QImageReader Reader(Path);
    EXPECT_EQ(Reader.format(), QByteArray(C.Format)) << C.Name;
    const QImage Back = Reader.read();
    ASSERT_FALSE(Back.isNull()) << C.Name;
    EXPECT_EQ(Back.size(), Image.size()) << C.Name;
    // Lossless formats give the background back exactly.
    if (std::string(C.Format) != "jpeg") {
      EXPECT_EQ(Back.pixel(5, 5) & 0xFFFFFF, ModelColorToRgb(E.BackgroungColor) & 0xFFFFFF) << C.Name;
    }
  }
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 4);
}

TEST(BaseGraphics, SaveBitmapAsWithoutBitmapWritesNothing) {
  QTemporaryDir Dir;
  TBspGraphics E;
  EXPECT_FALSE(E.SaveBitmapAs(Dir.filePath("x.png")));
  EXPECT_FALSE(QFile::exists(Dir.filePath("x.png")));
}

// --- TPuzzleScreen ---

namespace {

// TSelection is static and outlives a single test, so it is reset before each one and again before
// the puzzle its pointers lead into is destroyed.
struct PuzzleScreen : ::testing::Test {
  void SetUp() override {
    TSelection::Reset();
    Puzzle = MakeCube(3);
  }
  void TearDown() override { TSelection::Reset(); }
  // The face of the part containing P whose normal is N.
  void SelectFace(const TVector& P, const TVector& N) {
    const int PartNo = FindPart(*Puzzle, P);
    ASSERT_GE(PartNo, 0);
    TPart* Part = Puzzle->FParts[PartNo].get();
    for (const auto& F : Part->Faces())
      if (F->GetNorm().IsNear(N)) {
        TSelection::SelectedPart = Part;
        TSelection::SelectedFace = F.get();
        TSelection::MousePoint = P;
      }
    // SetUp cleared the selection, so null here means that no face had the normal N.
    ASSERT_NE(TSelection::SelectedFace, nullptr);
  }
  std::unique_ptr<TPuzzle> Puzzle;
};

}  // namespace

TEST_F(PuzzleScreen, DragOnTheFrontFacePicksTheAxisAcrossTheDrag) {
  SelectFace(TVector(1, -1.4L, 1), TVector(0, -1, 0));
  TPuzzleScreen Screen(Puzzle.get());
  struct TCase {
    TReal dx, dy;
    int Axis;
    int Direction;
  };
  // Dragging right on the front turns about Z counter-clockwise (seen from +Z): sense +1.
  const TCase Cases[] = {{10, 0, 2, 1}, {-10, 0, 2, -1}, {0, 10, 0, -1}, {0, -10, 0, 1}, {10, 1, 2, 1}};
  for (const TCase& C : Cases) {
    const int Axis = Screen.GetRotateAxis(C.dx, C.dy);
    EXPECT_EQ(Axis, C.Axis) << C.dx << "," << C.dy;
    // GetRotateDirection works on the selected axis, so the one just found has to be stored first.
    TSelection::Axis = Puzzle->FAxes[Axis].get();
    EXPECT_EQ(Screen.GetRotateDirection(C.dx, C.dy), C.Direction) << C.dx << "," << C.dy;
  }
  TSelection::Axis = Puzzle->FAxes[2].get();
  // Dragging along Z cannot turn anything about Z, so there is no sense to give.
  EXPECT_EQ(Screen.GetRotateDirection(0, 10), 0);
}

TEST_F(PuzzleScreen, NoMovableAxisGivesMinusOneAndClearsTheAxis) {
  SelectFace(TVector(1, -1.4L, 1), TVector(0, -1, 0));
  for (auto& Axis : Puzzle->FAxes) Axis->Enabled = false;
  // An axis left from an earlier drag must not survive when every axis is disabled.
  TSelection::Axis = Puzzle->FAxes[0].get();
  TPuzzleScreen Screen(Puzzle.get());
  EXPECT_EQ(Screen.GetRotateAxis(10, 0), -1);
  EXPECT_EQ(TSelection::Axis, nullptr);
}

TEST_F(PuzzleScreen, EqualCandidatesAreResolvedByDistanceNotOrder) {
  // A second axis parallel to Z, through (1, -1, 0): it fits every drag exactly as axis 2 does.
  auto Extra = std::make_unique<TAxis>(TVector(1, -1, 0), TVector(0, 0, 1));
  Extra->CreateLayers({-0.5L, 0.5L});
  for (auto& Layer : Extra->Layers) Layer->SetTurningAngle(kPi / 2);
  Puzzle->FAxes.push_back(std::move(Extra));
  // Part positions are looked up per axis, so ones worked out earlier would lack the new axis.
  Puzzle->PositionsInvalidate();
  TPuzzleScreen Screen(Puzzle.get());

  // The face of the corner piece has its centre at (1, -1.5, 1), 1.5 from axis 2's line.
  SelectFace(TVector(1, -1.4L, 1), TVector(0, -1, 0));
  TSelection::MousePoint = TVector(0.6L, -1.5L, 1);  // nearer axis 2's line than the centre
  EXPECT_EQ(Screen.GetRotateAxis(10, 0), 3);
  TSelection::MousePoint = TVector(1.4L, -1.5L, 1);  // farther from it than the centre
  // The two mouse points mirror each other about x = 1, so both lie about 0.64 from the new axis.
  // From axis 2 they lie about 1.62 and 2.05, with the face's centre between them at about 1.80,
  // and that alone changes the answer.
  EXPECT_EQ(Screen.GetRotateAxis(10, 0), 2);
}
