// The painter engine on small scenes, checked pixel by pixel: background, face colours and
// shading, occlusion from several views and mid-turn, picking, explode, textures, edge
// drawing, anti-aliased outlines, the shown-part range, figures without axes and overlays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/uTexture.h"
#include "files/uVectorImage.h"
#include "geometry/uUtils.h"
#include "RenderTestSupport.h"
#include "support/PuzzleFixtures.h"

namespace {

// Colours as pixels (0xRRGGBB) for comparing with the bitmap.
QRgb Px(int32_t ModelColor) { return ModelColorToRgb(ModelColor) & 0xFFFFFF; }

// Gives the six sides one colour, so a pixel test need not know which side it hit. The puzzle owns
// the box; the returned pointer stays good when more boxes are added, since the list holds
// pointers to the parts and not the parts themselves.
TPart* AddBox(TPuzzle& Puzzle, const TVector& Min, const TVector& Max, TColor Color) {
  Puzzle.FParts.push_back(MakeBox(Min, Max, {Color, Color, Color, Color, Color, Color}));
  return Puzzle.FParts.back().get();
}

// The face of Part whose normal is N.
TFace* FaceFacing(TPart& Part, const TVector& N) {
  // The normal is compared with a tolerance, because after a rotation it no longer has exact
  // coordinates. The first match wins, and null means that no side faces that way.
  for (const auto& F : Part.Faces())
    if (F->GetNorm().IsNear(N)) return F.get();
  return nullptr;
}

// Checked is reported beside Mismatches because zero mismatches mean nothing when nearly every
// point was skipped; callers demand a minimum.
struct TOracleResult {
  int Checked = 0;
  int Mismatches = 0;
  std::string FirstMismatch;
};

// Compares the picture with what picking (nearest intersection, independent of the painting
// order) says lies under the points of a grid. A point whose grid neighbours (Step pixels away)
// show another face, or nothing, is skipped: edge lines are drawn there.
TOracleResult CompareWithPicking(TRenderScene& S, int Step = 3) {
  TOracleResult R;
  // A 200 by 200 picture with Step 3 gives (200 - 1) / 3 = 66 points each way. The outer ring
  // lacks neighbours on one side and serves as neighbour only, which leaves 64 * 64 = 4096
  // candidates.
  const int Nx = (S.Image.width() - 1) / Step, Ny = (S.Image.height() - 1) / Step;
  std::vector<const TFace*> Map(Nx * Ny);
  for (int j = 0; j < Ny; ++j)
    for (int i = 0; i < Nx; ++i) {
      // Picking leaves its answer in the static TSelection, which the next call overwrites, so the
      // face is copied into the map at once. Null stands for the background.
      S.Engine.GetMouseParts(&S.Puzzle, i * Step, j * Step);
      Map[j * Nx + i] = TSelection::MouseFace;
    }
  for (int j = 1; j < Ny - 1; ++j)
    for (int i = 1; i < Nx - 1; ++i) {
      const TFace* Face = Map[j * Nx + i];
      bool Stable = true;
      // The point itself and its eight neighbours must agree. Nulls count as equal too, so open
      // background is compared as well as faces.
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) Stable = Stable && Map[(j + dj) * Nx + i + di] == Face;
      if (!Stable) continue;
      ++R.Checked;
      const int x = i * Step, y = j * Step;
      const QRgb Want = Face ? S.Expected(*Face) : Px(S.Engine.BackgroungColor);
      if (S.At(x, y) == Want) continue;
      // The old count is tested before it goes up, so the message is written for the first
      // mismatch and later ones are just counted.
      if (R.Mismatches++ == 0)
        R.FirstMismatch = "at " + std::to_string(x) + "," + std::to_string(y) + " got " +
                          std::to_string(S.At(x, y)) + " want " + std::to_string(Want);
    }
  return R;
}

