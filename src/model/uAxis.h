// TAxis: a rotation line of the puzzle with the parallel cutting planes that slice the puzzle
// into layers along it. Owns its layers (index 0 lies farthest in the −direction) and the groups
// of layers that always turn together. Layer distances are measured from the projection of the
// line's base point, so moving the line moves the planes with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/uLine.h"
#include "geometry/uMatrix.h"
#include "geometry/uPlane.h"
#include "model/uLayer.h"

// One flag per layer of an axis, in layer order: the layers a turn moves.
using TLayerFlags = std::vector<bool>;

class TAxis {
 public:
  TAxis() = default;
  // Base point at the origin.
  explicit TAxis(const TVector& NormVector);
  // The direction is kept as given; callers pass unit vectors.
  TAxis(const TVector& BaseVector, const TVector& NormVector);

  // Frees the layers and forgets the connected groups.
  void Clear();
  // Copies the line, the flags and the layer boundaries only: the new layers are fixed and have
  // no stops, and no layers are connected.
  void Assign(const TAxis& Axis);
  // Rebuilds the layers from the cutting-plane distances (any order); distances within 1e-4 of
  // the one below are dropped with the warning "Duplicated Distances".
  void CreateLayers(std::vector<TReal> Distances);
  // The lower and upper cutting plane of a layer, normal along the axis. An index outside the
  // layers raises "TAxis.GetLayerPlaneFrom: invalid layer index" (or ...To).
  TPlane GetLayerPlaneFrom(int32_t LayerNo) const;
  TPlane GetLayerPlaneTo(int32_t LayerNo) const;
  // Rotation by Angle about the axis line, counter-clockwise seen from the direction's tip.
  // The last few are kept: a turn by the same angle about the same line (same bits) gets the
  // very matrix computed before, without its sines and products.
  T4x4Matrix GetRotateMatrix(TReal Angle) const;
  void Trans(const T4x4Matrix& M);
  // The axis is disabled, or a flagged layer is fixed.
  bool IsLayerFixed(const TLayerFlags& Flags) const;
  // Puts the two layers into one group; false when they are equal or both already grouped.
  bool ConnectLayers(int32_t Layer1, int32_t Layer2);

  TLine Line;
  std::vector<std::unique_ptr<TLayer>> Layers;
  std::vector<std::vector<int32_t>> ConnectedLayers;
  // When not -1, a turn moving this layer carries every axis of the puzzle along.
  int32_t TurnAxesWithLayer = -1;
  // When not -1, a turn moving any layer this part occupies carries every axis along.
  int32_t TurnAxesWithPartNo = -1;
  // A disabled axis cannot turn. Not persisted.
  bool Enabled = true;

 private:
  const TLayer& LayerAt(int32_t LayerNo, const char* Caller) const;
  TPlane PlaneAtDistance(TReal Distance) const;
  // Position of the last group holding Layer, or -1.
  int32_t FindGroup(int32_t Layer) const;
  T4x4Matrix ComputeRotateMatrix(TReal Angle) const;

  // The matrices GetRotateMatrix handed out last, with the line and angle they were made for.
  // The line is compared too, since it is public and any code may move it.
  struct TCachedRotation {
    TLine Line;
    TReal Angle = 0;
    T4x4Matrix Matrix;
    bool Used = false;
  };
  static constexpr int kCachedRotations = 8;
  mutable TCachedRotation FRotations[kCachedRotations];
  mutable int FNextRotation = 0;
};
