#include "model/uPuzzle.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "geometry/uUtils.h"

namespace {

// The range of a layer that has no limits.
constexpr TReal kUnlimited = 1000000;
// A turn smaller than this is not worth an entry in the history.
constexpr TReal kMinRecordedAngle = 1e-4L;
// EndTurn books nothing below this.
constexpr TReal kMinBookedAngle = 1e-5L;
// Slack of the snapping search and of the scrambler's range checks.
constexpr TReal kRangeSlack = 0.001L;
// The requested angle may lie this far outside the range and still snap.
constexpr TReal kRequestSlack = 1e-5L;
// Step of the snapping search past a rejected stop.
constexpr TReal kSearchStep = 0.01L;
// A layer counts as at its limit this close to it.
constexpr TReal kLimitSlack = 0.001L;
// The animation is done when less than this remains.
constexpr TReal kAnimationDone = 1e-6L;
// 5 radians per second.
constexpr TReal kMsPerRadian = 200;
constexpr int kRegularScrambleTurns = 201;
constexpr int kRandomScrambleTurns = 2001;

int Sign(TReal X) { return X > 0 ? 1 : (X < 0 ? -1 : 0); }

int64_t TickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// round(2π / Step) for the scrambler; a zero or absurd step gives one stop.
int32_t StopsPerTurn(TReal Step) {
  const TReal n = std::nearbyint(2 * kPi / Step);
  return std::isfinite(n) && std::fabs(n) < 1e6L ? static_cast<int32_t>(n) : 1;
}

}  // namespace

// --- TMovingParts ---

void TMovingParts::Clear() {
  ++FVersion;
  FMovingParts.clear();
  SelectedPart = nullptr;
  AxisNo = -1;
  TurnWithAxes = false;
  Angle = 0;
}

void TMovingParts::AddPart(TPart* Part) {
  ++FVersion;
  if (std::find(FMovingParts.begin(), FMovingParts.end(), Part) == FMovingParts.end()) FMovingParts.push_back(Part);
}

void TMovingParts::AddParts(const std::vector<TPart*>& Parts) {
  for (TPart* Part : Parts) AddPart(Part);
}

// --- Life cycle ---

TPuzzle::TPuzzle() {
  FMovingParts.Clear();
  TSelection::Clear();
}

TPuzzle::~TPuzzle() { Clear(); }

void TPuzzle::ClearHeader() {
  TPuzzleBase::ClearHeader();
  TurningState = tsFree;
  FCheckSolvedProc = cspEachColorHasSameDirection;
}

void TPuzzle::Clear() {
  TPuzzleBase::Clear();
  TimerValue = 0;
  MovesValue = 0;
  Macros.clear();
  FMovingParts.Clear();
  FMarks.clear();
  ClearState();
  FSolvedStates.Clear();
}

void TPuzzle::ClearState() {
  UndoStack.clear();
  RedoStack.clear();
}

bool TPuzzle::IsTurningWhole(const TLayerFlags& Layers) {
  return std::all_of(Layers.begin(), Layers.end(), [](bool Flag) { return Flag; });
}

void TPuzzle::FireTurnEvent(const TTurnEvent& Event, uPuzzle::TTurningType AType, TTurningState AState) const {
  if (Event) Event(AType, AState);
}

// --- Hooks with their defaults ---

bool TPuzzle::IsCutBlocked(int AxisNo, int CutNo) {
  if (!FAxes[AxisNo]->Enabled) return true;
  for (int32_t PartNo : GetSpanningParts(AxisNo)) {
    if (!FParts[PartNo]->Visible()) continue;
    const TPartPosition P = GetPartPosition(AxisNo, PartNo);
    if (P.iFrom <= CutNo && CutNo < P.iTo) return true;
  }
  return false;
}

void TPuzzle::AfterLoadEvent() { CalcPartPositions(); }

void TPuzzle::BeforeTurnEvent(uPuzzle::TTurningType, int, TLayerFlags&, TReal&, TReal&, int) {}

