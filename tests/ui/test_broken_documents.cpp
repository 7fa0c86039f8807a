// The real program started on broken documents: whatever is wrong with a document (its move
// names, its script, its XML, a file it includes, an axis that is no number), the program reports
// it and keeps running, and a start without a file after such a start (killed, so its recovery
// journal is left) runs too. And the net under the event loop: an exception that reaches it is
// reported and the program goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "ui/uSafeApplication.h"

namespace {

const QString kSource = QStringLiteral(QUORVEX_SOURCE_DIR);
const QString kFixtures = QStringLiteral(QUORVEX_FIXTURES_DIR "/bad/");

// The folder of this test program, where the build puts the program too (no application object
// is needed for it).
QString BinaryDir() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2); }

// A program folder of its own: the program (linked, so that it finds this folder as its own), the
// default puzzle and what it includes.
struct TProgramFolder {
  QTemporaryDir Dir{BinaryDir() + "/broken-XXXXXX"};

  bool Make() {
    if (!Dir.isValid()) return false;
    const QString Built = BinaryDir() + "/quorvex";
    const QString Program = Path("quorvex");
    // A hard link runs as a program of this folder; a copy does where the link is refused.
    if (::link(QFile::encodeName(Built).constData(), QFile::encodeName(Program).constData()) != 0 &&
        !QFile::copy(Built, Program))
      return false;
    return QDir(Dir.path()).mkpath("Puzzles/Cubes") && QDir(Dir.path()).mkpath("home") &&
           QFile::link(kSource + "/data/Puzzles/Common", Path("Puzzles/Common")) &&
           QFile::link(kSource + "/data/Puzzles/Cubes/cube3.xml", Path("Puzzles/Cubes/cube3.xml")) &&
           QFile::link(kSource + "/data/Menu.xml", Path("Menu.xml"));
  }

  QString Path(const QString& Name) const { return Dir.path() + "/" + Name; }
  // The folder holds none of the user's files, so they go to the data folder the runs are given.
  QString JournalPath() const { return Path("home/XDG_DATA_HOME/quorvex/Recovery.journal"); }

  // The journal as it is now: a start has got as far as its puzzle when this changes.
  QString JournalStamp() const {
    const QFileInfo Info(JournalPath());
    if (!Info.exists()) return QString();
    return QString::number(Info.lastModified().toMSecsSinceEpoch()) + "/" + QString::number(Info.size()) + "/" +
           QString::number(Info.birthTime().toMSecsSinceEpoch());
  }
};

struct TRun {
  std::unique_ptr<TProgramFolder> Folder;
  std::unique_ptr<QProcess> Child;
  QString Before;
  QString Name;
};

void StartProgram(TRun& Run, const QStringList& Arguments) {
  Run.Before = Run.Folder->JournalStamp();
  Run.Child = std::make_unique<QProcess>();
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("QT_QPA_PLATFORM", "offscreen");
  Env.insert("HOME", Run.Folder->Path("home"));
  for (const char* Variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    Env.insert(Variable, Run.Folder->Path("home/") + Variable);
  Run.Child->setProcessEnvironment(Env);
  Run.Child->setProcessChannelMode(QProcess::MergedChannels);
  Run.Child->start(Run.Folder->Path("quorvex"), QStringList{"-HideLogo"} + Arguments);
  Run.Child->waitForStarted(10000);
}

// Whether the run's program still runs; the test has no event loop to tell the process object.
bool Running(TRun& Run) { return Run.Child->state() == QProcess::Running && !Run.Child->waitForFinished(1); }

// Waits until every run has shown its puzzle (or ended), lets each run its event loop a little
// longer, and says which of them are not running.
QStringList NotAlive(std::vector<TRun>& Runs) {
  QElapsedTimer Clock;
  Clock.start();
  auto Started = [](TRun& R) { return !Running(R) || R.Folder->JournalStamp() != R.Before; };
  while (Clock.elapsed() < 60000 && !std::all_of(Runs.begin(), Runs.end(), Started)) QThread::msleep(50);
  // The errors of a start are reported from the event loop: it runs meanwhile.
  QThread::msleep(700);
  QStringList Dead;
  for (TRun& R : Runs) {
    if (!Running(R))
      Dead << R.Name + " (exit " + QString::number(R.Child->exitCode()) + "): " +
                  QString::fromLocal8Bit(R.Child->readAll()).right(400);
  }
  return Dead;
}

}  // namespace

