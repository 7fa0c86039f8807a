// The solve statistics window and the replay of a recorded solve. A replay opens the solve's
// puzzle afresh, makes its scramble at once and then its moves, one at a time, through the same
// history as any turn; so stepping back is an undo, and a span of moves can be written as an
// animated GIF by the writer that replays the redo list. A replay is never timed: the solve
// timer stays idle, as on any position the program did not scramble.
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include "files/uLibrary.h"
#include "records/uSolveStore.h"
#include "ui/uInstanceSlot.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormGuards.h"
#include "ui/uReplayPanel.h"
#include "ui/uStatsForm.h"

namespace {
// The pause before a move whose time is not known (an imported solution).
constexpr int64_t kUnknownGapMs = 500;
}  // namespace


TSolveStore& TMainForm::SolveStore() {
  if (!FSolveStore) {
    // Opened at first use: a window that never times a solve never touches the file.
    TStoreOptions Options;
    Options.PendingFile = (WritableFolder() + "solves-pending" + FSlot->Suffix() + ".csv").toStdString();
    FSolveStore = std::make_unique<TSolveStore>(DefaultSolveDatabase(), Options);
  }
  return *FSolveStore;
}

void TMainForm::ShowStatistics() {
  const QString Puzzle = CurrentPuzzle ? QString::fromStdString(CurrentPuzzle->Header.Name) : QString();
  if (!FStatsForm) {
    FStatsForm = std::make_unique<TStatsForm>(SolveStore(), Puzzle, this);
    FStatsForm->OnReplay = [this](const TSolve& Solve) { StartReplay(Solve); };
  } else {
    FStatsForm->SetPuzzle(Puzzle);
  }
  FStatsForm->show();
  FStatsForm->raise();
  FStatsForm->activateWindow();
}

void TMainForm::StatisticsChanged() {
  if (FStatsForm && FStatsForm->isVisible()) FStatsForm->Reload();
}

TReplayPanel* TMainForm::ReplayPanel() {
  if (!FReplayDock) {
    FReplayDock = new TReplayPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, FReplayDock);
    FReplayDock->hide();
    FReplayDock->OnPlayPause = [this] { ReplayPlayPause(); };
    FReplayDock->OnStep = [this](int Direction) {
      if (!FReplay) return;
      FReplay->Playing = false;
      ReplaySeek(FReplay->At + Direction, Direction > 0);
    };
    FReplayDock->OnSeek = [this](int At) {
      if (!FReplay) return;
      FReplay->Playing = false;
      ReplaySeek(At, false);
    };
    FReplayDock->OnExportGif = [this](int From, int To) {
      if (!FReplay) return;
      const QString FileName =
          QFileDialog::getSaveFileName(this, "Export the moves as an animated GIF", "replay.gif", "GIF pictures (*.gif)");
      if (!FileName.isEmpty()) ReplayExportGif(From, To, FileName);
    };
    FReplayDock->OnClose = [this] { EndReplay(); };
    FReplayTimer = new QTimer(this);
    FReplayTimer->setSingleShot(true);
    connect(FReplayTimer, &QTimer::timeout, this, [this] { ReplayPlayNext(); });
    connect(FReplayDock, &QDockWidget::visibilityChanged, this, [this](bool Shown) {
      if (!Shown && FReplay && !isHidden()) EndReplay();
    });
  }
  return FReplayDock;
}

bool TMainForm::StartReplay(const TSolve& Solve) {
  if (Busy() || FInteractiveDisabled || !MayLeaveSolve("replay a solve")) return false;
  EndReplay();
  const std::string Resolved = Solve.PuzzleFile.empty() ? std::string() : TLibrary::ResolveFileName(Solve.PuzzleFile);
  if (Resolved.empty() || !QFileInfo::exists(QString::fromStdString(Resolved))) {
    ShowError(QString("The solve cannot be replayed: the document of \"%1\" is not found (%2).")
                  .arg(QString::fromStdString(Solve.Puzzle),
                       QString::fromStdString(Solve.PuzzleFile.empty() ? "no file recorded" : Solve.PuzzleFile)));
    return false;
  }
  if (!LoadPuzzleFromFile(QString::fromStdString(Resolved))) return false;
  CurrentPuzzle->Header.FileName = Solve.PuzzleFile;
  PuzzleChanged();
  if (!MakeMoves(QString::fromStdString(Solve.Scramble), false)) {
    ShowNote("The solve cannot be replayed: its scramble does not apply to the puzzle.");
    return false;
  }
  ResetMoves();
  SolveCancel();
  FReplay = std::make_unique<TReplay>();
  FReplay->Solve = Solve;
  FReplay->UndoAt = {CurrentPuzzle->UndoCount()};
  QString Caption = QString("%1, %2: %3, %4 moves")
                        .arg(QString::fromStdString(Solve.Puzzle),
                             QString::fromStdString(Solve.Date).replace('T', ' ').remove('Z'),
                             QString::fromStdString(FormatResult(Solve.TimeMs, Solve.Penalty)))
                        .arg(Solve.MoveCount);
  if (!Solve.DefinitionHash.empty() && DefinitionHashOfFile(Resolved) != Solve.DefinitionHash)
    Caption += " (the document has changed since; the replay may differ)";
  TReplayPanel* Panel = ReplayPanel();
  Panel->Start(Caption, static_cast<int>(Solve.Moves.size()));
  Panel->show();
  Panel->raise();
  ShowReplayPosition();
  return true;
}

bool TMainForm::ReplayInStep() {
  if (!FReplay || !CurrentPuzzle) return false;
  if (CurrentPuzzle->UndoCount() == FReplay->UndoAt[static_cast<size_t>(FReplay->At)]) return true;
  // Turned by hand, undone or reloaded meanwhile: the recorded moves no longer fit.
  EndReplay();
  ShowNote("The replay ended: the puzzle was changed by hand.");
  return false;
}

