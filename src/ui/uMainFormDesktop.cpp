// What makes the window at home on a Linux desktop: "Open recent", full screen, the light or
// dark colour scheme, the Help menu with its shortcuts table, the authors' guide and "About",
// and the tips a first start shows over the view.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gif_lib.h>
#include <pugixml.hpp>

#include "files/uLibrary.h"
#include "records/uSolveTimer.h"
#include "ui/uMainForm.h"
#include "ui/uMenuBarStyle.h"
#include "ui/uTipBar.h"
#include "ui/uView3d.h"

#ifndef QUORVEX_VERSION
#define QUORVEX_VERSION "0.0.0"
#endif

namespace {
// The stored list is cut to this length on load and on each addition. Ten is also as many entries
// as BuildRecentMenu can give a digit of their own.
constexpr int kRecentCount = 10;
const char* const kRecentKey = "Recent/Files";
const char* const kSchemeKey = "Options/ColorScheme";
const char* const kTipsClosedKey = "Tips/Closed";
const char* const kInspectionKey = "Solves/Inspection";
}  // namespace

// The menus are built first and the settings read last. Restoring them ticks actions and fires
// their handlers, so FRecentMenu, FSchemeActions and FSolveTimer have to exist by then.
void TMainForm::BuildDesktopMenus(QMenu* Commands, QMenu* Options) {
  // Kept as a callable member that ShowAuthorsGuide goes through. startDetached does not wait for
  // the program, and its result says only whether the program started.
  StartProgram = [](const QString& Program, const QStringList& Arguments) {
    return QProcess::startDetached(Program, Arguments);
  };
  // The puzzle menus' markers stand beside their names, not instead of them.
  auto* Style = new TMenuBarStyle;
  // QWidget::setStyle does not take ownership, so the menu bar is made the parent to free the
  // style with it.
  Style->setParent(menuBar());
  menuBar()->setStyle(Style);

  FRecentMenu = new QMenu("Open recent", Commands);
  // Goes in before the menu's second action. With fewer than two actions value(1) is null, and
  // insertMenu then appends.
  Commands->insertMenu(Commands->actions().value(1), FRecentMenu);

  FActFullScreen = Options->addAction("Full screen");
  FActFullScreen->setCheckable(true);
  FActFullScreen->setShortcut(QKeySequence("F11"));
  // Uses triggered, which setChecked does not emit, so ToggleFullScreen can correct the tick
  // without calling itself again.
  connect(FActFullScreen, &QAction::triggered, this, [this] { ToggleFullScreen(); });

  QMenu* Schemes = Options->addMenu("Colour scheme");
  auto* Group = new QActionGroup(this);
  const TColorScheme Choices[3] = {TColorScheme::System, TColorScheme::Light, TColorScheme::Dark};
  for (int i = 0; i < 3; ++i) {
    // The caption is also the key: SetColorScheme turns it back into a scheme with
    // ColorSchemeFromText to find the action to tick. A caption that function cannot read back
    // would break the tick.
    FSchemeActions[i] = Schemes->addAction(ColorSchemeText(Choices[i]));
    FSchemeActions[i]->setCheckable(true);
    Group->addAction(FSchemeActions[i]);
    connect(FSchemeActions[i], &QAction::triggered, this, [this, Scheme = Choices[i]] { SetColorScheme(Scheme); });
  }

  BuildMovesPanel(Options);
  BuildAuthoring(Options);
  BuildAnalysis(Commands, Options);
  // Speedsolvers' inspection: 15 s to look after a scramble, +2 or DNF past it.
  QAction* Inspection = Options->addAction("Inspection before solves");
  Inspection->setCheckable(true);
  // Uses toggled rather than triggered, so restoring the stored value below also reaches the
  // timer. A stored false changes nothing and fires nothing, as the action starts unchecked.
  connect(Inspection, &QAction::toggled, this, [this](bool On) {
    FSolveTimer->SetInspection(On);
    // The temporary QSettings writes its changes to the file as it is destroyed, at the end of
    // this statement.
    QSettings(SettingsFileName(), QSettings::IniFormat).setValue(kInspectionKey, On);
  });

  QAction* Statistics = Options->addAction("Solve statistics...");
  Statistics->setShortcut(QKeySequence("F9"));
  connect(Statistics, &QAction::triggered, this, [this] { ShowStatistics(); });

  QMenu* Help = menuBar()->addMenu("Help");
  connect(Help->addAction("Keyboard shortcuts"), &QAction::triggered, this, [this] { ShowShortcuts(); });
  Help->actions().last()->setShortcut(QKeySequence::HelpContents);
  connect(Help->addAction("Puzzle authors' guide"), &QAction::triggered, this, [this] { ShowAuthorsGuide(); });
  Help->addSeparator();
  connect(Help->addAction("About Quorvex"), &QAction::triggered, this, [this] { ShowAbout(); });

  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  FRecentFiles = Ini.value(kRecentKey).toStringList().mid(0, kRecentCount);
  BuildRecentMenu();
  Inspection->setChecked(Ini.value(kInspectionKey, false).toBool());
  FColorScheme = ColorSchemeFromText(Ini.value(kSchemeKey).toString());
  SetColorScheme(FColorScheme);
}

