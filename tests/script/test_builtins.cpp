// The built-in functions, family by family, including their argument checks and the conversion
// failures appended to the call's error.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "geometry/uUtils.h"

namespace {

// "Kind:text" of the value or "!code message".
std::string Call(TScript& S, const std::string& Expr) {
  // The empty run drops the recorded error but not the variables, so STR, set once by Check, is
  // still defined for each case. A failing case therefore cannot make the one after it fail.
  TVar R;
  S.Execute(u"");  // a fresh run: Calculate keeps an earlier error
  if (!S.Calculate(std::string_view(Expr), R)) return "!" + std::to_string(S.ErrCode()) + " " + U8(S.ErrMsg());
  return std::string(R.Value.KindName()) + ":" + R.Value.ToUtf8();
}

// Result holds exactly what Call returns, so an expected failure sits in the table beside the
// values: "Integer:12" for a value, "!7 ..." for error code 7 with its message.
struct TCase {
  const char* Expr;
  const char* Result;
};

// One interpreter serves the whole table, so the cases run in order and what one stores stays for
// those after it. A case that needs a clean set of variables belongs in CheckPrograms.
void Check(const std::vector<TCase>& Cases) {
  TScript S;
  S.SetValue("STR", TVariant::String(u"xyz"));
  for (const auto& C : Cases) EXPECT_EQ(Call(S, C.Expr), C.Result) << C.Expr;
}

// IntToStr cuts the fraction instead of rounding: 7/2 is 3.5 and gives 3, where rounding half to
// even would give 4. The sign survives the cut, hence "-0" for -0.5. FloatToStr keeps 15
// significant digits, which hides the binary error of 0.1 + 0.2, and it writes 1E20 in full
// instead of with an exponent.
TEST(ScriptBuiltins, Conversions) {
  Check({
      {"IntToStr(7/2)", "String:3"},
      {"IntToStr(-0.5)", "String:-0"},
      {"IntToStr(42)", "String:42"},
      {"StrToInt(' 12 ')", "Integer:12"},
      {"StrToInt('$1F')", "Integer:31"},
      {"StrToInt('1.5')", "!7 Invalid parameters, function STRTOINT : '1.5' is not a valid integer value"},
      {"FloatToStr(2)", "String:2"},
      {"FloatToStr(0.1 + 0.2)", "String:0.3"},
      {"FloatToStr(100)", "String:100"},
      {"FloatToStr(1/3)", "String:0.333333333333333"},
      {"FloatToStr(1E20)", "String:100000000000000000000"},
      {"FloatToStr('x')",
       "!7 Invalid parameters, function FLOATTOSTR : Could not convert variant of type (String) into type (Double)"},
      {"StrToFloat(' 2.5 ')", "Double:2.5"},
      {"StrToFloat('2,5')", "!7 Invalid parameters, function STRTOFLOAT : '2,5' is not a valid floating point value"},
      {"HexToInt('FF')", "Integer:255"},
      {"HexToInt('$10')", "Integer:16"},
      {"IntToStr()", "!7 Invalid parameters, function INTTOSTR"},
  });
}

// String positions count from 1. Copy reads a start of 0 as the first character, gives an empty
// string for a start past the end, and shortens a count that runs over: from 5 with count 10,
// 'abcdef' leaves "ef". Length takes the text form of a number, so 12.5 has length 4.
TEST(ScriptBuiltins, Strings) {
  // The literals around \x80 and \xA0 are split in two because a hex escape swallows each hex
  // digit that follows, and the letter B or b is one. In Format, a conversion without an argument
  // yields nothing, a lone % at the end stays as it is, and a wrong kind or an index such as %1:d
  // is an error.
  Check({
      {"Copy('abcdef', 2, 3)", "String:bcd"},
      {"Copy('abcdef', 0, 2)", "String:ab"},
      {"Copy('abcdef', 7, 2)", "String:"},
      {"Copy('abcdef', 5, 10)", "String:ef"},
      {"Copy('abcdef', 2.5, 1)", "String:b"},
      {"Pos('cd', 'abcdef')", "Integer:3"},
      {"Pos('x', 'abc')", "Integer:0"},
      {"Length('abc')", "Integer:3"},
      {"Length(12.5)", "Integer:4"},
      {"Length(STR)", "Integer:3"},
      {"Trim('  a b  ')", "String:a b"},
      {"TrimLeft('  a b  ')", "String:a b  "},
      {"TrimRight('  a b  ')", "String:  a b"},
      {"UpperCase('aBc\xC3\xA0')", "String:ABC\xC3\x80"},
      {"LowerCase('\xC3\x80" "B')", "String:\xC3\xA0" "b"},
      {"Format('%d items', 3)", "String:3 items"},
      {"Format('%5.2f|', 3.14159)", "String: 3.14|"},
      {"Format('%-4d|%s', 7, 'x')", "String:7   |x"},
      {"Format('%x %.4X', 255, 10)", "String:FF 000A"},
      {"Format('%e', 1.5)", "String:1.50000000000000E+000"},
      {"Format('%g %f', 0.5, 2)", "String:0.5 2.00"},
      {"Format('%n', 1234567.891)", "String:1,234,567.89"},
      {"Format('%d', 2.5)", "String:2"},
      {"Format('%.3d', -7)", "String:-007"},
      {"Format('%s and %s', 'a')", "String:a and "},
      {"Format('100%', 1)", "String:100%"},
      {"Format('%d', 'x')",
       "!7 Invalid parameters, function FORMAT : Format '%d' invalid or incompatible with argument"},
      {"Format('%1:d', 1)",
       "!7 Invalid parameters, function FORMAT : Format '%1:d' invalid or incompatible with argument"},
      {"Format('a')", "!7 Invalid parameters, function FORMAT"},
  });
}

// Round takes a half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and a result beyond 32
// bits such as 1E10 stays a Double. Max and Min refuse a mix of Integer and Double. Sqrt(-1) is
// the value NAN, not an error.
TEST(ScriptBuiltins, Mathematics) {
  // The results of Random and GetTickCount vary, so those cases compare them with a bound.
  // Random(1) can be matched directly because 0 is its sole possible value.
  Check({
      {"Abs(-2)", "Double:2"},
      {"Int(-2.7)", "Double:-2"},
      {"Frac(2.75)", "Double:0.75"},
      {"Sqr(3)", "Double:9"},
      {"Sqrt(16)", "Double:4"},
      {"Sqrt(-1)", "Double:NAN"},
      {"Exp(0) + Ln(1)", "Double:1"},
      {"Sin(0) + Cos(0) + Tan(0)", "Double:1"},
      {"ArcTan(1) * 4", "Double:3.14159265358979"},
      {"ArcSin(1) * 2 - ArcCos(0) * 2", "Double:0"},
      {"ArcTan2(1, 0) * 2", "Double:3.14159265358979"},
      {"IntPower(2, 10)", "Double:1024"},
      {"Round(2.5)", "Integer:2"},
      {"Round(3.5)", "Integer:4"},
      {"Round(-2.5)", "Integer:-2"},
      {"Round(1E10)", "Double:10000000000"},
      {"Trunc(-2.7)", "Integer:-2"},
      {"Ceil(2.1)", "Integer:3"},
      {"Floor(-2.1)", "Integer:-3"},
      {"Max(1, 5, 3)", "Integer:5"},
      {"Min('b', 'a', 'c')", "String:a"},
      {"Max(1.5, 2.5)", "Double:2.5"},
      {"Min(7)", "Integer:7"},
      {"Max(1, 2.5)", "!7 Invalid parameters, function MAX"},
      {"Max()", "!7 Invalid parameters, function MAX"},
      {"Random(10) < 10", "Boolean:True"},
      {"Random < 1", "Boolean:True"},
      {"Random(1)", "Integer:0"},
      {"GetTickCount > 0", "Boolean:True"},
  });
}

// A Date is a number of days with the time as its fraction: 2000-01-01 is 36526, so adding 1 gives
// the next day. Multiplying a date, or subtracting one from another, gives a plain Double.
// DayOfWeek counts from Sunday as 1, and IncMonth cuts the day to the length of the target month,
// so 31 January 2024 plus one month is 29 February.
TEST(ScriptBuiltins, DatesAndTimes) {
  // In a FormatDateTime pattern mm is the month, but directly after the hour it means minutes:
  // 'h:mm' gives 7:08 for 19:08 on 5 March. The am/pm mark also switches h to the 12-hour clock,
  // and text in double quotes is copied as it stands.
  Check({
      {"EncodeDate(2000, 1, 1)", "Date:2000-01-01"},
      {"EncodeDate(2000, 1, 1) * 1", "Double:36526"},
      {"EncodeDate(2000, 1, 1) + 1", "Date:2000-01-02"},
      {"EncodeDate(2000, 1, 2) - EncodeDate(2000, 1, 1)", "Double:1"},
      {"EncodeDate(2000, 1, 1) + EncodeTime(12, 30, 0, 0)", "Date:2000-01-01 12:30:00"},
      {"EncodeDate(1899, 12, 29)", "Date:1899-12-29"},
      {"EncodeDate(2023, 2, 29)", "!7 Invalid parameters, function ENCODEDATE : Invalid argument to date encode"},
      {"EncodeTime(24, 0, 0, 0)", "!7 Invalid parameters, function ENCODETIME : Invalid argument to time encode"},
      {"DayOfWeek(EncodeDate(2024, 1, 7))", "Integer:1"},
      {"DayOfWeek(EncodeDate(2024, 1, 13))", "Integer:7"},
      {"DateToStr(EncodeDate(2024, 2, 29))", "String:2024-02-29"},
      {"TimeToStr(EncodeTime(13, 5, 9, 0))", "String:13:05:09"},
      {"DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1))", "String:2024-02-29"},
      {"DateToStr(IncMonth(EncodeDate(2024, 1, 31), -13))", "String:2022-12-31"},
      {"FormatDateTime('yyyy/mm/dd hh:nn:ss.zzz', EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 10))",
       "String:2024-03-05 07:08:09.010"},
      {"FormatDateTime('dddd d mmm yy, h:mm am/pm', EncodeDate(2024, 3, 5) + EncodeTime(19, 8, 0, 0))",
       "String:Tuesday 5 Mar 24, 7:08 pm"},
      {"FormatDateTime('\"Day\" d', EncodeDate(2024, 3, 5))", "String:Day 5"},
      {"StrToDate('2024-03-05')", "Date:2024-03-05"},
      {"StrToDate('x')", "!7 Invalid parameters, function STRTODATE : 'x' is not a valid date"},
      {"StrToTime('07:08')", "Date:07:08:00"},
      {"StrToTime('7:08 PM')", "Date:19:08:00"},
      {"StrToTime('25:00')", "!7 Invalid parameters, function STRTOTIME : '25:00' is not a valid time"},
      {"DateToStr('2024-03-05 10:00:00')", "String:2024-03-05"},
      {"Now > EncodeDate(2020, 1, 1)", "Boolean:True"},
      {"Date <= Now", "Boolean:True"},
      {"Time < 1", "Boolean:True"},
      {"Frac(Date)", "Double:0"},
  });
}

// The lookups differ in how they treat a name. VarExists ignores case but not blanks, so ' STR' is
// not found, while GetVar trims as well. With no handler installed by the test, CallGlobal is an
// error, but RequestNumbers merely answers False.
TEST(ScriptBuiltins, VariablesAndTheHost) {
  Check({
      {"VarExists('STR')", "Boolean:True"},
      {"VarExists('str')", "Boolean:True"},
      {"VarExists(' STR')", "Boolean:False"},
      {"GetVar(' str ')", "String:xyz"},
      {"GetVar('nope')", "!7 Invalid parameters, function GETVAR"},
      {"SetVar('A[' + IntToStr(2) + ']', 7)", "Empty:"},
      {"SetVar('1A', 7)", "!7 Invalid parameters, function SETVAR"},
      {"CallGlobal('X')", "!7 Invalid parameters, function CALLGLOBAL"},
      {"RequestNumbers('Size', 'N', 3)", "Boolean:False"},
      {"ShowMessage('hi')", "Empty:"},
      {"Log('hi')", "Empty:"},
  });
}

// A program and the variables it must leave behind. A nullptr text in Vars means that the variable
// must be absent.
struct TProgram {
  const char* Program;
  std::vector<TExpectedVar> Vars;
};

void CheckPrograms(const std::vector<TProgram>& Cases) {
  for (const auto& C : Cases) {
    // Each program gets its own interpreter, unlike the tables of Check, because the programs
    // reuse names such as S, V and K and would otherwise see values left by the one before.
    TScript S;
    // EXPECT instead of ASSERT lets the remaining programs run after a failure, and the recorded
    // error is printed with the program text.
    EXPECT_TRUE(S.Execute(std::string_view(C.Program))) << C.Program << " -> " << ErrorOf(S);
    for (const auto& V : C.Vars) EXPECT_EQ(Describe(S, V.Name), Expected(V)) << C.Program;
  }
}

// A result is stored back only when the argument is a plain variable or an element with a literal
// index. Inc(X + 0) and Inc(A[I]) both succeed and change nothing, although A[1] and A[-1] are
// updated.
TEST(ScriptBuiltins, VarArgumentsAreStoredBack) {
  // Val sets K to 0 on success and otherwise to the position of the first bad character: 3 for
  // '12x', and 1 for ' 1' because a leading blank is not accepted. Insert moves an index outside
  // the text to the nearer end, so 0 puts '<' in front and 10 puts '>' last. Inc adds like the +
  // operator and therefore joins strings.
  CheckPrograms({
      {"S := 'abc'; Delete(S, 2, 1)", {{"S", vkString, "ac"}}},
      {"S := 'abc'; R := Delete(S, 5, 1)", {{"S", vkString, "abc"}, {"R", vkString, "abc"}}},
      {"S := 'abc'; R := Insert('XY', S, 2)", {{"S", vkString, "aXYbc"}, {"R", vkString, "aXYbc"}}},
      {"S := 'abc'; Insert('<', S, 0); Insert('>', S, 10)", {{"S", vkString, "<abc>"}}},
      {"S := '12.5'; V := 0; K := 0; Val(S, V, K)", {{"V", vkFloat, "12.5"}, {"K", vkInteger, "0"}}},
      {"V := 0; K := 0; Val('12x', V, K)", {{"V", vkFloat, "0"}, {"K", vkInteger, "3"}}},
      {"V := 0; K := 0; Val(' 1', V, K)", {{"K", vkInteger, "1"}}},
      {"X := 1; Inc(X); Inc(X, 5); Dec(X, 2)", {{"X", vkInteger, "5"}}},
      {"X := 'a'; Inc(X, 'b')", {{"X", vkString, "ab"}}},
      {"X := 1; Inc(X + 0)", {{"X", vkInteger, "1"}}},
      {"A[1] := 0; Inc(A[1])", {{"A[1]", vkInteger, "1"}}},
      {"A[-1] := 0; Inc(A[-1])", {{"A[-1]", vkInteger, "1"}}},
      {"I := 1; A[1] := 0; Inc(A[I])", {{"A[1]", vkInteger, "0"}}},
      {"Y := 0; M := 0; D := 0; R := DecodeDate(EncodeDate(2024, 3, 5), Y, M, D)",
       {{"Y", vkInteger, "2024"}, {"M", vkInteger, "3"}, {"D", vkInteger, "5"}, {"R", vkDate, "2024-03-05"}}},
      {"H := 0; M := 0; S := 0; MS := 0; DecodeTime(EncodeTime(1, 2, 3, 4), H, M, S, MS)",
       {{"H", vkInteger, "1"}, {"M", vkInteger, "2"}, {"S", vkInteger, "3"}, {"MS", vkInteger, "4"}}},
      {"SetVar('A[' + IntToStr(2) + ']', 7); X := A[2]", {{"X", vkInteger, "7"}}},
  });
  TScript S;
  // Delete, Val and DecodeDate insist on variables for their outputs and fail with code 7, where
  // Inc lets an expression pass. The error line is rebuilt from the tokens, which explains the
  // upper-case name and the blanks around each bracket and comma.
  EXPECT_FALSE(S.Execute(u"Delete('abc', 2, 1)"));
  EXPECT_EQ(ErrorOf(S), "7 [Invalid parameters, function DELETE] [DELETE ( 'abc' , 2 , 1 )  ]");
  // S and K are proper variables here, so the failure comes from V + 0 alone. Execute clears the
  // previous error, so the three programs can share one interpreter.
  EXPECT_FALSE(S.Execute(u"S := '1'; V := 0; K := 0; Val(S, V + 0, K)"));
  EXPECT_EQ(U8(S.ErrMsg()), "Invalid parameters, function VAL");
  EXPECT_FALSE(S.Execute(u"Y := 0; M := 0; DecodeDate(1, Y, M, 5)"));
  EXPECT_EQ(U8(S.ErrMsg()), "Invalid parameters, function DECODEDATE");
}

TEST(ScriptBuiltins, ClearFuncsRemovesTheBuiltIns) {
  TScript S;
  // A new interpreter already holds the built-ins. After this call a host has to register each
  // function its scripts use, since even Sin is unknown.
  S.ClearFuncs();
  EXPECT_FALSE(S.Execute(u"X := Sin(1)"));
  EXPECT_EQ(U8(S.ErrMsg()), "Unknown function: SIN");
}

class ScriptHostBuiltins : public ::testing::Test {
 protected:
  // The handlers in THostHooks outlive a single test, while the lambdas stored there refer to its
  // local variables. Without the reset a later script could call into variables that no longer
  // exist.
  void TearDown() override { THostHooks::Reset(); }
};

TEST_F(ScriptHostBuiltins, InteractiveFunctionsReachTheHostOnlyWhenEnabled) {
  std::vector<std::string> Shown, Logged;
  THostHooks::ShowMessageHandler = [&Shown](const std::string& M) { Shown.push_back(M); };
  TUtils::SetLogHandler([&Logged](const std::string& M) { Logged.push_back(M); });
  TScript S;
  // Text reaches the handlers as UTF-8, so the single UTF-16 unit 00E9 arrives as the two bytes C3
  // A9. Log turns its argument into text first, hence "12" for the number 12.
  ASSERT_TRUE(S.Execute(u"ShowMessage('caf\u00E9'); Log(12)"));
  EXPECT_EQ(Shown, std::vector<std::string>{"caf\xC3\xA9"});
  EXPECT_EQ(Logged, std::vector<std::string>{"12"});
  // Disabling does not make the functions unknown or failing: the next script still succeeds, but
  // neither handler is called, so both lists stay at one entry.
  S.DisableInteractiveFunctions();
  ASSERT_TRUE(S.Execute(u"ShowMessage('x'); Log('y')"));
  EXPECT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Logged.size(), 1u);
}

