// The solve statistics window (figures, plot, table, sessions, penalties, CSV) and the replay
// of a recorded solve (seek, play, step, a span as an animated GIF), on the real main window.
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTableView>

#include "notation/uNotationPrinter.h"
#include "notation/uNotationTurns.h"
#include "records/uSolveCsv.h"
#include "records/uSolveStore.h"
#include "records/uSolveTimer.h"
#include "ui/MainFormFixture.h"
#include "ui/uReplayPanel.h"
#include "ui/uStatsForm.h"

namespace {

const char* const kCube = "Kestra's cube 3x3x3";

TSolve MakeSolve(const std::string& Puzzle, int64_t TimeMs, TPenalty Penalty = TPenalty::None) {
  TSolve S;
  S.Puzzle = Puzzle;
  S.PuzzleFile = "Puzzles/Cubes/cube3.xml";
  S.Scramble = "R U F";
  S.Moves = {{"F'", 400}, {"U'", 900}, {"R'", 1500}};
  S.TimeMs = TimeMs;
  S.Penalty = Penalty;
  S.MoveCount = 3;
  return S;
}

class StatsTest : public MainFormTest {
 protected:
  // The window's own statistics window, with its questions answered by the test.
  TStatsForm& Stats() {
    Form->ShowStatistics();
    TStatsForm& S = *Form->StatsForm();
    S.ShowProblem = [this](const QString& Message) { Problems << Message; };
    S.Confirm = [this](const QString&) { return ConfirmAnswer; };
    return S;
  }
  void AddSolves(const std::vector<TSolve>& Solves) {
    TSolveStore Store(Path("solves.db").toStdString());
    for (TSolve S : Solves) ASSERT_TRUE(Store.AddSolve(S));
  }
  QStringList Problems;
  bool ConfirmAnswer = true;
};

}  // namespace

TEST_F(StatsTest, TheWindowShowsTheFiguresOfThePuzzleAndSession) {
  AddSolves({MakeSolve(kCube, 10000), MakeSolve(kCube, 12000), MakeSolve(kCube, 14000), MakeSolve(kCube, 11000),
             MakeSolve(kCube, 9000), MakeSolve(kCube, 13000), MakeSolve("Other puzzle", 5000, TPenalty::Dnf)});
  TMainForm& F = Start();
  ASSERT_EQ(F.CurrentPuzzle->Header.Name, kCube);
  TStatsForm& S = Stats();
  EXPECT_EQ(S.Puzzle().toStdString(), kCube);
  EXPECT_EQ(S.SolvesModel()->rowCount(), 6);
  EXPECT_EQ(S.Plot()->Data().size(), 6u);
  struct TFigure {
    const char* Row;
    int Column;
    const char* Text;
  };
  // ao5 of 12 14 11 9 13 drops 9 and 14; the first five (10 12 14 11 9) average 11.00.
  for (const TFigure& Want : std::vector<TFigure>{{"Solves", 0, "6"},
                                                  {"Best", 1, "9.00"},
                                                  {"Worst", 1, "14.00"},
                                                  {"Mean", 0, "11.50"},
                                                  {"ao5", 0, "12.00"},
                                                  {"ao5", 1, "11.00"},
                                                  {"ao12", 0, ""}})
    EXPECT_EQ(S.Figure(Want.Row, Want.Column), Want.Text) << Want.Row << " " << Want.Column;
  EXPECT_TRUE(S.Plot()->Data().back().Ao5.has_value());

  // A DNF given in the table makes the worst a DNF and moves the averages.
  ASSERT_TRUE(S.SetPenalty({2}, TPenalty::Dnf));
  EXPECT_EQ(S.Figure("Worst", 1), "DNF");
  EXPECT_EQ(S.Figure("Solves", 0), "6 (1 DNF)");
  EXPECT_EQ(S.SolvesModel()->data(S.SolvesModel()->index(2, TSolvesModel::ColTime), Qt::DisplayRole).toString(), "DNF");
  ASSERT_TRUE(S.SetPenalty({0}, TPenalty::PlusTwo));
  EXPECT_EQ(S.SolvesModel()->data(S.SolvesModel()->index(0, TSolvesModel::ColTime), Qt::DisplayRole).toString(), "12.00+");

  // All puzzles of the session; deleting asks first.
  S.SetPuzzle(QString());
  EXPECT_EQ(S.SolvesModel()->rowCount(), 7);
  ConfirmAnswer = false;
  EXPECT_FALSE(S.DeleteSolves({6}));
  EXPECT_EQ(S.SolvesModel()->rowCount(), 7);
  ConfirmAnswer = true;
  ASSERT_TRUE(S.DeleteSolves({6}));
  EXPECT_EQ(S.SolvesModel()->rowCount(), 6);
  EXPECT_TRUE(Problems.isEmpty()) << Problems.join("\n").toStdString();
}

