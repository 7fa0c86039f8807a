// Preparing the solver in the window: Cancel and closing (as a termination signal closes) stop
// the worker within a bounded time and change nothing; a puzzle past the solver's budget gets its
// own scramble and says why. The twelve-sided prism's table of words never fills: its
// preparation runs until it is stopped.
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "ui/MainFormFixture.h"

namespace {

const char* const kEndless = "Puzzles/Prisms/prism12.xml";
constexpr int64_t kForever = int64_t{1} << 40;
// Far above the half second the worker's loops keep, for busy test machines; the preparation
// itself would run for minutes.
constexpr qint64 kBoundMs = 5000;

}  // namespace

TEST_F(MainFormTest, CancelStopsThePreparationSoonAndTheScrambleChangesNothing) {
  RandomStateScrambles = true;
  TMainForm& F = Start({Path(kEndless)});
  F.SolverBudget.MaxMs = kForever;
  const auto Before = Geometry();
  QElapsedTimer SinceCancel;
  QTimer::singleShot(300, &F, [&] {
    auto* Dialog = F.findChild<QProgressDialog*>();
    ASSERT_TRUE(Dialog) << "the preparation runs behind its dialog";
    auto* Cancel = Dialog->findChild<QPushButton*>();
    ASSERT_TRUE(Cancel);
    EXPECT_EQ(Cancel->text(), "Cancel");
    SinceCancel.start();
    Cancel->click();
  });
  F.CmdScramble(Qt::NoModifier);
  ASSERT_TRUE(SinceCancel.isValid()) << "the scramble returned before the cancel";
  EXPECT_LT(SinceCancel.elapsed(), kBoundMs);
  // Neither the random-state scramble nor the document's own one.
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_TRUE(SameGeometry(Geometry(), Before));
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_NE(F.SolveText(), "Solve: ready");
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();
}

TEST_F(MainFormTest, ClosingWhilePreparingEndsSoonAndSavesThePositionAsItWas) {
  RandomStateScrambles = true;
  TMainForm& F = Start({Path(kEndless)});
  F.SolverBudget.MaxMs = kForever;
  ASSERT_TRUE(F.MakeMoves("U", false));
  QElapsedTimer SinceClose;
  QTimer::singleShot(300, &F, [&] {
    SinceClose.start();
    // What the program does on SIGTERM.
    F.CloseWithoutQuestions();
    QApplication::closeAllWindows();
  });
  F.CmdScramble(Qt::NoModifier);
  ASSERT_TRUE(SinceClose.isValid());
  EXPECT_TRUE(WaitFor([&] { return !F.isVisible(); }, kBoundMs)) << "the close waits for the preparation";
  EXPECT_LT(SinceClose.elapsed(), kBoundMs);
  Form.reset();
  // The next start shows the state saved at the close: the turn made, not scrambled.
  TMainForm& Again = Start();
  EXPECT_EQ(Again.CurrentPuzzle->Header.Name, "Dodecagonal prism");
  EXPECT_EQ(Again.CurrentPuzzle->UndoCount(), 1);
  EXPECT_EQ(Again.StatusText(), "Status: unsolved");
}

// Past the budget the window says the puzzle is too big for the solver, scrambles it as the
// document does (a timed solve is ready), and Hint says why there is no help.
TEST_F(MainFormTest, APuzzleTooBigForTheSolverGetsItsOwnScrambleAndSaysWhy) {
  RandomStateScrambles = true;
  TMainForm& F = Start({Path(kEndless)});
  F.SolverBudget.MaxBytes = size_t{1} << 20;
  F.CmdScramble(Qt::NoModifier);
  EXPECT_EQ(F.NoteText(),
            "This puzzle is too big for the solver: its tables passed 1 MB; its own scramble is made.");
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
  EXPECT_EQ(F.SolveText(), "Solve: ready");
  F.CmdHint();
  EXPECT_EQ(F.NoteText(), "No help for this puzzle: too big for the solver: its tables passed 1 MB.");
  EXPECT_FALSE(F.CmdSolveForMe());
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();
}
