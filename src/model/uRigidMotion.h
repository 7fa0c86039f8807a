// TRigidMotion: a matrix that keeps w = 1 (every turn, every rotation and translation of the
// puzzle), applied to vertex lists. Each new coordinate is the product v·M summed in its fixed
// order, ((v0·M0j + v1·M1j) + v2·M2j) + M3j, with exactly the value that sum gives. A turn about
// an axis along a coordinate direction leaves that coordinate's row and column zero but for the
// diagonal: those terms are left out, and a coordinate whose column is the identity is not
// touched at all.
// Why that is the same value to the last bit: leaving out a term ±0 does not change the real
// value of any partial sum, multiplying by 1 is exact, and the rounded sum of two reals depends
// only on their real values. Only the sign of a zero result can differ, so a coordinate that
// comes out zero, and every coordinate of a vertex holding an infinity or a NaN (where 0·∞ is no
// zero), is computed the full way.
#pragma once

#include <vector>

#include "geometry/uMatrix.h"
#include "geometry/uVector.h"

class TRigidMotion {
 public:
  // Whether M keeps w = 1, so that no division by w is needed.
  static bool Fits(const T4x4Matrix& M);
  // M must fit.
  explicit TRigidMotion(const T4x4Matrix& M);

  // False when a vertex held an infinity or a NaN: Keeps then promises nothing for this list.
  bool Apply(std::vector<TVector>& Vertices) const;
  // Whether coordinate j keeps its value (up to the sign of a zero) in every vertex of a list
  // that Apply moved without meeting an infinity or a NaN.
  bool Keeps(int j) const { return j == FAxis && FKeepsAxis; }

 private:
  template <int K, bool Shift, bool KeepK>
  bool ApplyAbout(std::vector<TVector>& Vertices) const;
  void ApplyFull(std::vector<TVector>& Vertices) const;
  TReal Full(const TAbstractVector& v, int j) const {
    return v[0] * FM(0, j) + v[1] * FM(1, j) + v[2] * FM(2, j) + FM(3, j);
  }

  T4x4Matrix FM;
  // The coordinate whose row and column are zero off the diagonal, or -1.
  int FAxis = -1;
  bool FShift = false;      // the translation row is not all zero
  bool FKeepsAxis = false;  // FAxis's column is the identity
};
