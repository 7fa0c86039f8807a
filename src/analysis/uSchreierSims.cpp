#include "analysis/uSchreierSims.h"

#include <algorithm>
#include <cassert>

#include "analysis/uBuildBudget.h"

namespace {

// Consecutive random elements that must sift through before the chain counts as complete.
constexpr int kSiftRun = 64;
// Product replacement: at least so many slots of random elements (and one per generator, so
// that every generator takes part: the big cubes have dozens), and the steps per slot that mix
// them before use.
constexpr size_t kSlots = 10;
constexpr size_t kWarmUpPerSlot = 6;

class TProductReplacement {
 public:
  TProductReplacement(const std::vector<TPerm>& Generators, size_t Degree, std::mt19937& Rng)
      : FRng(Rng), FAcc(IdentityPerm(Degree)) {
    const size_t Slots = std::max(kSlots, Generators.size());
    for (size_t i = 0; i < Slots; ++i)
      FSlots.push_back(Generators.empty() ? IdentityPerm(Degree) : Generators[i % Generators.size()]);
    for (size_t i = 0; i < kWarmUpPerSlot * Slots; ++i) Next();
  }

  const TPerm& Next() {
    std::uniform_int_distribution<size_t> Pick(0, FSlots.size() - 1);
    const size_t i = Pick(FRng);
    size_t j = Pick(FRng);
    while (j == i) j = Pick(FRng);
    FSlots[i] = FRng() % 2 ? Compose(FSlots[i], FSlots[j]) : Compose(FSlots[i], Inverse(FSlots[j]));
    FAcc = Compose(FAcc, FSlots[i]);
    return FAcc;
  }

 private:
  std::mt19937& FRng;
  std::vector<TPerm> FSlots;
  TPerm FAcc;
};

}  // namespace

TStabChain::TStabChain(size_t Degree, const std::vector<TPerm>& Generators, uint32_t Seed,
                       const std::vector<int32_t>& PreferredBase, TBuildMeter* Meter)
    : FDegree(Degree), FPreferred(PreferredBase), FMeter(Meter) {
  std::vector<TPerm> Gens;
  for (const TPerm& G : Generators)
    if (!IsIdentity(G)) Gens.push_back(G);
  // A preferred base naming every point is the base itself, in that order: a level for each
  // point, most of them with no other point in their orbit.
  if (PreferredBase.size() == Degree)
    for (int32_t Point : PreferredBase) NewLevel(Point);
  if (Gens.empty()) {
    FMeter = nullptr;
    return;
  }
  // Every generator goes in first, so the chain holds the group's own turns at its top level.
  for (const TPerm& G : Gens) {
    TPerm P = G;
    const size_t Level = SiftFrom(P);
    if (!IsIdentity(P)) AddGenerator(Level, P);
  }
  std::mt19937 Rng(Seed);
  TProductReplacement Random(Gens, Degree, Rng);
  for (int Run = 0; Run < kSiftRun;) {
    if (FMeter) FMeter->Check();
    TPerm P = Random.Next();
    const size_t Level = SiftFrom(P);
    if (IsIdentity(P)) {
      ++Run;
      continue;
    }
    Run = 0;
    AddGenerator(Level, P);
  }
  FMeter = nullptr;
}

int32_t TStabChain::ChooseBase(const TPerm& P) const {
  for (int32_t Point : FPreferred)
    if (P[Point] != Point) return Point;
  for (size_t i = 0; i < P.size(); ++i)
    if (P[i] != i) return static_cast<int32_t>(i);
  assert(false && "the identity needs no base point");
  return 0;
}

size_t TStabChain::SiftFrom(TPerm& P) const {
  for (size_t i = 0; i < FLevels.size(); ++i) {
    const TLevel& L = FLevels[i];
    if (L.Orbit.size() == 1) {
      if (P[L.Base] != L.Base) return i;
      continue;
    }
    const int32_t k = L.OrbitIndex[P[L.Base]];
    if (k < 0) return i;
    // P, then the inverse of the transversal element, fixes the base point.
    const TPerm& UInv = L.TransversalInv[k];
    for (size_t j = 0; j < P.size(); ++j) P[j] = UInv[P[j]];
  }
  return FLevels.size();
}

