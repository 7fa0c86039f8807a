// The commands of the main window's menus, buttons and status bar, the tray, dropped files and
// the engine switch, with the machinery that keeps long operations from outliving the puzzle
// or the engine they work on.
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "files/uLibrary.h"
#include "files/uXmlReadWrite.h"
#include "geometry/uErrors.h"
#include "script/uScript.h"
#include "ui/uArtwork.h"
#include "ui/uEngineFactory.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormGuards.h"
#include "ui/uOrderDialog.h"

namespace {

// Pacing of redraws and event processing in the scramble loops.
constexpr qint64 kRefreshMs = 100;
constexpr TReal kZoomStep = 1.2L;
constexpr TReal kWheelZoomStep = 1.1L;
constexpr int kDefaultLighting = 3;

// 10, 100 or 1000 for Shift, Ctrl or Alt (tested in that order); 0 for none of them.
int RepeatCount(Qt::KeyboardModifiers Modifiers) {
  if (Modifiers & Qt::ShiftModifier) return 10;
  if (Modifiers & Qt::ControlModifier) return 100;
  if (Modifiers & Qt::AltModifier) return 1000;
  // Zero is a case of its own for the callers: undo and redo take it as a single step run as a
  // long operation, while CmdScramble raises it to one scramble.
  return 0;
}

// Gives the path for disk access. The header keeps the name as it was stored, so code that reads
// or writes the file has to resolve it first.
QString Resolved(const std::string& FileName) { return QString::fromStdString(TLibrary::ResolveFileName(FileName)); }

// The clock starts with the first call, which therefore returns a value at or near 0. The result
// is good for differences between two calls, as in RefreshDue, and not as a time of day.
qint64 NowMs() {
  static QElapsedTimer Clock;
  if (!Clock.isValid()) Clock.start();
  return Clock.elapsed();
}

}  // namespace

// --- Long operations ---

void TMainForm::Guarded(const std::function<void()>& Command) {
  // Slots and event handlers are called from Qt's event loop, which exceptions must not cross. The
  // error ends here as a message; a thrown type that does not derive from std::exception still
  // passes through.
  try {
    Command();
  } catch (const std::exception& E) {
    ShowError(QString::fromStdString(E.what()));
  }
}

// Runs the request at once when nothing is busy; otherwise queues it and asks the running
// operation to end, after which RunPending picks it up. A queued request runs after its caller has
// returned, so its lambda must capture locals by value.
void TMainForm::RunWhenIdle(std::function<void()> Request) {
  if (!Busy()) {
    Guarded(Request);
    return;
  }
  FPending.push_back(std::move(Request));
  // Three kinds of loop need three signals: the flag reaches loops that poll StopRequested, the
  // zeroed tag ends the endless scramble, and Stop ends a script, which polls neither.
  FStopRequested = true;
  FScrambleInfTag = 0;
  if (FMacroRunning) SharedScript().Stop = true;
}

void TMainForm::RunPending() {
  if (Busy()) return;  // another operation started meanwhile; its end comes back here
  // The queue is swapped out before anything runs, so a request that queues another one adds to
  // the empty FPending and not to the list being walked.
  std::vector<std::function<void()>> Requests;
  Requests.swap(FPending);
  // A waiting close wins over the queued requests: they have already been moved to the local list
  // and are dropped with it. The flag is cleared before close(), so a later call does not close
  // again.
  if (FCloseAfterBusy) {
    FCloseAfterBusy = false;
    close();
    return;
  }
  for (auto& Request : Requests) Guarded(Request);
}

void TMainForm::ProcessPendingEvents() {
  // After a stop request no more events are handled here, so the running loop can unwind without
  // new clicks or keys starting work on top of it.
  if (!FStopRequested) QCoreApplication::processEvents();
}

// Says yes at most once per 100 ms and notes the time when it does. With the last refresh at 500,
// calls up to 600 return false and one at 601 returns true. The time is shared by the loops that
// ask, and asking uses up the turn, so call it once per pass.
bool TMainForm::RefreshDue() {
  const qint64 Now = NowMs();
  if (Now - FLastRefresh <= kRefreshMs) return false;
  FLastRefresh = Now;
  return true;
}

// --- Files ---

