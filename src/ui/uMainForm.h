// TMainForm: the program's main window. It owns the current puzzle, the one graphics engine,
// the solved checker and the TPuzzleScreen of the current puzzle, and the log. It starts the
// program (library, settings, engine, first puzzle), keeps the settings file, loads and saves
// puzzles, paints the puzzle through the engine into its own bitmap, turns layers and the view
// with the mouse, and carries the commands of its menus and buttons.
// Everything runs on the user-interface thread. Long operations (the snap animation, scrambles,
// macros, the capture batch) process pending events themselves; a request that would free the
// puzzle or the engine while one runs (closing, opening, switching the engine) stops the
// operation first and is carried out when it has ended.
#pragma once

#include <QColor>
#include <QFlags>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPointF>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/uBuildBudget.h"
#include "geometry/uMatrix.h"
#include "model/uPuzzle.h"
#include "render/uBaseGraphics.h"
#include "records/uSolve.h"
#include "ui/uColorScheme.h"
#include "ui/uKeyTurning.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSlider;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class TInstanceSlot;
class TLibraryForm;
class TLibraryItem;
class TMacroForm;
struct TMenuNode;
class TPuzzleClass;
class TRecoveryJournal;
class TSolvedChecker;
class TSplash;
class TMovesPanel;
class TNotation;
class TTipBar;
class TSolveStore;
class TSolveTimer;
struct TAnalysisMove;
class TStatsForm;
class TProblemsPanel;
class TDocumentWatcher;
class QPainter;
struct TMove;
class TPart;
class TFace;
class TReplayPanel;
class QKeyEvent;
class TView3d;

// The held buttons and modifier keys of a mouse event; handlers compare exact sets.
enum TShiftFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
Q_DECLARE_FLAGS(TShiftState, TShiftFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)
TShiftState ShiftStateOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers);

// One item of the puzzle menus. The tree is built whole before any Qt menu exists, so that an
// item may gain children after it was created; Actions are the Qt actions that show it (more
// than one when a long submenu is split into several).
struct TPuzzleMenuItem {
  QString Caption;
  bool Enabled = true;
  // The library entry's Id that a click opens; -1 for none.
  int Tag = -1;
  // -1 none, 0 on the current path, 1 created from the library, 2 both, 3 leads to no puzzle.
  int ImageIndex = -1;
  TPuzzleMenuItem* Parent = nullptr;
  std::vector<std::unique_ptr<TPuzzleMenuItem>> Children;
  std::vector<QAction*> Actions;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // Params are the command-line parameters without the program name; the first one, when it
  // names a puzzle file, is opened. The splash, when given, shows the start-up steps.
  explicit TMainForm(const QStringList& Params = {}, TSplash* Splash = nullptr, QWidget* Parent = nullptr);
  ~TMainForm() override;

  // --- Used by other windows ---

  // Opens a library entry; nothing for none.
  void LoadFromLibraryItem(const TLibraryItem* Item);
  void Log(const QString& LogStr);
  void LogWarning(const QString& WarnStr);
  const QStringList& LogLines() const { return FLogList; }

  // --- Loading and saving ---

  // Raises "Failed to load a puzzle: ..." when the file's contents cannot be read; the puzzle
  // shown before stays as it was (an empty puzzle of the class stands in when there was none).
  bool LoadPuzzle(const TPuzzleClass& PuzzleClass, const std::string& Name, const std::string& FileName);
  void OpenPuzzle(const TPuzzleClass& PuzzleClass, const std::string& Name, const std::string& FileName);
  void LoadDefaultPuzzle();
  bool LoadPuzzleFromFile(const QString& FileName);
  void SavePuzzleToFile(const QString& FileName);
  // Where the user's data lives ("Saved.cub", the recovery journal, the solve records); the
  // settings file (docs/install-layout.md).
  QString WritableFolder() const;
  QString SettingsFileName() const;
  // Where the Open and Save dialogs start: the folder last used in one, else the user's
  // documents, else home; never a folder of the program's own files. Ends with "/".
  QString DialogFolder() const;
  // This program instance's saved state ("Saved.cub" for the first instance, "Saved-2.cub"...).
  QString SavedStateFileName() const;
  // The instance's number among the copies of the program running from the same folder.
  int InstanceNumber() const;
  // Writes the settings and the saved state without closing (the desktop session is ending);
  // false when the state could not be written (the recovery journal then stays).
  bool SaveSessionState();
  // The recovery journal of this instance; never null once the window stands.
  TRecoveryJournal* Journal() const { return FJournal.get(); }
  // Why a file could not be opened as a puzzle: "file not found", the system's reason, or that
  // it is not a state or document this version reads.
  static QString LoadFailureReason(const QString& FileName);

