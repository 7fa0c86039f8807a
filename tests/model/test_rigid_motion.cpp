// Rigid motions: every coordinate the shortened sums give must carry the very bits of the full
// product ((v0·M0j + v1·M1j) + v2·M2j) + M3j, for turns about coordinate axes (through the
// origin or not, by stops whose cosine is not quite zero) and for general ones, on vertices
// holding zeros of either sign, tiny and huge values, infinities and NaNs.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uAxis.h"
#include "model/uRigidMotion.h"

namespace {

bool SameBits(TReal A, TReal B) { return std::memcmp(&A, &B, 10) == 0; }

TVector FullProduct(const T4x4Matrix& M, const TVector& V) {
  const auto& v = V.FData;
  TVector R;
  for (int j = 0; j < 3; ++j) R.FData[j] = v[0] * M(0, j) + v[1] * M(1, j) + v[2] * M(2, j) + M(3, j);
  return R;
}

std::vector<TVector> Vertices() {
  const TReal Inf = std::numeric_limits<TReal>::infinity();
  const TReal NaN = std::numeric_limits<TReal>::quiet_NaN();
  const TReal Tiny = std::numeric_limits<TReal>::denorm_min();
  std::vector<TVector> Result = {
      MakeVector(0, 0, 0),         MakeVector(-0.0L, -0.0L, -0.0L), MakeVector(-0.0L, 1, 0),
      MakeVector(1.5L, -0.5L, 2),  MakeVector(-3.5L, 3.5L, -0.0L),  MakeVector(Tiny, -Tiny, Tiny),
      MakeVector(1e4000L, 1, -2),  MakeVector(Inf, 0, 1),           MakeVector(0, -Inf, 0),
      MakeVector(1, 2, NaN),       MakeVector(0.1L, 0.2L, 0.3L),    MakeVector(2.5e-20L, -1, 0)};
  // The corners of a cube cell, as a turn meets them.
  for (int i = 0; i < 8; ++i) Result.push_back(MakeVector(i & 1 ? 0.5L : -0.5L, i & 2 ? 1.5L : 0.5L, i & 4 ? 0 : -1));
  return Result;
}

}  // namespace

TEST(RigidMotion, SameBitsAsTheFullProduct) {
  struct TCase {
    std::string Name;
    TVector Base, Direction;
    TReal Angle;
  };
  std::vector<TCase> Cases;
  const TVector Directions[] = {MakeVector(1, 0, 0), MakeVector(0, 1, 0), MakeVector(0, 0, 1), MakeVector(0, 0, -1),
                                MakeVector(0.6L, 0.8L, 0)};
  const TVector Bases[] = {MakeVector(0, 0, 0), MakeVector(-0.0L, -0.0L, -0.0L), MakeVector(0.5L, -1, 2)};
  const TReal Angles[] = {kPi / 2, -kPi / 2, kPi, kPi - kPi / 2 + 1e-17L, 3 * kPi / 2 - 1000 * kPi, 0, -0.0L, 0.3L};
  for (size_t d = 0; d < std::size(Directions); ++d)
    for (size_t b = 0; b < std::size(Bases); ++b)
      for (size_t a = 0; a < std::size(Angles); ++a)
        Cases.push_back({"direction " + std::to_string(d) + " base " + std::to_string(b) + " angle " + std::to_string(a),
                         Bases[b], Directions[d], Angles[a]});
  for (const TCase& Case : Cases) {
    const T4x4Matrix M = TAxis(Case.Base, Case.Direction).GetRotateMatrix(Case.Angle);
    ASSERT_TRUE(TRigidMotion::Fits(M)) << Case.Name;
    std::vector<TVector> Moved = Vertices();
    const std::vector<TVector> Original = Moved;
    TRigidMotion(M).Apply(Moved);
    for (size_t i = 0; i < Original.size(); ++i) {
      const TVector Expected = FullProduct(M, Original[i]);
      for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(SameBits(Moved[i].FData[c], Expected.FData[c]))
            << Case.Name << ", vertex " << i << ", coordinate " << c << ": " << static_cast<double>(Moved[i].FData[c])
            << " instead of " << static_cast<double>(Expected.FData[c]);
    }
  }
}

TEST(RigidMotion, KeepsOnlyTheCoordinateOfAnIdentityColumn) {
  // A half turn about z through the origin: cos is exactly −1, so z's column is the identity.
  const TRigidMotion HalfTurn(TAxis(MakeVector(0, 0, 1)).GetRotateMatrix(kPi));
  EXPECT_FALSE(HalfTurn.Keeps(0));
  EXPECT_FALSE(HalfTurn.Keeps(1));
  EXPECT_TRUE(HalfTurn.Keeps(2));
  // Off the origin the translation moves z too when the axis is tilted; along z it does not.
  EXPECT_TRUE(TRigidMotion(TAxis(MakeVector(1, 2, 0), MakeVector(0, 0, 1)).GetRotateMatrix(kPi)).Keeps(2));
  EXPECT_FALSE(TRigidMotion(TAxis(MakeVector(0, 0, 1), MakeVector(0, 0.6L, 0.8L)).GetRotateMatrix(kPi)).Keeps(2));
  // A translation keeps the coordinates it does not shift.
  const TRigidMotion Shift(TMatrix::GetMoveMatrix(MakeVector(0, 3, 0)));
  EXPECT_FALSE(Shift.Keeps(1));
}
