// A main window in a program folder of its own: the shipped library is linked in, while the
// settings, "Saved.cub" and the cache are written to a temporary folder that goes with the test.
// That folder is ".../quorvex" in a temporary root which the test makes every XDG base folder,
// so the user's data, settings and cache folders of the program are all this one folder,
// whichever layout the program chooses, and nothing reaches the real user's folders.
// The window runs on Qt's offscreen platform; the fixture answers its file dialogs and keeps
// the errors it would show in message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "files/uLibrary.h"
#include "files/uRecoveryJournal.h"
#include "model/uPart.h"
#include "model/uSelection.h"
#include "ui/uMainForm.h"
#include "ui/uView3d.h"

// A temporary root holding "quorvex/": path() is that folder.
class TTestFolder {
 public:
  TTestFolder() : FPath(FRoot.path() + "/quorvex") { QDir().mkpath(FPath); }
  bool isValid() const { return FRoot.isValid() && QFileInfo(FPath).isDir(); }
  QString path() const { return FPath; }
  QString root() const { return FRoot.path(); }

 private:
  QTemporaryDir FRoot;
  QString FPath;
};

// Points the XDG base folders at Root for the life of the object.
class TXdgFolders {
 public:
  explicit TXdgFolders(const QString& Root) {
    for (const char* Name : kNames) {
      FOld.push_back(qgetenv(Name));
      qputenv(Name, Root.toUtf8());
    }
  }
  ~TXdgFolders() {
    for (size_t i = 0; i < FOld.size(); ++i) qputenv(kNames[i], FOld[i]);
  }
  TXdgFolders(const TXdgFolders&) = delete;
  TXdgFolders& operator=(const TXdgFolders&) = delete;

 private:
  static constexpr const char* kNames[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
  std::vector<QByteArray> FOld;
};

class MainFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) {
      static int Argc = 1;
      static char Name[] = "test_ui";
      static char* Argv[] = {Name, nullptr};
      new QApplication(Argc, Argv);
    }
  }

  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Xdg = std::make_unique<TXdgFolders>(Dir.root());
    const QString Data = QStringLiteral(QUORVEX_SOURCE_DIR "/data");
    for (const char* Entry : {"Puzzles", "new", "Menu.xml"})
      ASSERT_TRUE(QFile::link(Data + "/" + Entry, Path(Entry)));
    // The first window of the run builds the cache; later ones reuse it, as a normal start does.
    if (QFile::exists(SharedCache())) QFile::copy(SharedCache(), Path("Puzzles.cache"));
    TLibrary::SetProgramDir(Dir.path().toStdString() + "/");
  }

  void TearDown() override {
    Form.reset();
    if (!QFile::exists(SharedCache())) QFile::copy(Path("Puzzles.cache"), SharedCache());
    TLibrary::SetProgramDir("");
    Xdg.reset();
  }

  // Lives as long as the test program; removed with it.
  static QString SharedCache() {
    static QTemporaryDir Shared;
    return Shared.path() + "/Puzzles.cache";
  }

  QString Path(const QString& Name) const { return Dir.path() + "/" + Name; }

  TMainForm& Start(const QStringList& Params = {}) {
    Form.reset();
    Form = std::make_unique<TMainForm>(Params);
    Form->ShowError = [this](const QString& Message) { Errors << Message; };
    Form->AskFileName = [this](const QString& Kind, const QString& Proposed) {
      Asked << Kind + ":" + Proposed;
      return NextFileName;
    };
    Form->AskGiveUpSolve = [this](const QString& Question) {
      Questions << Question;
      return GiveUpSolves;
    };
    // The puzzle's own scramble unless a test asks for random-state ones: their solver takes
    // seconds to prepare in a test build.
    if (!RandomStateScrambles) Form->SetRandomStateScrambles(false);
    // Tests run in Debug and under sanitizers, many times slower than the program players run:
    // the solver's time budget would turn the megaminx away there.
    Form->SolverBudget.MaxMs = 10 * 60 * 1000;
    Form->showNormal();
    Form->resize(900, 650);
    QCoreApplication::processEvents();
    return *Form;
  }

  // Closes the window as the user does and frees it, as the program's end does.
  void Finish() {
    Form->close();
    Form.reset();
  }

  // Ends the window without a close and without anything to recover, as if it had never run:
  // the next Start begins from the saved state as it was.
  void Abandon() {
    Form->Journal()->Discard();
    Form.reset();
  }

  // Lets the event loop run until Done or the time is up.
  template <class TDone>
  static bool WaitFor(TDone Done, int Ms = 5000) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
  }

  // A view point on a sticker, as near the view's centre as the scan finds one.
  QPoint StickerPoint() {
    TMainForm& F = *Form;
    const int W = F.View()->width(), H = F.View()->height();
    QPoint Best(-1, -1);
    int BestDistance = 1 << 30;
    for (int y = 10; y < H; y += 10)
      for (int x = 10; x < W; x += 10) {
        F.GraphicsEngine->Select(F.CurrentPuzzle.get(), x, y);
        const int Distance = (x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2);
        if (TSelection::SelectedFace && Distance < BestDistance) {
          Best = QPoint(x, y);
          BestDistance = Distance;
        }
      }
    TSelection::Clear();
    return Best;
  }

  // A point of the view where nothing of the puzzle is; zooms out until the corner is free.
  QPoint BackgroundPoint() {
    TMainForm& F = *Form;
    for (int i = 0; i < 10; ++i) {
      F.GraphicsEngine->Select(F.CurrentPuzzle.get(), 3, 3);
      if (!TSelection::SelectedFace) break;
      F.CmdZoom(false);
    }
    EXPECT_EQ(TSelection::SelectedFace, nullptr);
    TSelection::Clear();
    return QPoint(3, 3);
  }

  void Mouse(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held,
             Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QWidget* View = Form->View();
    QMouseEvent Event(Type, QPointF(At), QPointF(View->mapToGlobal(At)), Button, Held, Modifiers);
    QCoreApplication::sendEvent(View, &Event);
  }

  // Press, moves in steps of about ten pixels to From + Delta, release.
  void Drag(QPoint From, QPoint Delta, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, From, Button, Button, Modifiers);
    const int Steps = std::max(1, std::max(std::abs(Delta.x()), std::abs(Delta.y())) / 10);
    for (int i = 1; i <= Steps; ++i)
      Mouse(QEvent::MouseMove, From + Delta * i / Steps, Qt::NoButton, Button, Modifiers);
    Mouse(QEvent::MouseButtonRelease, From + Delta, Button, Qt::NoButton, Modifiers);
  }

  // Every vertex of every part, to tell whether the geometry moved.
  std::vector<TVector> Geometry() const {
    std::vector<TVector> All;
    for (const auto& Part : Form->CurrentPuzzle->FParts)
      All.insert(All.end(), Part->Vertices().begin(), Part->Vertices().end());
    return All;
  }

  static bool SameGeometry(const std::vector<TVector>& A, const std::vector<TVector>& B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
      if ((A[i] - B[i]).GetAbs() > 1e-9) return false;
    return true;
  }

  TTestFolder Dir;
  std::unique_ptr<TXdgFolders> Xdg;
  std::unique_ptr<TMainForm> Form;
  QStringList Errors;
  QStringList Asked;
  QString NextFileName;
  // Asked before a running solve is thrown away, and the answer given (give it up).
  QStringList Questions;
  bool GiveUpSolves = true;
  // Whether Start leaves the random-state scrambles as the settings have them.
  bool RandomStateScrambles = false;
};
