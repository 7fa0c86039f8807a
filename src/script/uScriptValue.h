// The script's dynamically typed value (TVariant) and its conversions, and TVar, a value with a
// name as scripts, registered functions and the host exchange it. Values own their text; they
// are plain copyable data. Conversions never raise: they report success, and the caller turns a
// failure into the error of the operation that asked for it.
#pragma once

#include <cstdint>
#include <string>

// Longest string value, in UTF-16 code units: a script that doubles a string in a loop reaches
// it within a few dozen statements, long before the statement budget would stop it.
inline constexpr size_t kMaxStringLength = size_t{1} << 24;

enum TVarKind : uint8_t { vkEmpty, vkBoolean, vkInteger, vkFloat, vkDate, vkString };

struct TVariant {
  TVarKind Kind = vkEmpty;
  union {
    bool B;
    int32_t I;
    double F;  // vkFloat, and vkDate: days since 30 December 1899, the fraction the time of day
  };
  std::u16string S;  // vkString only

  TVariant() : F(0) {}
  static TVariant Boolean(bool Value);
  static TVariant Integer(int32_t Value);
  static TVariant Float(double Value);
  static TVariant Date(double Value);
  static TVariant String(std::u16string Value);
  static TVariant String(const std::string& Utf8);

  bool IsEmpty() const { return Kind == vkEmpty; }
  bool IsString() const { return Kind == vkString; }
  bool IsNumber() const { return Kind == vkInteger || Kind == vkFloat || Kind == vkDate; }

  void SetEmpty();
  void SetBoolean(bool Value);
  void SetInteger(int32_t Value);
  void SetFloat(double Value);
  void SetDate(double Value);
  void SetString(std::u16string Value);
  // Copies Other without touching the text when neither holds one.
  void Assign(const TVariant& Other) {
    if (Other.Kind == vkString || Kind == vkString) return AssignText(Other);
    Kind = Other.Kind;
    if (Kind == vkInteger) {
      I = Other.I;
    } else if (Kind == vkBoolean) {
      B = Other.B;
    } else {
      F = Other.F;
    }
  }

  // Floats round half to even; strings must read as a number; the result must fit 32 bits.
  bool ToInteger(int32_t& Out) const;
  // Like ToInteger but 64 bits wide.
  bool ToInt64(int64_t& Out) const;
  bool ToFloat(double& Out) const;
  // A number is true when non-zero; a string reads "True"/"False" in any case, or a number.
  bool ToBoolean(bool& Out) const;
  // Integers in decimal, floats with up to 15 significant digits, "True"/"False", dates as text.
  std::u16string ToString() const;
  std::string ToUtf8() const;
  // The kind's name as conversion messages print it.
  const char* KindName() const;

 private:
  void AssignText(const TVariant& Other);
};

bool operator==(const TVariant& A, const TVariant& B);

// A named value: a variable in transit, an argument of a registered function ("VAR" or "VALUE"),
// a result.
struct TVar {
  std::u16string Name;
  TVariant Value;

  TVar() = default;
  TVar(std::u16string AName, TVariant AValue) : Name(std::move(AName)), Value(std::move(AValue)) {}
};