void TPuzzle::TurningEvent(uPuzzle::TTurningType) {}

void TPuzzle::AfterTurnEvent(uPuzzle::TTurningType) { PositionsInvalidateMoved(); }

void TPuzzle::BeforeLoadFromXmlEvent(const pugi::xml_node&) {}

void TPuzzle::AfterLoadFromXmlEvent(const pugi::xml_node&) {}

void TPuzzle::AfterLoadFromStreamEvent(TStreamReadWrite&) {}

void TPuzzle::AfterSaveToStreamEvent(TStreamReadWrite&) {}

// --- Layer closure and moving parts ---

void TPuzzle::SpreadLayer(int AxisNo, int L) {
  if (TSelection::Layers[L]) return;
  TSelection::Layers[L] = true;
  const TAxis& Axis = *FAxes[AxisNo];
  if (!Axis.Enabled) return;
  const int Last = static_cast<int>(Axis.Layers.size()) - 1;
  if (L < Last && IsCutBlocked(AxisNo, L)) SpreadLayer(AxisNo, L + 1);
  if (L > 0 && IsCutBlocked(AxisNo, L - 1)) SpreadLayer(AxisNo, L - 1);
  // Only parts reaching across a cut can glue L to another layer. A copy, because a hook called
  // further down may have the table recomputed.
  const std::vector<int32_t> Spanning = GetSpanningParts(AxisNo);
  for (int32_t PartNo : Spanning) {
    const TPartPosition P = GetPartPosition(AxisNo, PartNo);
    if (L < P.iFrom || L > P.iTo) continue;
    for (int k = P.iFrom; k <= P.iTo; ++k) SpreadLayer(AxisNo, k);
  }
  for (const auto& Group : Axis.ConnectedLayers) {
    if (std::find(Group.begin(), Group.end(), L) == Group.end()) continue;
    for (int32_t k : Group)
      if (k >= 0 && k <= Last) SpreadLayer(AxisNo, k);
  }
}

bool TPuzzle::CalcMovingLayers(int AxisNo, const TLayerFlags& Layers) {
  const TAxis& Axis = *FAxes[AxisNo];
  TSelection::Layers.assign(Axis.Layers.size(), false);
  for (size_t i = 0; i < Axis.Layers.size(); ++i)
    if (Flag(Layers, i)) SpreadLayer(AxisNo, static_cast<int>(i));
  if (!Axis.Enabled) return false;
  return !IsTurningWhole(TSelection::Layers);
}

bool TPuzzle::CalcMovingLayers(int AxisNo, int LayerNo, int LayersCount) {
  // The closure of the run, spread as the flag version spreads it, without a list of flags.
  const TAxis& Axis = *FAxes[AxisNo];
  const int Count = static_cast<int>(Axis.Layers.size());
  TSelection::Layers.assign(Count, false);
  for (int i = std::max(LayerNo, 0); i < LayerNo + LayersCount && i < Count; ++i) SpreadLayer(AxisNo, i);
  if (!Axis.Enabled) return false;
  return !IsTurningWhole(TSelection::Layers);
}

bool TPuzzle::CalcMovingLayersFromPart(int AxisNo, const TPart* Part) {
  const auto It = std::find_if(FParts.begin(), FParts.end(), [Part](const auto& P) { return P.get() == Part; });
  if (It == FParts.end()) {
    TSelection::Layers.assign(FAxes[AxisNo]->Layers.size(), false);
    return false;
  }
  const TPartPosition P = GetPartPosition(AxisNo, static_cast<int>(It - FParts.begin()));
  return CalcMovingLayers(AxisNo, P.iFrom, P.iTo - P.iFrom + 1);
}

bool TPuzzle::ReachesFlagged(const TPartPosition& P, const TLayerFlags& Layers) {
  for (int k = std::max(P.iFrom, 0); k <= P.iTo; ++k)
    if (Flag(Layers, k)) return true;
  return false;
}

