// TInnerFaces: the faces that two touching parts press against each other. Such a face lies in
// its neighbour's face (same plane, same outline, facing it), so whatever the engine draws of it
// is covered again by the two solids; on a big puzzle most faces are of this kind. Found once for
// a given set of shown parts (after a load, a change of what is shown, a finished turn) and
// checked on every frame by three corners per pair, so a pair that a turn takes apart is drawn
// again from the first frame on, whether or not the engine was told of the turn; it stays so
// until the next Find. Holds raw pointers into the puzzle, which must outlive it or be followed
// by Clear or Find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TPart;
class TPuzzle;

// Whether face FaceNo is among the faces a hidden mask leaves out.
inline bool IsMaskedFace(uint64_t Mask, size_t FaceNo) { return FaceNo < 64 && (Mask >> FaceNo & 1); }

class TInnerFaces {
 public:
  // Pairs among the parts of Shown (numbers in Puzzle's part list).
  void Find(const TPuzzle& Puzzle, const std::vector<int>& Shown);
  void Clear();
  // Bit k set: face k of Part need not be drawn. Faces past the 64th are always drawn.
  uint64_t HiddenMask(const TPart* Part) const {
    if (FHidden.empty()) return 0;
    const auto It = FHidden.find(Part);
    return It == FHidden.end() ? 0 : It->second;
  }
  // Shows again every pair whose faces no longer meet.
  void Check();
  // Some pair came apart since the last Find.
  bool Split() const { return FSplit; }
  int HiddenCount() const;

 private:
  struct TPair {
    TPart* A;
    TPart* B;
    uint8_t FaceA;
    uint8_t FaceB;
    // The corners of face B lying on corners 0, 1 and 2 of face A: three points not in a line
    // pin the whole outline, as both move rigidly.
    uint8_t Match[3];
    bool Hidden;
  };
  void Hide(const TPair& Pair, bool Hidden);

  std::vector<TPair> FPairs;
  std::unordered_map<const TPart*, uint64_t> FHidden;
  bool FSplit = false;
};
