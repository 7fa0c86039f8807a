// The permutation model of the shipped puzzles: which have one and why the others have none, the
// numbers of positions puzzlers know, and the model against the geometry: a turn made on the
// puzzle and on the model leaves every sticker colour in the same place.
#include <gtest/gtest.h>

#include <random>

#include "AnalysisSupport.h"
#include "analysis/uAnalysisMoves.h"
#include "analysis/uPositions.h"
#include "geometry/uMatrix.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"

TEST(PuzzleModel, ShippedPuzzlesWithoutAModelSayWhy) {
  struct TCase {
    const char* File;
    const char* Reason;
  };
  const std::vector<TCase> Cases = {
      {"Jumbling/helicopter.xml",
       "the turn of axis 0, layer 0, by 70.5288 degrees moves part 0 off the places of the parts (the puzzle jumbles "
       "or changes shape)"},
      {"Other shapes/cylinder.xml",
       "the turn of axis 1, layer 0, by 45 degrees moves part 0 off the places of the parts (the puzzle jumbles or "
       "changes shape)"},
      {"Shape mods/fisher.xml",
       "the turn of axis 0, layer 0, by 90 degrees moves part 0 off the places of the parts (the puzzle jumbles or "
       "changes shape)"},
      {"Shape mods/mirror.xml",
       "the turn of axis 0, layer 0, by 90 degrees moves part 0 off the places of the parts (the puzzle jumbles or "
       "changes shape)"},
      {"Shape mods/bandaged.xml", "part 24 reaches across layers 1-2 of axis 0 (the puzzle is bandaged)"},
      {"Cubes/cube3-restrained.xml", "layer 1 of axis 0 turns only between limits"},
      {"Special/magnet2.xml", "its class TMagnet makes turns depend on the puzzle's state"},
      {"Special/square1.xml", "its class TSquare1 makes turns depend on the puzzle's state"},
      {"Special/latch.xml", "its class TLatch makes turns depend on the puzzle's state"},
      {"Special/crazy5.xml", "its class TCrazy3 makes turns depend on the puzzle's state"},
  };
  for (const TCase& C : Cases) {
    auto Puzzle = LoadShipped(C.File);
    ASSERT_TRUE(Puzzle) << C.File;
    const TModelResult R = BuildModel(*Puzzle);
    EXPECT_FALSE(R.Model) << C.File;
    EXPECT_EQ(R.Reason, C.Reason) << C.File;
  }
}

TEST(PuzzleModel, NumbersOfPositions) {
  struct TCase {
    const char* File;
    const char* Positions;
    size_t BasicTurns;  // each one stop either way
  };
  const std::vector<TCase> Cases = {
      {"Cubes/cube2.xml", "3674160", 18},
      {"Cubes/cube3.xml", "43252003274489856000", 24},
      // Identical centres counted once, as puzzlers count the big cubes.
      {"Cubes/cube4.xml", "7401196841564901869874093974498574336000000000", 30},
      {"Cubes/cube5.xml", "282870942277741856536180333107150328293127731985672134721536000000000000000", 36},
      // The closed formula of the NxNxN; the 10x10x10 has more turns than the random elements
      // of the chain were once drawn from.
      {"Cubes/cube7.xml",
       "19500551183731307835329126754019748794904992692043434567152132912323232706135469180065278712755853360682328"
       "551719137311299993600000000000000000000000000000000000",
       48},
      {"Cubes/cube10.xml",
       "82983598512782362708769381780036344745129162094677382883567691311764021348095163778336143207042993152056079"
       "27103042374111090276873245700848683209677775810650917716919789474775885972334017760876490698564638938204731"
       "98112275491120867535247427198309900768054224793800540160000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000",
       66},
      // Only the slices turn alone; the faces turn with their opposite ones: the slice group.
      {"Cubes/cube3-linked.xml", "768", 18},
      {"Other shapes/pyraminx.xml", "75582720", 32},
      {"Other shapes/skewb.xml", "3149280", 24},
      {"Other shapes/skewbdiamond.xml", "138240", 24},
      {"Other shapes/dino.xml", "19958400", 24},
      {"Other shapes/fto.xml", "31408133379194880000000", 32},
      {"Other shapes/megaminx.xml", "100669616553523347122516032313645505168688116411019768627200000000000", 36},
      {"Cuboids/cuboid223.xml", "241920", 20},
      {"Cuboids/cuboid332.xml", "406425600", 22},
      {"Cuboids/cuboid133.xml", "192", 18},
      {"Shape mods/void.xml", "3604333606207488000", 24},
      // The pyraminx without its tips: the pyraminx's count over the 81 tip twists.
      {"Tetrahedra/tetraminx.xml", "933120", 24},
      // The skewb's mechanism in a dodecahedron.
      {"Shape mods/dodecaskewb.xml", "100776960", 24},
  };
  for (const TCase& C : Cases) {
    const TPuzzleModel Model = ShippedModel(C.File);
    const TPositionCount Count = CountPositions(Model);
    EXPECT_EQ(Count.Positions.get_str(), C.Positions) << C.File;
    EXPECT_FALSE(Count.LookAlikeApart) << C.File;
    EXPECT_EQ(2 * Model.Turns.size(), C.BasicTurns) << C.File;
  }
  // Stickers of one colour in one row make the pieces look alike in ways counted apart.
  const TPositionCount Latin = CountPositions(ShippedModel("Rules/latin3.xml"));
  EXPECT_TRUE(Latin.LookAlikeApart);
  EXPECT_EQ(PositionsText(Latin), "43252003274489856000 (pieces that look alike counted apart)");
}