bool TPuzzle::CalcMovingParts(int AxisNo, const TLayerFlags& Layers) {
  FMovingParts.Clear();
  FFound.AxisNo = -1;
  if (!FAxes[AxisNo]->Enabled) return false;
  FMovingParts.AxisNo = AxisNo;
  const auto& Row = GetAxisPartPositions(AxisNo);
  // A part reaches a flagged layer when the count of flagged layers below its highest layer
  // exceeds the count below its lowest: two look-ups per part instead of a walk over its range.
  // Flags beyond the list are false, so the counts need go no further.
  const int32_t Count = static_cast<int32_t>(Layers.size());
  FFlaggedBelow.assign(Count + 1, 0);
  for (int32_t i = 0; i < Count; ++i) FFlaggedBelow[i + 1] = FFlaggedBelow[i] + (Layers[i] ? 1 : 0);
  // Every part is written and only the moving ones are kept: which parts a layer holds follows
  // no pattern a branch could learn.
  auto& Moving = FMovingParts.FMovingParts;
  Moving.resize(FParts.size());
  size_t Kept = 0;
  for (size_t PartNo = 0; PartNo < FParts.size(); ++PartNo) {
    const int32_t From = std::max(Row[PartNo].iFrom, 0);
    const int32_t To = std::min(Row[PartNo].iTo, Count - 1);
    Moving[Kept] = FParts[PartNo].get();
    Kept += From <= To && FFlaggedBelow[To + 1] > FFlaggedBelow[From] ? 1 : 0;
  }
  Moving.resize(Kept);
  FFound.AxisNo = AxisNo;
  FFound.Layers = Layers;
  FFound.PositionsChanges = PositionsChangeCount();
  FFound.ListVersion = FMovingParts.Version();
  FFound.PartCount = FParts.size();
  return Kept > 0 && Kept < FParts.size();
}

bool TPuzzle::MovingPartsFoundFor(int AxisNo, const TLayerFlags& Layers) const {
  return FFound.AxisNo == AxisNo && FAxes[AxisNo]->Enabled && FFound.PositionsChanges == PositionsChangeCount() &&
         FFound.ListVersion == FMovingParts.Version() && FFound.PartCount == FParts.size() && FFound.Layers == Layers;
}

bool TPuzzle::TurnsAxes(int AxisNo, const TLayerFlags& Layers) const {
  const TAxis& Axis = *FAxes[AxisNo];
  if (Axis.TurnAxesWithLayer >= 0 && Flag(Layers, Axis.TurnAxesWithLayer)) return true;
  if (Axis.TurnAxesWithPartNo >= 0 && Axis.TurnAxesWithPartNo < static_cast<int32_t>(FParts.size()))
    return ReachesFlagged(GetPartPosition(AxisNo, Axis.TurnAxesWithPartNo), Layers);
  return false;
}

void TPuzzle::TransMovingParts(const T4x4Matrix& M) {
  if (FMovingParts.TurnWithAxes) TransAxes(M);
  TransParts(M, FMovingParts.Parts());
}

void TPuzzle::AddLayerAngles(int AxisNo, const TLayerFlags& Layers, TReal a) {
  // Seen from axes that turned along, the rest of the puzzle turned back.
  const bool Backwards = TurnsAxes(AxisNo, Layers);
  const auto& AxisLayers = FAxes[AxisNo]->Layers;
  for (size_t i = 0; i < AxisLayers.size(); ++i) {
    if (Backwards && !Flag(Layers, i)) AxisLayers[i]->AddAngle(-a);
    if (!Backwards && Flag(Layers, i)) AxisLayers[i]->AddAngle(a);
  }
}

// --- Ranges and snapping ---

