// Text helpers of the script layer: UTF-8/UTF-16 at the host boundary, case mapping of UTF-16
// code units, trimming, the identifier character class, variable-name validity, and the number
// texts (the decimal reader and the float writers). Number texts always use "." whatever the
// process locale is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ScriptText {

// Invalid UTF-8 bytes are taken as Latin-1 characters, so no byte of the input is lost.
std::u16string Utf8ToUtf16(std::string_view S);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view S);

char16_t UpCase(char16_t C);
char16_t LowCase(char16_t C);
std::u16string UpperCase(std::u16string_view S);
std::u16string LowerCase(std::u16string_view S);

// Trimming removes code units up to 32.
std::u16string Trim(std::u16string_view S);
std::u16string TrimLeft(std::u16string_view S);
std::u16string TrimRight(std::u16string_view S);

inline bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
inline bool IsLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }
inline bool IsIdentChar(char16_t C) { return IsDigit(C) || IsLetter(C) || C == u'_'; }
inline bool IsBlank(char16_t C) { return C == 9 || C == 10 || C == 13 || C == 32; }

// A letter or "_", identifier characters, and optionally one final index part "[...]" holding
// only digits, "-" and ",".
bool IsValidVarName(std::u16string_view Name);

// The whole text as [sign] digits [. digits] [E [sign] digits]; nothing when malformed or out of
// the double range.
std::optional<double> ParseDecimal(std::u16string_view S);
// Reads the longest decimal number at the start of S (no blanks skipped). Returns the number of
// code units that form a valid number (0: none) and its value.
size_t ScanDecimal(std::u16string_view S, double& Value);
// A decimal integer or "$" followed by hex digits, with an optional sign; 64 bits.
std::optional<int64_t> ParseIntegerText(std::u16string_view S);
// A string as a number: blanks around it allowed; integer texts (decimal or "$" hex) or decimals.
std::optional<double> StringToNumber(std::u16string_view S);

// Up to Precision significant digits; fixed notation unless the exponent is too large or small.
std::u16string FloatToGeneral(double V, int Precision = 15);
// Fixed notation with the given number of decimals.
std::u16string FloatToFixed(double V, int Decimals);
// Scientific notation "d.dddE+ddd" with Digits significant digits.
std::u16string FloatToExponent(double V, int Digits);
std::u16string IntToText(int64_t V);

inline std::u16string U(std::string_view Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

}  // namespace ScriptText