// --- Open recent ---

void TMainForm::BuildRecentMenu() {
  FRecentMenu->clear();
  for (int i = 0; i < FRecentFiles.size(); ++i) {
    // A copy, so the handler below keeps its own path whatever later happens to the list.
    const QString File = FRecentFiles[i];
    // The digit is the entry's access key: entries 1 to 9 get their own number and the tenth gets
    // 0, since 10 % 10 is 0.
    QAction* A = FRecentMenu->addAction(QString("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(File).fileName()));
    A->setToolTip(File);
    A->setData(File);
    connect(A, &QAction::triggered, this, [this, File] { OpenRecentFile(File); });
  }
  FRecentMenu->addSeparator();
  QAction* Clear = FRecentMenu->addAction("Clear list");
  Clear->setEnabled(!FRecentFiles.isEmpty());
  connect(Clear, &QAction::triggered, this, [this] {
    FRecentFiles.clear();
    QSettings(SettingsFileName(), QSettings::IniFormat).setValue(kRecentKey, FRecentFiles);
    BuildRecentMenu();
  });
}

void TMainForm::AddRecentFile(const QString& FileName) {
  // The list holds absolute paths, so a file opened once by a relative name and once by its full
  // one is a single entry. Symbolic links are not resolved and count as separate files.
  const QString File = QFileInfo(FileName).absoluteFilePath();
  // Removing before prepending moves a known file to the front instead of listing it twice: A, B,
  // C with C opened again becomes C, A, B.
  FRecentFiles.removeAll(File);
  FRecentFiles.prepend(File);
  while (FRecentFiles.size() > kRecentCount) FRecentFiles.removeLast();
  // Written at once: the list is worth keeping even if the program never closes normally.
  QSettings(SettingsFileName(), QSettings::IniFormat).setValue(kRecentKey, FRecentFiles);
  // The list can be added to before BuildDesktopMenus has made the menu; then only the list and
  // the settings change.
  if (FRecentMenu) BuildRecentMenu();
}

// The player is asked first, then the load waits for running operations to end. The name is
// captured by value because the request may run after this method has returned.
void TMainForm::OpenRecentFile(const QString& FileName) {
  if (!MayLeaveSolve("open another puzzle")) return;
  RunWhenIdle([this, FileName] {
    // A failed load ends here, so the list and its order stay as they were.
    if (!LoadPuzzleFromFile(FileName)) return;
    CurrentPuzzle->Header.FileName = FileName.toStdString();
    PuzzleChanged();
    AddRecentFile(FileName);
  });
}

// --- Full screen and colour scheme ---

void TMainForm::ToggleFullScreen() {
  if (isFullScreen()) {
    if (FWasMaximized)
      showMaximized();
    else
      showNormal();
  } else {
    // Noted before the switch, so that leaving full screen can bring back a maximized window as
    // maximized.
    FWasMaximized = isMaximized();
    showFullScreen();
  }
  // The tick follows the window's real state, not the click, so it is also right when the method
  // is called from elsewhere.
  FActFullScreen->setChecked(isFullScreen());
}

void TMainForm::SetColorScheme(TColorScheme Scheme) {
  FColorScheme = Scheme;
  ApplyColorScheme(Scheme);
  for (QAction* A : FSchemeActions)
    if (A) A->setChecked(ColorSchemeFromText(A->text()) == Scheme);
  // The menu bar's own style wraps the application's, which may have changed with the scheme.
  auto* Style = new TMenuBarStyle;
  // Taken before setStyle replaces it. Without a style of its own the menu bar returns the
  // application's, which must not be deleted; hence the comparison below. The old one is deleted
  // only after the new one is in place.
  QStyle* Old = menuBar()->style();
  Style->setParent(menuBar());
  menuBar()->setStyle(Style);
  if (Old != QApplication::style()) delete Old;
}

// --- Help ---

QList<QPair<QString, QString>> TMainForm::ShortcutTable() const {
  QList<QPair<QString, QString>> Table;
  auto AddAction = [&Table](const QAction* A) {
    // Drops any key text after a tab and the access-key marks: "&Undo\tCtrl+Z" becomes "Undo".
    const QString Caption = A->text().section('\t', 0, 0).remove('&');
    QStringList Keys;
    for (const QKeySequence& K : A->shortcuts()) Keys << K.toString(QKeySequence::NativeText);
    // Actions without a key or a caption are left out, which also drops separators.
    if (!Keys.isEmpty() && !Caption.isEmpty()) Table.append(qMakePair(Caption, Keys.join(", ")));
  };
  // A std::function, because the lambda has to call itself for submenus at any depth. An action
  // that opens a submenu is not listed itself, only what lies under it.
  std::function<void(const QList<QAction*>&)> Walk = [&](const QList<QAction*>& Actions) {
    for (const QAction* A : Actions) {
      if (A->menu())
        Walk(A->menu()->actions());
      else
        AddAction(A);
    }
  };
  Walk(menuBar()->actions());
  for (const QAction* A : actions()) AddAction(A);
  // The keys that turn layers while the view has the focus.
  for (const auto& [Key, Moves] : FKeyMap.Entries())
    Table.append(qMakePair("Make " + Moves, Key.toString(QKeySequence::NativeText)));
  // The rows from here on are written by hand: the view handles these keys and mouse gestures
  // directly, so there is no QAction to collect them from. Change them together with
  // ViewKeyPressOf and the mouse handlers.
  Table.append(qMakePair(QString("Choose the axis (any puzzle)"), QString("PageUp, PageDown")));
  Table.append(qMakePair(QString("Choose the layer"), QString("Up, Down")));
  Table.append(qMakePair(QString("Choose the other end of the axis"), QString("End")));
  Table.append(qMakePair(QString("Turn the chosen layer one stop"), QString("Right, Left")));
  Table.append(qMakePair(QString("Rotate the whole puzzle about the axis"), QString("Ctrl+Right, Ctrl+Left")));
  Table.append(qMakePair(QString("Undo, redo one turn (view focused)"), QString("Backspace, Shift+Backspace")));
  Table.append(qMakePair(QString("Turn a layer"), QString("Drag a sticker with the left button")));
  Table.append(qMakePair(QString("Rotate the view"), QString("Drag with the right button, or the left button off the puzzle")));
  Table.append(qMakePair(QString("Rotate the whole puzzle"), QString("Drag with the middle button, or Alt + left button")));
  Table.append(qMakePair(QString("Undo or redo 10, 100, 1000 turns"), QString("Shift, Ctrl or Alt + click on Undo or Redo")));
  return Table;
}

void TMainForm::ShowShortcuts() {
  QDialog Dialog(this);
  Dialog.setWindowTitle("Keyboard shortcuts");
  auto* Column = new QVBoxLayout(&Dialog);
  const auto Table = ShortcutTable();
  auto* Grid = new QTableWidget(static_cast<int>(Table.size()), 2, &Dialog);
  Grid->setHorizontalHeaderLabels({"Command", "Keys"});
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int i = 0; i < Table.size(); ++i) {
    Grid->setItem(i, 0, new QTableWidgetItem(Table[i].first));
    Grid->setItem(i, 1, new QTableWidgetItem(Table[i].second));
  }
  Grid->resizeColumnsToContents();
  Column->addWidget(Grid);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, &Dialog);
  // Close has the reject role, so the button box reports it as rejected, not accepted.
  connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Column->addWidget(Buttons);
  Dialog.resize(560, 480);
  Dialog.exec();
}

