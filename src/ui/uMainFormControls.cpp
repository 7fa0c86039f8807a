// The window's controls: the main menu, the right-hand panel with its pages, the status bar.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ui/uEngineFactory.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormGuards.h"
#include "ui/uView3d.h"

namespace {
// Least width of a status-bar label; the panel on the right has its own constant below.
constexpr int kPanelWidth = 100;
constexpr int kRightPanelWidth = 101;
}  // namespace

void TMainForm::BuildMenus() {
  QMenu* Commands = menuBar()->addMenu("Commands");
  // Menu commands added this way run through Guarded, so their errors end in a message. The slot
  // is captured by value because it must outlive this function, and the action is returned for
  // callers that change its shortcuts or keep it.
  auto Add = [this](QMenu* Menu, const QString& Caption, const std::function<void()>& Slot,
                    const QKeySequence& Key = {}) {
    QAction* A = Menu->addAction(Caption);
    if (!Key.isEmpty()) A->setShortcut(Key);
    connect(A, &QAction::triggered, this, [this, Slot] { Guarded(Slot); });
    return A;
  };
  // Reads the keys at the moment of the click. Passing the modifiers themselves at this point
  // would freeze the state they had while the menu was built.
  auto Mods = [] { return QGuiApplication::keyboardModifiers(); };
  Add(Commands, "Open...", [this] { CmdOpen(); }, QKeySequence("Ctrl+O"));
  Add(Commands, "Save", [this] { CmdSave(); }, QKeySequence("Ctrl+S"));
  Add(Commands, "Save As...", [this] { CmdSaveAs(); });
  Add(Commands, "Save Capture", [this] { CmdSaveCapture(); });
  Add(Commands, "Reset", [this] { CmdReset(); }, QKeySequence("F2"));
  Add(Commands, "Scramble", [this, Mods] { CmdScramble(Mods()); }, QKeySequence("F3"));
  // A click with Shift, Ctrl or Alt undoes 10, 100 or 1000; the keys people know for one undo
  // (Ctrl+Z...) hold Ctrl themselves, so they are window actions of their own that undo once,
  // and the menu only shows them.
  Add(Commands, "Undo\tCtrl+Z", [this, Mods] { CmdUndo(Mods()); });
  // Text after the tab is shown in the shortcut column but registers no key; the key itself
  // belongs to the window action below.
  Add(Commands, "Redo\tCtrl+Shift+Z", [this, Mods] { CmdRedo(Mods()); });
  // addAction on the window makes the keys work without a menu entry. Giving the same keys to a
  // menu entry too would make them ambiguous, and Qt would then trigger neither.
  auto KeyAction = [this](const QString& Caption, const QList<QKeySequence>& Keys, const std::function<void()>& Slot) {
    auto* A = new QAction(Caption, this);
    A->setShortcuts(Keys);
    connect(A, &QAction::triggered, this, [this, Slot] { Guarded(Slot); });
    addAction(A);
  };
  // A fixed NoModifier, because reading the keyboard would find Ctrl held down and undo 100 steps.
  KeyAction("Undo", {QKeySequence("Ctrl+Z")}, [this] { CmdUndo(Qt::NoModifier); });
  KeyAction("Redo", {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}, [this] { CmdRedo(Qt::NoModifier); });
  Add(Commands, "Mark", [this] { CmdMark(); });
  Add(Commands, "Undo to mark", [this] { CmdUndoToMark(); });
  Add(Commands, "Zoom +", [this] { CmdZoom(true); })->setShortcuts({QKeySequence::ZoomIn, QKeySequence("Ctrl+=")});
  Add(Commands, "Zoom -", [this] { CmdZoom(false); })->setShortcuts(QKeySequence::ZoomOut);
  Commands->addSeparator();
  FActMacroTest = Add(Commands, "Macro (test)", [this] { ShowMacroWindow(); }, QKeySequence("Ctrl+M"));
  Commands->addSeparator();
  Add(Commands, "Exit", [this] { close(); }, QKeySequence("Ctrl+Q"));

  QMenu* Library = menuBar()->addMenu("Library");
  Add(Library, "Show", [this] { ShowLibrary(); }, QKeySequence("F4"));
  Add(Library, "Prev Puzzle", [this] { CmdNextPuzzle(-1); }, QKeySequence("F5"));
  Add(Library, "Next Puzzle", [this] { CmdNextPuzzle(1); }, QKeySequence("F6"));
  Add(Library, "Random", [this] { CmdRandomPuzzle(); }, QKeySequence("F7"));

  QMenu* Options = menuBar()->addMenu("Options");
  FOptionsMenuAction = Options->menuAction();
  // The order is shared with FOptionChecks and with the States indices in SyncDisplayOptions, so
  // an option has to be moved in all three places together.
  const char* OptionCaptions[4] = {"Anti-alias", "Wired", "Axes", "Normals"};
  for (int i = 0; i < 4; ++i) {
    FOptionActions[i] = Options->addAction(OptionCaptions[i]);
    FOptionActions[i]->setCheckable(true);
    // A click just passes its state to the check box, whose toggled signal then runs
    // SyncDisplayOptions. The menu sets no drawing option itself.
    connect(FOptionActions[i], &QAction::triggered, this, [this, i](bool On) { FOptionChecks[i]->setChecked(On); });
  }
  FActContour = Options->addAction("Contour mode");
  FActContour->setCheckable(true);
  connect(FActContour, &QAction::triggered, this, [this](bool On) { SetContourMode(On); });
  Options->addSeparator();
  Add(Options, "Body color", [this] { CmdBodyColor(); });
  Add(Options, "Edge color", [this] { CmdEdgeColor(); });
  Add(Options, "Lighting", [this] { CmdLighting(); });
  Add(Options, "Background color", [this] { CmdBackgroundColor(); });
  Options->addSeparator();
  QMenu* Engines = Options->addMenu("Graphics engine");
  // An action group is exclusive by default, so checking one engine unchecks the others.
  FEngineGroup = new QActionGroup(this);
  const QString EngineNames[3] = {kEngineBsp, kEngineOpenGl, kEngineZBuffer};
  const char* EngineCaptions[3] = {"BSP (Default)", "OpenGl (test)", "Z-buffer (test)"};
  for (int i = 0; i < 3; ++i) {
    FEngineActions[i] = Engines->addAction(EngineCaptions[i]);
    FEngineActions[i]->setCheckable(true);
    // CmdSelectEngine compares this data with the engine kind to decide which entry is checked.
    FEngineActions[i]->setData(EngineNames[i]);
    FEngineGroup->addAction(FEngineActions[i]);
    // Name is copied into the lambda because the local array is gone when the click comes. The
    // click checks the entry at once, while the switch may still wait in RunWhenIdle for a running
    // operation.
    connect(FEngineActions[i], &QAction::triggered, this,
            [this, Name = EngineNames[i]] { Guarded([&] { CmdSelectEngine(Name); }); });
  }
  // Needs no handler: changeEvent reads the check mark when the window is minimised.
  FActMinimizeToTray = Options->addAction("Minimize to tray");
  FActMinimizeToTray->setCheckable(true);
  BuildDesktopMenus(Commands, Options);
}

