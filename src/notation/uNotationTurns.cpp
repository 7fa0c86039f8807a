#include "notation/uNotationTurns.h"

#include <cmath>

#include "geometry/uErrors.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"

namespace {

// Stops lie more than 1e-4 apart (TLayer keeps them so); starting the search this far past
// one finds the next.
constexpr TReal kPastStop = 2e-4;
// A turn angle this close to a stop or a quarter is on it.
constexpr TReal kOnStop = 1e-4;
constexpr int kMaxStopSteps = 100000;

// The offsets from where the layers stand at which a turn of them may rest: those every moving
// layer accepts, or, when the turn carries the axes along, every layer that stays, reversed (as
// TPuzzle::GetTurningAngle sees them).
class TStops {
 public:
  TStops(const TPuzzle& Puzzle, int32_t AxisNo, const TLayerFlags& Layers) {
    FNegated = Puzzle.TurnsAxes(AxisNo, Layers);
    const TAxis& Axis = *Puzzle.FAxes[AxisNo];
    for (size_t i = 0; i < Axis.Layers.size(); ++i) {
      const bool Moving = i < Layers.size() && Layers[i];
      if (Moving != FNegated) FWorking.push_back(Axis.Layers[i].get());
    }
  }

  // The first stop past From in Direction (+1 or -1); nullopt when there is none within a turn.
  std::optional<TReal> Next(TReal From, int Direction) const {
    if (FWorking.empty() || FWorking.front()->AvailableAngles.empty()) return std::nullopt;
    const TLayer& Ref = *FWorking.front();
    const int Dir = FNegated ? -Direction : Direction;
    const TReal Start = FNegated ? -From : From;
    TReal W = Start;
    while (std::fabs(W - Start) <= 2 * kPi + kPastStop) {
      W = Dir > 0 ? Ref.GetNextAngle(Ref.Angle + W + kPastStop) - Ref.Angle
                  : Ref.GetPrevAngle(Ref.Angle + W - kPastStop) - Ref.Angle;
      if (std::fabs(W - Start) > 2 * kPi + kPastStop) break;
      if (Accepts(W)) return FNegated ? -W : W;
    }
    return std::nullopt;
  }

 private:
  bool Accepts(TReal W) const {
    for (const TLayer* L : FWorking)
      if (!L->IsValidAngle(L->Angle + W)) return false;
    return true;
  }

  std::vector<const TLayer*> FWorking;
  bool FNegated = false;
};

void CheckFits(const TPuzzle& Puzzle, const TMove& Move) {
  const bool Fits = Move.AxisNo >= 0 && Move.AxisNo < static_cast<int32_t>(Puzzle.FAxes.size()) &&
                    Move.Layers.size() == Puzzle.FAxes[Move.AxisNo]->Layers.size();
  if (!Fits) throw EQuorvexError("The move does not fit this puzzle: axis " + std::to_string(Move.AxisNo));
}

}  // namespace

std::optional<TNotationTurn> ResolveMove(TPuzzle& Puzzle, const TMove& Move) {
  CheckFits(Puzzle, Move);
  Puzzle.CalcMovingLayers(Move.AxisNo, Move.Layers);
  TNotationTurn Turn{Move.AxisNo, TSelection::Layers, 0};
  if (Move.Unit == TMoveUnit::Quarter) {
    Turn.Angle = Move.Amount * (kPi / 2);
    return Turn;
  }
  const TStops Stops(Puzzle, Move.AxisNo, Turn.Layers);
  const int Direction = Move.Amount > 0 ? 1 : -1;
  for (int32_t k = 0; k < std::abs(Move.Amount); ++k) {
    const std::optional<TReal> Next = Stops.Next(Turn.Angle, Direction);
    if (!Next) return std::nullopt;
    Turn.Angle = *Next;
  }
  return Turn;
}

bool MakeTurn(TPuzzle& Puzzle, const TNotationTurn& Turn) {
  const size_t Before = Puzzle.UndoStack.size();
  if (!Puzzle.MacroRotateLayers(Turn.AxisNo, Turn.Layers, Turn.Angle)) return false;
  if (!Puzzle.UndoRecordEnabled()) return true;
  return Puzzle.UndoStack.size() > Before && std::fabs(Puzzle.UndoStack.back()->Angle - Turn.Angle) < kOnStop;
}

bool ApplyMove(TPuzzle& Puzzle, const TMove& Move) {
  const std::optional<TNotationTurn> Turn = ResolveMove(Puzzle, Move);
  return Turn && MakeTurn(Puzzle, *Turn);
}

