// Turning layers and the whole figure while building, undoing, moving, connecting layers and
// recording solved states.
#include "files/test_figure_support.h"

namespace {

// Angles are listed in layer order and converted to double for comparison. The axis must exist, as
// the index is not checked.
std::vector<double> LayerAngles(const TPuzzle& Puzzle, int AxisNo) {
  std::vector<double> Angles;
  for (const auto& Layer : Puzzle.FAxes[AxisNo]->Layers) Angles.push_back(static_cast<double>(Layer->Angle));
  return Angles;
}

constexpr double kQuarter = static_cast<double>(kPi / 2);

}  // namespace

TEST_F(FigureTest, TurnMarksLayersFromRangesLayersAndSets) {
  struct TCase {
    const char* Command;
    std::vector<double> Angles;  // of the layers of axis 0 afterwards
  };
  // A missing To runs to the last layer, a missing From starts at 0, and a reversed range or an
  // index out of range marks nothing. A range and a Layer add up. The angle 1.2 ends as a full
  // quarter, about 1.571, and a connected layer turns along with its partner. With no layer named
  // the whole figure turns, so layer angles stay 0.
  const TCase Cases[] = {
      {R"(<Turn Axis="0" From="1" Angle="pi/2"/>)", {0, kQuarter, kQuarter}},
      {R"(<Turn Axis="0" To="0" Angle="pi/2"/>)", {kQuarter, 0, 0}},
      {R"(<Turn Axis="0" From="2" To="1" Angle="pi/2"/>)", {0, 0, 0}},
      {R"(<Turn Axis="0" Layer="9" Angle="pi/2"/>)", {0, 0, 0}},
      {R"(<Turn Axis="0" Layers="0;2" Angle="-pi/2"/>)", {-kQuarter, 0, -kQuarter}},
      {R"(<Turn Axis="0" From="0" To="0" Layer="2" Angle="1.2"/>)", {kQuarter, 0, kQuarter}},
      {R"(<Connect Axis="0" Layers="0;1"/><Turn Axis="0" Layer="0" Angle="pi/2"/>)", {kQuarter, kQuarter, 0}},
      {R"(<Turn Axis="0" Angle="pi/2"/>)", {0, 0, 0}},
  };
  for (const TCase& Case : Cases) {
    // Every case gets its own puzzle, since layer angles and connections would otherwise carry
    // over to the next.
    TFigureBuild Build;
    Build.RunOnCube(std::string("<SplitByAxes/>") + Case.Command);
    const std::vector<double> Angles = LayerAngles(Build.Puzzle, 0);
    ASSERT_EQ(Angles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(Angles[i], Case.Angles[i], 1e-9) << Case.Command << " layer " << i;
  }
}

TEST_F(FigureTest, TurnMovesThePartsAndBecomesTheCurrentAxis) {
  RunOnCube(R"(<SplitByAxes/>)");
  // The part number is taken before the turn; finding the same number at the new place shows that
  // the piece itself moved.
  const int Corner = FindPart(Puzzle, TVector(1, 1, 1));
  RunFigure(R"(<Turn Axis="1" Layer="2" Angle="pi/2"/>)");
  // The selection is static and outlives the puzzle, which is why the fixture resets it before and
  // after each test.
  EXPECT_EQ(TSelection::AxisNo, 1);
  EXPECT_EQ(TSelection::Axis, Puzzle.FAxes[1].get());
  // A quarter turn about +y takes +x to -z.
  EXPECT_EQ(FindPart(Puzzle, TVector(1, 1, -1)), Corner);
  ASSERT_EQ(Puzzle.UndoStack.size(), 1u);
  EXPECT_EQ(Puzzle.UndoStack[0]->AxisNo, 1);
}

TEST_F(FigureTest, TurnWithoutLayersRotatesTheWholeFigure) {
  // Seen from (1, 0, 0) the cube's centre is at (-1, 0, 0); a quarter turn about +z takes that to
  // (0, -1, 0), which is (1, -1, 0) again in figure coordinates.
  RunOnCube(R"(<Turn NormVector="0; 0; 2" BaseVector="1; 0; 0" Angle="pi/2"/>)");
  const TPart& Cube = *Puzzle.FParts[0];
  // About the vertical line through (1, 0, 0): the centre goes to (1, -1, 0).
  EXPECT_TRUE(Cube.Contains(TVector(1, -1, 0)));
  // With half an edge being 1.5, the cube now spans x from -0.5 to 2.5 and y from -2.5 to 0.5.
  EXPECT_TRUE(Cube.Contains(TVector(2.4, -1, 0)));
  EXPECT_FALSE(Cube.Contains(TVector(1, 1, 0)));
  // The axes turn with the parts: the +x axis becomes +y and its base point moves with the centre.
  EXPECT_TRUE(Puzzle.FAxes[0]->Line.NormVector.IsNear(TVector(0, 1, 0)));
  EXPECT_TRUE(Puzzle.FAxes[0]->Line.BaseVector.IsNear(TVector(1, -1, 0)));
  // A turn of the whole figure is not a layer move, so there is nothing for Undo to take back.
  EXPECT_TRUE(Puzzle.UndoStack.empty());
  // Without a base point about the origin; a layer index that marks nothing also leads here.
  RunFigure(R"(<Turn Axis="0" Layer="7" NormVector="0; 0; 1" Angle="-pi/2"/>)");
  // The turn by -pi/2 takes (x, y) to (y, -x), so the centre goes from (1, -1) to (-1, -1).
  EXPECT_TRUE(Cube.Contains(TVector(-1, -1, 0)));
}

TEST_F(FigureTest, WholeFigureTurnNeedsNoAxis) {
  // No axes exist here, so Axis 3 refers to nothing. The centre moves to x = 1 and then to x = -1,
  // and the cube reaches x = -2.5.
  RunFigure(kCubePart + R"(<Transfer Vector="1; 0; 0"/><Turn Axis="3" NormVector="0; 0; 1" Angle="pi"/>)");
  EXPECT_TRUE(Puzzle.FParts[0]->Contains(TVector(-2.4, 0, 0)));
  EXPECT_EQ(TSelection::AxisNo, -1);
}

TEST_F(FigureTest, UndoStopsWhenNothingIsLeft) {
  RunOnCube(R"(<SplitByAxes/>)");
  const std::vector<TVector> Start = AllVertices(Puzzle);
  RunFigure(R"(<Turn Axis="0" Layer="0" Angle="pi/2"/><Turn Axis="2" Layer="2" Angle="pi/2"/>
               <Turn Axis="1" Layer="1" Angle="pi"/><Undo/>)");
  EXPECT_EQ(Puzzle.UndoStack.size(), 2u);
  EXPECT_EQ(Puzzle.RedoStack.size(), 1u);
  // Only two turns are left, so the remaining repeats do nothing. Every undone turn goes to the
  // redo stack: 1 + 2 = 3.
  RunFigure(R"(<Undo Repeat="5"/>)");
  EXPECT_TRUE(Puzzle.UndoStack.empty());
  EXPECT_EQ(Puzzle.RedoStack.size(), 3u);
  EXPECT_LT(MaxDifference(Start, AllVertices(Puzzle)), 1e-9);
}

TEST_F(FigureTest, TransferMovesPartsAndAxes) {
  // The first corner goes from (-1.5, -1.5, -1.5) to (-0.5, 0.5, 1.5). The empty vector moves
  // nothing.
  RunOnCube(R"(<Script>dz := 3;</Script><Transfer Vector="1; 2; dz"/><Transfer Vector=""/>)");
  EXPECT_TRUE(Puzzle.FParts[0]->Vertices()[0].IsNear(TVector(-0.5, 0.5, 1.5)));
  EXPECT_TRUE(Puzzle.FAxes[2]->Line.BaseVector.IsNear(TVector(1, 2, 3)));
}

TEST_F(FigureTest, ConnectChainsLayers) {
  struct TCase {
    const char* Command;
    std::vector<std::vector<int32_t>> Axis0;
    std::vector<std::vector<int32_t>> Axis1;
  };
  // Without Axis the command applies to every axis. Reading stops at the first entry that is not a
  // valid layer: x ends the second list at 1 and 3, and -1 leaves the third with only layer 3. A
  // single layer makes no chain.
  const TCase Cases[] = {
      {R"(<Connect Layers="0;2;4"/>)", {{0, 2, 4}}, {{0, 2, 4}}},
      {R"(<Connect Axis="1" Layers=" 1; 3 ; x; 0"/>)", {}, {{1, 3}}},
      {R"(<Connect Layers="3;-1;0"/>)", {}, {}},
      {R"(<Connect Layers="2"/>)", {}, {}},
      {R"(<Connect/>)", {}, {}},
  };
  for (const TCase& Case : Cases) {
    TFigureBuild Build;
    AddCubeAxes(Build.Puzzle, 5);
    Build.RunFigure(Case.Command);
    EXPECT_EQ(Build.Puzzle.FAxes[0]->ConnectedLayers, Case.Axis0) << Case.Command;
    EXPECT_EQ(Build.Puzzle.FAxes[1]->ConnectedLayers, Case.Axis1) << Case.Command;
  }
}

TEST_F(FigureTest, ConnectOnEveryAxisSkipsAxesWithoutTheLayers) {
  AddCubeAxes(Puzzle, 3);
  auto Long = std::make_unique<TAxis>(TVector(1, 1, 0).Norm());
  // Three planes bound four layers, 0 to 3, while the cube axes end at layer 2. Only this axis has
  // both 1 and 3.
  Long->CreateLayers({-1, 0, 1});
  Puzzle.FAxes.push_back(std::move(Long));
  RunFigure(R"(<Connect Layers="1;3"/>)");
  EXPECT_TRUE(Puzzle.FAxes[0]->ConnectedLayers.empty());
  EXPECT_EQ(Puzzle.FAxes[3]->ConnectedLayers, (std::vector<std::vector<int32_t>>{{1, 3}}));
}

TEST_F(FigureTest, SaveSolvedStateRecordsTheCurrentLayout) {
  RunOnCube(R"(<SplitByAxes/><SaveSolvedState/><Turn Axis="0" Layer="0" Angle="pi/2"/><SaveSolvedState/>)");
  ASSERT_EQ(Puzzle.SolvedStates().Count(), 2);
  // This is a reference to the puzzle's own list, so the state saved later shows up as States[2].
  const auto& States = Puzzle.SolvedStates().SolvedStates();
  // Six sides with nine pieces each give 54 faces.
  EXPECT_EQ(States[0]->FacesProperties.size(), 54u);
  EXPECT_FALSE(States[0]->CompareTo(*States[1]));
  RunFigure(R"(<Undo/><SaveSolvedState/>)");
  // Undoing the turn restores the first layout, so the third state must equal the first although
  // it was recorded separately.
  EXPECT_TRUE(States[0]->CompareTo(*States[2]));
}