// The drawing options and the picking result are static and outlive a test. They are put back
// before each test and again after it, so an option switched on in one test, or a picked face
// whose puzzle is gone, does not reach the next.
class BspGraphics : public ::testing::Test {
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

// Per byte the wanted values follow Color * Shade + Background / 2 * (1 - Shade). Shade 1 ignores
// the background; shade 0 leaves half of it, 0x80 giving 0x40. The two small backgrounds pin the
// rounding of ties: 1.5 and 2.5 both become 2.
TEST_F(BspGraphics, BlendColorWeighsTheBackgroundByHalf) {
  struct TCase {
    int32_t Color, Background;
    TReal Shade;
    int32_t Want;
  };
  const TCase Cases[] = {
      {0x102030, 0xFFFFFF, 1, 0x102030},
      {0x102030, 0x808080, 0, 0x404040},
      {0x000000, 0x030303, 0, 0x020202},  // 1.5 rounds to even
      {0x000000, 0x050505, 0, 0x020202},  // 2.5 rounds to even
      {0xC8C8C8, 0x646464, 0.5L, 0x7D7D7D},  // 100 + 25
      {0xFF0000, 0x0000FF, 0.5L, 0x800040},  // 127.5 rounds to 128, 63.75 to 64
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(TBspGraphics::BlendColor(C.Color, C.Background, C.Shade), C.Want) << std::hex << C.Color;
}

TEST_F(BspGraphics, BackgroundFillsTheCornersAndAStickerKeepsItsColourWithoutLighting) {
  auto Puzzle = MakeCube(1);
  TRenderScene S(*Puzzle, 200, 160, 50);
  S.TurnView(-30, 20);
  S.Engine.SetLighting(0);
  S.Paint();
  const QRgb Background = Px(S.Engine.BackgroungColor);
  // The corners are the pixels farthest from the cube; 199 and 159 are the last column and row of
  // a 200 by 160 picture.
  for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 159}, {199, 159}}) EXPECT_EQ(S.At(x, y), Background);
  int Seen = 0;
  for (const auto& Face : Puzzle->FParts[0]->Faces()) {
    // A face turned away is covered by the ones in front, so the pixel at its projected centre
    // would show another face's colour.
    if (!S.Engine.IsFaceVisible(*Face, TVector())) continue;
    ++Seen;
    EXPECT_EQ(S.At(S.Engine.GetPers(S.FaceCentre(*Face))), Px(Face->Color)) << std::hex << Face->Color;
  }
  // From this angle a cube shows exactly three sides. The count also keeps the test from passing
  // with a loop that compared nothing.
  EXPECT_EQ(Seen, 3);
}

TEST_F(BspGraphics, FullLightingBlendsByTheAngleToTheViewer) {
  auto Puzzle = MakeCube(1);
  TRenderScene S(*Puzzle, 200, 160, 50);
  S.TurnView(-30, 20);
  S.Engine.SetLighting(10);
  S.Paint();
  int Seen = 0;
  for (const auto& Face : Puzzle->FParts[0]->Faces()) {
    if (!S.Engine.IsFaceVisible(*Face, TVector())) continue;
    ++Seen;
    // The viewer looks along +y, so minus the normal's y is the cosine of the angle between the
    // face and the direction to the viewer: 1 for a face seen straight on, 0 for one seen edge on.
    const TReal a = -Face->GetNorm().y();
    const int32_t Want = TBspGraphics::BlendColor(Face->Color, S.Engine.BackgroungColor, a);
    EXPECT_EQ(S.At(S.Engine.GetPers(S.FaceCentre(*Face))), Px(Want)) << std::hex << Face->Color;
    // Makes sure the blend really changes the colour; otherwise a painter that ignores lighting
    // would pass as well.
    EXPECT_NE(Want, Face->Color);
  }
  EXPECT_EQ(Seen, 3);
}

