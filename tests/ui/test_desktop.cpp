// At home on the desktop: every menu's name in the menu bar, the shortcuts people know, open
// recent, the colour scheme, the Help menu and the tips of a first start.
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "ui/MainFormFixture.h"
#include "ui/uMenuBarStyle.h"
#include "ui/uTipBar.h"

namespace {

// Each check runs against a real main window: a test takes one from the fixture's Start(), works
// it by key clicks, commands or direct calls, and reads the result from the window, the settings
// file or the fixture's records of dialogs and errors. What must last between runs is checked by
// Finish() followed by a second Start(), whose new reference is used from then on. The pixel-ratio
// check needs a process of its own, so one test runs this same program again with only the other's
// name as filter.
QStringList MenuBarCaptions(QMenuBar* Bar) {
  QStringList Captions;
  // Separators and hidden actions are left out, so the first two and last two captions are names a
  // user can see.
  for (const QAction* A : Bar->actions())
    if (!A->isSeparator() && A->isVisible()) Captions << A->text();
  return Captions;
}

}  // namespace

TEST_F(MainFormTest, TheMenuBarShowsEveryMenusNameBesideItsMarker) {
  TMainForm& F = Start();
  QMenuBar* Bar = F.menuBar();
  // Sizes the bar to its contents before it is measured: QMenuBar moves entries that don't fit
  // into an extension menu, and their geometry would then say nothing about their names.
  Bar->adjustSize();
  const QStringList Captions = MenuBarCaptions(Bar);
  // With five captions or more, the slices of two taken from either end can't overlap.
  ASSERT_GE(Captions.size(), 5);
  EXPECT_EQ(Captions.mid(0, 2), QStringList({"Commands", "Library"}));
  EXPECT_EQ(Captions.mid(Captions.size() - 2), QStringList({"Options", "Help"}));
  EXPECT_TRUE(Captions.contains("Cubes")) << Captions.join(", ").toStdString();
  const auto* Style = qobject_cast<const TMenuBarStyle*>(Bar->style());
  ASSERT_NE(Style, nullptr);
  int Marked = 0;
  for (QAction* A : Bar->actions()) {
    if (A->isSeparator() || A->text().isEmpty()) continue;
    // An entry drawn as its icon alone is about an icon wide; one that shows its name is wider
    // than the name, and wider still by the marker's room when it has one.
    const int TextWidth = Bar->fontMetrics().horizontalAdvance(A->text());
    // A name 50 pixels wide with a marker 16 wide needs 66; without an icon 50 is enough.
    const int Needed = TextWidth + (A->icon().isNull() ? 0 : Style->MarkerWidth(Bar));
    EXPECT_GE(Bar->actionGeometry(A).width(), Needed) << A->text().toStdString();
    Marked += !A->icon().isNull();
  }
  // With no icon in the bar, the loop would pass without having tested the marker's room at all.
  EXPECT_GE(Marked, 1) << "the path to the shown puzzle is marked";
}

TEST_F(MainFormTest, TheShortcutsPeopleKnowTriggerTheirCommands) {
  TMainForm& F = Start();
  // Qt matches a window's shortcuts only while that window is active, so this comes before the
  // first key.
  QApplication::setActiveWindow(&F);
  F.View()->setFocus();
  auto Key = [&F](Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(&F, K, M); };
  // Three turns give the undo count room to move: Ctrl+Z takes it from 3 to 2 and then 1,
  // Ctrl+Shift+Z back to 2 and Ctrl+Y to 3.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(i, 0, kPi / 2, false));

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2) << "Ctrl+Z undoes one turn, not a hundred";
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 2) << "Ctrl+Shift+Z redoes one";
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 3) << "Ctrl+Y redoes one";

  const TReal Zoom = F.GraphicsEngine->Zoom;
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_GT(F.GraphicsEngine->Zoom, Zoom);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  // The first step down may only take back the step up; the second has to land below the starting
  // zoom.
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_LT(F.GraphicsEngine->Zoom, Zoom);

  Key(Qt::Key_F11);
  // The window state is a set of flags, so full screen is tested as one bit that may stand beside
  // others, such as maximised.
  EXPECT_TRUE(F.windowState() & Qt::WindowFullScreen);
  Key(Qt::Key_F11);
  EXPECT_FALSE(F.windowState() & Qt::WindowFullScreen);

  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(F.isVisible()) << "Ctrl+Q closes the window";
  EXPECT_TRUE(QFile::exists(Path("Saved.cub")));
}