  // --- Status ---

  void PuzzleChanged();
  bool ShowStatus();
  void ShowCaption();
  void ShowTimer();
  void ResetTimer();
  void ShowMoves();
  void ResetMoves();
  QString TimerText() const;
  QString MovesText() const;
  QString StatusText() const;
  // The one-line note at the end of the status bar (a recovered session, a damaged file set aside).
  QString NoteText() const;
  void ShowNote(const QString& Text);
  bool TimerRunning() const;
  static QString FormatTimer(int Seconds);

  // --- The 3D view (TView3d forwards its events here) ---

  void PaintView(QPainter& Painter);
  void ViewResized();
  // The engine's zoom counts screen pixels: it follows the device pixel ratio, so the puzzle keeps
  // its size on the screen; the settings keep it in the widget's pixels.
  void ApplyViewScale();
  void ViewWheel(int Delta);
  void pb3dMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
  void pb3dMouseMove(TShiftState Shift, int X, int Y);
  void pb3dMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
  // Transforms the whole puzzle (a view rotation) and tells the engine.
  void TransPuzzle(const T4x4Matrix& Mat);
  // Paints into the bitmap now (and onto the screen when the view is shown).
  void RepaintView();
  TView3d* View() const { return FView; }
  // Frames shown on screen so far.
  int PaintCount() const { return FPaintCount; }
  const QImage& Bitmap() const { return FImg; }
  // The view's size in the screen's pixels (its size times the device pixel ratio): the size of
  // the bitmap, of the engine's picture and of the coordinates the mouse handlers take.
  QSize ViewPixels() const;

  // --- Commands; Modifiers are the keys held at the click. Those that replace the puzzle or
  // the engine (open, reset, library navigation, dropped files, engine switch) wait for a
  // running long operation, which they ask to stop. ---

  void CmdOpen();
  void CmdSave();
  void CmdSaveAs();
  // Shift held when the dialog is confirmed captures the whole filtered library.
  void CmdSaveCapture();
  void CmdReset();
  void CmdScramble(Qt::KeyboardModifiers Modifiers);
  void CmdScrambleEndless();
  void CmdUndo(Qt::KeyboardModifiers Modifiers);
  void CmdRedo(Qt::KeyboardModifiers Modifiers);
  void CmdMark();
  void CmdUndoToMark();
  void CmdZoom(bool In);
  // Step +1 opens the next filtered library entry, -1 the previous one (both wrap around).
  void CmdNextPuzzle(int Step);
  void CmdRandomPuzzle();
  void CmdBodyColor();
  void CmdEdgeColor();
  void CmdBackgroundColor();
  void CmdLighting();
  void CmdSelectEngine(const QString& EngineName);
  void SetPenWidth(int Width);
  void SetExplode(int Explode);
  void SetDisplayOption(int Index, bool On);
  void SetContourMode(bool On);
  void DropFiles(const QStringList& FileNames);
  // The single picture, or the animated replay of the redo list for ".gif".
  void SaveCapture(const QString& FileName);
  // Every filtered library entry as "<i> - <file>.bmp" in Folder.
  void SaveCaptureBatch(const QString& Folder);
  void ScrambleOnce();
  void ExecuteMacro(const std::string& MacroName);
  // Whether a long operation (animation, scramble, macro, capture batch) is running.
  bool Busy() const { return FBusyDepth > 0; }
  bool EndlessScrambleRunning() const;

  // --- Moves in notation and from the keyboard ---

