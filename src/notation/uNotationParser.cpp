/*
 * Reads the tokens of a whole text by recursive descent and builds the tree of moves. Sequence
 * hands each item to Group or Move; Group calls Sequence again for its inside, and both read what
 * follows with ReadSuffix. All of them share FPos, and each leaves it on the first token it did
 * not use. Move turns the written name and layer numbers into flags on an axis and a signed
 * amount, then has the result checked against the shape of that axis. An error throws out of the
 * whole descent.
 */
#include "notation/uNotationParser.h"

#include <cmath>
#include <set>

#include "notation/uNotationError.h"
#include "notation/uNotationLexer.h"

namespace {

struct TSuffix {
  int32_t Count = 1;
  bool Prime = false;
};

// A layer prefix as written: the numbers it names, and whether it was one number alone.
struct TPrefix {
  std::set<int32_t> Layers;
  bool Single = false;
};

// A turn whose angle is a multiple of the step within this is one the layer can make.
constexpr TReal kStepTolerance = 1e-4;

class TParser {
 public:
  // The whole text is cut into tokens before any grammar is looked at, so an unreadable character
  // is reported ahead of a grammar error to its left: "R ) ?" fails at column 5, not 3.
  TParser(std::string_view Text, const TNotation& Notation) : FTokens(Tokenize(Text, Notation)), FNotation(Notation) {}

  TMoveSequence Run() { return Sequence(false); }

 private:
  const TToken& Peek() const { return FTokens[FPos]; }
  // Callers look at the kind first and never take the End token, so FPos stays within the list and
  // Peek needs no bounds check.
  const TToken& Take() { return FTokens[FPos++]; }
  bool Touching(TTokenKind Kind) const { return Peek().Kind == Kind && !Peek().Spaced; }

  // The text of tokens From up to the current one: a move as written, for messages.
  std::string TextFrom(size_t From) const {
    // The tokens of one move all touch, so joining them gives the move exactly as typed.
    std::string Text;
    for (size_t k = From; k < FPos; ++k) Text += FTokens[k].Text;
    return Text;
  }

  [[noreturn]] void Fail(const TToken& At, const std::string& Problem) const {
    throw ENotationError(At.Column, At.Kind == TTokenKind::End ? "" : At.Text, Problem);
  }

  // sequence := { item }
  TMoveSequence Sequence(bool Nested) {
    TMoveSequence Items;
    int64_t Length = 0;
    for (;;) {
      const TToken& T = Peek();
      if (T.Kind == TTokenKind::End) break;
      if (T.Kind == TTokenKind::Close) {
        if (!Nested) Fail(T, "has no matching '('");
        // Left unread: Group tells by it whether its inside ended at a ')' or at the end of the
        // text.
        break;
      }
      Items.push_back(T.Kind == TTokenKind::Open ? Group() : Move());
      Length += FlatLength(Items.back());
      // T is still the first token of the item just added, so the message points at the item that
      // went over the limit.
      if (Length > kMaxFlatMoves) Fail(T, "makes the sequence longer than " + std::to_string(kMaxFlatMoves) + " turns");
    }
    return Items;
  }

  // group := "(" sequence ")" suffix
  TMoveNode Group() {
    const TToken& Open = Take();
    // Tested before going deeper, which bounds the recursion: with 100 groups open, the next '('
    // is refused.
    if (FDepth >= kMaxGroupNesting)
      Fail(Open, "nests groups more than " + std::to_string(kMaxGroupNesting) + " deep");
    TMoveNode Node;
    Node.IsGroup = true;
    ++FDepth;
    Node.Children = Sequence(true);
    --FDepth;
    if (Peek().Kind != TTokenKind::Close) Fail(Open, "is not closed");
    if (Node.Children.empty()) Fail(Open, "opens a group without moves");
    Take();
    const TSuffix Suffix = ReadSuffix();
    Node.Repeat = Suffix.Count;
    Node.Inverse = Suffix.Prime;
    // Needed although the inside passed the same limit in Sequence, since the count in the suffix
    // can multiply its length.
    if (FlatLength(Node) > kMaxFlatMoves)
      Fail(Open, "makes the sequence longer than " + std::to_string(kMaxFlatMoves) + " turns");
    return Node;
  }

