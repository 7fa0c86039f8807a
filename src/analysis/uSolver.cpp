#include "analysis/uSolver.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "analysis/uPositions.h"

namespace {

// The first word limit, and how far it grows while the table still has gaps.
constexpr size_t kFirstLimit = 24;
constexpr size_t kLimitStep = 8;
// The breadth-first words sifted first, and the short words kept for polishing: at most so many,
// and at most so many permutation entries in all.
constexpr size_t kMaxWords = 20000;
constexpr size_t kWordCells = 2000000;
constexpr size_t kMaxShortWords = 60000;
constexpr size_t kShortCells = 6000000;
// Rounds of products after the table is full, and products per round.
constexpr int kRounds = 8;
constexpr size_t kProductsPerRound = 60000;
// The longest stretch of a solution the polishing looks up.
constexpr size_t kWindow = 14;
constexpr size_t kMaxRotations = 1000;
// The solutions through different rotations polished in full, the shortest first.
constexpr size_t kPolished = 4;
// Positions the optimal search may visit before the table's solution is taken instead.
constexpr uint64_t kOptimalBudget = 3000000;
// A state this many moves (or fewer) before a short word is solved by search, not by the table.
constexpr size_t kNearFront = 2;
// Commutators of words up to this long seed the deep levels, so many of them.
constexpr size_t kCommutatorWord = 3;
constexpr size_t kCommutators = 30000;
// A hash table's node and bucket beside the key and value it holds.
constexpr size_t kNodeBytes = 48;

int64_t MoveKey(const TAnalysisMove& M) { return static_cast<int64_t>(M.Turn) * 4096 + M.Amount + 2048; }

// Moves on one axis commute: a word visits them in turn order only.
bool Canonical(const TPuzzleModel& Model, const TMoveList& Word, const TAnalysisMove& Next) {
  if (Word.empty()) return true;
  const TAnalysisMove& Last = Word.back();
  if (Model.Turns[Last.Turn].AxisNo != Model.Turns[Next.Turn].AxisNo) return true;
  return Next.Turn > Last.Turn;
}

}  // namespace

TSolver::TSolver(const TPuzzleModel& Model, TBuildMeter* Meter) : FModel(Model) {
  TBuildMeter Default;
  TBuildMeter& M = Meter ? *Meter : Default;
  FBudget = M.Budget();
  const size_t Before = M.Bytes();
  FMoves = AllLayerMoves(FModel);
  std::vector<TPerm> Generators;
  for (const TBasicTurn& T : FModel.Turns)
    if (!T.Rotation) Generators.push_back(T.Perm);
  for (size_t t = 0; t < FModel.Turns.size(); ++t) {
    const int32_t Order = FModel.Turns[t].Order;
    for (int32_t k = -Order / 2; k <= Order / 2; ++k)
      if (k != 0) FMovePerms[MoveKey({static_cast<int32_t>(t), k})] = MovePerm(FModel, {static_cast<int32_t>(t), k});
  }
  FChain = TStabChain(FModel.Degree(), Generators, kChainSeed, {}, &M);
  for (const TStabChain::TLevel& L : FChain.Levels()) {
    M.Add(L.Orbit.size() * sizeof(TEntry) + 2 * PermBytes(FModel.Degree()));
    std::vector<TEntry> Row(L.Orbit.size());
    Row[0] = {true, IdentityPerm(FModel.Degree()), IdentityPerm(FModel.Degree()), {}};
    FTable.push_back(std::move(Row));
    FGaps.push_back(L.Orbit.size() - 1);
  }
  FOptimal = TOptimalSolver::Create(FModel, FChain.Order(), M);
  FHeldBytes = M.Bytes() - Before;
  if (!FOptimal) BuildTable(M);
}

void TSolver::EnsureTable() const {
  if (FBuilt) return;
  if (FBuildFailure) std::rethrow_exception(FBuildFailure);
  TBuildMeter Meter(FBudget);
  Meter.Add(FHeldBytes);
  const_cast<TSolver*>(this)->BuildTable(Meter);
}

void TSolver::BuildTable(TBuildMeter& Meter) {
  FMeter = &Meter;
  try {
    // A full table holds about what the chain does, a word beside each permutation: a chain
    // that shows the table cannot fit says so before the long filling starts.
    size_t Entries = 0;
    for (const auto& Row : FTable) Entries += Row.size() - 1;
    Meter.Expect(Entries * (2 * PermBytes(FModel.Degree()) + WordBytes(kFirstLimit)));
    Fill();
    BuildShortWords();
    BuildRotations();
  } catch (...) {
    FMeter = nullptr;
    FBuildFailure = std::current_exception();
    throw;
  }
  FMeter = nullptr;
  FBuilt = true;
}