// Returns the first candidate that is an existing file, or an empty string. The paths are joined
// without a separator, so ProgramDir has to end in a slash. canonicalFilePath removes the "..":
// from /usr/share/quorvex/ the second candidate becomes
// /usr/share/doc/quorvex/docs/puzzle-format.md.
QString TMainForm::AuthorsGuideFile() {
  const QString Dir = QString::fromStdString(TLibrary::ProgramDir());
  const QStringList Candidates = {
      Dir + "docs/puzzle-format.md",                  // a build tree or a one-folder install
      Dir + "../doc/quorvex/docs/puzzle-format.md",   // installed: the data in share/quorvex
      QStringLiteral("/usr/share/doc/quorvex/docs/puzzle-format.md"),
  };
  for (const QString& C : Candidates)
    if (QFileInfo(C).isFile()) return QFileInfo(C).canonicalFilePath();
  return QString();
}

void TMainForm::ShowAuthorsGuide() {
  const QString File = AuthorsGuideFile();
  if (File.isEmpty()) {
    ShowError("The puzzle authors' guide (puzzle-format.md) is not installed with this copy of Quorvex.");
    return;
  }
  // An unset StartProgram counts as a failed start. Success means only that xdg-open was started;
  // what it does afterwards is not reported here.
  if (!StartProgram || !StartProgram("xdg-open", {File}))
    ShowError("Could not open " + File + ": no program to show it was found (xdg-open).");
}

