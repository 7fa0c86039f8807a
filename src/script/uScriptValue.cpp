/*
 * Implements the script's value type: setters that switch its kind, conversions to the other
 * kinds, and equality. The named constructors go through the setters, which keep S empty unless
 * the kind is vkString. Conversions return false when the value has no counterpart in the target
 * kind and leave Out unchanged then. Strings are read by ScriptText, and ToInteger builds on
 * ToInt64, so both round and parse alike.
 */
#include "script/uScriptValue.h"

#include <cmath>

#include "script/uScriptDate.h"
#include "script/uScriptText.h"

namespace {

// Rounds half to even into 64 bits; false when the value does not fit.
bool RoundToInt64(double V, int64_t& Out) {
  // Written as a negation so that NaN fails too. The upper bound is exclusive because 2^63 is an
  // exact double but one more than the largest int64_t.
  if (!(V >= -9223372036854775808.0 && V < 9223372036854775808.0)) return false;
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  Out = static_cast<int64_t>(std::nearbyint(V));
  return true;
}

bool EqualsNoCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (ScriptText::UpCase(A[i]) != ScriptText::UpCase(B[i])) return false;
  }
  return true;
}

}  // namespace

TVariant TVariant::Boolean(bool Value) {
  TVariant V;
  V.SetBoolean(Value);
  return V;
}

TVariant TVariant::Integer(int32_t Value) {
  TVariant V;
  V.SetInteger(Value);
  return V;
}

TVariant TVariant::Float(double Value) {
  TVariant V;
  V.SetFloat(Value);
  return V;
}

TVariant TVariant::Date(double Value) {
  TVariant V;
  V.SetDate(Value);
  return V;
}

TVariant TVariant::String(std::u16string Value) {
  TVariant V;
  V.SetString(std::move(Value));
  return V;
}

TVariant TVariant::String(const std::string& Utf8) { return String(ScriptText::Utf8ToUtf16(Utf8)); }

void TVariant::SetEmpty() {
  if (Kind == vkString) S.clear();
  Kind = vkEmpty;
  F = 0;
}

void TVariant::SetBoolean(bool Value) {
  if (Kind == vkString) S.clear();
  Kind = vkBoolean;
  B = Value;
}

void TVariant::SetInteger(int32_t Value) {
  if (Kind == vkString) S.clear();
  Kind = vkInteger;
  I = Value;
}

void TVariant::SetFloat(double Value) {
  if (Kind == vkString) S.clear();
  Kind = vkFloat;
  F = Value;
}

void TVariant::SetDate(double Value) {
  if (Kind == vkString) S.clear();
  Kind = vkDate;
  F = Value;
}

void TVariant::SetString(std::u16string Value) {
  Kind = vkString;
  S = std::move(Value);
}

// A string is copied straight into S, which can reuse its storage. For other kinds Other must be a
// different object, since Kind is reset before Assign reads it.
void TVariant::AssignText(const TVariant& Other) {
  if (Other.Kind == vkString) {
    S = Other.S;
    Kind = vkString;
  } else {
    S.clear();
    Kind = vkEmpty;
    Assign(Other);
  }
}

bool TVariant::ToInt64(int64_t& Out) const {
  switch (Kind) {
    case vkEmpty: Out = 0; return true;
    // True is -1, all bits set, in ToFloat as well.
    case vkBoolean: Out = B ? -1 : 0; return true;
    case vkInteger: Out = I; return true;
    case vkFloat:
    case vkDate: return RoundToInt64(F, Out);
    case vkString: {
      // Integer text is read without passing through double, which would lose digits above 2^53.
      // Other numbers follow below and are rounded: "2.5" gives 2.
      if (const auto N = ScriptText::ParseIntegerText(ScriptText::Trim(S))) {
        Out = *N;
        return true;
      }
      const auto D = ScriptText::StringToNumber(S);
      return D && RoundToInt64(*D, Out);
    }
  }
  return false;
}

bool TVariant::ToInteger(int32_t& Out) const {
  if (Kind == vkInteger) {
    Out = I;
    return true;
  }
  int64_t V;
  // The range is tested on the 64-bit value, so "$FFFFFFFF" is 4294967295 here and fails instead
  // of turning into -1.
  if (!ToInt64(V) || V < INT32_MIN || V > INT32_MAX) return false;
  Out = static_cast<int32_t>(V);
  return true;
}

bool TVariant::ToFloat(double& Out) const {
  switch (Kind) {
    case vkEmpty: Out = 0; return true;
    case vkBoolean: Out = B ? -1 : 0; return true;
    case vkInteger: Out = I; return true;
    case vkFloat:
    case vkDate: Out = F; return true;
    case vkString: {
      const auto D = ScriptText::StringToNumber(S);
      if (!D) return false;
      Out = *D;
      return true;
    }
  }
  return false;
}

bool TVariant::ToBoolean(bool& Out) const {
  switch (Kind) {
    case vkEmpty: Out = false; return true;
    case vkBoolean: Out = B; return true;
    case vkInteger: Out = I != 0; return true;
    case vkFloat:
    case vkDate: Out = F != 0; return true;
    case vkString: {
      const std::u16string T = ScriptText::Trim(S);
      // The words are tried first, in any case; other text must be a number, so "0.5" is true and
      // "abc" fails. An empty string fails as well, whereas vkEmpty converts to false.
      if (EqualsNoCase(T, u"TRUE")) return Out = true, true;
      if (EqualsNoCase(T, u"FALSE")) return Out = false, true;
      const auto D = ScriptText::StringToNumber(T);
      if (!D) return false;
      Out = *D != 0;
      return true;
    }
  }
  return false;
}

std::u16string TVariant::ToString() const {
  switch (Kind) {
    case vkEmpty: return u"";
    case vkBoolean: return B ? u"True" : u"False";
    case vkInteger: return ScriptText::IntToText(I);
    // The default 15 digits hide binary rounding noise, so 0.1 + 0.2 reads "0.3"; the text need
    // not convert back to the identical double.
    case vkFloat: return ScriptText::FloatToGeneral(F);
    case vkDate: return ScriptDate::DateTimeToText(F);
    case vkString: return S;
  }
  return u"";
}

std::string TVariant::ToUtf8() const { return ScriptText::Utf16ToUtf8(ToString()); }

const char* TVariant::KindName() const {
  switch (Kind) {
    case vkEmpty: return "Empty";
    case vkBoolean: return "Boolean";
    case vkInteger: return "Integer";
    case vkFloat: return "Double";
    case vkDate: return "Date";
    case vkString: return "String";
  }
  return "Unknown";
}

// Stricter than ScriptOps::Compare: kinds must match, so integer 1 differs from float 1, and
// strings compare case-sensitively.
bool operator==(const TVariant& A, const TVariant& B) {
  if (A.Kind != B.Kind) return false;
  switch (A.Kind) {
    case vkEmpty: return true;
    case vkBoolean: return A.B == B.B;
    case vkInteger: return A.I == B.I;
    case vkFloat:
    // Two NaNs count as equal here, unlike with the plain == on doubles, so a NaN value equals its
    // own copy.
    case vkDate: return A.F == B.F || (std::isnan(A.F) && std::isnan(B.F));
    case vkString: return A.S == B.S;
  }
  return false;
}
