// Mouse work in the view: a layer drag that snaps and records, view rotations that do not.
#include "render/uBspGraphics.h"
#include "ui/MainFormFixture.h"

TEST_F(MainFormTest, DraggingAStickerTurnsItsLayerAndRecordsOneMove) {
  TMainForm& F = Start();
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0) << "no sticker found in the view";
  const auto Before = Geometry();
  // 100 pixels at zoom 240 are 1.25 radians: past half a quarter turn, so it snaps to one.
  Drag(At, QPoint(100, 0), Qt::LeftButton);
  EXPECT_EQ(F.CurrentPuzzle->TurningState, tsFree);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
  EXPECT_FALSE(SameGeometry(Before, Geometry()));
  EXPECT_EQ(F.MovesText(), "Moves: 1");
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
  EXPECT_TRUE(F.TimerRunning());
  EXPECT_TRUE(F.LogLines().filter("Axis: ").size() >= 1);

  F.CmdUndo(Qt::NoModifier);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_EQ(F.MovesText(), "Moves: 0");
  EXPECT_TRUE(SameGeometry(Before, Geometry()));
}

TEST_F(MainFormTest, ShortDragsDoNothingAndSmallOnesSnapBack) {
  TMainForm& F = Start();
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  const auto Before = Geometry();
  Drag(At, QPoint(5, 0), Qt::LeftButton);  // not more than 5 pixels: no turn starts
  EXPECT_EQ(F.LogLines().filter("Axis: ").size(), 0);
  Drag(At, QPoint(40, 0), Qt::LeftButton);  // half a radian: snaps back, records nothing
  EXPECT_EQ(F.LogLines().filter("Axis: ").size(), 1);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_TRUE(SameGeometry(Before, Geometry()));
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
}

TEST_F(MainFormTest, ViewRotationsChangeTheViewButNotTheHistory) {
  struct TCase {
    const char* What;
    bool OnSticker;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Modifiers;
  } Cases[] = {
      {"right drag", true, Qt::RightButton, Qt::NoModifier},
      {"left drag from the background", false, Qt::LeftButton, Qt::NoModifier},
      {"middle drag about an axis", true, Qt::MiddleButton, Qt::NoModifier},
      {"Alt and left drag about an axis", true, Qt::LeftButton, Qt::AltModifier},
  };
  TMainForm& F = Start();
  for (const TCase& C : Cases) {
    const QPoint At = C.OnSticker ? StickerPoint() : BackgroundPoint();
    ASSERT_GE(At.x(), 0) << C.What;
    const auto Before = Geometry();
    Drag(At, QPoint(60, 20), C.Button, C.Modifiers);
    EXPECT_FALSE(SameGeometry(Before, Geometry())) << C.What;
    EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0) << C.What;
    EXPECT_TRUE(F.CurrentPuzzle->RedoStack.empty()) << C.What;
    EXPECT_EQ(F.CurrentPuzzle->TurningState, tsFree) << C.What;
    EXPECT_EQ(F.StatusText(), "Status: Solved!") << C.What;
  }
}

TEST_F(MainFormTest, ARightDragTurnsAboutTheScreenAxisAcrossIt) {
  TMainForm& F = Start();
  // A horizontal drag turns about the vertical world axis Z: heights stay.
  const auto Before = Geometry();
  Drag(BackgroundPoint(), QPoint(10, 0), Qt::RightButton);
  const auto After = Geometry();
  ASSERT_EQ(Before.size(), After.size());
  bool Moved = false;
  for (size_t i = 0; i < Before.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(Before[i].z()), static_cast<double>(After[i].z()), 1e-9);
    Moved = Moved || std::fabs(static_cast<double>(Before[i].x() - After[i].x())) > 1e-6;
  }
  EXPECT_TRUE(Moved);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
}

// A press on a sticker has the engine prepare the turns a drag from it may start: the drag's
// first frames draw no still slabs of their own and are the full drawing; a press let go at once
// leaves the picture as it was.
TEST_F(MainFormTest, APressPreparesTheDragItMayStart) {
  TMainForm& F = Start();
  auto* Engine = dynamic_cast<TBspGraphics*>(F.GraphicsEngine.get());
  ASSERT_NE(Engine, nullptr) << "the default engine is the painter engine";
  const QPoint At = StickerPoint();
  ASSERT_GE(At.x(), 0);
  F.RepaintView();
  const QImage Before = F.Bitmap().copy();
  const int Draws = Engine->StillSlabDraws();
  Mouse(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  EXPECT_GT(Engine->StillSlabDraws(), Draws) << "the press prepared no turn";
  Mouse(QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(F.Bitmap() == Before) << "a press without a drag changed the picture";

  Mouse(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  const int Prepared = Engine->StillSlabDraws();
  // The first move starts the turn, the second turns the layer.
  for (const int dx : {20, 30}) {
    Mouse(QEvent::MouseMove, At + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(F.CurrentPuzzle->IsTurning());
    EXPECT_EQ(Engine->StillSlabDraws(), Prepared) << "the drag drew the still slabs again, at " << dx;
  }
  const QImage Frame = F.Bitmap().copy();
  Engine->SetCacheStillSlabs(false);
  F.RepaintView();
  EXPECT_TRUE(F.Bitmap() == Frame) << "the drag's frame is not the full drawing";
  Engine->SetCacheStillSlabs(true);
  Mouse(QEvent::MouseButtonRelease, At + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(F.CurrentPuzzle->TurningState, tsFree);
}
