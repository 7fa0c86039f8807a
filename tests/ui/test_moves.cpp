// Moves in notation and from the keyboard: keys on the view turn the cube and, in the generic
// scheme, any puzzle; the moves panel takes a typed sequence and shows the history; keys typed
// into the panel's entry never turn anything.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "files/uLibrary.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "notation/uPuzzleNotation.h"
#include "ui/MainFormFixture.h"
#include "ui/uKeyTurning.h"
#include "ui/uMovesPanel.h"

namespace {

const QString kMegaminx = QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Other shapes/megaminx.xml");

}  // namespace

TEST_F(MainFormTest, KeysOnTheViewTurnTheDefaultCube) {
  TMainForm& F = Start();
  QApplication::setActiveWindow(&F);
  F.View()->setFocus();
  const auto Solved = Geometry();
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* History;
  } Steps[] = {
      {Qt::Key_R, Qt::NoModifier, "R"},
      {Qt::Key_U, Qt::ShiftModifier, "R U'"},
      {Qt::Key_F, Qt::AltModifier, "R U' Fw"},
      {Qt::Key_M, Qt::NoModifier, "R U' Fw M"},
      {Qt::Key_X, Qt::ShiftModifier, "R U' Fw M x'"},
      {Qt::Key_Backspace, Qt::NoModifier, "R U' Fw M"},
  };
  for (const auto& S : Steps) {
    QTest::keyClick(F.View(), S.Key, S.Modifiers);
    EXPECT_EQ(F.HistoryText(), S.History);
  }
  EXPECT_EQ(F.MovesPanel()->History(), "R U' Fw M");
  // The same moves made at once from the panel's notation, taken back, give the start again.
  ASSERT_TRUE(F.MakeMoves("M' Fw' U R'", false));
  EXPECT_TRUE(SameGeometry(Solved, Geometry()));
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
}

TEST_F(MainFormTest, TheMovesPanelMakesTypedSequencesAndKeysTypedThereTurnNothing) {
  TMainForm& F = Start();
  QApplication::setActiveWindow(&F);
  QLineEdit* Entry = F.MovesPanel()->Entry();
  Entry->setFocus();
  QTest::keyClicks(Entry, "R U");
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0) << "typing is not turning";
  EXPECT_EQ(Entry->text(), "R U");
  QTest::keyClick(Entry, Qt::Key_Return);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2);
  EXPECT_TRUE(Entry->text().isEmpty());

  // A sequence that cannot be read says where, and nothing turns.
  Entry->setText("R U Q2");
  QTest::keyClick(Entry, Qt::Key_Return);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("column 5: 'Q")) << Errors[0].toStdString();
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2);
  EXPECT_EQ(Entry->text(), "R U Q2") << "the text stays to be mended";

  // Known orders: six times the sexy move and six times R2 U2 give the start again.
  F.MovesPanel()->AtOnce()->setChecked(true);
  for (const char* Sequence : {"U' R'", "(R U R' U')6", "(R2 U2)6"}) {
    Entry->setText(Sequence);
    QTest::keyClick(Entry, Qt::Key_Return);
  }
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2 + 2 + 24 + 12);
}

TEST_F(MainFormTest, AVeryLongSequenceIsKeptWhole) {
  // The last move past 32 768 characters was cut from "U2" to "U" without a word.
  TMainForm& F = Start();
  QLineEdit* Entry = F.MovesPanel()->Entry();
  QString Long;
  for (int i = 0; i < 10922; ++i) Long += "R2 ";
  Long += "U2";
  Entry->setText(Long);
  EXPECT_EQ(Entry->text(), Long);
  Entry->clear();
  QApplication::clipboard()->setText(Long);
  Entry->paste();
  EXPECT_EQ(Entry->text(), Long);
}