bool TMainForm::ReplaySeek(int At, bool Animated) {
  if (!FReplay || Busy() || !ReplayInStep()) return false;
  TReplay& R = *FReplay;
  At = std::clamp(At, 0, static_cast<int>(R.Solve.Moves.size()));
  if (At < R.At) {
    const int Target = R.UndoAt[static_cast<size_t>(At)];
    while (CurrentPuzzle->UndoCount() > Target && CurrentPuzzle->Undo(false)) {
    }
    R.UndoAt.resize(static_cast<size_t>(At) + 1);
    R.At = At;
    GraphicsEngine->ReCalc();
    ShowMoves();
    RepaintView();
    ShowStatus();
  }
  while (R.At < At) {
    QElapsedTimer Clock;
    Clock.start();
    const QString Text = QString::fromStdString(R.Solve.Moves[static_cast<size_t>(R.At)].Text);
    if (!MakeMoves(Text, Animated)) {
      // MakeMoves said why; a replay that cannot go on ends.
      if (FReplay) {
        EndReplay();
        ShowNote("The replay ended: move " + QString::number(At) + " (" + Text + ") could not be made.");
      }
      return false;
    }
    // A close or an open during the animation ended the replay.
    if (!FReplay) return false;
    ++R.At;
    R.UndoAt.push_back(CurrentPuzzle->UndoCount());
    R.AnimatedMs = Animated ? Clock.elapsed() : 0;
  }
  ShowReplayPosition();
  return true;
}

void TMainForm::ReplayPlayPause() {
  if (!FReplay) return;
  FReplay->Playing = !FReplay->Playing;
  if (FReplay->Playing && FReplay->At >= static_cast<int>(FReplay->Solve.Moves.size())) ReplaySeek(0, false);
  if (FReplay && FReplay->Playing) {
    FReplay->AnimatedMs = 0;
    ScheduleReplayMove();
  }
  ShowReplayPosition();
}

void TMainForm::ScheduleReplayMove() {
  if (!FReplay || !FReplay->Playing) return;
  const TReplay& R = *FReplay;
  if (R.At >= static_cast<int>(R.Solve.Moves.size())) {
    FReplay->Playing = false;
    ShowReplayPosition();
    return;
  }
  const double Speed = ReplayPanel()->Speed();
  int64_t Gap = 0;
  if (Speed < 0) {
    Gap = static_cast<int64_t>(1000 / -Speed);
  } else {
    // The solve's own pauses; a rotation made while inspecting (a negative time) counts as at 0.
    const int64_t This = R.Solve.Moves[static_cast<size_t>(R.At)].AtMs;
    const int64_t Before = R.At == 0 ? 0 : R.Solve.Moves[static_cast<size_t>(R.At) - 1].AtMs;
    Gap = This == kNoTime || Before == kNoTime ? kUnknownGapMs
                                               : static_cast<int64_t>((std::max<int64_t>(This, 0) -
                                                                       std::max<int64_t>(Before, 0)) / Speed);
  }
  FReplayTimer->start(static_cast<int>(std::clamp<int64_t>(Gap - R.AnimatedMs, 0, 60000)));
}

void TMainForm::ReplayPlayNext() {
  if (!FReplay || !FReplay->Playing) return;
  if (Busy()) {
    // A capture or another animation is running: try again shortly.
    FReplayTimer->start(50);
    return;
  }
  if (ReplaySeek(FReplay->At + 1, true)) ScheduleReplayMove();
}

void TMainForm::ShowReplayPosition() {
  if (!FReplay || !FReplayDock) return;
  const TReplay& R = *FReplay;
  const QString Last = R.At > 0 ? QString::fromStdString(R.Solve.Moves[static_cast<size_t>(R.At) - 1].Text) : QString();
  FReplayDock->ShowPosition(R.At, Last, R.Playing);
}

bool TMainForm::ReplayExportGif(int From, int To, const QString& FileName) {
  if (!FReplay || From >= To) {
    if (FReplay) ShowError("Choose a span of at least one move for the GIF.");
    return false;
  }
  FReplay->Playing = false;
  // The span becomes the redo list, which the GIF writer replays move by move: made afresh from
  // From (a new turn empties the redo list of earlier steps back), then undone.
  if (!ReplaySeek(From, false) || !ReplaySeek(To, false)) return false;
  const std::vector<int> UndoAt = FReplay->UndoAt;
  if (!ReplaySeek(From, false)) return false;
  try {
    SaveCapture(FileName);
  } catch (const std::exception& E) {
    ShowError(QString("%1: %2").arg(FileName, QString::fromStdString(E.what())));
  }
  ShowStatus();
  if (!FReplay) return false;
  // The writer made the span's moves again through the history (all of them unless stopped).
  if (CurrentPuzzle->UndoCount() != UndoAt[static_cast<size_t>(To)]) {
    EndReplay();
    ShowNote("The replay ended: the GIF export was stopped.");
    return false;
  }
  FReplay->UndoAt = UndoAt;
  FReplay->At = To;
  ShowReplayPosition();
  return QFileInfo::exists(FileName);
}

void TMainForm::EndReplay() {
  if (FReplayTimer) FReplayTimer->stop();
  if (!FReplay) return;
  FReplay.reset();
  if (FReplayDock && FReplayDock->isVisible()) FReplayDock->hide();
}

int TMainForm::ReplayPosition() const { return FReplay ? FReplay->At : -1; }

bool TMainForm::ReplayPlaying() const { return FReplay && FReplay->Playing; }