TEST_F(StatsTest, SessionsAreMadeRenamedSwitchedAndDeleted) {
  AddSolves({MakeSolve(kCube, 10000), MakeSolve(kCube, 11000)});
  Start();
  TStatsForm& S = Stats();
  ASSERT_TRUE(S.NewSession("Evening"));
  EXPECT_EQ(S.SessionBox()->currentText(), "Evening");
  EXPECT_EQ(S.SolvesModel()->rowCount(), 0);
  EXPECT_EQ(S.Figure("Solves", 0), "0");

  // A name already taken is refused with the store's message; nothing changes.
  EXPECT_FALSE(S.RenameSession("Default"));
  ASSERT_EQ(Problems.size(), 1);
  EXPECT_EQ(S.SessionBox()->currentText(), "Evening");
  ASSERT_TRUE(S.RenameSession("Late"));
  EXPECT_EQ(S.SessionBox()->count(), 2);
  EXPECT_NE(S.SessionBox()->findText("Late"), -1);

  ASSERT_TRUE(S.SwitchSession("Default"));
  EXPECT_EQ(S.SolvesModel()->rowCount(), 2);
  ConfirmAnswer = false;
  EXPECT_FALSE(S.DeleteSession());
  EXPECT_EQ(S.SolvesModel()->rowCount(), 2);
  ConfirmAnswer = true;
  ASSERT_TRUE(S.DeleteSession());
  EXPECT_EQ(S.SessionBox()->count(), 1);
  EXPECT_EQ(S.SessionBox()->currentText(), "Late");
  EXPECT_EQ(S.SolvesModel()->rowCount(), 0);
}

TEST_F(StatsTest, ASessionGoesToCsvAndComesBack) {
  AddSolves({MakeSolve(kCube, 10000), MakeSolve(kCube, 11000, TPenalty::PlusTwo), MakeSolve("Other", 7000)});
  Start();
  TStatsForm& S = Stats();
  const QString Csv = Path("session.csv");
  ASSERT_TRUE(S.ExportCsv(Csv));
  QFile File(Csv);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QList<QByteArray> Lines = File.readAll().split('\n');
  EXPECT_EQ(Lines.value(0).trimmed(), kSolvesCsvHeader);
  EXPECT_EQ(Lines.count(QByteArray()), 1);  // the last line's end only
  EXPECT_EQ(Lines.size(), 5);

  // The rows name their session: deleted and imported, the session is whole again.
  ASSERT_TRUE(S.DeleteSession());
  S.SetPuzzle(QString());
  EXPECT_EQ(S.SolvesModel()->rowCount(), 0);
  ASSERT_TRUE(S.ImportCsv(Csv));
  EXPECT_EQ(S.SolvesModel()->rowCount(), 3);
  EXPECT_EQ(S.SolvesModel()->Solves()[1].Penalty, TPenalty::PlusTwo);
  // The same file again adds nothing and says so, in the window's note (no box for that).
  ASSERT_TRUE(S.ImportCsv(Csv));
  EXPECT_EQ(S.SolvesModel()->rowCount(), 3);
  EXPECT_TRUE(Problems.isEmpty()) << Problems.join("\n").toStdString();
  EXPECT_EQ(S.NoteText(), Csv + ": 0 solves added, 3 already recorded and skipped.");

  // A damaged file is refused whole, with its name and line.
  QFile Bad(Path("bad.csv"));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write(QByteArray(kSolvesCsvHeader) + "\n2024-05-01T12:00:00Z,X,,123,,5,R,R'\n2024-05-01T12:00:01Z,X,,abc,,5,R,R'\n");
  Bad.close();
  EXPECT_FALSE(S.ImportCsv(Path("bad.csv")));
  ASSERT_EQ(Problems.size(), 1);
  EXPECT_TRUE(Problems[0].contains("bad.csv:3")) << Problems[0].toStdString();
  EXPECT_EQ(S.SolvesModel()->rowCount(), 3);
  EXPECT_FALSE(S.ImportCsv(Path("missing.csv")));
  EXPECT_TRUE(Problems.last().contains("missing.csv")) << Problems.last().toStdString();
}

