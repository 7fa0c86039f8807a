// Permutations of the sticker places of a puzzle, as plain index arrays: P[i] is where point i
// goes. Composition reads in the order turns are made: Compose(A, B) is A first, then B. Places
// are few (a 7x7x7 has 294), so 16-bit entries keep the tables of the group algorithms small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using TPerm = std::vector<uint16_t>;

TPerm IdentityPerm(size_t Degree);
// First, then Then: the result sends i to Then[First[i]].
TPerm Compose(const TPerm& First, const TPerm& Then);
TPerm Inverse(const TPerm& P);
bool IsIdentity(const TPerm& P);
// The smallest k > 0 with P^k the identity (the lcm of the cycle lengths).
int64_t PermOrder(const TPerm& P);
// P applied k times (k may be negative).
TPerm PermPower(const TPerm& P, int64_t k);
// Whether P is odd, as a product of transpositions.
bool IsOdd(const TPerm& P);
// A hash for tables of permutations.
struct TPermHash {
  size_t operator()(const TPerm& P) const;
};
