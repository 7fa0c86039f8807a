// For authors, on the real window: a document written in place or by rename, or a file its load
// read, reloads it with the view and the position kept; a broken save keeps the puzzle and fills
// the problems panel, the next good save clears it; the editor is started with the line; the
// labels name the axes, the layers and the sticker under the mouse.
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "model/uAxis.h"
#include "ui/MainFormFixture.h"
#include "ui/uDocumentWatcher.h"
#include "ui/uMovesPanel.h"
#include "ui/uProblemsPanel.h"

namespace {

QByteArray ReadAll(const QString& File) {
  QFile F(File);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void WriteAll(const QString& File, const QByteArray& Bytes) {
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << File.toStdString();
  F.write(Bytes);
}

// As editors that keep a backup do: a new file beside, renamed over the old one.
void WriteByRename(const QString& File, const QByteArray& Bytes) {
  const QString Temporary = File + ".new";
  WriteAll(Temporary, Bytes);
  ASSERT_TRUE(QFile::remove(File));
  ASSERT_TRUE(QFile::rename(Temporary, File));
}

class AuthoringTest : public MainFormTest {
 protected:
  // An author's folder: the 3x3x3 document with the shared body and the logo it reads.
  QString MakeDocument() {
    const QString Data = QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles");
    EXPECT_TRUE(QDir(Dir.path()).mkpath("work/Cubes"));
    EXPECT_TRUE(QDir(Dir.path()).mkpath("work/Common"));
    EXPECT_TRUE(QFile::copy(Data + "/Common/cube-box.inc", Path("work/Common/cube-box.inc")));
    EXPECT_TRUE(QFile::copy(Data + "/Cubes/logo.vec", Path("work/Cubes/logo.vec")));
    Original = ReadAll(Data + "/Cubes/cube3.xml");
    Document = Path("work/Cubes/mine.xml");
    WriteAll(Document, Renamed("Mine"));
    return Document;
  }
  QByteArray Renamed(const QString& Name) const {
    QByteArray Text = Original;
    return Text.replace("<Name>Kestra's cube 3x3x3</Name>", "<Name>" + Name.toUtf8() + "</Name>");
  }
  void Open(TMainForm& F, const QString& File) {
    ASSERT_TRUE(F.LoadPuzzleFromFile(File));
    F.CurrentPuzzle->Header.FileName = File.toStdString();
    F.PuzzleChanged();
  }
  QString Name() const { return QString::fromStdString(Form->CurrentPuzzle->Header.Name); }

  QByteArray Original;
  QString Document;
};

}  // namespace

TEST_F(AuthoringTest, ASaveReloadsTheDocumentKeepingViewAndPosition) {
  TMainForm& F = Start();
  const QString File = MakeDocument();
  Open(F, File);
  ASSERT_EQ(Name(), "Mine");
  // Outside the shipped library: watched, with every file the load read.
  EXPECT_TRUE(F.Watching());
  const QStringList Watched = F.WatchedFiles();
  for (const char* Part : {"mine.xml", "cube-box.inc", "logo.vec"})
    EXPECT_TRUE(Watched.filter(Part).size() == 1) << Part << ": " << Watched.join(", ").toStdString();

  ASSERT_TRUE(F.MakeMoves("R U", false));
  F.TransPuzzle(TMatrix::GetRotateMatrix(TVector(0, 0, 1), 0.4L));
  const auto Before = Geometry();

  // In place.
  WriteAll(File, Renamed("Mine 2"));
  ASSERT_TRUE(WaitFor([&] { return Name() == "Mine 2"; }));
  EXPECT_TRUE(SameGeometry(Before, Geometry()));
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2);
  EXPECT_TRUE(F.NoteText().contains("position was kept")) << F.NoteText().toStdString();

  // By rename, twice: the watch follows the new file.
  for (const char* NewName : {"Mine 3", "Mine 4"}) {
    WriteByRename(File, Renamed(NewName));
    ASSERT_TRUE(WaitFor([&] { return Name() == NewName; })) << NewName;
  }
  EXPECT_TRUE(SameGeometry(Before, Geometry()));

