// Start-up order, settings and the saved state across two starts, a failed load, status texts.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include "app/uArguments.h"

#include "files/uXmlReadWrite.h"
#include "geometry/uMatrix.h"
#include "render/uBaseGraphics.h"
#include "script/uScript.h"
#include "ui/MainFormFixture.h"

namespace {
// Checked against Header.Name and also used to build the expected window title, so a change of the
// default definition's name has to be made here too.
const char* const kDefaultName = "Kestra's cube 3x3x3";
}

TEST_F(MainFormTest, StartsWithTheDefaultPuzzleWhenNothingElseLoads) {
  // A first parameter that is a switch is tried as a file too; a damaged "Saved.cub" is
  // reported and passed over.
  QFile Damaged(Path("Saved.cub"));
  // The file must be in place before Start(), because the window looks for a saved state while it
  // starts.
  ASSERT_TRUE(Damaged.open(QIODevice::WriteOnly));
  Damaged.write("this is not a saved puzzle state at all, just some bytes of text");
  Damaged.close();
  TMainForm& F = Start({"-HideLogo"});
  ASSERT_NE(F.CurrentPuzzle, nullptr);
  EXPECT_EQ(F.CurrentPuzzle->Header.Name, kDefaultName);
  // A loose lower bound: a 3x3x3 has 26 outer pieces, so a puzzle left empty or half built fails,
  // while the exact number of parts stays free.
  EXPECT_GT(F.CurrentPuzzle->FParts.size(), 20u);
  EXPECT_EQ(F.windowTitle(), QString("Quorvex - ") + kDefaultName);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  EXPECT_EQ(F.MovesText(), "Moves: 0");
  EXPECT_EQ(F.TimerText(), "Timer: 0:00:00");
  EXPECT_FALSE(F.TimerRunning());
  // Being the last entry, it also shows that nothing was logged after the default puzzle had
  // loaded.
  EXPECT_TRUE(F.LogLines().last().contains("Puzzle loaded. Parts: "));
}

TEST_F(MainFormTest, ParameterThenSavedStateThenDefault) {
  // A state with two turns as a file of its own, and one with a single turn as "Saved.cub".
  TMainForm& First = Start();
  ASSERT_TRUE(First.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));
  ASSERT_TRUE(First.CurrentPuzzle->RotateLayer(1, 0, kPi / 2, false));
  First.SavePuzzleToFile(Path("given.cub"));
  // The order matters: given.cub is already written with two turns, and this undo leaves one for
  // the state that Finish() saves. The different counts are what tell the two files apart below.
  First.CurrentPuzzle->Undo(false);
  Finish();
  ASSERT_TRUE(QFile::exists(Path("Saved.cub")));

  struct TCase {
    const char* What;
    QStringList Params;
    // Shows which source was loaded: 2 means given.cub, 1 means Saved.cub, and a fresh default
    // puzzle would have 0.
    int UndoCount;
  } Cases[] = {
      {"the first parameter", {Path("given.cub")}, 2},
      {"Saved.cub when the parameter is missing", {Path("missing.cub")}, 1},
  };
  for (const TCase& C : Cases) {
    TMainForm& F = Start(C.Params);
    EXPECT_EQ(F.CurrentPuzzle->UndoCount(), C.UndoCount) << C.What;
    EXPECT_EQ(F.StatusText(), "Status: unsolved") << C.What;
    Abandon();  // no close: "Saved.cub" stays as it was
  }
  // A puzzle read from a state carries the path of that state file in its header.
  TMainForm& Given = Start({Path("given.cub")});
  EXPECT_EQ(Given.CurrentPuzzle->Header.FileName, Path("given.cub").toStdString());
}