size_t ApplyMoves(TPuzzle& Puzzle, const TMoveSequence& Sequence) {
  size_t Made = 0;
  for (const TMove& Move : Flatten(Sequence)) {
    if (!ApplyMove(Puzzle, Move)) break;
    ++Made;
  }
  return Made;
}

namespace {

// Undoes every turn made since the history held Before turns and puts Redo back; false, with the
// reason added to Refusal, when a turn would not be undone.
bool TakeBack(TPuzzle& Puzzle, size_t Before, std::vector<std::unique_ptr<TTurn>>& Redo, std::string& Refusal) {
  while (Puzzle.UndoStack.size() > Before)
    if (!Puzzle.Undo(false)) break;
  if (Puzzle.UndoStack.size() > Before) {
    Refusal += "; " + std::to_string(Puzzle.UndoStack.size() - Before) + " turns made before it could not be undone";
    return false;
  }
  Puzzle.RedoStack = std::move(Redo);
  return true;
}

}  // namespace

bool ApplyMovesWhole(TPuzzle& Puzzle, const std::vector<TMove>& Moves, std::string& Refusal,
                     const std::function<bool(size_t Made)>& Going) {
  const size_t Before = Puzzle.UndoStack.size();
  // Taken aside: the first turn clears it, and a refusal puts it back.
  std::vector<std::unique_ptr<TTurn>> Redo = std::move(Puzzle.RedoStack);
  Puzzle.RedoStack.clear();
  for (size_t i = 0; i < Moves.size(); ++i) {
    const bool Stopped = Going && !Going(i);
    if (!Stopped && ApplyMove(Puzzle, Moves[i])) continue;
    Refusal = "move " + std::to_string(i + 1) + " of " + std::to_string(Moves.size()) +
              (Stopped ? " was not made: the sequence was stopped" : " was refused by the puzzle");
    if (!Puzzle.UndoRecordEnabled()) {
      Refusal += "; the " + std::to_string(i) + " before it stay made";
      return false;
    }
    if (!TakeBack(Puzzle, Before, Redo, Refusal)) return false;
    Refusal += "; nothing was made";
    return false;
  }
  if (Moves.empty()) Puzzle.RedoStack = std::move(Redo);
  return true;
}

bool TryMovesWhole(TPuzzle& Puzzle, const std::vector<TMove>& Moves, std::string& Refusal) {
  if (!Puzzle.UndoRecordEnabled()) return true;
  const size_t Before = Puzzle.UndoStack.size();
  std::vector<std::unique_ptr<TTurn>> Redo = std::move(Puzzle.RedoStack);
  Puzzle.RedoStack.clear();
  bool Whole = true;
  for (size_t i = 0; i < Moves.size() && Whole; ++i) {
    if (ApplyMove(Puzzle, Moves[i])) continue;
    Refusal = "move " + std::to_string(i + 1) + " of " + std::to_string(Moves.size()) + " is refused by the puzzle";
    Whole = false;
  }
  std::string Back;
  if (!TakeBack(Puzzle, Before, Redo, Back)) {
    Refusal = (Whole ? std::string("the sequence could not be tried") : Refusal) + Back;
    return false;
  }
  return Whole;
}

std::optional<TMove> MoveFromTurn(const TNotation& Notation, const TPuzzle& Puzzle, int32_t AxisNo,
                                  const TLayerFlags& Layers, TReal Angle) {
  TMove Move{AxisNo, Layers, 0, TMoveUnit::Quarter};
  CheckFits(Puzzle, Move);
  const TReal Quarters = Angle / (kPi / 2);
  if (Notation.IsCube() && std::fabs(Angle - std::nearbyint(Quarters) * (kPi / 2)) < kOnStop) {
    Move.Amount = static_cast<int32_t>(std::nearbyint(Quarters));
    return Move.Amount == 0 ? std::nullopt : std::optional<TMove>(Move);
  }
  // Walk from where the turn began back to where the layers stand now.
  Move.Unit = TMoveUnit::Stop;
  const TStops Stops(Puzzle, AxisNo, Layers);
  const int Direction = Angle > 0 ? 1 : -1;
  TReal At = -Angle;
  for (int k = 0; k < kMaxStopSteps && std::fabs(At) > kOnStop; ++k) {
    const std::optional<TReal> Next = Stops.Next(At, Direction);
    if (!Next || *Next * Direction > kOnStop) return std::nullopt;
    At = *Next;
    Move.Amount += Direction;
  }
  return Move.Amount == 0 ? std::nullopt : std::optional<TMove>(Move);
}
