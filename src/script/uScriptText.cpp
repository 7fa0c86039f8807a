/*
 * Converts text between UTF-8 and UTF-16, maps the case of single code units, trims, checks
 * variable names, and turns numbers into text and back. DecodeUtf8 and AppendUtf8 do the code
 * point work beneath the two converters. StringToNumber trims, tries ParseIntegerText and then
 * ParseDecimal, which accepts a text only when ScanDecimal consumes all of it. The float writers
 * start from std::to_chars, which like std::from_chars ignores the locale, so the decimal point
 * stays ".". Nothing is remembered between calls.
 */
#include "script/uScriptText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ScriptText {

namespace {

// Cp must be at most 0x10FFFF and no surrogate, which Utf16ToUtf8 ensures. The lead byte tells the
// length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& Out, uint32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at S[i] and its code point; 0 when invalid.
size_t DecodeUtf8(std::string_view S, size_t i, uint32_t& Cp) {
  // Read as unsigned, because a plain char may be negative from 0x80 up and would spoil the
  // comparisons and shifts.
  const auto B = [&](size_t k) { return static_cast<unsigned char>(S[k]); };
  const unsigned char C = B(i);
  size_t Len;
  uint32_t Min;
  if (C < 0x80) {
    Cp = C;
    return 1;
  } else if ((C & 0xE0) == 0xC0) {
    Len = 2, Cp = C & 0x1F, Min = 0x80;
  } else if ((C & 0xF0) == 0xE0) {
    Len = 3, Cp = C & 0x0F, Min = 0x800;
  } else if ((C & 0xF8) == 0xF0) {
    Len = 4, Cp = C & 0x07, Min = 0x10000;
  } else {
    return 0;
  }
  // The length must be checked before the loop reads the following bytes, as a sequence may be cut
  // off by the end of S.
  if (i + Len > S.size()) return 0;
  for (size_t k = 1; k < Len; ++k) {
    if ((B(i + k) & 0xC0) != 0x80) return 0;
    Cp = (Cp << 6) | (B(i + k) & 0x3F);
  }
  // Min refuses overlong forms: C0 80 would decode to 0, which is below 0x80. Surrogates and
  // values above 0x10FFFF are not valid UTF-8 either.
  if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return 0;
  return Len;
}

// Pairs where the even code is the capital and the odd one the small letter.
bool InEvenUpperRange(char16_t C) {
  // The ranges stop short of 0x130, 0x131 and 0x178, whose partners lie elsewhere; UpCase and
  // LowCase map those one by one.
  return (C >= 0x100 && C <= 0x12F) || (C >= 0x132 && C <= 0x137) || (C >= 0x14A && C <= 0x177) ||
         (C >= 0x460 && C <= 0x481) || (C >= 0x48A && C <= 0x4BF) || (C >= 0x4D0 && C <= 0x4FF);
}

// Pairs where the odd code is the capital and the even one the small letter.
bool InOddUpperRange(char16_t C) {
  return (C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E) || (C >= 0x4C1 && C <= 0x4CE);
}

bool IsSpaceOrControl(char16_t C) { return C <= 32; }

// Widens char by char without decoding, so it is right only for the plain ASCII that the number
// writers produce.
std::u16string Ascii(const char* Begin, const char* End) { return std::u16string(Begin, End); }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view S) {
  std::u16string Out;
  // Enough for the whole result: a sequence of one to three bytes gives one unit and one of four
  // bytes gives two.
  Out.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    uint32_t Cp;
    const size_t Len = DecodeUtf8(S, i, Cp);
    if (Len == 0) {
      // Only this one byte is consumed, so decoding resumes at the very next byte and a valid
      // sequence there is still recognized.
      Out += static_cast<char16_t>(static_cast<unsigned char>(S[i]));
      ++i;
      continue;
    }
    if (Cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves 0xF600,
      // giving D83D and DE00.
      Cp -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (Cp >> 10));
      Out += static_cast<char16_t>(0xDC00 + (Cp & 0x3FF));
    } else {
      Out += static_cast<char16_t>(Cp);
    }
    i += Len;
  }
  return Out;
}

