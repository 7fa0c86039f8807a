// The solve timer in the window: a program scramble arms it, the first turn starts it, the
// solved rule stops it, and the solve is in the records after a restart; positions the player
// made are not timed.
#include <QRegularExpression>
#include <QSettings>

#include "records/uSolveStore.h"
#include "records/uSolveTimer.h"
#include "ui/MainFormFixture.h"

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
  // The way back: a few turns, then every scramble turn undone (undos count as moves).
  ASSERT_TRUE(F.MakeMoves("R", false));
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Running);
  F.CmdUndo(Qt::NoModifier);
  while (F.CurrentPuzzle->UndoCount() > 0 && F.StatusText() != "Status: Solved!") F.CmdUndo(Qt::AltModifier);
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