TEST_F(BspGraphics, AFaceTurnedSixtyDegreesFromTheViewGetsHalfShade) {
  TPuzzle Puzzle;
  AddBox(Puzzle, TVector(-0.5L, -0.5L, -0.5L), TVector(0.5L, 0.5L, 0.5L), 0xC86432);
  TRenderScene S(Puzzle, 200, 200, 50);
  // Turned so the front face's normal is 60 degrees from (0, -1, 0).
  const T4x4Matrix M = TMatrix::GetRotateMatrix(TVector(0, 0, 1), kPi / 3);
  Puzzle.Trans(M);
  // The engine gets the same matrix as the puzzle, after it, so that what it keeps in space stays
  // in line with the moved parts.
  S.Engine.OnPuzzleTrans(M);
  S.Engine.SetLighting(10);
  S.Engine.BackgroungColor = 0x204060;
  S.Paint();
  // Turning (0, -1, 0) by 60 degrees about z gives (sin 60, -cos 60, 0), about (0.866, -0.5, 0).
  // The shade is minus the y of that, one half.
  const TFace* Face = FaceFacing(*Puzzle.FParts[0], TVector(std::sin(kPi / 3), -0.5L, 0));
  ASSERT_NE(Face, nullptr);
  // Round(c / 2 + b / 4) per channel.
  const int32_t Want = std::lrint(0x32 / 2.0 + 0x60 / 4.0) | (std::lrint(0x64 / 2.0 + 0x40 / 4.0) << 8) |
                       (std::lrint(0xC8 / 2.0 + 0x20 / 4.0) << 16);
  // From the low byte up the sums are 25 + 24 = 49, 50 + 16 = 66 and 100 + 8 = 108, so the wanted
  // model colour is 0x6C4231.
  EXPECT_EQ(S.At(S.Engine.GetPers(S.FaceCentre(*Face))), Px(Want));
}

TEST_F(BspGraphics, OcclusionOfACubeFromSeveralViews) {
  auto Puzzle = MakeCube(3);
  TRenderScene S(*Puzzle, 200, 200, 38);
  const std::pair<TReal, TReal> Views[] = {{-30, 20}, {45, -30}, {150, 60}, {-120, -45}, {10, 170}};
  for (const auto& [Z, X] : Views) {
    S.TurnView(Z, X);
    // The comparison reads the pixels of the last painting but picks from the present position, so
    // each view has to be painted before it is compared.
    S.Paint();
    const TOracleResult R = CompareWithPicking(S);
    // At least 1500 of the 4096 candidate points must survive the neighbour test, or the view
    // proves too little.
    EXPECT_GT(R.Checked, 1500) << Z << "," << X;
    EXPECT_EQ(R.Mismatches, 0) << "view " << Z << "," << X << ": " << R.FirstMismatch;
  }
}

TEST_F(BspGraphics, OcclusionStaysRightWhileASlabTurns) {
  auto Puzzle = MakeCube(3);
  TRenderScene S(*Puzzle, 200, 200, 38);
  S.TurnView(-30, 20);
  for (int AxisNo = 0; AxisNo < 3; ++AxisNo) {
    for (int Layer : {0, 1}) {
      // The slabs are cut while the layers are still straight. A turn about this same axis then
      // keeps each part between the same two planes, so the partition holds through the turn.
      S.Engine.OnBeforePuzzleTurn(AxisNo);
      TLayerFlags Flags(3, false);
      // Layer 0 is at the end of the row and layer 1 between two others, so the turning slab is
      // tried both with one neighbour and with two.
      Flags[Layer] = true;
      Puzzle->TransLayers(Puzzle->FAxes[AxisNo]->GetRotateMatrix(kPi / 4), AxisNo, Flags);
      S.Paint();
      const TOracleResult R = CompareWithPicking(S);
      EXPECT_GT(R.Checked, 1500);
      EXPECT_EQ(R.Mismatches, 0) << "axis " << AxisNo << " layer " << Layer << ": " << R.FirstMismatch;
      if (Layer == 1) {
        // A view turn in the middle of the turn moves the whole partition along.
        S.TurnView(25, -10);
        S.Paint();
        const TOracleResult R2 = CompareWithPicking(S);
        EXPECT_EQ(R2.Mismatches, 0) << "turned view, axis " << AxisNo << ": " << R2.FirstMismatch;
      }
      // Turned back so that the next case cuts its slabs from a straight cube. The matrix is built
      // from the axis again because for layer 1 the view has been turned in between. That view
      // turn is kept, so later axes are seen from other angles.
      Puzzle->TransLayers(Puzzle->FAxes[AxisNo]->GetRotateMatrix(-kPi / 4), AxisNo, Flags);
    }
  }
}

