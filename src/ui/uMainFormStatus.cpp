// The status bar's texts, the play timer, the log and the version name.
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTime>
#include <QTimer>

#include "model/uSolvedChecker.h"
#include "ui/uMainForm.h"

#ifndef QUORVEX_VERSION
#define QUORVEX_VERSION "0.0.0"
#endif

namespace {
constexpr int kLogLimit = 500;
}  // namespace

// --- Status ---

void TMainForm::PuzzleChanged() {
  // Another puzzle, or the same one afresh: a replay's moves no longer apply.
  EndReplay();
  RepaintView();
  ShowStatus();
  ShowCaption();
  FPartRangeMax = CurrentPuzzle ? static_cast<int>(CurrentPuzzle->FParts.size()) : 0;
  if (CurrentPuzzle) FocusLibraryOnCurrent();
  ApplyPartRange();
}

bool TMainForm::ShowStatus() {
  if (!CurrentPuzzle) {
    FStatusPanel->setText("Status: puzzle not loaded");
    FTimer->stop();
    return false;
  }
  const bool Solved = FSolvedChecker->IsSolved();
  FStatusPanel->setText(Solved ? "Status: Solved!" : "Status: unsolved");
  // The play timer starts on a move (ShowMoves), never on a position merely shown: an unsolved
  // state just opened waits for the player.
  if (Solved) FTimer->stop();
  return Solved;
}

void TMainForm::ShowCaption() {
  setWindowTitle(CurrentPuzzle ? "Quorvex - " + QString::fromStdString(CurrentPuzzle->Header.Name) : "Quorvex");
}

QString TMainForm::FormatTimer(int Seconds) {
  return QString::asprintf("%d:%.2d:%.2d", Seconds / 3600, Seconds / 60 % 60, Seconds % 60);
}

void TMainForm::ShowTimer() {
  FTimerPanel->setText(CurrentPuzzle ? "Timer: " + FormatTimer(CurrentPuzzle->TimerValue) : QString());
}

void TMainForm::TimerTick() {
  if (!CurrentPuzzle) return;
  ++CurrentPuzzle->TimerValue;
  ShowTimer();
}

void TMainForm::ResetTimer() {
  if (CurrentPuzzle) CurrentPuzzle->TimerValue = 0;
  FTimer->stop();
  ShowTimer();
  JournalSync();
}

void TMainForm::ShowMoves() {
  // Undos past the point the counter was reset to (a scramble's end) take the count back to
  // nothing, never below it: the counter starts again from there.
  if (CurrentPuzzle) CurrentPuzzle->MovesValue = std::min(CurrentPuzzle->MovesValue, CurrentPuzzle->UndoCount());
  const int Moves = CurrentPuzzle ? CurrentPuzzle->UndoCount() - CurrentPuzzle->MovesValue : 0;
  FMovesPanel->setText(QString("Moves: %1").arg(Moves));
  // Every path that completes a move shows the count: the journal and the history follow there.
  JournalSync();
  if (CurrentPuzzle && (CurrentPuzzle->UndoCount() != FPlaySeenUndo || CurrentPuzzle->RedoStack.size() != FPlaySeenRedo)) {
    PlayTimerSeen();
    if (!FTimer->isActive() && !FSolvedChecker->IsSolved()) FTimer->start();
  }
  SolveFollowMoves();
  RefreshMovesPanel();
}

void TMainForm::PlayTimerSeen() {
  FPlaySeenUndo = CurrentPuzzle ? CurrentPuzzle->UndoCount() : 0;
  FPlaySeenRedo = CurrentPuzzle ? CurrentPuzzle->RedoStack.size() : 0;
}

void TMainForm::ResetMoves() {
  if (CurrentPuzzle) CurrentPuzzle->MovesValue = CurrentPuzzle->UndoCount();
  ShowMoves();
}

QString TMainForm::TimerText() const { return FTimerPanel->text(); }
QString TMainForm::MovesText() const { return FMovesPanel->text(); }
QString TMainForm::StatusText() const { return FStatusPanel->text(); }
bool TMainForm::TimerRunning() const { return FTimer->isActive(); }

// --- Log ---

void TMainForm::Log(const QString& LogStr) {
  FLogList.append(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + ": " + LogStr);
  while (FLogList.size() > kLogLimit) FLogList.removeFirst();
  if (FRightPanel && FRightPanel->currentWidget() == FDebugPage) ShowLog();
}

void TMainForm::LogWarning(const QString& WarnStr) {
  if (FCollectWarnings) FLoadWarnings << WarnStr;
  FLogList.append(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + ": Warning: " + WarnStr);
  ShowLog();
}

void TMainForm::ShowLog() {
  if (!FLogMemo) return;
  FLogMemo->setPlainText(FLogList.join('\n'));
  FLogMemo->verticalScrollBar()->setValue(FLogMemo->verticalScrollBar()->maximum());
}

// --- Version ---

// "major.minor build N" from the version the build stamps in (its third number is the build).
QString TMainForm::GetVersionName() {
  const QStringList Parts = QString(QUORVEX_VERSION).split('.');
  if (Parts.size() < 3) return QString();
  bool Ok[3];
  const int Major = Parts[0].toInt(&Ok[0]), Minor = Parts[1].toInt(&Ok[1]), Build = Parts[2].toInt(&Ok[2]);
  if (!Ok[0] || !Ok[1] || !Ok[2]) return QString();
  return QString("%1.%2 build %3").arg(Major).arg(Minor).arg(Build);
}
