// Help from the puzzle's permutation model: "Hint" names and lights the next move of a way back to
// solved, "Solve" makes the whole way animated, and the solve timer's scrambles are random-state
// ones where the puzzle has a model. The model and its solver are made for the shown document
// when first asked for and kept while the document stays the same. The solver's tables take
// seconds on the bigger puzzles, so they are built in a worker thread (they touch no interpreter
// and nothing of the window) behind a progress dialog that can cancel them. A solve helped by a
// hint or solved by the program is still recorded, marked as assisted, and never counted.
// The preparation has the budget of SolverBudget: a puzzle past it is too big for the solver
// (scrambles are then the puzzle's own). The worker answers to Cancel, to closing and to a
// termination signal within a fraction of a second, since its loops look at the stop flag.
#include <QApplication>
#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <atomic>
#include <thread>

#include "analysis/uAnalysisMoves.h"
#include "analysis/uPositions.h"
#include "analysis/uPuzzleModel.h"
#include "analysis/uRandomState.h"
#include "analysis/uSolver.h"
#include "files/uLibrary.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "notation/uNotationPrinter.h"
#include "notation/uNotationTurns.h"
#include "records/uSolveTimer.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormGuards.h"

namespace {
// How long a hint's layer stays lit.
constexpr int kHintShownMs = 2500;
// A preparation shorter than this shows no dialog.
constexpr int kPrepareDialogMs = 400;
const QString kRandomStateKey = "Solves/RandomState";
}  // namespace

struct TMainForm::TAnalysis {
  // The document and its definition hash: a changed document gets a new model.
  std::string Key;
  std::string Reason;
  // The preparation was cancelled: scrambles do not ask again, Hint and Solve do.
  bool Cancelled = false;
  // The solver passed its budget: nothing asks again for this document.
  bool TooBig = false;
  std::unique_ptr<TPuzzleModel> Model;
  std::unique_ptr<TSolver> Solver;
  std::unique_ptr<TStabChain> Whole;
};

// Out of line: TAnalysis is complete only here.
TMainForm::THelp::THelp() = default;
TMainForm::THelp::~THelp() = default;

void TMainForm::BuildAnalysis(QMenu* Commands, QMenu* Options) {
  QAction* Hint = new QAction("Hint", this);
  Hint->setShortcut(QKeySequence("Ctrl+H"));
  connect(Hint, &QAction::triggered, this, [this] { Guarded([this] { CmdHint(); }); });
  QAction* Solve = new QAction("Solve", this);
  Solve->setShortcut(QKeySequence("Ctrl+Shift+H"));
  connect(Solve, &QAction::triggered, this, [this] { Guarded([this] { CmdSolveForMe(); }); });
  // Beside the scramble: the help belongs with the commands that change the position.
  QAction* Before = nullptr;
  const QList<QAction*> Actions = Commands->actions();
  for (int i = 0; i < Actions.size(); ++i)
    if (Actions[i]->text().startsWith("Mark")) Before = Actions[i];
  Commands->insertActions(Before, {Hint, Solve});

  FActRandomState = Options->addAction("Random-state scrambles");
  FActRandomState->setCheckable(true);
  FActRandomState->setChecked(QSettings(SettingsFileName(), QSettings::IniFormat).value(kRandomStateKey, true).toBool());
  connect(FActRandomState, &QAction::toggled, this,
          [this](bool On) { QSettings(SettingsFileName(), QSettings::IniFormat).setValue(kRandomStateKey, On); });
}

bool TMainForm::RandomStateScrambles() const { return FActRandomState && FActRandomState->isChecked(); }

void TMainForm::SetRandomStateScrambles(bool On) {
  if (FActRandomState) FActRandomState->setChecked(On);
}