TEST_F(BspGraphics, PartitionCutsSlabsWhereNoPartStraddles) {
  auto Puzzle = MakeCube(3);
  TRenderScene S(*Puzzle);
  S.Engine.CalcPartitioning(0);
  // Three layers have two planes between them, and no part of a plain cube crosses either, so both
  // cut.
  EXPECT_EQ(S.Engine.Bsp3().Items().size(), 3u);
  // Gluing a part over layers 0 to 2 of axis 0 leaves one slab.
  AddBox(*Puzzle, TVector(-1.5L, 2, -0.5L), TVector(1.5L, 3, 0.5L), 0x00FF00);
  // The box was put straight into the part list, so the puzzle is told that its positions are out
  // of date before it is partitioned again.
  Puzzle->PositionsInvalidate();
  S.Engine.CalcPartitioning(0);
  // Stops the test here on a wrong count, as the next line reads the first slab. That slab must
  // hold the 27 parts of the cube and the added box.
  ASSERT_EQ(S.Engine.Bsp3().Items().size(), 1u);
  EXPECT_EQ(S.Engine.Bsp3().Items()[0]->Parts.size(), 28u);
  // Layers 1 and 2 of axis 1 are not straddled by it (it lies beyond the cube along +y).
  S.Engine.CalcPartitioning(1);
  EXPECT_EQ(S.Engine.Bsp3().Items().size(), 3u);
}

TEST_F(BspGraphics, BeforeTurnRepartitionsAndLogs) {
  auto Puzzle = MakeCube(2);
  TRenderScene S(*Puzzle);
  std::vector<std::string> Lines;
  // The handler writes to the local Lines by reference, so it is taken away right after the call
  // and cannot outlive the vector.
  TUtils::SetLogHandler([&](const std::string& L) { Lines.push_back(L); });
  S.Engine.OnBeforePuzzleTurn(1);
  TUtils::SetLogHandler(nullptr);
  EXPECT_EQ(Lines, std::vector<std::string>{"***1"});
  EXPECT_EQ(S.Engine.Bsp3().Items().size(), 2u);
}

TEST_F(BspGraphics, PickingReturnsTheFaceAndVertexUnderAPoint) {
  auto Puzzle = MakeCube(3);
  TRenderScene S(*Puzzle);
  S.TurnView(-30, 20);
  int Tried = 0;
  for (const auto& Part : Puzzle->FParts)
    for (const auto& Face : Part->Faces()) {
      // Faces without a colour are the inner ones between parts, which other parts cover even when
      // they point towards the viewer.
      if (!Face->IsColored() || !S.Engine.IsFaceVisible(*Face, TVector())) continue;
      const TVector Centre = S.FaceCentre(*Face);
      for (int v = 0; v < Face->GetVertexCount(); ++v) {
        // Three tenths of the way from the corner to the centre: clear of the edges, yet still
        // closer to corner v than to the others, so both the face and the vertex have one right
        // answer.
        const TVector Near = Face->GetVertex(v) * 0.7L + Centre * 0.3L;
        const TVector P = S.Engine.GetPers(Near);
        S.Engine.GetMouseParts(Puzzle.get(), static_cast<int>(std::lrint(P.x())), static_cast<int>(std::lrint(P.y())));
        ++Tried;
        ASSERT_EQ(TSelection::MouseFace, Face.get());
        EXPECT_EQ(TSelection::MousePart, Part.get());
        // The vertex is expected as the index the face stores for its corner, not as the corner's
        // number v within the face.
        EXPECT_EQ(TSelection::MouseVertexNo, Face->GetVertexIndex(v));
        // The point was rounded to a whole pixel before picking, so the hit can lie slightly off
        // the point that was projected.
        EXPECT_LT(TSelection::MousePoint.ModSubtract(Near), 0.05L);
        ASSERT_GE(TSelection::MouseAxisNo, 0);
        EXPECT_EQ(TSelection::MouseAxis, Puzzle->FAxes[TSelection::MouseAxisNo].get());
      }
    }
  // Three visible sides of nine faces with four corners each, 108 picks in all.
  EXPECT_EQ(Tried, 27 * 4);
  // Pixel (1, 1) lies beside the cube. The loop above left a face, an axis and a vertex behind,
  // and a miss must clear them to null and -1.
  S.Engine.Select(Puzzle.get(), 1, 1);
  EXPECT_EQ(TSelection::MouseFace, nullptr);
  EXPECT_EQ(TSelection::SelectedFace, nullptr);
  EXPECT_EQ(TSelection::MouseAxisNo, -1);
  EXPECT_EQ(TSelection::MouseVertexNo, -1);
}

