#include "analysis/uPositions.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

namespace {

std::vector<TPerm> TurnPerms(const TPuzzleModel& Model, bool RotationsOnly) {
  std::vector<TPerm> Perms;
  for (const TBasicTurn& T : Model.Turns)
    if (T.Rotation || !RotationsOnly) Perms.push_back(T.Perm);
  return Perms;
}

// The orbit of every point under the permutations, as the smallest point of the orbit.
std::vector<int32_t> OrbitIds(size_t Degree, const std::vector<TPerm>& Perms) {
  std::vector<int32_t> Parent(Degree);
  std::iota(Parent.begin(), Parent.end(), 0);
  auto Find = [&](int32_t x) {
    while (Parent[x] != x) x = Parent[x] = Parent[Parent[x]];
    return x;
  };
  for (const TPerm& P : Perms)
    for (size_t i = 0; i < Degree; ++i) {
      const int32_t a = Find(static_cast<int32_t>(i)), b = Find(P[i]);
      if (a != b) Parent[std::max(a, b)] = std::min(a, b);
    }
  std::vector<int32_t> Ids(Degree);
  for (size_t i = 0; i < Degree; ++i) Ids[i] = Find(static_cast<int32_t>(i));
  return Ids;
}

mpz_class Factorial(size_t n) {
  mpz_class F;
  mpz_fac_ui(F.get_mpz_t(), n);
  return F;
}

// Vectors over the field of two elements as bit masks; the rank of a set of them.
int Rank(std::vector<uint64_t> Rows) {
  int R = 0;
  for (int Bit = 0; Bit < 64; ++Bit) {
    const uint64_t Mask = uint64_t{1} << Bit;
    auto Pivot = std::find_if(Rows.begin() + R, Rows.end(), [&](uint64_t V) { return V & Mask; });
    if (Pivot == Rows.end()) continue;
    std::iter_swap(Rows.begin() + R, Pivot);
    for (size_t i = 0; i < Rows.size(); ++i)
      if (static_cast<int>(i) != R && (Rows[i] & Mask)) Rows[i] ^= Rows[R];
    ++R;
  }
  return R;
}

struct TLookAlike {
  bool Any = false;
  // Every look-alike piece has one sticker and no piece shows a colour twice.
  bool OneStickerOnly = true;
  // The stickers of the look-alike pieces.
  std::vector<bool> Cell;
};

// The places the ordered pair (a, b) reaches under the permutations, as a * Degree + b.
std::set<size_t> PairOrbit(size_t Degree, const std::vector<TPerm>& Perms, int32_t a, int32_t b) {
  std::set<size_t> Seen = {static_cast<size_t>(a) * Degree + static_cast<size_t>(b)};
  std::vector<size_t> Queue(Seen.begin(), Seen.end());
  for (size_t i = 0; i < Queue.size(); ++i)
    for (const TPerm& P : Perms) {
      const size_t Next = P[Queue[i] / Degree] * Degree + P[Queue[i] % Degree];
      if (Seen.insert(Next).second) Queue.push_back(Next);
    }
  return Seen;
}

// Pieces of several stickers that look alike may still never take each other's place with the
// same colours outward (the two wings of an edge of a big cube are mirror images): whether some
// element carries A's first two stickers onto B's stickers of their colours.
bool Interchangeable(const TPuzzleModel& Model, const std::vector<TPerm>& Perms, int32_t A, int32_t B) {
  const std::vector<int32_t>& PA = Model.Pieces[A];
  const std::vector<int32_t>& PB = Model.Pieces[B];
  auto OfColour = [&](TColor C) {
    return *std::find_if(PB.begin(), PB.end(), [&](int32_t s) { return Model.Colors[s] == C; });
  };
  const size_t n = Model.Degree();
  const std::set<size_t> Orbit = PairOrbit(n, Perms, PA[0], PA[1]);
  return Orbit.count(static_cast<size_t>(OfColour(Model.Colors[PA[0]])) * n +
                     static_cast<size_t>(OfColour(Model.Colors[PA[1]]))) > 0;
}

TLookAlike FindLookAlikes(const TPuzzleModel& Model, const std::vector<TPerm>& Perms) {
  const std::vector<int32_t> Orbit = OrbitIds(Model.Degree(), Perms);
  TLookAlike L;
  L.Cell.assign(Model.Degree(), false);
  std::map<std::vector<int64_t>, std::vector<int32_t>> BySignature;
  for (size_t p = 0; p < Model.Pieces.size(); ++p) {
    std::vector<int64_t> Colors, Orbits;
    for (int32_t s : Model.Pieces[p]) {
      Colors.push_back(Model.Colors[s]);
      Orbits.push_back(Orbit[s]);
    }
    std::sort(Colors.begin(), Colors.end());
    std::sort(Orbits.begin(), Orbits.end());
    if (std::adjacent_find(Colors.begin(), Colors.end()) != Colors.end()) L.OneStickerOnly = false;
    std::vector<int64_t> Signature = Colors;
    Signature.push_back(-1);
    Signature.insert(Signature.end(), Orbits.begin(), Orbits.end());
    BySignature[Signature].push_back(static_cast<int32_t>(p));
  }
  for (const auto& [Signature, Pieces] : BySignature) {
    if (Pieces.size() < 2) continue;
    if (Model.Pieces[Pieces[0]].size() == 1) {
      L.Any = true;
      for (int32_t p : Pieces) L.Cell[Model.Pieces[p][0]] = true;
      continue;
    }
    if (!L.OneStickerOnly) continue;  // repeated colours: counted apart anyway
    for (size_t i = 0; i < Pieces.size(); ++i)
      for (size_t j = i + 1; j < Pieces.size(); ++j)
        if (Interchangeable(Model, Perms, Pieces[i], Pieces[j])) {
          L.Any = true;
          L.OneStickerOnly = false;
        }
  }
  return L;
}

// The order of the colour-keeping elements of the group, when the look-alike pieces have one
// sticker each. Those elements fix every other sticker, so they lie in H, the group's stabiliser
// of all other stickers, which a chain with those stickers first in its base holds as its last
// levels. When H holds every even permutation of each of its orbits, an element of H is any
// permutation of the orbits whose parities lie in the space V the generators' parities span; a
// colour-keeping one permutes each cell (an orbit's stickers of one colour) and is in H exactly
// when the parities of its cells, summed per orbit, lie in V. Zero when H is of another kind.
mpz_class ColourKeepingOrder(const TPuzzleModel& Model, const std::vector<bool>& Cell) {
  const size_t n = Model.Degree();
  std::vector<int32_t> Base;
  for (size_t i = 0; i < n; ++i)
    if (!Cell[i]) Base.push_back(static_cast<int32_t>(i));
  const size_t First = Base.size();
  for (size_t i = 0; i < n; ++i)
    if (Cell[i]) Base.push_back(static_cast<int32_t>(i));
  const TStabChain Chain = WholeGroupChain(Model, Base);
  const auto& Levels = Chain.Levels();
  mpz_class HOrder = 1;
  for (size_t i = First; i < Levels.size(); ++i) HOrder *= static_cast<unsigned long>(Levels[i].Orbit.size());
  if (First >= Levels.size() || HOrder == 1) return 1;
  const std::vector<TPerm> HGens = Chain.LevelGenerators(First);
  const std::vector<int32_t> HOrbit = OrbitIds(n, HGens);
  // Orbits of H among the cell stickers, numbered; each must be a bit of a mask.
  std::map<int32_t, int> OrbitNo;
  std::map<int32_t, size_t> OrbitSize;
  for (size_t i = 0; i < n; ++i)
    if (Cell[i]) ++OrbitSize[HOrbit[i]];
  for (const auto& [Id, Size] : OrbitSize)
    if (Size >= 2) OrbitNo.emplace(Id, static_cast<int>(OrbitNo.size()));
  if (OrbitNo.size() > 64) return 0;
  std::vector<uint64_t> V;
  for (const TPerm& G : HGens) {
    uint64_t Signs = 0;
    std::vector<bool> Seen(n, false);
    for (size_t i = 0; i < n; ++i) {
      if (Seen[i] || !Cell[i]) continue;
      size_t Length = 0;
      for (size_t j = i; !Seen[j]; j = G[j]) {
        Seen[j] = true;
        ++Length;
      }
      if (Length % 2 == 0) Signs ^= uint64_t{1} << OrbitNo.at(HOrbit[i]);
    }
    V.push_back(Signs);
  }
  const int DimV = Rank(V);
  mpz_class Expected = mpz_class(1) << DimV;
  for (const auto& [Id, Size] : OrbitSize)
    if (Size >= 2) Expected *= Factorial(Size) / 2;
  if (Expected != HOrder) return 0;
  // Cells: an orbit's stickers of one colour.
  std::map<std::pair<int32_t, TColor>, size_t> CellSize;
  for (size_t i = 0; i < n; ++i)
    if (Cell[i]) ++CellSize[{HOrbit[i], Model.Colors[i]}];
  mpz_class Order = 1;
  std::vector<uint64_t> Image;  // L: each cell of two or more stickers onto its orbit's bit
  for (const auto& [Key, Size] : CellSize) {
    if (Size < 2) continue;
    Order *= Factorial(Size) / 2;
    Image.push_back(uint64_t{1} << OrbitNo.at(Key.first));
  }
  const int Cells = static_cast<int>(Image.size());
  const int RankL = Rank(Image);
  std::vector<uint64_t> Sum = V;
  Sum.insert(Sum.end(), Image.begin(), Image.end());
  const int DimMeet = DimV + RankL - Rank(Sum);
  // The parity vectors of the cells whose sums lie in V: the kernel of L times V within L's image.
  Order <<= (Cells - RankL) + DimMeet;
  return Order;
}

}  // namespace

