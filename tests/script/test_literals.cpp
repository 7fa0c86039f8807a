// The plain-literal path of «Result := Text»: a number text written as digits (with a sign, a
// point, an exponent) gives the same RESULT, of the same kind, and the same statement charge as
// the interpreter running the statement; every other text is left to the interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ScriptTestUtil.h"
#include "script/uScript.h"

namespace {

struct TOutcome {
  bool Ok = false;
  TVar Result;
  uint64_t Executed = 0;  // statements counted
  uint64_t Charged = 0;   // taken from the budget in force
};

// The readings must be taken with the budget already in force. StatementsLeft counts down what
// that budget has left while StatementsExecuted counts up, hence the two differences are taken in
// opposite order. RESULT is fetched whether or not Run succeeded, so callers check Ok before they
// use Result.
template <typename TRun>
TOutcome Measure(TScript& S, TRun Run) {
  TOutcome O;
  TStatementBudget Budget(S, 1000);
  const uint64_t Executed = S.StatementsExecuted(), Left = S.StatementsLeft();
  O.Ok = Run();
  O.Executed = S.StatementsExecuted() - Executed;
  O.Charged = Left - S.StatementsLeft();
  S.VarByName(std::string_view("RESULT"), O.Result);
  return O;
}

// Plain == would take 0.0 and -0.0 for equal; comparing the bytes keeps the sign of zero, which
// the "-0.0" row needs.
bool SameBits(double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; }

TEST(LiteralPath, GivesWhatTheInterpreterGives) {
  const char* Texts[] = {
      "0",           "7",          "-7",          "+7",        "007",         "2147483646",  "2147483647",
      "-2147483647", "-2147483648", "4294967296", "99999999999999999999",    "0.5",         "-0.5",
      "+0.25",       "0.0",        "-0.0",        "-0",        "1.000000001", "3.14159265358979",
      "1e5",         "1E5",        "1e+5",        "1E-3",      "-2.5e-7",     "6.02E23",
      "  0.75 ",     "\t-1\n",     "0.1234567890123456789",
  };
  for (const char* Text : Texts) {
    SCOPED_TRACE(Text);
    // Two separate interpreters, so neither a RESULT nor a count left by one path can reach the
    // other.
    TScript Fast, Slow;
    const TOutcome F = Measure(Fast, [&] { return Fast.AssignLiteralResult(std::string_view(Text)); });
    const TOutcome I =
        Measure(Slow, [&] { return Slow.Execute(std::string_view(std::string("Result := ") + Text)); });
    ASSERT_TRUE(F.Ok) << "the fast path refused a plain literal";
    ASSERT_TRUE(I.Ok) << U8(Slow.ErrMsg());
    EXPECT_EQ(F.Result.Value.Kind, I.Result.Value.Kind);
    double A = 0, B = 0;
    ASSERT_TRUE(F.Result.Value.ToFloat(A));
    ASSERT_TRUE(I.Result.Value.ToFloat(B));
    EXPECT_TRUE(SameBits(A, B)) << A << " vs " << B;
    EXPECT_EQ(F.Executed, I.Executed);
    EXPECT_EQ(F.Charged, I.Charged);
    EXPECT_EQ(Fast.ErrCode(), 0);
  }
}

// A refusal must also leave no RESULT behind, since a value stored before the text was found unfit
// would look like an outcome.
TEST(LiteralPath, LeavesEverythingElseToTheInterpreter) {
  const char* Texts[] = {"", "pi", "1.", ".5", "1e", "1e+", "- 5", "--5", "5-", "1.5.2", "0x10", "$FF", "1_000",
                         "1 2", "2*3", "(1)", "1,5", "١",
                         "1e400", "1e-400"};  // beyond a double: the interpreter's error
  for (const char* Text : Texts) {
    TScript S;
    EXPECT_FALSE(S.AssignLiteralResult(std::string_view(Text))) << Text;
    EXPECT_FALSE(S.VarExists(std::string_view("RESULT"))) << Text;
  }
}

TEST(LiteralPath, ALiteralBeyondTheBudgetFailsAsTheInterpreterDoes) {
  TScript& S = SharedScript();
  S.ClearVars();
  std::string Fast;
  uint64_t FastLeft = 0, SlowLeft = 0;
  {
    // One is too little even for a single assignment, which costs two: the statement and the block
    // of the main program. FastLeft is read inside the braces, while this budget is still in
    // force. If nothing is thrown, Fast stays empty and the comparison below fails.
    TStatementBudget Budget(S, 1);
    try {
      EvaluateNumber(std::string_view("0.5"), 0);
    } catch (const EScriptError& E) {
      Fast = E.what();
    }
    FastLeft = S.StatementsLeft();
  }
  TScript Slow;
  {
    TStatementBudget Budget(Slow, 1);
    EXPECT_FALSE(Slow.Execute(std::string_view("Result := 0.5")));
    SlowLeft = Slow.StatementsLeft();
  }
  EXPECT_EQ(Fast, U8(Slow.ErrMsg()) + " in '0.5'");
  EXPECT_EQ(FastLeft, SlowLeft);
}

// Names are folded to upper case before scanning, yet the message must show Cutz as typed,
// followed by the whole expression in quotes.
TEST(LiteralPath, ExpressionErrorsNameTheExpressionAsWritten) {
  ResetSharedScript();
  try {
    EvaluateNumber(std::string_view("-Cutz / 2"), 0);
    FAIL() << "no error";
  } catch (const EScriptError& E) {
    EXPECT_STREQ(E.what(), "Variable not found: Cutz in '-Cutz / 2'");
  }
}

TEST(LiteralPath, EvaluateNumberAndAssignResultUseIt) {
  ResetSharedScript();
  TScript& S = SharedScript();
  const uint64_t Before = S.StatementsExecuted();
  EXPECT_EQ(EvaluateNumber(std::string_view("-1.5e1"), 0), -15.0);
  AssignResult("42");
  TVar R;
  ASSERT_TRUE(S.VarByName(std::string_view("RESULT"), R));
  EXPECT_EQ(R.Value.Kind, vkInteger);
  // Two literal results at two each make 4. The check stands before the next expressions, which
  // would add their own charge.
  EXPECT_EQ(S.StatementsExecuted() - Before, 4u);
  // An expression still goes through the interpreter, and its errors still read as before.
  EXPECT_EQ(EvaluateNumber(std::string_view("2 * 3"), 0), 6.0);
  EXPECT_THROW(EvaluateNumber(std::string_view("Nope"), 0), EScriptError);
}

}  // namespace