TMainForm::TAnalysis* TMainForm::Analysis(bool AskAgain, bool* CancelledNow) {
  if (CancelledNow) *CancelledNow = false;
  if (!CurrentPuzzle || FHelp.Preparing) return nullptr;
  const TPuzzle* Puzzle = CurrentPuzzle.get();
  const std::string File =
      Puzzle->Header.FileName.empty() ? std::string() : TLibrary::ResolveFileName(Puzzle->Header.FileName);
  const std::string Key = File + "\n" + (File.empty() ? std::string() : DefinitionHashOfFile(File));
  TAnalysis* Known = FHelp.Analysis.get();
  if (Known && Known->Key == Key && !(Known->Cancelled && AskAgain)) return Known;

  auto A = std::make_unique<TAnalysis>();
  A->Key = Key;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
      ~TRestore() { QApplication::restoreOverrideCursor(); }
    } Restore;
    try {
      TModelResult Result = ModelOfDefinition(*Puzzle, [](const std::string& Name) {
        return TLibrary::LoadPuzzleOfItsClass(Name);
      });
      if (Result.Model)
        A->Model = std::make_unique<TPuzzleModel>(std::move(*Result.Model));
      else
        A->Reason = Result.Reason;
    } catch (const std::exception& E) {
      A->Reason = E.what();
    }
  }
  if (A->Model) {
    // The tables, in a worker thread; the window waits in an event loop of its own, so it
    // repaints and the dialog's Cancel works.
    auto Stop = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> Done{false};
    std::string Error, TooBig;
    bool Stopped = false;
    const TPuzzleModel& Model = *A->Model;
    // The solver may fill more of its table later, on this thread: the flag its budget reads
    // is shared, never a local of this function.
    TBuildBudget Budget = SolverBudget;
    Budget.Stop = Stop;
    FHelp.Preparing = true;
    std::thread Worker([&] {
      try {
        TBuildMeter Meter(Budget);
        A->Whole = std::make_unique<TStabChain>(WholeGroupChain(Model, {}, &Meter));
        A->Solver = std::make_unique<TSolver>(Model, &Meter);
      } catch (const ETooBigForSolver& E) {
        TooBig = E.what();
      } catch (const EBuildStopped&) {
        Stopped = true;
      } catch (const std::exception& E) {
        Error = E.what();
      } catch (...) {
        Error = "the solver could not be prepared";
      }
      Done = true;
    });
    {
      TLongOperation Operation(*this);
      QProgressDialog Progress("Preparing the solver for \"" + QString::fromStdString(Puzzle->Header.Name) + "\"...",
                               "Cancel", 0, 0, this);
      Progress.setWindowTitle("Quorvex");
      Progress.setWindowModality(Qt::WindowModal);
      Progress.setMinimumDuration(kPrepareDialogMs);
      QEventLoop Loop;
      QTimer Poll;
      Poll.setInterval(15);
      connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Operation.StopRequested()) Stop->store(true);
        if (Done) Loop.quit();
      });
      connect(&Progress, &QProgressDialog::canceled, &Loop, [&] { Stop->store(true); });
      Poll.start();
      if (!Done) Loop.exec();
    }
    Worker.join();
    FHelp.Preparing = false;
    if (!A->Solver || !A->Whole || Stop->load()) {
      A->Model.reset();
      A->Solver.reset();
      A->Whole.reset();
    }
    if (!TooBig.empty()) {
      A->TooBig = true;
      A->Reason = "too big for the solver: " + TooBig;
    } else if (!Error.empty()) {
      A->Reason = Error;
    } else if (Stopped || Stop->load()) {
      // Next time it is built again.
      A->Cancelled = true;
      A->Reason = "its preparation was cancelled";
      if (CancelledNow) *CancelledNow = true;
    }
  }
  // The document may have been reloaded while the window waited.
  if (CurrentPuzzle.get() != Puzzle) return nullptr;
  FHelp.Analysis = std::move(A);
  return FHelp.Analysis.get();
}

