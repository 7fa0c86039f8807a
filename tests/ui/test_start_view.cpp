// The window opens a definition in the view the document asks for (Interface/StartView), and in
// its own start view otherwise.
#include <cmath>

#include "MainFormFixture.h"
#include "model/uAxis.h"
#include "model/uPuzzle.h"

namespace {

// Where axis AxisNo of the puzzle on the screen points.
TVector AxisOnScreen(const TMainForm& F, int AxisNo) { return F.CurrentPuzzle->FAxes[AxisNo]->Line.NormVector; }

TEST_F(MainFormTest, ADocumentsStartViewTurnsThePuzzleWhenItOpens) {
  // The pyraminx stands on the face opposite axis 0, so that axis points straight up.
  TMainForm& F = Start({Path("Puzzles/Other shapes/pyraminx.xml")});
  ASSERT_TRUE(F.CurrentPuzzle);
  ASSERT_TRUE(F.CurrentPuzzle->Header.HasStartView);
  const TVector Up = AxisOnScreen(F, 0);
  EXPECT_NEAR(static_cast<double>(Up.z()), 1.0, 1e-3);

  // Without one, the program's view: the cube's z axis tilted 20 degrees towards the viewer.
  TMainForm& G = Start({Path("Puzzles/Cubes/cube3.xml")});
  ASSERT_FALSE(G.CurrentPuzzle->Header.HasStartView);
  const TVector Z = AxisOnScreen(G, 2);
  EXPECT_NEAR(static_cast<double>(Z.z()), std::cos(20 * M_PI / 180), 1e-6);
  EXPECT_NEAR(static_cast<double>(Z.y()), -std::sin(20 * M_PI / 180), 1e-6);
}

}  // namespace
