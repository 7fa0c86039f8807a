// Nothing lost: a run that dies is recovered at the next start, a termination request closes
// as the window does, two copies of the program keep apart, failed loads keep the puzzle shown
// and damaged files the program owns are set aside.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include "files/uRecoveryJournal.h"
#include "files/uStreamReadWrite.h"
#include "geometry/uMatrix.h"
#include "render/uBaseGraphics.h"
#include "ui/MainFormFixture.h"
#include "ui/uSignalBridge.h"

namespace {

const char* const kDefaultName = "Kestra's cube 3x3x3";

void WriteBytes(const QString& Name, const QByteArray& Bytes) {
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Name.toStdString();
  File.write(Bytes);
}

// The undo count of a saved state, read as the program reads it.
int SavedUndoCount(const QString& Name) {
  TPuzzle P;
  TMemoryStream Stream;
  if (!Stream.LoadFromFile(Name.toStdString()) || !TStreamReadWrite(Stream).PuzzleLoadFromStream(P)) return -1;
  return P.UndoCount();
}

}  // namespace

class RecoveryTest : public MainFormTest {
 protected:
  // N layer turns by dragging on the view, as the user does.
  void DragTurns(int N) {
    const QPoint At = StickerPoint();
    ASSERT_GE(At.x(), 0);
    const int Before = Form->CurrentPuzzle->UndoCount();
    for (int i = 0; i < N; ++i) Drag(At, QPoint(100, 0), Qt::LeftButton);
    ASSERT_EQ(Form->CurrentPuzzle->UndoCount() - Before, N);
  }

  // This test program again, running only the child body below in the given mode.
  std::unique_ptr<QProcess> StartChild(const QString& Mode, int Turns, int Option) {
    auto Child = std::make_unique<QProcess>();
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QUORVEX_CHILD_DIR", Dir.path());
    Env.insert("QUORVEX_CHILD_MODE", Mode);
    Env.insert("QUORVEX_CHILD_TURNS", QString::number(Turns));
    Env.insert("QUORVEX_CHILD_OPTION", QString::number(Option));
    Child->setProcessEnvironment(Env);
    Child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RecoveryTest.ChildBody"});
    EXPECT_TRUE(Child->waitForStarted(10000));
    QByteArray Out;
    QElapsedTimer Clock;
    Clock.start();
    while (!Out.contains("READY") && Clock.elapsed() < 120000 && Child->state() == QProcess::Running) {
      Child->waitForReadyRead(200);
      Out += Child->readAllStandardOutput();
    }
    EXPECT_TRUE(Out.contains("READY")) << Out.toStdString();
    return Child;
  }
};

// The child's side: a real window in the parent's folder, turned by dragging, then killed or
// asked to end. Skipped unless a parent started it.
TEST_F(RecoveryTest, ChildBody) {
  const QString ChildDir = qEnvironmentVariable("QUORVEX_CHILD_DIR");
  if (ChildDir.isEmpty()) GTEST_SKIP() << "run by the tests below as a child process";
  TLibrary::SetProgramDir(ChildDir.toStdString() + "/");
  const TXdgFolders ParentFolders(QFileInfo(ChildDir).path());
  TMainForm& F = Start();
  if (const int Option = qEnvironmentVariableIntValue("QUORVEX_CHILD_OPTION")) F.SetDisplayOption(Option, true);
  DragTurns(qEnvironmentVariableIntValue("QUORVEX_CHILD_TURNS"));
  TSignalBridge Signals([](int) { QApplication::closeAllWindows(); });
  QApplication::setQuitOnLastWindowClosed(true);
  std::printf("READY\n");
  std::fflush(stdout);
  if (qEnvironmentVariable("QUORVEX_CHILD_MODE") == "kill") {
    WaitFor([] { return false; }, 120000);  // until the parent kills it
    return;
  }
  QApplication::exec();
  Form.reset();
}

TEST_F(RecoveryTest, AKilledRunComesBackWithItsMovesAtTheNextStart) {
  auto Child = StartChild("kill", 3, 0);
  Child->kill();  // SIGKILL: nothing of the program runs any more
  ASSERT_TRUE(Child->waitForFinished(10000));
  EXPECT_FALSE(QFile::exists(Path("Saved.cub")));

  TMainForm& F = Start();
  EXPECT_EQ(F.MovesText(), "Moves: 3");
  EXPECT_EQ(F.StatusText(), "Status: unsolved");
  EXPECT_TRUE(F.NoteText().startsWith("Recovered the last session's puzzle (")) << F.NoteText().toStdString();
  // Closed normally, the state is in the saved file and the journal is gone.
  Finish();
  EXPECT_FALSE(QFile::exists(Path("Recovery.journal")));
  EXPECT_EQ(SavedUndoCount(Path("Saved.cub")), 3);
}

