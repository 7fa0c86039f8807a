// Help from the puzzle's model in the window: a hint names and lights the next move, Solve makes
// the way back, a timed solve helped either way is recorded as assisted, and the timer's
// scramble is a random-state one where the puzzle has a model.
#include <QImage>
#include <QStringList>

#include "analysis/uPositions.h"
#include "analysis/uPuzzleModel.h"
#include "analysis/uRandomState.h"
#include "analysis/uSolver.h"
#include "geometry/uUtils.h"
#include "records/uSolveStore.h"
#include "records/uSolveTimer.h"
#include "ui/MainFormFixture.h"

namespace {

struct THelpCase {
  const char* File;
  // A few moves away from solved, in the puzzle's notation.
  const char* Moves;
  // The hint's first move undoes the last of them: either way where the other layers of its
  // axis turning the other way do the same up to a turn of the whole puzzle.
  QStringList Hints;
};

const THelpCase kCases[] = {
    {"Puzzles/Cubes/cube3.xml", "R U F'", {"F"}},
    {"Puzzles/Other shapes/megaminx.xml", "R U", {"U'"}},
    {"Puzzles/Other shapes/pyraminx.xml", "R U L", {"L'", "3L"}},
};

}  // namespace

TEST_F(MainFormTest, HintAndSolveLeadBackToSolved) {
  for (const THelpCase& Case : kCases) {
    SCOPED_TRACE(Case.File);
    TMainForm& F = Start({Path(Case.File)});
    ASSERT_TRUE(F.MakeMoves(Case.Moves, false));
    ASSERT_EQ(F.StatusText(), "Status: unsolved");
    const int Made = F.CurrentPuzzle->UndoCount();
    const QImage Plain = F.View()->grab().toImage();

    F.CmdHint();
    // The shortest way back of a position this close is the moves undone.
    QStringList Expected;
    for (const QString& Hint : Case.Hints) Expected << QString("Hint: %1 (%2 moves to go)").arg(Hint).arg(Made);
    EXPECT_TRUE(Expected.contains(F.HintText())) << F.HintText().toStdString();
    EXPECT_EQ(F.NoteText(), F.HintText());
    ASSERT_TRUE(F.HintedLayers());
    EXPECT_EQ(F.CurrentPuzzle->UndoCount(), Made) << "a hint turns nothing";
    // The hinted layer is lit over the picture, and fades.
    EXPECT_NE(F.View()->grab().toImage(), Plain);
    ASSERT_TRUE(WaitFor([&] { return F.HintText().isEmpty(); }, 5000));
    EXPECT_EQ(F.View()->grab().toImage(), Plain);

    const int Before = F.CurrentPuzzle->UndoCount();
    ASSERT_TRUE(F.CmdSolveForMe());
    EXPECT_EQ(F.StatusText(), "Status: Solved!");
    EXPECT_EQ(F.CurrentPuzzle->UndoCount() - Before, Before) << "the shortest way back";
    F.CmdHint();
    EXPECT_EQ(F.NoteText(), "Solved already: no move needed.");
    Finish();
  }
}

TEST_F(MainFormTest, APuzzleWithoutAModelSaysWhyAndKeepsItsOwnScramble) {
  TMainForm& F = Start({Path("Puzzles/Jumbling/helicopter.xml")});
  F.SetRandomStateScrambles(true);
  F.CmdScramble(Qt::NoModifier);
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
  EXPECT_EQ(F.SolveText(), "Solve: ready");
  F.CmdHint();
  EXPECT_TRUE(F.NoteText().startsWith("No help for this puzzle: ")) << F.NoteText().toStdString();
  EXPECT_TRUE(F.HintText().isEmpty());
  EXPECT_FALSE(F.CmdSolveForMe());
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
}

// The timer's scramble draws its position from the project's seeded generator: the same seed
// gives the position the analysis draws by itself. Solving it with help is recorded as assisted.
TEST_F(MainFormTest, TheTimersScrambleIsARandomStateOneAndHelpIsRecorded) {
  RandomStateScrambles = true;
  TMainForm& F = Start({Path("Puzzles/Other shapes/pyraminx.xml")});
  EXPECT_TRUE(F.RandomStateScrambles()) << "on by default";
  TUtils::SetRandomSeed(2026);
  F.CmdScramble(Qt::NoModifier);
  EXPECT_EQ(F.SolveText(), "Solve: ready");
  ASSERT_EQ(F.StatusText(), "Status: unsolved");

  auto Fresh = TLibrary::LoadPuzzleOfItsClass(Path("Puzzles/Other shapes/pyraminx.xml").toStdString());
  ASSERT_TRUE(Fresh);
  TModelResult R = BuildModel(*Fresh);
  ASSERT_TRUE(R.Model);
  const TSolver Solver(*R.Model);
  const TStabChain Whole = WholeGroupChain(*R.Model);
  TUtils::SetRandomSeed(2026);
  const TScramble Expected = RandomScramble(Solver, Whole, TUtils::Random());
  EXPECT_EQ(ReadState(*R.Model, *F.CurrentPuzzle), Expected.State);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), static_cast<int>(Expected.Moves.size()));

  F.CmdHint();
  EXPECT_TRUE(F.HintText().startsWith("Hint: ")) << F.NoteText().toStdString();
  ASSERT_TRUE(F.CmdSolveForMe());
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_TRUE(F.NoteText().startsWith("Solved with help in ")) << F.NoteText().toStdString();
  Finish();

  TSolveStore Store(Path("solves.db").toStdString(), {5000, false, ""});
  const std::vector<TSolve> Solves = Store.Solves({}, true);
  ASSERT_EQ(Solves.size(), 1u);
  EXPECT_TRUE(Solves[0].Assisted);
  // "Solve" started before the first turn: the clock ran while its moves were animated.
  ASSERT_GE(Solves[0].Moves.size(), 2u);
  EXPECT_GT(Solves[0].Moves.back().AtMs, Solves[0].Moves.front().AtMs);
  EXPECT_GE(Solves[0].TimeMs, Solves[0].Moves.back().AtMs);

  // The choice is kept; off, the puzzle's own scramble is made.
  TMainForm& Again = Start({Path("Puzzles/Other shapes/pyraminx.xml")});
  EXPECT_TRUE(Again.RandomStateScrambles());
  Again.SetRandomStateScrambles(false);
  Finish();
  EXPECT_FALSE(Start({Path("Puzzles/Other shapes/pyraminx.xml")}).RandomStateScrambles());
}
