// TVector: the three-component value type of every point, direction and normal.
// Arithmetic in extended precision; nearness is the only comparison (sum of absolute
// component differences below 1e-4, strict).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "geometry/uReal.h"

using TAbstractVector = std::array<TReal, 3>;

struct TVector {
  TAbstractVector FData{};

  // Component count used by the binary stream to iterate; always 3.
  static constexpr uint16_t Count = 3;

  constexpr TVector() = default;
  constexpr TVector(TReal X, TReal Y, TReal Z) : FData{X, Y, Z} {}
  constexpr TVector(const TAbstractVector& A) : FData(A) {}  // NOLINT: implicit by design
  // From an array of reals: the first three are taken; fewer than three is a math error.
  TVector(std::span<const TReal> Values);  // NOLINT: implicit by design

  void Assign(const TAbstractVector& A) { FData = A; }
  void Assign(const TVector& V) { FData = V.FData; }

  // Checked element access; an index above 2 raises "TVector: Element is not accessible".
  TReal& operator[](uint16_t Index);
  TReal operator[](uint16_t Index) const;

  constexpr TReal x() const { return FData[0]; }
  constexpr TReal y() const { return FData[1]; }
  constexpr TReal z() const { return FData[2]; }

  TReal ScalarMult(const TVector& V) const {
    return FData[0] * V.FData[0] + FData[1] * V.FData[1] + FData[2] * V.FData[2];
  }
  TReal ModSubtract(const TVector& V) const;  // Euclidean distance
  TReal GetAbs() const;
  TReal SumOfSquares() const { return ScalarMult(*this); }
  TReal SumOfElments() const { return FData[0] + FData[1] + FData[2]; }
  // In place; a vector already of unit length within 1e-8 (squared) is left bit-for-bit alone.
  void Normalize();
  TVector Norm() const;
  void Fill(TReal Value) { FData = {Value, Value, Value}; }
  bool IsNear(const TVector& V) const;
  bool IsNearOpposite(const TVector& V) const;

  bool operator==(const TVector&) const = default;  // exact; for tests and stored data only
};

inline TVector operator-(const TVector& V) { return {-V.FData[0], -V.FData[1], -V.FData[2]}; }
inline TVector operator+(const TVector& A, const TVector& B) {
  return {A.FData[0] + B.FData[0], A.FData[1] + B.FData[1], A.FData[2] + B.FData[2]};
}
inline TVector operator+(const TVector& V, TReal S) { return {V.FData[0] + S, V.FData[1] + S, V.FData[2] + S}; }
inline TVector operator+(TReal S, const TVector& V) { return V + S; }
inline TVector operator-(const TVector& A, const TVector& B) {
  return {A.FData[0] - B.FData[0], A.FData[1] - B.FData[1], A.FData[2] - B.FData[2]};
}
inline TVector operator-(TReal S, const TVector& V) { return {S - V.FData[0], S - V.FData[1], S - V.FData[2]}; }
inline TVector operator-(const TVector& V, TReal S) { return {V.FData[0] - S, V.FData[1] - S, V.FData[2] - S}; }
// Cross product.
inline TVector operator*(const TVector& A, const TVector& B) {
  const auto& a = A.FData;
  const auto& b = B.FData;
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline TVector operator*(const TVector& V, TReal S) { return {V.FData[0] * S, V.FData[1] * S, V.FData[2] * S}; }
inline TVector operator*(TReal S, const TVector& V) { return V * S; }
// Computed as V * (1/S), as the design does.
inline TVector operator/(const TVector& V, TReal S) { return V * (1 / S); }
// Component by component.
inline TVector operator/(const TVector& A, const TVector& B) {
  return {A.FData[0] / B.FData[0], A.FData[1] / B.FData[1], A.FData[2] / B.FData[2]};
}

inline TVector MakeVector(TReal X, TReal Y, TReal Z) { return {X, Y, Z}; }

inline TReal TVector::ModSubtract(const TVector& V) const { return (*this - V).GetAbs(); }
inline TReal TVector::GetAbs() const { return std::sqrt(SumOfSquares()); }
inline void TVector::Normalize() {
  const TReal S = SumOfSquares();
  if (std::fabs(S - 1) < 1e-8L) return;
  const TReal F = 1 / std::sqrt(S);
  FData = {FData[0] * F, FData[1] * F, FData[2] * F};
}
inline TVector TVector::Norm() const {
  TVector R = *this;
  R.Normalize();
  return R;
}
inline bool TVector::IsNear(const TVector& V) const {
  return std::fabs(FData[0] - V.FData[0]) + std::fabs(FData[1] - V.FData[1]) +
             std::fabs(FData[2] - V.FData[2]) <
         1e-4L;
}
inline bool TVector::IsNearOpposite(const TVector& V) const {
  return std::fabs(FData[0] + V.FData[0]) + std::fabs(FData[1] + V.FData[1]) +
             std::fabs(FData[2] + V.FData[2]) <
         1e-4L;
}