TEST(ProgramArguments, TheFileIsTakenWhereverItStandsAndUnknownSwitchesAreSaid) {
  struct TCase {
    QStringList Args;
    // The first word that is not a switch, or empty if there is none. After a bare "--" a leading
    // dash no longer makes a switch, so -odd.xml is the file in the fifth case.
    QString File;
    // The file comes first wherever it stood, then the switches in one fixed spelling: -hidelogo
    // becomes -HideLogo, and -CheckFileAge becomes -checkfileage. -ReportMemoryLeaks is recognised
    // but not handed on, so it appears neither here nor in Unknown.
    QStringList Window;  // what the window gets
    QStringList Unknown;
    QStringList Ignored;
  } Cases[] = {
      {{"-HideLogo", "a.xml"}, "a.xml", {"a.xml", "-HideLogo"}, {}, {}},
      {{"a.xml", "-hidelogo"}, "a.xml", {"a.xml", "-HideLogo"}, {}, {}},
      {{"-ReportMemoryLeaks", "-CheckFileAge", "b.cub"}, "b.cub", {"b.cub", "-checkfileage"}, {}, {}},
      {{"--frobnicate", "a.xml", "-x", "b.xml"}, "a.xml", {"a.xml"}, {"--frobnicate", "-x"}, {"b.xml"}},
      {{"-HideLogo", "--", "-odd.xml"}, "-odd.xml", {"-odd.xml", "-HideLogo"}, {}, {}},
      {{"-HideLogo"}, "", {"-HideLogo"}, {}, {}},
  };
  for (const TCase& C : Cases) {
    const QString What = C.Args.join(' ');
    const TArguments A = ReadArguments(C.Args);
    EXPECT_EQ(A.File, C.File) << What.toStdString();
    EXPECT_EQ(A.WindowParameters(), C.Window) << What.toStdString();
    EXPECT_EQ(A.Unknown, C.Unknown) << What.toStdString();
    EXPECT_EQ(A.IgnoredFiles, C.Ignored) << What.toStdString();
    for (const QString& Word : C.Unknown + C.Ignored)
      EXPECT_TRUE(A.Problems().contains("'" + Word + "'")) << What.toStdString();
    // The other half of the rule: when every word was understood and no second file was given,
    // there is no message at all.
    if (C.Unknown.isEmpty() && C.Ignored.isEmpty()) EXPECT_TRUE(A.Problems().isEmpty()) << What.toStdString();
  }
  // What follows --bench is taken as a document, even a word that is a switch elsewhere: the first
  // -HideLogo stands before --bench and is not in the list, the second stands after it and is.
  const TArguments Bench = ReadArguments({"-HideLogo", "--bench", "x.xml", "-HideLogo"});
  EXPECT_TRUE(Bench.Bench);
  EXPECT_EQ(Bench.BenchDocuments, QStringList({"x.xml", "-HideLogo"}));
}

TEST_F(MainFormTest, AFileAfterASwitchIsOpened) {
  TMainForm& First = Start();
  ASSERT_TRUE(First.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));
  First.SavePuzzleToFile(Path("given.cub"));
  // Leaves without closing, so no Saved.cub is written and the single undo checked below can come
  // only from given.cub.
  Abandon();
  // The arguments go through ReadArguments as a command line would. The window gets given.cub
  // first and -HideLogo after it, and -Unknown is dropped.
  TMainForm& F = Start(ReadArguments({"-HideLogo", Path("given.cub"), "-Unknown"}).WindowParameters());
  EXPECT_EQ(F.CurrentPuzzle->Header.FileName, Path("given.cub").toStdString());
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1);
}

TEST(ProgramArguments, HelpAndVersionAnswerWithoutADisplay) {
  // The real program, where no window can be made: it must answer before it tries to.
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  // With both display variables gone and the xcb platform forced, creating a QApplication would
  // abort the child. A clean exit therefore shows that the answer came before any window system
  // was needed.
  Env.remove("DISPLAY");
  Env.remove("WAYLAND_DISPLAY");
  Env.insert("QT_QPA_PLATFORM", "xcb");
  const struct {
    QStringList Args;
    const char* Says;
  } Cases[] = {
      {{"--help"}, "Usage: quorvex [FILE]"},
      {{"-HideLogo", "some.xml", "--version"}, "quorvex "},
  };
  for (const auto& C : Cases) {
    QProcess Child;
    Child.setProcessEnvironment(Env);
    // The program is expected in the same folder as the test binary, so both have to be built into
    // one directory.
    Child.start(QCoreApplication::applicationDirPath() + "/quorvex", C.Args);
    // False on a timeout and also when the program could not be started. The test then ends here,
    // and the QProcess destructor kills a child that still runs.
    ASSERT_TRUE(Child.waitForFinished(20000)) << C.Args.join(' ').toStdString();
    const QString Out = QString::fromLocal8Bit(Child.readAllStandardOutput());
    EXPECT_EQ(Child.exitStatus(), QProcess::NormalExit) << C.Args.join(' ').toStdString();
    EXPECT_EQ(Child.exitCode(), 0) << QString::fromLocal8Bit(Child.readAllStandardError()).toStdString();
    EXPECT_TRUE(Out.startsWith(C.Says)) << Out.toStdString();
    // Compares two truths: --version must print exactly one line, and --help must print some other
    // number of lines.
    EXPECT_EQ(Out.count('\n') == 1, C.Args.contains("--version")) << Out.toStdString();
  }
}