  // suffix := [number] ["'"] | "'" number
  TSuffix ReadSuffix() {
    // Only touching tokens belong to the suffix: "R2U" is R2 and U, while in "R 2U" the 2 starts
    // the next move. "R2'" and "R'2" give the same result, but a second prime, as in "R'2'", is
    // left over and Move refuses it.
    TSuffix Suffix;
    if (Touching(TTokenKind::Number)) {
      Suffix.Count = Take().Value;
      if (Touching(TTokenKind::Prime)) {
        Take();
        Suffix.Prime = true;
      }
    } else if (Touching(TTokenKind::Prime)) {
      Take();
      Suffix.Prime = true;
      if (Touching(TTokenKind::Number)) Suffix.Count = Take().Value;
    }
    if (Suffix.Count == 0) Fail(FTokens[FPos - 1], "is a count of zero turns");
    return Suffix;
  }

  // layers := range { "," range }     range := number [ "-" number ]
  TPrefix ReadPrefix() {
    const size_t Start = FPos;
    TPrefix Prefix;
    Prefix.Single = true;
    for (;;) {
      const int32_t First = Take().Value;
      int32_t Last = First;
      if (Touching(TTokenKind::Dash)) {
        Take();
        Prefix.Single = false;
        if (!Touching(TTokenKind::Number)) Fail(FTokens[Start], "starts a layer range without its last layer");
        Last = Take().Value;
        if (Last < First) Fail(FTokens[Start], "starts a layer range that runs backwards");
      }
      if (First == 0) Fail(FTokens[Start], "counts layers from 0; they are counted from 1");
      // The set drops repeats, so "1-3,2" is 1, 2, 3. The tokenizer's limit on numbers bounds the
      // loop; whether the axis has that many layers is tested in Move.
      for (int32_t k = First; k <= Last; ++k) Prefix.Layers.insert(k);
      if (!Touching(TTokenKind::Comma)) break;
      Take();
      Prefix.Single = false;
      if (!Touching(TTokenKind::Number)) Fail(FTokens[Start], "starts a layer list that ends with ','");
    }
    return Prefix;
  }

  // move := [layers] ( name ["w"] | generic ) suffix
  TMoveNode Move() {
    const size_t Start = FPos;
    const bool HasPrefix = Peek().Kind == TTokenKind::Number;
    TPrefix Prefix;
    if (HasPrefix) Prefix = ReadPrefix();
    const TToken& Head = Peek();
    if (Head.Kind != TTokenKind::Name && Head.Kind != TTokenKind::Generic) {
      if (HasPrefix) Fail(FTokens[Start], "must be followed at once by the name of a move");
      Fail(Head, "is not expected here");
    }
    if (HasPrefix && Head.Spaced) Fail(FTokens[Start], "must be followed at once by the name of a move");
    Take();
    bool Wide = false;
    if (Touching(TTokenKind::Wide)) {
      Take();
      Wide = true;
    }
    const TSuffix Suffix = ReadSuffix();
    const std::string Written = TextFrom(Start);
    const TToken& First = FTokens[Start];

    TMove Move;
    int32_t End = Head.End;
    std::set<int32_t> FromEnd;
    if (Head.Kind == TTokenKind::Generic) {
      if (Head.Value >= FNotation.AxisCount())
        throw ENotationError(First.Column, Written, "names axis " + std::to_string(Head.Value) + ", but the puzzle has " +
                                                        std::to_string(FNotation.AxisCount()) + " axes");
      if (Wide) throw ENotationError(First.Column, Written, "is a wide turn of something other than a cube face");
      Move.AxisNo = Head.Value;
      Move.Unit = TMoveUnit::Stop;
      FromEnd = HasPrefix ? Prefix.Layers : std::set<int32_t>{1};
    } else {
      const TMoveName& Name = *Head.Name;
      Move.AxisNo = Name.AxisNo;
      Move.Unit = Name.Unit;
      End = Name.End;
      FromEnd = NameLayers(Name, HasPrefix, Prefix, Wide, First.Column, Written);
    }
    const TAxisShape& Axis = FNotation.Axis(Move.AxisNo);
    Move.Layers.assign(Axis.LayerCount(), false);
    for (int32_t k : FromEnd) {
      // Must come before LayerIndex and the write, for a number from the text may be as large as
      // 9999, far outside the flags.
      if (k > Axis.LayerCount())
        throw ENotationError(First.Column, Written, "counts layers beyond the " + std::to_string(Axis.LayerCount()) +
                                                        " of its axis");
      Move.Layers[LayerIndex(Axis.LayerCount(), End, k)] = true;
    }
    // Clockwise seen from the name's end is negative seen from the positive end.
    Move.Amount = -End * Suffix.Count * (Suffix.Prime ? -1 : 1);
    CheckTurnable(Move, Axis, First.Column, Written);
    return LeafNode(Move);
  }

