// The window's start-up, settings, loading and saving, painting and closing. Its controls,
// status texts, mouse handling, commands and captures have their own files.
#include "ui/uMainForm.h"

#include <malloc.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <clocale>
#include <cmath>
#include <utility>

#include "files/uFileAccess.h"
#include "files/uLibrary.h"
#include "files/uRecoveryJournal.h"
#include "files/uXmlReadWrite.h"
#include "geometry/uErrors.h"
#include "model/uPuzzleUtils.h"
#include "model/uSolvedChecker.h"
#include "notation/uNotation.h"
#include "notation/uPuzzleNotation.h"
#include "records/uSolveStore.h"
#include "records/uSolveTimer.h"
#include "puzzles/uPuzzleClasses.h"
#include "script/uScript.h"
#include "ui/uArtwork.h"
#include "ui/uEngineFactory.h"
#include "ui/uInstanceSlot.h"
#include "ui/uLibraryForm.h"
#include "ui/uMacroForm.h"
#include "ui/uReplayPanel.h"
#include "ui/uStatsForm.h"
#include "ui/uMainFormGuards.h"
#include "ui/uOrderDialog.h"
#include "ui/uProblemsPanel.h"
#include "ui/uSplash.h"
#include "ui/uTipBar.h"
#include "ui/uView3d.h"


namespace {

const char* const kDefaultPuzzleName = "Kestra's cube 3x3x3";

QString LowerSuffix(const QString& FileName) { return QFileInfo(FileName).suffix().toLower(); }

std::string ToStd(const QString& S) { return S.toStdString(); }

}  // namespace

TShiftState ShiftStateOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers) {
  TShiftState S;
  if (Modifiers & Qt::ShiftModifier) S |= ssShift;
  if (Modifiers & Qt::AltModifier) S |= ssAlt;
  if (Modifiers & Qt::ControlModifier) S |= ssCtrl;
  if (Buttons & Qt::LeftButton) S |= ssLeft;
  if (Buttons & Qt::RightButton) S |= ssRight;
  if (Buttons & Qt::MiddleButton) S |= ssMiddle;
  return S;
}

// --- Guards ---

TLongOperation::TLongOperation(TMainForm& Form) : FForm(Form) {
  if (FForm.FBusyDepth++ == 0) FForm.FStopRequested = false;
}

TLongOperation::~TLongOperation() {
  if (--FForm.FBusyDepth > 0) return;
  FForm.FStopRequested = false;
  if (!FForm.FPending.empty() || FForm.FCloseAfterBusy)
    QTimer::singleShot(0, &FForm, [Form = &FForm] { Form->RunPending(); });
}

bool TLongOperation::StopRequested() const { return FForm.FStopRequested; }

TInteractiveLock::TInteractiveLock(TMainForm& Form)
    : FForm(Form), FInteractiveDisabled(Form.FInteractiveDisabled), FGraphicsUpdateEnabled(Form.FGraphicsUpdateEnabled) {
  FForm.FInteractiveDisabled = true;
  FForm.FGraphicsUpdateEnabled = false;
}

TInteractiveLock::~TInteractiveLock() {
  FForm.FInteractiveDisabled = FInteractiveDisabled;
  FForm.FGraphicsUpdateEnabled = FGraphicsUpdateEnabled;
}

// --- Creation ---

TMainForm::TMainForm(const QStringList& Params, TSplash* Splash, QWidget* Parent) : QMainWindow(Parent) {
  FormCreate(Params, Splash);
}