  // The shown puzzle's notation: a definition's is built as it loads, a saved state's when first asked for.
  const TNotation& Notation();
  // Parses Text in the puzzle's notation and makes its moves, animated or at once; a sequence
  // that cannot be read is reported and nothing turns. True when every move was made. Assisted:
  // the moves are not the player's own turns (typed into the moves panel), so a timed solve
  // they are made in is recorded as assisted.
  bool MakeMoves(const QString& Text, bool Animated, bool Assisted = false);
  // The same for moves already read; made until the puzzle refuses one. Each move is counted,
  // timed and kept in the journal as it is made. A long batch made at once shows its progress
  // with a Cancel; the moves made before a cancel stay made (Undo takes them back).
  bool MakeMoveList(const std::vector<TMove>& Moves, bool Animated, bool Assisted = false);
  // How long a batch made at once runs before its progress is shown.
  int BatchProgressDelayMs = 400;
  // Help from the puzzle's permutation model. Hint names the next move of a way back to solved
  // and lights its layer for a moment; Solve makes the whole way animated (true when it was
  // made). Both mark a timed solve as assisted. A puzzle without a model gets the reason.
  void CmdHint();
  bool CmdSolveForMe();
  // The shown hint's text, and its axis and layers; empty once it has faded.
  QString HintText() const;
  std::optional<std::pair<int, TLayerFlags>> HintedLayers() const;
  // Whether a scramble draws a uniformly random position where the puzzle has a model (else,
  // and for the other puzzles, the puzzle's own scramble).
  bool RandomStateScrambles() const;
  void SetRandomStateScrambles(bool On);
  // What preparing a puzzle's solver may spend; past it the puzzle is too big for the solver.
  TBuildBudget SolverBudget;
  // One turn the way a mouse turn goes: the class's hooks, the snap animation, the record.
  bool AnimateTurn(int AxisNo, const TLayerFlags& Layers, TReal Angle);
  // The undo history in the puzzle's notation.
  QString HistoryText();
  // A key pressed while the view has the focus; false when it turns nothing.
  bool ViewKeyPress(QKeyEvent* Event);
  // The whole puzzle about an axis by its smallest stop, as the mouse rotates it (not a turn).
  void RotateWholeByStop(int AxisNo, int End, int Direction);
  TMovesPanel* MovesPanel() const { return FMovesDock; }
  TKeyMap& KeyMap() { return FKeyMap; }
  void ShowKeyMapDialog();

  // --- The solve timer and the solve records ---

  // "Solve: ready", "Solve: 12.34", "Inspect: 9"...
  QString SolveText() const;
  TSolveTimer* SolveTimer() const { return FSolveTimer.get(); }
  // The solve timer reads this clock (milliseconds of a steady clock) from now on; tests move
  // time by hand. Any solve going on is dropped.
  void UseSolveClock(std::function<int64_t()> Clock);
  // Before something that ends a running solve (a scramble, a reset, another puzzle, closing):
  // asks, keeping the solve by default; when the player goes on, the solve is recorded as a
  // DNF. True when the caller may go on.
  bool MayLeaveSolve(const QString& What);
  // How that question is asked; true to give the solve up. Tests replace it.
  std::function<bool(const QString& Question)> AskGiveUpSolve;
  // Closes with no question (a termination signal, the session ending).
  void CloseWithoutQuestions();
  // The turns of the undo history from From to To in the puzzle's notation; "" when one of them
  // cannot be named.
  QString TurnsText(int From, int To);
  // The solve records, opened at first use.
  TSolveStore& SolveStore();

  // --- Solve statistics and replay ---

  // "Solve statistics": opens (or brings up) the window, showing the shown puzzle's solves.
  void ShowStatistics();
  TStatsForm* StatsForm() const { return FStatsForm.get(); }
  // Replays a recorded solve (with its moves): opens its puzzle, makes the scramble and stands
  // before the first move. False, with the reason shown, when it cannot.
  bool StartReplay(const TSolve& Solve);
  // Goes to the position after At moves of the replay, animating the moves forward when asked.
  bool ReplaySeek(int At, bool Animated);
  void ReplayPlayPause();
  // Writes the moves From..To of the replay as an animated GIF; the replay then stands at To.
  bool ReplayExportGif(int From, int To, const QString& FileName);
  void EndReplay();
  // The replay's position (moves made), or -1 when no replay is going on.
  int ReplayPosition() const;
  bool ReplayPlaying() const;
  TReplayPanel* ReplayPanel();