std::string Utf16ToUtf8(std::u16string_view S) {
  std::string Out;
  Out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t C = S[i];
    // A high surrogate counts only with a low one right behind it; the size check comes first so
    // that S[i + 1] exists. The extra ++i then skips the low half.
    if (C >= 0xD800 && C <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
      AppendUtf8(Out, 0x10000 + ((static_cast<uint32_t>(C) - 0xD800) << 10) + (S[i + 1] - 0xDC00));
      ++i;
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      AppendUtf8(Out, 0xFFFD);
    } else {
      AppendUtf8(Out, C);
    }
  }
  return Out;
}

// Maps one unit to one unit, so the length of a string never changes; a letter without a
// single-unit capital here, such as 0xDF, is returned as it is. Not every mapping can be undone:
// 0x131 gives "I", but LowCase turns "I" into "i".
char16_t UpCase(char16_t C) {
  if (C < 0x80) return (C >= u'a' && C <= u'z') ? C - 32 : C;
  // 0xF7 is the division sign amid the letters; LowCase leaves out the multiplication sign 0xD7
  // likewise.
  if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return C - 32;
  if (C == 0xFF) return 0x178;
  if (C == 0x131) return u'I';
  if (C == 0x17F) return u'S';
  if (InEvenUpperRange(C)) return (C & 1) ? C - 1 : C;
  if (InOddUpperRange(C)) return (C & 1) ? C : C - 1;
  if ((C >= 0x3B1 && C <= 0x3C1) || (C >= 0x3C3 && C <= 0x3CB)) return C - 32;
  // Final sigma shares its capital with 0x3C3, so LowCase returns 0x3C3 for that capital and never
  // 0x3C2.
  if (C == 0x3C2) return 0x3A3;
  if (C == 0x3AC) return 0x386;
  if (C >= 0x3AD && C <= 0x3AF) return C - 37;
  if (C == 0x3CC) return 0x38C;
  if (C == 0x3CD || C == 0x3CE) return C - 63;
  if (C >= 0x430 && C <= 0x44F) return C - 32;
  if (C >= 0x450 && C <= 0x45F) return C - 80;
  // This pair lies 15 apart, which is why the odd range starts only at 0x4C1 and ends at 0x4CE.
  if (C == 0x4CF) return 0x4C0;
  if (C >= 0x561 && C <= 0x586) return C - 48;
  if (C >= 0xFF41 && C <= 0xFF5A) return C - 32;
  return C;
}

char16_t LowCase(char16_t C) {
  if (C < 0x80) return (C >= u'A' && C <= u'Z') ? C + 32 : C;
  if (C >= 0xC0 && C <= 0xDE && C != 0xD7) return C + 32;
  if (C == 0x178) return 0xFF;
  if (C == 0x130) return u'i';
  if (InEvenUpperRange(C)) return (C & 1) ? C : C + 1;
  if (InOddUpperRange(C)) return (C & 1) ? C + 1 : C;
  if ((C >= 0x391 && C <= 0x3A1) || (C >= 0x3A3 && C <= 0x3AB)) return C + 32;
  if (C == 0x386) return 0x3AC;
  if (C >= 0x388 && C <= 0x38A) return C + 37;
  if (C == 0x38C) return 0x3CC;
  if (C == 0x38E || C == 0x38F) return C + 63;
  if (C >= 0x410 && C <= 0x42F) return C + 32;
  if (C >= 0x400 && C <= 0x40F) return C + 80;
  if (C == 0x4C0) return 0x4CF;
  if (C >= 0x531 && C <= 0x556) return C + 48;
  if (C >= 0xFF21 && C <= 0xFF3A) return C + 32;
  return C;
}

std::u16string UpperCase(std::u16string_view S) {
  std::u16string Out(S);
  for (auto& C : Out) C = UpCase(C);
  return Out;
}

std::u16string LowerCase(std::u16string_view S) {
  std::u16string Out(S);
  for (auto& C : Out) C = LowCase(C);
  return Out;
}

// The temporary from TrimRight lives until the full expression ends, and TrimLeft returns a copy,
// so no view is left dangling.
std::u16string Trim(std::u16string_view S) { return TrimLeft(TrimRight(S)); }

std::u16string TrimLeft(std::u16string_view S) {
  size_t i = 0;
  while (i < S.size() && IsSpaceOrControl(S[i])) ++i;
  return std::u16string(S.substr(i));
}

