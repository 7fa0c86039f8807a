// The bounds that keep a hostile script from hanging the program or exhausting its memory: the
// statement budget (programs that never end are stopped with a clear error once the budget in
// force is spent, whatever kind of loop or call keeps them going; budgets nest), the longest
// string, and what all variables together may hold.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "script/uScriptVars.h"

namespace {

const std::string kLimit1000 = "Script statement limit exceeded: more than 1000 statements";

TEST(StatementBudget, EndlessProgramsStopWithTheLimitError) {
  const char* Programs[] = {
      "X := 0; WHILE TRUE DO X := X + 1",
      "WHILE TRUE DO BEGIN END",
      "REPEAT UNTIL FALSE",
      "FOR I := 1 TO 2000000000 DO ;",
      "L: X := 1; GOTO L",
      // Each call is well within the nesting limit, but there are two to the power 900 of them.
      "FUNCTION F(N); BEGIN IF N > 0 THEN BEGIN F(N - 1); F(N - 1) END; Result := 0 END; F(900)",
  };
  for (const char* Program : Programs) {
    TScript S;
    TStatementBudget Budget(S, 1000);
    EXPECT_FALSE(S.Execute(std::string_view(Program))) << Program;
    EXPECT_EQ(S.ErrCode(), 27) << Program;
    EXPECT_EQ(U8(S.ErrMsg()), kLimit1000) << Program;
  }
}

TEST(StatementBudget, AProgramWithinTheBudgetRunsAndSpendsIt) {
  TScript S;
  TStatementBudget Budget(S, 1000);
  const uint64_t Before = S.StatementsExecuted();
  ASSERT_TRUE(S.Execute(std::string_view("X := 0; FOR I := 1 TO 10 DO X := X + I")));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:55");
  // Two statements, and eleven blocks: the main program and ten loop passes.
  EXPECT_EQ(S.StatementsExecuted() - Before, 23u);
  EXPECT_TRUE(S.SpendStatements(1000 - 23));
  EXPECT_FALSE(S.SpendStatements(1));
}

TEST(StatementBudget, WithoutBudgetNothingIsLimited) {
  TScript S;
  EXPECT_EQ(S.StatementLimit(), 0u);
  EXPECT_TRUE(S.SpendStatements(UINT64_MAX));
  EXPECT_TRUE(S.Execute(std::string_view("FOR I := 1 TO 100000 DO X := I")));
}

TEST(StatementBudget, NestedBudgetsKeepTheSmallerRemainder) {
  TScript S;
  {
    TStatementBudget Outer(S, 1000);
    ASSERT_TRUE(S.SpendStatements(400));
    {
      // The outer remainder (600) is smaller: it stays in force, under the outer limit's text.
      TStatementBudget Inner(S, 1'000'000);
      EXPECT_EQ(S.StatementLimit(), 1000u);
      EXPECT_FALSE(S.Execute(std::string_view("WHILE TRUE DO ;")));
      EXPECT_EQ(U8(S.ErrMsg()), kLimit1000);
    }
    EXPECT_FALSE(S.SpendStatements(1));
  }
  {
    TStatementBudget Outer(S, 1000);
    {
      TStatementBudget Inner(S, 100);
      EXPECT_EQ(S.StatementLimit(), 100u);
      EXPECT_TRUE(S.SpendStatements(60));
    }
    // What the inner budget spent is gone from the outer one too.
    EXPECT_EQ(S.StatementLimit(), 1000u);
    EXPECT_TRUE(S.SpendStatements(940));
    EXPECT_FALSE(S.SpendStatements(1));
  }
  EXPECT_EQ(S.StatementLimit(), 0u);
}

TEST(StringLimit, DoublingAStringStopsAtTheLimit) {
  const struct {
    const char* Program;
    const char* Error;
  } Cases[] = {
      {"S := 'ab'; WHILE TRUE DO S := S + S", "5 [String too long: more than 16777216 characters] [S + S  ]"},
      {"S := 'ab'; WHILE TRUE DO Insert(S, S, 1)",
       "7 [Invalid parameters, function INSERT : String too long] [INSERT ( S , S , 1 )  ]"},
  };
  for (const auto& C : Cases) {
    TScript S;
    EXPECT_FALSE(S.Execute(std::string_view(C.Program)));
    EXPECT_EQ(ErrorOf(S), C.Error) << C.Program;
    TVar V;
    ASSERT_TRUE(S.VarByName(std::string_view("S"), V));
    EXPECT_EQ(V.Value.S.size(), kMaxStringLength) << C.Program;
  }
}

// Lowered bounds, so a test reaches them in a few thousand statements.
class VariableLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    TVarTable::MaxVariables = 1000;
    TVarTable::MaxVariableChars = 1000;
  }
  void TearDown() override {
    TVarTable::MaxVariables = kMaxVariables;
    TVarTable::MaxVariableChars = kMaxVariableChars;
  }
};

TEST_F(VariableLimit, FillingMemoryStopsAtTheBound) {
  const struct {
    const char* Program;
    const char* Error;
    const char* Kept;  // a variable the failed statement leaves as it was
  } Cases[] = {
      {"I := 0; WHILE TRUE DO BEGIN A[I] := I; I := I + 1 END", "5 [Too many variables: more than 1000] [A [ I ] := I  ]",
       "I=Integer:999"},
      // S and four copies fill the bound exactly; a fifth copy would pass it.
      {"S := ''; FOR I := 1 TO 200 DO S := S + 'x'; FOR I := 1 TO 100 DO C[I] := S",
       "5 [Out of memory for variables: more than 1000 characters in all] [C [ I ] := S  ]", "I=Integer:5"},
      // A procedure's var argument is bound like any other store.
      {"S := ''; FOR I := 1 TO 400 DO S := S + 'x'; C := S; T := 'x'; Insert(S, T, 1)",
       "5 [Out of memory for variables: more than 1000 characters in all] [INSERT ( S , T , 1 )  ]", "T=String:x"},
  };
  for (const auto& C : Cases) {
    TScript S;
    EXPECT_FALSE(S.Execute(std::string_view(C.Program)));
    EXPECT_EQ(ErrorOf(S), C.Error) << C.Program;
    const std::string Kept = C.Kept;
    EXPECT_EQ(Describe(S, Kept.substr(0, Kept.find('=')).c_str()), Kept) << C.Program;
  }
}

TEST_F(VariableLimit, OverwrittenAndRemovedValuesGiveTheirRoomBack) {
  // Far more than the bound is stored in all, by overwriting C and the function's Result step by
  // step and by removing Result at each call: only the room given back keeps the script within.
  TScript S;
  EXPECT_TRUE(S.Execute(std::string_view(
      "FUNCTION Big(N); BEGIN Result := ''; FOR J := 1 TO N DO Result := Result + 'y' END; "
      "S := ''; FOR I := 1 TO 100 DO S := S + 'x'; "
      "FOR R := 1 TO 10 DO BEGIN C := S; C := ''; Big(600) END")))
      << ErrorOf(S);
}

}  // namespace
