// Commands: scrambling, undo and redo, the animated capture, the engine switch, saving, the
// library navigation, and the stop-first rule for requests that arrive during a long run.
#include <gif_lib.h>

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include "geometry/uMatrix.h"
#include "ui/MainFormFixture.h"

namespace {

// A file that cannot be opened gives an empty array, which differs from any real digest (32
// bytes).
QByteArray Digest(const QString& FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha256);
}

// The 3x3x3 of the fixtures with a "Scramble" macro of exactly one recorded quarter turn.
void WriteCubeWithScrambleMacro(const QString& FileName) {
  // The assertions here end only this helper, not the test that called it, so a failed copy shows
  // up again when the test loads the file.
  QFile In(QUORVEX_FIXTURES_DIR "/xml/cube3.xml");
  ASSERT_TRUE(In.open(QIODevice::ReadOnly));
  QByteArray Text = In.readAll();
  // The opening tag is put back first, so the fixture's own macros stay beside the new one.
  Text.replace("<Macros>", "<Macros>\n    <Macro Name=\"Scramble\">\n      <Turn Axis=\"0\" Layer=\"0\" "
                           "Angle=\"pi/2\"/>\n    </Macro>");
  QFile Out(FileName);
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write(Text);
}

// Frames stays -1 when the file cannot be opened or decoded, so a failed read never looks like a
// real count. Delays has one entry per frame in hundredths of a second, or -1 for a frame without
// a graphics control block.
struct TGifInfo {
  int Frames = -1;
  std::vector<int> Delays;
};

TGifInfo ReadGif(const QString& FileName) {
  TGifInfo Info;
  int Error = 0;
  GifFileType* Gif = DGifOpenFileName(FileName.toLocal8Bit().constData(), &Error);
  if (!Gif) return Info;
  // The frames and their extension blocks are in memory only after the slurp, so the count and the
  // delays are read inside this branch.
  if (DGifSlurp(Gif) == GIF_OK) {
    Info.Frames = Gif->ImageCount;
    for (int i = 0; i < Gif->ImageCount; ++i) {
      GraphicsControlBlock Gcb;
      Info.Delays.push_back(DGifSavedExtensionToGCB(Gif, i, &Gcb) == GIF_OK ? Gcb.DelayTime : -1);
    }
  }
  // Closing frees everything the library allocated; Info holds plain copies and outlives it.
  DGifCloseFile(Gif, &Error);
  return Info;
}

}  // namespace

TEST_F(MainFormTest, ScrambleWithCtrlRunsAHundredScramblesAndResetsCounters) {
  WriteCubeWithScrambleMacro(Path("cube.xml"));
  TMainForm& F = Start({Path("cube.xml")});
  ASSERT_EQ(F.CurrentPuzzle->FParts.size(), 26u);
  // One turn made beforehand shows that scrambling adds to the undo history instead of clearing
  // it.
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(1, 0, kPi / 2, false));
  // A value other than zero, so that the timer text below proves a reset.
  F.CurrentPuzzle->TimerValue = 42;
  F.CmdScramble(Qt::ControlModifier);
  // The macro records one turn, so each scramble adds one undo entry: 1 + 100 = 101. The move
  // counter goes back to zero all the same.
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1 + 100);
  EXPECT_EQ(F.MovesText(), "Moves: 0");
  EXPECT_EQ(F.TimerText(), "Timer: 0:00:00");
  EXPECT_FALSE(F.TimerRunning());

  // The modifier table: Shift 10, none 1.
  F.CmdScramble(Qt::ShiftModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1 + 100 + 10);
  F.CmdScramble(Qt::NoModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1 + 100 + 10 + 1);
}