void TMainForm::FormCreate(const QStringList& Params, TSplash* Splash) {
  FSplash = Splash;
  SetSplashStatus("starting");
  TSelection::LastSelectedPart = nullptr;
  // Number texts always use "." whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  TUtils::Random().seed(static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch()));
  setWindowTitle("Quorvex - Puzzle Simulator");
  setWindowIcon(ProgramIcon());
  resize(1076, 615);
  AskFileName = [this](const QString& Kind, const QString& Proposed) { return AskFor(Kind, Proposed); };
  ShowError = [this](const QString& Message) {
    // An author who reads load errors in the problems panel may do without the box.
    if (!LoadErrorBoxes() && Message.startsWith("Failed to load a puzzle") && FProblemsDock) {
      FProblemsDock->show();
      return;
    }
    QMessageBox::critical(this, "Quorvex", Message);
  };
  InstallHostHooks();
  // Before anything opens them: the user's files an earlier version kept with the settings.
  const std::vector<std::string> Moved = TLibrary::MoveOldUserFiles(TLibrary::ProgramDir());
  const bool FirstRun = !QFileInfo::exists(SettingsFileName());
  FSlot = std::make_unique<TInstanceSlot>(WritableFolder());
  FJournal = std::make_unique<TRecoveryJournal>(WritableFolder().toStdString(),
                                                "Recovery" + FSlot->Suffix().toStdString());

  FView = new TView3d(*this, this);
  BuildRightPanel();
  BuildStatusBar();
  if (!Moved.empty())
    ShowNote(QString("Your saved puzzle, solve records and recovery files now live in %1 (%2 file%3 moved there from %4).")
                 .arg(WritableFolder())
                 .arg(Moved.size())
                 .arg(Moved.size() == 1 ? "" : "s")
                 .arg(QString::fromStdString(TLibrary::ConfigDir(TLibrary::ProgramDir()))));
  for (const QString& Text : FSlot->SetAside()) {
    LogWarning(Text);
    ShowNote(Text);
  }
  CheckSettingsFile();
  CheckRecordFiles();
  BuildMenus();
  setAcceptDrops(true);
  // The desktop session ending may never close the window: what a close keeps is written now.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
    FQuestionsAllowed = false;
    MayLeaveSolve("end the session");
    // The session may yet go on (its end cancelled): the journal starts again from what was saved.
    if (SaveSessionState()) JournalStart();
    FQuestionsAllowed = true;
  });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (!FClosed) SaveSessionState();
  });
  FTimer = new QTimer(this);
  FTimer->setInterval(1000);
  connect(FTimer, &QTimer::timeout, this, &TMainForm::TimerTick);

  FVersionName = GetVersionName();
  if (FSplash) FSplash->SetVersion("v" + FVersionName);

  SetSplashStatus("loading library");
  RegisterPuzzleClasses();
  std::vector<std::string> Args;
  for (const QString& P : Params) Args.push_back(ToStd(P));
  GlobalLibrary->Load(Args);
  GlobalLibrary->SetFilter("");

  SetSplashStatus("loading menu");
  BuildPuzzleMenus();

  SetSplashStatus("loading puzzle");
  LoadSettings();
  StartupLoad(Params);

  CaptureSettingsBaseline();
  ShowFirstRunTips(FirstRun);
  SetSplashStatus("finishing");
  PuzzleChanged();
  ShowTimer();
  ShowMoves();
  ShowStatus();
  UpdatePuzzleMenuMarks();
  SetSplashStatus("");
  // A recovery is over once the window with its puzzle has stood through its first events.
  QTimer::singleShot(0, this, [this] { FJournal->EndRecovery(); });
  // The splash goes once the window stands.
  FSplash = nullptr;
  // Reported from the event loop, once the window is there to own the message box.
  if (!FStartupErrors.isEmpty())
    QTimer::singleShot(0, this, [this] {
      for (const QString& Error : std::exchange(FStartupErrors, {})) ShowError(Error);
    });
}

// A start must end with a usable puzzle: a file that fails to load is reported and the next
// choice is tried, down to the library's default puzzle. A journal left by a run that did not
// close comes first: it holds the newest state of this instance's puzzle.
void TMainForm::StartupLoad(const QStringList& Params) {
  auto Attempt = [this](const std::function<bool()>& Load) {
    try {
      return Load();
    } catch (const std::exception& E) {
      FStartupErrors << QString::fromStdString(E.what());
      return false;
    }
  };
  const QString Given = Params.isEmpty() ? QString() : Params.first();
  // "-HideLogo" and the like are the program's own switches, not files that went missing.
  const bool GivenIsSwitch = Given.startsWith('-') && !QFileInfo::exists(Given);
  const bool HasFile = !Given.isEmpty() && !GivenIsSwitch;
  // A file asked for is opened; a recovered puzzle then waits in a file of its own.
  QString KeptAs;
  bool RecoverySkipped = false;
  bool Loaded = RecoverFromJournal(!HasFile, KeptAs, RecoverySkipped);
  if (HasFile)
    Loaded = Attempt([&] {
      if (!LoadPuzzleFromFile(Given)) return false;
      CurrentPuzzle->Header.FileName = ToStd(Given);
      AddRecentFile(Given);
      return true;
    });
  if (!Loaded && !KeptAs.isEmpty()) Loaded = Attempt([&] { return LoadPuzzleFromFile(KeptAs); });
  if (!Loaded && !RecoverySkipped && QFileInfo::exists(SavedStateFileName())) {
    try {
      Loaded = LoadPuzzleFromFile(SavedStateFileName());
    } catch (const std::exception& E) {
      SetAsideDamaged(SavedStateFileName(), QString::fromStdString(E.what()));
    }
  }
  if (!Loaded)
    Attempt([&] {
      LoadDefaultPuzzle();
      return true;
    });
  if (!FJournal->Running()) JournalStart();
}