  // The layers a name turns, counted from its end.
  std::set<int32_t> NameLayers(const TMoveName& Name, bool HasPrefix, const TPrefix& Prefix, bool Wide, int Column,
                               const std::string& Written) const {
    const bool CubeFace = Name.Unit == TMoveUnit::Quarter && Name.Kind == TNameKind::Face;
    if (Wide && !CubeFace) throw ENotationError(Column, Written, "is a wide turn of something other than a cube face");
    switch (Name.Kind) {
      case TNameKind::Slice:
      case TNameKind::Rotation:
        if (HasPrefix) throw ENotationError(Column, Written, "gives layer numbers to a slice or rotation");
        if (Name.Layers.empty()) throw ENotationError(Column, Written, "needs an axis of three layers or more");
        return {Name.Layers.begin(), Name.Layers.end()};
      case TNameKind::Wide:
      case TNameKind::Face:
        break;
    }
    const bool AsWide = Wide || Name.Kind == TNameKind::Wide;
    if (!HasPrefix) return AsWide ? std::set<int32_t>{1, 2} : std::set<int32_t>(Name.Layers.begin(), Name.Layers.end());
    if (AsWide && Prefix.Single) {
      // "3Rw": the three outer layers.
      std::set<int32_t> Layers;
      for (int32_t k = 1; k <= *Prefix.Layers.begin(); ++k) Layers.insert(k);
      return Layers;
    }
    // The numbers stand as listed: "3R" turns the third layer only, and "2-3Rw" the second and
    // third, where the 'w' adds nothing.
    return Prefix.Layers;
  }

  // Refuses, while nothing has turned yet, what the layers can never do.
  void CheckTurnable(const TMove& Move, const TAxisShape& Axis, int Column, const std::string& Written) const {
    for (int32_t i = 0; i < Axis.LayerCount(); ++i) {
      if (!Move.Layers[i]) continue;
      if (Axis.Fixed[i]) throw ENotationError(Column, Written, "turns a layer that does not turn");
      // A move counted in stops has no fixed angle that could be tested here.
      if (Move.Unit != TMoveUnit::Quarter) continue;
      // The turn measured in steps of this layer. With a step of 180 degrees, one quarter is 0.5
      // steps and refused, while two quarters are 1 step and pass.
      const TReal Steps = std::abs(Move.Amount) * (kPi / 2) / Axis.Steps[i];
      if (std::fabs(Steps - std::nearbyint(Steps)) > kStepTolerance)
        throw ENotationError(Column, Written,
                             std::abs(Move.Amount) == 1 ? "is a quarter turn, which these layers cannot make"
                                                        : "is a turn these layers cannot make");
    }
  }

  std::vector<TToken> FTokens;
  const TNotation& FNotation;
  size_t FPos = 0;
  int FDepth = 0;  // groups open around the current token
};

}  // namespace

TMoveSequence ParseMoves(std::string_view Text, const TNotation& Notation) { return TParser(Text, Notation).Run(); }