TEST_F(MainFormTest, TheShortcutsWindowListsEveryShortcut) {
  TMainForm& F = Start();
  const auto Table = F.ShortcutTable();
  // Returns the keys of the first row with this command, or an empty string if there is none, so a
  // missing command fails the comparison below instead of being passed over.
  auto KeysOf = [&Table](const QString& Command) {
    for (const auto& Row : Table)
      if (Row.first == Command) return Row.second;
    return QString();
  };
  const struct {
    const char* Command;
    const char* Keys;
  } Expected[] = {
      {"Undo", "Ctrl+Z"},   {"Redo", "Ctrl+Shift+Z, Ctrl+Y"}, {"Open...", "Ctrl+O"}, {"Scramble", "F3"},
      {"Reset", "F2"},      {"Full screen", "F11"},           {"Exit", "Ctrl+Q"},     {"Show", "F4"},
      {"Zoom +", "Ctrl++, Ctrl+="},
      // The keyboard turning keys are listed too.
      {"Make R'", "Shift+R"},   {"Make Rw", "Alt+R"},             {"Turn the chosen layer one stop", "Right, Left"},
  };
  // Whole strings are compared, so the order of a command's keys counts: "Ctrl+Y, Ctrl+Shift+Z"
  // for Redo would fail.
  for (const auto& E : Expected) EXPECT_EQ(KeysOf(E.Command), E.Keys) << E.Command;
  EXPECT_FALSE(KeysOf("Turn a layer").isEmpty());
}

TEST_F(MainFormTest, OpenRecentKeepsTheLastTenFilesAcrossStarts) {
  TMainForm& F = Start();
  const QString Cubes = QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/");
  for (const char* Name : {"cube2.xml", "cube4.xml"}) {
    // The fixture hands this name to CmdOpen as the file chosen, so no dialog waits for a user.
    NextFileName = Cubes + Name;
    F.CmdOpen();
  }
  ASSERT_EQ(F.RecentFiles().size(), 2);
  EXPECT_TRUE(F.RecentFiles()[0].endsWith("cube4.xml"));
  // Two cubes and twelve new names make fourteen entries for ten places: f11.cub down to f2.cub
  // stay, while f1.cub, f0.cub and both cubes drop out.
  for (int i = 0; i < 12; ++i) F.AddRecentFile(Path(QString("f%1.cub").arg(i)));
  EXPECT_EQ(F.RecentFiles().size(), 10);
  EXPECT_EQ(F.RecentFiles().first(), Path("f11.cub"));
  // No longer in the list, cube2.xml comes in as a new entry at the front and pushes f2.cub off
  // the end.
  F.AddRecentFile(Cubes + "cube2.xml");
  Finish();

  TMainForm& G = Start();
  ASSERT_EQ(G.RecentFiles().size(), 10);
  EXPECT_EQ(G.RecentFiles().first(), Cubes + "cube2.xml");
  G.OpenRecentFile(G.RecentFiles().first());
  EXPECT_EQ(G.CurrentPuzzle->Header.FileName, (Cubes + "cube2.xml").toStdString());
  // A 2x2x2 cube has eight corner pieces and no others, so the count shows that the puzzle itself
  // was loaded, not just its file name set.
  EXPECT_EQ(G.CurrentPuzzle->FParts.size(), 8u);
}

TEST_F(MainFormTest, TheColourSchemeChoiceChangesThePaletteAndIsKept) {
  TMainForm& F = Start();
  EXPECT_EQ(F.ColorScheme(), TColorScheme::System);
  // Compared with the desktop's own preference, not with a fixed value, because that differs
  // between machines.
  EXPECT_EQ(PaletteIsDark(), DesktopPrefersDark());
  F.SetColorScheme(TColorScheme::Dark);
  EXPECT_TRUE(PaletteIsDark());
  Finish();
  EXPECT_EQ(QSettings(Path("Quorvex.ini"), QSettings::IniFormat).value("Options/ColorScheme").toString(), "Dark");

  TMainForm& G = Start();
  EXPECT_EQ(G.ColorScheme(), TColorScheme::Dark);
  EXPECT_TRUE(PaletteIsDark());
  G.SetColorScheme(TColorScheme::Light);
  EXPECT_FALSE(PaletteIsDark());
  G.SetColorScheme(TColorScheme::System);  // the look the other tests expect
}