std::optional<std::vector<TMainForm::THelpMove>> TMainForm::WayBack() {
  TAnalysis* A = Analysis(true);
  if (!A || !A->Model) {
    if (A) ShowNote("No help for this puzzle: " + QString::fromStdString(A->Reason) + ".");
    return std::nullopt;
  }
  if (CurrentPuzzle->TurningState != tsFree) return std::nullopt;
  const std::optional<TPerm> State = ReadState(*A->Model, *CurrentPuzzle);
  if (!State) {
    ShowNote("No help now: the stickers are not on their places (the parts were edited, or a turn is half made).");
    return std::nullopt;
  }
  TMoveList Solution;
  if (!SolveWithin(*A, *State, Solution)) return std::nullopt;
  std::vector<THelpMove> Out;
  for (const TAnalysisMove& M : Solution) {
    const TBasicTurn& T = A->Model->Turns[static_cast<size_t>(M.Turn)];
    THelpMove H;
    H.AxisNo = T.AxisNo;
    H.Layers = T.Layers;
    H.Amount = M.Amount;
    H.Rotation = T.Rotation;
    try {
      H.Text = QString::fromStdString(PrintMove(Notation(), ToNotationMove(*A->Model, Notation(), M)));
    } catch (const std::exception&) {
      H.Text = QString("axis %1, %2 stops").arg(T.AxisNo).arg(M.Amount);
    }
    Out.push_back(std::move(H));
  }
  return Out;
}

void TMainForm::CmdHint() {
  if (!CurrentPuzzle || Busy() || FInteractiveDisabled) return;
  const auto Moves = WayBack();
  if (!Moves) return;
  if (Moves->empty()) {
    ShowNote("Solved already: no move needed.");
    return;
  }
  if (FSolveTimer) FSolveTimer->MarkAssisted();
  const THelpMove& Next = Moves->front();
  FHelp.Hint = Next;
  FHelp.HintText = QString("Hint: %1 (%2 moves to go)").arg(Next.Text).arg(Moves->size());
  ShowNote(FHelp.HintText);
  if (!FHelp.HintTimer) {
    FHelp.HintTimer = new QTimer(this);
    FHelp.HintTimer->setSingleShot(true);
    connect(FHelp.HintTimer, &QTimer::timeout, this, [this] {
      FHelp.Hint.reset();
      RepaintView();
    });
  }
  FHelp.HintTimer->start(kHintShownMs);
  RepaintView();
}

bool TMainForm::CmdSolveForMe() {
  if (!CurrentPuzzle || Busy() || FInteractiveDisabled || CurrentPuzzle->TurningState != tsFree) return false;
  const auto Moves = WayBack();
  if (!Moves) return false;
  if (Moves->empty()) {
    ShowNote("Solved already: no move needed.");
    return true;
  }
  if (FSolveTimer) FSolveTimer->MarkAssisted();
  FHelp.Hint.reset();
  std::vector<TMove> Made;
  for (const THelpMove& M : *Moves) Made.push_back(TMove{M.AxisNo, M.Layers, M.Amount, TMoveUnit::Stop});
  QStringList Texts;
  for (const THelpMove& M : *Moves) Texts << M.Text;
  Log("Solve: " + Texts.join(' '));
  ShowNote(QString("Solving in %1 moves: %2").arg(Moves->size()).arg(Texts.join(' ')));
  return MakeMoveList(Made, true);
}

TMainForm::TRandomScramble TMainForm::RandomStateScramble() {
  if (!RandomStateScrambles() || !CurrentPuzzle) return TRandomScramble::Own;
  bool CancelledNow = false;
  TAnalysis* A = Analysis(false, &CancelledNow);
  if (CancelledNow || FCloseAfterBusy) return TRandomScramble::None;
  if (A && A->TooBig) ShowNote("This puzzle is " + QString::fromStdString(A->Reason) + "; its own scramble is made.");
  if (!A || !A->Model) return TRandomScramble::Own;
  // The moves from solved to a position drawn afresh. Made from an unsolved position, they still
  // give a uniform one (any position times a uniform one is uniform), and from solved, the one
  // the recorded scramble names.
  TMoveList Moves;
  try {
    Moves = RandomScramble(*A->Solver, *A->Whole, TUtils::Random()).Moves;
  } catch (const ETooBigForSolver& E) {
    ForgetSolver(*A, E.what());
    ShowNote("This puzzle is " + QString::fromStdString(A->Reason) + "; its own scramble is made.");
    return TRandomScramble::Own;
  }
  TInteractiveLock Lock(*this);
  // A move refused midway leaves the puzzle scrambled as far as it went: scrambled still.
  for (const TAnalysisMove& M : Moves)
    if (!ApplyAnalysisMove(*CurrentPuzzle, *A->Model, M)) break;
  return TRandomScramble::Made;
}

