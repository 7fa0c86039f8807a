#include "analysis/uOptimalSolver.h"

#include <algorithm>
#include <deque>
#include <set>

#include "analysis/uBuildBudget.h"

namespace {

constexpr unsigned long kMaxPositions = 100000000;
// The cells of one pattern table, and the tables at most.
constexpr size_t kTableCells = size_t{1} << 21;
constexpr size_t kMaxTables = 6;
constexpr uint8_t kUnknown = 255;
// Cells of a table visited between two looks at the meter.
constexpr size_t kCheckEvery = 4096;

}  // namespace

std::unique_ptr<TOptimalSolver> TOptimalSolver::Create(const TPuzzleModel& Model, const mpz_class& GroupOrder,
                                                       TBuildMeter& Meter) {
  if (GroupOrder > mpz_class(kMaxPositions) * 120) return nullptr;
  std::unique_ptr<TOptimalSolver> S(new TOptimalSolver(Model));
  if (!S->Prepare(Meter)) return nullptr;
  return S;
}

bool TOptimalSolver::Prepare(TBuildMeter& Meter) {
  const size_t n = FModel.Degree();
  // The rotation group, whole.
  FRotations = {IdentityPerm(n)};
  std::set<TPerm> Seen(FRotations.begin(), FRotations.end());
  for (size_t i = 0; i < FRotations.size() && FRotations.size() <= 200; ++i)
    for (const TBasicTurn& T : FModel.Turns)
      if (T.Rotation && Seen.insert(Compose(FRotations[i], T.Perm)).second)
        FRotations.push_back(Compose(FRotations[i], T.Perm));
  if (FRotations.size() > 200) return false;
  const TMoveList Layer = AllLayerMoves(FModel);
  for (const TAnalysisMove& M : Layer) FMoveOfPerm.emplace(MovePerm(FModel, M), M);
  // The reference: a piece of two or more stickers whose every place and twist one rotation
  // alone reaches, so that it can always be brought home.
  for (const auto& Piece : FModel.Pieces) {
    if (Piece.size() < 2) continue;
    std::set<uint16_t> ByRotation;
    for (const TPerm& R : FRotations) ByRotation.insert(R[Piece[0]]);
    if (ByRotation.size() != FRotations.size()) continue;
    std::set<uint16_t> ByMoves = {static_cast<uint16_t>(Piece[0])};
    std::vector<uint16_t> Queue = {static_cast<uint16_t>(Piece[0])};
    for (size_t i = 0; i < Queue.size(); ++i)
      for (const TBasicTurn& T : FModel.Turns)
        if (ByMoves.insert(T.Perm[Queue[i]]).second) Queue.push_back(T.Perm[Queue[i]]);
    if (ByMoves == ByRotation) {
      FReference = Piece;
      break;
    }
  }
  if (FReference.empty()) return false;
  auto KeepsReference = [&](const TPerm& P) {
    return std::all_of(FReference.begin(), FReference.end(), [&](int32_t s) { return P[s] == s; });
  };
  std::set<TPerm> Forms;
  for (const TAnalysisMove& M : Layer)
    for (size_t r = 0; r < FRotations.size(); ++r) {
      TPerm P = Compose(MovePerm(FModel, M), FRotations[r]);
      if (KeepsReference(P) && Forms.insert(P).second) FForms.push_back({M, r, std::move(P)});
    }
  std::set<TPerm> FormSet(Forms);
  FNeedless.assign(FForms.size(), std::vector<bool>(FForms.size(), false));
  for (size_t a = 0; a < FForms.size(); ++a) {
    Meter.Check();
    for (size_t b = 0; b < FForms.size(); ++b) {
      const TPerm AB = Compose(FForms[a].Perm, FForms[b].Perm);
      FNeedless[a][b] = IsIdentity(AB) || FormSet.count(AB) > 0;
    }
  }
  // The places each sticker can take under the forms.
  FPlaceNo.assign(n, -1);
  FPlaceCount.assign(n, 0);
  FOrbitOf.assign(n, 0);
  std::vector<bool> Done(n, false);
  for (size_t s = 0; s < n; ++s) {
    if (Done[s]) continue;
    std::vector<uint16_t> Orbit = {static_cast<uint16_t>(s)};
    Done[s] = true;
    for (size_t i = 0; i < Orbit.size(); ++i)
      for (const TMoveForm& F : FForms)
        if (!Done[F.Perm[Orbit[i]]]) {
          Done[F.Perm[Orbit[i]]] = true;
          Orbit.push_back(F.Perm[Orbit[i]]);
        }
    for (size_t i = 0; i < Orbit.size(); ++i) {
      FPlaceNo[Orbit[i]] = static_cast<int32_t>(i);
      FPlaceCount[Orbit[i]] = static_cast<int32_t>(Orbit.size());
      FOrbitOf[Orbit[i]] = FOrbits.size();
    }
    FOrbits.push_back(std::move(Orbit));
  }
  // Pieces into tables, each as large as the cells allow.
  TTable Current;
  size_t Cells = 1;
  for (const auto& Piece : FModel.Pieces) {
    const int32_t s = Piece[0];
    if (FPlaceCount[s] < 2) continue;
    if (Cells * static_cast<size_t>(FPlaceCount[s]) > kTableCells) {
      FTables.push_back(std::move(Current));
      Current = {};
      Cells = 1;
    }
    Current.Stickers.push_back(s);
    Cells *= static_cast<size_t>(FPlaceCount[s]);
  }
  if (!Current.Stickers.empty()) FTables.push_back(std::move(Current));
  if (FTables.size() > kMaxTables) return false;
  for (TTable& T : FTables) BuildTable(T, Meter);
  return true;
}