void TMainForm::InstallHostHooks() {
  TUtils::SetLogHandler([this](const std::string& S) { Log(QString::fromStdString(S)); });
  TUtils::SetWarningHandler([this](const std::string& S) { LogWarning(QString::fromStdString(S)); });
  THostHooks::ShowMessageHandler = [this](const std::string& S) {
    QMessageBox::information(this, "Quorvex", QString::fromStdString(S));
  };
  THostHooks::ProcessEventsHandler = [this] {
    ProcessPendingEvents();
    if (FMacroRunning && FStopRequested) SharedScript().Stop = true;
  };
  InstallNumberDialogHook();
}

void TMainForm::SetSplashStatus(const QString& Text) {
  if (FSplash) FSplash->SetStatus(Text);
}

// --- Destruction ---

TMainForm::~TMainForm() {
  FTimer->stop();
  ClearPuzzle();
  if (GraphicsEngine) WriteChangedSettings([this](QSettings& Ini) { GraphicsEngine->SaveIni(Ini); });
  GraphicsEngine.reset();
  GlobalLibrary.reset();
  TUtils::SetLogHandler(nullptr);
  TUtils::SetWarningHandler(nullptr);
  THostHooks::ShowMessageHandler = nullptr;
  THostHooks::ProcessEventsHandler = nullptr;
  THostHooks::NumberDialogHandler = nullptr;
  TOrderDialog::FreeInstance();
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  if (Busy()) {
    // The running operation is told to stop; the close comes back when it has ended.
    Event->ignore();
    FCloseAfterBusy = true;
    FStopRequested = true;
    FScrambleInfTag = 0;
    return;
  }
  if (!FClosed && !MayLeaveSolve("close the program")) {
    Event->ignore();
    return;
  }
  if (!FClosed) {
    FClosed = true;
    // Tool windows left open keep their settings too.
    CloseToolWindows();
    SaveSessionState();
  }
  if (FTray) FTray->hide();
  Event->accept();
}

// --- Settings ---

QString TMainForm::WritableFolder() const {
  return QString::fromStdString(TLibrary::WritableDir(TLibrary::ProgramDir()));
}

QString TMainForm::SettingsFileName() const {
  return QString::fromStdString(TLibrary::ConfigDir(TLibrary::ProgramDir())) + "Quorvex.ini";
}

QString TMainForm::SavedStateFileName() const {
  return WritableFolder() + "Saved" + (FSlot ? FSlot->Suffix() : QString()) + ".cub";
}

int TMainForm::InstanceNumber() const { return FSlot ? FSlot->Number() : 1; }

bool TMainForm::SaveSessionState() {
  bool Saved = false;
  Guarded([&] {
    SaveSettings();
    // A stand-in empty puzzle must not replace a state that failed to load this time.
    if (!FStandIn) SavePuzzleToFile(SavedStateFileName());
    Saved = true;
  });
  if (Saved && FJournal) FJournal->Discard();
  return Saved;
}

