// The macro window: the list of the puzzle's macros, a typed macro string run by "Exec", the
// selected row's macro run by Enter, double-click and "Execute", Escape, a puzzle without
// macros, and the placement and column widths kept in the settings.
#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include "ui/MainFormFixture.h"
#include "ui/uMacroForm.h"

namespace {

// Column 0 holds the running number; 1 to 3 hold name, description and sequence. Rows are looked
// up by name, so a test does not depend on the order of the macros.
constexpr int kNameColumn = 1;

// Both events go straight to Target through sendEvent, so they are fully handled when this
// returns. Text is what a line edit inserts; keys such as Return and Escape are sent without it.
void SendKey(QWidget* Target, int Key, const QString& Text = QString()) {
  QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QCoreApplication::sendEvent(Target, &Press);
  QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
  QCoreApplication::sendEvent(Target, &Release);
}

// Selecting everything first makes the first character replace the old text. Qt's letter keys have
// the codes of the capitals, so 'e' is sent as key 'E' with the text "e": the case travels in the
// text alone, without Shift.
void Type(QLineEdit* Edit, const QString& Text) {
  Edit->setFocus();
  Edit->selectAll();
  for (const QChar C : Text) SendKey(Edit, C.toUpper().unicode(), QString(C));
}

}  // namespace

class MacroFormTest : public MainFormTest {
 protected:
  // Called again each time a test needs the window back after a run has closed it. The pending
  // events are handled here so that the rows are laid out before a click position is computed.
  TMacroForm& Macros() {
    Form->ShowMacroWindow();
    QCoreApplication::processEvents();
    TMacroForm* M = Form->MacroForm();
    EXPECT_NE(M, nullptr);
    return *M;
  }

  // Looked up through Form on each call, so the helpers below reach the current window's table
  // after Finish and Start as well.
  QTableWidget& Grid() { return *Form->MacroForm()->Grid(); }

  // The match is exact, so "U" does not find "U'". A missing name fails the test but still gives a
  // row number, which lets the rest of the test run.
  int RowOf(const QString& Name) {
    for (int Row = 0; Row < Grid().rowCount(); ++Row)
      if (Grid().item(Row, kNameColumn)->text() == Name) return Row;
    ADD_FAILURE() << "no macro " << Name.toStdString();
    return 0;
  }

  // The item's rectangle is in viewport coordinates and would lie outside the visible part for a
  // row scrolled away, hence the scrolling first.
  QPoint RowPoint(int Row) {
    Grid().scrollToItem(Grid().item(Row, kNameColumn));
    return Grid().visualItemRect(Grid().item(Row, kNameColumn)).center();
  }

  // Item views take mouse events on their viewport, not on the table itself. A double click is
  // sent as Qt delivers one: press, release, double click, release, so the row is already selected
  // when the double click comes.
  void ClickRow(int Row, bool Double = false) {
    QWidget* Viewport = Grid().viewport();
    const QPointF At(RowPoint(Row)), Global(Viewport->mapToGlobal(RowPoint(Row)));
    QMouseEvent Press(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The last button argument is the state after the event, so a release of the only button held
    // says NoButton.
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Viewport, &Press);
    QCoreApplication::sendEvent(Viewport, &Release);
    if (!Double) return;
    QMouseEvent Twice(QEvent::MouseButtonDblClick, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Viewport, &Twice);
    QCoreApplication::sendEvent(Viewport, &Release);
  }

  // The row is not clicked first: the context menu event itself has to make it current. The menu
  // must open without blocking, or sendEvent would not return to the checks. Triggering the action
  // from code does not close the menu, so it is hidden by hand.
  void ExecuteFromMenu(int Row) {
    TMacroForm& M = *Form->MacroForm();
    QContextMenuEvent Event(QContextMenuEvent::Mouse, RowPoint(Row), Grid().viewport()->mapToGlobal(RowPoint(Row)));
    QCoreApplication::sendEvent(Grid().viewport(), &Event);
    ASSERT_TRUE(M.PopupMenu()->isVisible());
    EXPECT_EQ(Grid().currentRow(), Row);
    EXPECT_TRUE(M.ExecuteAction()->isEnabled());
    M.ExecuteAction()->trigger();
    M.PopupMenu()->hide();
  }

  // Counts single turns, not macros run: one Checkerboard adds 6. Turns that undo earlier ones add
  // to it too.
  int Turns() { return Form->CurrentPuzzle->UndoCount(); }
};