TEST_F(RecoveryTest, ATerminationRequestClosesAsTheWindowDoes) {
  auto Child = StartChild("term", 2, 0);
  Child->terminate();  // SIGTERM
  ASSERT_TRUE(Child->waitForFinished(60000));
  EXPECT_EQ(Child->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(SavedUndoCount(Path("Saved.cub")), 2);
  EXPECT_FALSE(QFile::exists(Path("Recovery.journal")));
  EXPECT_TRUE(QFile::exists(Path("Quorvex.ini")));
}

TEST_F(RecoveryTest, TwoCopiesAtOnceKeepTheirStatesAndMergeTheirSettings) {
  auto First = StartChild("term", 1, 1);   // slot 1, switches on "Wired"
  auto Second = StartChild("term", 2, 2);  // slot 2 while the first runs, switches on "Axes"
  Second->terminate();
  ASSERT_TRUE(Second->waitForFinished(60000));
  First->terminate();
  ASSERT_TRUE(First->waitForFinished(60000));
  EXPECT_EQ(SavedUndoCount(Path("Saved.cub")), 1);
  EXPECT_EQ(SavedUndoCount(Path("Saved-2.cub")), 2);
  QSettings Ini(Path("Quorvex.ini"), QSettings::IniFormat);
  EXPECT_TRUE(Ini.value("Options/Wired").toBool()) << "the first copy's change";
  EXPECT_TRUE(Ini.value("Options/Axes").toBool()) << "the second copy's change, kept by the first";
}

TEST_F(RecoveryTest, EveryKindOfMoveComesBackAfterARunThatDidNotClose) {
  TMainForm& F = Start();
  DragTurns(2);
  F.CmdUndo(Qt::NoModifier);
  F.CmdMark();
  F.CmdRedo(Qt::NoModifier);
  F.ExecuteMacro("R");
  ASSERT_TRUE(F.CurrentPuzzle->RotateLayer(1, 0, kPi / 2, false));
  F.CmdUndo(Qt::NoModifier);  // one left to redo
  F.CurrentPuzzle->TimerValue = 42;
  F.ShowMoves();
  const auto Shape = Geometry();
  const int Undos = F.CurrentPuzzle->UndoCount(), Redos = static_cast<int>(F.CurrentPuzzle->RedoStack.size());
  const std::vector<int32_t> Marks = F.CurrentPuzzle->Marks();
  const QString Moves = F.MovesText();
  Form.reset();  // no close: as a crash

  TMainForm& Again = Start();
  EXPECT_TRUE(SameGeometry(Shape, Geometry()));
  EXPECT_EQ(Again.CurrentPuzzle->UndoCount(), Undos);
  EXPECT_EQ(static_cast<int>(Again.CurrentPuzzle->RedoStack.size()), Redos);
  EXPECT_EQ(Again.CurrentPuzzle->Marks(), Marks);
  EXPECT_EQ(Again.MovesText(), Moves);
  EXPECT_EQ(Again.TimerText(), "Timer: 0:00:42");
  EXPECT_EQ(Again.CurrentPuzzle->Header.Name, kDefaultName);
  EXPECT_TRUE(Again.Journal()->Running());

  // A scramble, and a second crash: the new run's journal carries on.
  Again.CmdScramble(Qt::NoModifier);
  const auto Scrambled = Geometry();
  Form.reset();
  Start();
  EXPECT_TRUE(SameGeometry(Scrambled, Geometry()));
  EXPECT_EQ(Form->MovesText(), "Moves: 0");
}

TEST_F(RecoveryTest, AJournalThatCannotBeReplayedIsSetAsideAndTheSavedStateShown) {
  Start();
  DragTurns(1);
  Finish();  // Saved.cub with one turn
  WriteBytes(Path("Recovery.journal"), "QVXJ 1 Recovery-1.cub 10 0123 #junk\nU 1 0 0 0 0 #junk\n");
  TMainForm& G = Start();
  EXPECT_EQ(G.CurrentPuzzle->UndoCount(), 1);
  EXPECT_TRUE(G.NoteText().contains("could not be replayed")) << G.NoteText().toStdString();
  EXPECT_TRUE(QFile::exists(Path("Recovery.journal.bad")));
  EXPECT_TRUE(G.LogLines().last().contains("Warning: ") || G.LogLines().filter("could not be replayed").size() == 1);
}

TEST_F(RecoveryTest, AFileAskedForOpensAndTheRecoveredPuzzleIsKeptAside) {
  Start();
  DragTurns(2);
  Form.reset();
  const QString Given = QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube2.xml");
  TMainForm& G = Start({Given});
  EXPECT_EQ(G.CurrentPuzzle->UndoCount(), 0);
  EXPECT_EQ(G.CurrentPuzzle->Header.FileName, Given.toStdString());
  EXPECT_EQ(SavedUndoCount(Path("Recovered.cub")), 2);
  EXPECT_TRUE(G.NoteText().contains("Recovered.cub")) << G.NoteText().toStdString();
}

TEST_F(RecoveryTest, FailedLoadsOnEveryPathSayWhyAndKeepThePuzzle) {
  QString NewerDocument = QString::fromUtf8(
      [] {
        QFile F(QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube2.xml"));
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        return F.readAll();
      }());
  NewerDocument.replace("Data_Version=\"2\"", "Data_Version=\"99\"");
  WriteBytes(Path("newer.xml"), NewerDocument.toUtf8());
  QDir(Dir.path()).mkdir("folder.cub");
  const struct {
    QString File;
    const char* Reason;
  } Files[] = {
      {Path("gone.cub"), "file not found"},
      {Path("newer.xml"), "this version can read"},
      {Path("folder.cub"), "folder"},
  };
  TMainForm& F = Start();
  DragTurns(1);
  const auto Shape = Geometry();
  for (const auto& C : Files) {
    const std::string What = C.File.toStdString();
    auto ExpectKept = [&](const char* Path) {
      ASSERT_EQ(Errors.size(), 1) << What << " by " << Path;
      EXPECT_TRUE(Errors[0].startsWith("Failed to load a puzzle: ")) << Errors[0].toStdString();
      EXPECT_TRUE(Errors[0].contains(C.Reason)) << Path << ": " << Errors[0].toStdString();
      EXPECT_EQ(F.CurrentPuzzle->Header.Name, kDefaultName) << What << " by " << Path;
      EXPECT_EQ(F.CurrentPuzzle->UndoCount(), 1) << What << " by " << Path;
      EXPECT_TRUE(SameGeometry(Shape, Geometry())) << What << " by " << Path;
      Errors.clear();
    };
    NextFileName = C.File;
    F.CmdOpen();
    ExpectKept("Open...");
    F.DropFiles({C.File});
    ExpectKept("a dropped file");
    // A library entry whose file went away after the scan (the menus open entries the same way).
    TLibraryItem Item;
    Item.Name = "Vanished";
    Item.FileName = C.File.toStdString();
    F.LoadFromLibraryItem(&Item);
    ExpectKept("a library entry");
  }
  // Closed now, the shown puzzle is what is saved.
  Finish();
  EXPECT_EQ(SavedUndoCount(Path("Saved.cub")), 1);
}

TEST_F(RecoveryTest, AFileNamedOnTheCommandLineThatIsMissingIsReported) {
  TMainForm& F = Start({Path("nothing-here.xml")});
  WaitFor([this] { return !Errors.isEmpty(); }, 2000);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("nothing-here.xml: file not found")) << Errors[0].toStdString();
  EXPECT_EQ(F.CurrentPuzzle->Header.Name, kDefaultName);
}

TEST_F(RecoveryTest, DamagedFilesTheProgramOwnsAreSetAsideAndDefaultsUsed) {
  const struct {
    const char* File;
    QByteArray Bytes;
  } Cases[] = {
      {"Quorvex.ini", QByteArray("\x00\x01\xff\xfe[Form]\x00Width=\x80\x81", 18)},
      {"Saved.cub", QByteArray("not a saved state, only text that looks like nothing")},
  };
  for (const auto& C : Cases) {
    WriteBytes(Path(C.File), C.Bytes);
    TMainForm& F = Start();
    EXPECT_EQ(F.CurrentPuzzle->Header.Name, kDefaultName) << C.File;
    EXPECT_TRUE(QFile::exists(Path(C.File) + ".bad")) << C.File;
    EXPECT_TRUE(F.NoteText().contains("is damaged")) << C.File << ": " << F.NoteText().toStdString();
    EXPECT_EQ(F.LogLines().filter("is damaged").size(), 1) << C.File;
    Finish();
    EXPECT_TRUE(QFile::exists(Path(C.File))) << C.File << " written anew";
    QFile::remove(Path(C.File) + ".bad");
  }
}

TEST_F(RecoveryTest, SettingsOutOfRangeAreClampedToWhatTheControlsAllow) {
  {
    QSettings Ini(Path("Quorvex.ini"), QSettings::IniFormat);
    Ini.setValue("Form/Width", 2147483647);
    Ini.setValue("Form/Height", -5);
    Ini.setValue("Form/Left", 5000);
    Ini.setValue("Form/Top", 4000);
    Ini.setValue("Form/Maximized", false);
    Ini.setValue("Graphics/Lighting", 99999);
    Ini.setValue("Graphics/PenWidth", -3);
    Ini.setValue("View/Zoom", "1e300");
  }
  Form = std::make_unique<TMainForm>();
  Form->ShowError = [this](const QString& Message) { Errors << Message; };
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(Screen.contains(Form->geometry())) << Form->geometry().x() << "," << Form->geometry().y() << " "
                                                 << Form->geometry().width() << "x" << Form->geometry().height();
  EXPECT_GE(Form->geometry().width(), 200);
  EXPECT_GE(Form->geometry().height(), 150);
  EXPECT_EQ(Form->GraphicsEngine->Lighting(), 10);
  EXPECT_EQ(Form->GraphicsEngine->PenWidth(), 1);
  EXPECT_LE(Form->GraphicsEngine->Zoom, TBaseGraphics::kMaxZoom);
  Finish();
  QSettings Ini(Path("Quorvex.ini"), QSettings::IniFormat);
  EXPECT_EQ(Ini.value("Graphics/Lighting").toInt(), 10);
  EXPECT_GT(Ini.value("View/Zoom").toDouble(), 0);
  EXPECT_LE(Ini.value("Form/Width").toInt(), Screen.width());
}

TEST_F(RecoveryTest, AStartWhereNothingLoadsSaysWhyAndSavesNoEmptyPuzzle) {
  // The library holds no default puzzle (its document could not be read when it was scanned).
  ASSERT_TRUE(QFile::remove(Path("Puzzles")));
  ASSERT_TRUE(QDir(Dir.path()).mkdir("Puzzles"));
  QFile::remove(Path("Puzzles.cache"));
  TMainForm& F = Start();
  WaitFor([this] { return !Errors.isEmpty(); }, 2000);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0], QString("Failed to load a puzzle: \"") + kDefaultName + "\" is not in the library");
  ASSERT_NE(F.CurrentPuzzle, nullptr);
  EXPECT_TRUE(F.CurrentPuzzle->FParts.empty());
  Finish();
  EXPECT_FALSE(QFile::exists(Path("Saved.cub"))) << "an empty stand-in is not a state worth keeping";
  EXPECT_FALSE(QFile::exists(Path("Recovery.journal")));
}