void TMainForm::LoadSettings() {
  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  for (int i = 0; i < 4; ++i) {
    const bool On = Ini.value(QString("Options/") + kOptionKeys[i], false).toBool();
    const QSignalBlocker Block(FOptionChecks[i]);
    FOptionChecks[i]->setChecked(On);
  }
  SyncDisplayOptions();
  TXmlReadWrite::PreScript = ToStd(FPreScriptMemo->toPlainText());
  FGraphicsEngineName = Ini.value("Graphics/GraphicsEngine", kEngineBsp).toString();
  CreateGraphicsEngine();
  {
    const QSignalBlocker Block(FPenWidthBar);
    FPenWidthBar->setValue(GraphicsEngine->PenWidth());
  }
  RestoreFormGeometry(QPoint(Ini.value("Form/Left", 0).toInt(), Ini.value("Form/Top", 0).toInt()),
                      QSize(Ini.value("Form/Width", 800).toInt(), Ini.value("Form/Height", 580).toInt()),
                      Ini.value("Form/Maximized", true).toBool());
  FActMinimizeToTray->setChecked(Ini.value("Form/MinimizeToTray", false).toBool());
  FCaptureFilterIndex = Ini.value("DialogProperties/SaveCaptureType", 1).toInt();
}

void TMainForm::SaveSettings() { WriteChangedSettings([this](QSettings& Ini) { WriteSettings(Ini); }); }

void TMainForm::WriteSettings(QSettings& Ini) {
  for (int i = 0; i < 4; ++i) Ini.setValue(QString("Options/") + kOptionKeys[i], FOptionChecks[i]->isChecked());
  if (GraphicsEngine)
    Ini.setValue("View/Zoom", static_cast<int>(std::llrint(static_cast<double>(GraphicsEngine->Zoom / FZoomScale))));
  const QRect Normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  Ini.setValue("Form/Top", Normal.top());
  Ini.setValue("Form/Left", Normal.left());
  Ini.setValue("Form/Width", Normal.width());
  Ini.setValue("Form/Height", Normal.height());
  Ini.setValue("Form/Maximized", isMaximized());
  Ini.setValue("Form/MinimizeToTray", FActMinimizeToTray->isChecked());
  Ini.setValue("DialogProperties/SaveCaptureType", FCaptureFilterIndex);
  Ini.setValue("Options/ColorScheme", ColorSchemeText(FColorScheme));
}

void TMainForm::CreateGraphicsEngine() {
  GraphicsEngine = CreateEngineByName(FGraphicsEngineName);
  FZoomScale = 1;  // the settings hold the zoom in the widget's pixels
  const QString Kind = EngineKind(FGraphicsEngineName);
  for (QAction* A : FEngineActions) A->setChecked(A->data().toString() == Kind);
  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  GraphicsEngine->LoadIni(Ini);
  // The view may not be shown yet; the engine still gets its size and viewer distance.
  ViewResized();
}

// --- Puzzle life cycle ---

void TMainForm::ClearPuzzle() {
  FSolvedChecker.reset();
  FPuzzleScreen.reset();
  if (GraphicsEngine) GraphicsEngine->SetPuzzle(nullptr);
  // The selection points into the puzzle's parts.
  TSelection::Clear();
  CurrentPuzzle.reset();
}

void TMainForm::AttachPuzzle() {
  TPuzzle& P = *CurrentPuzzle;
  GraphicsEngine->SetPuzzle(&P);
  P.OnBeforeTurn = [this](uPuzzle::TTurningType, TTurningState) {
    if (FGraphicsUpdateEnabled) GraphicsEngine->OnBeforePuzzleTurn(TSelection::AxisNo);
  };
  P.OnTransLayers = [this](const T4x4Matrix& Mat, int, const TLayerFlags& Layers) {
    if (FGraphicsUpdateEnabled) GraphicsEngine->TransLayers(Mat, Layers);
  };
  P.OnTurning = [this](uPuzzle::TTurningType AType, TTurningState AState) {
    if (AType != ttManual || AState != tsTurningAnimated) return;
    RepaintView();
    ProcessPendingEvents();
  };
  P.OnAfterTurn = nullptr;
  // Named anew for this puzzle when first needed.
  FNotation.reset();
  FGenericKeys.Reset();
  SolveCancel();
  PlayTimerSeen();
  FSolvedChecker = std::make_unique<TSolvedChecker>(&P);
  FPuzzleScreen = std::make_unique<TPuzzleScreen>(&P);
}