  // --- For authors: live reload, the problems panel, axis and layer numbers ---

  TProblemsPanel* ProblemsPanel() const { return FProblemsDock; }
  // Whether the shown document (and every file its load read) is watched; on by default for
  // documents outside the shipped library.
  bool Watching() const;
  void SetWatching(bool On);
  // The files a change of which reloads the document (empty while not watching).
  QStringList WatchedFiles() const;
  // The document a change reloads: the last document the user opened, loaded or not.
  QString WatchedDocument() const { return FWatchedDocument; }
  // Loads the watched document again; when it is the shown one, the view stays, and the
  // position too while the axes and parts are the same. A failure keeps the shown puzzle and
  // fills the problems panel.
  void ReloadWatchedDocument();
  // Opens File at Line in the user's editor ($VISUAL, $EDITOR, else the desktop's default).
  void OpenInEditor(const QString& File, int Line);
  // Load errors also in a message box (the problems panel has them in any case).
  bool LoadErrorBoxes() const;
  bool AuthorLabels() const;
  void SetAuthorLabels(bool On);
  struct TAuthorLabel {
    QPointF At;  // in the view's coordinates
    QString Text;
    bool AxisEnd = false;
  };
  // The numbers the labels option writes: "N+"/"N-" at both ends of axis N, each layer's
  // number along its axis.
  QList<TAuthorLabel> AuthorLabelList() const;
  // A point of the puzzle's space where the engine draws it, in the view's coordinates.
  QPointF ScreenPointOf(const TVector& P) const;
  // "Part 12, face 3, colour #ff0000; layers (axis:layer) 0:2 1:0 2:1".
  QString StickerText(const TPart* Part, const TFace* Face) const;
  // With the labels option on: the sticker under the view point (device pixels) in the status bar.
  void ShowHover(int X, int Y);
  QString HoverText() const;

  // --- At home on the desktop: open recent, full screen, colour scheme, help, first-run tips ---

  // Puts FileName first in "Open recent" (ten at most) and keeps the list in the settings.
  void AddRecentFile(const QString& FileName);
  const QStringList& RecentFiles() const { return FRecentFiles; }
  void OpenRecentFile(const QString& FileName);
  void SetColorScheme(TColorScheme Scheme);
  TColorScheme ColorScheme() const { return FColorScheme; }
  void ToggleFullScreen();
  // "Help" > "Keyboard shortcuts": every shortcut of the window's actions, in a table.
  void ShowShortcuts();
  // Each action that has keys, with its caption and its keys as the user sees them.
  QList<QPair<QString, QString>> ShortcutTable() const;
  void ShowAuthorsGuide();
  void ShowAbout();
  // The authors' guide where this copy of the program finds it; empty when it is nowhere.
  static QString AuthorsGuideFile();
  // Version, licence and the libraries used with their versions.
  static QString AboutText();
  // The tips shown over the view at the first start; null when not shown.
  TTipBar* TipBar() const { return FTipBar; }
  // How desktop programs are started (an argument list, never a shell); tests replace it.
  std::function<bool(const QString& Program, const QStringList& Arguments)> StartProgram;

  // --- Hooks for the library window, macro window, puzzle menus and side pages ---

  // "Library" > "Show".
  void ShowLibrary();
  // "Macro (test)".
  void ShowMacroWindow();
  // Builds the puzzle menus in front of the "Options" menu.
  void BuildPuzzleMenus();
  void UpdatePuzzleMenuMarks();
  // The colour-mode action of a click on a face ([Shift, Left] when Combine).
  void ColorModeClick(bool Combine);
  // Applies the shown part range to the engine.
  void ApplyPartRange();
  // The library window, when it exists, selects the puzzle shown and redraws its grid.
  void FocusLibraryOnCurrent();
  // The library and macro windows; null until first shown.
  TLibraryForm* LibraryForm() const { return FLibraryForm.get(); }
  TMacroForm* MacroForm() const { return FMacroForm.get(); }
  QAction* OptionsMenuAction() const { return FOptionsMenuAction; }
  QWidget* ColorPage() const { return FColorPage; }
  QWidget* DebugPage() const { return FDebugPage; }
  QStackedWidget* RightPanel() const { return FRightPanel; }
  QAction* MacroTestAction() const { return FActMacroTest; }
  // The image index of the puzzle-menu item an action shows; -1 for any other action.
  int PuzzleMenuImageIndex(const QAction* Action) const;
  // Items per submenu before it continues in another one ("Caption (2)", ...).
  int PuzzleMenuColumnLength() const { return FPuzzleMenuPer; }