TEST_F(MainFormTest, ASequenceThePuzzleRefusesPartWayIsRefusedWhole) {
  // Made at once or animated, the moves before the refused one used to stay made.
  TMainForm& F = Start({QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Special/irreversible3.xml")});
  ASSERT_TRUE(F.MakeMoves("U", false));
  ASSERT_TRUE(F.CurrentPuzzle->Undo(false));
  const auto Before = Geometry();
  for (const bool Animated : {false, true}) {
    SCOPED_TRACE(Animated ? "animated" : "at once");
    EXPECT_FALSE(F.MakeMoves("R U R'", Animated));
    EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
    EXPECT_EQ(F.CurrentPuzzle->RedoStack.size(), 1u) << "the redo history is kept";
    EXPECT_TRUE(SameGeometry(Before, Geometry()));
    EXPECT_TRUE(F.NoteText().contains("move 3 of 3 is refused by the puzzle; nothing was made"))
        << F.NoteText().toStdString();
  }
  EXPECT_TRUE(Errors.isEmpty()) << "a refusal is a note, not a box";
}

TEST_F(MainFormTest, TheGenericKeysTurnTheMegaminx) {
  TMainForm& F = Start({kMegaminx});
  ASSERT_EQ(F.CurrentPuzzle->FAxes.size(), 6u);
  QApplication::setActiveWindow(&F);
  F.View()->setFocus();
  QTest::keyClick(F.View(), Qt::Key_PageDown);  // axis 1
  EXPECT_TRUE(F.NoteText().contains("Axis 1 (+ end), layer 1")) << F.NoteText().toStdString();
  QTest::keyClick(F.View(), Qt::Key_Right);
  ASSERT_EQ(F.CurrentPuzzle->UndoCount(), 1);
  const TTurn& Turn = *F.CurrentPuzzle->UndoStack.back();
  EXPECT_EQ(Turn.AxisNo, 1);
  EXPECT_NEAR(static_cast<double>(std::fabs(Turn.Angle)), static_cast<double>(2 * kPi / 5), 1e-9);
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
  QTest::keyClick(F.View(), Qt::Key_Left);
  EXPECT_EQ(F.StatusText(), "Status: Solved!") << "one stop back";
  // The other end, then the whole puzzle, which the mouse too rotates without a recorded turn.
  QTest::keyClick(F.View(), Qt::Key_End);
  EXPECT_TRUE(F.NoteText().contains("Axis 1 (- end), layer 1")) << F.NoteText().toStdString();
  const auto Before = Geometry();
  QTest::keyClick(F.View(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2);
  EXPECT_FALSE(SameGeometry(Before, Geometry()));
  EXPECT_EQ(F.StatusText(), "Status: Solved!") << "a whole-puzzle rotation solves nothing away";
}

TEST_F(MainFormTest, TheKeyMapIsKeptInTheSettings) {
  {
    QSettings Ini(Path("Quorvex.ini"), QSettings::IniFormat);
    TKeyMap Map;
    Map.Set(QKeySequence("Q"), "R2");
    Map.Set(QKeySequence("Shift+Q"), "(R U)2");
    Map.Save(Ini);
  }
  TMainForm& F = Start();
  QApplication::setActiveWindow(&F);
  F.View()->setFocus();
  EXPECT_EQ(F.KeyMap().Entries().size(), 2);
  QTest::keyClick(F.View(), Qt::Key_Q);
  EXPECT_EQ(F.HistoryText(), "R2");
  QTest::keyClick(F.View(), Qt::Key_Q, Qt::ShiftModifier);
  EXPECT_EQ(F.HistoryText(), "R2 R U R U");
  QTest::keyClick(F.View(), Qt::Key_R);  // no longer in the map, and not a generic key
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 5);
}

// A definition is named as it is loaded, before the start view turns its axes: the names equal
// those of a fresh load of the document, and asking for them reads no file. A class that
// replaces its axes while it is set up (the K-cube) is named from a load of its own.
TEST_F(MainFormTest, ADefinitionIsNamedAtItsLoadAsAFreshLoadNamesIt) {
  TMainForm& F = Start();
  const TDefinitionLoader Load = [](const std::string& FileName) { return TLibrary::LoadPuzzleOfItsClass(FileName); };
  const struct {
    const char* Document;
    bool ReadsAgain;
  } Cases[] = {
      {"Cubes/cube3.xml", false},           {"Cubes/cube4.xml", false},
      {"Other shapes/pyraminx.xml", false}, {"Other shapes/megaminx.xml", false},
      {"Other shapes/skewb.xml", false},    {"Special/crazy332.xml", false},
      {"Special/kcube3colour.xml", false}, {"Special/kcube.xml", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Document);
    ASSERT_TRUE(F.LoadPuzzleFromFile(QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/") + C.Document));
    TFileReadLog Read;
    const TNotation& Kept = F.Notation();
    EXPECT_EQ(!Read.Files().empty(), C.ReadsAgain);
    const TNotation Fresh = NotationOf(*F.CurrentPuzzle, Load);
    EXPECT_EQ(Kept.IsCube(), Fresh.IsCube());
    ASSERT_EQ(Kept.AxisCount(), Fresh.AxisCount());
    ASSERT_EQ(Kept.Names().size(), Fresh.Names().size());
    for (size_t i = 0; i < Kept.Names().size(); ++i) {
      const TMoveName& A = Kept.Names()[i];
      const TMoveName& B = Fresh.Names()[i];
      EXPECT_TRUE(A.Text == B.Text && A.Kind == B.Kind && A.AxisNo == B.AxisNo && A.End == B.End &&
                  A.Layers == B.Layers && A.Unit == B.Unit)
          << i << ": " << A.Text << " against " << B.Text;
    }
  }
}
