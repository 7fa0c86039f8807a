// The solve timer in the window: a program scramble arms it, the first turn starts it, the
// solved rule stops it, and the solve is in the records after a restart; positions the player
// made are not timed.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "geometry/uUtils.h"
#include "notation/uNotationPrinter.h"
#include "notation/uNotationTurns.h"
#include "records/uSolveStore.h"
#include "records/uSolveTimer.h"
#include "ui/MainFormFixture.h"
#include "ui/uMovesPanel.h"

namespace {

const QString kCuboid122 = QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Cuboids/cuboid122.xml");

// The turns of the undo history from From on, taken back in the puzzle's notation: the way back
// to the position before them, as a player would type it.
QString WayBackText(TMainForm& F, int From) {
  QStringList Moves;
  for (int i = F.CurrentPuzzle->UndoCount() - 1; i >= From; --i) {
    const TTurn& Turn = *F.CurrentPuzzle->UndoStack[static_cast<size_t>(i)];
    const auto Move = MoveFromTurn(F.Notation(), *F.CurrentPuzzle, Turn.AxisNo, Turn.Layers, -Turn.Angle);
    if (!Move) return QString();
    Moves << QString::fromStdString(PrintMove(F.Notation(), *Move));
  }
  return Moves.join(' ');
}

std::vector<TSolve> Recorded(const QString& Database) {
  TSolveStore Store(Database.toStdString(), {5000, false, ""});
  return Store.Solves({}, true);
}

}  // namespace

TEST_F(MainFormTest, AScrambledSolveIsTimedAndRecorded) {
  TMainForm& F = Start();
  EXPECT_EQ(F.SolveText(), "Solve: -");
  // Turns on a position the program did not scramble are not timed.
  ASSERT_TRUE(F.MakeMoves("R U", false));
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Idle);
  ASSERT_TRUE(F.MakeMoves("U' R'", false));

  F.CmdScramble(Qt::NoModifier);
  EXPECT_EQ(F.SolveText(), "Solve: ready");
  const int Scramble = F.CurrentPuzzle->UndoCount();
  ASSERT_GT(Scramble, 0);
  // The way back: a turn undone (undos count as moves), then every scramble turn turned back.
  ASSERT_TRUE(F.MakeMoves("R", false));
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Running);
  F.CmdUndo(Qt::NoModifier);
  const QString WayBack = WayBackText(F, 0);
  ASSERT_FALSE(WayBack.isEmpty());
  ASSERT_TRUE(F.MakeMoves(WayBack, false));
  ASSERT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Solved);
  EXPECT_TRUE(QRegularExpression("^Solve: \\d+\\.\\d\\d$").match(F.SolveText()).hasMatch()) << F.SolveText().toStdString();
  EXPECT_TRUE(F.NoteText().startsWith("Solved in ")) << F.NoteText().toStdString();
  Finish();

  Start();
  TSolveStore Store(Path("solves.db").toStdString(), {5000, false, ""});
  const std::vector<TSolve> Solves = Store.Solves({}, true);
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_EQ(Solves[0].Puzzle, "Kestra's cube 3x3x3");
  EXPECT_GE(Solves[0].MoveCount, 2);
  EXPECT_FALSE(Solves[0].Scramble.empty());
  EXPECT_FALSE(Solves[0].DefinitionHash.empty());
  ASSERT_FALSE(Solves[0].Moves.empty());
  EXPECT_EQ(Solves[0].Moves.front().Text, "R");
}

TEST_F(MainFormTest, ASlipAsksFirstAndARunningSolveIsNeverDropped) {
  TMainForm& F = Start();
  F.CmdScramble(Qt::NoModifier);
  ASSERT_TRUE(F.MakeMoves("R", false));
  ASSERT_EQ(F.SolveTimer()->State(), TTimerState::Running);
  const auto Turned = Geometry();

  // The answer "Keep solving": nothing happens, on every path that would end the solve.
  GiveUpSolves = false;
  F.CmdReset();
  F.CmdScramble(Qt::NoModifier);
  F.CmdNextPuzzle(1);
  F.close();
  EXPECT_EQ(Questions.size(), 4);
  EXPECT_TRUE(Questions[0].contains("reset the puzzle")) << Questions[0].toStdString();
  EXPECT_TRUE(F.isVisible());
  EXPECT_TRUE(SameGeometry(Turned, Geometry()));
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Running);

  // "Give up": the solve is recorded as a DNF and the reset goes on.
  GiveUpSolves = true;
  F.CmdReset();
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_TRUE(F.NoteText().contains("DNF")) << F.NoteText().toStdString();
  TSolveStore Store(Path("solves.db").toStdString(), {5000, false, ""});
  const std::vector<TSolve> Solves = Store.Solves();
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_EQ(Solves[0].Penalty, TPenalty::Dnf);
}

