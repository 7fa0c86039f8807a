/*
 * Applies the operators of the script language to variants and leaves the result in the left
 * operand. Binary handles matching integers and floats directly and passes other work to a helper
 * per operator group; Compare also serves callers that need an ordering rather than a Boolean. The
 * kinds of the two operands decide both the conversion and the kind of the result. A false return
 * means that the operator cannot be applied to these values, and the operand is then left
 * unchanged.
 */
#include "script/uScriptOps.h"

#include <cmath>

#include "script/uScriptText.h"

namespace ScriptOps {

namespace {

// Kinds that compute as 32-bit integers: Empty is 0, a Boolean -1 or 0.
bool IsIntLike(const TVariant& V) { return V.Kind == vkInteger || V.Kind == vkBoolean || V.Kind == vkEmpty; }

// Meant for the kinds IsIntLike accepts; any other kind would silently count as 0.
int64_t IntOf(const TVariant& V) {
  if (V.Kind == vkInteger) return V.I;
  if (V.Kind == vkBoolean) return V.B ? -1 : 0;
  return 0;
}

void SetInt64(TVariant& L, int64_t R) {
  // Integer overflow leaves the 32-bit range; the exact result is kept as a float.
  if (R >= INT32_MIN && R <= INT32_MAX) {
    L.SetInteger(static_cast<int32_t>(R));
  } else {
    L.SetFloat(static_cast<double>(R));
  }
}

// Every operator other than tADD and tSUB multiplies, so callers pass just these three. With
// int64_t, no sum, difference or product of two 32-bit values can overflow.
template <typename T>
T Apply(TToken Op, T A, T B) {
  return Op == tADD ? A + B : Op == tSUB ? A - B : A * B;
}

// +, - and * with the result kinds of the language.
bool Arithmetic(TToken Op, TVariant& L, const TVariant& R) {
  // Two strings are joined, and Empty acts as an empty string beside a string. A string with any
  // other kind goes on to the numeric path and must convert to a number.
  if (Op == tADD) {
    if (L.IsString() && R.IsString()) return L.S += R.S, true;
    if (L.IsString() && R.IsEmpty()) return true;
    if (L.IsEmpty() && R.IsString()) return L.SetString(R.S), true;
  }
  if (L.IsEmpty() && R.IsEmpty()) return true;
  // Two Booleans are left to the float path, so their result is a float. A Boolean beside an
  // integer computes here: TRUE + 1 is -1 + 1, the integer 0.
  if (IsIntLike(L) && IsIntLike(R) && !(L.Kind == vkBoolean && R.Kind == vkBoolean)) {
    SetInt64(L, Apply<int64_t>(Op, IntOf(L), IntOf(R)));
    return true;
  }
  double A, B;
  if (!L.ToFloat(A) || !R.ToFloat(B)) return false;
  const double Value = Apply<double>(Op, A, B);
  const bool LDate = L.Kind == vkDate;
  const bool RDate = R.Kind == vkDate;
  // A date moved by a number stays a date, while the difference of two dates and any product are
  // plain floats. The kinds are read before L is overwritten.
  if ((LDate || RDate) && Op != tMUL && !(Op == tSUB && LDate && RDate)) {
    L.SetDate(Value);
  } else {
    L.SetFloat(Value);
  }
  return true;
}

bool IntegerOp(TToken Op, TVariant& L, const TVariant& R) {
  int32_t A, B;
  if (!L.ToInteger(A) || !R.ToInteger(B)) return false;
  switch (Op) {
    case tDIV:
      // Besides zero, the quotient of the smallest integer and -1 is refused, because 2147483648
      // does not fit in 32 bits.
      if (B == 0 || (A == INT32_MIN && B == -1)) return false;
      L.SetInteger(A / B);
      return true;
    case tMOD:
      if (B == 0) return false;
      // Any remainder by -1 is 0; computing it with % would be undefined for the smallest integer.
      L.SetInteger(B == -1 ? 0 : A % B);
      return true;
    // The count is taken modulo 32, so 1 SHL 33 gives 2. Shifting as unsigned makes SHR fill with
    // zeros: -1 SHR 28 gives 15.
    case tSHL: L.SetInteger(static_cast<int32_t>(static_cast<uint32_t>(A) << (B & 31))); return true;
    case tSHR: L.SetInteger(static_cast<int32_t>(static_cast<uint32_t>(A) >> (B & 31))); return true;
    default: return false;
  }
}

bool Logical(TToken Op, TVariant& L, const TVariant& R) {
  const bool LBool = L.Kind == vkBoolean;
  const bool RBool = R.Kind == vkBoolean;
  // Two Booleans, or a Boolean and a string, give a Boolean. All other pairs, two strings
  // included, work bit by bit on 32-bit integers: 6 AND 3 gives 2.
  if ((LBool && (RBool || R.IsString())) || (RBool && L.IsString())) {
    bool A, B;
    if (!L.ToBoolean(A) || !R.ToBoolean(B)) return false;
    L.SetBoolean(Op == tAND ? (A && B) : Op == tOR ? (A || B) : (A != B));
    return true;
  }
  int32_t A, B;
  if (!L.ToInteger(A) || !R.ToInteger(B)) return false;
  L.SetInteger(Op == tAND ? (A & B) : Op == tOR ? (A | B) : (A ^ B));
  return true;
}

bool Comparison(TToken Op, TVariant& L, const TVariant& R) {
  int Cmp = 0;
  bool Unordered = false;
  if (!Compare(L, R, Cmp, Unordered)) return false;
  bool Result;
  // With NaN on either side nothing is equal, less or greater, so "<>" alone is true.
  if (Unordered) {
    Result = Op == tNEQ;
  } else {
    switch (Op) {
      case tEQU: Result = Cmp == 0; break;
      case tNEQ: Result = Cmp != 0; break;
      case tLS: Result = Cmp < 0; break;
      case tGT: Result = Cmp > 0; break;
      case tLSE: Result = Cmp <= 0; break;
      default: Result = Cmp >= 0; break;
    }
  }
  L.SetBoolean(Result);
  return true;
}

template <typename T>
int ThreeWay(T A, T B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

}  // namespace

// Cmp is set only when the result is true and Unordered is false; otherwise it keeps the caller's
// value. The order of the tests matters, because strings and Booleans have rules of their own
// before the numeric comparison.
bool Compare(const TVariant& L, const TVariant& R, int& Cmp, bool& Unordered) {
  Unordered = false;
  if (L.Kind == vkInteger && R.Kind == vkInteger) return Cmp = ThreeWay(L.I, R.I), true;
  if (L.IsString() || R.IsString()) {
    if (L.IsString() && R.IsString()) return Cmp = ThreeWay(L.S.compare(R.S), 0), true;
    // Empty equals an empty string and sorts before any other.
    if (L.IsEmpty()) return Cmp = R.S.empty() ? 0 : -1, true;
    if (R.IsEmpty()) return Cmp = L.S.empty() ? 0 : 1, true;
    // Beside a Boolean the string is read as a Boolean. Beside a number it falls through to the
    // float comparison, so "10" is greater than 9.
    if (L.Kind == vkBoolean || R.Kind == vkBoolean) {
      bool A, B;
      if (!L.ToBoolean(A) || !R.ToBoolean(B)) return false;
      return Cmp = ThreeWay(A, B), true;
    }
  }
  // Must come before the integer-like case: here FALSE sorts below TRUE, whereas IntOf makes TRUE
  // -1, which would reverse them. Against an integer that value does apply, so TRUE is less than
  // 0.
  if (L.Kind == vkBoolean && R.Kind == vkBoolean) return Cmp = ThreeWay(L.B, R.B), true;
  if (IsIntLike(L) && IsIntLike(R)) return Cmp = ThreeWay(IntOf(L), IntOf(R)), true;
  double A, B;
  if (!L.ToFloat(A) || !R.ToFloat(B)) return false;
  if (std::isnan(A) || std::isnan(B)) return Unordered = true, true;
  Cmp = ThreeWay(A, B);
  return true;
}

bool Binary(TToken Op, TVariant& L, const TVariant& R) {
  switch (Op) {
    case tADD:
    case tSUB:
    case tMUL:
      // Shortcuts for equal kinds; they give the same results as Arithmetic without its kind
      // tests.
      if (L.Kind == vkInteger && R.Kind == vkInteger) {
        SetInt64(L, Apply<int64_t>(Op, L.I, R.I));
        return true;
      }
      if (L.Kind == vkFloat && R.Kind == vkFloat) {
        L.F = Apply<double>(Op, L.F, R.F);
        return true;
      }
      return Arithmetic(Op, L, R);
    case tDIVIDE: {
      double A, B;
      if (!L.ToFloat(A) || !R.ToFloat(B)) return false;
      // The result is a float even for two integers: 7 / 2 gives 3.5. Unlike DIV, a zero divisor
      // does not make the operation fail.
      L.SetFloat(A / B);
      return true;
    }
    case tPWR: {
      double A, B;
      if (!L.ToFloat(A) || !R.ToFloat(B)) return false;
      L.SetFloat(std::pow(A, B));
      return true;
    }
    case tDIV:
    case tMOD:
    case tSHL:
    case tSHR: return IntegerOp(Op, L, R);
    case tAND:
    case tOR:
    case tXOR: return Logical(Op, L, R);
    case tEQU:
    case tNEQ:
    case tLS:
    case tGT:
    case tLSE:
    case tGTE: return Comparison(Op, L, R);
    default: return false;
  }
}

bool Unary(TToken Op, TVariant& V) {
  // Accepts every kind and changes nothing, even a string that is not a number.
  if (Op == tADD) return true;
  if (Op == tSUB) {
    switch (V.Kind) {
      case vkEmpty: V.SetInteger(0); return true;
      // TRUE counts as -1, so its negation is 1.
      case vkBoolean: V.SetInteger(V.B ? 1 : 0); return true;
      // Widened first because the smallest integer has no 32-bit negation; SetInt64 then stores
      // 2147483648 as a float.
      case vkInteger: SetInt64(V, -static_cast<int64_t>(V.I)); return true;
      case vkFloat:
      case vkDate: V.F = -V.F; return true;
      case vkString: {
        double D;
        if (!V.ToFloat(D)) return false;
        V.SetFloat(-D);
        return true;
      }
    }
    return false;
  }
  if (Op != tNOT) return false;
  switch (V.Kind) {
    // Empty counts as 0, and inverting all its bits gives -1.
    case vkEmpty: V.SetInteger(-1); return true;
    case vkBoolean: V.B = !V.B; return true;
    case vkInteger: V.I = ~V.I; return true;
    case vkFloat:
    case vkDate: {
      int32_t I;
      if (!V.ToInteger(I)) return false;
      V.SetInteger(~I);
      return true;
    }
    case vkString: {
      // Integer text is tried first and inverted bit by bit, so "5" gives -6. Text that is no
      // integer, or one outside 32 bits, must convert to a Boolean or the operation fails.
      const auto N = ScriptText::ParseIntegerText(ScriptText::Trim(V.S));
      if (N && *N >= INT32_MIN && *N <= INT32_MAX) {
        V.SetInteger(~static_cast<int32_t>(*N));
        return true;
      }
      bool B;
      if (!V.ToBoolean(B)) return false;
      V.SetBoolean(!B);
      return true;
    }
  }
  return false;
}

}  // namespace ScriptOps