TEST_F(RecoveryTest, ABackslashIsAnOrdinaryCharacterOfAFileName) {
  // The copy finds the shared part its document loads one folder up, as in the library.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("mine"));
  ASSERT_TRUE(QFile::link(QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Common"), Path("Common")));
  const QString Name = Path("mine/back\\slash.xml");
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube2.xml"), Name));
  TMainForm& F = Start({Name});
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();
  EXPECT_EQ(F.CurrentPuzzle->Header.FileName, Name.toStdString());
  EXPECT_EQ(F.CurrentPuzzle->FParts.size(), 8u);
}

namespace {

// A copy of a shipped cube in a folder of its own beside "Common", so that its LoadFrom finds
// the shared parts, with Extra put before the document's end.
QString WriteOwnCube(const QString& Folder, const QByteArray& Extra) {
  QFile Original(QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Cubes/cube2.xml"));
  EXPECT_TRUE(Original.open(QIODevice::ReadOnly));
  QByteArray Text = Original.readAll();
  Text.replace("</xml>", Extra + "</xml>");
  QDir(Folder).mkpath("Mine");
  QFile::link(QStringLiteral(QUORVEX_SOURCE_DIR "/data/Puzzles/Common"), Folder + "/Common");
  WriteBytes(Folder + "/Mine/mine.xml", Text);
  return Folder + "/Mine/mine.xml";
}

}  // namespace

TEST_F(RecoveryTest, ARecoveryThatFailsOrDiedBeforeNeverTakesTheStartDown) {
  // A run on the author's document dies; the document then gets a notation that cannot load.
  const QString Document = WriteOwnCube(Dir.path(), "");
  Start({Document});
  DragTurns(2);
  Form.reset();  // no close: as a crash
  WriteOwnCube(Dir.path(), "<Notation><Move Name=\"Q\" Axis=\"7\" End=\"+\"/></Notation>\n");
  {
    TMainForm* F = nullptr;
    EXPECT_NO_THROW(F = &Start());
    ASSERT_NE(F, nullptr);
    WaitFor([] { return false; }, 100);  // the first events, where the mark goes
    ASSERT_NE(F->CurrentPuzzle, nullptr);
    // The snapshot holds the puzzle whole: the position comes back, named with the generic moves
    // since the document's own names no longer load.
    EXPECT_EQ(F->CurrentPuzzle->Header.Name, "Cube 2x2x2");
    EXPECT_EQ(F->CurrentPuzzle->UndoCount(), 2);
    EXPECT_TRUE(F->NoteText().contains("Recovered")) << F->NoteText().toStdString();
    EXPECT_FALSE(QFile::exists(F->Journal()->RecoveringMarkName().c_str()));
    Abandon();
  }

  // A start that died in the middle of a recovery left its mark: the next one does not try again,
  // keeps the journal and its snapshot aside and shows the default puzzle, not the saved state.
  Start();
  DragTurns(1);
  Finish();  // Saved.cub with one turn
  Start();
  DragTurns(3);
  const std::string Mark = Form->Journal()->RecoveringMarkName();
  Form.reset();
  WriteBytes(QString::fromStdString(Mark), "");
  TMainForm& G = Start();
  EXPECT_EQ(G.CurrentPuzzle->Header.Name, kDefaultName);
  EXPECT_EQ(G.CurrentPuzzle->UndoCount(), 0);
  EXPECT_TRUE(G.NoteText().contains("ended while recovering")) << G.NoteText().toStdString();
  EXPECT_TRUE(QFile::exists(Path("Recovery.journal.bad")));
  EXPECT_FALSE(QDir(Dir.path()).entryList({"Recovery-*.cub.bad"}).isEmpty()) << "the snapshot is kept too";
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Mark)));
  // The start after that one is an ordinary one again.
  Finish();
  TMainForm& H = Start();
  EXPECT_FALSE(H.NoteText().contains("recover", Qt::CaseInsensitive)) << H.NoteText().toStdString();
}

