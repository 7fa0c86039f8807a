#include "model/uPuzzleBase.h"

#include <algorithm>
#include <limits>

namespace {

// A part touching a cutting plane from one side must not count as reaching into the next layer.
constexpr TReal kLayerTolerance = 1e-4L;

// Every rigid motion keeps w = 1, and then v·M needs no division by w: for finite points the
// very values TPart::Trans computes, without the three extended-precision divisions per vertex that
// otherwise dominate the cost of a turn.
bool KeepsW(const T4x4Matrix& M) { return M(0, 3) == 0 && M(1, 3) == 0 && M(2, 3) == 0 && M(3, 3) == 1; }

void TransKeepingW(const T4x4Matrix& M, std::vector<TVector>& Vertices) {
  for (TVector& V : Vertices) {
    const TAbstractVector v = V.FData;
    for (int j = 0; j < 3; ++j) V.FData[j] = v[0] * M(0, j) + v[1] * M(1, j) + v[2] * M(2, j) + M(3, j);
  }
}

// Lowest and highest v·N over the (non-empty) vertex list. Branches rather than std::min and
// std::max: on the x87 unit the conditional moves chain every vertex to the one before.
void ExtentAlong(const std::vector<TVector>& Vertices, const TVector& N, TReal& DMin, TReal& DMax) {
  const int Nonzero = (N.x() != 0) + (N.y() != 0) + (N.z() != 0);
  if (Nonzero != 1) {
    DMin = DMax = Vertices[0].ScalarMult(N);
    for (size_t i = 1; i < Vertices.size(); ++i) {
      const TReal D = Vertices[i].ScalarMult(N);
      if (D < DMin) DMin = D;
      else if (D > DMax) DMax = D;
    }
    return;
  }
  // An axis along a coordinate direction needs only that coordinate (for finite points the
  // exactly-zero components add nothing), and since rounding is monotonic, the extreme
  // coordinates times n are the extreme products.
  const int c = N.x() != 0 ? 0 : (N.y() != 0 ? 1 : 2);
  TReal Low = Vertices[0].FData[c], High = Low;
  for (size_t i = 1; i < Vertices.size(); ++i) {
    const TReal x = Vertices[i].FData[c];
    if (x < Low) Low = x;
    else if (x > High) High = x;
  }
  const TReal n = N.FData[c];
  DMin = n > 0 ? Low * n : High * n;
  DMax = n > 0 ? High * n : Low * n;
}

}  // namespace

TPuzzleBase::TPuzzleBase() = default;

TPuzzleBase::~TPuzzleBase() { Clear(); }

void TPuzzleBase::ClearHeader() { Header.Clear(); }

void TPuzzleBase::Clear() {
  ClearHeader();
  FTextures.clear();
  FParts.clear();
  FAxes.clear();
}

void TPuzzleBase::Trans(const T4x4Matrix& M) {
  std::vector<TPart*> All;
  All.reserve(FParts.size());
  for (auto& Part : FParts) All.push_back(Part.get());
  TransParts(M, All);
  TransAxes(M);
}

void TPuzzleBase::TransParts(const T4x4Matrix& M, const std::vector<TPart*>& Parts) {
  for (TPart* Part : Parts) Part->FMovedStamp = FMoveStamp;
  FMovedParts = FMovedParts || !Parts.empty();
  if (!KeepsW(M)) {
    for (TPart* Part : Parts) Part->Trans(M);
    return;
  }
  for (TPart* Part : Parts) TransKeepingW(M, Part->Vertices());
}

void TPuzzleBase::TransAxes(const T4x4Matrix& M, const std::vector<TAxis*>& Axes) {
  FMovedAxes = FMovedAxes || !Axes.empty();
  for (TAxis* Axis : Axes) Axis->Trans(M);
}

void TPuzzleBase::TransAxes(const T4x4Matrix& M) {
  FMovedAxes = FMovedAxes || !FAxes.empty();
  for (auto& Axis : FAxes) Axis->Trans(M);
}

void TPuzzleBase::PositionsInvalidate() {
  ResizeValidity();
  std::fill(FAxesValid.begin(), FAxesValid.end(), false);
  FStaleEntries.clear();
  ++FMoveStamp;
  FMovedParts = false;
  FMovedAxes = false;
}

void TPuzzleBase::PositionsInvalidateMoved() {
  if (FMovedAxes) return PositionsInvalidate();
  if (!FMovedParts) return;
  ResizeValidity();
  FStaleEntries.resize(FAxes.size());
  std::vector<int32_t> Moved;
  for (size_t PartNo = 0; PartNo < FParts.size(); ++PartNo)
    if (FParts[PartNo]->FMovedStamp == FMoveStamp) Moved.push_back(static_cast<int32_t>(PartNo));
  for (size_t AxisNo = 0; AxisNo < FAxes.size(); ++AxisNo)
    if (FAxesValid[AxisNo]) FStaleEntries[AxisNo].insert(FStaleEntries[AxisNo].end(), Moved.begin(), Moved.end());
  ++FMoveStamp;
  FMovedParts = false;
}