void TStabChain::NewLevel(int32_t Base) {
  if (FMeter) FMeter->Add(sizeof(TLevel) + FDegree * sizeof(int32_t) + 2 * PermBytes(FDegree));
  TLevel L;
  L.Base = Base;
  L.OrbitIndex.assign(FDegree, -1);
  L.OrbitIndex[L.Base] = 0;
  L.Orbit.push_back(L.Base);
  L.Transversal.push_back(IdentityPerm(FDegree));
  L.TransversalInv.push_back(IdentityPerm(FDegree));
  FLevels.push_back(std::move(L));
}

void TStabChain::AddGenerator(size_t Level, const TPerm& P) {
  if (Level == FLevels.size()) NewLevel(ChooseBase(P));
  // P fixes the base points of every level above Level, so it belongs to all their stabilisers.
  const auto No = static_cast<int32_t>(FStrong.size());
  if (FMeter) FMeter->Add(PermBytes(FDegree) + (Level + 1) * sizeof(int32_t));
  FStrong.push_back(P);
  for (size_t i = 0; i <= Level; ++i) {
    TLevel& L = FLevels[i];
    L.Generators.push_back(No);
    ExtendOrbit(L, 0);
  }
}

std::vector<TPerm> TStabChain::LevelGenerators(size_t Level) const {
  std::vector<TPerm> Result;
  for (const int32_t No : FLevels[Level].Generators) Result.push_back(FStrong[No]);
  return Result;
}

void TStabChain::AddPoint(TLevel& L, int32_t Point, TPerm Transversal) {
  if (FMeter) {
    FMeter->Add(2 * PermBytes(FDegree) + 2 * sizeof(int32_t));
    FMeter->Check();
  }
  L.OrbitIndex[Point] = static_cast<int32_t>(L.Orbit.size());
  L.Orbit.push_back(Point);
  L.TransversalInv.push_back(Inverse(Transversal));
  L.Transversal.push_back(std::move(Transversal));
}

void TStabChain::ExtendOrbit(TLevel& L, size_t From) {
  // The newest generator meets every known point; every new point meets every generator.
  const size_t Known = L.Orbit.size();
  const TPerm& Newest = FStrong[L.Generators.back()];
  for (size_t k = From; k < Known; ++k) {
    const int32_t y = Newest[L.Orbit[k]];
    if (L.OrbitIndex[y] < 0) AddPoint(L, y, Compose(L.Transversal[k], Newest));
  }
  for (size_t k = Known; k < L.Orbit.size(); ++k) {
    for (const int32_t No : L.Generators) {
      const TPerm& G = FStrong[No];
      const int32_t y = G[L.Orbit[k]];
      if (L.OrbitIndex[y] < 0) AddPoint(L, y, Compose(L.Transversal[k], G));
    }
  }
}

mpz_class TStabChain::Order() const {
  mpz_class N = 1;
  for (const TLevel& L : FLevels) N *= static_cast<unsigned long>(L.Orbit.size());
  return N;
}

TPerm TStabChain::Sift(TPerm P) const {
  SiftFrom(P);
  return P;
}

bool TStabChain::Contains(const TPerm& P) const { return IsIdentity(Sift(P)); }

TPerm TStabChain::RandomElement(std::mt19937& Rng) const {
  // Every element is, in one way only, the transversal element of the last level, then that of
  // the level above, ... then that of level 0; uniform choices at each level give a uniform element.
  TPerm Acc = IdentityPerm(FDegree);
  for (size_t i = FLevels.size(); i-- > 0;) {
    const TLevel& L = FLevels[i];
    std::uniform_int_distribution<size_t> Pick(0, L.Transversal.size() - 1);
    Acc = Compose(Acc, L.Transversal[Pick(Rng)]);
  }
  return Acc;
}