void TMainForm::ApplyInitialView() {
  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  TReal ZAngle = Ini.value("Init/ZAngle", -30.0).toDouble();
  TReal XAngle = Ini.value("Init/XAngle", 20.0).toDouble();
  // A document may choose the side it shows first (a tetrahedron seen face-on shows one triangle).
  if (CurrentPuzzle && CurrentPuzzle->Header.HasStartView) {
    ZAngle = CurrentPuzzle->Header.StartZAngle;
    XAngle = CurrentPuzzle->Header.StartXAngle;
  }
  TransPuzzle(TMatrix::GetRotateMatrix(TVector(0, 0, 1), ZAngle * kPi / 180));
  TransPuzzle(TMatrix::GetRotateMatrix(TVector(1, 0, 0), XAngle * kPi / 180));
}

bool TMainForm::LoadPuzzle(const TPuzzleClass& PuzzleClass, const std::string& Name, const std::string& FileName) {
  TInteractiveLock Lock(*this);
  // The new puzzle is built aside: a file that fails to load must not cost the user the puzzle
  // on the screen and its state, whether the loader raised or merely reported false.
  std::unique_ptr<TPuzzle> Loaded = PuzzleClass.Create();
  std::string Problem;
  // What the load reads and warns about goes to the watcher and the problems panel.
  TFileReadLog ReadLog;
  FLoadWarnings.clear();
  FCollectWarnings = true;
  const bool Definition = LowerSuffix(QString::fromStdString(FileName)) == "xml";
  // A definition's move names are part of it: read as it loads (before the start view turns its
  // axes), so that names it cannot give refuse the document here, with the line, and do not
  // fail later on whatever first asks for them.
  std::optional<TNotation> FreshNames;
  if (FileName.empty()) {
    Problem = "\"" + Name + "\" is not in the library";
  } else {
    try {
      if (!TLibrary::PuzzleLoadFromFile(*Loaded, FileName))
        Problem = FileName + ": " + ToStd(LoadFailureReason(QString::fromStdString(FileName)));
      else if (Definition)
        FreshNames = StartNotationOf(*Loaded);
    } catch (const std::exception& E) {
      Problem = E.what();
    }
  }
  FCollectWarnings = false;
  LoadAttempted(FileName, Problem, ReadLog.Files());
  if (!Problem.empty()) {
    // Nothing was shown yet: an empty puzzle of the class keeps the window usable.
    if (!CurrentPuzzle) ShowStandIn(PuzzleClass, Name, FileName);
    throw EQuorvexError("Failed to load a puzzle: " + Problem);
  }
  ClearPuzzle();
  CurrentPuzzle = std::move(Loaded);
  // A big puzzle is cut from many more pieces than it keeps (a cube document cuts its inner
  // cubies too), and the old puzzle is gone: hand the freed pages back, or the window stays as
  // large as the load's peak for as long as it runs.
  malloc_trim(0);
  FStandIn = false;
  AttachPuzzle();
  std::vector<const TAxis*> FreshAxes;
  if (Definition) {
    for (const auto& Axis : CurrentPuzzle->FAxes) FreshAxes.push_back(Axis.get());
    if (FreshNames) FNotation = std::make_unique<TNotation>(std::move(*FreshNames));
  }
  FViewSinceLoad = TMatrix::SingleMatrix();
  if (FReloadView)
    TransPuzzle(*FReloadView);
  else if (Definition)
    ApplyInitialView();
  if (CurrentPuzzle->Header.Name.empty()) CurrentPuzzle->Header.Name = Name;
  CurrentPuzzle->AfterLoadEvent();
  if (FNotation) {
    // The names were taken before the view turned the axes; a class whose set-up gives the axes
    // other layers or replaces them is named from a load of its own when first needed.
    bool Same = FreshAxes.size() == CurrentPuzzle->FAxes.size();
    for (size_t i = 0; Same && i < FreshAxes.size(); ++i) Same = FreshAxes[i] == CurrentPuzzle->FAxes[i].get();
    const std::vector<TAxisShape> Shapes = AxisShapes(*CurrentPuzzle);
    for (size_t i = 0; Same && i < Shapes.size(); ++i) Same = Shapes[i] == FNotation->Axis(static_cast<int32_t>(i));
    if (!Same) FNotation.reset();
  }
  GraphicsEngine->OnAfterPuzzleLoad();
  Log(QString("Puzzle loaded. Parts: %1. Colored faces: %2. Axes: %3.")
          .arg(CurrentPuzzle->FParts.size())
          .arg(TPuzzleUtils::GetColoredFacesCount(*CurrentPuzzle))
          .arg(CurrentPuzzle->FAxes.size()));
  FActMacroTest->setEnabled(!CurrentPuzzle->Macros.empty());
  SetPartRangeMax(0);
  PuzzleChanged();
  JournalStart();
  return true;
}