void TPuzzle::GetRotateAngleRange(int AxisNo, const TLayerFlags& Layers, TReal& AngleMin, TReal& AngleMax) const {
  AngleMin = -kUnlimited;
  AngleMax = kUnlimited;
  const TAxis& Axis = *FAxes[AxisNo];
  if (!Axis.Enabled || IsTurningWhole(Layers)) return;
  const bool Backwards = TurnsAxes(AxisNo, Layers);
  for (size_t i = 0; i < Axis.Layers.size(); ++i) {
    const TLayer& L = *Axis.Layers[i];
    if (Backwards && !Flag(Layers, i)) {
      AngleMin = std::max(AngleMin, -(L.MaxAngle - L.Angle));
      AngleMax = std::min(AngleMax, -(L.MinAngle - L.Angle));
    }
    if (!Backwards && Flag(Layers, i)) {
      AngleMin = std::max(AngleMin, L.MinAngle - L.Angle);
      AngleMax = std::min(AngleMax, L.MaxAngle - L.Angle);
    }
  }
}

bool TPuzzle::CanTurnDirection(int AxisNo, const TLayerFlags& Layers, int Direction) const {
  const auto& AxisLayers = FAxes[AxisNo]->Layers;
  for (size_t i = 0; i < AxisLayers.size(); ++i) {
    if (!Flag(Layers, i)) continue;
    const TLayer& L = *AxisLayers[i];
    const bool AtMin = L.Angle < L.MinAngle + kLimitSlack;
    const bool AtMax = L.Angle > L.MaxAngle - kLimitSlack;
    if ((Direction <= 0 && AtMin) || (Direction >= 0 && AtMax)) return false;
  }
  return true;
}

TReal TPuzzle::GetTurningAngle(int AxisNo, const TLayerFlags& Layers, TReal Al, TReal AngleMin, TReal AngleMax) {
  const TAxis& Axis = *FAxes[AxisNo];
  const size_t Count = Axis.Layers.size();
  TReal WAl = Al, WMin = AngleMin, WMax = AngleMax;
  // When the axes turn along, the stops are those of the layers that stay, turned backwards.
  const bool Negated = TurnsAxes(AxisNo, Layers);
  if (Negated) {
    WAl = -Al;
    WMin = -AngleMax;
    WMax = -AngleMin;
  }
  auto Work = [&](size_t i) { return Flag(Layers, i) != Negated; };
  size_t First = 0;
  while (First < Count && !Work(First)) ++First;
  // The request itself must lie in the range; then no stop the search finds is acceptable.
  if (First >= Count || !(Al >= AngleMin - kRequestSlack && Al <= AngleMax + kRequestSlack)) return 0;

  const TLayer& L = *Axis.Layers[First];
  auto Acceptable = [&](TReal c) {
    for (size_t k = First; k < Count; ++k)
      if (Work(k) && !Axis.Layers[k]->IsValidAngle(Axis.Layers[k]->Angle + c)) return false;
    return true;
  };
  bool UpFound = false, DownFound = false;
  TReal Up = WAl;
  for (;;) {
    Up = L.GetNextAngle(L.Angle + Up) - L.Angle;
    if (Up > 2 * kPi || Up > WMax + kRangeSlack) break;
    if ((UpFound = Acceptable(Up))) break;
    Up += kSearchStep;
  }
  TReal Down = WAl;
  for (;;) {
    Down = L.GetPrevAngle(L.Angle + Down) - L.Angle;
    if (Down < -2 * kPi || Down < WMin - kRangeSlack) break;
    if ((DownFound = Acceptable(Down))) break;
    Down -= kSearchStep;
  }
  TReal Result = 0;
  if (UpFound && DownFound) Result = Up - WAl < WAl - Down ? Up : Down;  // a tie goes down
  else if (UpFound) Result = Up;
  else if (DownFound) Result = Down;
  return Negated ? -Result : Result;
}

// --- Turns ---

void TPuzzle::DoRotateLayers(int AxisNo, const TLayerFlags& Layers, TReal Al) {
  // After the slice check of RotateLayers the list is already made.
  if (!MovingPartsFoundFor(AxisNo, Layers)) CalcMovingParts(AxisNo, Layers);
  FMovingParts.TurnWithAxes = TurnsAxes(AxisNo, Layers);
  // The rotation by exactly 0, the scrambler's most frequent snap, is exactly the identity
  // matrix: the parts would not change by a single bit. (Axes are still passed through it,
  // since a transform also brings their directions to unit length.)
  if (Al != 0 || FMovingParts.TurnWithAxes) TransMovingParts(FAxes[AxisNo]->GetRotateMatrix(Al));
  AddLayerAngles(AxisNo, Layers, Al);
}

