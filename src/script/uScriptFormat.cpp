/*
 * Builds text from a format string and a list of script values. Format copies plain characters and
 * cuts out the items; FormatItem has ParseItem read the flags and numbers, has Convert produce the
 * text chosen by the letter, and pads to the width last. No state is kept between calls. Errors
 * leave through Invalid as an exception, so one bad item discards the output built so far.
 */
#include "script/uScriptFormat.h"

#include <cmath>
#include <stdexcept>

#include "script/uScriptText.h"

namespace ScriptFormat {

namespace {

using ScriptText::IsDigit;

// Width and Precision are -1 when the item does not give them, which keeps an explicit 0, as in
// "%.0f", distinct from the default.
struct TItemSpec {
  bool LeftAlign = false;
  int Width = -1;
  int Precision = -1;
  char16_t Letter = 0;  // upper case
};

// Being noreturn, it lets the default case of Convert end without a return value.
[[noreturn]] void Invalid(std::u16string_view Item) {
  throw std::runtime_error("Format '" + ScriptText::Utf16ToUtf8(Item) + "' invalid or incompatible with argument");
}

int ReadNumber(std::u16string_view Item, size_t& i) {
  int V = 0;
  while (i < Item.size() && IsDigit(Item[i])) {
    V = V * 10 + (Item[i++] - u'0');
    // Testing inside the loop stops V long before an int could overflow; 1000 itself is accepted.
    // With no digit at i the result is 0, so "%.f" has precision 0.
    if (V > 1000) Invalid(Item);
  }
  return V;
}

// Item must not be empty, and Last is the index of its conversion letter. "%0:-8.2f" gives
// LeftAlign, width 8, precision 2 and letter F.
TItemSpec ParseItem(std::u16string_view Item) {
  TItemSpec Spec;
  size_t i = 1;
  const size_t Last = Item.size() - 1;
  // Leading digits may be an index or a width, and the colon after them decides, so k looks ahead
  // while i stays put.
  size_t k = i;
  while (k < Last && IsDigit(Item[k])) ++k;
  if (k < Last && Item[k] == u':') {
    // Only index 0 names an argument: each item sees its own argument alone.
    if (ReadNumber(Item, i) != 0) Invalid(Item);
    ++i;
  }
  if (i < Last && Item[i] == u'-') Spec.LeftAlign = true, ++i;
  if (i < Last && IsDigit(Item[i])) Spec.Width = ReadNumber(Item, i);
  if (i < Last && Item[i] == u'.') {
    ++i;
    Spec.Precision = ReadNumber(Item, i);
  }
  // The optional parts must come in this order and reach exactly to the letter; anything left over
  // is an error.
  if (i != Last) Invalid(Item);
  Spec.Letter = ScriptText::UpCase(Item[Last]);
  return Spec;
}

int64_t IntegerArg(std::u16string_view Item, const TVariant& V) {
  if (V.Kind == vkInteger) return V.I;
  int64_t I;
  if (!V.ToInt64(I)) Invalid(Item);
  return I;
}

double FloatArg(std::u16string_view Item, const TVariant& V) {
  double D;
  if (!V.ToFloat(D)) Invalid(Item);
  return D;
}

std::u16string ZeroPad(std::u16string Digits, int MinDigits) {
  while (static_cast<int>(Digits.size()) < MinDigits) Digits.insert(Digits.begin(), u'0');
  return Digits;
}

std::u16string Hex(uint64_t V, int MinDigits) {
  std::u16string S;
  // The body runs at least once, so 0 gives "0" and not an empty text.
  do {
    S.insert(S.begin(), u"0123456789ABCDEF"[V & 15]);
    V >>= 4;
  } while (V);
  return ZeroPad(S, MinDigits);
}

// The bit pattern of a negative integer: 32 bits when it fits, else 64.
uint64_t Unsigned(int64_t V) {
  if (V < 0 && V >= INT32_MIN) return static_cast<uint32_t>(V);
  return static_cast<uint64_t>(V);
}

std::u16string Thousands(std::u16string Fixed) {
  const size_t Start = (!Fixed.empty() && Fixed[0] == u'-') ? 1 : 0;
  size_t IntEnd = Fixed.find(u'.');
  if (IntEnd == std::u16string::npos) IntEnd = Fixed.size();
  // Going from right to left keeps the remaining positions valid: 1234567.89 gets a comma at 4,
  // then at 1, giving 1,234,567.89. Start keeps the sign out of the count, so -123 gets no comma.
  for (size_t k = IntEnd; k > Start + 3; k -= 3) Fixed.insert(k - 3, 1, u',');
  return Fixed;
}

std::u16string Convert(std::u16string_view Item, const TItemSpec& Spec, const TVariant& V) {
  const int P = Spec.Precision;
  switch (Spec.Letter) {
    case u'D': {
      const int64_t I = IntegerArg(Item, V);
      // Negating as unsigned is defined even for the smallest int64_t. The sign is added after the
      // padding, so -5 with precision 3 gives -005.
      const uint64_t Magnitude = I < 0 ? 0 - static_cast<uint64_t>(I) : static_cast<uint64_t>(I);
      std::u16string Out = ZeroPad(ScriptText::U(std::to_string(Magnitude)), P);
      if (I < 0) Out.insert(Out.begin(), u'-');
      return Out;
    }
    case u'U': return ZeroPad(ScriptText::U(std::to_string(Unsigned(IntegerArg(Item, V)))), P);
    case u'X': return Hex(Unsigned(IntegerArg(Item, V)), P);
    case u'P': return Hex(Unsigned(IntegerArg(Item, V)), 8);
    case u'E': return ScriptText::FloatToExponent(FloatArg(Item, V), P < 0 ? 15 : std::min(std::max(P, 1), 18));
    case u'F': return ScriptText::FloatToFixed(FloatArg(Item, V), P < 0 ? 2 : std::min(P, 18));
    case u'G': return ScriptText::FloatToGeneral(FloatArg(Item, V), P <= 0 ? 15 : std::min(P, 18));
    case u'N':
    case u'M': {
      const double D = FloatArg(Item, V);
      if (!std::isfinite(D)) return ScriptText::FloatToGeneral(D);
      return Thousands(ScriptText::FloatToFixed(D, P < 0 ? 2 : std::min(P, 18)));
    }
    case u'S': {
      std::u16string S = V.ToString();
      // For text the precision is a maximum length, counted in UTF-16 units.
      if (P >= 0 && static_cast<size_t>(P) < S.size()) S.resize(static_cast<size_t>(P));
      return S;
    }
    default: Invalid(Item);
  }
}

}  // namespace

std::u16string FormatItem(std::u16string_view Item, const TVariant& Value) {
  const TItemSpec Spec = ParseItem(Item);
  std::u16string S = Convert(Item, Spec, Value);
  // The width is a minimum: longer text is kept whole.
  if (Spec.Width > static_cast<int>(S.size())) {
    const std::u16string Fill(static_cast<size_t>(Spec.Width) - S.size(), u' ');
    S = Spec.LeftAlign ? S + Fill : Fill + S;
  }
  return S;
}

std::u16string Format(std::u16string_view Fmt, const std::vector<TVar>& Args, size_t First) {
  std::u16string Out;
  size_t Next = First;
  size_t i = 0;
  while (i < Fmt.size()) {
    if (Fmt[i] != u'%') {
      Out += Fmt[i++];
      continue;
    }
    size_t End = i + 1;
    while (End < Fmt.size() && !ScriptText::IsLetter(Fmt[End])) ++End;
    // No letter follows, so the rest is plain text, like the "%" that ends "50%".
    if (End == Fmt.size()) {
      Out += Fmt.substr(i);
      break;
    }
    // Once the arguments run out, an item adds nothing and is not parsed, so it cannot raise an
    // error.
    if (Next < Args.size()) Out += FormatItem(Fmt.substr(i, End - i + 1), Args[Next++].Value);
    i = End + 1;
  }
  return Out;
}

}  // namespace ScriptFormat