size_t TOptimalSolver::Index(const TTable& Table, const TPerm& State) const {
  size_t I = 0;
  for (int32_t s : Table.Stickers) I = I * static_cast<size_t>(FPlaceCount[s]) + static_cast<size_t>(FPlaceNo[State[s]]);
  return I;
}

void TOptimalSolver::BuildTable(TTable& Table, TBuildMeter& Meter) const {
  size_t Cells = 1;
  for (int32_t s : Table.Stickers) Cells *= static_cast<size_t>(FPlaceCount[s]);
  // The table, and the queue of the breadth-first search while it runs.
  const size_t QueueBytes = Cells * sizeof(size_t);
  Meter.Add(Cells + QueueBytes);
  Table.Distance.assign(Cells, kUnknown);
  // The places of the table's stickers, by their numbers within their orbits.
  std::vector<const std::vector<uint16_t>*> PlaceOf;
  for (int32_t s : Table.Stickers) PlaceOf.push_back(&FOrbits[FOrbitOf[s]]);
  std::deque<size_t> Queue;
  const size_t Solved = Index(Table, IdentityPerm(FModel.Degree()));
  Table.Distance[Solved] = 0;
  Queue.push_back(Solved);
  std::vector<size_t> Digits(Table.Stickers.size());
  for (size_t Visited = 0; !Queue.empty(); ++Visited) {
    if (Visited % kCheckEvery == 0) Meter.Check();
    const size_t I = Queue.front();
    Queue.pop_front();
    size_t Rest = I;
    for (size_t k = Table.Stickers.size(); k-- > 0;) {
      const size_t Radix = static_cast<size_t>(FPlaceCount[Table.Stickers[k]]);
      Digits[k] = Rest % Radix;
      Rest /= Radix;
    }
    for (const TMoveForm& F : FForms) {
      size_t J = 0;
      for (size_t k = 0; k < Table.Stickers.size(); ++k)
        J = J * static_cast<size_t>(FPlaceCount[Table.Stickers[k]]) +
            static_cast<size_t>(FPlaceNo[F.Perm[(*PlaceOf[k])[Digits[k]]]]);
      if (Table.Distance[J] != kUnknown) continue;
      Table.Distance[J] = static_cast<uint8_t>(Table.Distance[I] + 1);
      Queue.push_back(J);
    }
  }
  Meter.Release(QueueBytes);
}

int TOptimalSolver::Heuristic(const TPerm& State) const {
  int H = 0;
  for (const TTable& T : FTables) H = std::max<int>(H, T.Distance[Index(T, State)]);
  return H;
}

bool TOptimalSolver::Search(const TPerm& State, int g, int Bound, int Last, std::vector<int>& Path, int& Next,
                            uint64_t& Nodes, uint64_t Budget) const {
  const int f = g + Heuristic(State);
  if (f > Bound) {
    Next = std::min(Next, f);
    return false;
  }
  if (IsIdentity(State)) return true;
  if (++Nodes > Budget) return false;
  for (size_t a = 0; a < FForms.size(); ++a) {
    if (Last >= 0 && FNeedless[static_cast<size_t>(Last)][a]) continue;
    Path.push_back(static_cast<int>(a));
    if (Search(Compose(State, FForms[a].Perm), g + 1, Bound, static_cast<int>(a), Path, Next, Nodes, Budget))
      return true;
    Path.pop_back();
    if (Nodes > Budget) return false;
  }
  return false;
}

std::optional<TMoveList> TOptimalSolver::Solve(const TPerm& State, uint64_t NodeBudget) const {
  // The rotation that brings the reference home; the moves are found from there.
  const TPerm* Start = nullptr;
  TPerm Turned;
  for (const TPerm& R : FRotations) {
    Turned = Compose(State, R);
    if (std::all_of(FReference.begin(), FReference.end(), [&](int32_t s) { return Turned[s] == s; })) {
      Start = &R;
      break;
    }
  }
  if (!Start) return std::nullopt;
  std::vector<int> Path;
  uint64_t Nodes = 0;
  for (int Bound = Heuristic(Turned);;) {
    int Next = 1 << 30;
    if (Search(Turned, 0, Bound, -1, Path, Next, Nodes, NodeBudget)) break;
    if (Nodes > NodeBudget || Next == (1 << 30)) return std::nullopt;
    Bound = Next;
  }
  // State, the start rotation, then each form (a move, then a rotation) is solved. Each move,
  // seen through the rotations before it (C), is a plain layer move: C, the move, C back; the
  // rotations left over at the end only turn the solved puzzle whole.
  TMoveList Moves;
  TPerm C = *Start;
  for (int a : Path) {
    const TPerm Seen = Compose(Compose(C, MovePerm(FModel, FForms[a].Move)), Inverse(C));
    const auto It = FMoveOfPerm.find(Seen);
    if (It == FMoveOfPerm.end()) return std::nullopt;  // a rotation that does not map layers onto layers
    Moves.push_back(It->second);
    C = Compose(C, FRotations[FForms[a].Rotation]);
  }
  return Moves;
}