bool TPuzzle::RotateLayers(int AxisNo, const TLayerFlags& Layers, TReal Al, bool AllowWhole) {
  if (FCheckSliceEnabled && !CalcMovingParts(AxisNo, Layers) && !AllowWhole) return false;
  if (FCheckFixedLayersEnabled && FAxes[AxisNo]->IsLayerFixed(Layers)) return false;
  DoRotateLayers(AxisNo, Layers, Al);
  if (FUndoRecordEnabled) RecordTurn(AxisNo, Layers, Al);
  RedoStack.clear();
  // The parts moved: a following turn of another axis must not use the old positions.
  PositionsInvalidateMoved();
  return true;
}

bool TPuzzle::RotateLayer(int AxisNo, int LayerNo, TReal Al, bool AllowWhole) {
  TLayerFlags Layers(FAxes[AxisNo]->Layers.size(), false);
  if (LayerNo >= 0 && LayerNo < static_cast<int>(Layers.size())) Layers[LayerNo] = true;
  return RotateLayers(AxisNo, Layers, Al, AllowWhole);
}

void TPuzzle::RecordTurn(int AxisNo, const TLayerFlags& Layers, TReal Al) {
  if (std::fabs(Al) < kMinRecordedAngle) return;
  auto Turn = std::make_unique<TTurn>();
  Turn->typ = ttyLayerTurn;
  Turn->AxisNo = AxisNo;
  Turn->Layers = Layers;
  Turn->Angle = Al;
  UndoStack.push_back(std::move(Turn));
}

bool TPuzzle::MacroRotateLayers(int AxisNo, TLayerFlags Layers, TReal Al) {
  TReal AngleMin, AngleMax;
  GetRotateAngleRange(AxisNo, Layers, AngleMin, AngleMax);
  BeforeTurnEvent(ttMacro, AxisNo, Layers, AngleMin, AngleMax, Sign(Al));
  FireTurnEvent(OnBeforeTurn, ttMacro, tsFree);
  const TAxis& Axis = *FAxes[AxisNo];
  if (Axis.IsLayerFixed(Layers)) return false;
  // The range is recomputed for the layers the hook may have changed, but what the hook allowed
  // still binds: constrained puzzles forbid directions through it, and a macro must not get
  // around that.
  const TReal HookMin = AngleMin;
  const TReal HookMax = AngleMax;
  GetRotateAngleRange(AxisNo, Layers, AngleMin, AngleMax);
  AngleMin = std::max(AngleMin, HookMin);
  AngleMax = std::min(AngleMax, HookMax);
  const TReal a = GetTurningAngle(AxisNo, Layers, Al, AngleMin, AngleMax);

  const T4x4Matrix M = Axis.GetRotateMatrix(a);
  CalcMovingParts(AxisNo, Layers);
  FMovingParts.TurnWithAxes = TurnsAxes(AxisNo, Layers);
  TransMovingParts(M);
  if (OnTransLayers) OnTransLayers(M, AxisNo, Layers);

  AddLayerAngles(AxisNo, Layers, a);
  if (FUndoRecordEnabled) RecordTurn(AxisNo, Layers, a);
  RedoStack.clear();
  AfterTurnEvent(ttMacro);
  FireTurnEvent(OnAfterTurn, ttMacro, tsFree);
  return true;
}

void TPuzzle::TransLayers(const T4x4Matrix& mat, int AxisNo, const TLayerFlags& Layers) {
  CalcMovingParts(AxisNo, Layers);
  FMovingParts.TurnWithAxes = TurnsAxes(AxisNo, Layers);
  TransMovingParts(mat);
  if (OnTransLayers) OnTransLayers(mat, AxisNo, Layers);
}