namespace {
const char* const kLastFolderKey = "Files/LastFolder";

// Both as written and with links resolved: a library linked into the program folder is its own.
bool IsWithin(const QString& Folder, const std::string& Parent) {
  const QDir ParentDir(QString::fromStdString(Parent));
  const QDir FolderDir(Folder);
  // Compares two spellings of each folder. The added "/" keeps a sibling out: "/opt/app2" starts
  // with "/opt/app" but is not inside it. canonicalPath() is empty for a folder that does not
  // exist, hence the tests for empty.
  for (const QString& Inside : {QDir::cleanPath(ParentDir.absolutePath()), ParentDir.canonicalPath()})
    for (const QString& Path : {QDir::cleanPath(FolderDir.absolutePath()), FolderDir.canonicalPath()})
      if (!Inside.isEmpty() && !Path.isEmpty() && (Path == Inside || Path.startsWith(Inside + "/"))) return true;
  return false;
}
}  // namespace

QString TMainForm::DialogFolder() const {
  // The program's own folders hold its data, settings and shipped files, never the user's
  // documents: a dialog that starts there invites the user to open or replace them.
  const std::string Program = TLibrary::ProgramDir();
  // A folder qualifies when it still exists and lies in none of the program's own folders; a
  // remembered folder that has been deleted fails the isDir test.
  auto Usable = [&](const QString& Folder) {
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) return false;
    for (const std::string& Own : {Program, TLibrary::WritableDir(Program), TLibrary::ConfigDir(Program),
                                   TLibrary::CacheDir(Program)})
      if (IsWithin(Folder, Own)) return false;
    return true;
  };
  // Tried in order: the folder of the last accepted dialog, the documents folder, then the home
  // folder, which is taken without a test. The result ends in "/" because ProposedStateName
  // appends a file name directly.
  const QString Last = QSettings(SettingsFileName(), QSettings::IniFormat).value(kLastFolderKey).toString();
  if (Usable(Last)) return Last + "/";
  const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (Usable(Documents)) return Documents + "/";
  return QDir::homePath() + "/";
}

// Kind "open" picks an existing file, "capture" a picture to write, and anything else a puzzle
// file to save. Cancelling returns an empty string, which callers must test for.
QString TMainForm::AskFor(const QString& Kind, const QString& Proposed) {
  QFileDialog Dialog(this);
  Dialog.setDirectory(DialogFolder());
  if (Kind == "open") {
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters({"All supported (*.cub *.xml)", "Cub (*.cub)", "XML (*.xml)", "All (*)"});
    Dialog.setDefaultSuffix("cub");
  } else {
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (Kind == "capture") {
      const QStringList Filters{"Bmp (*.bmp)", "Gif (*.gif)", "Jpg (*.jpg)", "Png (*.png)", "All (*)"};
      Dialog.setNameFilters(Filters);
      // FCaptureFilterIndex counts from 1: 2 selects "Gif (*.gif)". An index outside the list,
      // such as 0, falls back to the first entry.
      Dialog.selectNameFilter(Filters.value(FCaptureFilterIndex - 1, Filters.first()));
    } else {
      Dialog.setNameFilters({"Cub (*.cub)", "XML (*.xml)", "All (*)"});
      Dialog.setDefaultSuffix("cub");
    }
  }
  if (!Proposed.isEmpty()) Dialog.selectFile(Proposed);
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return QString();
  // Remembered as soon as the dialog is accepted, whether or not the file can then be read or
  // written. DialogFolder tests the folder again before using it.
  QSettings(SettingsFileName(), QSettings::IniFormat)
      .setValue(kLastFolderKey, QFileInfo(Dialog.selectedFiles().first()).absolutePath());
  if (Kind == "capture") {
    const QStringList Filters = Dialog.nameFilters();
    // indexOf gives -1 for an unknown filter, which is stored as 0 and leads back to the first
    // filter next time.
    FCaptureFilterIndex = static_cast<int>(Filters.indexOf(Dialog.selectedNameFilter())) + 1;
  }
  return Dialog.selectedFiles().first();
}

QString TMainForm::ProposedStateName() const {
  // completeBaseName drops just the last extension: "Cube.v2.xml" is proposed as "Cube.v2.cub".
  // Without a file name the proposal is "Puzzle.cub".
  const QString Base = CurrentPuzzle ? QFileInfo(QString::fromStdString(CurrentPuzzle->Header.FileName)).completeBaseName()
                                     : QString();
  return DialogFolder() + (Base.isEmpty() ? QString("Puzzle") : Base) + ".cub";
}