TEST_F(MainFormTest, InspectionIsAChoiceKeptInTheSettings) {
  {
    QSettings Ini(Path("Quorvex.ini"), QSettings::IniFormat);
    Ini.setValue("Solves/Inspection", true);
  }
  TMainForm& F = Start();
  EXPECT_TRUE(F.SolveTimer()->Inspection());
  F.CmdScramble(Qt::NoModifier);
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Inspecting);
  EXPECT_TRUE(F.SolveText().startsWith("Inspect: 1")) << F.SolveText().toStdString();
  ASSERT_TRUE(F.MakeMoves("R", false));
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Running);
}

// Moves the player did not turn (typed into the moves panel, made by "Solve") make the solve
// assisted; each move is timed as it lands, animated or not, and no recorded time is 0.
TEST_F(MainFormTest, MovesFromThePanelAssistTheSolveAndAreTimedEachAsItLands) {
  TMainForm& F = Start({kCuboid122});
  QApplication::setActiveWindow(&F);
  F.MovesPanel()->show();
  QLineEdit* Entry = F.MovesPanel()->Entry();
  TUtils::SetRandomSeed(11);
  for (const bool AtOnce : {false, true}) {
    SCOPED_TRACE(AtOnce ? "at once" : "animated");
    for (int i = 0; i < 20 && F.StatusText() != "Status: unsolved"; ++i) F.CmdScramble(Qt::NoModifier);
    ASSERT_EQ(F.StatusText(), "Status: unsolved");
    ASSERT_EQ(F.SolveText(), "Solve: ready");
    const QString WayBack = WayBackText(F, 0);
    ASSERT_FALSE(WayBack.isEmpty());
    F.MovesPanel()->AtOnce()->setChecked(AtOnce);
    Entry->setText(WayBack);
    QTest::keyClick(Entry, Qt::Key_Return);
    ASSERT_EQ(F.StatusText(), "Status: Solved!");
    EXPECT_TRUE(F.NoteText().startsWith("Solved with help in ")) << F.NoteText().toStdString();
  }
  Finish();
  const std::vector<TSolve> Solves = Recorded(Path("solves.db"));
  ASSERT_EQ(Solves.size(), 2u);
  for (const TSolve& Solve : Solves) {
    EXPECT_TRUE(Solve.Assisted);
    EXPECT_GE(Solve.TimeMs, 1);
    ASSERT_FALSE(Solve.Moves.empty());
    EXPECT_LE(Solve.Moves.back().AtMs, Solve.TimeMs);
  }
  // Animated, the moves took their time one after the other (records list the oldest first).
  const TSolve& Animated = Solves[0];
  ASSERT_GE(Animated.Moves.size(), 2u);
  EXPECT_GT(Animated.Moves.front().AtMs, 0) << "the clock ran from the first move's start";
  for (size_t i = 1; i < Animated.Moves.size(); ++i) EXPECT_GT(Animated.Moves[i].AtMs, Animated.Moves[i - 1].AtMs);
  EXPECT_GE(Animated.TimeMs, Animated.Moves.back().AtMs);
}

// Past 17 s of inspection the solve is a DNF; finished with help, the note says both, not that
// the solve was given up.
TEST_F(MainFormTest, ADnfOfTheInspectionFinishedWithHelpSaysWhatHappened) {
  {
    QSettings Ini(Path("Quorvex.ini"), QSettings::IniFormat);
    Ini.setValue("Solves/Inspection", true);
  }
  TMainForm& F = Start();
  int64_t Now = 1000000;
  F.UseSolveClock([&Now] { return Now; });
  F.CmdScramble(Qt::NoModifier);
  ASSERT_EQ(F.StatusText(), "Status: unsolved");
  ASSERT_EQ(F.SolveTimer()->State(), TTimerState::Inspecting);
  Now += kInspectionDnfMs + 1000;
  ASSERT_TRUE(F.MakeMoves(WayBackText(F, 0), false, true));
  ASSERT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_TRUE(F.NoteText().startsWith("Solved with help in ")) << F.NoteText().toStdString();
  EXPECT_TRUE(F.NoteText().contains("a DNF: the inspection ran past 17 s")) << F.NoteText().toStdString();
  EXPECT_FALSE(F.NoteText().contains("given up")) << F.NoteText().toStdString();
  Finish();
  const std::vector<TSolve> Solves = Recorded(Path("solves.db"));
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_EQ(Solves[0].Penalty, TPenalty::Dnf);
  EXPECT_TRUE(Solves[0].Assisted);
  EXPECT_EQ(Solves[0].TimeMs, 1) << "made at once, within the clock's millisecond";
}