TEST_F(RecoveryTest, AJournalDamagedPartWayGivesTheMovesBeforeTheDamageAndIsKeptAside) {
  Start();
  DragTurns(6);
  Form.reset();
  const QByteArray Journal = [&] {
    QFile F(Path("Recovery.journal"));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return F.readAll();
  }();
  const QStringList Snapshots = QDir(Dir.path()).entryList({"Recovery-*.cub"});
  ASSERT_EQ(Snapshots.size(), 1);
  const QString Snapshot = Path(Snapshots[0]);
  const QByteArray SnapshotBytes = [&] {
    QFile F(Snapshot);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return F.readAll();
  }();
  QList<QByteArray> Lines = Journal.split('\n');
  ASSERT_GE(Lines.size(), 8);  // the header, six turns, and the empty rest after the last newline
  QByteArray Flipped = Journal;
  Flipped[Lines[0].size() + 1 + Lines[1].size() + 1 + Lines[2].size() + 1 + 2] ^= 1;  // in the third turn
  const struct {
    const char* What;
    QByteArray Bytes;
    int Moves;
  } Cases[] = {
      {"a garbage line at the end", Journal + "garbage line\n", 6},
      {"a flipped byte in the third record", Flipped, 2},
  };
  for (const auto& C : Cases) {
    WriteBytes(Path("Recovery.journal"), C.Bytes);
    WriteBytes(Snapshot, SnapshotBytes);
    TMainForm& F = Start();
    EXPECT_EQ(F.CurrentPuzzle->UndoCount(), C.Moves) << C.What;
    EXPECT_EQ(F.MovesText(), QString("Moves: %1").arg(C.Moves)) << C.What;
    EXPECT_TRUE(F.NoteText().contains(QString("%1 changes replayed").arg(C.Moves))) << F.NoteText().toStdString();
    EXPECT_TRUE(F.NoteText().contains("damaged")) << F.NoteText().toStdString();
    // Both kept for the user, as they were.
    QFile Bad(Path("Recovery.journal.bad"));
    ASSERT_TRUE(Bad.open(QIODevice::ReadOnly)) << C.What;
    EXPECT_EQ(Bad.readAll(), C.Bytes) << C.What;
    QFile BadSnapshot(Snapshot + ".bad");
    ASSERT_TRUE(BadSnapshot.open(QIODevice::ReadOnly)) << C.What;
    EXPECT_EQ(BadSnapshot.readAll(), SnapshotBytes) << C.What;
    // The recovered state is the one kept from now on.
    EXPECT_TRUE(F.Journal()->Running());
    Finish();
    EXPECT_EQ(SavedUndoCount(Path("Saved.cub")), C.Moves) << C.What;
    QFile::remove(Path("Recovery.journal.bad"));
    QFile::remove(Snapshot + ".bad");
  }
}