void TMainForm::CmdOpen() {
  // The player is asked before RunWhenIdle, so a refusal leaves a running operation undisturbed.
  if (!MayLeaveSolve("open another puzzle")) return;
  RunWhenIdle([this] {
    const QString FileName = AskFileName("open", QString());
    if (FileName.isEmpty()) return;
    if (LoadPuzzleFromFile(FileName)) {
      // The name goes into the header before PuzzleChanged is called, so whatever that call
      // updates sees the new name.
      CurrentPuzzle->Header.FileName = FileName.toStdString();
      PuzzleChanged();
      AddRecentFile(FileName);
    }
  });
}

// A definition document is the puzzle's source, not a place for its state: rewriting it would
// drop its scripts, textures and solved states and change what "Reset" goes back to. Such a
// puzzle is saved as a state file under a name the user confirms.
void TMainForm::CmdSave() {
  if (!CurrentPuzzle) return;
  const std::string& FileName = CurrentPuzzle->Header.FileName;
  // The suffix is compared in lower case, so "CUBE.XML" also counts as a definition document. A
  // puzzle without a file name has nowhere to be written and takes the same way.
  if (FileName.empty() || QFileInfo(QString::fromStdString(FileName)).suffix().toLower() == "xml") {
    CmdSaveAs();
  } else {
    SavePuzzleToFile(Resolved(FileName));
  }
  PuzzleChanged();
}

void TMainForm::CmdSaveAs() {
  if (!CurrentPuzzle) return;
  const QString FileName = AskFileName("save", ProposedStateName());
  if (FileName.isEmpty()) return;
  SavePuzzleToFile(FileName);
  // Stored after the save has returned: if writing throws, the puzzle keeps its former name and a
  // later Save does not go to the file that failed.
  CurrentPuzzle->Header.FileName = FileName.toStdString();
}

void TMainForm::DropFiles(const QStringList& FileNames) {
  if (!MayLeaveSolve("open the dropped file")) return;
  RunWhenIdle([this, FileNames] {
    // The first file that loads is shown; when none does, the user learns why the last one failed.
    QString LastError;
    for (const QString& FileName : FileNames) {
      try {
        // With one file that throws and a second that loads, the second is shown and the first
        // one's error is never reported. A plain false from the load is passed over without a
        // message.
        if (LoadPuzzleFromFile(FileName)) {
          CurrentPuzzle->Header.FileName = FileName.toStdString();
          PuzzleChanged();
          AddRecentFile(FileName);
          return;
        }
      } catch (const std::exception& E) {
        LastError = QString::fromStdString(E.what());
      }
    }
    if (!LastError.isEmpty()) ShowError(LastError);
  });
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  // Accepts whatever carries URLs; dropEvent sorts out those that are local files.
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event) {
  QStringList FileNames;
  for (const QUrl& Url : Event->mimeData()->urls())
    if (Url.isLocalFile()) FileNames << Url.toLocalFile();
  Event->acceptProposedAction();
  Guarded([&] { DropFiles(FileNames); });
}

// --- Reset, scramble, macros ---

void TMainForm::CmdReset() {
  if (!CurrentPuzzle || FInteractiveDisabled || !MayLeaveSolve("reset the puzzle")) return;
  RunWhenIdle([this] {
    // A copy, not a reference: loading can replace the puzzle whose header holds the string, and
    // the name is needed afterwards.
    const std::string FileName = CurrentPuzzle->Header.FileName;
    if (!FileName.empty() && QFileInfo::exists(Resolved(FileName))) {
      LoadPuzzleFromFile(QString::fromStdString(FileName));
      CurrentPuzzle->Header.FileName = FileName;
      PuzzleChanged();
    } else {
      // With no file on disk to read again, the puzzle is rebuilt from its class, keeping its name
      // and file name.
      const std::string Name = CurrentPuzzle->Header.Name;
      OpenPuzzle(TLibrary::GetPuzzleClassByName(CurrentPuzzle->ClassName()), Name, FileName);
    }
    ResetMoves();
  });
}

// A "Scramble" macro in the puzzle's file takes precedence; the built-in scramble runs when there
// is no file name or the macro call returns false. It does not lock or redraw anything itself: the
// callers hold the operation and the interactive lock around it.
void TMainForm::ScrambleOnce() {
  TPuzzle& P = *CurrentPuzzle;
  const std::string FileName = P.Header.FileName.empty() ? std::string() : TLibrary::ResolveFileName(P.Header.FileName);
  if (FileName.empty() || !TXmlReadWrite::PuzzleExecMacroFromXmlFile(P, FileName, "Scramble")) P.Scramble();
}