void TSolver::SetEntry(TEntry& Target, TEntry Entry) {
  auto Bytes = [this](const TEntry& E) {
    return E.Known ? 2 * PermBytes(FModel.Degree()) + WordBytes(E.Word.size()) : size_t{0};
  };
  FMeter->Release(Bytes(Target));
  Target = std::move(Entry);
  FMeter->Add(Bytes(Target));
}

const TPerm& TSolver::PermOf(const TAnalysisMove& Move) const { return FMovePerms.at(MoveKey(Move)); }

void TSolver::Keep(size_t Level, TMoveList Word, TPerm Perm) {
  const TStabChain::TLevel& L = FChain.Levels()[Level];
  TEntry& E = FTable[Level][L.OrbitIndex[Perm[L.Base]]];
  if (!E.Known) --FGaps[Level];
  TPerm Inv = Inverse(Perm);
  SetEntry(E, {true, std::move(Perm), std::move(Inv), std::move(Word)});
  // The inverse word sends the base point to another orbit point: an entry there too.
  TEntry& F = FTable[Level][L.OrbitIndex[E.Inv[L.Base]]];
  if (!F.Known) --FGaps[Level];
  if (!F.Known || F.Word.size() > E.Word.size()) SetEntry(F, {true, E.Inv, E.Perm, InvertWord(E.Word)});
}

void TSolver::Sift(TMoveList Word, TPerm Perm, size_t Start) {
  const auto& Levels = FChain.Levels();
  for (size_t j = Start; j < Levels.size(); ++j) {
    FMeter->Check();
    ++FSteps;
    if (IsIdentity(Perm)) return;
    const TStabChain::TLevel& L = Levels[j];
    const int32_t k = L.OrbitIndex[Perm[L.Base]];
    if (k < 0) return;  // not in the group: cannot happen for words of layer moves
    TEntry& E = FTable[j][k];
    // A gap takes any word, however long: the limit only stops long words sifting on.
    if (!E.Known) {
      Keep(j, std::move(Word), std::move(Perm));
      return;
    }
    // Past the limit a word sifts on only when gaps outlasted the products and a deeper level
    // still has one.
    if (Word.size() > FLimit && !(FDeep && GapBelow(j))) return;
    if (Word.size() < E.Word.size()) {
      // The shorter word takes the entry; the longer one sifts on in its place.
      TMoveList Shorter = Word;
      TPerm ShorterPerm = Perm;
      Word = E.Word;
      Perm = E.Perm;
      Keep(j, std::move(Shorter), std::move(ShorterPerm));
    }
    TMoveList Next = Word;
    const TMoveList Back = InvertWord(E.Word);
    Next.insert(Next.end(), Back.begin(), Back.end());
    Word = ReduceWord(FModel, Next);
    Perm = Compose(Perm, E.Inv);
  }
}

bool TSolver::TableFull() const { return !GapBelow(0) && (FGaps.empty() || FGaps[0] == 0); }

bool TSolver::GapBelow(size_t Level) const {
  for (size_t j = Level + 1; j < FGaps.size(); ++j)
    if (FGaps[j] > 0) return true;
  return false;
}

size_t TSolver::TotalLength() const {
  size_t Total = 0;
  for (const auto& Row : FTable)
    for (const TEntry& E : Row) Total += E.Word.size();
  return Total;
}