namespace {

// What stands in the place of a file in the table below.
bool MakeSpecialFile(const QString& Name, const QString& Kind) {
  QFile::remove(Name);
  const std::string File = Name.toStdString();
  if (Kind == "pipe") return ::mkfifo(File.c_str(), 0600) == 0;
  if (Kind == "folder") return QDir().mkdir(Name);
  if (Kind == "device") return ::symlink("/dev/zero", File.c_str()) == 0;
  // 100 MB that take no room: a hole.
  const int Fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const bool Made = Fd >= 0 && ::ftruncate(Fd, off_t(100) << 20) == 0;
  if (Fd >= 0) ::close(Fd);
  return Made;
}

bool Stands(const QString& Name) {
  struct stat Info;
  return ::lstat(Name.toStdString().c_str(), &Info) == 0;
}

struct TSpecialCase {
  QString Target;
  QString Kind;
};

// Every file the program owns, the journal's snapshot, the shipped menu skeleton and a file named
// on the command line, each replaced by every kind of thing that is not the program's file.
std::vector<TSpecialCase> SpecialCases() {
  std::vector<TSpecialCase> Cases;
  for (const char* Target : {"Recovery.journal", "Recovery-1.cub", "Quorvex.ini", "Saved.cub", "Instance1.lock",
                             "Menu.xml", "Puzzles.cache", "solves.db", "given.cub"})
    for (const char* Kind : {"pipe", "folder", "device", "100 MB"}) Cases.push_back({Target, Kind});
  return Cases;
}

// Five seconds for each start, a minute for the first (which builds the library's cache).
constexpr int kStartMs = 5000;

}  // namespace

