/*
 * Cuts the text of a move sequence into tokens in one pass from left to right. The first character
 * of a token picks its reader, and a reader that succeeds ends in Take, which copies the text and
 * steps position and column on together. White space makes no token but is noted on the next one,
 * because the parser tells a suffix from a new move by it. An End token closes the list; the first
 * thing that cannot be read throws, so no partial list comes out.
 */
#include "notation/uNotationLexer.h"

#include "notation/uNotationError.h"

namespace {

bool IsAsciiLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

// Bytes of the UTF-8 character starting at Text[i]; a stray byte counts as one character.
size_t CharLength(std::string_view Text, size_t i) {
  const auto Lead = static_cast<unsigned char>(Text[i]);
  size_t Length = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
  // A character cut off by the end of the text, or with a wrong byte inside, shrinks to one byte,
  // so the text for a message and the steps of Advance stay inside FText.
  if (i + Length > Text.size()) return 1;
  for (size_t k = 1; k < Length; ++k)
    if ((static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80) return 1;
  return Length;
}

// Primes pasted from typeset pages come as these.
bool IsPrimeAt(std::string_view Text, size_t i, size_t& Length) {
  for (std::string_view Prime : {"'", "\u2019", "\u2032"})
    if (Text.substr(i, Prime.size()) == Prime) {
      Length = Prime.size();
      return true;
    }
  return false;
}

class TLexer {
 public:
  TLexer(std::string_view Text, const TNotation& Notation) : FText(Text), FNotation(Notation) {}

  std::vector<TToken> Run() {
    while (FPos < FText.size()) {
      if (IsSpace(FText[FPos])) {
        Advance(1);
        FSpaced = true;
        continue;
      }
      FTokens.push_back(Next());
      FSpaced = false;
    }
    TToken End;
    End.Column = FColumn;
    End.Spaced = FSpaced;
    FTokens.push_back(End);
    // FTokens is a member, so only an explicit move avoids a copy; it leaves the lexer drained,
    // and Run is good for one call.
    return std::move(FTokens);
  }

 private:
  TToken Next() {
    TToken T;
    T.Column = FColumn;
    T.Spaced = FSpaced;
    const char C = FText[FPos];
    size_t PrimeLength = 0;
    if (IsDigit(C)) return Number(T);
    // Must come before Letters, which would look up the 'A' as a name. An 'A' without a digit
    // behind it still goes there.
    if (C == 'A' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1])) return Generic(T);
    if (IsAsciiLetter(C)) return Letters(T);
    if (IsPrimeAt(FText, FPos, PrimeLength)) return Take(T, TTokenKind::Prime, PrimeLength);
    switch (C) {
      case '-': return Take(T, TTokenKind::Dash, 1);
      case ',': return Take(T, TTokenKind::Comma, 1);
      case '(': return Take(T, TTokenKind::Open, 1);
      case ')': return Take(T, TTokenKind::Close, 1);
      default: break;
    }
    throw ENotationError(T.Column, std::string(FText.substr(FPos, CharLength(FText, FPos))),
                         "is not part of the notation");
  }

  TToken Take(TToken T, TTokenKind Kind, size_t Bytes) {
    T.Kind = Kind;
    T.Text = std::string(FText.substr(FPos, Bytes));
    Advance(Bytes);
    return T;
  }

  size_t DigitsFrom(size_t From) const {
    size_t End = From;
    while (End < FText.size() && IsDigit(FText[End])) ++End;
    return End - From;
  }

  // The digits at From as a number; the token text for the message is Shown.
  int32_t NumberValue(size_t From, size_t Digits, int Column, const std::string& Shown) const {
    int64_t Value = 0;
    for (size_t k = 0; k < Digits; ++k) {
      Value = Value * 10 + (FText[From + k] - '0');
      // Tested after each digit, so Value is at most 9999 before the next step and at most 99999
      // after it, however long the run of digits is. Leading zeros do not count: "007" gives 7.
      if (Value > kMaxNotationNumber)
        throw ENotationError(Column, Shown, "is too large (at most " + std::to_string(kMaxNotationNumber) + ")");
    }
    return static_cast<int32_t>(Value);
  }

  TToken Number(TToken T) {
    const size_t Digits = DigitsFrom(FPos);
    T.Value = NumberValue(FPos, Digits, T.Column, std::string(FText.substr(FPos, Digits)));
    return Take(T, TTokenKind::Number, Digits);
  }

  // "A" digits ("+" | "-")
  TToken Generic(TToken T) {
    const size_t Digits = DigitsFrom(FPos + 1);
    const std::string Head(FText.substr(FPos, 1 + Digits));
    const size_t SignAt = FPos + 1 + Digits;
    if (SignAt >= FText.size() || (FText[SignAt] != '+' && FText[SignAt] != '-'))
      throw ENotationError(T.Column, Head, "needs '+' or '-' after the axis number");
    T.Value = NumberValue(FPos + 1, Digits, T.Column, Head);
    T.End = FText[SignAt] == '+' ? 1 : -1;
    // The two extra bytes are the 'A' and the sign: "A12+" has two digits and takes four.
    return Take(T, TTokenKind::Generic, Digits + 2);
  }

  TToken Letters(TToken T) {
    if (const TMoveName* Name = FNotation.Match(FText.substr(FPos))) {
      T.Name = Name;
      return Take(T, TTokenKind::Name, Name->Text.size());
    }
    // In "Rw" the mark touches the name. In "R w" and "Rww" the last 'w' does not directly follow
    // a name, so unless the table knows it, it ends in the error below.
    const bool AfterName = !FTokens.empty() && !FSpaced &&
                           (FTokens.back().Kind == TTokenKind::Name || FTokens.back().Kind == TTokenKind::Generic);
    if (FText[FPos] == 'w' && AfterName) return Take(T, TTokenKind::Wide, 1);
    size_t End = FPos;
    while (End < FText.size() && IsAsciiLetter(FText[End])) ++End;
    throw ENotationError(T.Column, std::string(FText.substr(FPos, End - FPos)), "is not a move of this puzzle");
  }

  void Advance(size_t Bytes) {
    const size_t Stop = FPos + Bytes;
    while (FPos < Stop) {
      // Counts characters, not bytes: a typographic prime is three bytes but moves the column by
      // one.
      FPos += CharLength(FText, FPos);
      ++FColumn;
    }
  }

  std::string_view FText;
  const TNotation& FNotation;
  std::vector<TToken> FTokens;
  size_t FPos = 0;
  int FColumn = 1;
  bool FSpaced = true;
};

}  // namespace

std::vector<TToken> Tokenize(std::string_view Text, const TNotation& Notation) {
  return TLexer(Text, Notation).Run();
}
