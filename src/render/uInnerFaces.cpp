#include "render/uInnerFaces.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"

namespace {

// Corners of two touching faces come from the same cuts and the same turns, so they agree to
// far below a pixel; this bound only has to tell them from corners of a neighbouring cubie.
constexpr TReal kCornerTolerance = 1e-7L;
// Faces are bucketed by their rounded centre. Two coinciding faces that round apart (their
// centre on a cell border) are simply not paired: they are drawn, as before.
constexpr TReal kCell = 1e-5L;
constexpr int kMaxFaces = 64;

struct TKey {
  long long x, y, z;
  bool operator==(const TKey&) const = default;
};

struct TKeyHash {
  size_t operator()(const TKey& K) const {
    const size_t h = std::hash<long long>()(K.x);
    return (h * 1000003u ^ std::hash<long long>()(K.y)) * 1000003u ^ std::hash<long long>()(K.z);
  }
};

struct TEntry {
  TPart* Part;
  const TFace* Face;
  int FaceNo;
  TVector Norm;
};

TVector Centre(const TFace& Face) {
  TVector C;
  const int n = Face.GetVertexCount();
  for (int i = 0; i < n; ++i) C = C + Face.GetVertex(i);
  return C / static_cast<TReal>(n);
}

TKey KeyOf(const TVector& C) { return {std::llrint(C.x() / kCell), std::llrint(C.y() / kCell), std::llrint(C.z() / kCell)}; }

bool SamePoint(const TVector& P, const TVector& Q) {
  const TVector D = P - Q;
  return std::fabs(D.x()) <= kCornerTolerance && std::fabs(D.y()) <= kCornerTolerance &&
         std::fabs(D.z()) <= kCornerTolerance;
}

// The corner of Face on P, or -1.
int CornerOn(const TFace& Face, const TVector& P) {
  for (int i = 0; i < Face.GetVertexCount(); ++i)
    if (SamePoint(Face.GetVertex(i), P)) return i;
  return -1;
}

// Same outline, turned towards each other; Match gets the corners of b on a's first three.
bool FacesMeet(const TEntry& a, const TEntry& b, uint8_t (&Match)[3]) {
  const int n = a.Face->GetVertexCount();
  if (a.Part == b.Part || n != b.Face->GetVertexCount() || n > 255) return false;
  if (a.Norm.ScalarMult(b.Norm) > -1 + 1e-9L) return false;
  for (int i = 0; i < n; ++i) {
    const int k = CornerOn(*b.Face, a.Face->GetVertex(i));
    if (k < 0) return false;
    if (i < 3) Match[i] = static_cast<uint8_t>(k);
  }
  return true;
}

// Corners 0, 1 and 2 of a clean face are never in a line; a face that had them so is not paired.
bool HasThreeCornersApart(const TFace& Face) {
  const TVector U = Face.GetVertex(1) - Face.GetVertex(0);
  const TVector V = Face.GetVertex(2) - Face.GetVertex(0);
  return (U * V).GetAbs() > kCornerTolerance;
}

}  // namespace

void TInnerFaces::Clear() {
  FPairs.clear();
  FHidden.clear();
  FSplit = false;
}

void TInnerFaces::Find(const TPuzzle& Puzzle, const std::vector<int>& Shown) {
  Clear();
  std::unordered_map<TKey, std::vector<TEntry>, TKeyHash> Open;
  Open.reserve(Shown.size() * 4);
  for (const int No : Shown) {
    TPart* Part = Puzzle.FParts[No].get();
    const int Count = std::min(Part->GetFaceCount(), kMaxFaces);
    for (int f = 0; f < Count; ++f) {
      const TFace& Face = *Part->GetFace(f);
      // A texture's drawings are not bound to the face's outline: such faces are always drawn.
      if (Face.GetVertexCount() < 3 || Face.TextureId >= 0 || !HasThreeCornersApart(Face)) continue;
      const TEntry Entry{Part, &Face, f, Face.GetNorm()};
      std::vector<TEntry>& Bucket = Open[KeyOf(Centre(Face))];
      bool Paired = false;
      for (size_t k = 0; k < Bucket.size(); ++k) {
        uint8_t Match[3];
        if (!FacesMeet(Entry, Bucket[k], Match)) continue;
        FPairs.push_back({Part, Bucket[k].Part, static_cast<uint8_t>(f), static_cast<uint8_t>(Bucket[k].FaceNo),
                          {Match[0], Match[1], Match[2]}, true});
        Bucket[k] = Bucket.back();
        Bucket.pop_back();
        Paired = true;
        break;
      }
      if (!Paired) Bucket.push_back(Entry);
    }
  }
  FHidden.reserve(Shown.size());
  for (const TPair& Pair : FPairs) Hide(Pair, true);
}

void TInnerFaces::Hide(const TPair& Pair, bool Hidden) {
  const uint64_t BitA = uint64_t{1} << Pair.FaceA;
  const uint64_t BitB = uint64_t{1} << Pair.FaceB;
  if (Hidden) {
    FHidden[Pair.A] |= BitA;
    FHidden[Pair.B] |= BitB;
  } else {
    FHidden[Pair.A] &= ~BitA;
    FHidden[Pair.B] &= ~BitB;
  }
}

void TInnerFaces::Check() {
  for (TPair& Pair : FPairs) {
    if (!Pair.Hidden) continue;
    const TFace& A = *Pair.A->GetFace(Pair.FaceA);
    const TFace& B = *Pair.B->GetFace(Pair.FaceB);
    if (SamePoint(A.GetVertex(0), B.GetVertex(Pair.Match[0])) && SamePoint(A.GetVertex(1), B.GetVertex(Pair.Match[1])) &&
        SamePoint(A.GetVertex(2), B.GetVertex(Pair.Match[2])))
      continue;
    Pair.Hidden = false;
    Hide(Pair, false);
    FSplit = true;
  }
}

int TInnerFaces::HiddenCount() const {
  int Count = 0;
  for (const TPair& Pair : FPairs) Count += Pair.Hidden ? 2 : 0;
  return Count;
}