TEST(BrokenDocumentsTest, TheProgramStaysAliveOnEachAndStartsAgainWithoutAFile) {
  const char* const Documents[] = {"broken-notation.xml", "broken-script.xml", "broken-xml.xml",
                                   "broken-loadfrom.xml", "broken-nan-axis.xml"};
  std::vector<TRun> Runs;
  for (const char* Document : Documents) {
    TRun Run;
    Run.Name = Document;
    Run.Folder = std::make_unique<TProgramFolder>();
    ASSERT_TRUE(Run.Folder->Make()) << Document;
    ASSERT_TRUE(QFile::exists(kFixtures + Document)) << Document;
    Runs.push_back(std::move(Run));
  }
  // All at once: each start waits on its own puzzle, not on the others'.
  for (TRun& Run : Runs) StartProgram(Run, {kFixtures + Run.Name});
  QStringList Dead = NotAlive(Runs);
  EXPECT_TRUE(Dead.isEmpty()) << "started on the document: " << Dead.join("\n").toStdString();

  // Killed as a crash would end it: the next plain start finds the journal of that run.
  for (TRun& Run : Runs) {
    Run.Child->kill();
    Run.Child->waitForFinished(10000);
  }
  for (TRun& Run : Runs) {
    EXPECT_TRUE(QFile::exists(Run.Folder->JournalPath())) << Run.Name.toStdString();
    StartProgram(Run, {});
  }
  Dead = NotAlive(Runs);
  EXPECT_TRUE(Dead.isEmpty()) << "started again without a file: " << Dead.join("\n").toStdString();
  // And it ends as asked, saving what it keeps.
  for (TRun& Run : Runs) {
    Run.Child->terminate();
    EXPECT_TRUE(Run.Child->waitForFinished(20000)) << Run.Name.toStdString();
    EXPECT_EQ(Run.Child->exitStatus(), QProcess::NormalExit) << Run.Name.toStdString();
  }
}

namespace {

// An object whose events fail as a command with a fault in it would.
class TFailing : public QObject {
 public:
  bool event(QEvent* Event) override {
    if (Event->type() == QEvent::User) throw std::runtime_error("a fault in a command");
    return QObject::event(Event);
  }
};

}  // namespace

// Run by the test below in a process of its own: the program's application object must be the
// first one made.
TEST(SafeApplicationTest, ChildBody) {
  if (qEnvironmentVariable("QUORVEX_SAFE_APP_CHILD") != "1") GTEST_SKIP() << "run by the test below as a child process";
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  static int Argc = 1;
  static char Name[] = "test_ui";
  static char* Argv[] = {Name, nullptr};
  TSafeApplication App(Argc, Argv);
  QStringList Reported;
  App.Report = [&](const QString& Message) { Reported << Message; };
  TFailing Failing;
  for (int i = 0; i < 2; ++i) QCoreApplication::postEvent(&Failing, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(App.CaughtCount(), 2);
  ASSERT_EQ(Reported.size(), 2);
  EXPECT_TRUE(Reported[0].contains("a fault in a command")) << Reported[0].toStdString();
  // The loop goes on: a later event is delivered as ever.
  bool Delivered = false;
  QTimer::singleShot(0, [&] { Delivered = true; });
  QCoreApplication::processEvents();
  EXPECT_TRUE(Delivered);
}

TEST(SafeApplicationTest, AnExceptionThroughTheEventLoopIsReportedAndTheProgramGoesOn) {
  QProcess Child;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("QUORVEX_SAFE_APP_CHILD", "1");
  Env.insert("QT_QPA_PLATFORM", "offscreen");
  Child.setProcessEnvironment(Env);
  Child.setProcessChannelMode(QProcess::MergedChannels);
  Child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), {"--gtest_filter=SafeApplicationTest.ChildBody"});
  ASSERT_TRUE(Child.waitForFinished(60000));
  const QString Out = QString::fromLocal8Bit(Child.readAll());
  EXPECT_EQ(Child.exitStatus(), QProcess::NormalExit) << Out.toStdString();
  EXPECT_EQ(Child.exitCode(), 0) << Out.toStdString();
  EXPECT_TRUE(Out.contains("[  PASSED  ] 1 test")) << Out.toStdString();
}
