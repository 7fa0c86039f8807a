// Moves in notation and from the keyboard: the puzzle's notation (built when first needed after
// a load), a sequence typed or pasted into the moves panel, the history in notation, and the
// keys that turn layers while the view has the focus.
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>
#include <climits>

#include "files/uLibrary.h"
#include "geometry/uErrors.h"
#include "model/uSelection.h"
#include "notation/uNotationParser.h"
#include "notation/uNotationPrinter.h"
#include "notation/uNotationTurns.h"
#include "notation/uPuzzleNotation.h"
#include "records/uSolveTimer.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormGuards.h"
#include "ui/uMovesPanel.h"

namespace {
// A snap that lands within this of the asked angle is the asked turn.
constexpr TReal kAngleSlack = 1e-6L;
// How often a long batch made at once shows its progress and takes the window's events.
constexpr qint64 kBatchStepMs = 60;
}  // namespace

const TNotation& TMainForm::Notation() {
  if (!FNotation && CurrentPuzzle) {
    // The definition is loaded again as a load would, to name its axes as the start view shows them.
    const TDefinitionLoader Load = [](const std::string& FileName) {
      std::unique_ptr<TPuzzle> P = TLibrary::LoadPuzzleOfItsClass(FileName);
      if (!P) throw EQuorvexError(FileName + ": cannot be loaded");
      return P;
    };
    try {
      FNotation = std::make_unique<TNotation>(NotationOf(*CurrentPuzzle, Load));
    } catch (const std::exception& E) {
      // A document whose names cannot be read is refused when it loads; a state that names such
      // a document still turns, by the generic names, and the author learns why.
      FNotation = std::make_unique<TNotation>(BuildNotation(*CurrentPuzzle, TMatrix::SingleMatrix(), ""));
      const QString Why = QString::fromStdString(E.what());
      LogWarning("Notation: " + Why);
      ShowNote("The puzzle's own move names cannot be used: " + Why);
    }
  }
  static const TNotation kNone;
  return FNotation ? *FNotation : kNone;
}

bool TMainForm::AnimateTurn(int AxisNo, const TLayerFlags& Layers, TReal Angle) {
  TPuzzle& P = *CurrentPuzzle;
  if (P.TurningState != tsFree || FInteractiveDisabled) return false;
  // The road of a mouse turn: the class's hooks may narrow the range or forbid the direction.
  TSelection::AxisNo = AxisNo;
  TSelection::Axis = P.FAxes[AxisNo].get();
  TSelection::Layers = Layers;
  TSelection::RotateDirection = Angle > 0 ? 1 : -1;
  P.GetRotateAngleRange(AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax);
  P.BeforeTurnEvent(ttManual, AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax,
                    TSelection::RotateDirection);
  if (Angle < TSelection::AngleMin - kAngleSlack || Angle > TSelection::AngleMax + kAngleSlack) return false;
  // A solve's clock runs from the first move's start, however the move was asked for.
  if (FSolveTimer) FSolveTimer->TurnBegun(TPuzzle::IsTurningWhole(TSelection::Layers));
  if (P.OnBeforeTurn) P.OnBeforeTurn(ttManual, tsFree);
  P.TurningState = tsMidTurn;
  TSelection::Angle = 0;
  {
    TLongOperation Operation(*this);
    P.TurnWithAnimation(Angle);
  }
  TSelection::Angle = Angle;
  P.EndTurn();
  TSelection::Angle = 0;
  P.TurningState = tsFree;
  return true;
}

bool TMainForm::MakeMoves(const QString& Text, bool Animated, bool Assisted) {
  if (!CurrentPuzzle || CurrentPuzzle->TurningState != tsFree || Busy() || FInteractiveDisabled) return false;
  std::vector<TMove> Moves;
  try {
    const TMoveSequence Sequence = ParseMoves(Text.toStdString(), Notation());
    if (FlatLength(Sequence) > kMaxFlatMoves) throw EQuorvexError("the sequence is too long");
    Moves = Flatten(Sequence);
  } catch (const std::exception& E) {
    ShowError("Moves \"" + Text + "\": " + QString::fromStdString(E.what()));
    return false;
  }
  return MakeMoveList(Moves, Animated, Assisted);
}