TEST_F(ScriptHostBuiltins, RequestNumbers) {
  std::string Caption;
  std::vector<std::string> Names;
  bool Confirm = true;
  // Values carries numbers both ways: it arrives with the current values of the variables, and
  // what the handler leaves in it is written back when it returns true.
  THostHooks::NumberDialogHandler = [&](const std::string& C, const std::vector<std::string>& N,
                                        std::vector<int32_t>& Values) {
    Caption = C;
    Names = N;
    for (auto& V : Values) V *= 10;
    return Confirm;
  };
  TScript S;
  // The arguments are a caption, then n names, then n variables, so five arguments make two pairs.
  // B is 2.4 and reaches the dialog as the integer 2, which the handler turns into 20.
  ASSERT_TRUE(S.Execute(u"A := 1; B := 2.4; OK := RequestNumbers('Size', 'Width', 'Depth', A, B)"));
  EXPECT_EQ(Caption, "Size");
  EXPECT_EQ(Names, (std::vector<std::string>{"Width", "Depth"}));
  EXPECT_EQ(Describe(S, "A"), "A=Integer:10");
  EXPECT_EQ(Describe(S, "B"), "B=Integer:20");
  EXPECT_EQ(Describe(S, "OK"), "OK=Boolean:True");
  Confirm = false;
  // The handler still multiplies N to 30, but since it returns false the value is dropped and N
  // stays 3.
  ASSERT_TRUE(S.Execute(u"N := 3; OK := RequestNumbers('Size', 'N', N)"));
  EXPECT_EQ(Describe(S, "N"), "N=Integer:3");
  EXPECT_EQ(Describe(S, "OK"), "OK=Boolean:False");
  // Another argument count shows the dialog as it was and stores nothing.
  Confirm = true;
  ASSERT_TRUE(S.Execute(u"N := 3; OK := RequestNumbers('Again', N, N, N)"));
  EXPECT_TRUE(Names.empty());
  EXPECT_EQ(Describe(S, "N"), "N=Integer:3");
  EXPECT_EQ(Describe(S, "OK"), "OK=Boolean:True");
  S.DisableInteractiveFunctions();
  // Caption still holds 'Again' from the call before. Emptying it is what lets the check below
  // prove that the handler was not called.
  Caption.clear();
  ASSERT_TRUE(S.Execute(u"N := 3; OK := RequestNumbers('Size', 'N', N)"));
  EXPECT_EQ(Caption, "");
  EXPECT_EQ(Describe(S, "N"), "N=Integer:3");
  EXPECT_EQ(Describe(S, "OK"), "OK=Boolean:False");
}

TEST_F(ScriptHostBuiltins, CallGlobalPassesEverythingToTheHandler) {
  TScript S;
  S.SetCallGlobalProc([](std::vector<TVar>& Args, TVar& Result) {
    // The handler sees the global's name as its first argument. The name has to be checked before
    // the second argument is touched, because the call with 'OTHER' passes no second one.
    // Returning false becomes error 7 of CALLGLOBAL.
    if (Args[0].Value.ToString() != u"TWICE") return false;
    double D;
    Args[1].Value.ToFloat(D);
    // A change to an argument is stored back into the script variable, kind included: X goes in as
    // Integer 2 and comes out as Double 4.
    Args[1].Value.SetFloat(D * 2);
    Result.Value.SetString(u"done");
    return true;
  });
  ASSERT_TRUE(S.Execute(u"X := 2; R := CallGlobal('TWICE', X)"));
  EXPECT_EQ(Describe(S, "X"), "X=Double:4");
  EXPECT_EQ(Describe(S, "R"), "R=String:done");
  EXPECT_FALSE(S.Execute(u"R := CallGlobal('OTHER')"));
  EXPECT_EQ(U8(S.ErrMsg()), "Invalid parameters, function CALLGLOBAL");
}

}  // namespace