void TMainForm::BuildRightPanel() {
  FRightPanel = new QStackedWidget(this);
  FRightPanel->setFixedWidth(kRightPanelWidth);
  FNormalPage = new QWidget;
  auto* Column = new QVBoxLayout(FNormalPage);
  Column->setContentsMargins(4, 4, 4, 4);
  Column->setSpacing(3);
  auto Mods = [] { return QGuiApplication::keyboardModifiers(); };
  auto Button = [&](const QString& Caption, const std::function<void()>& Slot) {
    auto* B = new QPushButton(Caption, FNormalPage);
    // Keeps a click from taking the keyboard focus away from where it was.
    B->setFocusPolicy(Qt::NoFocus);
    connect(B, &QPushButton::clicked, this, [this, Slot] { Guarded(Slot); });
    Column->addWidget(B);
    return B;
  };
  Button("Reset", [this] { CmdReset(); });
  Button("Scramble", [this, Mods] { CmdScramble(Mods()); });
  // Kept because CmdScrambleEndless changes its caption to "STOP scrmb" while it runs.
  FScrambleInfButton = Button("Scrmb inf", [this] { CmdScrambleEndless(); });
  Button("Undo", [this, Mods] { CmdUndo(Mods()); });
  Button("Redo", [this, Mods] { CmdRedo(Mods()); });
  Button("Mark", [this] { CmdMark(); });
  Button("Undo to mark", [this] { CmdUndoToMark(); });
  Button("Zoom +", [this] { CmdZoom(true); });
  Button("Zoom -", [this] { CmdZoom(false); });
  Column->addWidget(new QLabel("Pen width", FNormalPage));
  FPenWidthBar = new QSlider(Qt::Horizontal, FNormalPage);
  FPenWidthBar->setRange(1, 10);
  // Set before the signal is connected, so building the panel does not call SetPenWidth.
  FPenWidthBar->setValue(1);
  connect(FPenWidthBar, &QSlider::valueChanged, this, &TMainForm::SetPenWidth);
  Column->addWidget(FPenWidthBar);
  Column->addWidget(new QLabel("Explode", FNormalPage));
  FExplodeBar = new QSlider(Qt::Horizontal, FNormalPage);
  FExplodeBar->setRange(10, 20);
  // The slider's lowest position, also set before connecting. CmdSelectEngine hands the current
  // value to a new engine.
  FExplodeBar->setValue(10);
  connect(FExplodeBar, &QSlider::valueChanged, this, &TMainForm::SetExplode);
  Column->addWidget(FExplodeBar);
  for (int i = 0; i < 4; ++i) {
    FOptionChecks[i] = new QCheckBox(kOptionKeys[i], FNormalPage);
    FOptionChecks[i]->setFocusPolicy(Qt::NoFocus);
    connect(FOptionChecks[i], &QCheckBox::toggled, this, [this] { SyncDisplayOptions(); });
    Column->addWidget(FOptionChecks[i]);
  }
  // Must come after the loop: checking the box fires SyncDisplayOptions, which reads all four
  // boxes, and inside the loop the later ones would not exist yet.
  FOptionChecks[0]->setChecked(true);
  Column->addStretch();

  // The colour-mode and debug pages are filled by their own modules; the debug page keeps the
  // log and the pre-script text from the start, because loading already uses them.
  BuildColorPage();
  BuildDebugPage();
  // The order of adding fixes the page numbers: 0 normal, 1 colour, 2 debug. Adding a page also
  // hands its ownership to the stacked widget.
  FRightPanel->addWidget(FNormalPage);
  FRightPanel->addWidget(FColorPage);
  FRightPanel->addWidget(FDebugPage);
  FRightPanel->setCurrentIndex(0);
  // Connected after the pages are in place, because adding the first page already emits
  // currentChanged.
  connect(FRightPanel, &QStackedWidget::currentChanged, this, [this] { ShowLog(); });
  InstallPageCycling();

  auto* Dock = new QWidget(this);
  auto* Row = new QHBoxLayout(Dock);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(0);
  // The stretch of 1 gives the view the spare width when the window grows; the panel keeps its
  // fixed 101 pixels. FView must exist before this function is called.
  Row->addWidget(FView, 1);
  Row->addWidget(FRightPanel);
  setCentralWidget(Dock);
}

void TMainForm::BuildStatusBar() {
  auto Panel = [this](const QString& Text) {
    auto* L = new QLabel(Text, this);
    L->setMinimumWidth(kPanelWidth);
    // A QLabel has no clicked signal, so the window watches the label's events and handles the
    // mouse release in eventFilter.
    L->installEventFilter(this);
    statusBar()->addWidget(L);
    return L;
  };
  FTimerPanel = Panel("Timer:");
  FMovesPanel = Panel("Moves:");
  FStatusPanel = Panel("Status:");
  BuildSolveTimer();
  FNotePanel = new QLabel(this);
  // The note takes the rest of the bar's width and, unlike the three labels before it, has no
  // event filter.
  statusBar()->addWidget(FNotePanel, 1);
}

// Status-bar clicks: the timer panel resets the timer, the moves panel the move counter.
bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonRelease) {
    if (Watched == FTimerPanel) ResetTimer();
    if (Watched == FMovesPanel) ResetMoves();
  }
  // The click is not swallowed here: the base class decides, so the label still gets its own
  // events.
  return QMainWindow::eventFilter(Watched, Event);
}