bool TMainForm::MakeMoveList(const std::vector<TMove>& Moves, bool Animated, bool Assisted) {
  if (!CurrentPuzzle || CurrentPuzzle->TurningState != tsFree || Busy() || FInteractiveDisabled) return false;
  // A sequence the puzzle would refuse part-way is refused whole. An animation is tried first, at
  // once and taken back, which costs far less than showing it; a batch made at once is taken back
  // below when a move is refused.
  if (Animated) {
    std::string Refusal;
    bool Whole = false;
    try {
      TInteractiveLock Lock(*this);
      Whole = TryMovesWhole(*CurrentPuzzle, Moves, Refusal);
    } catch (const std::exception& E) {
      Refusal = E.what();
    }
    if (!Whole) {
      GraphicsEngine->ReCalc();
      ShowNote("Moves: " + QString::fromStdString(Refusal) + "; nothing was made.");
      return false;
    }
  }
  if (Assisted && !Moves.empty() && FSolveTimer) FSolveTimer->MarkAssisted();
  size_t Made = 0;
  bool Cancelled = false;
  bool Refused = false;
  QString Failure;
  // Taken aside while a batch is made at once: the first turn clears it, a refusal puts it back.
  const size_t Before = CurrentPuzzle->UndoStack.size();
  std::vector<std::unique_ptr<TTurn>> Redo;
  try {
    TLongOperation Operation(*this);
    if (Animated) {
      // One long operation for the whole sequence: a close or an open waits for the turn being
      // animated, then stops the rest.
      for (const TMove& Move : Moves) {
        if (Operation.StopRequested()) break;
        const std::optional<TNotationTurn> Turn = ResolveMove(*CurrentPuzzle, Move);
        if (!Turn || !AnimateTurn(Turn->AxisNo, Turn->Layers, Turn->Angle)) break;
        ++Made;
        // Counted, timed and journaled as it lands, as a turn of the mouse is.
        ShowMoves();
      }
    } else {
      TInteractiveLock Lock(*this);
      std::unique_ptr<QProgressDialog> Progress;
      QElapsedTimer Clock;
      Clock.start();
      qint64 Shown = 0;
      const bool Timed = SolveGoingOn();
      Redo = std::move(CurrentPuzzle->RedoStack);
      CurrentPuzzle->RedoStack.clear();
      for (const TMove& Move : Moves) {
        if (Operation.StopRequested() || (Progress && Progress->wasCanceled())) {
          Cancelled = true;
          break;
        }
        const std::optional<TNotationTurn> Turn = ResolveMove(*CurrentPuzzle, Move);
        if (!Turn || !MakeTurn(*CurrentPuzzle, *Turn)) {
          Refused = true;
          break;
        }
        ++Made;
        if (Timed) SolveNoteMoves();
        // A clock read costs more than a turn of a small puzzle: looked at every few moves.
        if (Made % 16 != 0 || Made == Moves.size()) continue;
        const qint64 Now = Clock.elapsed();
        if (!Progress && Now >= BatchProgressDelayMs) {
          Progress = std::make_unique<QProgressDialog>("Making the moves...", "Cancel", 0,
                                                       static_cast<int>(std::min<size_t>(Moves.size(), INT_MAX)), this);
          Progress->setWindowTitle("Quorvex");
          Progress->setWindowModality(Qt::WindowModal);
          Progress->setMinimumDuration(0);
          Progress->setAutoClose(false);
          Progress->setAutoReset(false);
          Shown = Now - kBatchStepMs;
        }
        // A modal progress dialog handles the events (Cancel, repaints) as its value is set.
        if (Progress && Now - Shown >= kBatchStepMs) {
          Shown = Now;
          Progress->setValue(static_cast<int>(std::min<size_t>(Made, INT_MAX)));
        }
      }
      if (Refused && CurrentPuzzle->UndoRecordEnabled()) {
        while (CurrentPuzzle->UndoStack.size() > Before)
          if (!CurrentPuzzle->Undo(false)) break;
        if (CurrentPuzzle->UndoStack.size() == Before) {
          CurrentPuzzle->RedoStack = std::move(Redo);
          if (Timed) SolveNoteMoves();
        }
      } else if (Made == 0) {
        CurrentPuzzle->RedoStack = std::move(Redo);
      }
    }
  } catch (const std::exception& E) {
    Failure = QString::fromStdString(E.what());
  }
  GraphicsEngine->ReCalc();
  RepaintView();
  ShowStatus();
  ShowMoves();
  if (!Failure.isEmpty()) {
    ShowError(QString("Moves: %1 of %2 made; then: %3").arg(Made).arg(Moves.size()).arg(Failure));
  } else if (Cancelled) {
    ShowNote(QString("Moves: %1 of %2 made; cancelled. Undo takes them back.").arg(Made).arg(Moves.size()));
  } else if (Refused) {
    const size_t Left = CurrentPuzzle->UndoRecordEnabled()
                            ? CurrentPuzzle->UndoStack.size() - std::min(Before, CurrentPuzzle->UndoStack.size())
                            : Made;
    ShowNote(Left == 0 ? QString("Moves: move %1 of %2 is refused by the puzzle; nothing was made.").arg(Made + 1).arg(Moves.size())
                       : QString("Moves: move %1 of %2 is refused by the puzzle; %3 made before it stay.").arg(Made + 1).arg(Moves.size()).arg(Left));
    return false;
  } else if (Made < Moves.size()) {
    ShowNote(QString("Moves: %1 of %2 made; the puzzle refused the next one.").arg(Made).arg(Moves.size()));
  }
  return Made == Moves.size();
}

