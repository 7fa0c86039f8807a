// Expression evaluation: literals, every operator with its result kinds, precedence, value
// conversions, and the errors an expression reports.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "script/uScriptOps.h"

namespace {

// "Kind:text" of the value, or "!code message" of the recorded error, or "!0" for an expression
// that fails without an error of its own (unused tokens).
std::string Evaluate(const std::string& Expr) {
  // A new interpreter for each expression means that no earlier error has to be cleared before
  // Calculate. E holds an Empty value and STR a string, for the cases that need an operand no
  // literal can give or a variable that is not an array.
  TScript S;
  S.SetValue("E", TVariant());
  S.SetValue("STR", TVariant::String(u"xyz"));
  TVar R;
  if (!S.Calculate(std::string_view(Expr), R)) return "!" + std::to_string(S.ErrCode()) + " " + U8(S.ErrMsg());
  return std::string(R.Value.KindName()) + ":" + R.Value.ToUtf8();
}

struct TCase {
  const char* Expr;
  const char* Result;
};

void Check(const std::vector<TCase>& Cases) {
  for (const auto& C : Cases) EXPECT_EQ(Evaluate(C.Expr), C.Result) << C.Expr;
}

// The decimal point, not the value, makes a literal a Double: 1e3 is Integer 1000, and 1E-3 is
// 0.001 brought to Integer 0. The Integer range ends one short of the 32-bit maximum, so
// 2147483647 is already a Double.
TEST(ScriptExpressions, Literals) {
  Check({
      {"2", "Integer:2"},
      {"2.0", "Double:2"},
      {"2147483646", "Integer:2147483646"},
      {"2147483647", "Double:2147483647"},
      {"1E-3", "Integer:0"},
      {"1e3", "Integer:1000"},
      {"1.5E+2", "Double:150"},
      {"0.1", "Double:0.1"},
      {"'Text'", "String:Text"},
      {"''", "String:"},
      {"TRUE", "Boolean:True"},
      {"false", "Boolean:False"},
      {"1.2.3", "!1 Invalid number: 1.2.3"},
      {"1ABC", "!1 Invalid number: 1ABC"},
      {"1E", "!1 Invalid number: 1E"},
      {"'abc", "!6 Unterminated string: 'abc"},
  });
}

// TRUE counts as -1, which makes TRUE + 1 zero. Two strings are joined by +, but one string beside
// a number is converted, as are both sides of - and *. An Integer sum that overflows becomes a
// Double instead of wrapping.
TEST(ScriptExpressions, ArithmeticResultKinds) {
  // DIV rounds its operands first, so 7.6 DIV 2 is 8 DIV 2, and then cuts towards zero: -7 DIV 2
  // is -3 and leaves -1 for MOD. SHR shifts in zeros, so the 32 set bits of -1 moved by 28 leave
  // 15. Dividing by zero gives INF with / but an error with DIV and MOD.
  Check({
      {"1 + 2", "Integer:3"},
      {"1 + 2.5", "Double:3.5"},
      {"'1' + 2", "Double:3"},
      {"'a' + 'b'", "String:ab"},
      {"E + 'b'", "String:b"},
      {"E + 2", "Integer:2"},
      {"E + 2.5", "Double:2.5"},
      {"TRUE + 1", "Integer:0"},
      {"TRUE + TRUE", "Double:-2"},
      {"'3' - '1'", "Double:2"},
      {"'2' * '3'", "Double:6"},
      {"2 * 3", "Integer:6"},
      {"7 / 2", "Double:3.5"},
      {"8 / 2", "Double:4"},
      {"7 DIV 2", "Integer:3"},
      {"7.6 DIV 2", "Integer:4"},
      {"(0 - 7) DIV 2", "Integer:-3"},
      {"7 MOD 3", "Integer:1"},
      {"(0 - 7) MOD 3", "Integer:-1"},
      {"2 ^ 3", "Double:8"},
      {"2 ^ 0.5 * 2 ^ 0.5", "Double:2"},
      {"1 SHL 4", "Integer:16"},
      {"(0 - 1) SHR 28", "Integer:15"},
      {"2147483646 + 2147483646", "Double:4294967292"},
      {"1 / 0", "Double:INF"},
      {"-1 / 0", "Double:-INF"},
      {"'a' + 1", "!5 Invalid operand types for \"+\""},
      {"'a' - 'b'", "!5 Invalid operand types for \"-\""},
      {"7 DIV 0", "!5 Invalid operand types for \"DIV\""},
      {"7 MOD 0", "!5 Invalid operand types for \"MOD\""},
      {"1 / 'x'", "!5 Invalid operand types for \"/\""},
  });
}

// With truth values on both sides, or texts that spell them, the result is Boolean. A number on
// one side makes the operation bitwise: TRUE AND 1 is -1 AND 1, which is 1. NOT 1.5 first rounds
// to the even 2 and then flips its bits to -3.
TEST(ScriptExpressions, LogicalAndBitwise) {
  Check({
      {"5 AND 3", "Integer:1"},
      {"5 OR 3", "Integer:7"},
      {"5 XOR 3", "Integer:6"},
      {"TRUE AND FALSE", "Boolean:False"},
      {"TRUE OR 'false'", "Boolean:True"},
      {"'true' XOR TRUE", "Boolean:False"},
      {"TRUE AND 1", "Integer:1"},
      {"TRUE AND 'maybe'", "!5 Invalid operand types for \"AND\""},
      {"NOT TRUE", "Boolean:False"},
      {"NOT 0", "Integer:-1"},
      {"NOT 1.5", "Integer:-3"},
      {"NOT '5'", "Integer:-6"},
      {"NOT 'true'", "Boolean:False"},
      {"NOT E", "Integer:-1"},
      {"NOT 'x'", "!5 Invalid operand types for \"NOT\""},
      {"-'2.5'", "Double:-2.5"},
      {"-E", "Integer:0"},
      {"+'a'", "String:a"},
  });
}

// Two strings are compared by character code, so 'B' comes before 'a' and '10' is less than '9'.
// With a number on one side the string is converted, so '10' > 9 holds. Empty equals both 0 and
// '', and 0/0 is NAN, which is unequal even to itself.
TEST(ScriptExpressions, Comparisons) {
  Check({
      {"1 < 2", "Boolean:True"},
      {"2 <= 2", "Boolean:True"},
      {"2 <> 2", "Boolean:False"},
      {"1 = 1.0", "Boolean:True"},
      {"'abc' < 'abd'", "Boolean:True"},
      {"'ab' < 'abc'", "Boolean:True"},
      {"'B' < 'a'", "Boolean:True"},
      {"'10' = 10", "Boolean:True"},
      {"'10' > 9", "Boolean:True"},
      {"'10' > '9'", "Boolean:False"},
      {"TRUE = 'true'", "Boolean:True"},
      {"TRUE = -1", "Boolean:True"},
      {"E = 0", "Boolean:True"},
      {"E = ''", "Boolean:True"},
      {"0/0 = 0/0", "Boolean:False"},
      {"0/0 <> 0/0", "Boolean:True"},
      {"'x' = 1", "!5 Invalid operand types for \"=\""},
  });
}

// A leading minus binds more loosely than ^, so -2 ^ 2 is -(2 ^ 2). NOT binds more tightly than a
// comparison: NOT 1 is -2, which makes NOT 1 = -2 true. A sign is accepted after = but not after
// *.
TEST(ScriptExpressions, Precedence) {
  Check({
      {"1 + 2 * 3", "Integer:7"},
      {"(1 + 2) * 3", "Integer:9"},
      {"2 * 3 ^ 2", "Double:18"},
      {"1 - 2 - 3", "Integer:-4"},
      {"-2 * 3", "Integer:-6"},
      {"-2 ^ 2", "Double:-4"},
      {"1 > 2 OR 3 > 2", "Boolean:True"},
      {"1 < 2 AND 2 < 3", "Boolean:True"},
      {"NOT 1 = -2", "Boolean:True"},
      {"1 OR 2 AND 3", "Integer:3"},
      {"2 * -3", "!1 Unknown or invalid operator in expression: -"},
      {"NOT NOT TRUE", "!1 Unknown or invalid operator in expression: NOT"},
  });
}

// Leftover tokens fail without an error of their own, shown as "!0 ", but inside function
// arguments they become error 7. SIN() has no argument at all and is refused by the function,
// while the comma in SIN(,) leaves an empty expression that fails earlier with code 1.
TEST(ScriptExpressions, SyntaxErrors) {
  Check({
      {"", "!1 Empty string - not expression"},
      {"1 +", "!1 Unknown or invalid operator in expression: "},
      {"(1 + 2", "!2 ')' expected"},
      {"(1 + 2]", "!2 ')' expected"},
      {"1 2", "!0 "},
      {"X", "!3 Variable not found: X"},
      {"FOO(1)", "!8 Unknown function: FOO"},
      {"SIN(1", "!1 Invalid function params: ( 1  "},
      {"A[1", "!21 ] expected"},
      {"STR[1", "!21 ] expected"},
      {"SIN(1, 2)", "!7 Invalid parameters, function SIN"},
      {"SIN(1 2)", "!7 Invalid expression in function params: 1 2  "},
      {"SIN()", "!7 Invalid parameters, function SIN"},
      {"SIN(,)", "!1 Empty string - not expression"},
  });
}

TEST(ScriptExpressions, ErrorLineIsTheExpressionForSyntaxAndOperands) {
  TScript S;
  TVar R;
  // The recorded line is put together from tokens, each followed by a blank, and ends with one
  // more. That is why the expected text has two blanks at its end.
  EXPECT_FALSE(S.Calculate("1 + 'a'", R));
  EXPECT_EQ(U8(S.ErrLine()), "1 + 'a'  ");
  // The argument is an expression of its own.
  S.Execute(u"");
  EXPECT_FALSE(S.Calculate("SIN(1 +)", R));
  EXPECT_EQ(ErrorOf(S), "1 [Unknown or invalid operator in expression: ] [1 +  ]");
}

TEST(ScriptExpressions, CalculateKeepsFailingUntilTheNextRun) {
  TScript S;
  TVar R;
  EXPECT_FALSE(S.Calculate("X", R));
  // The expression is valid. It fails only because the error for X is still recorded, and the
  // empty run below is what clears it.
  EXPECT_FALSE(S.Calculate("1", R));
  S.Execute(u"");
  EXPECT_TRUE(S.Calculate("1", R));
}

// Conversion to Integer rounds halves to even, so 2.5 gives 2 and 3.5 gives 4, and it fails
// outside 32 bits. As text a Double has up to 15 digits before the exponent form starts:
// 123456789012345 is written out, 1e15 is not. A Date prints only the parts it has, so 0.25 is
// just 06:00:00.
TEST(ScriptExpressions, Conversions) {
  const struct {
    TVariant Value;
    const char* Integer;  // "!" when the conversion fails
    const char* Text;
  } Cases[] = {
      {TVariant::Float(2.5), "2", "2.5"},
      {TVariant::Float(3.5), "4", "3.5"},
      {TVariant::Float(-2.5), "-2", "-2.5"},
      {TVariant::Float(1e10), "!", "10000000000"},
      {TVariant::Float(1e15), "!", "1E15"},
      {TVariant::Float(123456789012345.0), "!", "123456789012345"},
      {TVariant::Float(0.0001), "0", "0.0001"},
      {TVariant::Float(0.00001), "0", "1E-5"},
      {TVariant::Float(1.0 / 3), "0", "0.333333333333333"},
      {TVariant::Float(0.1 + 0.2), "0", "0.3"},
      {TVariant::String(u" 12 "), "12", " 12 "},
      {TVariant::String(u"$FF"), "255", "$FF"},
      {TVariant::String(u"2.5"), "2", "2.5"},
      {TVariant::String(u"abc"), "!", "abc"},
      {TVariant::Boolean(true), "-1", "True"},
      {TVariant(), "0", ""},
      {TVariant::Date(36526.5), "36526", "2000-01-01 12:00:00"},
      {TVariant::Date(36526), "36526", "2000-01-01"},
      {TVariant::Date(0.25), "0", "06:00:00"},
  };
  for (const auto& C : Cases) {
    int32_t I;
    EXPECT_EQ(C.Value.ToInteger(I) ? std::to_string(I) : "!", C.Integer) << C.Text;
    EXPECT_EQ(C.Value.ToUtf8(), C.Text);
  }
  bool B;
  // B is likewise read only behind a successful conversion, because && stops at the first false
  // operand.
  EXPECT_TRUE(TVariant::String(u"TrUe").ToBoolean(B) && B);
  EXPECT_TRUE(TVariant::String(u"0").ToBoolean(B) && !B);
  EXPECT_FALSE(TVariant::String(u"yes").ToBoolean(B));
}

}  // namespace