  // Test and embedding seams: how file names are asked for (Kind is "open", "save" or
  // "capture"; an empty answer cancels) and how errors reach the user.
  std::function<QString(const QString& Kind, const QString& Proposed)> AskFileName;
  std::function<void(const QString& Message)> ShowError;
  // How the colour pages ask for a colour (Title names the dialog); an invalid answer cancels.
  std::function<QColor(const QColor& Initial, const QString& Title)> AskColor;

  std::unique_ptr<TPuzzle> CurrentPuzzle;
  std::unique_ptr<TBaseGraphics> GraphicsEngine;
  QString GraphicsEngineName() const { return FGraphicsEngineName; }
  QString VersionName() const { return FVersionName; }
  static QString GetVersionName();

  // The mouse position of the last mouse-down or rotation step.
  int mx = 0;
  int my = 0;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  friend class TLongOperation;
  friend class TInteractiveLock;

  void FormCreate(const QStringList& Params, TSplash* Splash);
  void BuildMenus();
  void BuildDesktopMenus(QMenu* Commands, QMenu* Options);
  void BuildMovesPanel(QMenu* Options);
  void BuildRecentMenu();
  void ShowFirstRunTips(bool FirstRun);
  void BuildRightPanel();
  void BuildStatusBar();
  void SetSplashStatus(const QString& Text);
  void InstallHostHooks();
  void LoadSettings();
  void SaveSettings();
  void WriteSettings(QSettings& Ini);
  // Write puts every value it keeps into a scratch settings file; only the keys whose values
  // differ from what this instance read go to the real one, so that another copy of the
  // program running beside this one keeps what it changed.
  void WriteChangedSettings(const std::function<void(QSettings& Ini)>& Write);
  // What this instance started from: each key as the file held it, or as the instance
  // would write it when the file did not hold it.
  void CaptureSettingsBaseline();
  void WriteAllSettings(QSettings& Ini);
  void CreateGraphicsEngine();
  bool ViewKeyPressOf(QKeyEvent* Event);
  void ClearPuzzle();
  // Engine, events, solved checker and TPuzzleScreen for a new CurrentPuzzle.
  void AttachPuzzle();
  void ApplyInitialView();
  void TimerTick();
  void ShowLog();
  void ContourPass();
  // The scene into the bitmap, whether or not the view is shown.
  void PaintBitmap();
  void SyncDisplayOptions();
  void StartupLoad(const QStringList& Params);
  // Replays a journal left by a run that did not close; true when its puzzle is now shown.
  // Otherwise (Adopt false) the recovered state is written to a file of its own, KeptAs.
  // Skipped: the last start died while recovering, so this one did not try (the journal is set
  // aside) and the default puzzle is due. Never throws.
  bool RecoverFromJournal(bool Adopt, QString& KeptAs, bool& Skipped);
  // Moves a damaged file the program owns aside as ".bad", logs it and notes it.
  void SetAsideDamaged(const QString& FileName, const QString& Why);
  // A settings file that cannot be read as one is set aside before anything reads it.
  void CheckSettingsFile();
  // The solve records opened later are set aside now when they are not a regular file (a pipe
  // would keep the store waiting); they are never opened here.
  void CheckRecordFiles();
  // The saved window placement, clamped to the screens there are.
  void RestoreFormGeometry(const QPoint& TopLeft, const QSize& Size, bool Maximized);
  // Shows a puzzle object built elsewhere (a replayed journal) as a load would.
  void AdoptPuzzle(std::unique_ptr<TPuzzle> Puzzle);
  // The empty puzzle of a class that stands in when nothing could be loaded at all.
  void ShowStandIn(const TPuzzleClass& PuzzleClass, const std::string& Name, const std::string& FileName);
  // After every completed move: the journal takes the change.
  void JournalSync();
  // After a load or an edit of the parts: the journal starts from the puzzle as it stands.
  void JournalStart();
  // Proposes a ".cub" name for a puzzle whose own file is a definition document.
  QString ProposedStateName() const;
  QString AskFor(const QString& Kind, const QString& Proposed);
  // Runs Request now, or, while a long operation runs, stops it and runs Request after it.
  void RunWhenIdle(std::function<void()> Request);
  void RunPending();
  // Runs Command and shows what it raises.
  void Guarded(const std::function<void()>& Command);
  // Processes pending events, unless a stop was requested (then the operation winds down).
  void ProcessPendingEvents();
  bool RefreshDue();
  bool CanStartScramble() const;
  void AfterBulkChange();
  void OpenFiltered(int Index);
  void ChooseColor(int32_t& Color, const QString& Title);