TEST_F(BspGraphics, PickingPrefersTheNearerFaceWhateverTheOrder) {
  // The boxes are listed in both orders, so neither picking nor painting can pass by taking the
  // first or the last part it meets.
  for (bool NearFirst : {true, false}) {
    TPuzzle Puzzle;
    const TVector NearMin(-0.3L, -1, -0.3L), NearMax(0.3L, -0.8L, 0.3L);
    const TVector FarMin(-1, 0, -1), FarMax(1, 0.2L, 1);
    TPart* Near = nullptr;
    if (NearFirst) Near = AddBox(Puzzle, NearMin, NearMax, 0x0000FF);
    AddBox(Puzzle, FarMin, FarMax, 0x00FF00);
    if (!NearFirst) Near = AddBox(Puzzle, NearMin, NearMax, 0x0000FF);
    TRenderScene S(Puzzle, 200, 200, 50, 10.0L / 3);
    S.Engine.SetLighting(0);
    S.Engine.Select(&Puzzle, 100, 100);
    EXPECT_EQ(TSelection::MousePart, Near) << NearFirst;
    EXPECT_EQ(TSelection::SelectedPart, Near) << NearFirst;
    S.Paint();
    EXPECT_EQ(S.At(100, 100), Px(0x0000FF)) << NearFirst;
    // Thirty pixels above the middle the point has left the small near box but still lies on the
    // large far one.
    EXPECT_EQ(S.At(100, 70), Px(0x00FF00)) << NearFirst;
  }
}

// The box is centred on (1, 0, 0). Setting 15 moves it by (15 - 10) / 10 = 0.5 of its centre, to x
// = 1.5, and setting 10 by nothing.
TEST_F(BspGraphics, ExplodeShiftsAPartByItsCentre) {
  TPuzzle Puzzle;
  TPart* Part = AddBox(Puzzle, TVector(0.9L, -0.1L, -0.1L), TVector(1.1L, 0.1L, 0.1L), 0x0000FF);
  TRenderScene S(Puzzle, 400, 200, 100, 10.0L / 3);
  S.Engine.SetLighting(0);
  S.Engine.SetExplode(15);
  S.Engine.CalcExplodeDelta(*Part);
  EXPECT_TRUE(S.Engine.ExplodeDelta.IsNear(TVector(0.5L, 0, 0)));
  S.Paint();
  // Painting must leave the shift at zero. The points projected below already contain it and would
  // otherwise be moved twice.
  EXPECT_TRUE(S.Engine.ExplodeDelta.IsNear(TVector(0, 0, 0)));
  EXPECT_EQ(S.At(S.Engine.GetPers(TVector(1.5L, -0.1L, 0))), Px(0x0000FF));
  // The shifted box reaches from x = 1.4 to 1.6, so its old place at x = 1 is empty.
  EXPECT_EQ(S.At(S.Engine.GetPers(TVector(1, -0.1L, 0))), Px(S.Engine.BackgroungColor));
  const TVector P = S.Engine.GetPers(TVector(1.5L, -0.1L, 0));
  S.Engine.GetMouseParts(&Puzzle, static_cast<int>(P.x()), static_cast<int>(P.y()));
  EXPECT_EQ(TSelection::MousePart, Part);
  // At 10 and below nothing moves.
  S.Engine.SetExplode(10);
  S.Engine.CalcExplodeDelta(*Part);
  EXPECT_TRUE(S.Engine.ExplodeDelta.IsNear(TVector(0, 0, 0)));
}

