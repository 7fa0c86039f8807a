#include "model/uRigidMotion.h"

#include <cstdint>
#include <cstring>

namespace {

// The exponent field of an 80-bit real is all ones for infinities and NaNs. Read from the bits,
// so that the test costs no trip through the floating-point unit.
bool IsSpecial(const TReal& x) {
  uint16_t SignExponent;
  std::memcpy(&SignExponent, reinterpret_cast<const char*>(&x) + 8, sizeof SignExponent);
  return (SignExponent & 0x7fff) == 0x7fff;
}

bool HasSpecial(const TAbstractVector& v) { return IsSpecial(v[0]) || IsSpecial(v[1]) || IsSpecial(v[2]); }

}  // namespace

bool TRigidMotion::Fits(const T4x4Matrix& M) {
  return M(0, 3) == 0 && M(1, 3) == 0 && M(2, 3) == 0 && M(3, 3) == 1;
}

TRigidMotion::TRigidMotion(const T4x4Matrix& M) : FM(M) {
  for (int k = 0; k < 3 && FAxis < 0; ++k) {
    bool Apart = true;
    for (int i = 0; i < 3; ++i)
      if (i != k && (M(i, k) != 0 || M(k, i) != 0)) Apart = false;
    if (Apart) FAxis = k;
  }
  FShift = M(3, 0) != 0 || M(3, 1) != 0 || M(3, 2) != 0;
  FKeepsAxis = FAxis >= 0 && M(FAxis, FAxis) == 1 && M(3, FAxis) == 0;
}

// Every coordinate is read before any is written, straight from the vertex: a copy of the
// vertex would be read back from a store the processor cannot forward, at a stall per value.
void TRigidMotion::ApplyFull(std::vector<TVector>& Vertices) const {
  for (TVector& V : Vertices) {
    const TAbstractVector& v = V.FData;
    const TReal x = Full(v, 0), y = Full(v, 1), z = Full(v, 2);
    V.FData = {x, y, z};
  }
}

// The two other coordinates are I and J, in ascending order as the full sum takes them. Adding
// a zero translation, like multiplying by a diagonal 1, is harmless: it cannot change a real.
template <int K, bool Shift, bool KeepK>
bool TRigidMotion::ApplyAbout(std::vector<TVector>& Vertices) const {
  constexpr int I = K == 0 ? 1 : 0;
  constexpr int J = K == 2 ? 1 : 2;
  const TReal Mii = FM(I, I), Mji = FM(J, I), Mij = FM(I, J), Mjj = FM(J, J), Mkk = FM(K, K);
  bool Ordinary = true;
  for (TVector& V : Vertices) {
    const TAbstractVector& v = V.FData;
    if (HasSpecial(v)) {
      const TReal x = Full(v, 0), y = Full(v, 1), z = Full(v, 2);
      V.FData = {x, y, z};
      Ordinary = false;
      continue;
    }
    const TReal a = v[I], b = v[J];
    TReal x = a * Mii + b * Mji;
    TReal y = a * Mij + b * Mjj;
    if constexpr (Shift) {
      x = x + FM(3, I);
      y = y + FM(3, J);
    }
    if (x == 0) x = Full(v, I);
    if (y == 0) y = Full(v, J);
    if constexpr (KeepK) {
      if (v[K] == 0) V.FData[K] = Full(v, K);
    } else {
      TReal z = v[K] * Mkk;
      if constexpr (Shift) z = z + FM(3, K);
      if (z == 0) z = Full(v, K);
      V.FData[K] = z;
    }
    V.FData[I] = x;
    V.FData[J] = y;
  }
  return Ordinary;
}

bool TRigidMotion::Apply(std::vector<TVector>& Vertices) const {
  using TKernel = bool (TRigidMotion::*)(std::vector<TVector>&) const;
  static constexpr TKernel Kernels[3][2][2] = {
      {{&TRigidMotion::ApplyAbout<0, false, false>, &TRigidMotion::ApplyAbout<0, false, true>},
       {&TRigidMotion::ApplyAbout<0, true, false>, &TRigidMotion::ApplyAbout<0, true, true>}},
      {{&TRigidMotion::ApplyAbout<1, false, false>, &TRigidMotion::ApplyAbout<1, false, true>},
       {&TRigidMotion::ApplyAbout<1, true, false>, &TRigidMotion::ApplyAbout<1, true, true>}},
      {{&TRigidMotion::ApplyAbout<2, false, false>, &TRigidMotion::ApplyAbout<2, false, true>},
       {&TRigidMotion::ApplyAbout<2, true, false>, &TRigidMotion::ApplyAbout<2, true, true>}}};
  if (FAxis < 0) {
    ApplyFull(Vertices);
    return true;
  }
  return (this->*Kernels[FAxis][FShift][FKeepsAxis])(Vertices);
}