TEST_F(MainFormTest, UndoAndRedoStepsFollowTheModifiers) {
  TMainForm& F = Start();
  // Neighbouring turns are about different axes, so no turn continues or cancels the one before
  // it.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(i % 3, 0, kPi / 2, false));
  // This zeroes the counter but keeps the twelve undo entries; the ten undone next leave two.
  F.ResetMoves();
  F.CmdUndo(Qt::ShiftModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2);
  EXPECT_EQ(F.MovesText(), "Moves: 0") << "undos past the counter's reset count from there, never below zero";
  F.CmdUndo(Qt::ShiftModifier);  // fewer than ten left
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  F.CmdRedo(Qt::NoModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
  // The mark is set with one move made. Ctrl then redoes the remaining eleven, and undoing to the
  // mark must stop at one again, not at the start.
  F.CmdMark();
  F.CmdRedo(Qt::ControlModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 12);
  F.CmdUndoToMark();
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
  F.CmdReset();
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_EQ(F.MovesText(), "Moves: 0");
}

TEST_F(MainFormTest, ZoomStepsOfButtonsAndWheel) {
  TMainForm& F = Start();
  const TReal Zoom = F.GraphicsEngine->Zoom;
  F.CmdZoom(true);
  F.CmdZoom(true);
  // Zoom is compared with its starting value, so the test does not depend on the default. Two
  // button steps give 1.2 * 1.2 = 1.44; one step back gives 1.2, and a wheel notch of a tenth
  // makes that 1.32.
  EXPECT_NEAR(static_cast<double>(F.GraphicsEngine->Zoom / Zoom), 1.44, 1e-12);
  F.CmdZoom(false);
  F.ViewWheel(120);
  EXPECT_NEAR(static_cast<double>(F.GraphicsEngine->Zoom / Zoom), 1.32, 1e-12);
  F.ViewWheel(-120);
  EXPECT_NEAR(static_cast<double>(F.GraphicsEngine->Zoom / Zoom), 1.2, 1e-12);
}

TEST_F(MainFormTest, TheGifCaptureReplaysTheRedoList) {
  TMainForm& F = Start();
  F.SaveCapture(Path("still.gif"));
  // With nothing to redo, the capture is a single still frame.
  EXPECT_EQ(ReadGif(Path("still.gif")).Frames, 1);

  for (int Axis = 0; Axis < 3; ++Axis) ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(Axis, 2, kPi / 2, false));
  // Shift undoes up to ten moves, so all three turns land on the redo list, which is what the
  // capture plays.
  F.CmdUndo(Qt::ShiftModifier);
  ASSERT_EQ(F.CurrentPuzzle->RedoStack.size(), 3u);
  F.SaveCapture(Path("replay.gif"));
  const TGifInfo Gif = ReadGif(Path("replay.gif"));
  // Frame 0 is the starting position and each turn takes ten frames: 1 to 10, 11 to 20 and 21 to
  // 30. The delays checked are the first frame (1.5 s), a frame within a turn (0.04 s), the end of
  // the first turn (0.3 s) and the last frame (2 s).
  ASSERT_EQ(Gif.Frames, 1 + 3 * 10);
  EXPECT_EQ(Gif.Delays[0], 150);
  EXPECT_EQ(Gif.Delays[1], 4);
  EXPECT_EQ(Gif.Delays[10], 30);
  EXPECT_EQ(Gif.Delays[30], 200);
  // The replay really redoes the moves, so the puzzle ends in the turned position.
  EXPECT_TRUE(F.CurrentPuzzle->RedoStack.empty());
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 3);

  F.SaveCapture(Path("view.png"));
  EXPECT_FALSE(QImage(Path("view.png")).isNull());
  F.SaveCapture(Path("view.txt"));
  EXPECT_FALSE(QFile::exists(Path("view.txt")));
}

TEST_F(MainFormTest, TheEngineSwitchKeepsThePuzzle) {
  TMainForm& F = Start();
  TPuzzle* Puzzle = F.CurrentPuzzle.get();
  const QPoint At = StickerPoint();
  for (const char* Name : {"ZBuffer", "OpenGl", "BspGraphics"}) {
    F.CmdSelectEngine(Name);
    EXPECT_EQ(F.GraphicsEngineName(), Name);
    EXPECT_EQ(F.CurrentPuzzle.get(), Puzzle) << Name;
    EXPECT_EQ(F.GraphicsEngine->Puzzle(), Puzzle) << Name;
    // The new engine knows the view's size and picks the same sticker.
    F.GraphicsEngine->Select(Puzzle, At.x(), At.y());
    EXPECT_NE(TSelection::SelectedFace, nullptr) << Name;
    // The selection is static and shared by the engines; left in place, it would let the next
    // engine pass without picking anything.
    TSelection::Clear();
  }
  Drag(At, QPoint(100, 0), Qt::LeftButton);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
}

TEST_F(MainFormTest, SaveNeverRewritesADefinitionDocument) {
  QFile::copy(QUORVEX_FIXTURES_DIR "/xml/cube3.xml", Path("mine.xml"));
  const QByteArray Original = Digest(Path("mine.xml"));
  TMainForm& F = Start({Path("mine.xml")});
  ASSERT_EQ(F.CurrentPuzzle->Header.FileName, Path("mine.xml").toStdString());
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));

  NextFileName = Path("state.cub");
  F.CmdSave();
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_TRUE(Asked[0].startsWith("save:")) << Asked[0].toStdString();
  EXPECT_TRUE(Asked[0].endsWith("mine.cub")) << Asked[0].toStdString();
  EXPECT_EQ(Digest(Path("mine.xml")), Original);
  EXPECT_TRUE(QFile::exists(Path("state.cub")));
  // Saving moves the puzzle over to the new file, which is why the next save need not ask.
  EXPECT_EQ(F.CurrentPuzzle->Header.FileName, Path("state.cub").toStdString());

  // Now the puzzle's file is a state: "Save" writes it without asking.
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(1, 0, kPi / 2, false));
  const QByteArray FirstState = Digest(Path("state.cub"));
  F.CmdSave();
  EXPECT_EQ(Asked.size(), 1);
  EXPECT_NE(Digest(Path("state.cub")), FirstState);

  // A cancelled dialog writes nothing.
  NextFileName.clear();
  F.CmdSaveAs();
  EXPECT_EQ(Asked.size(), 2);
  EXPECT_EQ(F.CurrentPuzzle->Header.FileName, Path("state.cub").toStdString());
}