// A scramble inside another long operation (a snap animation, the capture batch) would turn
// layers under it, so it waits for none: it is simply not started.
bool TMainForm::CanStartScramble() const {
  return CurrentPuzzle && !FInteractiveDisabled && !Busy() && CurrentPuzzle->TurningState == tsFree;
}

void TMainForm::CmdScramble(Qt::KeyboardModifiers Modifiers) {
  if (!CanStartScramble() || !MayLeaveSolve("scramble again")) return;
  const int Count = std::max(1, RepeatCount(Modifiers));
  // Taken before any scrambling, so that SolveScrambled at the end can tell the earlier history
  // from the turns made here.
  const int HistoryBefore = CurrentPuzzle->UndoCount();
  const TPuzzle* Scrambled = CurrentPuzzle.get();
  // A random position where the puzzle has a model: one is as scrambled as many.
  const TRandomScramble RandomState = RandomStateScramble();
  // Preparing the model lets the window run: the document may have been replaced meanwhile.
  // A preparation cancelled (or stopped by closing) cancels the scramble: the player asked for
  // nothing else, and a close must save the position as it was.
  if (CurrentPuzzle.get() != Scrambled || RandomState == TRandomScramble::None) return;
  // Own means that the scramble still has to be made by turns here. Any other result that gets
  // this far skips the loop, so a repeat count from Shift, Ctrl or Alt has no effect on it.
  if (RandomState == TRandomScramble::Own) {
    TLongOperation Operation(*this);
    TInteractiveLock Lock(*this);
    for (int i = 0; i < Count && !Operation.StopRequested(); ++i) {
      ScrambleOnce();
      if (RefreshDue()) ProcessPendingEvents();
    }
  }
  ShowMoves();
  CurrentPuzzle->AfterTurnEvent(ttManual);
  GraphicsEngine->ReCalc();
  RepaintView();
  ShowStatus();
  ResetTimer();
  ResetMoves();
  SolveScrambled(HistoryBefore);
}

bool TMainForm::EndlessScrambleRunning() const { return FScrambleInfTag != 0; }

void TMainForm::CmdScrambleEndless() {
  // The same button starts and stops. The second click arrives through ProcessPendingEvents inside
  // the loop below, clears the tag and returns; the loop sees the 0 in its condition and ends.
  if (FScrambleInfTag != 0) {
    FScrambleInfTag = 0;
    return;
  }
  if (!CanStartScramble() || !MayLeaveSolve("scramble without end")) return;
  FScrambleInfTag = 1;
  FScrambleInfButton->setText("STOP scrmb");
  // However the loop ends, the button and the view come back to rest.
  auto Finish = [this] {
    FScrambleInfButton->setText("Scrmb inf");
    FScrambleInfTag = 0;
    GraphicsEngine->ReCalc();
    RepaintView();
    ShowStatus();
    ResetTimer();
    ResetMoves();
  };
  try {
    TLongOperation Operation(*this);
    TInteractiveLock Lock(*this);
    while (FScrambleInfTag != 0 && !Operation.StopRequested()) {
      ScrambleOnce();
      // Scrambles run at full speed between refreshes. Drawing and event handling happen about
      // every 100 ms, so a click on the button is noticed at the next refresh and not at once.
      if (!RefreshDue()) continue;
      ShowMoves();
      GraphicsEngine->ReCalc();
      RepaintView();
      ProcessPendingEvents();
    }
  } catch (...) {
    // By now unwinding has already released the lock and the operation, because they live inside
    // the try block. The error then travels on to Guarded.
    Finish();
    throw;
  }
  Finish();
}

void TMainForm::ExecuteMacro(const std::string& MacroName) {
  if (!CurrentPuzzle || CurrentPuzzle->TurningState != tsFree) return;
  {
    TLongOperation Operation(*this);
    TInteractiveLock Lock(*this);
    // Tells RunWhenIdle that a script has to be stopped as well. As the last local declared it is
    // destroyed first, so the flag is down again before the operation ends, also when the macro
    // throws.
    struct TMacroFlag {
      bool& Flag;
      ~TMacroFlag() { Flag = false; }
    } MacroFlag{FMacroRunning = true};
    // RunWhenIdle may have left Stop set while ending an earlier macro; without clearing it that
    // old request would still stand for this one.
    SharedScript().Stop = false;
    TXmlReadWrite::PuzzleExecMacroFromXmlFile(*CurrentPuzzle, TLibrary::ResolveFileName(CurrentPuzzle->Header.FileName),
                                              MacroName);
  }
  GraphicsEngine->ReCalc();
  RepaintView();
  ShowStatus();
  ShowMoves();
}