std::u16string TrimRight(std::u16string_view S) {
  size_t n = S.size();
  while (n > 0 && IsSpaceOrControl(S[n - 1])) --n;
  return std::u16string(S.substr(0, n));
}

bool IsValidVarName(std::u16string_view Name) {
  if (Name.empty() || !(IsLetter(Name[0]) || Name[0] == u'_')) return false;
  size_t i = 1;
  while (i < Name.size() && IsIdentChar(Name[i])) ++i;
  if (i == Name.size()) return true;
  // Everything between the first "[" and the last character is checked below, so "a[1,-2]" passes
  // while "a[1][2]" fails at the inner "]". An empty index part, "a[]", passes too.
  if (Name[i] != u'[' || Name.back() != u']') return false;
  for (size_t k = i + 1; k + 1 < Name.size(); ++k) {
    const char16_t C = Name[k];
    if (!IsDigit(C) && C != u'-' && C != u',') return false;
  }
  return true;
}

size_t ScanDecimal(std::u16string_view S, double& Value) {
  size_t i = 0;
  if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) ++i;
  const size_t IntStart = i;
  while (i < S.size() && IsDigit(S[i])) ++i;
  size_t Digits = i - IntStart;
  if (i < S.size() && S[i] == u'.') {
    const size_t FracStart = ++i;
    while (i < S.size() && IsDigit(S[i])) ++i;
    Digits += i - FracStart;
  }
  // At least one digit is needed on either side of the point: ".5" and "1." are numbers, "." and
  // "-" are not.
  if (Digits == 0) return 0;
  size_t End = i;
  if (i < S.size() && (S[i] == u'E' || S[i] == u'e')) {
    size_t k = i + 1;
    if (k < S.size() && (S[k] == u'+' || S[k] == u'-')) ++k;
    const size_t ExpStart = k;
    while (k < S.size() && IsDigit(S[k])) ++k;
    // An exponent mark without digits is left unread rather than refused: "1E+" returns 1 with the
    // value 1, and ParseDecimal then rejects it because text remains.
    if (k > ExpStart) End = k;
  }
  std::string Buffer;
  Buffer.reserve(End);
  // std::from_chars does not accept a leading "+", so it is dropped here; End still counts it.
  for (size_t k = (S[0] == u'+') ? 1 : 0; k < End; ++k) Buffer += static_cast<char>(S[k]);
  const auto R = std::from_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value);
  // A value outside the double range is reported by from_chars as an error and so counts as no
  // number.
  if (R.ec != std::errc() || R.ptr != Buffer.data() + Buffer.size()) return 0;
  return End;
}

std::optional<double> ParseDecimal(std::u16string_view S) {
  double Value = 0;
  if (S.empty() || ScanDecimal(S, Value) != S.size()) return std::nullopt;
  return Value;
}