void TSolver::Fill() {
  FLimit = kFirstLimit;
  const auto Start = std::chrono::steady_clock::now();
  size_t SeedBytes = 0;
  // Every short word, breadth first, as far as the cells allow.
  const size_t MaxWords = std::min(kMaxWords, kWordCells / std::max<size_t>(1, FModel.Degree()));
  std::vector<std::pair<TMoveList, TPerm>> Frontier = {{{}, IdentityPerm(FModel.Degree())}};
  std::vector<std::pair<TMoveList, TPerm>> Seeds;
  while (!Frontier.empty() && Seeds.size() < MaxWords) {
    std::vector<std::pair<TMoveList, TPerm>> Next;
    for (const auto& [Word, Perm] : Frontier) {
      for (const TAnalysisMove& M : FMoves) {
        if (!Canonical(FModel, Word, M) || Seeds.size() + Next.size() >= MaxWords) continue;
        TMoveList W = Word;
        W.push_back(M);
        TPerm P = Compose(Perm, PermOf(M));
        Sift(W, P, 0);
        // Held twice: among the seeds and in the frontier.
        SeedBytes += 2 * (PermBytes(P.size()) + WordBytes(W.size()));
        FMeter->Add(2 * (PermBytes(P.size()) + WordBytes(W.size())));
        Next.push_back({std::move(W), std::move(P)});
      }
    }
    Seeds.insert(Seeds.end(), Next.begin(), Next.end());
    Frontier = std::move(Next);
  }
  // The rounds of products below sift at least two rounds of words through half the levels on
  // average, each level at least what a level of a breadth-first word cost (their words are
  // longer): a build that plainly cannot end within its time says so now, not at its end.
  size_t Entries = 0;
  for (const auto& Row : FTable) Entries += Row.size() - 1;
  const double PerRound = static_cast<double>(std::min(Entries * Entries, kProductsPerRound));
  const double SeedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  if (FSteps > 0)
    FMeter->ExpectMs(static_cast<int64_t>(SeedMs / static_cast<double>(FSteps) * PerRound *
                                          static_cast<double>(FTable.size())));
  // Commutators of short words move few pieces: they give the deep levels, which fix almost
  // everything, their entries.
  std::mt19937 Rng(kChainSeed);
  std::vector<const TMoveList*> Short;
  for (const auto& [Word, Perm] : Seeds)
    if (Word.size() <= kCommutatorWord) Short.push_back(&Word);
  if (!Short.empty()) {
    std::uniform_int_distribution<size_t> Pick(0, Short.size() - 1);
    for (size_t n = 0; n < kCommutators; ++n) {
      FMeter->Check();
      const TMoveList& A = *Short[Pick(Rng)];
      const TMoveList& B = *Short[Pick(Rng)];
      TMoveList W = A;
      W.insert(W.end(), B.begin(), B.end());
      const TMoveList AInv = InvertWord(A), BInv = InvertWord(B);
      W.insert(W.end(), AInv.begin(), AInv.end());
      W.insert(W.end(), BInv.begin(), BInv.end());
      W = ReduceWord(FModel, W);
      Sift(W, WordPerm(FModel, W), 0);
    }
  }
  // Products of the entries kept, until the table is full and stops getting shorter.
  size_t Before = TotalLength();
  int GapRounds = 0;
  for (int FullRounds = 0; FullRounds < kRounds;) {
    std::vector<std::pair<size_t, size_t>> Known;
    for (size_t j = 0; j < FTable.size(); ++j)
      for (size_t k = 1; k < FTable[j].size(); ++k)
        if (FTable[j][k].Known) Known.push_back({j, k});
    if (Known.empty()) break;
    const bool All = Known.size() * Known.size() <= kProductsPerRound;
    const size_t Count = All ? Known.size() * Known.size() : kProductsPerRound;
    std::uniform_int_distribution<size_t> Pick(0, Known.size() - 1);
    for (size_t n = 0; n < Count; ++n) {
      const auto [j1, k1] = All ? Known[n / Known.size()] : Known[Pick(Rng)];
      const auto [j2, k2] = All ? Known[n % Known.size()] : Known[Pick(Rng)];
      const TEntry& A = FTable[j1][k1];
      const TEntry& B = FTable[j2][k2];
      TMoveList W = A.Word;
      W.insert(W.end(), B.Word.begin(), B.Word.end());
      Sift(ReduceWord(FModel, W), Compose(A.Perm, B.Perm), std::min(j1, j2));
    }
    if (!TableFull()) FillGaps();
    FDeep = !TableFull() && ++GapRounds >= 2;
    if (!TableFull()) {
      FLimit += kLimitStep;
      continue;
    }
    const size_t After = TotalLength();
    const bool Slight = ++FullRounds > 1 && After * 100 >= Before * 99;
    Before = After;
    if (Slight) break;
  }
  FMeter->Release(SeedBytes);
}