namespace {

// The colour on every sticker place of the puzzle now, read from its faces.
std::vector<TColor> ColoursOnPlaces(const TPuzzleModel& Model, const TPuzzle& Puzzle) {
  const std::optional<TPerm> State = ReadState(Model, Puzzle);
  std::vector<TColor> Colours(Model.Degree(), -1);
  if (!State) return Colours;
  for (size_t s = 0; s < Model.Degree(); ++s)
    Colours[(*State)[s]] = Puzzle.FParts[Model.PartNo[s]]->GetFace(Model.FaceNo[s])->Color;
  return Colours;
}

// The colour on every place by the model: the sticker State brought there.
std::vector<TColor> ColoursByModel(const TPuzzleModel& Model, const TPerm& State) {
  std::vector<TColor> Colours(Model.Degree());
  for (size_t s = 0; s < Model.Degree(); ++s) Colours[State[s]] = Model.Colors[s];
  return Colours;
}

}  // namespace

TEST(PuzzleModel, TurnsOfTheModelMatchTheGeometryOnEveryShippedPuzzle) {
  const std::vector<std::string> Documents = AnalysableDocuments();
  EXPECT_GE(Documents.size(), 25u);
  for (const std::string& File : Documents) {
    SCOPED_TRACE(File);
    auto Puzzle = LoadShipped(File);
    const TPuzzleModel Model = ShippedModel(File);
    TPerm State = IdentityPerm(Model.Degree());
    std::vector<int32_t> Makeable;
    for (size_t t = 0; t < Model.Turns.size(); ++t)
      if (Model.Turns[t].Makeable) Makeable.push_back(static_cast<int32_t>(t));
    std::mt19937 Rng(7);
    // Random basic turns, rotations among them, either way, then every turn once from there.
    const int n = static_cast<int>(Makeable.size());
    for (int i = 0; i < 25 + n; ++i) {
      const int32_t t = Makeable[i < 25 ? Rng() % n : i - 25];
      const TAnalysisMove M{t, Rng() % 2 ? 1 : -1};
      ASSERT_TRUE(ApplyAnalysisMove(*Puzzle, Model, M)) << "turn " << t;
      State = Compose(State, MovePerm(Model, M));
      if (i >= 25) {
        ASSERT_EQ(ColoursOnPlaces(Model, *Puzzle), ColoursByModel(Model, State)) << "after turn " << t;
      }
    }
    ASSERT_EQ(ReadState(Model, *Puzzle), State);
  }
}

TEST(PuzzleModel, TheStateReadsTheSameWhenThePuzzleIsTurnedOnScreen) {
  auto Puzzle = LoadShipped("Other shapes/megaminx.xml");
  const TPuzzleModel Model = ShippedModel("Other shapes/megaminx.xml");
  ASSERT_TRUE(ApplyAnalysisMove(*Puzzle, Model, {3, 2}));
  const std::optional<TPerm> Before = ReadState(Model, *Puzzle);
  ASSERT_TRUE(Before);
  // The view turns the model itself, axes and all.
  Puzzle->Trans(TMatrix::GetRotateMatrix(TVector{0.3, -0.5, 0.8}.Norm(), 1.1));
  EXPECT_EQ(ReadState(Model, *Puzzle), Before);
  // Half a stop later nothing is on its place.
  TLayerFlags One(Puzzle->FAxes[0]->Layers.size(), false);
  One[0] = true;
  Puzzle->CalcMovingParts(0, One);
  Puzzle->TransMovingParts(Puzzle->FAxes[0]->GetRotateMatrix(kPi / 5));
  EXPECT_FALSE(ReadState(Model, *Puzzle));
}

TEST(PuzzleModel, ASavedStateIsReadThroughItsDefinition) {
  auto Puzzle = LoadShipped("Cubes/cube3.xml");
  TModelResult R = ModelOfDefinition(*Puzzle, LoadDefinition);
  ASSERT_TRUE(R.Model) << R.Reason;
  EXPECT_EQ(R.Model->Degree(), 54u);
  Puzzle->Header.FileName = "/nowhere/cube3.xml";
  R = ModelOfDefinition(*Puzzle, LoadDefinition);
  EXPECT_FALSE(R.Model);
  EXPECT_EQ(R.Reason, "its definition file \"/nowhere/cube3.xml\" is not there");
}