std::optional<int64_t> ParseIntegerText(std::u16string_view S) {
  size_t i = 0;
  bool Negative = false;
  if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) Negative = S[i++] == u'-';
  if (i >= S.size()) return std::nullopt;
  uint64_t Value = 0;
  if (S[i] == u'$') {
    if (++i >= S.size()) return std::nullopt;
    for (; i < S.size(); ++i) {
      const char16_t C = UpCase(S[i]);
      int D = IsDigit(C) ? C - u'0' : (C >= u'A' && C <= u'F') ? C - u'A' + 10 : -1;
      // Tested before the multiplication, so that the four bits shifted out are zero. Leading
      // zeros therefore do not count towards the 16 digits that fit.
      if (D < 0 || Value > (UINT64_MAX >> 4)) return std::nullopt;
      Value = Value * 16 + static_cast<uint64_t>(D);
    }
    // Hex digits give the 64-bit pattern, not a magnitude: "$FFFFFFFFFFFFFFFF" is -1.
    const int64_t Bits = static_cast<int64_t>(Value);
    return Negative ? -Bits : Bits;
  }
  for (; i < S.size(); ++i) {
    if (!IsDigit(S[i])) return std::nullopt;
    Value = Value * 10 + static_cast<uint64_t>(S[i] - u'0');
    if (Value > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
  }
  if (!Negative && Value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  // Negating while unsigned lets the magnitude 2^63 become INT64_MIN without signed overflow;
  // without a minus sign that magnitude was refused above.
  return Negative ? static_cast<int64_t>(0 - Value) : static_cast<int64_t>(Value);
}

std::optional<double> StringToNumber(std::u16string_view S) {
  const std::u16string T = Trim(S);
  // Integers go first because only that reader knows "$"; texts such as "1.5" or "1E3" are left to
  // ParseDecimal.
  if (const auto I = ParseIntegerText(T)) return static_cast<double>(*I);
  return ParseDecimal(T);
}

std::u16string FloatToGeneral(double V, int Precision) {
  if (std::isnan(V)) return u"NAN";
  if (std::isinf(V)) return V > 0 ? u"INF" : u"-INF";
  // Catches negative zero as well, so "-0" is never written.
  if (V == 0) return u"0";
  char Buf[64];
  // Rounding happens here, before the notation is chosen, so a carry already shows in the
  // exponent: 999999999999999.9 at 15 digits becomes 1 with exponent 15 and is written "1E15".
  const auto R = std::to_chars(Buf, Buf + sizeof(Buf), V, std::chars_format::scientific, Precision - 1);
  const std::string_view Text(Buf, static_cast<size_t>(R.ptr - Buf));
  const size_t EPos = Text.find('e');
  const bool Negative = Text[0] == '-';
  std::string Digits;
  for (size_t k = Negative ? 1 : 0; k < EPos; ++k) {
    if (Text[k] != '.') Digits += Text[k];
  }
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
  int Exp = 0;
  // The "+" is stepped over because from_chars would refuse it; a "-" is passed on.
  std::from_chars(Text.data() + EPos + (Text[EPos + 1] == '+' ? 2 : 1), Text.data() + Text.size(), Exp);
  std::string Out = Negative ? "-" : "";
  if (Exp >= Precision || Exp < -4) {
    Out += Digits[0];
    if (Digits.size() > 1) {
      Out += '.';
      Out.append(Digits, 1);
    }
    Out += 'E';
    Out += std::to_string(Exp);
  } else if (Exp >= 0) {
    // 1234.5 has the digits 12345 and exponent 3, so four digits go before the point. 1200 has
    // only the digits 12 and gets two zeros back.
    const size_t IntLen = static_cast<size_t>(Exp) + 1;
    if (Digits.size() <= IntLen) {
      Out += Digits + std::string(IntLen - Digits.size(), '0');
    } else {
      Out.append(Digits, 0, IntLen);
      Out += '.';
      Out.append(Digits, IntLen);
    }
  } else {
    Out += "0.";
    // For 0.00012 the exponent is -4, which puts three zeros between the point and the digits 12.
    Out.append(static_cast<size_t>(-Exp - 1), '0');
    Out += Digits;
  }
  return Ascii(Out.data(), Out.data() + Out.size());
}

std::u16string FloatToFixed(double V, int Decimals) {
  if (std::isnan(V)) return u"NAN";
  if (std::isinf(V)) return V > 0 ? u"INF" : u"-INF";
  char Buf[400];
  const auto R = std::to_chars(Buf, Buf + sizeof(Buf), V, std::chars_format::fixed, Decimals);
  // A large value with many decimals may not fit the buffer; general notation is used then.
  if (R.ec != std::errc()) return FloatToGeneral(V);
  return Ascii(Buf, R.ptr);
}

std::u16string FloatToExponent(double V, int Digits) {
  if (std::isnan(V)) return u"NAN";
  if (std::isinf(V)) return V > 0 ? u"INF" : u"-INF";
  if (Digits < 1) Digits = 1;
  char Buf[400];
  const auto R = std::to_chars(Buf, Buf + sizeof(Buf), V, std::chars_format::scientific, Digits - 1);
  std::string Text(Buf, R.ptr);
  const size_t EPos = Text.find('e');
  std::string Mantissa = Text.substr(0, EPos);
  const char Sign = Text[EPos + 1];
  std::string Exp = Text.substr(EPos + 2);
  while (Exp.size() < 3) Exp = "0" + Exp;
  const std::string Out = Mantissa + "E" + Sign + Exp;
  return Ascii(Out.data(), Out.data() + Out.size());
}

std::u16string IntToText(int64_t V) {
  const std::string S = std::to_string(V);
  return Ascii(S.data(), S.data() + S.size());
}

}  // namespace ScriptText