void TSolver::FillGaps() {
  // An entry of a level times an entry of that level or a deeper one fixes the base points above
  // it; such products reach the points of its orbit that products across the whole table meet
  // only rarely.
  for (size_t j = 0; j < FTable.size(); ++j) {
    for (int Pass = 0; Pass < 3; ++Pass) {
      std::vector<size_t> Known;
      bool Gap = false;
      for (size_t k = 0; k < FTable[j].size(); ++k) {
        if (FTable[j][k].Known && k > 0) Known.push_back(k);
        Gap = Gap || !FTable[j][k].Known;
      }
      if (!Gap) break;
      for (size_t a : Known)
        for (size_t i = j; i < FTable.size(); ++i)
          for (size_t b = 1; b < FTable[i].size(); ++b) {
            if (!FTable[i][b].Known) continue;
            for (bool First : {true, false}) {
              const TEntry& A = First ? FTable[j][a] : FTable[i][b];
              const TEntry& B = First ? FTable[i][b] : FTable[j][a];
              TMoveList W = A.Word;
              W.insert(W.end(), B.Word.begin(), B.Word.end());
              Sift(ReduceWord(FModel, W), Compose(A.Perm, B.Perm), j);
            }
          }
    }
  }
}

void TSolver::BuildShortWords() {
  const size_t Cap = std::min(kMaxShortWords, kShortCells / std::max<size_t>(1, FModel.Degree()));
  FShortWords[IdentityPerm(FModel.Degree())] = {};
  std::vector<std::pair<TMoveList, TPerm>> Frontier = {{{}, IdentityPerm(FModel.Degree())}};
  while (!Frontier.empty() && FShortWords.size() < Cap) {
    std::vector<std::pair<TMoveList, TPerm>> Next;
    for (const auto& [Word, Perm] : Frontier)
      for (const TAnalysisMove& M : FMoves) {
        if (!Canonical(FModel, Word, M) || FShortWords.size() >= Cap) continue;
          TMoveList W = Word;
        W.push_back(M);
        TPerm P = Compose(Perm, PermOf(M));
        FMeter->Check();
        if (!FShortWords.emplace(P, W).second) continue;
        FMeter->Add(PermBytes(P.size()) + WordBytes(W.size()) + kNodeBytes);
        Next.push_back({std::move(W), std::move(P)});
      }
    Frontier = std::move(Next);
  }
}

void TSolver::BuildRotations() {
  TMoveList Makeable, All;
  for (size_t t = 0; t < FModel.Turns.size(); ++t) {
    const TBasicTurn& T = FModel.Turns[t];
    if (!T.Rotation) continue;
    for (int32_t k = 1; k <= T.Order / 2; ++k)
      for (int32_t Sign : {1, -1}) {
        if (Sign < 0 && 2 * k == T.Order) continue;
        All.push_back({static_cast<int32_t>(t), Sign * k});
        if (T.Makeable) Makeable.push_back(All.back());
      }
  }
  std::unordered_map<TPerm, size_t, TPermHash> Seen;
  FRotations.push_back({IdentityPerm(FModel.Degree()), {}, true});
  Seen[FRotations[0].Perm] = 0;
  // Breadth first, the puzzle's own whole turns before the others.
  for (const TMoveList* Moves : {&Makeable, &All})
    for (size_t i = 0; i < FRotations.size() && FRotations.size() < kMaxRotations; ++i) {
      FMeter->Check();
      for (const TAnalysisMove& M : *Moves) {
        TPerm P = Compose(FRotations[i].Perm, PermOf(M));
        if (Seen.count(P)) continue;
        Seen[P] = FRotations.size();
        TMoveList W = FRotations[i].Word;
        W.push_back(M);
        FRotations.push_back({std::move(P), std::move(W), Moves == &Makeable});
      }
    }
}

TMoveList TSolver::SolveInGroup(TPerm State) const {
  TMoveList Moves;
  const auto& Levels = FChain.Levels();
  for (size_t j = 0; j < Levels.size(); ++j) {
    const TEntry& E = FTable[j][Levels[j].OrbitIndex[State[Levels[j].Base]]];
    State = Compose(State, E.Inv);
    const TMoveList Back = InvertWord(E.Word);
    Moves.insert(Moves.end(), Back.begin(), Back.end());
  }
  return Moves;
}

TMoveList TSolver::Polish(TMoveList Moves) const {
  Moves = ReduceWord(FModel, Moves);
  // One walk along the solution; after a replacement it steps back a window, since the moves
  // before the new ones may now shorten with them.
  for (size_t i = 0; i < Moves.size();) {
    TPerm P = IdentityPerm(FModel.Degree());
    bool Replaced = false;
    for (size_t Length = 1; Length <= kWindow && i + Length <= Moves.size(); ++Length) {
      P = Compose(P, PermOf(Moves[i + Length - 1]));
      const auto It = FShortWords.find(P);
      if (It == FShortWords.end() || It->second.size() >= Length) continue;
      TMoveList Out(Moves.begin(), Moves.begin() + static_cast<long>(i));
      Out.insert(Out.end(), It->second.begin(), It->second.end());
      Out.insert(Out.end(), Moves.begin() + static_cast<long>(i + Length), Moves.end());
      Moves = ReduceWord(FModel, Out);
      Replaced = true;
      break;
    }
    i = Replaced ? (i > kWindow ? i - kWindow : 0) : i + 1;
  }
  return Moves;
}