// --- Undo, redo, marks, zoom ---

void TMainForm::CmdUndo(Qt::KeyboardModifiers Modifiers) {
  if (!CurrentPuzzle || CurrentPuzzle->TurningState != tsFree) return;
  // With a modifier the steps are made with false and the picture is recalculated once at the end;
  // the loop ends early at the first Undo that returns false. Without one, a single step is made
  // with true inside a long operation, so that requests arriving meanwhile wait for it.
  if (const int Count = RepeatCount(Modifiers)) {
    for (int i = 0; i < Count && CurrentPuzzle->Undo(false); ++i) {
    }
    GraphicsEngine->ReCalc();
  } else {
    TLongOperation Operation(*this);
    CurrentPuzzle->Undo(true);
  }
  ShowMoves();
  RepaintView();
  ShowStatus();
}

void TMainForm::CmdRedo(Qt::KeyboardModifiers Modifiers) {
  if (!CurrentPuzzle || CurrentPuzzle->TurningState != tsFree) return;
  if (const int Count = RepeatCount(Modifiers)) {
    for (int i = 0; i < Count && CurrentPuzzle->Redo(false); ++i) {
    }
    GraphicsEngine->ReCalc();
  } else {
    TLongOperation Operation(*this);
    CurrentPuzzle->Redo(true);
  }
  ShowMoves();
  RepaintView();
  ShowStatus();
}

void TMainForm::CmdMark() {
  if (!CurrentPuzzle) return;
  CurrentPuzzle->AddMark();
  JournalSync();
}

void TMainForm::CmdUndoToMark() {
  if (!CurrentPuzzle || CurrentPuzzle->TurningState != tsFree) return;
  CurrentPuzzle->UndoToMark();
  GraphicsEngine->ReCalc();
  ShowMoves();
  RepaintView();
  ShowStatus();
}

void TMainForm::CmdZoom(bool In) {
  GraphicsEngine->Zoom = std::clamp(In ? GraphicsEngine->Zoom * kZoomStep : GraphicsEngine->Zoom / kZoomStep,
                                    TBaseGraphics::kMinZoom, TBaseGraphics::kMaxZoom);
  RepaintView();
}

void TMainForm::ViewWheel(int Delta) {
  // The size of Delta is ignored: 120 and 240 both make one step of 1.1.
  GraphicsEngine->Zoom = std::clamp(Delta > 0 ? GraphicsEngine->Zoom * kWheelZoomStep : GraphicsEngine->Zoom / kWheelZoomStep,
                                    TBaseGraphics::kMinZoom, TBaseGraphics::kMaxZoom);
  RepaintView();
}

// --- Library navigation ---

void TMainForm::OpenFiltered(int Index) {
  // Callers must have checked that GlobalLibrary exists. An index without an item opens nothing
  // and leaves the current puzzle in place.
  const TLibraryItem* Item = GlobalLibrary->GetFiltered(Index);
  if (Item) OpenPuzzle(*Item->PuzzleClass, Item->Name, Item->FileName);
}

void TMainForm::CmdNextPuzzle(int Step) {
  if (!MayLeaveSolve("open another puzzle")) return;
  RunWhenIdle([this, Step] {
    const int Count = GlobalLibrary ? GlobalLibrary->FilteredCount() : 0;
    if (Count == 0) return;
    const int Current = CurrentPuzzle ? GlobalLibrary->FindPuzzleInFiltered(*CurrentPuzzle) : -1;
    // A puzzle outside the filtered list starts at the first entry going forward and at the last
    // going back. Otherwise the step wraps round; the extra "+ Count" is there because % keeps the
    // sign: from 0 by -1 with 5 puzzles, -1 % 5 is -1, plus 5 gives 4.
    if (Current < 0)
      OpenFiltered(Step > 0 ? 0 : Count - 1);
    else
      OpenFiltered(((Current + Step) % Count + Count) % Count);
  });
}

void TMainForm::CmdRandomPuzzle() {
  if (!MayLeaveSolve("open another puzzle")) return;
  RunWhenIdle([this] {
    const int Count = GlobalLibrary ? GlobalLibrary->FilteredCount() : 0;
    if (Count > 0) OpenFiltered(TUtils::RandomInt(Count));
  });
}

// --- Display options, colours, lighting, engine ---

void TMainForm::SetDisplayOption(int Index, bool On) { FOptionChecks[Index]->setChecked(On); }