  // A file the document includes.
  F.ShowNote(QString());
  QByteArray Body = ReadAll(Path("work/Common/cube-box.inc"));
  WriteAll(Path("work/Common/cube-box.inc"), Body + "\n<!-- changed -->\n");
  ASSERT_TRUE(WaitFor([&] { return F.NoteText().startsWith("Reloaded"); }));
  EXPECT_TRUE(SameGeometry(Before, Geometry()));

  // Another number of axes: the position cannot be kept.
  QByteArray TwoAxes = Renamed("Mine 5");
  TwoAxes.replace("<Axis NormVector=\"0; 0; 1\"/>", "");
  WriteAll(File, TwoAxes);
  ASSERT_TRUE(WaitFor([&] { return Name() == "Mine 5"; }));
  EXPECT_EQ(F.CurrentPuzzle->FAxes.size(), 2u);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 0);
  EXPECT_TRUE(F.NoteText().contains("axes or parts changed")) << F.NoteText().toStdString();
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();
}

TEST_F(AuthoringTest, ABrokenSaveKeepsThePuzzleAndTheNextGoodOneClearsThePanel) {
  TMainForm& F = Start();
  const QString File = MakeDocument();
  Open(F, File);
  ASSERT_TRUE(F.MakeMoves("F", false));
  const auto Before = Geometry();
  EXPECT_FALSE(F.ProblemsPanel()->isVisible());

  QByteArray Broken = Renamed("Broken");
  Broken.replace("<Axis NormVector=\"0; 1; 0\"/>", "<Axis NormVector=\"0; 1; 0\">");
  WriteAll(File, Broken);
  ASSERT_TRUE(WaitFor([&] { return !F.ProblemsPanel()->Problems().isEmpty(); }));
  const TProblem P = F.ProblemsPanel()->Problems().first();
  EXPECT_TRUE(P.Error);
  EXPECT_TRUE(P.File.endsWith("mine.xml")) << P.File.toStdString();
  EXPECT_GT(P.Line, 20);
  EXPECT_FALSE(P.Message.isEmpty());
  EXPECT_TRUE(F.ProblemsPanel()->isVisible());
  EXPECT_EQ(Name(), "Mine");
  EXPECT_TRUE(SameGeometry(Before, Geometry()));
  // The box is not shown for a reload: the author is busy in the editor.
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();

  // A double-click on the line opens the editor there.
  QList<QPair<QString, QStringList>> Started;
  F.StartProgram = [&](const QString& Program, const QStringList& Arguments) {
    Started << qMakePair(Program, Arguments);
    return true;
  };
  qputenv("VISUAL", "gedit");
  emit F.ProblemsPanel()->List()->itemActivated(F.ProblemsPanel()->List()->topLevelItem(0), 0);
  qunsetenv("VISUAL");
  ASSERT_EQ(Started.size(), 1);
  EXPECT_EQ(Started[0].second, QStringList({QString("+%1").arg(P.Line), P.File}));

  WriteAll(File, Renamed("Fixed"));
  ASSERT_TRUE(WaitFor([&] { return Name() == "Fixed"; }));
  EXPECT_TRUE(F.ProblemsPanel()->Problems().isEmpty());
  EXPECT_FALSE(F.ProblemsPanel()->isVisible());
  EXPECT_TRUE(SameGeometry(Before, Geometry()));
}