void TMainForm::ShowStandIn(const TPuzzleClass& PuzzleClass, const std::string& Name, const std::string& FileName) {
  ClearPuzzle();
  CurrentPuzzle = PuzzleClass.Create();
  CurrentPuzzle->Header.Name = Name;
  CurrentPuzzle->Header.FileName = FileName;
  FStandIn = true;
  AttachPuzzle();
  CurrentPuzzle->AfterLoadEvent();
  GraphicsEngine->OnAfterPuzzleLoad();
  FActMacroTest->setEnabled(false);
  PuzzleChanged();
}

void TMainForm::AdoptPuzzle(std::unique_ptr<TPuzzle> Puzzle) {
  TInteractiveLock Lock(*this);
  ClearPuzzle();
  CurrentPuzzle = std::move(Puzzle);
  FStandIn = false;
  AttachPuzzle();
  GraphicsEngine->OnAfterPuzzleLoad();
  FActMacroTest->setEnabled(!CurrentPuzzle->Macros.empty());
  SetPartRangeMax(0);
  PuzzleChanged();
  JournalStart();
}

void TMainForm::OpenPuzzle(const TPuzzleClass& PuzzleClass, const std::string& Name, const std::string& FileName) {
  TSelection::Clear();
  auto SameClass = [](const TPuzzleClass* A, const TPuzzleClass* B) {
    return QString::fromStdString(A->ClassName).compare(QString::fromStdString(B->ClassName), Qt::CaseInsensitive) == 0;
  };
  const TPuzzleClass* Class = &PuzzleClass;
  std::string File = FileName;
  bool ExactMatch = false;
  const int Count = GlobalLibrary ? GlobalLibrary->Count() : 0;
  for (int i = 0; i < Count && !FileName.empty(); ++i) {
    const TLibraryItem& Item = *GlobalLibrary->Get(i);
    if (SameClass(Item.PuzzleClass, Class) && Item.Name == Name && Item.FileName == FileName) {
      File = Item.FileName;
      ExactMatch = true;
      break;
    }
  }
  for (int i = 0; i < Count && !FileName.empty() && !ExactMatch; ++i) {
    const TLibraryItem& Item = *GlobalLibrary->Get(i);
    if (Item.FileName == FileName) {
      Class = Item.PuzzleClass;
      File = Item.FileName;
      break;
    }
  }
  for (int i = 0; i < Count && !ExactMatch; ++i) {
    const TLibraryItem& Item = *GlobalLibrary->Get(i);
    if (SameClass(Item.PuzzleClass, Class) && Item.Name == Name) {
      File = Item.FileName;
      break;
    }
  }
  LoadPuzzle(*Class, Name, File);
  if (!Name.empty()) CurrentPuzzle->Header.Name = Name;
  GraphicsEngine->OnAfterPuzzleLoad();
  PuzzleChanged();
  UpdatePuzzleMenuMarks();
  ResetMoves();
  ResetTimer();
}

void TMainForm::LoadDefaultPuzzle() { OpenPuzzle(TLibrary::DefaultPuzzleClass(), kDefaultPuzzleName, ""); }

void TMainForm::LoadFromLibraryItem(const TLibraryItem* Item) {
  if (!Item || !MayLeaveSolve("open another puzzle")) return;
  const TPuzzleClass* Class = Item->PuzzleClass;
  const std::string Name = Item->Name, File = Item->FileName;
  RunWhenIdle([this, Class, Name, File] { Guarded([&] { OpenPuzzle(*Class, Name, File); }); });
}