TEST_F(MainFormTest, ClosingWritesSettingsAndStateThatTheNextStartReads) {
  TMainForm& First = Start();
  // Options go by number; the settings read below show that 0 is AntiAlias, 1 is Wired and 2 is
  // Axes. Normals is left alone and is expected to be off.
  First.SetDisplayOption(0, false);
  First.SetDisplayOption(1, true);
  First.SetDisplayOption(2, true);
  First.CmdZoom(true);
  ASSERT_TRUE(First.CurrentPuzzle->RotateLayer(2, 0, kPi / 2, false));
  Finish();

  // Opened after Finish(), since closing the window is what writes these values.
  QSettings Ini(Path("Quorvex.ini"), QSettings::IniFormat);
  EXPECT_FALSE(Ini.value("Options/AntiAlias").toBool());
  EXPECT_TRUE(Ini.value("Options/Wired").toBool());
  EXPECT_TRUE(Ini.value("Options/Axes").toBool());
  EXPECT_FALSE(Ini.value("Options/Normals").toBool());
  EXPECT_EQ(Ini.value("View/Zoom").toInt(), 288);  // 240 * 1.2, rounded
  EXPECT_EQ(Ini.value("Form/Width").toInt(), 900);
  EXPECT_TRUE(Ini.contains("Form/Maximized"));
  EXPECT_EQ(Ini.value("Graphics/PenWidth").toInt(), 1);

  TMainForm& Second = Start();
  EXPECT_FALSE(TGraphicsOptions::AntiAlias);
  EXPECT_TRUE(TGraphicsOptions::Wired);
  EXPECT_TRUE(TGraphicsOptions::ShowAxes);
  EXPECT_NEAR(static_cast<double>(Second.GraphicsEngine->Zoom), 288.0, 1e-9);
  EXPECT_EQ(Second.CurrentPuzzle->Header.Name, kDefaultName);
  // The turn made in the first window came back through the saved state, history included.
  EXPECT_EQ(Second.CurrentPuzzle->UndoCount(), 1);
  EXPECT_EQ(Second.StatusText(), "Status: unsolved");
  EXPECT_FALSE(Second.TimerRunning()) << "the timer starts on a move, not on the state shown";
  ASSERT_TRUE(Second.MakeMoves("R", false));
  EXPECT_TRUE(Second.TimerRunning());
  // These options are static and outlive the window, so Wired and Axes are switched off again
  // rather than left on in the process.
  Second.SetDisplayOption(1, false);
  Second.SetDisplayOption(2, false);
}

// Damaged and hostile files, opened over a puzzle the user has turned: each ends with one clear
// error, and the puzzle on the screen stays as it was, still usable.
TEST_F(MainFormTest, AFailedLoadIsReportedAndKeepsThePuzzleShown) {
  struct TQuickLimit {  // the endless script stops after 100 000 statements, not 50 million
    TQuickLimit() { TXmlReadWrite::LoadStatementLimit = 100'000; }
    // Restored in a destructor because a failed ASSERT returns from the test at once. The limit is
    // static, so later tests would otherwise load under the small one.
    ~TQuickLimit() { TXmlReadWrite::LoadStatementLimit = kLoadStatementLimit; }
  } QuickLimit;
  const struct {
    const char* File;
    const char* Message;  // a piece of the message after "Failed to load a puzzle: "
  } Cases[] = {
      {"xml/bad_script.xml", ""},
      {"bad/loop-forever.xml", "Script statement limit exceeded: more than 100000 statements"},
      {"bad/self-include.xml", "LoadFrom recursion too deep: self-include.xml"},
      {"bad/truncated.cub", "Read from stream error"},
      {"bad/count-2e9.cub", "Read from stream error"},
  };
  TMainForm& F = Start();
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));
  // Kept for comparing addresses: a load that swapped in another puzzle, even an equal one, would
  // be noticed.
  const TPuzzle* Shown = F.CurrentPuzzle.get();
  const std::vector<TVector> Turned = Geometry();
  const int Undos = F.CurrentPuzzle->UndoCount();
  for (const auto& Case : Cases) {
    // Emptied for each case, so a size of exactly 1 means that this load reported one error. The
    // ASSERT on the size also guards the reads of Errors[0].
    Errors.clear();
    NextFileName = QString(QUORVEX_FIXTURES_DIR "/") + Case.File;
    F.CmdOpen();
    ASSERT_EQ(Errors.size(), 1) << Case.File;
    EXPECT_TRUE(Errors[0].startsWith("Failed to load a puzzle: ")) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains(Case.Message)) << Errors[0].toStdString();
    EXPECT_EQ(F.CurrentPuzzle.get(), Shown) << Case.File;
    EXPECT_EQ(F.CurrentPuzzle->Header.Name, kDefaultName) << Case.File;
    EXPECT_TRUE(SameGeometry(Geometry(), Turned)) << Case.File;
    EXPECT_EQ(F.CurrentPuzzle->UndoCount(), Undos) << Case.File;
  }
  F.RepaintView();
  // The turn made before the loop is the whole history, so one undo must solve the puzzle.
  // Together with the repaint and the scramble this shows that the kept puzzle still works.
  F.CmdUndo(Qt::NoModifier);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
  F.CmdScramble(Qt::NoModifier);
  EXPECT_FALSE(SameGeometry(Geometry(), Turned));

  F.LoadDefaultPuzzle();
  EXPECT_EQ(F.CurrentPuzzle->Header.Name, kDefaultName);
  EXPECT_EQ(F.StatusText(), "Status: Solved!");
}