// Move names the puzzle cannot have are the document's error: the reload is refused with the
// line, the shown puzzle and its position stay, and the history in the moves panel still reads.
TEST_F(AuthoringTest, ASaveWithBadMoveNamesIsRefusedWithItsLineAndThePuzzleStays) {
  TMainForm& F = Start();
  const QString File = MakeDocument();
  Open(F, File);
  F.MovesPanel()->show();
  ASSERT_TRUE(F.MakeMoves("R U", false));
  const auto Before = Geometry();

  QByteArray Broken = Renamed("Broken");
  Broken.replace("<Figure>", "<Notation><Move Name=\"Q\" Axis=\"7\" End=\"+\"/></Notation>\n  <Figure>");
  WriteAll(File, Broken);
  ASSERT_TRUE(WaitFor([&] { return !F.ProblemsPanel()->Problems().isEmpty(); }));
  const TProblem P = F.ProblemsPanel()->Problems().first();
  EXPECT_TRUE(P.Error);
  EXPECT_TRUE(P.File.endsWith("mine.xml")) << P.File.toStdString();
  EXPECT_GT(P.Line, 0);
  EXPECT_TRUE(P.Message.contains("Axis=\"7\"")) << P.Message.toStdString();
  EXPECT_EQ(Name(), "Mine");
  EXPECT_TRUE(SameGeometry(Before, Geometry()));
  EXPECT_EQ(F.HistoryText(), "R U");
  // Opened afresh, it is refused the same way, and the shown puzzle stays.
  EXPECT_THROW(F.LoadPuzzleFromFile(File), std::exception);
  EXPECT_EQ(Name(), "Mine");
  ASSERT_TRUE(F.MakeMoves("U' R'", false));
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
}

TEST_F(AuthoringTest, ADocumentThatFailedToOpenLoadsWhenItIsFixed) {
  TMainForm& F = Start();
  const QString File = MakeDocument();
  QByteArray Broken = Renamed("First try");
  Broken.replace("TurningAngles=\"QuarterTurn\"", "TurningAngles=\"QuarterTurnz\"");
  WriteAll(File, Broken);
  EXPECT_THROW(F.LoadPuzzleFromFile(File), std::exception);
  ASSERT_EQ(F.ProblemsPanel()->Problems().size(), 1);
  EXPECT_TRUE(F.ProblemsPanel()->Problems()[0].Message.contains("QuarterTurnz", Qt::CaseInsensitive))
      << F.ProblemsPanel()->Problems()[0].Message.toStdString();
  EXPECT_EQ(F.WatchedDocument(), QFileInfo(File).absoluteFilePath());
  WriteAll(File, Renamed("Second try"));
  ASSERT_TRUE(WaitFor([&] { return Name() == "Second try"; }));
  EXPECT_TRUE(F.ProblemsPanel()->Problems().isEmpty());
}

TEST_F(AuthoringTest, ShippedDocumentsAreNotWatchedUnlessAsked) {
  TMainForm& F = Start();
  Open(F, Path("Puzzles/Cubes/cube2.xml"));
  EXPECT_FALSE(F.Watching());
  EXPECT_TRUE(F.WatchedFiles().isEmpty());
  F.SetWatching(true);
  EXPECT_FALSE(F.WatchedFiles().isEmpty());
}

TEST(ProblemsPanelParse, MessagesGiveFileLineAndColumn) {
  struct TCase {
    const char* Text;
    const char* File;
    int Line, Column;
    const char* Message;
  };
  const TCase Cases[] = {
      {"Failed to load a puzzle: /a/b.xml:24:5: Start-end tags mismatch", "/a/b.xml", 24, 5, "Start-end tags mismatch"},
      {"/tmp/x.xml:20: Variable not found: CUTZ", "/tmp/x.xml", 20, 0, "Variable not found: CUTZ"},
      {"Failed to load a puzzle: doc.xml: file not found", "doc.xml", 0, 0, "file not found"},
      {"LoadFrom: part.inc was not found", "/w/doc.xml", 0, 0, "LoadFrom: part.inc was not found"},
  };
  for (const TCase& C : Cases) {
    const TProblem P = TProblemsPanel::Parse(true, C.Text, "/w/doc.xml");
    EXPECT_EQ(P.File, C.File) << C.Text;
    EXPECT_EQ(P.Line, C.Line) << C.Text;
    EXPECT_EQ(P.Column, C.Column) << C.Text;
    EXPECT_EQ(P.Message, C.Message) << C.Text;
  }
}