TEST_F(BspGraphics, TextureIsDrawnInsideItsFace) {
  TPuzzle Puzzle;
  TPart* Part = AddBox(Puzzle, TVector(-0.5L, -0.5L, -0.5L), TVector(0.5L, 0.5L, 0.5L), 0x00FF00);
  auto Texture = std::make_unique<TTexture>();
  Texture->VectorImage = std::make_unique<TVectorImage>();
  // The square covers 30 to 70 of 100 in both directions. The centre of the face falls inside it,
  // while the sample near the corner lies at 50 - 0.8 * 50 = 10 and outside.
  Texture->VectorImage->LoadFromText("size 100x100\npencolor FF0000\nbrushcolor FF0000\npolygon 30,30,70,30,70,70,30,70\n");
  Puzzle.FTextures.push_back(std::move(Texture));
  TFace* Front = FaceFacing(*Part, TVector(0, -1, 0));
  ASSERT_NE(Front, nullptr);
  // The id is the position in the puzzle's texture list, where the texture above was the first to
  // be added.
  Front->TextureId = 0;
  TRenderScene S(Puzzle, 200, 200, 50, 10.0L / 3);
  S.Engine.SetLighting(0);
  S.Paint();
  const TVector Centre = S.FaceCentre(*Front);
  EXPECT_EQ(S.At(S.Engine.GetPers(Centre)), Px(0x0000FF));  // "FF0000" is red
  // Near the corner the face keeps its own colour.
  EXPECT_EQ(S.At(S.Engine.GetPers(Front->GetVertex(0) * 0.8L + Centre * 0.2L)), Px(0x00FF00));
  // All four edges are visible, so they are drawn in the edge colour.
  const TVector Mid = (Front->GetVertex(0) + Front->GetVertex(1)) / 2;
  EXPECT_EQ(S.At(S.Engine.GetPers(Mid)), Px(S.Engine.EdgeColor));
}

TEST_F(BspGraphics, UnfilledFacesAndHiddenEdges) {
  struct TCase {
    const char* Name;
    TColor Color;
    bool HideFirstEdge;
    QRgb Centre;     // pixel at the face's centre
    QRgb FirstEdge;  // pixel on the edge from corner 0 to 1
    QRgb OtherEdge;  // pixel on the edge from corner 2 to 3
  };
  const int32_t Fill = 0x00C0FF;
  // The background is not set in this test, so this value has to equal the one the scene starts
  // with.
  const int32_t Background = 0x808040;
  const TCase Cases[] = {
      {"normal face", Fill, false, Px(Fill), Px(0), Px(0)},
      {"colour -2 is not filled", -2, false, Px(Background), Px(0), Px(0)},
      {"a hidden edge takes the fill colour", Fill, true, Px(Fill), Px(Fill), Px(0)},
      {"not filled and a hidden edge", -2, true, Px(Background), Px(Background), Px(0)},
  };
  for (const TCase& C : Cases) {
    TPuzzle Puzzle;
    TPart* Part = AddBox(Puzzle, TVector(-0.5L, -0.5L, -0.5L), TVector(0.5L, 0.5L, 0.5L), Fill);
    TFace* Front = FaceFacing(*Part, TVector(0, -1, 0));
    // Only the front face changes. Seen straight on, the other five sides face away and are not
    // painted, so an unfilled front shows the background and not the inside of the box.
    Front->Color = C.Color;
    if (C.HideFirstEdge) Front->SetEdgeVisibility(0, false);
    TRenderScene S(Puzzle, 200, 200, 50, 10.0L / 3);
    S.Engine.SetLighting(0);
    // A wide pen makes sure that the middle of an edge, once rounded to a pixel, still lies on the
    // line.
    S.Engine.SetPenWidth(3);
    S.Paint();
    // The next corner is i + 1 without wrapping round, so on a face of four corners this works for
    // 0 to 2. Edges 0 and 2 lie opposite each other, and hiding one leaves the other as it was.
    auto Mid = [&](int i) { return S.Engine.GetPers((Front->GetVertex(i) + Front->GetVertex(i + 1)) / 2); };
    EXPECT_EQ(S.At(S.Engine.GetPers(S.FaceCentre(*Front))), C.Centre) << C.Name;
    EXPECT_EQ(S.At(Mid(0)), C.FirstEdge) << C.Name;
    EXPECT_EQ(S.At(Mid(2)), C.OtherEdge) << C.Name;
  }
}

