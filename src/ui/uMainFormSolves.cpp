// The solve timer in the window: a scramble made by the program arms it, the first turn starts
// it, the puzzle's own solved rule stops it; the status bar shows the time to hundredths and the
// finished solve goes to the solve records ("solves.db" in the writable folder). The play timer
// beside it keeps its own behaviour.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "files/uLibrary.h"
#include "model/uSolvedChecker.h"
#include "notation/uMoves.h"
#include "notation/uNotationPrinter.h"
#include "notation/uNotationTurns.h"
#include "records/uSolveStore.h"
#include "records/uSolveTimer.h"
#include "ui/uInstanceSlot.h"
#include "ui/uMainForm.h"

namespace {
// Often enough for hundredths to look alive, rarely enough to cost nothing.
constexpr int kSolveTickMs = 47;
}  // namespace

void TMainForm::BuildSolveTimer() {
  FSolveTimer = std::make_unique<TSolveTimer>();
  AskGiveUpSolve = [this](const QString& Question) {
    QMessageBox Box(QMessageBox::Question, "Quorvex", Question, QMessageBox::NoButton, this);
    QPushButton* Keep = Box.addButton("Keep solving", QMessageBox::RejectRole);
    Box.addButton("Give up", QMessageBox::AcceptRole);
    Box.setDefaultButton(Keep);
    Box.exec();
    return Box.clickedButton() != Keep;
  };
  FSolvePanel = new QLabel("Solve: -", this);
  FSolvePanel->setMinimumWidth(110);
  statusBar()->insertWidget(3, FSolvePanel);
  FSolveTick = new QTimer(this);
  FSolveTick->setInterval(kSolveTickMs);
  connect(FSolveTick, &QTimer::timeout, this, [this] { ShowSolveTime(); });
}

void TMainForm::UseSolveClock(std::function<int64_t()> Clock) {
  const bool Inspection = FSolveTimer && FSolveTimer->Inspection();
  FSolveTimer = std::make_unique<TSolveTimer>(std::move(Clock));
  FSolveTimer->SetInspection(Inspection);
  SolveCancel();
}

QString TMainForm::SolveText() const { return FSolvePanel ? FSolvePanel->text() : QString(); }

void TMainForm::ShowSolveTime() {
  if (!FSolveTimer || !FSolvePanel) return;
  QString Text;
  switch (FSolveTimer->State()) {
    case TTimerState::Idle: Text = "Solve: -"; break;
    case TTimerState::Scrambled: Text = "Solve: ready"; break;
    case TTimerState::Inspecting: {
      const int64_t Left = (kInspectionMs - FSolveTimer->ElapsedMs() + 999) / 1000;
      const TPenalty P = FSolveTimer->InspectionPenaltyNow();
      Text = P == TPenalty::None ? QString("Inspect: %1").arg(Left) : "Inspect: " + QString::fromStdString(PenaltyText(P));
      break;
    }
    case TTimerState::Running:
    case TTimerState::Solved: Text = "Solve: " + QString::fromStdString(FormatTime(FSolveTimer->ElapsedMs())); break;
  }
  FSolvePanel->setText(Text);
  const bool Live = FSolveTimer->State() == TTimerState::Running || FSolveTimer->State() == TTimerState::Inspecting;
  if (Live && !FSolveTick->isActive()) FSolveTick->start();
  if (!Live) FSolveTick->stop();
}

QString TMainForm::TurnsText(int From, int To) {
  if (!CurrentPuzzle) return QString();
  const TNotation& N = Notation();
  TMoveSequence Sequence;
  for (int i = std::max(0, From); i < To && i < CurrentPuzzle->UndoCount(); ++i) {
    const TTurn& Turn = *CurrentPuzzle->UndoStack[static_cast<size_t>(i)];
    std::optional<TMove> Move;
    try {
      Move = MoveFromTurn(N, *CurrentPuzzle, Turn.AxisNo, Turn.Layers, Turn.Angle);
    } catch (const std::exception&) {
    }
    if (!Move) return QString();
    Sequence.push_back(LeafNode(*Move));
  }
  return QString::fromStdString(PrintMoves(N, Sequence));
}

void TMainForm::SolveScrambled(int HistoryBefore) {
  if (!FSolveTimer || !CurrentPuzzle) return;
  // The scramble's own turns, in notation when they can be named (a jumbling puzzle's may not).
  const int Count = CurrentPuzzle->UndoCount();
  QString Scramble = Count - HistoryBefore <= 5000 ? TurnsText(HistoryBefore, Count) : QString();
  if (Scramble.isEmpty()) Scramble = QString("(%1 turns)").arg(Count - HistoryBefore);
  FSolveTimer->Scrambled(Scramble.toStdString());
  FSolveSeenUndo = Count;
  FSolveFloor = Count;
  ShowSolveTime();
}

void TMainForm::SolveCancel() {
  if (FSolveTimer) FSolveTimer->Cancel();
  FSolveSeenUndo = CurrentPuzzle ? CurrentPuzzle->UndoCount() : 0;
  FSolveFloor = 0;
  ShowSolveTime();
}

bool TMainForm::SolveGoingOn() const {
  if (!FSolveTimer) return false;
  const TTimerState State = FSolveTimer->State();
  return State == TTimerState::Scrambled || State == TTimerState::Inspecting || State == TTimerState::Running;
}