TEST_F(AuthoringTest, TheEditorGetsTheLineInItsOwnForm) {
  TMainForm& F = Start();
  QList<QPair<QString, QStringList>> Started;
  F.StartProgram = [&](const QString& Program, const QStringList& Arguments) {
    Started << qMakePair(Program, Arguments);
    return true;
  };
  struct TCase {
    const char* Visual;
    const char* Editor;
    int Line;
    const char* Program;
    QStringList Arguments;
  };
  const TCase Cases[] = {
      {"", "", 7, "xdg-open", {"/w/d.xml"}},
      {"", "emacs", 7, "emacs", {"+7", "/w/d.xml"}},
      {"code --wait", "vim", 7, "code", {"--wait", "-g", "/w/d.xml:7"}},
      {"kate", "", 12, "kate", {"--line", "12", "/w/d.xml"}},
      {"my editor", "", 7, "my", {"editor", "/w/d.xml"}},
      {"gedit", "", 0, "gedit", {"/w/d.xml"}},
  };
  for (const TCase& C : Cases) {
    Started.clear();
    qputenv("VISUAL", C.Visual);
    qputenv("EDITOR", C.Editor);
    F.OpenInEditor("/w/d.xml", C.Line);
    ASSERT_EQ(Started.size(), 1) << C.Visual;
    EXPECT_EQ(Started[0].first, C.Program) << C.Visual;
    EXPECT_EQ(Started[0].second, C.Arguments) << C.Visual;
  }
  qunsetenv("VISUAL");
  qunsetenv("EDITOR");
}

TEST_F(AuthoringTest, LabelsNameTheAxesTheLayersAndTheStickerUnderTheMouse) {
  TMainForm& F = Start();
  Open(F, Path("Puzzles/Cubes/cube3.xml"));
  EXPECT_TRUE(F.AuthorLabelList().isEmpty() == false);
  const auto Labels = F.AuthorLabelList();
  ASSERT_EQ(Labels.size(), 3 * (2 + 3));
  // Both ends of each axis lie on opposite sides of the centre, on the view.
  const QPointF Centre = F.ScreenPointOf(TVector(0, 0, 0));
  for (int a = 0; a < 3; ++a) {
    const QPointF Plus = Labels[a * 5].At - Centre, Minus = Labels[a * 5 + 1].At - Centre;
    EXPECT_EQ(Labels[a * 5].Text, QString("%1+").arg(a));
    EXPECT_LT(QPointF::dotProduct(Plus, Minus), 0) << a;
    // The middle layer's number stands at the centre.
    EXPECT_LT(QLineF(Labels[a * 5 + 3].At, Centre).length(), 1.0) << a;
  }

  F.SetAuthorLabels(true);
  const QPoint At = StickerPoint();
  ASSERT_NE(At, QPoint(-1, -1));
  Mouse(QEvent::MouseMove, At, Qt::NoButton, Qt::NoButton);
  const QString Text = F.HoverText();
  ASSERT_TRUE(Text.startsWith("Part ")) << Text.toStdString();
  // The layers named are those a turn about each axis would move with this part.
  TPart* Part = TSelection::SelectedPart;
  ASSERT_NE(Part, nullptr);
  for (int a = 0; a < 3; ++a) {
    ASSERT_TRUE(F.CurrentPuzzle->CalcMovingLayersFromPart(a, Part));
    int Layer = -1;
    for (size_t l = 0; l < TSelection::Layers.size(); ++l)
      if (TSelection::Layers[l]) Layer = static_cast<int>(l);
    EXPECT_TRUE(Text.contains(QString(" %1:%2").arg(a).arg(Layer))) << Text.toStdString() << " axis " << a;
  }
  TSelection::Clear();
  F.SetAuthorLabels(false);
  Mouse(QEvent::MouseMove, At, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(F.HoverText().isEmpty());
}