  // Mouse turning and view control.
  void RotateView(int dx, int dy);

  // The colour-mode and debug pages, and moving between the pages.
  void BuildColorPage();
  void BuildDebugPage();
  void InstallPageCycling();
  // A mouse-up on a page's background: the next page (from the normal page only with Shift).
  void tsNextPage(Qt::KeyboardModifiers Modifiers);
  void bReturnClick();
  void tbBlendChange(int Position);
  void sbLogClearClick();
  void tbShowFromChange();
  void bSplitOrderClick();
  // Both part-range track bars end at Max; their positions follow.
  void SetPartRangeMax(int Max);
  void RemovePart();
  void HidePart();
  void HideSticker();
  void SetStickerColor();
  void ChangeColor();
  void CombineParts();
  // After an edit of the parts: pick again where the mouse went down, rebuild, repaint.
  void ColorEditFullRefresh();
  void ColorEditShortRefresh();

  // Puzzle menus.
  void BuildPuzzleMenu();
  void UpdateMenuMarks();
  void PuzzleMenuItemClick(const TPuzzleMenuItem* Item);
  void ClearPuzzleMenus();
  // Parent null is the menu bar.
  TPuzzleMenuItem* FindMenuItem(TPuzzleMenuItem* Parent, const QString& Caption) const;
  void MarkMenuItem(TPuzzleMenuItem* Item, int Mark);
  void UnmarkMenuItem(TPuzzleMenuItem* Item);
  void AddMenuItems(TPuzzleMenuItem* Item, const TMenuNode& Node);
  void BindLibraryMenuItem(TPuzzleMenuItem* Item, const TLibraryItem& LibraryItem);
  bool MarkEmptyMenus(TPuzzleMenuItem* Item);
  TPuzzleMenuItem* AppendMenuItem(TPuzzleMenuItem* Parent, const QString& Caption);
  void AddLibraryPath(const TLibraryItem& LibraryItem, const QString& Path);
  void CreateMenuActions(TPuzzleMenuItem* Item, QMenu* Menu);
  void ShowMenuIcon(TPuzzleMenuItem* Item);
  void ChooseTurnAxis(int dx, int dy);
  void StartTurn(int dx, int dy);
  // Has the engine build ahead the turns a drag from the pressed layer may start.
  void PrepareTurnsOfPress();
  void DragTurn(int dx, int dy);
  void FinishTurn();
  void StartWholeRotation(int dx, int dy);
  void DragWholeRotation(int dx, int dy);
  void RotateWhole(TReal Angle);
  void FinishWholeRotation();

  TView3d* FView = nullptr;
  QImage FImg;
  QString FGraphicsEngineName;
  QString FVersionName;
  std::unique_ptr<TSolvedChecker> FSolvedChecker;
  std::unique_ptr<TPuzzleScreen> FPuzzleScreen;
  bool FGraphicsUpdateEnabled = true;
  bool FInteractiveDisabled = false;
  QStringList FLogList;
  TSplash* FSplash = nullptr;
  QStringList FStartupErrors;
  int FPaintCount = 0;

  // Long operations and the requests waiting for them.
  int FBusyDepth = 0;
  bool FStopRequested = false;
  bool FMacroRunning = false;
  std::vector<std::function<void()>> FPending;
  bool FCloseAfterBusy = false;
  bool FClosed = false;
  qint64 FLastRefresh = 0;