void TMainForm::SolveNoteMoves() {
  if (!FSolveTimer || !CurrentPuzzle) return;
  TPuzzle& P = *CurrentPuzzle;
  const int Count = P.UndoCount();
  if (!SolveGoingOn()) {
    FSolveSeenUndo = Count;
    return;
  }
  if (Count > FSolveSeenUndo) {
    for (int i = FSolveSeenUndo; i < Count; ++i) {
      const TTurn& Turn = *P.UndoStack[static_cast<size_t>(i)];
      const TMoveKind Kind = TPuzzle::IsTurningWhole(Turn.Layers) ? TMoveKind::Rotation : TMoveKind::Turn;
      FSolveTimer->MoveMade(TurnsText(i, i + 1).toStdString(), Kind);
    }
  } else if (Count < FSolveSeenUndo) {
    // Each undo is a move of its own, written as the turn it made (the undone one backwards).
    // Undos that reach into the scramble undo the scramble, not a move of the solve: those end
    // the solve below.
    const int Counted = FSolveTimer->State() == TTimerState::Running ? FSolveSeenUndo - std::max(Count, FSolveFloor) : 0;
    for (int i = 0; i < Counted; ++i) {
      std::string Text = "undo";
      if (static_cast<size_t>(i) < P.RedoStack.size()) {
        const TTurn& Undone = *P.RedoStack[P.RedoStack.size() - 1 - static_cast<size_t>(i)];
        try {
          if (const auto Move = MoveFromTurn(Notation(), P, Undone.AxisNo, Undone.Layers, -Undone.Angle))
            Text = PrintMove(Notation(), *Move);
        } catch (const std::exception&) {
        }
      }
      FSolveTimer->MoveMade(Text, TMoveKind::Undo);
    }
    if (Count < FSolveFloor) {
      // The scramble is being taken back: what is left is no scrambled position to time. A solve
      // under way is given up (recorded, as leaving it any other way is); one not begun was none.
      if (FSolveTimer->GiveUp()) {
        RecordFinishedSolve(TSolveEnd::ScrambleUndone);
      } else {
        FSolveTimer->Cancel();
        ShowNote("The scramble was undone: no solve is timed.");
      }
      FSolveFloor = 0;
    }
  }
  FSolveSeenUndo = Count;
}

void TMainForm::SolveFollowMoves() {
  if (!FSolveTimer || !CurrentPuzzle) return;
  SolveNoteMoves();
  if (FSolveTimer->State() == TTimerState::Running && FSolvedChecker && FSolveTimer->SolvedCheck(FSolvedChecker->IsSolved()))
    RecordFinishedSolve(TSolveEnd::Solved);
  ShowSolveTime();
}

void TMainForm::RecordFinishedSolve(TSolveEnd End) {
  std::optional<TSolve> Solve = FSolveTimer->TakeFinished();
  if (!Solve || !CurrentPuzzle) return;
  Solve->Puzzle = CurrentPuzzle->Header.Name;
  Solve->PuzzleFile = CurrentPuzzle->Header.FileName;
  if (!Solve->PuzzleFile.empty())
    Solve->DefinitionHash = DefinitionHashOfFile(TLibrary::ResolveFileName(Solve->PuzzleFile));
  const bool Stored = SolveStore().AddSolve(*Solve);
  const QString Time = QString::fromStdString(FormatTime(Solve->TimeMs));
  const QString Moves = QString(" (%1 moves)").arg(Solve->MoveCount);
  QString Text;
  if (End == TSolveEnd::Solved) {
    Text = (Solve->Assisted ? "Solved with help in " : "Solved in ") + Time + Moves;
    // A DNF here is the inspection's: the puzzle was solved, too late to count.
    if (Solve->Penalty == TPenalty::Dnf)
      Text += QString(", a DNF: the inspection ran past %1 s").arg(kInspectionDnfMs / 1000);
    else if (Solve->Penalty == TPenalty::PlusTwo)
      Text += QString(", +2 for the inspection: %1").arg(QString::fromStdString(FormatResult(Solve->TimeMs, Solve->Penalty)));
  } else {
    Text = (End == TSolveEnd::ScrambleUndone ? "Solve given up (the scramble was undone) after " : "Solve given up after ") +
           Time + Moves + ", a DNF";
  }
  if (Solve->Assisted) Text += "; assisted, so not counted in the statistics";
  Text += Stored ? "; recorded." : "; kept until the solve records can be written.";
  if (const std::string Message = FSolveStore->TakeMessage(); !Message.empty()) {
    Text += " " + QString::fromStdString(Message);
    LogWarning(QString::fromStdString(Message));
  }
  Log(Text);
  ShowNote(Text);
  StatisticsChanged();
}

bool TMainForm::MayLeaveSolve(const QString& What) {
  if (!FSolveTimer) return true;
  const TTimerState State = FSolveTimer->State();
  if (State != TTimerState::Running && State != TTimerState::Inspecting) return true;
  // A request that cannot wait for an answer (the session ending, a termination signal) gives
  // the solve up without asking; it is recorded all the same.
  if (!FQuestionsAllowed || AskGiveUpSolve("A timed solve is running. Give it up (it is recorded as a DNF) and " +
                                           What + "?")) {
    FSolveTimer->GiveUp();
    RecordFinishedSolve(TSolveEnd::GivenUp);
    return true;
  }
  return false;
}

void TMainForm::CloseWithoutQuestions() {
  FQuestionsAllowed = false;
  close();
}
