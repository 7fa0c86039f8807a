/*
 * Writes moves and groups as text in the parser's grammar. PrintMoves walks the tree, calling
 * itself for the inside of a group, and PrintMove picks the wording of one move: a name whose own
 * layers match, else the face from which the move reaches least far in, with layer numbers, else
 * the generic form. Layer numbers and direction both depend on the end they are seen from, so one
 * move must use the same End for both.
 */
#include "notation/uNotationPrinter.h"

#include <cassert>
#include <cstdlib>

namespace {

// The flagged layers counted from End, ascending.
std::vector<int32_t> CountedFrom(const TMove& Move, int32_t End) {
  const int32_t Count = static_cast<int32_t>(Move.Layers.size());
  std::vector<int32_t> Layers;
  for (int32_t k = 1; k <= Count; ++k)
    if (Move.Layers[LayerIndex(Count, End, k)]) Layers.push_back(k);
  return Layers;
}

bool IsRun(const std::vector<int32_t>& Layers, int32_t From) {
  for (size_t i = 0; i < Layers.size(); ++i)
    if (Layers[i] != From + static_cast<int32_t>(i)) return false;
  return true;
}

// "1-2,4": runs of two or more as ranges.
std::string LayerList(const std::vector<int32_t>& Layers) {
  std::string Text;
  for (size_t i = 0; i < Layers.size();) {
    size_t j = i;
    while (j + 1 < Layers.size() && Layers[j + 1] == Layers[j] + 1) ++j;
    if (!Text.empty()) Text += ",";
    Text += std::to_string(Layers[i]);
    if (j > i) Text += "-" + std::to_string(Layers[j]);
    i = j + 1;
  }
  return Text;
}

bool IsExact(const TMoveName& Name, const TMove& Move) {
  // Wide names are passed over; Prefixed spells such moves with a 'w'. Without the test for empty
  // layers, a name that has none would match a move that flags none.
  if (Name.Kind == TNameKind::Wide || Name.Layers.empty()) return false;
  return CountedFrom(Move, Name.End) == Name.Layers;
}

// The layer prefix (and "w") that makes Name turn Layers.
std::string Prefixed(const TMoveName& Name, const std::vector<int32_t>& Layers) {
  // Layers 1-2 give "Rw", 1-3 "3Rw", 2-3 "2-3Rw", and 1 and 3 "1,3R". The size test also keeps
  // front() off an empty list.
  if (Name.Unit == TMoveUnit::Quarter && Layers.size() >= 2) {
    if (IsRun(Layers, 1)) return (Layers.size() == 2 ? "" : std::to_string(Layers.size())) + Name.Text + "w";
    if (IsRun(Layers, Layers.front())) return LayerList(Layers) + Name.Text + "w";
  }
  return LayerList(Layers) + Name.Text;
}

std::string Suffix(int32_t Amount, int32_t End) {
  assert(Amount != 0 && "a move turns by at least one step");
  // Undoes the parser's sign: for End 1, an Amount of 2 is -2 clockwise and prints as "2'".
  const int32_t Clockwise = -End * Amount;
  const int32_t Count = std::abs(Clockwise);
  return (Count == 1 ? "" : std::to_string(Count)) + (Clockwise < 0 ? "'" : "");
}

// How far in from End the move reaches: the smaller, the more natural to count from there.
int32_t Depth(const TMove& Move, int32_t End) {
  const std::vector<int32_t> Layers = CountedFrom(Move, End);
  return Layers.empty() ? 0 : Layers.back();
}

}  // namespace

std::string PrintMove(const TNotation& Notation, const TMove& Move) {
  const TMoveName* Nearest = nullptr;
  for (const TMoveName& Name : Notation.Names()) {
    if (Name.AxisNo != Move.AxisNo || Name.Unit != Move.Unit) continue;
    if (IsExact(Name, Move)) return Name.Text + Suffix(Move.Amount, Name.End);
    // Strictly smaller, so of two faces equally near, the one listed first stays. The loop goes
    // on, since a later name may still match exactly.
    if (Name.Kind == TNameKind::Face && (!Nearest || Depth(Move, Name.End) < Depth(Move, Nearest->End))) Nearest = &Name;
  }
  if (Nearest) return Prefixed(*Nearest, CountedFrom(Move, Nearest->End)) + Suffix(Move.Amount, Nearest->End);
  const int32_t End = Depth(Move, -1) < Depth(Move, 1) ? -1 : 1;
  const std::vector<int32_t> Layers = CountedFrom(Move, End);
  const std::string Prefix = Layers == std::vector<int32_t>{1} ? "" : LayerList(Layers);
  return Prefix + GenericName(Move.AxisNo, End) + Suffix(Move.Amount, End);
}

std::string PrintMoves(const TNotation& Notation, const TMoveSequence& Sequence) {
  std::string Text;
  for (const TMoveNode& Node : Sequence) {
    // The blank matters: "R" and "2U" run together would read as R2 and U.
    if (!Text.empty()) Text += " ";
    if (!Node.IsGroup) {
      Text += PrintMove(Notation, Node.Move);
      continue;
    }
    assert(Node.Repeat >= 1);
    Text += "(" + PrintMoves(Notation, Node.Children) + ")";
    if (Node.Repeat != 1) Text += std::to_string(Node.Repeat);
    if (Node.Inverse) Text += "'";
  }
  return Text;
}