std::optional<TMoveList> TSolver::SolveNear(const TPerm& State) const {
  // Words of up to kNearFront moves from the state, each followed by a kept short word: a meet in
  // the middle that finds the shortest way back of every state that close, through any rotation.
  std::vector<std::pair<TMoveList, TPerm>> Front = {{{}, IdentityPerm(FModel.Degree())}};
  for (size_t From = 0, Depth = 0; Depth < kNearFront; ++Depth) {
    const size_t To = Front.size();
    for (size_t i = From; i < To; ++i)
      for (const TAnalysisMove& M : FMoves) {
        if (!Canonical(FModel, Front[i].first, M)) continue;
        TMoveList W = Front[i].first;
        W.push_back(M);
        TPerm P = Compose(Front[i].second, PermOf(M));
        Front.push_back({std::move(W), std::move(P)});
      }
    From = To;
  }
  std::optional<TMoveList> Best;
  bool BestMakeable = false;
  for (const TRotation& R : FRotations) {
    if (Best && BestMakeable && !R.Makeable) continue;
    const TPerm Turned = Compose(State, R.Perm);
    for (const auto& [Word, Perm] : Front) {
      const auto It = FShortWords.find(Inverse(Compose(Turned, Perm)));
      if (It == FShortWords.end()) continue;
      TMoveList Moves = Word;
      Moves.insert(Moves.end(), It->second.begin(), It->second.end());
      Moves = ReduceWord(FModel, Moves);
      const size_t Length = R.Word.size() + Moves.size();
      if (Best && !(R.Makeable && !BestMakeable) && Length >= Best->size()) continue;
      Best = R.Word;
      Best->insert(Best->end(), Moves.begin(), Moves.end());
      BestMakeable = R.Makeable;
    }
  }
  return Best;
}

TMoveList TSolver::Solve(const TPerm& State) const {
  if (FOptimal)
    if (std::optional<TMoveList> Moves = FOptimal->Solve(State, kOptimalBudget)) return *Moves;
  EnsureTable();
  if (std::optional<TMoveList> Moves = SolveNear(State)) return *Moves;
  // Every rotation that brings the state into the group gives a solution; the shortest few are
  // polished, the puzzle's own rotations before the others.
  struct TCandidate {
    const TRotation* Rotation;
    TMoveList Moves;
  };
  std::vector<TCandidate> Candidates;
  for (const TRotation& R : FRotations) {
    const TPerm Turned = Compose(State, R.Perm);
    if (FChain.Contains(Turned)) Candidates.push_back({&R, ReduceWord(FModel, SolveInGroup(Turned))});
  }
  std::stable_sort(Candidates.begin(), Candidates.end(), [](const TCandidate& A, const TCandidate& B) {
    if (A.Rotation->Makeable != B.Rotation->Makeable) return A.Rotation->Makeable;
    return A.Moves.size() + A.Rotation->Word.size() < B.Moves.size() + B.Rotation->Word.size();
  });
  if (Candidates.size() > kPolished) Candidates.resize(kPolished);
  TMoveList Best;
  bool Found = false, BestMakeable = false;
  for (const TCandidate& C : Candidates) {
    const TRotation& R = *C.Rotation;
    if (Found && BestMakeable && !R.Makeable) continue;
    const TMoveList Moves = Polish(C.Moves);
    const bool Better = !Found || (R.Makeable && !BestMakeable) || Moves.size() + R.Word.size() < Best.size();
    if (!Better) continue;
    Best = R.Word;
    Best.insert(Best.end(), Moves.begin(), Moves.end());
    Found = true;
    BestMakeable = R.Makeable;
  }
  return Best;
}

double TSolver::MeanEntryLength() const {
  EnsureTable();
  size_t Entries = 0;
  for (const auto& Row : FTable) Entries += Row.size();
  return Entries ? static_cast<double>(TotalLength()) / static_cast<double>(Entries) : 0;
}