TEST_F(BspGraphics, APartOfForcedOrderIsOutlinedInARandomRed) {
  TPuzzle Puzzle;
  TPart* Part = AddBox(Puzzle, TVector(-0.5L, -0.5L, -0.5L), TVector(0.5L, 0.5L, 0.5L), 0x00FF00);
  TRenderScene S(Puzzle, 200, 200, 50, 10.0L / 3);
  // The part is painted directly and not through Paint, so the background has to be drawn first
  // and the canvas flushed before the pixels are read.
  S.Engine.DrawBackground();
  S.Engine.PaintPart(Part, 1);
  S.Engine.FlushCanvas();
  const QRgb Background = Px(S.Engine.BackgroungColor);
  // Not filled: the middle keeps the background.
  EXPECT_EQ(S.At(100, 100), Background);
  int Outline = 0, Other = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const QRgb C = S.At(x, y);
      if (C == Background) continue;
      // The colour is random, so just its bounds can be tested: full red with green and blue below
      // 100.
      const bool Reddish = qRed(C) == 255 && qGreen(C) < 100 && qBlue(C) < 100;
      Outline += Reddish;
      Other += !Reddish;
    }
  EXPECT_GT(Outline, 40);
  EXPECT_EQ(Other, 0);
}

TEST_F(BspGraphics, AntiAliasedOutlinesKeepThePaintingOrder) {
  // Declared before the engine, which keeps its address, so that the image is destroyed after it.
  QImage Image(100, 100, QImage::Format_RGB32);
  TBspGraphics E;
  E.Resize(100, 100);
  E.SetBitmap(&Image);
  E.DrawBackground();
  TGraphicsOptions::AntiAlias = true;
  auto Square = [](TReal x0, TReal y0, TReal x1, TReal y1) {
    return std::vector<TVector>{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  };
  E.PenColor(0x0000FF);
  E.SetCanvasPenWidth(3);
  E.BrushColor(0xFFFFFF);
  E.Polygon(Square(20, 20, 60, 60));
  // Colours given to the engine have red in the low byte, while the image is read back as
  // 0xRRGGBB. This blue therefore appears below as 0x0000FF, and the first square's 0x0000FF pen
  // as red.
  E.PenColor(0xFF0000);
  E.SetCanvasPenWidth(1);
  E.BrushColor(0xFF0000);
  // Covers the right side of the first square, x = 60. If outlines were put on after all the
  // fillings, the red line would show through here.
  E.Polygon(Square(40, 10, 90, 90));
  E.FlushCanvas();
  auto At = [&](int x, int y) { return Image.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(At(30, 40), 0xFFFFFFu);                 // inside the first square
  EXPECT_EQ(At(60, 40), 0x0000FFu);                 // its outline lies under the second square
  EXPECT_EQ(At(70, 50), 0x0000FFu);                 // inside the second square
  EXPECT_EQ(qRed(Image.pixel(20, 30)), 255);        // the first outline, left side
  // Smoothing mixes the line with what lies beside it, so green is held below one half and not to
  // exactly zero.
  EXPECT_LT(qGreen(Image.pixel(20, 30)), 128);
  // The pen position of the canvas is not used while anti-aliasing: lines start at LastScreen.
  E.MoveTo(TVector(5, 95, 0));
  EXPECT_EQ(E.LastScreen, TVector(5, 95, 0));
}

TEST_F(BspGraphics, ShownPartRange) {
  struct TCase {
    int From, To;
    bool AnythingDrawn;
  };
  // A range whose start lies beyond its end shows nothing. A negative bound does not empty it,
  // 0..0 shows a single part, and 30..40, past the 27 parts of the cube, must still show
  // something.
  const TCase Cases[] = {{5, 3, false}, {-1, 4, true}, {-1, -1, true}, {0, 0, true}, {30, 40, true}};
  for (const TCase& C : Cases) {
    auto Puzzle = MakeCube(3);
    TRenderScene S(*Puzzle);
    S.TurnView(-30, 20);
    S.Engine.SetPartsFromTo(C.From, C.To);
    // Called after the range is set and before painting, so that the picture is made from the new
    // range.
    S.Engine.ReCalc();
    S.Paint();
    const QRgb Background = Px(S.Engine.BackgroungColor);
    int Drawn = 0;
    for (int y = 0; y < S.Image.height(); y += 4)
      for (int x = 0; x < S.Image.width(); x += 4) Drawn += S.At(x, y) != Background;
    EXPECT_EQ(Drawn > 0, C.AnythingDrawn) << C.From << ".." << C.To;
  }
}

TEST_F(BspGraphics, AFigureWithoutAxesIsPaintedFromOneTree) {
  TPuzzle Puzzle;
  // Listed far first: only a real back-to-front order shows the near box in front.
  AddBox(Puzzle, TVector(-1, 0.5L, -1), TVector(1, 1, 1), 0x00FF00);
  AddBox(Puzzle, TVector(-0.4L, -0.5L, -0.4L), TVector(0.4L, 0, 0.4L), 0x0000FF);
  AddBox(Puzzle, TVector(0.6L, -1, -0.2L), TVector(0.9L, -0.7L, 0.2L), 0xFF0000);
  TRenderScene S(Puzzle, 240, 240, 60, 10.0L / 3);
  S.TurnView(-20, 15);
  S.Paint();
  // Without axes there are no layers to cut between, so the list of slabs stays empty after
  // painting and the order comes from the tree alone.
  EXPECT_EQ(S.Engine.Bsp3().Items().size(), 0u);
  const TOracleResult R = CompareWithPicking(S);
  EXPECT_GT(R.Checked, 1500);
  EXPECT_EQ(R.Mismatches, 0) << R.FirstMismatch;
  // The comparison above allows for shading; without lighting the middle pixel must have the box's
  // plain colour. The third box stands to the side and does not cover it.
  S.Engine.SetLighting(0);
  S.Paint();
  EXPECT_EQ(S.At(120, 120), Px(0x0000FF));
}

TEST_F(BspGraphics, OverlaysDrawAxesNormalsAndWires) {
  auto Puzzle = MakeCube(2);
  TRenderScene S(*Puzzle);
  S.TurnView(-30, 20);
  auto Count = [&](QRgb Colour) {
    int N = 0;
    for (int y = 0; y < S.Image.height(); ++y)
      for (int x = 0; x < S.Image.width(); ++x) N += S.At(x, y) == Colour;
    return N;
  };
  S.Paint();
  // The edges are black already, so wires can be recognised just by more black than in this plain
  // picture.
  const int Black = Count(Px(0));
  // Neither colour occurs in the plain picture, so finding it later proves that the overlay was
  // drawn. Each option is switched off again before the next is tried.
  EXPECT_EQ(Count(Px(25600)), 0);
  EXPECT_EQ(Count(Px(0xFF0000)), 0);
  TGraphicsOptions::ShowAxes = true;
  S.Paint();
  EXPECT_GT(Count(Px(25600)), 20);
  EXPECT_GT(Count(Px(6553700)), 10);
  TGraphicsOptions::ShowAxes = false;
  TGraphicsOptions::ShowNormals = true;
  S.Paint();
  EXPECT_GT(Count(Px(0xFF0000)), 20);
  TGraphicsOptions::ShowNormals = false;
  TGraphicsOptions::Wired = true;
  S.Paint();
  EXPECT_GT(Count(Px(0)), Black);
}

TEST_F(BspGraphics, PickingKeepsToThePartRange) { ExpectPickingKeepsToThePartRange<TRenderScene>(); }