// The child's side of the table: every case in turn, each in a program folder of its own with a
// small library, started as the program starts. Skipped unless the test below started it.
TEST_F(RecoveryTest, SpecialFilesChildBody) {
  if (qEnvironmentVariable("QUORVEX_SPECIAL_CHILD") != "1") GTEST_SKIP() << "run by the test below as a child process";
  const QString Data = QStringLiteral(QUORVEX_SOURCE_DIR "/data");
  auto MakeProgramFolder = [&](const QString& Root) {
    const QString Program = Root + "/quorvex";
    EXPECT_TRUE(QDir().mkpath(Program + "/Puzzles/Cubes"));
    EXPECT_TRUE(QFile::link(Data + "/Puzzles/Cubes/cube3.xml", Program + "/Puzzles/Cubes/cube3.xml"));
    EXPECT_TRUE(QFile::link(Data + "/Puzzles/Common", Program + "/Puzzles/Common"));
    EXPECT_TRUE(QFile::copy(Data + "/Menu.xml", Program + "/Menu.xml"));
    TLibrary::SetProgramDir(Program.toStdString() + "/");
    return Program;
  };
  const std::vector<TSpecialCase> Cases = SpecialCases();
  for (size_t i = 0; i < Cases.size(); ++i) {
    const TSpecialCase& C = Cases[i];
    const std::string What = (C.Target + " as " + C.Kind).toStdString();
    const QString Root = Dir.root() + QString("/case%1").arg(i);
    const TXdgFolders Folders(Root);
    const QString Program = MakeProgramFolder(Root);
    const QString Target = Program + "/" + C.Target;
    if (C.Target == "Recovery-1.cub") {
      // A journal of the run before, naming its snapshot.
      auto P = TLibrary::LoadPuzzleOfItsClass((Data + "/Puzzles/Cubes/cube3.xml").toStdString());
      ASSERT_NE(P, nullptr);
      TRecoveryJournal(Program.toStdString() + "/", "Recovery").Start(*P);
      ASSERT_TRUE(QFile::exists(Target));
    }
    ASSERT_TRUE(MakeSpecialFile(Target, C.Kind)) << What;
    Errors.clear();
    std::printf("BEGIN %zu %s\n", i, What.c_str());
    std::fflush(stdout);
    QElapsedTimer Clock;
    Clock.start();
    TMainForm& F = Start(C.Target == "given.cub" ? QStringList{Target} : QStringList{});
    const qint64 Ms = Clock.elapsed();
    WaitFor([&] { return C.Target != "given.cub" || !Errors.isEmpty(); }, 1000);
    EXPECT_LT(Ms, kStartMs) << What;
    ASSERT_NE(F.CurrentPuzzle, nullptr) << What;
    EXPECT_EQ(F.CurrentPuzzle->Header.Name, kDefaultName) << What;
    // Said, and set aside where the program owns the file. A regular solves.db is the store's to
    // judge when it opens it; the menu skeleton is shipped, and a named file the user's.
    const QString Said = F.LogLines().join('\n') + '\n' + Errors.join('\n');
    const bool Owned = C.Target != "Menu.xml" && C.Target != "given.cub";
    if (C.Target == "solves.db" && C.Kind == "100 MB") {
      EXPECT_TRUE(Stands(Target)) << What;
    } else {
      EXPECT_TRUE(Said.contains(C.Target)) << What << ":\n" << Said.toStdString();
      EXPECT_EQ(Stands(Target + ".bad"), Owned) << What;
      if (Owned) EXPECT_TRUE(Said.contains("set aside")) << What << ":\n" << Said.toStdString();
    }
    std::printf("DONE %zu %lld\n", i, static_cast<long long>(Ms));
    std::fflush(stdout);
    Abandon();
    TLibrary::SetProgramDir("");
  }
}

