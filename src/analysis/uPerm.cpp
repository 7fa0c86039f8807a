/*
 * Permutations are composed, inverted and measured as plain arrays. Order and parity both come
 * from one walk over the cycles, and powers use the order to shrink the exponent before composing
 * step by step. Entries are followed as indices, so each must be below the array's size.
 */
#include "analysis/uPerm.h"

#include <numeric>

TPerm IdentityPerm(size_t Degree) {
  TPerm P(Degree);
  for (size_t i = 0; i < Degree; ++i) P[i] = static_cast<uint16_t>(i);
  return P;
}

TPerm Compose(const TPerm& First, const TPerm& Then) {
  TPerm R(First.size());
  for (size_t i = 0; i < First.size(); ++i) R[i] = Then[First[i]];
  return R;
}

TPerm Inverse(const TPerm& P) {
  TPerm R(P.size());
  for (size_t i = 0; i < P.size(); ++i) R[P[i]] = static_cast<uint16_t>(i);
  return R;
}

bool IsIdentity(const TPerm& P) {
  for (size_t i = 0; i < P.size(); ++i)
    if (P[i] != i) return false;
  return true;
}

namespace {

template <class TVisit>
void ForEachCycle(const TPerm& P, TVisit Visit) {
  std::vector<bool> Seen(P.size(), false);
  for (size_t i = 0; i < P.size(); ++i) {
    if (Seen[i]) continue;
    int64_t Length = 0;
    for (size_t j = i; !Seen[j]; j = P[j]) {
      Seen[j] = true;
      ++Length;
    }
    Visit(Length);
  }
}

}  // namespace

int64_t PermOrder(const TPerm& P) {
  int64_t Order = 1;
  ForEachCycle(P, [&](int64_t Length) { Order = std::lcm(Order, Length); });
  return Order;
}

TPerm PermPower(const TPerm& P, int64_t k) {
  const int64_t n = PermOrder(P);
  // P^n is the identity, so only k modulo n matters: with n = 4, k = -1 becomes 3.
  k = ((k % n) + n) % n;
  TPerm R = IdentityPerm(P.size());
  for (int64_t i = 0; i < k; ++i) R = Compose(R, P);
  return R;
}

bool IsOdd(const TPerm& P) {
  bool Odd = false;
  // A cycle of even length is an odd number of swaps (length 4 takes 3), so it flips the parity.
  ForEachCycle(P, [&](int64_t Length) { Odd ^= (Length % 2 == 0); });
  return Odd;
}

size_t TPermHash::operator()(const TPerm& P) const {
  uint64_t H = 14695981039346656037ull;
  for (uint16_t V : P) {
    H ^= V;
    H *= 1099511628211ull;
  }
  return static_cast<size_t>(H);
}
