// The operators of the script language applied to values: arithmetic with its result kinds,
// integer division and shifts, logical or bitwise AND/OR/XOR, comparison, and the unary
// operators. Every operation reports failure instead of raising; the caller turns it into
// "Invalid operand types for ...".
#pragma once

#include "script/uScriptLexer.h"
#include "script/uScriptValue.h"

namespace ScriptOps {

// L := L Op R for every binary operator token (arithmetic, logical and comparison).
bool Binary(TToken Op, TVariant& L, const TVariant& R);

// The common cases of loops, +, - and * on integers and floats, without a call; false when
// another rule applies (other kinds, integer overflow) and Binary must decide.
inline bool FastArithmetic(TToken Op, TVariant& L, const TVariant& R) {
  if (Op != tADD && Op != tSUB && Op != tMUL) return false;
  if (L.Kind == vkInteger && R.Kind == vkInteger) {
    const int64_t A = L.I, B = R.I;
    const int64_t V = Op == tADD ? A + B : Op == tSUB ? A - B : A * B;
    if (V < INT32_MIN || V > INT32_MAX) return false;
    L.I = static_cast<int32_t>(V);
    return true;
  }
  double A, B;
  if (L.Kind == vkFloat) A = L.F; else if (L.Kind == vkInteger) A = L.I; else return false;
  if (R.Kind == vkFloat) B = R.F; else if (R.Kind == vkInteger) B = R.I; else return false;
  L.Kind = vkFloat;
  L.F = Op == tADD ? A + B : Op == tSUB ? A - B : A * B;
  return true;
}

// V := Op V for tADD, tSUB and tNOT.
bool Unary(TToken Op, TVariant& V);
// Three-way comparison after bringing both sides to a common kind. Unordered is set when a
// float side is not a number; Cmp is then meaningless.
bool Compare(const TVariant& L, const TVariant& R, int& Cmp, bool& Unordered);

}  // namespace ScriptOps
