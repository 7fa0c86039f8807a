// TStabChain: a base and strong generating set of a permutation group, built by the randomised
// Schreier–Sims algorithm: random elements of the group (product replacement) are sifted through
// the chain built so far, and each one that does not sift to the identity extends it. The chain is
// complete once a long run of random elements all sift through; with a run of 64 the chance of a
// chain that misses part of the group is below 2^-64, and the generator is seeded so the same
// generators always give the same chain. The order is then exact: the product of the orbit
// lengths, as a big integer.
// Each level keeps, for every point of its orbit, a transversal element sending the level's base
// point there, so random elements can be drawn uniformly and membership can be tested.
// Those transversals are most of what a chain holds; a meter given to the constructor counts them
// and may stop the building (it raises).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <gmpxx.h>

#include "analysis/uPerm.h"

class TBuildMeter;

class TStabChain {
 public:
  struct TLevel {
    int32_t Base = 0;
    // The level's generators as numbers of the chain's strong generators (StrongGenerator): a
    // generator found deep in the chain belongs to every level above it, and the big cubes have
    // thousands of levels, so each is kept once.
    std::vector<int32_t> Generators;
    std::vector<int32_t> Orbit;
    // By point: the position in Orbit and Transversal, -1 outside the orbit.
    std::vector<int32_t> OrbitIndex;
    // Transversal[k] sends Base to Orbit[k] and fixes the base points of the levels above.
    std::vector<TPerm> Transversal;
    std::vector<TPerm> TransversalInv;
  };

  TStabChain() = default;
  // Base points are taken in the order of PreferredBase where it names a point the new level's
  // element moves, else the smallest such point. A PreferredBase of every point is the base, in
  // that order, so each stabiliser of a prefix of it is a level's group. Meter, when given, must
  // outlive the constructor only.
  TStabChain(size_t Degree, const std::vector<TPerm>& Generators, uint32_t Seed,
             const std::vector<int32_t>& PreferredBase = {}, TBuildMeter* Meter = nullptr);

  size_t Degree() const { return FDegree; }
  const std::vector<TLevel>& Levels() const { return FLevels; }
  const TPerm& StrongGenerator(int32_t No) const { return FStrong[No]; }
  // The generators of a level's group.
  std::vector<TPerm> LevelGenerators(size_t Level) const;
  mpz_class Order() const;
  bool Contains(const TPerm& P) const;
  // An element drawn uniformly from the group.
  TPerm RandomElement(std::mt19937& Rng) const;
  // What is left of P after sifting it through the chain: the identity for members.
  TPerm Sift(TPerm P) const;

 private:
  // Sifts P; returns the level where it stopped (Levels().size() when it went through all).
  size_t SiftFrom(TPerm& P) const;
  void AddGenerator(size_t Level, const TPerm& P);
  void NewLevel(int32_t Base);
  void ExtendOrbit(TLevel& L, size_t From);
  void AddPoint(TLevel& L, int32_t Point, TPerm Transversal);
  int32_t ChooseBase(const TPerm& P) const;

  size_t FDegree = 0;
  std::vector<TLevel> FLevels;
  std::vector<TPerm> FStrong;
  std::vector<int32_t> FPreferred;
  // While the constructor runs.
  TBuildMeter* FMeter = nullptr;
};