void TPuzzle::TurnWithAnimation(TReal AngleToTurn) {
  if (TurningState == tsTurningAnimated) return;
  const int AxisNo = TSelection::AxisNo;
  if (AxisNo < 0 || AxisNo >= static_cast<int>(FAxes.size()) || TSelection::Axis == nullptr) return;
  TurningState = tsTurningAnimated;
  // Back to free however the loop ends, an exception from the owner's handler included.
  struct TFreeOnExit {
    TTurningState& State;
    ~TFreeOnExit() { State = tsFree; }
  } FreeOnExit{TurningState};

  int64_t Previous = TickCount();
  int64_t Current = Previous;
  while (std::fabs(AngleToTurn) > kAnimationDone) {
    TReal Step = Sign(AngleToTurn) * static_cast<TReal>(Current - Previous) / kMsPerRadian;
    if (std::fabs(Step) > std::fabs(AngleToTurn)) Step = AngleToTurn;
    TransLayers(TSelection::Axis->GetRotateMatrix(Step), AxisNo, TSelection::Layers);
    TurningEvent(ttManual);
    FireTurnEvent(OnTurning, ttManual, tsTurningAnimated);
    Previous = Current;
    Current = TickCount();
    AngleToTurn -= Step;
  }
}

void TPuzzle::EndTurn() {
  const int AxisNo = TSelection::AxisNo;
  if (std::fabs(TSelection::Angle) > kMinBookedAngle && AxisNo >= 0 && AxisNo < static_cast<int>(FAxes.size())) {
    AddLayerAngles(AxisNo, TSelection::Layers, TSelection::Angle);
    if (FUndoRecordEnabled) RecordTurn(AxisNo, TSelection::Layers, TSelection::Angle);
    RedoStack.clear();
  }
  TSelection::Angle = 0;
  TurningState = tsFree;
  FireTurnEvent(OnAfterTurn, ttManual, tsTurningAnimated);
  AfterTurnEvent(ttManual);
}

// --- History ---

bool TPuzzle::SelectTurn(const TTurn& Turn) {
  if (Turn.AxisNo < 0 || Turn.AxisNo >= static_cast<int32_t>(FAxes.size())) return false;
  TSelection::AxisNo = Turn.AxisNo;
  TSelection::Axis = FAxes[Turn.AxisNo].get();
  // Flags beyond the axis are ignored; missing ones count as false.
  TSelection::Layers.assign(TSelection::Axis->Layers.size(), false);
  for (size_t i = 0; i < TSelection::Layers.size(); ++i) TSelection::Layers[i] = Flag(Turn.Layers, i);
  return true;
}

bool TPuzzle::ReplayTop(std::vector<std::unique_ptr<TTurn>>& From, std::vector<std::unique_ptr<TTurn>>& To,
                        uPuzzle::TTurningType AType, TReal Factor, bool WithAnimation) {
  if (IsTurning() || From.empty() || !SelectTurn(*From.back())) return false;
  const int AxisNo = From.back()->AxisNo;
  const TReal a = Factor * From.back()->Angle;
  BeforeTurnEvent(AType, AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax,
                  TSelection::RotateDirection);
  FireTurnEvent(OnBeforeTurn, AType, tsFree);
  if (WithAnimation) {
    TurnWithAnimation(TUtils::PrivPi(a));
    TurningState = tsFree;
  } else {
    CalcMovingParts(AxisNo, TSelection::Layers);
    FMovingParts.TurnWithAxes = TurnsAxes(AxisNo, TSelection::Layers);
    TransMovingParts(FAxes[AxisNo]->GetRotateMatrix(a));
  }
  To.push_back(std::move(From.back()));
  From.pop_back();
  AddLayerAngles(AxisNo, TSelection::Layers, a);
  AfterTurnEvent(AType);
  return true;
}

bool TPuzzle::Undo(bool WithAnimation) { return ReplayTop(UndoStack, RedoStack, ttUndo, -1, WithAnimation); }