QString TMainForm::AboutText() {
  // Each arg call fills the lowest-numbered places left, so the calls must keep the order of the
  // numbers. %2 is the Qt running now and %3 the one compiled against. The pugixml number is split
  // by digits: 1230 would show as 1.23, its last digit dropped.
  return QString("Quorvex %1 - a simulator of 3D twisty puzzles.\n\n"
                 "Licence: MIT (see LICENSE).\n\n"
                 "Libraries:\n"
                 "  Qt %2 (built with %3)\n"
                 "  pugixml %4.%5\n"
                 "  giflib %6.%7.%8\n"
                 "  EGL and OpenGL (Mesa) for the OpenGL engine\n"
                 "Built with %9.")
      .arg(QUORVEX_VERSION, qVersion(), QT_VERSION_STR)
      .arg(PUGIXML_VERSION / 1000)
      .arg(PUGIXML_VERSION % 1000 / 10)
      .arg(GIFLIB_MAJOR)
      .arg(GIFLIB_MINOR)
      .arg(GIFLIB_RELEASE)
      .arg(QString("GCC ") + __VERSION__);
}

void TMainForm::ShowAbout() { QMessageBox::about(this, "About Quorvex", AboutText()); }

// --- First-run tips ---

void TMainForm::ShowFirstRunTips(bool FirstRun) {
  // The tips need both a first run and no record of having been closed.
  if (!FirstRun || QSettings(SettingsFileName(), QSettings::IniFormat).value(kTipsClosedKey, false).toBool()) return;
  FTipBar = new TTipBar(FView);
  // Only closing the bar writes the key; showing it does not. The handler is set before show, so
  // it is in place by the time the bar can be closed.
  FTipBar->OnClosed = [this] {
    QSettings(SettingsFileName(), QSettings::IniFormat).setValue(kTipsClosedKey, true);
  };
  FTipBar->show();
}