TEST_F(MainFormTest, StatusTextsAndTheLog) {
  // 3725 s is 1 * 3600 + 2 * 60 + 5. Minutes and seconds are padded to two digits; hours are not
  // padded, and they run on past 24 instead of wrapping into days.
  EXPECT_EQ(TMainForm::FormatTimer(3725), "1:02:05");
  EXPECT_EQ(TMainForm::FormatTimer(0), "0:00:00");
  EXPECT_EQ(TMainForm::FormatTimer(100 * 3600), "100:00:00");

  TMainForm& F = Start();
  for (int i = 0; i < 510; ++i) F.Log(QString("line %1").arg(i));
  EXPECT_EQ(F.LogLines().size(), 500);
  EXPECT_TRUE(F.LogLines().last().endsWith(": line 509"));
  F.LogWarning("careful");
  EXPECT_TRUE(F.LogLines().last().endsWith(": Warning: careful"));

  // Clicks on the status bar: the moves panel resets the move counter.
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));
  // The turn went straight to the puzzle and not through MakeMoves, so the window is told to show
  // the count before its text is read.
  F.ShowMoves();
  EXPECT_EQ(F.MovesText(), "Moves: 1");
  F.ResetMoves();
  EXPECT_EQ(F.MovesText(), "Moves: 0");
  EXPECT_TRUE(F.VersionName().contains(" build ")) << F.VersionName().toStdString();
}

TEST_F(MainFormTest, TheUserDataAnEarlierVersionKeptWithTheSettingsMovesToTheDataFolderOnce) {
  TMainForm& First = Start();
  ASSERT_TRUE(First.CurrentPuzzle->RotateLayer(0, 0, kPi / 2, false));
  Finish();
  // The earlier layout: the state beside the settings, in a settings folder of its own; the data
  // folder is another one.
  const QString OldConfig = Dir.root() + "/config/quorvex", NewData = Dir.root() + "/data/quorvex";
  ASSERT_TRUE(QDir().mkpath(OldConfig));
  // QFile::rename does not create folders, hence the mkpath before it. Renaming instead of copying
  // leaves no state at the old path that the next start could load.
  ASSERT_TRUE(QFile::rename(Path("Saved.cub"), OldConfig + "/Saved.cub"));
  ASSERT_TRUE(QFile::rename(Path("Quorvex.ini"), OldConfig + "/Quorvex.ini"));
  // Both variables must be set before Start(), which works out the settings and data folders from
  // them. They stay set for the second start below.
  qputenv("XDG_CONFIG_HOME", (Dir.root() + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (Dir.root() + "/data").toUtf8());

  TMainForm& F = Start();
  EXPECT_EQ(F.SettingsFileName(), OldConfig + "/Quorvex.ini");
  EXPECT_EQ(F.WritableFolder(), NewData + "/");
  EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1) << "the moved state is the one shown";
  EXPECT_TRUE(QFile::exists(NewData + "/Saved.cub"));
  EXPECT_FALSE(QFile::exists(OldConfig + "/Saved.cub"));
  EXPECT_TRUE(QFile::exists(OldConfig + "/Quorvex.ini")) << "settings stay settings";
  EXPECT_TRUE(F.NoteText().contains("moved")) << F.NoteText().toStdString();
  EXPECT_TRUE(F.NoteText().contains(NewData)) << F.NoteText().toStdString();
  Finish();
  EXPECT_FALSE(QFile::exists(Path("Saved.cub"))) << "nothing of the user's beside the program";
  // Said once: nothing is left to move.
  TMainForm& G = Start();
  EXPECT_FALSE(G.NoteText().contains("moved")) << G.NoteText().toStdString();
  // The state is now read from the data folder, where the first start moved it, and still has its
  // one turn.
  EXPECT_EQ(G.CurrentPuzzle->UndoCount(), 1);
}
