#include "model/uPuzzleBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "model/uLayerBounds.h"
#include "model/uRigidMotion.h"

namespace {

// A part touching a cutting plane from one side must not count as reaching into the next layer.
constexpr TReal kLayerTolerance = 1e-4L;

// The length of the prefix of List[0..Count) whose elements satisfy InPrefix, for a predicate
// that holds on a prefix and fails on the rest.
template <typename TPredicate>
size_t CountPrefix(const TReal* List, size_t Count, TPredicate InPrefix) {
  if (Count == 0) return 0;
  const TReal* Base = List;
  while (Count > 1) {
    const size_t Half = Count / 2;
    Base += Half * static_cast<size_t>(InPrefix(Base[Half]));
    Count -= Half;
  }
  return static_cast<size_t>(Base - List) + static_cast<size_t>(InPrefix(*Base));
}

// The coordinate an axis direction N lies along, or -1 when it has more than one non-zero component.
int CoordinateOf(const TVector& N) {
  if ((N.x() != 0) + (N.y() != 0) + (N.z() != 0) != 1) return -1;
  return N.x() != 0 ? 0 : (N.y() != 0 ? 1 : 2);
}

// The lowest and highest coordinate c of the (non-empty) vertex list, found on the bits in the
// integer unit (TLayerBounds' order keys); false, with nothing found, when a coordinate is an
// infinity, a NaN or an encoding the floating-point unit rejects. The only reals the keys order
// apart that the floating-point comparison holds equal are −0 and +0, and the layer positions,
// being comparisons, do not tell them apart.
bool ExtremesByBits(const std::vector<TVector>& Vertices, int c, TReal& Low, TReal& High) {
  TLayerBounds::TKey KeyLow, KeyHigh;
  size_t iLow, iHigh;
  if (!TLayerBounds::KeyExtremes(Vertices, c, KeyLow, KeyHigh, iLow, iHigh)) return false;
  Low = Vertices[iLow].FData[c];
  High = Vertices[iHigh].FData[c];
  return true;
}

// Lowest and highest v·N over the (non-empty) vertex list, N lying along coordinate c (-1: none).
// Branches rather than std::min and std::max: on the x87 unit the conditional moves chain every
// vertex to the one before.
void ExtentAlong(const std::vector<TVector>& Vertices, const TVector& N, int c, TReal& DMin, TReal& DMax) {
  if (c < 0) {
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
  TReal Low, High;
  if (!ExtremesByBits(Vertices, c, Low, High)) {
    Low = High = Vertices[0].FData[c];
    for (size_t i = 1; i < Vertices.size(); ++i) {
      const TReal x = Vertices[i].FData[c];
      if (x < Low) Low = x;
      else if (x > High) High = x;
    }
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
  ++FPositionsChanges;
  FMovedParts = FMovedParts || !Parts.empty();
  auto Stamp = [this](TPart& Part, uint8_t Coordinates) {
    if (Part.FMovedStamp != FMoveStamp) {
      Part.FMovedStamp = FMoveStamp;
      Part.FMovedCoordinates = 0;
    }
    Part.FMovedCoordinates |= Coordinates;
  };
  // A rigid motion keeps w = 1, and then v·M needs no division by w: for finite points the very
  // values TPart::Trans computes, without the three extended-precision divisions per vertex.
  if (!TRigidMotion::Fits(M)) {
    for (TPart* Part : Parts) {
      Stamp(*Part, 7);
      Part->Trans(M);
    }
    return;
  }
  const TRigidMotion Motion(M);
  uint8_t Changed = 0;
  for (int j = 0; j < 3; ++j)
    if (!Motion.Keeps(j)) Changed |= static_cast<uint8_t>(1 << j);
  for (TPart* Part : Parts) Stamp(*Part, Motion.Apply(Part->Vertices()) ? Changed : 7);
}

void TPuzzleBase::TransAxes(const T4x4Matrix& M, const std::vector<TAxis*>& Axes) {
  ++FPositionsChanges;
  FMovedAxes = FMovedAxes || !Axes.empty();
  for (TAxis* Axis : Axes) Axis->Trans(M);
}

void TPuzzleBase::TransAxes(const T4x4Matrix& M) {
  ++FPositionsChanges;
  FMovedAxes = FMovedAxes || !FAxes.empty();
  for (auto& Axis : FAxes) Axis->Trans(M);
}

void TPuzzleBase::PositionsInvalidate() {
  ++FPositionsChanges;
  ResizeValidity();
  std::fill(FAxesValid.begin(), FAxesValid.end(), false);
  for (size_t AxisNo = 0; AxisNo < FStaleEntries.size(); ++AxisNo) ClearStale(AxisNo);
  ++FMoveStamp;
  FMovedParts = false;
  FMovedAxes = false;
}

void TPuzzleBase::PositionsInvalidateMoved() {
  ++FPositionsChanges;
  if (FMovedAxes) return PositionsInvalidate();
  if (!FMovedParts) return;
  ResizeValidity();
  ResizeStale();
  // Every part is written and only the moved ones are kept: which parts a turn moved follows no
  // pattern a branch could learn.
  FMovedNow.resize(FParts.size());
  size_t Moved = 0;
  for (size_t PartNo = 0; PartNo < FParts.size(); ++PartNo) {
    FMovedNow[Moved] = static_cast<int32_t>(PartNo);
    Moved += FParts[PartNo]->FMovedStamp == FMoveStamp ? 1 : 0;
  }
  for (size_t AxisNo = 0; AxisNo < FAxes.size(); ++AxisNo) {
    if (!FAxesValid[AxisNo]) continue;
    // Along a coordinate direction, a part whose moves kept that coordinate keeps its place.
    const int c = SingleCoordinate(*FAxes[AxisNo]);
    const uint8_t Needed = c < 0 ? 0xff : static_cast<uint8_t>(1 << c);
    auto& Stale = FStaleEntries[AxisNo];
    auto& Listed = FStaleListed[AxisNo];
    if (Listed.size() < FParts.size()) Listed.resize(FParts.size(), 0);
    const uint32_t Generation = FStaleGeneration[AxisNo];
    for (size_t i = 0; i < Moved; ++i) {
      const int32_t PartNo = FMovedNow[i];
      if ((FParts[PartNo]->FMovedCoordinates & Needed) == 0 || Listed[PartNo] == Generation) continue;
      Listed[PartNo] = Generation;
      Stale.push_back(PartNo);
    }
  }
  ++FMoveStamp;
  FMovedParts = false;
}

void TPuzzleBase::CalcPartPositions() {
  ++FPositionsChanges;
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
  const TAxisFrame& AxisFrame = Frame(AxisNo);
  bool SpanningChanged = false;
  for (int32_t PartNo : FStaleEntries[AxisNo]) {
    const bool Spanned = Row[PartNo].iFrom < Row[PartNo].iTo;
    Row[PartNo] = CalcPartPosition(AxisFrame, *FParts[PartNo]);
    SpanningChanged = SpanningChanged || Spanned != (Row[PartNo].iFrom < Row[PartNo].iTo);
  }
  ClearStale(AxisNo);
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
  ResizeStale();
  ClearStale(AxisNo);  // the whole row is computed anew
  const TAxisFrame& AxisFrame = Frame(AxisNo);
  for (size_t PartNo = 0; PartNo < FParts.size(); ++PartNo) {
    Row[PartNo] = CalcPartPosition(AxisFrame, *FParts[PartNo]);
    if (Row[PartNo].iFrom < Row[PartNo].iTo) Spanning.push_back(static_cast<int32_t>(PartNo));
  }
  FAxesValid[AxisNo] = true;
}

void TPuzzleBase::ResizeStale() const {
  // All three together: an axis number dropped and used again starts with no marks.
  FStaleEntries.resize(FAxes.size());
  FStaleListed.resize(FAxes.size());
  FStaleGeneration.resize(FAxes.size(), 1);
}

void TPuzzleBase::ClearStale(size_t AxisNo) const {
  FStaleEntries[AxisNo].clear();
  // After the counter wraps, no mark of an earlier generation may pass for the new one.
  if (++FStaleGeneration[AxisNo] == 0) {
    std::fill(FStaleListed[AxisNo].begin(), FStaleListed[AxisNo].end(), 0);
    FStaleGeneration[AxisNo] = 1;
  }
}

void TPuzzleBase::TAxisFrame::Gather(const TAxis& Axis) {
  N = Axis.Line.NormVector;
  B = Axis.Line.BaseVector.ScalarMult(N);
  C = CoordinateOf(N);
  From.clear();
  To.clear();
  for (const auto& Layer : Axis.Layers) {
    From.push_back(Layer->DistanceFrom);
    To.push_back(Layer->DistanceTo);
  }
  // Written so that a NaN boundary counts as out of order.
  Ascending = true;
  for (size_t k = 1; k < From.size(); ++k)
    if (!(From[k - 1] <= From[k]) || !(To[k - 1] <= To[k])) Ascending = false;
}

bool TPuzzleBase::TAxisFrame::SameAs(const TAxisFrame& Other) const {
  auto Same = [](const TReal& A, const TReal& B) { return std::memcmp(&A, &B, 10) == 0; };
  auto SameList = [&Same](const std::vector<TReal>& A, const std::vector<TReal>& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), Same);
  };
  return Same(N.FData[0], Other.N.FData[0]) && Same(N.FData[1], Other.N.FData[1]) &&
         Same(N.FData[2], Other.N.FData[2]) && Same(B, Other.B) && SameList(From, Other.From) &&
         SameList(To, Other.To);
}

const TPuzzleBase::TAxisFrame& TPuzzleBase::Frame(int AxisNo) const {
  FFrame.Gather(*FAxes[AxisNo]);
  FFrame.Bounds = nullptr;
  if (FFrame.C < 0 || !FFrame.Ascending || FFrame.From.empty()) return FFrame;
  // The thresholds cost some fifty evaluations per boundary: they are built the second time an
  // axis is found where it was, so that axes moved by every turn never pay for them.
  FBounds.resize(FAxes.size());
  TAxisBounds& Cached = FBounds[AxisNo];
  if (!Cached.Frame.SameAs(FFrame)) {
    Cached.Frame.N = FFrame.N;
    Cached.Frame.B = FFrame.B;
    Cached.Frame.From = FFrame.From;
    Cached.Frame.To = FFrame.To;
    Cached.Seen = 0;
    Cached.Built = false;
  }
  if (Cached.Seen < 2 && ++Cached.Seen == 2)
    Cached.Built = Cached.Bounds.Build(FFrame.N.FData[FFrame.C], FFrame.B, FFrame.From, FFrame.To, kLayerTolerance);
  if (Cached.Built) FFrame.Bounds = &Cached.Bounds;
  return FFrame;
}

int TPuzzleBase::SingleCoordinate(const TAxis& Axis) { return CoordinateOf(Axis.Line.NormVector); }

TPartPosition TPuzzleBase::CalcPartPosition(const TAxisFrame& Frame, const TPart& Part) {
  const auto& Vertices = Part.Vertices();
  const int Last = static_cast<int>(Frame.From.size()) - 1;
  if (Vertices.empty() || Last < 0) return {0, -1};

  if (Frame.Bounds != nullptr) {
    TLayerBounds::TKey Low, High;
    if (TLayerBounds::KeyRange(Vertices, Frame.C, Low, High)) {
      TPartPosition P;
      Frame.Bounds->Position(Low, High, P.iFrom, P.iTo);
      return P;
    }
  }

  TReal DMin, DMax;
  ExtentAlong(Vertices, Frame.N, Frame.C, DMin, DMax);
  DMin -= Frame.B;
  DMax -= Frame.B;

  TPartPosition P{0, Last};
  const TReal Low = DMin + kLayerTolerance;
  const TReal High = DMax - kLayerTolerance;
  if (Frame.Ascending) {
    // The loops below walk a prefix of From[1..Last] below Low and a suffix of To[0..Last-1]
    // above High; in ascending lists, those are found by bisection, here one that takes no
    // branch on the comparisons (the part's place gives the processor nothing to predict).
    const size_t Below = CountPrefix(Frame.From.data() + 1, Last, [Low](TReal b) { return b < Low; });
    const size_t NotAbove = CountPrefix(Frame.To.data(), Last, [High](TReal b) { return !(b > High); });
    return {static_cast<int32_t>(Below), static_cast<int32_t>(NotAbove)};
  }
  for (int k = 1; k <= Last && Frame.From[k] < Low; ++k) P.iFrom = k;
  for (int k = Last - 1; k >= 0 && Frame.To[k] > High; --k) P.iTo = k;
  return P;
}