TEST_F(RecoveryTest, NothingInThePlaceOfAFileHoldsUpTheStartAndWhatIsSetAsideIsSaid) {
  QProcess Child;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("QUORVEX_SPECIAL_CHILD", "1");
  Child.setProcessEnvironment(Env);
  Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  Child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RecoveryTest.SpecialFilesChildBody"});
  ASSERT_TRUE(Child.waitForStarted(10000));
  const std::vector<TSpecialCase> Cases = SpecialCases();
  QByteArray Out;
  std::string Running;  // the case begun and not yet done
  size_t Done = 0;
  QElapsedTimer Clock;
  Clock.start();
  qint64 Deadline = 60000;
  auto ReadLines = [&] {
    Out += Child.readAllStandardOutput();
    while (Out.contains('\n')) {
      const QByteArray Line = Out.left(Out.indexOf('\n'));
      Out.remove(0, Line.size() + 1);
      if (Line.startsWith("BEGIN ")) {
        Running = Line.mid(6).toStdString();
        Deadline = Clock.elapsed() + kStartMs + 2000;  // the start and the checks after it
      } else if (Line.startsWith("DONE ")) {
        Running.clear();
        ++Done;
        Deadline = Clock.elapsed() + kStartMs;
      } else {
        std::printf("  child: %s\n", Line.constData());
      }
    }
  };
  while (Child.state() == QProcess::Running && Clock.elapsed() < Deadline) {
    Child.waitForReadyRead(100);
    ReadLines();
  }
  ReadLines();
  if (Child.state() == QProcess::Running) {
    Child.kill();
    Child.waitForFinished(5000);
    FAIL() << "the start with " << (Running.empty() ? "nothing yet" : Running) << " did not end within 5 s";
  }
  EXPECT_EQ(Done, Cases.size());
  EXPECT_EQ(Child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Child.exitCode(), 0) << "a case failed in the child (its output is above)";
}