// The export says what it wrote and what it left out; an import shows its progress, and Cancel
// (or a bad row far into the file) adds nothing.
TEST_F(StatsTest, ExportTellsWhatItLeftOutAndImportCanBeCancelled) {
  TSolve Assisted = MakeSolve(kCube, 4000);
  Assisted.Assisted = true;
  AddSolves({MakeSolve(kCube, 10000), Assisted});
  Start();
  TStatsForm& S = Stats();
  const QString Csv = Path("session.csv");
  ASSERT_TRUE(S.ExportCsv(Csv));
  EXPECT_EQ(S.NoteText(), "1 solve written to " + Csv +
                              "; 1 assisted solve left out (made with the program's help: the CSV is the record of "
                              "timed solves).")
      << S.NoteText().toStdString();

  QFile Big(Path("big.csv"));
  ASSERT_TRUE(Big.open(QIODevice::WriteOnly));
  Big.write(QByteArray(kSolvesCsvHeader) + "\n");
  for (int i = 0; i < 3000; ++i)
    Big.write(QString("2024-05-01T12:00:00Z,Big,Imported,%1,,5,R,R'\n").arg(1000 + i).toUtf8());
  Big.close();
  int Batches = 0;
  S.OnImportBatch = [&] {
    auto* Progress = S.findChild<QProgressDialog*>("ImportProgress");
    ASSERT_NE(Progress, nullptr);
    if (++Batches == 2) Progress->cancel();
  };
  EXPECT_FALSE(S.ImportCsv(Path("big.csv")));
  EXPECT_EQ(Batches, 2);
  EXPECT_TRUE(S.NoteText().contains("cancelled; nothing was added")) << S.NoteText().toStdString();
  EXPECT_TRUE(Problems.isEmpty());
  S.OnImportBatch = nullptr;
  TSolveStore Check(Path("solves.db").toStdString());
  EXPECT_EQ(Check.Solves({"Big", ""}).size(), 0u);
  ASSERT_TRUE(S.ImportCsv(Path("big.csv")));
  EXPECT_EQ(Check.Solves({"Big", ""}).size(), 3000u);
}

TEST_F(StatsTest, ASolveMadeInTheWindowAppearsAtOnceAndAfterARestart) {
  TMainForm& F = Start();
  TStatsForm& S = Stats();
  EXPECT_EQ(S.SolvesModel()->rowCount(), 0);
  F.CmdScramble(Qt::NoModifier);
  // Solved by turning every scramble turn back (undoing them would undo the scramble: no solve).
  QStringList WayBack;
  for (int i = F.CurrentPuzzle->UndoCount() - 1; i >= 0; --i) {
    const TTurn& Turn = *F.CurrentPuzzle->UndoStack[static_cast<size_t>(i)];
    const auto Move = MoveFromTurn(F.Notation(), *F.CurrentPuzzle, Turn.AxisNo, Turn.Layers, -Turn.Angle);
    ASSERT_TRUE(Move);
    WayBack << QString::fromStdString(PrintMove(F.Notation(), *Move));
  }
  ASSERT_TRUE(F.MakeMoves(WayBack.join(' '), false));
  ASSERT_EQ(F.SolveTimer()->State(), TTimerState::Solved);
  EXPECT_EQ(S.SolvesModel()->rowCount(), 1);
  Finish();

  Start();
  EXPECT_EQ(Stats().SolvesModel()->rowCount(), 1);
  EXPECT_EQ(Stats().Figure("Solves", 0), "1");
}

