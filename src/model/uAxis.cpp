#include "model/uAxis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/uErrors.h"
#include "geometry/uUtils.h"

namespace {

// Boundaries of the outermost layers: far beyond any puzzle, so they stand for "unbounded".
constexpr TReal kFarDistance = 1000;
// Cutting planes closer than this would make a layer too thin to hold a part.
constexpr TReal kDistanceTolerance = 1e-4L;

// Ascending, NaN last: a strict weak order even for a broken distance, which std::sort needs.
bool DistanceLess(TReal A, TReal B) {
  if (std::isnan(B)) return !std::isnan(A);
  if (std::isnan(A)) return false;
  return A < B;
}

// Equal to the last bit of the ten that hold the value (the rest of the 16 bytes is padding):
// two reals that compare equal may still differ, as +0 and −0 do, and so may their matrices.
bool SameBits(const TReal& A, const TReal& B) { return std::memcmp(&A, &B, 10) == 0; }

bool SameBits(const TVector& A, const TVector& B) {
  return SameBits(A.FData[0], B.FData[0]) && SameBits(A.FData[1], B.FData[1]) && SameBits(A.FData[2], B.FData[2]);
}

bool SameLine(const TLine& A, const TLine& B) {
  return SameBits(A.NormVector, B.NormVector) && SameBits(A.BaseVector, B.BaseVector);
}

}  // namespace

TAxis::TAxis(const TVector& NormVector) : Line{TVector(), NormVector} {}

TAxis::TAxis(const TVector& BaseVector, const TVector& NormVector) : Line{BaseVector, NormVector} {}

void TAxis::Clear() {
  Layers.clear();
  ConnectedLayers.clear();
}

void TAxis::Assign(const TAxis& Axis) {
  if (&Axis == this) return;
  Clear();
  Enabled = Axis.Enabled;
  Line = Axis.Line;
  TurnAxesWithLayer = Axis.TurnAxesWithLayer;
  TurnAxesWithPartNo = Axis.TurnAxesWithPartNo;
  for (const auto& Layer : Axis.Layers) Layers.push_back(std::make_unique<TLayer>(Layer->DistanceFrom, Layer->DistanceTo));
}

void TAxis::CreateLayers(std::vector<TReal> Distances) {
  Layers.clear();
  std::sort(Distances.begin(), Distances.end(), DistanceLess);
  std::vector<TReal> Cuts;
  for (size_t i = 0; i < Distances.size(); ++i) {
    // Compared with the value below in the sorted list, not with the last one kept.
    if (i > 0 && Distances[i] - Distances[i - 1] <= kDistanceTolerance) {
      TUtils::LogWarning("Duplicated Distances");
      continue;
    }
    Cuts.push_back(Distances[i]);
  }
  TReal From = -kFarDistance;
  for (const TReal Cut : Cuts) {
    Layers.push_back(std::make_unique<TLayer>(From, Cut));
    From = Cut;
  }
  Layers.push_back(std::make_unique<TLayer>(From, kFarDistance));
}

const TLayer& TAxis::LayerAt(int32_t LayerNo, const char* Caller) const {
  if (LayerNo < 0 || static_cast<size_t>(LayerNo) >= Layers.size())
    throw EQuorvexError(std::string(Caller) + ": invalid layer index");
  return *Layers[LayerNo];
}

TPlane TAxis::PlaneAtDistance(TReal Distance) const {
  return MakePlane(Line.NormVector, Line.BaseVector.ScalarMult(Line.NormVector) + Distance);
}

TPlane TAxis::GetLayerPlaneFrom(int32_t LayerNo) const {
  return PlaneAtDistance(LayerAt(LayerNo, "TAxis.GetLayerPlaneFrom").DistanceFrom);
}

TPlane TAxis::GetLayerPlaneTo(int32_t LayerNo) const {
  return PlaneAtDistance(LayerAt(LayerNo, "TAxis.GetLayerPlaneTo").DistanceTo);
}

T4x4Matrix TAxis::GetRotateMatrix(TReal Angle) const {
  for (const TCachedRotation& R : FRotations)
    if (R.Used && SameBits(R.Angle, Angle) && SameLine(R.Line, Line)) return R.Matrix;
  TCachedRotation& R = FRotations[FNextRotation];
  FNextRotation = (FNextRotation + 1) % kCachedRotations;
  R.Matrix = ComputeRotateMatrix(Angle);
  R.Line = Line;
  R.Angle = Angle;
  R.Used = true;
  return R.Matrix;
}

T4x4Matrix TAxis::ComputeRotateMatrix(TReal Angle) const {
  const T4x4Matrix ToOrigin = TMatrix::GetMoveMatrix(-Line.BaseVector);
  const T4x4Matrix Rotate = TMatrix::GetRotateMatrix(Line.NormVector, Angle);
  return TMatrix::Mult(TMatrix::Mult(ToOrigin, Rotate), TMatrix::GetMoveMatrix(Line.BaseVector));
}

void TAxis::Trans(const T4x4Matrix& M) { Line.Trans(M); }

bool TAxis::IsLayerFixed(const TLayerFlags& Flags) const {
  if (!Enabled) return true;
  // Flags beyond the axis's layers name no layer.
  const size_t Count = std::min(Flags.size(), Layers.size());
  for (size_t i = 0; i < Count; ++i)
    if (Flags[i] && Layers[i]->Fixed) return true;
  return false;
}

int32_t TAxis::FindGroup(int32_t Layer) const {
  for (size_t g = ConnectedLayers.size(); g-- > 0;)
    if (std::find(ConnectedLayers[g].begin(), ConnectedLayers[g].end(), Layer) != ConnectedLayers[g].end())
      return static_cast<int32_t>(g);
  return -1;
}

bool TAxis::ConnectLayers(int32_t Layer1, int32_t Layer2) {
  if (Layer1 == Layer2) return false;
  const int32_t Group1 = FindGroup(Layer1);
  const int32_t Group2 = FindGroup(Layer2);
  if (Group1 >= 0 && Group2 >= 0) return false;
  if (Group1 >= 0) {
    ConnectedLayers[Group1].push_back(Layer2);
  } else if (Group2 >= 0) {
    ConnectedLayers[Group2].push_back(Layer1);
  } else {
    ConnectedLayers.push_back({Layer1, Layer2});
  }
  return true;
}