TEST_F(MainFormTest, NextAndPreviousWrapAroundTheFilteredLibrary) {
  TMainForm& F = Start();
  const int Count = GlobalLibrary->FilteredCount();
  // With only two puzzles, a step forward and a step back would reach the same one.
  ASSERT_GT(Count, 2);
  const int Start = GlobalLibrary->FindPuzzleInFiltered(*F.CurrentPuzzle);
  ASSERT_GE(Start, 0);
  F.CmdNextPuzzle(1);
  EXPECT_EQ(GlobalLibrary->FindPuzzleInFiltered(*F.CurrentPuzzle), (Start + 1) % Count);
  F.CmdNextPuzzle(-1);
  F.CmdNextPuzzle(-1);
  // Count is added because the remainder of a negative number is negative in C++: from index 0 of
  // 5, (0 - 1 + 5) % 5 = 4.
  EXPECT_EQ(GlobalLibrary->FindPuzzleInFiltered(*F.CurrentPuzzle), (Start - 1 + Count) % Count);
  EXPECT_EQ(F.MovesText(), "Moves: 0");
}

TEST_F(MainFormTest, ClosingDuringTheEndlessScrambleStopsItFirst) {
  TMainForm& F = Start();
  // The timer is set first because the endless scramble returns only when it has ended; the close
  // has to arrive from inside its loop.
  QTimer::singleShot(300, &F, [&F] {
    EXPECT_TRUE(F.EndlessScrambleRunning());
    F.close();
  });
  F.CmdScrambleEndless();
  // The loop has ended; the close it postponed now runs and saves the scrambled state.
  EXPECT_FALSE(F.EndlessScrambleRunning());
  EXPECT_FALSE(F.Busy());
  EXPECT_TRUE(WaitFor([&F] { return !F.isVisible(); }));
  EXPECT_TRUE(QFile::exists(Path("Saved.cub")));
  EXPECT_TRUE(QFile::exists(Path("Quorvex.ini")));
  Form.reset();

  TMainForm& Next = Start();
  EXPECT_EQ(Next.StatusText(), "Status: unsolved");
}

TEST_F(MainFormTest, OpeningDuringTheEndlessScrambleWaitsForItsEnd) {
  TMainForm& F = Start();
  QTimer::singleShot(300, &F, [&F] { F.CmdNextPuzzle(1); });
  F.CmdScrambleEndless();
  EXPECT_FALSE(F.EndlessScrambleRunning());
  // The name is read after the loop has returned. Had the next puzzle been loaded during the loop,
  // this would already be its name and the wait below would fail.
  const std::string Before = F.CurrentPuzzle->Header.Name;
  EXPECT_TRUE(WaitFor([&] { return F.CurrentPuzzle->Header.Name != Before; }));
}

TEST_F(MainFormTest, AMacroOfTheDefinitionRunsAndIsRecorded) {
  QFile::copy(QUORVEX_FIXTURES_DIR "/xml/cube3.xml", Path("mine.xml"));
  TMainForm& F = Start({Path("mine.xml")});
  EXPECT_TRUE(F.MacroTestAction()->isEnabled());
  F.ExecuteMacro("Sexy");
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 4);
  EXPECT_EQ(F.MovesText(), "Moves: 4");
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
  EXPECT_FALSE(F.Busy());
}

TEST_F(MainFormTest, ClosingDuringTheSnapAnimationWaitsForItsEnd) {
  TMainForm& F = Start();
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));
  // A quarter turn at that speed takes about 1.57 / 5 = 0.31 s, so a close after 20 ms falls
  // within the animation.
  QTimer::singleShot(20, &F, [&F] { F.close(); });
  F.CmdUndo(Qt::NoModifier);  // a quarter turn animated at 5 radians per second
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_TRUE(WaitFor([&F] { return !F.isVisible(); }));
  EXPECT_TRUE(QFile::exists(Path("Saved.cub")));
}

TEST_F(MainFormTest, OpenDropAndRandomLoadPuzzles) {
  QFile::copy(QUORVEX_FIXTURES_DIR "/xml/cube3.xml", Path("mine.xml"));
  TMainForm& F = Start();
  NextFileName = Path("mine.xml");
  F.CmdOpen();
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_TRUE(Asked[0].startsWith("open:"));
  EXPECT_EQ(F.CurrentPuzzle->Header.FileName, Path("mine.xml").toStdString());
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), 26u);

  // The first dropped file that loads wins; the ones after it are not tried.
  F.LoadDefaultPuzzle();
  // The missing file is passed over without an error message, as the empty list below shows.
  F.DropFiles({Path("missing.cub"), Path("mine.xml"), Path("Puzzles/Cubes/cube2.xml")});
  EXPECT_EQ(F.CurrentPuzzle->Header.FileName, Path("mine.xml").toStdString());
  EXPECT_TRUE(Errors.isEmpty());

  F.CmdRandomPuzzle();
  EXPECT_GE(GlobalLibrary->FindPuzzleInFiltered(*F.CurrentPuzzle), 0);
  EXPECT_EQ(F.windowTitle(), "Quorvex - " + QString::fromStdString(F.CurrentPuzzle->Header.Name));
}