QString TMainForm::HistoryText() {
  if (!CurrentPuzzle) return QString();
  // The moves counted since the counter was last reset: a scramble's turns are not the solver's.
  const int Count = CurrentPuzzle->UndoCount();
  const int From = std::clamp(CurrentPuzzle->MovesValue, 0, Count);
  const QString Text = TurnsText(From, Count);
  if (Text.isEmpty() && From < Count)
    return QString("(%1 moves, not all of them on stops the notation can name)").arg(Count - From);
  return Text;
}

void TMainForm::RefreshMovesPanel() {
  if (FMovesDock && FMovesDock->isVisible()) FMovesDock->SetHistory(HistoryText());
}

bool TMainForm::ViewKeyPress(QKeyEvent* Event) {
  // A key's moves go where the menus' commands go: what fails is said, and the window goes on.
  bool Handled = false;
  Guarded([&] { Handled = ViewKeyPressOf(Event); });
  return Handled;
}

bool TMainForm::ViewKeyPressOf(QKeyEvent* Event) {
  if (!CurrentPuzzle) return false;
  const Qt::KeyboardModifiers Mods = Event->modifiers() & ~Qt::KeypadModifier;
  if (Event->key() == Qt::Key_Backspace) {
    if (Mods & Qt::ShiftModifier)
      CmdRedo(Qt::NoModifier);
    else
      CmdUndo(Qt::NoModifier);
    return true;
  }
  const QString Mapped = FKeyMap.MovesFor(QKeySequence(Event->keyCombination()));
  if (!Mapped.isEmpty()) {
    MakeMoves(Mapped, true);
    return true;
  }
  QList<int> LayerCounts;
  for (const auto& Axis : CurrentPuzzle->FAxes) LayerCounts << static_cast<int>(Axis->Layers.size());
  const std::optional<TGenericAction> Action = FGenericKeys.Key(Event->key(), Mods, LayerCounts);
  if (!Action) return false;
  if (Action->Kind == TGenericAction::Turn) MakeMoves(Action->Moves, true);
  if (Action->Kind == TGenericAction::Rotate) RotateWholeByStop(Action->AxisNo, Action->End, Action->Direction);
  ShowNote("Keys: " + FGenericKeys.Choice());
  return true;
}

void TMainForm::RotateWholeByStop(int AxisNo, int End, int Direction) {
  if (!CurrentPuzzle || AxisNo < 0 || AxisNo >= static_cast<int>(CurrentPuzzle->FAxes.size())) return;
  if (CurrentPuzzle->TurningState != tsFree || FInteractiveDisabled) return;
  // The smallest stop of the axis' turning layers; clockwise seen from an end is negative about
  // the axis direction at its positive end.
  TReal Step = 0;
  for (const auto& Layer : CurrentPuzzle->FAxes[AxisNo]->Layers) {
    const TReal t = std::fabs(Layer->TurningAngle());
    if (t > 1e-9L && (Step == 0 || t < Step)) Step = t;
  }
  if (Step == 0) return;
  TransPuzzle(CurrentPuzzle->FAxes[AxisNo]->GetRotateMatrix(-Direction * End * Step));
  RepaintView();
}