bool TPuzzle::Redo(bool WithAnimation) { return ReplayTop(RedoStack, UndoStack, ttRedo, 1, WithAnimation); }

void TPuzzle::PartialRedo(TReal Partial) {
  if (IsTurning() || RedoStack.empty() || !SelectTurn(*RedoStack.back())) return;
  const TTurn& Turn = *RedoStack.back();
  CalcMovingParts(Turn.AxisNo, TSelection::Layers);
  FMovingParts.TurnWithAxes = TurnsAxes(Turn.AxisNo, TSelection::Layers);
  TransMovingParts(FAxes[Turn.AxisNo]->GetRotateMatrix(Partial * Turn.Angle));
}

void TPuzzle::CheckMarks() {
  while (!FMarks.empty() && FMarks.back() >= UndoCount()) FMarks.pop_back();
}

void TPuzzle::AddMark() {
  CheckMarks();
  FMarks.push_back(UndoCount());
}

void TPuzzle::UndoToMark() {
  CheckMarks();
  if (FMarks.empty()) return;
  const int32_t Mark = FMarks.back();
  while (UndoCount() > Mark)
    if (!Undo(false)) break;
}

// --- Scrambling ---

void TPuzzle::Scramble() {
  if (FAxes.empty()) return;
  for (int i = 0; i < kRegularScrambleTurns; ++i) ScrambleAttempt(true);
  for (int i = 0; i < kRandomScrambleTurns; ++i) ScrambleAttempt(false);
}

void TPuzzle::ScrambleAttempt(bool RegularStep) {
  const int AxisNo = TUtils::RandomInt(static_cast<int32_t>(FAxes.size()));
  const TAxis& Axis = *FAxes[AxisNo];
  if (Axis.Layers.empty()) return;
  const int LayerNo = TUtils::RandomInt(static_cast<int32_t>(Axis.Layers.size()));
  if (!CalcMovingLayers(AxisNo, LayerNo, 1) || Axis.IsLayerFixed(TSelection::Layers)) return;

  TReal Requested;
  if (RegularStep) {
    const TReal t = Axis.Layers[LayerNo]->TurningAngle();
    Requested = t * (TUtils::RandomInt(StopsPerTurn(t) - 1) + 1);
  } else {
    Requested = (2 * static_cast<TReal>(TUtils::RandomReal()) - 1) * kPi;
  }

  // A hook that scrambles again from within must not overwrite the lists of this attempt.
  TLayerFlags NestedClosure, NestedLayers;
  TLayerFlags& Closure = FScrambleDepth > 0 ? NestedClosure : FScrambleClosure;
  TLayerFlags& Layers = FScrambleDepth > 0 ? NestedLayers : FScrambleLayers;
  struct TDepth {
    int& Depth;
    ~TDepth() { --Depth; }
  } Depth{++FScrambleDepth};
  Closure = TSelection::Layers;
  GetRotateAngleRange(AxisNo, Closure, TSelection::AngleMin, TSelection::AngleMax);
  const TReal a = GetTurningAngle(AxisNo, Closure, Requested, TSelection::AngleMin, TSelection::AngleMax);
  auto InRange = [a] { return TSelection::AngleMin - kRangeSlack <= a && a <= TSelection::AngleMax + kRangeSlack; };
  if (!InRange()) return;
  TSelection::RotateDirection = Sign(a);
  if (!CanTurnDirection(AxisNo, Closure, TSelection::RotateDirection)) return;
  BeforeTurnEvent(ttScramble, AxisNo, TSelection::Layers, TSelection::AngleMin, TSelection::AngleMax,
                  TSelection::RotateDirection);
  if (!InRange()) return;
  FireTurnEvent(OnBeforeTurn, ttScramble, tsFree);
  // A copy: the turn's own hooks may compute a new closure into TSelection.
  Layers = TSelection::Layers;
  RotateLayers(AxisNo, Layers, a, false);
  AfterTurnEvent(ttScramble);
  FireTurnEvent(OnAfterTurn, ttScramble, tsFree);
}