  // Controls.
  QTimer* FTimer = nullptr;
  QLabel* FTimerPanel = nullptr;
  QLabel* FMovesPanel = nullptr;
  QLabel* FStatusPanel = nullptr;
  QLabel* FNotePanel = nullptr;
  QStringList FRecentFiles;
  QMenu* FRecentMenu = nullptr;
  QAction* FActFullScreen = nullptr;
  QAction* FSchemeActions[3] = {};
  TColorScheme FColorScheme = TColorScheme::System;
  TTipBar* FTipBar = nullptr;
  bool FWasMaximized = false;
  std::unique_ptr<TNotation> FNotation;
  TMovesPanel* FMovesDock = nullptr;
  TKeyMap FKeyMap = TKeyMap::DefaultCube();
  TGenericKeys FGenericKeys;
  void RefreshMovesPanel();
  std::unique_ptr<TSolveTimer> FSolveTimer;
  std::unique_ptr<TSolveStore> FSolveStore;
  QLabel* FSolvePanel = nullptr;
  QTimer* FSolveTick = nullptr;
  // The undo-history length the solve timer has seen.
  int FSolveSeenUndo = 0;
  bool FQuestionsAllowed = true;
  void BuildSolveTimer();
  void ShowSolveTime();
  // A scramble made by the program ended; HistoryBefore is the history's length before it.
  void SolveScrambled(int HistoryBefore);
  // A load, reset or edit: no solve goes on.
  void SolveCancel();
  // Whether a scramble is waiting to be solved or being solved (inspection included).
  bool SolveGoingOn() const;
  // The new turns and undos to the timer, each at the time it is noted; an undo into the
  // scramble ends the solve.
  void SolveNoteMoves();
  // After every completed move: SolveNoteMoves, then the solved rule.
  void SolveFollowMoves();
  enum class TSolveEnd { Solved, GivenUp, ScrambleUndone };
  void RecordFinishedSolve(TSolveEnd End);
  // The undo-history length at the end of the scramble being solved: undos below it undo the scramble.
  int FSolveFloor = 0;
  // The history the play timer has seen: it starts on a move, not on a position shown.
  int FPlaySeenUndo = 0;
  size_t FPlaySeenRedo = 0;
  void PlayTimerSeen();
  TProblemsPanel* FProblemsDock = nullptr;
  TDocumentWatcher* FWatcher = nullptr;
  QAction* FActWatch = nullptr;
  QAction* FActErrorBox = nullptr;
  QAction* FActLabels = nullptr;
  QLabel* FHoverPanel = nullptr;
  QString FWatchedDocument;
  QStringList FWatchedFiles;
  // The view rotations made since the shown puzzle was loaded; a reload makes them again.
  T4x4Matrix FViewSinceLoad = TMatrix::SingleMatrix();
  std::optional<T4x4Matrix> FReloadView;
  // Warnings logged during a load, for the problems panel.
  QStringList FLoadWarnings;
  bool FCollectWarnings = false;
  void BuildAuthoring(QMenu* Options);
  // After every load of a document, good or not: what to watch, and the problems panel.
  void LoadAttempted(const std::string& FileName, const std::string& Problem, const std::vector<std::string>& FilesRead);
  void DrawAuthorLabels(QPainter& Painter);
  // A solve was recorded: the statistics window, when shown, reads the records again.
  void StatisticsChanged();
  struct TAnalysis;
  struct THelpMove {
    int AxisNo = 0;
    TLayerFlags Layers;
    int32_t Amount = 1;
    bool Rotation = false;
    QString Text;
  };
  struct THelp {
    THelp();
    ~THelp();
    std::unique_ptr<TAnalysis> Analysis;
    // The solver is being prepared (the window waits in a loop of its own).
    bool Preparing = false;
    std::optional<THelpMove> Hint;
    QString HintText;
    QTimer* HintTimer = nullptr;
  };
  THelp FHelp;
  QAction* FActRandomState = nullptr;
  void BuildAnalysis(QMenu* Commands, QMenu* Options);
  // The model and solver of the shown document, made on first use; null while one is being
  // made or when the document was replaced meanwhile. A cancelled preparation is tried again
  // only when AskAgain; CancelledNow tells whether this call's preparation was cancelled.
  TAnalysis* Analysis(bool AskAgain, bool* CancelledNow = nullptr);
  // The way back to solved from the shown position; nullopt (with a note) when there is none.
  std::optional<std::vector<THelpMove>> WayBack();
  // A random-state scramble made on the puzzle (Made); Own when the puzzle has none to give (no
  // model, too big for the solver, the option off): the puzzle's own scramble serves; None when
  // the player cancelled the solver's preparation, or the window is closing: nothing is scrambled.
  enum class TRandomScramble { Made, Own, None };
  TRandomScramble RandomStateScramble();
  // Drops a solver that passed its budget, saying why; the model goes too, so nothing asks again.
  void ForgetSolver(TAnalysis& A, const std::string& TooBig);
  // Solves with A's solver; false (with a note) when its late table build passed the budget.
  bool SolveWithin(TAnalysis& A, const std::vector<uint16_t>& State, std::vector<TAnalysisMove>& Solution);
  void DrawHint(QPainter& Painter);
  struct TReplay {
    TSolve Solve;
    // UndoAt[i]: the length of the undo history with i moves of the solve made.
    std::vector<int> UndoAt;
    int At = 0;
    bool Playing = false;
    // How long the last animated move took: the next pause is shorter by as much.
    int64_t AnimatedMs = 0;
  };
  std::unique_ptr<TReplay> FReplay;
  TReplayPanel* FReplayDock = nullptr;
  QTimer* FReplayTimer = nullptr;
  // The replay stands where it left the puzzle; else it ends (false).
  bool ReplayInStep();
  void ScheduleReplayMove();
  void ReplayPlayNext();
  void ShowReplayPosition();
  // The device pixel ratio the engine's zoom is in now.
  qreal FZoomScale = 1;
  std::unique_ptr<TInstanceSlot> FSlot;
  std::unique_ptr<TRecoveryJournal> FJournal;
  // The shown puzzle is the empty stand-in of a start where nothing loaded: not worth a save.
  bool FStandIn = false;
  // Every setting as this instance started from it (or last wrote it), as text.
  QMap<QString, QString> FSettingsAtStart;
  QStackedWidget* FRightPanel = nullptr;
  QWidget* FNormalPage = nullptr;
  QWidget* FColorPage = nullptr;
  QWidget* FDebugPage = nullptr;
  QPlainTextEdit* FLogMemo = nullptr;
  QPlainTextEdit* FPreScriptMemo = nullptr;
  QSlider* FBlendBar = nullptr;
  // Turn, Hide part, Remove part, Hide sticker, Sticker color, Change color.
  QRadioButton* FColorModeRadios[6] = {};
  QLabel* FFromToLabel = nullptr;
  QSlider* FShowFromBar = nullptr;
  QSlider* FShowToBar = nullptr;
  QPushButton* FScrambleInfButton = nullptr;
  int FScrambleInfTag = 0;
  QSlider* FPenWidthBar = nullptr;
  QSlider* FExplodeBar = nullptr;
  QCheckBox* FOptionChecks[4] = {};
  QAction* FOptionActions[4] = {};
  QAction* FActContour = nullptr;
  QAction* FActMacroTest = nullptr;
  QAction* FActMinimizeToTray = nullptr;
  QAction* FOptionsMenuAction = nullptr;
  QActionGroup* FEngineGroup = nullptr;
  QAction* FEngineActions[3] = {};
  QSystemTrayIcon* FTray = nullptr;
  int FCaptureFilterIndex = 1;
  int FPartRangeMax = 0;

  // Puzzle menus: the top-level items (the menu bar's children), the marked items, the Qt
  // actions that show an item, the four icons and the column length.
  std::vector<std::unique_ptr<TPuzzleMenuItem>> FPuzzleMenus;
  std::vector<TPuzzleMenuItem*> FCheckedMenuItems;
  std::map<const QAction*, TPuzzleMenuItem*> FPuzzleMenuActions;
  QIcon FPuzzleMenuIcons[4];
  int FPuzzleMenuPer = 1;

  // The tool windows, created on first use. Declared last: freed first, while the rest of the
  // window still stands.
  void CloseToolWindows();
  std::unique_ptr<TLibraryForm> FLibraryForm;
  std::unique_ptr<TMacroForm> FMacroForm;
  std::unique_ptr<TStatsForm> FStatsForm;
};