TEST_F(MainFormTest, HelpOpensTheAuthorsGuideAndTellsAboutTheProgram) {
  TMainForm& F = Start();
  QStringList Started;
  // Replaces the starting of programs: the command line is recorded as one string and reported as
  // started, and no process runs.
  F.StartProgram = [&Started](const QString& Program, const QStringList& Arguments) {
    Started << Program + " " + Arguments.join(" ");
    return true;
  };
  F.ShowAuthorsGuide();
  ASSERT_EQ(Errors.size(), 1) << "no guide in this program folder";
  EXPECT_TRUE(Errors[0].contains("not installed"));
  // The guide appears while the window is open, so ShowAuthorsGuide has to look for it at each
  // call.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("docs"));
  ASSERT_TRUE(QFile::link(QStringLiteral(QUORVEX_SOURCE_DIR "/docs/puzzle-format.md"), Path("docs/puzzle-format.md")));
  F.ShowAuthorsGuide();
  // One entry in total also shows that the first call, without a guide, started nothing.
  ASSERT_EQ(Started.size(), 1);
  EXPECT_TRUE(Started[0].startsWith("xdg-open /")) << Started[0].toStdString();
  EXPECT_TRUE(Started[0].endsWith("puzzle-format.md"));

  const QString About = TMainForm::AboutText();
  // The library pieces stop after the major version, so "Qt 6." matches any 6.x release.
  for (const char* Piece : {"MIT", "Qt 6.", "pugixml 1.", "giflib 5."})
    EXPECT_TRUE(About.contains(Piece)) << Piece << " in " << About.toStdString();
}

TEST_F(MainFormTest, TheFirstStartShowsTipsThatCanBeClosedForGood) {
  TMainForm& F = Start();
  ASSERT_NE(F.TipBar(), nullptr);
  EXPECT_TRUE(F.TipBar()->isVisible());
  EXPECT_TRUE(F.TipBar()->Text().contains("F3"));
  EXPECT_EQ(F.TipBar()->width(), F.View()->width());
  F.TipBar()->CloseButton()->click();
  EXPECT_FALSE(F.TipBar()->isVisible());
  // Read before Finish(), so the click itself must store the choice, not the closing of the
  // window.
  EXPECT_TRUE(QSettings(Path("Quorvex.ini"), QSettings::IniFormat).value("Tips/Closed").toBool());
  Finish();
  EXPECT_EQ(Start().TipBar(), nullptr);
  Finish();

  // Without the close, the second start shows none either: they are for the first start.
  QFile::remove(Path("Quorvex.ini"));
  // With the settings file removed, this counts as a first start again.
  Start();
  ASSERT_NE(Form->TipBar(), nullptr);
  Finish();
  EXPECT_EQ(Start().TipBar(), nullptr);
}

// Run by the test below with the screen at twice the pixels (QT_SCALE_FACTOR=2).
TEST_F(MainFormTest, HighDpiChildBody) {
  if (qEnvironmentVariable("QUORVEX_HIDPI_CHILD") != "1") GTEST_SKIP() << "run by the test below as a child process";
  TMainForm& F = Start();
  ASSERT_EQ(F.View()->devicePixelRatioF(), 2.0);
  F.RepaintView();
  // The bitmap is measured in device pixels, the widget in logical ones: at ratio 2 a view of 300
  // by 200 needs a bitmap of 600 by 400.
  EXPECT_EQ(F.Bitmap().size(), F.View()->size() * 2);
  EXPECT_EQ(F.ViewPixels(), F.View()->size() * 2);
  EXPECT_NEAR(static_cast<double>(F.GraphicsEngine->Zoom), 480.0, 1e-6) << "the puzzle keeps its size on the screen";
  // A sticker found in the bitmap's pixels, dragged at the matching point of the widget.
  QPoint Device(-1, -1);
  TPart* Picked = nullptr;
  // Scans from the centre towards the lower right in steps of 8 pixels; a hit sets Picked, which
  // ends both loops.
  for (int y = F.Bitmap().height() / 2; y < F.Bitmap().height() && !Picked; y += 8)
    for (int x = F.Bitmap().width() / 2; x < F.Bitmap().width() && !Picked; x += 8) {
      F.GraphicsEngine->Select(F.CurrentPuzzle.get(), x, y);
      if (TSelection::SelectedFace) Picked = TSelection::SelectedPart, Device = QPoint(x, y);
    }
  // Drops the selection the scan left behind, so that the drag has to find its sticker by itself.
  TSelection::Clear();
  ASSERT_NE(Picked, nullptr);
  const std::vector<TVector> Before = Picked->Vertices();
  // Drag takes widget coordinates, so the bitmap point is halved: (600, 400) becomes (300, 200).
  Drag(Device / 2, QPoint(100, 0), Qt::LeftButton);
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
  EXPECT_FALSE(SameGeometry(Before, Picked->Vertices())) << "the layer under the mouse turned";
}

