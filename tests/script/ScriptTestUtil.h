// Helpers of the script tests: a fresh interpreter per case, expected variables written as
// (name, kind, text), and the recorded error as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/uScript.h"
#include "script/uScriptText.h"

struct TExpectedVar {
  const char* Name;
  TVarKind Kind;
  const char* Text;  // the value's text form; nullptr: the variable must not exist
};

inline std::string U8(const std::u16string& S) { return ScriptText::Utf16ToUtf8(S); }

// "NAME=Kind:text" of a variable, or "NAME missing".
inline std::string Describe(const TScript& S, const char* Name) {
  TVar V;
  if (!S.VarByName(std::string_view(Name), V)) return std::string(Name) + " missing";
  return std::string(Name) + "=" + V.Value.KindName() + ":" + V.Value.ToUtf8();
}

inline std::string Expected(const TExpectedVar& E) {
  if (!E.Text) return std::string(E.Name) + " missing";
  TVariant Kind;
  Kind.Kind = E.Kind;
  return std::string(E.Name) + "=" + Kind.KindName() + ":" + E.Text;
}

inline std::string ErrorOf(const TScript& S) {
  return std::to_string(S.ErrCode()) + " [" + U8(S.ErrMsg()) + "] [" + U8(S.ErrLine()) + "]";
}