TEST_F(StatsTest, ARecordedSolveReplaysStepByStepAndPlays) {
  AddSolves({MakeSolve(kCube, 1500)});
  TMainForm& F = Start();
  const auto Solved = Geometry();
  ASSERT_TRUE(F.MakeMoves("R U F", false));
  const auto Scrambled = Geometry();
  ASSERT_TRUE(F.MakeMoves("F' U'", false));
  const auto TwoMoves = Geometry();

  TStatsForm& S = Stats();
  S.SolvesView()->selectRow(0);
  // The Replay button reads the solve's moves from the records.
  for (QPushButton* Button : S.findChildren<QPushButton*>())
    if (Button->text() == "Replay") Button->click();
  ASSERT_EQ(F.ReplayPosition(), 0);
  EXPECT_TRUE(F.ReplayPanel()->isVisible());
  EXPECT_TRUE(SameGeometry(Scrambled, Geometry()));
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Idle);

  ASSERT_TRUE(F.ReplaySeek(2, false));
  EXPECT_TRUE(SameGeometry(TwoMoves, Geometry()));
  EXPECT_EQ(F.ReplayPanel()->Slider()->value(), 2);
  ASSERT_TRUE(F.ReplaySeek(3, false));
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  ASSERT_TRUE(F.ReplaySeek(0, false));
  EXPECT_TRUE(SameGeometry(Scrambled, Geometry()));
  // The slider seeks as well.
  F.ReplayPanel()->Slider()->setValue(2);
  EXPECT_EQ(F.ReplayPosition(), 2);
  EXPECT_TRUE(SameGeometry(TwoMoves, Geometry()));

  // Playing from the start, animated, to the end; never timed, never recorded.
  F.ReplayPanel()->SpeedBox()->setCurrentIndex(F.ReplayPanel()->SpeedBox()->findText("10 moves a second"));
  ASSERT_TRUE(F.ReplaySeek(0, false));
  F.ReplayPlayPause();
  EXPECT_TRUE(F.ReplayPlaying());
  ASSERT_TRUE(WaitFor([&] { return !F.ReplayPlaying(); }, 20000));
  EXPECT_EQ(F.ReplayPosition(), 3);
  EXPECT_TRUE(SameGeometry(Solved, Geometry()));
  EXPECT_EQ(F.SolveTimer()->State(), TTimerState::Idle);
  EXPECT_EQ(S.SolvesModel()->rowCount(), 1);

  // A turn by hand ends the replay at its next step.
  ASSERT_TRUE(F.MakeMoves("R", false));
  EXPECT_FALSE(F.ReplaySeek(1, false));
  EXPECT_EQ(F.ReplayPosition(), -1);
  EXPECT_TRUE(F.NoteText().contains("changed by hand")) << F.NoteText().toStdString();
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();
}

TEST_F(StatsTest, ASpanOfAReplayIsWrittenAsAnAnimatedGif) {
  TMainForm& F = Start();
  // Every frame is a picture of the view: a small view keeps the test quick.
  F.resize(320, 260);
  QCoreApplication::processEvents();
  TSolve Solve = MakeSolve(kCube, 1500);
  ASSERT_TRUE(F.StartReplay(Solve));
  ASSERT_TRUE(F.ReplayExportGif(1, 3, Path("span.gif")));
  EXPECT_EQ(F.ReplayPosition(), 3);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  ASSERT_TRUE(F.ReplayExportGif(0, 1, Path("one.gif"))) << Errors.join("\n").toStdString() << F.NoteText().toStdString();
  EXPECT_EQ(F.ReplayPosition(), 1);
  QImageReader Two(Path("span.gif")), One(Path("one.gif"));
  EXPECT_EQ(Two.format(), "gif");
  // The still start and each move's frames: two moves make more frames than one.
  EXPECT_GT(One.imageCount(), 2);
  EXPECT_GT(Two.imageCount(), One.imageCount());
  // The replay goes on from where the export left it.
  ASSERT_TRUE(F.ReplaySeek(3, false));
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  // An empty span is refused.
  EXPECT_FALSE(F.ReplayExportGif(2, 2, Path("none.gif")));
  EXPECT_FALSE(QFile::exists(Path("none.gif")));
  EXPECT_EQ(Errors.size(), 1);
}

TEST_F(StatsTest, ASolveWhosePuzzleIsGoneOrWhoseScrambleDoesNotFitIsNotReplayed) {
  TMainForm& F = Start();
  const auto Before = Geometry();
  TSolve Gone = MakeSolve("Lost puzzle", 1000);
  Gone.PuzzleFile = "Puzzles/nowhere.xml";
  EXPECT_FALSE(F.StartReplay(Gone));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("nowhere.xml")) << Errors[0].toStdString();
  EXPECT_EQ(F.ReplayPosition(), -1);
  EXPECT_TRUE(SameGeometry(Before, Geometry()));

  TSolve Unreadable = MakeSolve(kCube, 1000);
  Unreadable.Scramble = "(25 turns)";
  EXPECT_FALSE(F.StartReplay(Unreadable));
  EXPECT_EQ(F.ReplayPosition(), -1);
}