void TPuzzleBase::CalcPartPositions() {
  ResizeValidity();
  for (int AxisNo = 0; AxisNo < static_cast<int>(FAxes.size()); ++AxisNo) CalcAxisPartPositions(AxisNo);
}

void TPuzzleBase::GetPartPosition(int AxisNo, int PartNo, int32_t& iFrom, int32_t& iTo) const {
  const TPartPosition P = GetPartPosition(AxisNo, PartNo);
  iFrom = P.iFrom;
  iTo = P.iTo;
}

TPartPosition TPuzzleBase::GetPartPosition(int AxisNo, int PartNo) const {
  EnsureAxisRow(AxisNo);
  return FPartPositions[AxisNo][PartNo];
}

const std::vector<TPartPosition>& TPuzzleBase::GetAxisPartPositions(int AxisNo) const {
  EnsureAxisRow(AxisNo);
  return FPartPositions[AxisNo];
}

const std::vector<int32_t>& TPuzzleBase::GetSpanningParts(int AxisNo) const {
  EnsureAxisRow(AxisNo);
  return FSpanningParts[AxisNo];
}

void TPuzzleBase::EnsureAxisRow(int AxisNo) const {
  ResizeValidity();
  if (!FAxesValid[AxisNo] || FPartPositions[AxisNo].size() != FParts.size()) return CalcAxisPartPositions(AxisNo);
  if (static_cast<size_t>(AxisNo) >= FStaleEntries.size() || FStaleEntries[AxisNo].empty()) return;
  auto& Row = FPartPositions[AxisNo];
  const TAxisFrame Frame(*FAxes[AxisNo]);
  bool SpanningChanged = false;
  for (int32_t PartNo : FStaleEntries[AxisNo]) {
    const bool Spanned = Row[PartNo].iFrom < Row[PartNo].iTo;
    Row[PartNo] = CalcPartPosition(Frame, *FParts[PartNo]);
    SpanningChanged = SpanningChanged || Spanned != (Row[PartNo].iFrom < Row[PartNo].iTo);
  }
  FStaleEntries[AxisNo].clear();
  // A turn seldom changes which parts span a cut: the list is rebuilt only when it did.
  if (!SpanningChanged) return;
  auto& Spanning = FSpanningParts[AxisNo];
  Spanning.clear();
  for (size_t PartNo = 0; PartNo < Row.size(); ++PartNo)
    if (Row[PartNo].iFrom < Row[PartNo].iTo) Spanning.push_back(static_cast<int32_t>(PartNo));
}

void TPuzzleBase::ResizeValidity() const {
  // New axes start stale.
  if (FAxesValid.size() != FAxes.size()) FAxesValid.resize(FAxes.size(), false);
}

void TPuzzleBase::CalcAxisPartPositions(int AxisNo) const {
  FPartPositions.resize(FAxes.size());
  FSpanningParts.resize(FAxes.size());
  auto& Row = FPartPositions[AxisNo];
  auto& Spanning = FSpanningParts[AxisNo];
  Row.resize(FParts.size());
  Spanning.clear();
  FStaleEntries.resize(FAxes.size());
  FStaleEntries[AxisNo].clear();  // the whole row is computed anew
  const TAxisFrame Frame(*FAxes[AxisNo]);
  for (size_t PartNo = 0; PartNo < FParts.size(); ++PartNo) {
    Row[PartNo] = CalcPartPosition(Frame, *FParts[PartNo]);
    if (Row[PartNo].iFrom < Row[PartNo].iTo) Spanning.push_back(static_cast<int32_t>(PartNo));
  }
  FAxesValid[AxisNo] = true;
}

TPuzzleBase::TAxisFrame::TAxisFrame(const TAxis& Axis)
    : N(Axis.Line.NormVector), B(Axis.Line.BaseVector.ScalarMult(N)) {
  for (const auto& Layer : Axis.Layers) {
    From.push_back(Layer->DistanceFrom);
    To.push_back(Layer->DistanceTo);
  }
}

TPartPosition TPuzzleBase::CalcPartPosition(const TAxisFrame& Frame, const TPart& Part) {
  const auto& Vertices = Part.Vertices();
  const int Last = static_cast<int>(Frame.From.size()) - 1;
  if (Vertices.empty() || Last < 0) return {0, -1};

  TReal DMin, DMax;
  ExtentAlong(Vertices, Frame.N, DMin, DMax);
  DMin -= Frame.B;
  DMax -= Frame.B;

  TPartPosition P{0, Last};
  for (int k = 1; k <= Last && Frame.From[k] < DMin + kLayerTolerance; ++k) P.iFrom = k;
  for (int k = Last - 1; k >= 0 && Frame.To[k] > DMax - kLayerTolerance; --k) P.iTo = k;
  return P;
}
