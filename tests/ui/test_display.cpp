// The splash, display options, contour mode, lighting, status-bar clicks and the capture batch.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

#include "geometry/uMatrix.h"
#include "render/uBaseGraphics.h"
#include "ui/MainFormFixture.h"
#include "ui/uOrderDialog.h"
#include "script/uScript.h"
#include "ui/uSplash.h"

namespace {

// Works the main window through menu actions, synthetic mouse events, a modal dialog and direct
// calls, then checks the display options, the picture drawn, the status bar and the files written.
// The options are static members of TGraphicsOptions and the library is a global, so changes to
// them reach beyond the window under test. A dialog's answer has to be scheduled before the
// command that opens it.
QAction* MenuAction(QWidget& Window, const QString& Text) {
  for (QAction* A : Window.findChildren<QAction*>())
    if (A->text() == Text) return A;
  return nullptr;
}

}  // namespace

TEST_F(MainFormTest, TheSplashShowsTheVersionAndEndsEmpty) {
  TSplash Splash;
  EXPECT_TRUE(Splash.Version().isEmpty());
  // Built here instead of by Start() to hand over the splash; the constructor alone must set the
  // version and leave the status empty.
  Form = std::make_unique<TMainForm>(QStringList{}, &Splash);
  EXPECT_EQ(Splash.Version(), "v" + TMainForm::GetVersionName());
  EXPECT_TRUE(Splash.Status().isEmpty());
  EXPECT_EQ(Splash.size(), QSize(480, 260));
}

TEST_F(MainFormTest, DisplayOptionsFollowCheckBoxesAndMenu) {
  TMainForm& F = Start();
  QAction* Wired = MenuAction(F, "Wired");
  ASSERT_NE(Wired, nullptr);
  Wired->trigger();
  EXPECT_TRUE(TGraphicsOptions::Wired);
  EXPECT_TRUE(Wired->isChecked());
  // Option 1 is what the "Wired" action switches. Here the change comes from a call, and the
  // menu's tick must follow it.
  F.SetDisplayOption(1, false);
  EXPECT_FALSE(TGraphicsOptions::Wired);
  EXPECT_FALSE(Wired->isChecked());

  F.SetContourMode(true);
  F.RepaintView();
  const QImage& Bitmap = F.Bitmap();
  ASSERT_FALSE(Bitmap.isNull());
  bool OnlyBlackAndWhite = true, SomeBlack = false;
  for (int y = 0; y < Bitmap.height(); y += 3)
    for (int x = 0; x < Bitmap.width(); x += 3) {
      // Masks out the alpha byte, so opaque black 0xFF000000 compares as 0 and opaque white as
      // 0xFFFFFF.
      const QRgb P = Bitmap.pixel(x, y) & 0xFFFFFF;
      OnlyBlackAndWhite = OnlyBlackAndWhite && (P == 0 || P == 0xFFFFFF);
      SomeBlack = SomeBlack || P == 0;
    }
  EXPECT_TRUE(OnlyBlackAndWhite);
  // An all-white picture would pass the check above; this one demands that something was drawn.
  EXPECT_TRUE(SomeBlack);
  F.SetContourMode(false);
}

TEST_F(MainFormTest, LightingComesFromTheNumberDialog) {
  TMainForm& F = Start();
  // CmdLighting doesn't return until the dialog is closed, so the timer is set first and fires
  // inside the dialog's own event loop, where accept() ends it.
  QTimer::singleShot(50, [] {
    TOrderDialog& Dialog = TOrderDialog::Instance();
    EXPECT_EQ(Dialog.windowTitle(), "Input lighting (0-10)");
    EXPECT_EQ(Dialog.RowLabel(0), "Lighting");
    EXPECT_FALSE(Dialog.RowVisible(1));
    Dialog.SetValue(0, 8);
    Dialog.accept();
  });
  F.CmdLighting();
  EXPECT_EQ(F.GraphicsEngine->Lighting(), 8);
}

TEST_F(MainFormTest, StatusBarClicksResetTimerAndMoves) {
  TMainForm& F = Start();
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));
  // Neither the timer nor the move count is zero before the clicks, so the zeros below must come
  // from them.
  F.CurrentPuzzle->TimerValue = 75;
  F.ShowMoves();
  F.ShowTimer();
  for (const char* Prefix : {"Timer:", "Moves:"})
    for (QLabel* Panel : F.findChildren<QLabel*>())
      if (Panel->text().startsWith(Prefix)) {
        QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(Panel, &Release);
      }
  EXPECT_EQ(F.TimerText(), "Timer: 0:00:00");
  EXPECT_EQ(F.MovesText(), "Moves: 0");
  // The click resets only the count shown: the turn can still be undone.
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
}

TEST_F(MainFormTest, TheCaptureBatchPicturesEveryFilteredPuzzle) {
  TMainForm& F = Start();
  GlobalLibrary->SetFilter("Kestra");
  const int Count = GlobalLibrary->FilteredCount();
  ASSERT_GT(Count, 0);
  // Fewer than ten pictures keep the batch short and the numbers from 0 at one digit, so the list
  // sorted by name starts with "0 - ".
  ASSERT_LT(Count, 10);
  ASSERT_TRUE(QDir(Dir.path()).mkdir("shots"));
  F.SaveCaptureBatch(Path("shots"));
  const QStringList Shots = QDir(Path("shots")).entryList({"*.bmp"}, QDir::Files, QDir::Name);
  ASSERT_EQ(Shots.size(), Count);
  EXPECT_TRUE(Shots[0].startsWith("0 - ")) << Shots[0].toStdString();
  EXPECT_FALSE(QImage(Path("shots/") + Shots[0]).isNull());
  // The shared script outlives the batch, so its interactive functions must be enabled when the
  // batch returns.
  EXPECT_TRUE(SharedScript().InteractiveFunctionsEnabled());
}