void TMainForm::ForgetSolver(TAnalysis& A, const std::string& TooBig) {
  A.Model.reset();
  A.Solver.reset();
  A.Whole.reset();
  A.TooBig = true;
  A.Reason = "too big for the solver: " + TooBig;
}

bool TMainForm::SolveWithin(TAnalysis& A, const TPerm& State, TMoveList& Solution) {
  // Small puzzles build their table of words only when a search runs out of positions: that
  // build has the budget too, and a table that passed it is never used.
  try {
    Solution = A.Solver->Solve(State);
    return true;
  } catch (const ETooBigForSolver& E) {
    ForgetSolver(A, E.what());
    ShowNote("No help for this puzzle: " + QString::fromStdString(A.Reason) + ".");
    return false;
  }
}

QString TMainForm::HintText() const { return FHelp.Hint ? FHelp.HintText : QString(); }

std::optional<std::pair<int, TLayerFlags>> TMainForm::HintedLayers() const {
  if (!FHelp.Hint) return std::nullopt;
  return std::make_pair(FHelp.Hint->AxisNo, FHelp.Hint->Layers);
}

void TMainForm::DrawHint(QPainter& Painter) {
  if (!FHelp.Hint || !CurrentPuzzle || !GraphicsEngine) return;
  const TPuzzle& P = *CurrentPuzzle;
  if (FHelp.Hint->AxisNo < 0 || FHelp.Hint->AxisNo >= static_cast<int>(P.FAxes.size())) return;
  // The coloured faces of the hinted layers that face the viewer, lit over the picture.
  const TAxis& Axis = *P.FAxes[static_cast<size_t>(FHelp.Hint->AxisNo)];
  const TLayerFlags& Layers = FHelp.Hint->Layers;
  const TVector Eye(0, -GraphicsEngine->d, 0);
  QPainterPath Lit;
  Lit.setFillRule(Qt::WindingFill);
  for (const auto& Part : P.FParts) {
    if (Part->Vertices().empty()) continue;
    TVector Centre(0, 0, 0);
    for (const TVector& V : Part->Vertices()) Centre = Centre + V;
    Centre = Centre * (1.0L / static_cast<TReal>(Part->Vertices().size()));
    const TReal At = (Centre - Axis.Line.BaseVector).ScalarMult(Axis.Line.NormVector);
    bool In = false;
    for (size_t l = 0; l < Axis.Layers.size() && l < Layers.size() && !In; ++l)
      In = Layers[l] && At >= Axis.Layers[l]->DistanceFrom - 1e-6L && At <= Axis.Layers[l]->DistanceTo + 1e-6L;
    if (!In) continue;
    for (const auto& Face : Part->Faces()) {
      if (Face->GetVertexCount() < 3 || !Face->IsColored()) continue;
      if (Face->GetNorm().ScalarMult(Face->GetVertex(0) - Eye) >= 0) continue;
      QPolygonF Polygon;
      for (int i = 0; i < Face->GetVertexCount(); ++i) Polygon << ScreenPointOf(Face->GetVertex(i));
      Lit.addPolygon(Polygon);
      Lit.closeSubpath();
    }
  }
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(QPen(QColor(255, 255, 255, 230), 2));
  Painter.setBrush(QColor(255, 255, 255, 90));
  Painter.drawPath(Lit);
  Painter.restore();
}