// The check boxes are the master copy, and the menu entries and the static drawing options follow
// them. setChecked on an action does not emit triggered, the signal the menu entries listen to, so
// this does not loop back.
void TMainForm::SyncDisplayOptions() {
  bool States[4];
  for (int i = 0; i < 4; ++i) {
    States[i] = FOptionChecks[i]->isChecked();
    if (FOptionActions[i]) FOptionActions[i]->setChecked(States[i]);
  }
  TGraphicsOptions::AntiAlias = States[0];
  TGraphicsOptions::Wired = States[1];
  TGraphicsOptions::ShowAxes = States[2];
  TGraphicsOptions::ShowNormals = States[3];
  if (GraphicsEngine) RepaintView();
}

void TMainForm::SetContourMode(bool On) {
  FActContour->setChecked(On);
  RepaintView();
}

void TMainForm::ChooseColor(int32_t& Color, const QString& Title) {
  const QColor Chosen = QColorDialog::getColor(QColor::fromRgb(ModelColorToRgb(Color)), this, Title);
  // A cancelled dialog returns an invalid colour, and the old one stays.
  if (!Chosen.isValid()) return;
  Color = RgbToModelColor(Chosen.rgb());
  RepaintView();
}

void TMainForm::CmdBodyColor() { ChooseColor(GraphicsEngine->BodyColor, "Body color"); }

void TMainForm::CmdEdgeColor() { ChooseColor(GraphicsEngine->EdgeColor, "Edge color"); }

void TMainForm::CmdBackgroundColor() { ChooseColor(GraphicsEngine->BackgroungColor, "Background color"); }

void TMainForm::CmdLighting() {
  TOrderDialog& Dialog = TOrderDialog::Instance();
  Dialog.SetNumberOfOrders(1, "Input lighting (0-10)", "", "", "Lighting");
  Dialog.SetValue(0, GraphicsEngine->Lighting());
  if (Dialog.exec() != QDialog::Accepted) return;
  bool Ok = false;
  const int Value = Dialog.Text(0).trimmed().toInt(&Ok);
  // Text that is not a whole number, including an empty field, sets the default of 3.
  GraphicsEngine->SetLighting(Ok ? Value : kDefaultLighting);
  RepaintView();
}

void TMainForm::SetPenWidth(int Width) {
  if (!GraphicsEngine) return;
  GraphicsEngine->SetPenWidth(Width);
  RepaintView();
}

void TMainForm::SetExplode(int Explode) {
  if (!GraphicsEngine) return;
  GraphicsEngine->SetExplode(Explode);
  RepaintView();
}

void TMainForm::CmdSelectEngine(const QString& EngineName) {
  RunWhenIdle([this, EngineName] {
    SaveSettings();
    // The old engine's settings must be written before it is destroyed, because the new engine
    // reads its own from the same file below.
    WriteChangedSettings([this](QSettings& Ini) { GraphicsEngine->SaveIni(Ini); });
    const QString Kind = EngineKind(EngineName);
    for (QAction* A : FEngineActions) A->setChecked(A->data().toString() == Kind);
    GraphicsEngine.reset();
    GraphicsEngine = CreateEngineByName(EngineName);
    FZoomScale = 1;
    FGraphicsEngineName = Kind;
    {
      QSettings Ini(SettingsFileName(), QSettings::IniFormat);
      GraphicsEngine->LoadIni(Ini);
    }
    GraphicsEngine->SetPuzzle(CurrentPuzzle.get());
    GraphicsEngine->OnAfterPuzzleLoad();
    GraphicsEngine->ReCalc();
    // Applied after LoadIni, so the position of the slider decides and not a value from the
    // settings file.
    GraphicsEngine->SetExplode(FExplodeBar->value());
    ApplyPartRange();
    ViewResized();
    RepaintView();
  });
}

// --- Tray ---

void TMainForm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  if (Event->type() != QEvent::WindowStateChange || !isMinimized() || !FActMinimizeToTray->isChecked()) return;
  // Without a tray there would be no icon to bring the hidden window back, so it stays an ordinary
  // minimised window.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  // Created at the first minimise and reused afterwards; the window is its parent and deletes it.
  if (!FTray) {
    FTray = new QSystemTrayIcon(ProgramIcon(), this);
    connect(FTray, &QSystemTrayIcon::activated, this, [this] {
      showNormal();
      FTray->hide();
      raise();
      activateWindow();
    });
  }
  FTray->setToolTip(windowTitle());
  // Hidden only after the minimise has been handled, or the window manager restores it again.
  QTimer::singleShot(0, this, [this] {
    hide();
    FTray->show();
  });
}