TStabChain WholeGroupChain(const TPuzzleModel& Model, const std::vector<int32_t>& PreferredBase,
                           TBuildMeter* Meter) {
  return TStabChain(Model.Degree(), TurnPerms(Model, false), kChainSeed, PreferredBase, Meter);
}

TStabChain RotationChain(const TPuzzleModel& Model) {
  return TStabChain(Model.Degree(), TurnPerms(Model, true), kChainSeed);
}

TPositionCount CountPositions(const TPuzzleModel& Model) {
  TPositionCount C;
  C.GroupOrder = WholeGroupChain(Model).Order();
  C.RotationOrder = RotationChain(Model).Order();
  C.Positions = C.GroupOrder / C.RotationOrder;
  const TLookAlike L = FindLookAlikes(Model, TurnPerms(Model, false));
  if (!L.Any && L.OneStickerOnly) return C;
  const mpz_class Keeping = L.OneStickerOnly ? ColourKeepingOrder(Model, L.Cell) : mpz_class(0);
  if (Keeping == 0) {
    C.LookAlikeApart = true;
    return C;
  }
  C.Positions = C.GroupOrder / Keeping / C.RotationOrder;
  return C;
}

std::string PositionsText(const TPositionCount& Count) {
  std::string Text = Count.Positions.get_str();
  if (Count.LookAlikeApart) Text += " (pieces that look alike counted apart)";
  return Text;
}