TEST_F(MacroFormTest, ListsThePuzzlesMacrosAndRunsATypedStringWithoutClosing) {
  TMainForm& F = Start();
  ASSERT_TRUE(F.MacroTestAction()->isEnabled());
  F.MacroTestAction()->trigger();
  ASSERT_NE(F.MacroForm(), nullptr);
  TMacroForm& M = *F.MacroForm();
  EXPECT_TRUE(M.isVisible());
  EXPECT_EQ(M.windowTitle(), "Macro");

  const auto& Records = F.CurrentPuzzle->Macros;
  // Keeps the comparison of the rows from passing on an empty or nearly empty list.
  ASSERT_GE(Records.size(), 5u);
  ASSERT_EQ(Grid().rowCount(), static_cast<int>(Records.size()));
  for (int Row = 0; Row < Grid().rowCount(); ++Row) {
    const TMacro& R = *Records[Row];
    QStringList Shown;
    for (int C = 0; C < 4; ++C) Shown << Grid().item(Row, C)->text();
    EXPECT_EQ(Shown, (QStringList{QString::number(Row + 1), QString::fromStdString(R.Name),
                                  QString::fromStdString(R.Description), QString::fromStdString(R.Sequence)}));
  }

  // Turns is the running total, as the puzzle is not reset between cases: 2, then 2 + 2 = 4, then
  // 4 + 4 = 8 for the macro called by its name.
  struct TCase {
    const char* Typed;
    int Turns;
    const char* Status;
  } Cases[] = {
      {"R U", 2, "Status: unsolved"},
      {"U' R'", 4, "Status: Solved!"},  // undoes the two turns
      {"Sexy", 8, "Status: unsolved"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Type(M.MacroEdit(), C.Typed);
    ASSERT_EQ(M.MacroEdit()->text(), C.Typed);
    M.ExecButton()->click();
    EXPECT_EQ(Turns(), C.Turns);
    EXPECT_EQ(F.MovesText(), "Moves: " + QString::number(C.Turns));
    EXPECT_EQ(F.StatusText(), C.Status);
    EXPECT_TRUE(M.isVisible());
  }

  // Enter in the edit runs the selected row's macro, not the typed text, and closes.
  ClickRow(RowOf("R"));
  Type(M.MacroEdit(), "U U U");
  SendKey(M.MacroEdit(), Qt::Key_Return);
  // 8 + 1 for the selected R; the typed text would have made it 8 + 3 = 11.
  EXPECT_EQ(Turns(), 9);
  EXPECT_FALSE(M.isVisible());
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MacroFormTest, DoubleClickExecuteAndEnterRunTheSelectedRowAndClose) {
  TMainForm& F = Start();
  TMacroForm& M = Macros();

  ClickRow(RowOf("Checkerboard"), true);
  EXPECT_EQ(Turns(), 6);
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
  EXPECT_FALSE(M.isVisible());

  // The six half turns again bring the cube back.
  Macros();
  ExecuteFromMenu(RowOf("Checkerboard"));
  EXPECT_EQ(Turns(), 12);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_FALSE(M.isVisible());

  Macros();
  ClickRow(RowOf("U'"));
  // Key_Enter is the keypad's key, distinct from Key_Return, and has to work as well.
  SendKey(M.Grid(), Qt::Key_Enter);
  EXPECT_EQ(Turns(), 13);
  EXPECT_EQ(F.MovesText(), "Moves: 13");
  EXPECT_FALSE(M.isVisible());

  // Enter on the window itself does the same; Escape only closes.
  Macros();
  ClickRow(RowOf("U"));
  SendKey(&M, Qt::Key_Return);
  // 13 + 1; this U cancels the U' before it, so the cube is solved again.
  EXPECT_EQ(Turns(), 14);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  Macros();
  SendKey(M.Grid(), Qt::Key_Escape);
  EXPECT_FALSE(M.isVisible());
  EXPECT_EQ(Turns(), 14);
}

TEST_F(MacroFormTest, APuzzleWithoutMacrosShowsOneEmptyRowAndRunsNothing) {
  ASSERT_TRUE(QFile::copy(QUORVEX_FIXTURES_DIR "/xml/no_macros.xml", Path("plain.xml")));
  TMainForm& F = Start({Path("plain.xml")});
  ASSERT_EQ(F.CurrentPuzzle->Header.Name, "No macros");
  EXPECT_FALSE(F.MacroTestAction()->isEnabled());
  // The menu action is disabled here, so the window is opened directly through the main form.
  TMacroForm& M = Macros();
  QStringList Received;
  // The window's own handler is kept and called from the wrapper, so each string is recorded and
  // still really run.
  const auto Run = M.OnMacroExecute;
  M.OnMacroExecute = [&](const std::string& MacroString) {
    Received << QString::fromStdString(MacroString);
    Run(MacroString);
  };
  ASSERT_EQ(Grid().rowCount(), 1);
  for (int C = 0; C < 4; ++C) EXPECT_EQ(Grid().item(0, C)->text(), "") << C;

  // Enter in the edit has no row to run and leaves the window open.
  Type(M.MacroEdit(), "R");
  SendKey(M.MacroEdit(), Qt::Key_Return);
  EXPECT_TRUE(M.isVisible());
  EXPECT_TRUE(Received.isEmpty());
  // "Exec" hands the text on; the document has no macros, so nothing turns.
  M.ExecButton()->click();
  EXPECT_EQ(Received, QStringList{"R"});
  EXPECT_EQ(Turns(), 0);
  // "Execute" on the empty row passes an empty name and closes.
  ExecuteFromMenu(0);
  EXPECT_EQ(Received, (QStringList{"R", ""}));
  EXPECT_FALSE(M.isVisible());
  EXPECT_EQ(Turns(), 0);
  // Enter in the grid closes the window in any case.
  Macros();
  M.Grid()->setFocus();
  SendKey(M.Grid(), Qt::Key_Return);
  EXPECT_FALSE(M.isVisible());
  // Still the two strings from before: this Enter closed the window without handing anything on.
  EXPECT_EQ(Received.size(), 2);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

  // The open window follows a newly loaded puzzle, so the names it offers are that puzzle's.
  Macros();
  // Loaded while the window is open and without showing it again, so the rows checked next must
  // have been refilled by the load.
  F.LoadDefaultPuzzle();
  ASSERT_FALSE(F.CurrentPuzzle->Macros.empty());
  EXPECT_EQ(Grid().rowCount(), static_cast<int>(F.CurrentPuzzle->Macros.size()));
  EXPECT_EQ(Grid().item(0, kNameColumn)->text(), QString::fromStdString(F.CurrentPuzzle->Macros[0]->Name));
  ClickRow(RowOf("R"));
  SendKey(M.Grid(), Qt::Key_Return);
  EXPECT_EQ(Turns(), 1);
}

TEST_F(MacroFormTest, PlacementAndColumnWidthsAreKeptInTheSettings) {
  Start();
  TMacroForm& M = Macros();
  // No settings stored: maximised, with the initial widths.
  EXPECT_TRUE(M.isMaximized());
  QStringList Headers;
  for (int C = 0; C < 4; ++C) Headers << Grid().horizontalHeaderItem(C)->text() + ":" + QString::number(Grid().columnWidth(C));
  // The first column has an empty heading, so the joined text starts with ":30".
  EXPECT_EQ(Headers.join('|'), ":30|Name:60|Description:200|Sequence:100");

  Grid().setColumnWidth(2, 150);
  // The window opened maximised, so it is restored before it is given a geometry of its own.
  M.showNormal();
  M.setGeometry(20, 30, 500, 300);
  QCoreApplication::processEvents();
  SendKey(&M, Qt::Key_Escape);
  ASSERT_FALSE(M.isVisible());
  {
    QSettings Ini(Form->SettingsFileName(), QSettings::IniFormat);
    Ini.beginGroup("MacroForm");
    // All four widths are written, each followed by a semicolon; only the third differs from the
    // initial ones.
    EXPECT_EQ(Ini.value("ColWidths").toString(), "30;60;150;100;");
    EXPECT_EQ(Ini.value("Maximized").toBool(), false);
    EXPECT_EQ(Ini.value("Left").toInt(), 20);
    EXPECT_EQ(Ini.value("Top").toInt(), 30);
    EXPECT_EQ(Ini.value("Width").toInt(), 500);
    EXPECT_EQ(Ini.value("Height").toInt(), 300);
  }

  // A second start, so the placement and widths checked below must come from the stored settings.
  Finish();
  Start();
  TMacroForm& Again = Macros();
  EXPECT_FALSE(Again.isMaximized());
  EXPECT_EQ(Again.geometry(), QRect(20, 30, 500, 300));
  EXPECT_EQ(Grid().columnWidth(2), 150);
  EXPECT_EQ(Grid().columnWidth(1), 60);
}