TEST_F(MainFormTest, TheViewDrawsAtTheScreensPixelRatio) {
  QProcess Child;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("QUORVEX_HIDPI_CHILD", "1");
  // Qt reads this variable when the application object is created, too late for the running
  // process; hence the child.
  Env.insert("QT_SCALE_FACTOR", "2");
  Child.setProcessEnvironment(Env);
  Child.setProcessChannelMode(QProcess::MergedChannels);
  Child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MainFormTest.HighDpiChildBody"});
  ASSERT_TRUE(Child.waitForFinished(120000));
  const QString Out = QString::fromLocal8Bit(Child.readAll());
  EXPECT_EQ(Child.exitCode(), 0) << Out.toStdString();
  // The exit code is not enough: googletest also returns 0 when the test was skipped or the filter
  // matched nothing, and then it reports 0 tests passed.
  EXPECT_TRUE(Out.contains("[  PASSED  ] 1 test")) << Out.toStdString();
}

TEST_F(MainFormTest, OpenAndSaveStartInTheLastFolderUsedOrTheDocumentsNeverInTheProgramsOwn) {
  const QByteArray OldHome = qgetenv("HOME");
  const QString Home = Dir.root() + "/home";
  ASSERT_TRUE(QDir().mkpath(Home + "/Documents"));
  ASSERT_TRUE(QDir().mkpath(Dir.root() + "/elsewhere"));
  // Set before Start(), since Qt on Unix finds the home folder, and from it the documents folder,
  // through HOME.
  qputenv("HOME", Home.toUtf8());
  TMainForm& F = Start();
  // Writes the setting straight to the file while the window runs, so DialogFolder must read it
  // afresh for each case.
  auto UseLast = [&](const QString& Folder) {
    QSettings(F.SettingsFileName(), QSettings::IniFormat).setValue("Files/LastFolder", Folder);
  };
  // Dir.path() is the program's data folder: it and the library below it are refused as starting
  // places, as is a folder that no longer exists. The expected folders end in a slash, ready for a
  // file name to be added.
  const struct {
    const char* What;
    QString Last;  // the folder last used ("" for none)
    QString Start;
  } Cases[] = {
      {"nothing used yet", "", Home + "/Documents/"},
      {"a folder used before", Dir.root() + "/elsewhere", Dir.root() + "/elsewhere/"},
      {"the data folder", Dir.path(), Home + "/Documents/"},
      {"the shipped library", Dir.path() + "/Puzzles/Cubes", Home + "/Documents/"},
      {"a folder since removed", Dir.root() + "/gone", Home + "/Documents/"},
  };
  for (const auto& C : Cases) {
    UseLast(C.Last);
    EXPECT_EQ(F.DialogFolder(), C.Start) << C.What;
  }
  // Save proposes its name there too.
  UseLast("");
  NextFileName.clear();
  F.CmdSaveAs();
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_TRUE(Asked[0].startsWith("save:" + Home + "/Documents/")) << Asked[0].toStdString();
  // Without a documents folder, home.
  QDir(Home + "/Documents").removeRecursively();
  EXPECT_EQ(F.DialogFolder(), Home + "/");
  // The environment belongs to the whole process, so later tests would otherwise get this test's
  // home.
  qputenv("HOME", OldHome);
}