void TMainForm::BuildMovesPanel(QMenu* Options) {
  FMovesDock = new TMovesPanel(this);
  addDockWidget(Qt::BottomDockWidgetArea, FMovesDock);
  // A sequence typed or pasted is not turned by the player's hand: in a timed solve it assists.
  FMovesDock->OnApply = [this](const QString& Text, bool AtOnce) { return MakeMoves(Text, !AtOnce, true); };
  connect(FMovesDock, &QDockWidget::visibilityChanged, this, [this](bool Shown) {
    if (Shown) RefreshMovesPanel();
  });
  QAction* Toggle = FMovesDock->toggleViewAction();
  Toggle->setText("Moves panel");
  Options->addAction(Toggle);
  connect(Options->addAction("Keyboard turning..."), &QAction::triggered, this, [this] { ShowKeyMapDialog(); });
  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  FKeyMap.Load(Ini);
}

void TMainForm::ShowKeyMapDialog() {
  QDialog Dialog(this);
  Dialog.setWindowTitle("Keyboard turning");
  auto* Column = new QVBoxLayout(&Dialog);
  Column->addWidget(new QLabel(
      "Each key makes the moves beside it, written in the puzzle's notation. Without a key of its own, any puzzle\n"
      "turns with PageUp/PageDown (axis), Up/Down (layer), End (the other end), Right/Left (one stop either way)\n"
      "and Ctrl+Right/Ctrl+Left (the whole puzzle); Backspace undoes, Shift+Backspace redoes.",
      &Dialog));
  auto* Grid = new QTableWidget(0, 2, &Dialog);
  Grid->setHorizontalHeaderLabels({"Key", "Moves"});
  Grid->verticalHeader()->hide();
  auto Fill = [Grid](const TKeyMap& Map) {
    Grid->setRowCount(0);
    for (const auto& [Key, Moves] : Map.Entries()) {
      const int Row = Grid->rowCount();
      Grid->insertRow(Row);
      Grid->setItem(Row, 0, new QTableWidgetItem(Key.toString(QKeySequence::NativeText)));
      Grid->setItem(Row, 1, new QTableWidgetItem(Moves));
    }
  };
  Fill(FKeyMap);
  Column->addWidget(Grid);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
  QPushButton* Add = Buttons->addButton("Add", QDialogButtonBox::ActionRole);
  QPushButton* Remove = Buttons->addButton("Remove", QDialogButtonBox::ActionRole);
  QPushButton* Defaults = Buttons->addButton("Defaults", QDialogButtonBox::ResetRole);
  connect(Add, &QPushButton::clicked, Grid, [Grid] {
    Grid->insertRow(Grid->rowCount());
    Grid->editItem(Grid->item(Grid->rowCount() - 1, 0));
  });
  connect(Remove, &QPushButton::clicked, Grid, [Grid] {
    if (Grid->currentRow() >= 0) Grid->removeRow(Grid->currentRow());
  });
  connect(Defaults, &QPushButton::clicked, Grid, [Fill] { Fill(TKeyMap::DefaultCube()); });
  connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Column->addWidget(Buttons);
  Dialog.resize(420, 520);
  if (Dialog.exec() != QDialog::Accepted) return;
  TKeyMap Map;
  for (int Row = 0; Row < Grid->rowCount(); ++Row) {
    const QTableWidgetItem* Key = Grid->item(Row, 0);
    const QTableWidgetItem* Moves = Grid->item(Row, 1);
    if (!Key || !Moves) continue;
    const QKeySequence Sequence = QKeySequence::fromString(Key->text(), QKeySequence::NativeText);
    if (!Sequence.isEmpty() && !Moves->text().trimmed().isEmpty()) Map.Set(Sequence, Moves->text().trimmed());
  }
  FKeyMap = Map;
  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  FKeyMap.Save(Ini);
}