// Undoing into the scramble takes the scramble back: a solve under way ends as given up, one not
// begun is none; the move counter stops at zero.
TEST_F(MainFormTest, UndoingTheScrambleIsNoSolveAndTheCounterNeverGoesBelowZero) {
  TMainForm& F = Start();
  const struct {
    bool Begun;
    const char* Note;
  } Cases[] = {{true, "Solve given up (the scramble was undone)"}, {false, "The scramble was undone"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Begun ? "begun" : "not begun");
    F.CmdScramble(Qt::NoModifier);
    const int Scrambled = F.CurrentPuzzle->UndoCount();
    ASSERT_GT(Scrambled, 3);
    if (C.Begun) ASSERT_TRUE(F.MakeMoves("R U", false));
    F.CmdUndo(Qt::ControlModifier);  // a hundred undos: the solve's moves and the scramble
    EXPECT_LT(F.CurrentPuzzle->UndoCount(), Scrambled);
    EXPECT_EQ(F.MovesText(), "Moves: 0");
    EXPECT_EQ(F.SolveTimer()->State(), C.Begun ? TTimerState::Solved : TTimerState::Idle);
    EXPECT_TRUE(F.NoteText().startsWith(C.Note)) << F.NoteText().toStdString();
    EXPECT_FALSE(F.NoteText().contains("Solved in")) << F.NoteText().toStdString();
    // Turned again, the counter counts from there.
    ASSERT_TRUE(F.MakeMoves("F", false));
    EXPECT_EQ(F.MovesText(), "Moves: 1");
  }
  Finish();
  const std::vector<TSolve> Solves = Recorded(Path("solves.db"));
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_EQ(Solves[0].Penalty, TPenalty::Dnf);
  EXPECT_GE(Solves[0].TimeMs, 1);
  EXPECT_EQ(Solves[0].MoveCount, 4) << "R U and their two undos; not the scramble's turns";
}

// A state opened is shown with its time standing; the play timer runs from the first move.
TEST_F(MainFormTest, TheTimerOfAnOpenedStateStartsOnAMoveNotAtOnce) {
  TMainForm& F = Start();
  ASSERT_TRUE(F.MakeMoves("R U", false));
  EXPECT_TRUE(F.TimerRunning());
  F.SavePuzzleToFile(Path("turned.cub"));
  Finish();

  TMainForm& Again = Start({Path("turned.cub")});
  ASSERT_EQ(Again.StatusText(), "Status: unsolved");
  QTest::qWait(50);
  EXPECT_FALSE(Again.TimerRunning()) << "nothing was turned yet";
  ASSERT_TRUE(Again.MakeMoves("F", false));
  EXPECT_TRUE(Again.TimerRunning());
}

// A long sequence made at once shows its progress and can be cancelled; the moves made before the
// cancel stay made, and the counter, the history and the note agree with the puzzle.
TEST_F(MainFormTest, ALongBatchShowsItsProgressAndCancelStopsIt) {
  TMainForm& F = Start();
  F.BatchProgressDelayMs = 0;
  bool Seen = false;
  QTimer Canceller;
  QObject::connect(&Canceller, &QTimer::timeout, [&] {
    for (QWidget* W : QApplication::topLevelWidgets())
      if (auto* Progress = qobject_cast<QProgressDialog*>(W); Progress && Progress->isVisible()) {
        Seen = true;
        Progress->cancel();
      }
  });
  Canceller.start(0);
  EXPECT_FALSE(F.MakeMoves("((R U F)300)100", false));
  Canceller.stop();
  EXPECT_TRUE(Seen) << "the progress was shown and the window took events meanwhile; " << F.NoteText().toStdString()
                    << Errors.join("\n").toStdString();
  const int Made = F.CurrentPuzzle->UndoCount();
  EXPECT_GT(Made, 0);
  EXPECT_LT(Made, 90000);
  EXPECT_EQ(F.MovesText(), QString("Moves: %1").arg(Made));
  EXPECT_TRUE(F.NoteText().contains(QString("Moves: %1 of 90000 made; cancelled").arg(Made))) << F.NoteText().toStdString();
  EXPECT_FALSE(F.Busy());
  // Nothing is left half made: the window takes the next sequence as ever.
  ASSERT_TRUE(F.MakeMoves("R", false));
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), Made + 1);
}