bool TMainForm::LoadPuzzleFromFile(const QString& FileName) {
  const std::string File = ToStd(FileName);
  const QString Resolved = QString::fromStdString(TLibrary::ResolveFileName(File));
  const std::string ShownName = CurrentPuzzle ? CurrentPuzzle->Header.Name : std::string();
  TPuzzle Probe;
  bool Known = false;
  std::string ProbeError;
  TFileReadLog ReadLog;
  try {
    Known = QFileInfo(Resolved).isFile() && TLibrary::PuzzleLoadHeaderFromFile(Probe, File);
  } catch (const std::exception& E) {
    Known = false;
    ProbeError = E.what();
  }
  if (!Known) {
    const std::string Problem = File + ": " + ToStd(LoadFailureReason(Resolved));
    // The reader's own words carry the line and column an author needs.
    FLoadWarnings.clear();
    LoadAttempted(File, ProbeError.empty() ? Problem : ProbeError, ReadLog.Files());
    throw EQuorvexError("Failed to load a puzzle: " + Problem);
  }
  const TPuzzleClass& Class = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString);
  FTimer->stop();
  return LoadPuzzle(Class, ShownName, File);
}

QString TMainForm::LoadFailureReason(const QString& FileName) {
  const QFileInfo Info(FileName);
  if (!Info.exists()) return "file not found";
  if (Info.isDir()) return "it is a folder, not a file";
  // A pipe or a device is never opened: the open alone may wait for ever.
  if (RegularFileCheck(ToStd(FileName)) != 0) return "it is not a regular file (a pipe, a device or a socket)";
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) return File.errorString().toLower();
  const QString Suffix = Info.suffix().toLower();
  if (Suffix != "cub" && Suffix != "xml") return "only \".cub\" and \".xml\" files are puzzles";
  return "it is not a puzzle state or document this version can read (damaged, or a newer format version)";
}

void TMainForm::SavePuzzleToFile(const QString& FileName) {
  if (!CurrentPuzzle) return;
  const QString Ext = LowerSuffix(FileName);
  if (Ext == "cub")
    TLibrary::PuzzleSaveToStreamFile(*CurrentPuzzle, ToStd(FileName));
  else if (Ext == "xml")
    TXmlReadWrite::PuzzleSaveToXmlFile(*CurrentPuzzle, ToStd(FileName));
}

// --- Painting ---

void TMainForm::RepaintView() {
  // A hidden view (minimised to the tray, not shown yet) gets no paint event: keep the bitmap
  // current all the same.
  if (FView->isVisible())
    FView->repaint();
  else
    PaintBitmap();
}

void TMainForm::PaintBitmap() {
  if (FImg.isNull() || FImg.size() != ViewPixels()) FImg = QImage(ViewPixels(), QImage::Format_RGB32);
  if (FImg.isNull() || !GraphicsEngine) return;
  GraphicsEngine->SetBitmap(&FImg);
  GraphicsEngine->PaintScene(CurrentPuzzle.get());
  if (FActContour->isChecked()) ContourPass();
}

void TMainForm::PaintView(QPainter& Painter) {
  PaintBitmap();
  if (FImg.isNull()) return;
  // One bitmap pixel to one screen pixel, whatever the device pixel ratio.
  Painter.drawImage(QRect(QPoint(0, 0), FView->size()), FImg);
  DrawAuthorLabels(Painter);
  DrawHint(Painter);
  ++FPaintCount;
}

void TMainForm::ContourPass() {
  for (int y = 0; y < FImg.height(); ++y) {
    auto* Line = reinterpret_cast<QRgb*>(FImg.scanLine(y));
    for (int x = 0; x < FImg.width(); ++x)
      if ((Line[x] & 0xFFFFFF) != 0) Line[x] = 0xFFFFFFFF;
  }
}

QSize TMainForm::ViewPixels() const {
  const qreal Scale = FView->devicePixelRatioF();
  return QSize(qRound(FView->width() * Scale), qRound(FView->height() * Scale));
}

void TMainForm::ApplyViewScale() {
  const qreal Scale = FView->devicePixelRatioF();
  if (!GraphicsEngine || Scale == FZoomScale) return;
  GraphicsEngine->Zoom *= static_cast<TReal>(Scale / FZoomScale);
  FZoomScale = Scale;
}

void TMainForm::ViewResized() {
  FImg = QImage();
  if (!GraphicsEngine) return;
  GraphicsEngine->d = 10.0L / 3.0L;
  GraphicsEngine->Resize(ViewPixels().width(), ViewPixels().height());
  ApplyViewScale();
  if (FTipBar) FTipBar->FitToParent();
}
