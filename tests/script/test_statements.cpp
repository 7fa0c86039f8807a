// Programs: statements, variables, arrays and characters, procedures, jumps and blocks. Each
// case runs in a fresh interpreter; successful cases list the variables they must leave, failing
// cases the first error with its code, message and printable line.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"

namespace {

// Vars lists what to check, not everything the program leaves: a variable missing from the list
// goes unnoticed. An entry whose text is nullptr, as for X after a jump over X := 1, stands for a
// variable that must not exist.
struct TProgramCase {
  const char* Program;
  std::vector<TExpectedVar> Vars;
};

void CheckPrograms(const std::vector<TProgramCase>& Cases) {
  for (const auto& C : Cases) {
    TScript S;
    EXPECT_TRUE(S.Execute(std::string_view(C.Program))) << C.Program << " -> " << ErrorOf(S);
    for (const auto& V : C.Vars) EXPECT_EQ(Describe(S, V.Name), Expected(V)) << C.Program;
    // Level -1 means no block is open. Checking it after each program shows that BREAK, EXIT and
    // GOTO close the blocks they leave.
    EXPECT_EQ(S.BlockLevel(), -1) << C.Program;
  }
}

struct TErrorCase {
  const char* Program;
  const char* Error;  // as ErrorOf prints it
};

// The printable line is part of the comparison, so the tables also pin which part of a program is
// blamed: a whole IF or CASE, or just an expression within it.
void CheckErrors(const std::vector<TErrorCase>& Cases) {
  for (const auto& C : Cases) {
    TScript S;
    EXPECT_FALSE(S.Execute(std::string_view(C.Program))) << C.Program;
    EXPECT_EQ(ErrorOf(S), C.Error) << C.Program;
  }
}

constexpr TVarKind I = vkInteger, F = vkFloat, Str = vkString, B = vkBoolean;

// The kind follows the operator, not the value: / gives a Float, DIV an Integer, and 2 ^ 3 is a
// Float although its value is the whole number 8.
TEST(ScriptStatements, AssignmentsAndCommentsAndCase) {
  CheckPrograms({
      {"X := 7 / 2; Y := 7 DIV 2; Z := 2 ^ 3", {{"X", F, "3.5"}, {"Y", I, "3"}, {"Z", F, "8"}}},
      {"x := 1; X := x + 1", {{"X", I, "2"}}},
      {"{ comment\nX := 1", {{"X", I, "1"}}},
      {"X := 1 }", {{"X", I, "1"}}},
      {"S := 'a // b' // c", {{"S", Str, "a // b"}}},
      {"S := 'Mixed Case'", {{"S", Str, "Mixed Case"}}},
      {"ORDER := 1", {{"ORDER", I, "1"}}},
      {"_A1 := TRUE", {{"_A1", B, "True"}}},
      {"X := 1;;; Y := 2;", {{"X", I, "1"}, {"Y", I, "2"}}},
      {"PROCEDURE P(); X := 1; Y := 2", {{"X", I, nullptr}, {"Y", I, "2"}}},  // the body is the next statement
      {"", {}},
  });
}

// Brackets mean a character or an array element, depending on what the name holds. With a string
// in A, A[2] is its second character, counted from 1; otherwise A[2] is a variable of its own.
// Indexes are evaluated first, so I = 2 turns A[I, I - 3] into A[2,-1], and 1.5 is rounded to 2. A
// character may be stored as a one-character string or as its code: 'Q' and 81 do the same.
TEST(ScriptStatements, ArraysAndCharacters) {
  CheckPrograms({
      {"A[1] := 5; A[2] := A[1] * 2; B := A[2]", {{"A[1]", I, "5"}, {"A[2]", I, "10"}, {"B", I, "10"}}},
      {"I := 2; A[I, I - 3] := 1", {{"A[2,-1]", I, "1"}}},
      {"A[1.5] := 'x'", {{"A[2]", Str, "x"}}},
      {"A := 'xyz'; K := A[2]", {{"K", Str, "y"}}},
      {"A := 'xyz'; A[1] := 'Q'", {{"A", Str, "Qyz"}}},
      {"A := 'xyz'; A[1] := 81", {{"A", Str, "Qyz"}}},
      {"M[1] := 'abc'; C := M[1][3]; M[1][1] := 'X'", {{"C", Str, "c"}, {"M[1]", Str, "Xbc"}}},
      {"A[1] := 1; SETVAR('B', A[1] + 1)", {{"B", I, "2"}}},
  });
  // A name is either a plain variable or an array, and mixing the two is error 24 in both
  // directions. In a string of three characters the indexes 0 and 4 are both out of range.
  CheckErrors({
      {"A[1] := 5; B := A", "24 [Array with same name exist : A] [B := A  ]"},
      {"A[1] := 5; A := 1", "24 [Array with same name exist : A] [A := 1  ]"},
      {"A := 1; X := A[1][2]", "24 [Variable with same name exist : A] [X := A [ 1 ] [ 2 ]  ]"},
      {"A := 1; A[1][2] := 3", "24 [Variable with same name exist : A] [A [ 1 ] [ 2 ] := 3  ]"},
      {"A := 'xyz'; A[1] := 300", "20 [Character value out of range: 300] [A [ 1 ] := 300  ]"},
      {"A := 'xyz'; A[1] := 'QQ'", "20 [Character expected: 'QQ'] [A [ 1 ] := 'QQ'  ]"},
      {"A := 'xyz'; X := A[4]", "19 [String index out of range: 4] [X := A [ 4 ]  ]"},
      {"A := 'xyz'; X := A[0]", "19 [String index out of range: 0] [X := A [ 0 ]  ]"},
      {"A := 'xyz'; X := A[]", "19 [Empty string index] [X := A [ ]  ]"},
      {"A := 'xyz'; X := A[1, 2]", "19 [Invalid string index] [X := A [ 1 , 2 ]  ]"},
      {"A := 5; X := A[1]", "5 [Invalid variable type: A] [X := A [ 1 ]  ]"},
      {"A := 5; A[1] := 'x'", "5 [Invalid variable type: A] [A [ 1 ] := 'x'  ]"},
      {"A := 'xyz'; A[1] := 'abc' = 1", "5 [Invalid operand types for \"=\"] ['abc' = 1  ]"},
      {"M[1] := 5; M[1][1] := 'x'", "5 [Invalid variable type: M[1]] [M [ 1 ] [ 1 ] := 'x'  ]"},
      {"M[2][1] := 'x'", "3 [Variable not found :M[2]] [M [ 2 ] [ 1 ] := 'x'  ]"},
      {"X := A[1]", "3 [Variable not found: A[1]] [X := A [ 1 ]  ]"},
      {"X := A[Q]", "3 [Variable not found: Q] [X := A [ Q ]  ]"},
      {"X := A['q']", "5 [Invalid index: 'q'  ] [X := A [ 'q' ]  ]"},
      {"X := A[1 2]", "1 [Error in expression: 1 2  ] [X := A [ 1 2 ]  ]"},
      {"Y := X", "3 [Variable not found: X] [Y := X  ]"},
      {"X.Y := 2", "4 [Invalid variable name: X.Y] [X.Y := 2  ]"},
      {"X := 'It''s'", "1 [Error in expression] [X := 'It' 's'  ]"},
      {"X = 1", "1 [Found =, expected :=, (, [ or ;] [X = 1  ]"},
  });
}

// With two nested IFs an ELSE belongs to the outer one, unlike in Pascal. With A true and B false
// neither assignment runs and X keeps its 0; with A false the ELSE sets X to 2. In that row B does
// not exist, which is no error because the inner condition is not reached.
TEST(ScriptStatements, IfBranches) {
  CheckPrograms({
      {"IF 1 < 2 THEN X := 1 ELSE X := 2", {{"X", I, "1"}}},
      {"IF 'true' THEN X := 1; IF 0 THEN Y := 1", {{"X", I, "1"}, {"Y", I, nullptr}}},
      {"A := FALSE; IF A THEN IF B THEN X := 1 ELSE X := 2", {{"X", I, "2"}}},
      {"A := TRUE; B := TRUE; IF A THEN IF B THEN X := 1 ELSE X := 2", {{"X", I, "1"}}},
      {"A := TRUE; B := FALSE; X := 0; IF A THEN IF B THEN X := 1 ELSE X := 2", {{"X", I, "0"}}},
      {"IF TRUE THEN BEGIN X := 1; Y := 2 END ELSE Z := 3", {{"X", I, "1"}, {"Y", I, "2"}, {"Z", I, nullptr}}},
      {"IF FALSE THEN ELSE X := 3", {{"X", I, "3"}}},
  });
  CheckErrors({
      {"IF X THEN Y := 1", "3 [Variable not found: X] [IF X THEN Y := 1  ]"},
      {"IF 'maybe' THEN Y := 1", "5 [Invalid condition type] [IF 'maybe' THEN Y := 1  ]"},
      {"IF 1 2 THEN Y := 1", "1 [Error in expression] [IF 1 2 THEN Y := 1  ]"},
      {"IF TRUE X := 1", "1 [Error in expression] [IF TRUE X := 1  ]"},  // no THEN: all is condition
      {"ELSE X := 1", "9 [ELSE without IF] [ELSE X := 1  ]"},
  });
}

TEST(ScriptStatements, Loops) {
  CheckPrograms({
      {"X := 0; FOR I := 1 TO 10 DO X := X + I", {{"X", I, "55"}, {"I", I, "10"}}},
      {"X := ''; FOR I := 3 DOWNTO 1 DO X := X + IntToStr(I)", {{"X", Str, "321"}}},
      {"FOR I := 3 TO 1 DO X := I", {{"I", I, nullptr}, {"X", I, nullptr}}},
      {"N := 0; FOR I := 1 TO 3 DO BEGIN I := 10; N := N + 1 END", {{"I", I, "10"}, {"N", I, "3"}}},
      {"FOR I := 1.5 TO 3 DO X := I", {{"X", I, "3"}}},
      {"N := 0; FOR I := 1.5 TO 3 DO N := N + 1", {{"N", I, "2"}}},
      {"X := 0; WHILE X < 5 DO X := X + 1", {{"X", I, "5"}}},
      {"X := 0; WHILE 1 DO X := X + 1", {{"X", I, "0"}}},
      {"X := 0; WHILE -1 DO BEGIN X := X + 1; IF X = 3 THEN BREAK END", {{"X", I, "3"}}},
      {"X := 0; REPEAT X := X + 1 UNTIL X >= 4", {{"X", I, "4"}}},
      {"X := 0; REPEAT X := X + 1; IF X > 2 THEN BREAK UNTIL TRUE", {{"X", I, "1"}}},
      {"X := 0; FOR I := 1 TO 3 DO REPEAT X := X + 1; IF X > 0 THEN BREAK UNTIL FALSE", {{"X", I, "3"}}},
      {"X := 0; FOR I := 1 TO 10 DO BEGIN IF I MOD 2 = 0 THEN CONTINUE; X := X + I END", {{"X", I, "25"}}},
      {"X := 0; FOR I := 1 TO 10 DO BEGIN IF I = 4 THEN BREAK; X := X + I END", {{"X", I, "6"}, {"I", I, "4"}}},
      {"FOR I := 1 TO 3 DO FOR J := 1 TO 3 DO IF J = 2 THEN BREAK ELSE N := I * 10 + J", {{"N", I, "31"}}},
      {"X := 0; REPEAT X := X + 1; IF X < 3 THEN CONTINUE UNTIL X >= 3", {{"X", I, "3"}}},
  });
  // The message with escapes is written as two adjoining literals because a hex escape takes in
  // every hex digit that follows, and the e of "erator" would be one.
  CheckErrors({
      {"FOR I := 'a' TO 3 DO X := 1", "5 [Invalid loop variable value ] [FOR I := 'a' TO 3 DO X := 1  ]"},
      {"FOR I := 1 TO Q DO X := 1", "3 [Variable not found: Q] [FOR I := 1 TO Q DO X := 1  ]"},
      {"FOR 1 := 1 TO 3 DO X := 1", "13 [FOR control variable expected] [FOR 1 := 1 TO 3 DO X := 1  ]"},
      {"FOR I = 1 TO 3 DO X := 1",
       "9 [Invalid \xD0\xBE\xD1\x80" "erator: = (':=' expected ] [FOR I = 1 TO 3 DO X := 1  ]"},
      {"FOR I := 1 UPTO 3 DO X := 1", "12 [TO or DOWNTO expected] [FOR I := 1 UPTO 3 DO X := 1  ]"},
      {"FOR I := 1 TO 3 X := 1", "14 [DO expected] [FOR I := 1 TO 3 X := 1  ]"},
      {"FOR X.Y := 1 TO 3 DO Z := 1", "1 [Invalid variable name: X.Y] [FOR X.Y := 1 TO 3 DO Z := 1  ]"},
      {"WHILE TRUE X := 1", "14 [DO expected] [WHILE TRUE X := 1  ]"},
      {"WHILE 'x' DO X := 1", "5 [Invalid condition type] [WHILE 'x' DO X := 1  ]"},
      {"REPEAT X := 1", "16 [UNTIL expected] [REPEAT X := 1  ]"},
      {"REPEAT REPEAT I := I + 1 UNTIL I > 3 UNTIL TRUE", "16 [UNTIL expected] [REPEAT I := I + 1  ]"},
      {"REPEAT X := 1 UNTIL 'x'", "5 [Invalid condition type] [REPEAT X := 1 UNTIL 'x'  ]"},
  });
}

// Labels are tried in order and the search stops at the first match. Range ends may stand in
// either order: 10..5 takes 7. A value need not be an integer, as 2.5 lies within 2..3, nor of the
// label's kind, as the string '2' matches the number 2.
TEST(ScriptStatements, CaseArms) {
  CheckPrograms({
      {"N := 2; CASE N OF 1: X := 1; 2, 3: X := 2; ELSE X := 9; END", {{"X", I, "2"}}},
      {"N := 7; CASE N OF 1: X := 1; 5..10: X := 5; END", {{"X", I, "5"}}},
      {"N := 7; CASE N OF 10..5: X := 5; END", {{"X", I, "5"}}},
      {"N := 0; CASE N OF ELSE X := 9; 1: X := 1; END", {{"X", I, "9"}}},
      {"N := 4; CASE N OF 1: X := 1; END", {{"X", I, nullptr}}},
      {"S := 'b'; CASE S OF 'a'..'c': X := 1; END", {{"X", I, "1"}}},
      {"S := '2'; CASE S OF 2: X := 1; ELSE X := 2; END", {{"X", I, "2"}}},
      {"N := 2.5; CASE N OF 2..3: X := 1; END", {{"X", I, "1"}}},
      {"N := 1; CASE N OF 1: BEGIN X := 1; Y := 2 END; END", {{"X", I, "1"}, {"Y", I, "2"}}},
      {"N := 1; CASE N OF 1: Q := 1; 2, R: Q := 2; END", {{"Q", I, "1"}}},  // later labels are not evaluated
  });
  // An arm's statement needs its semicolon before the END of the CASE. Without it the END is read
  // as part of X := 1 and reported as one too many. In the row with BEGIN the one END closes the
  // CASE, so the block is what stays open.
  CheckErrors({
      {"N := 1; CASE N OF 1: X := 1 END", "11 [Too many END] [X := 1 END  ]"},
      {"N := 1; CASE N 1: X := 1; END", "14 [OF expected] [CASE N 1 : X := 1 ; END  ]"},
      {"N := 1; CASE N OF 1 X := 1; END", "29 [: expected] [CASE N OF 1 X := 1 ; END  ]"},
      {"N := 1; CASE N OF : X := 1; END", "29 [Range defininition expected] [CASE N OF : X := 1 ; END  ]"},
      {"N := 1; CASE N OF 2: X := 1; ELSE X := 2; ELSE X := 3; END",
       "28 [Too many ELSEin CASE statement] [CASE N OF 2 : X := 1 ; ELSE X := 2 ; ELSE X := 3 ; END  ]"},
      {"N := 1; BEGIN CASE N OF 2: X := 1; END", "10 [END expected] [BEGIN CASE N OF 2 : X := 1 ; END  ]"},
      {"N := 1; CASE N OF 'a'..2: X := 1; END",
       "1 [Invalid typecast in CASE range] [CASE N OF 'a' .. 2 : X := 1 ; END  ]"},
      {"N := 1; CASE N OF Q: X := 1; END", "3 [Variable not found: Q] [CASE N OF Q : X := 1 ; END  ]"},
  });
}

TEST(ScriptStatements, CaseArmsAreReadAsTheyAreReached) {
  // The matching arm ends the CASE before the faulty arm after it is read.
  TScript S;
  EXPECT_TRUE(S.Execute(u"N := 1; CASE N OF 1: X := 1; ELSE Y := 1; ELSE Z := 1; END"));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:1");
  // No label matches 2, and an ELSE arm does not end the reading either: the arms after it are
  // still read, so the second ELSE is met and refused.
  EXPECT_FALSE(S.Execute(u"N := 2; CASE N OF 1: X := 1; ELSE Y := 1; ELSE Z := 1; END"));
  EXPECT_EQ(S.ErrCode(), 28);
}

TEST(ScriptStatements, BlocksAndNesting) {
  CheckErrors({
      {"X := 1 END", "11 [Too many END] [X := 1 END  ]"},
      {"BEGIN X := 1", "10 [END expected] [BEGIN X := 1  ]"},
      {"X := 1 UNTIL Y", "17 [Too many UNTIL] [X := 1 UNTIL Y  ]"},
      {"END", "11 [Too many END] [END  ]"},
      {"5 := 1", "9 [Invalid operator: 5] [5 := 1  ]"},
      {"BEGIN X := 1; END Y", "10 [END expected] [BEGIN X := 1 ; END Y  ]"},
  });
  // Statements after the faulty one do not run; those before it keep their effect.
  TScript S;
  EXPECT_FALSE(S.Execute(u"A := 1; B := Q; C := 3"));
  EXPECT_EQ(Describe(S, "A"), "A=Integer:1");
  EXPECT_EQ(Describe(S, "C"), "C missing");
}

// A label may be a name or a number, may stand before or after its GOTO, and may have no statement
// behind it. A jump out of a FOR leaves the loop variable as it was, so X gets 3.
TEST(ScriptStatements, JumpCommands) {
  CheckPrograms({
      {"GOTO L1; X := 1; L1: Y := 2", {{"X", I, nullptr}, {"Y", I, "2"}}},
      {"I := 0; L: I := I + 1; IF I < 5 THEN GOTO L", {{"I", I, "5"}}},
      {"FOR I := 1 TO 5 DO BEGIN IF I = 3 THEN GOTO DONE END; DONE: X := I", {{"X", I, "3"}}},
      {"GOTO 10; X := 1; 10: Y := 1", {{"X", I, nullptr}, {"Y", I, "1"}}},
      {"X := 1; EXIT; X := 2", {{"X", I, "1"}}},
      {"GOTO L; L:", {}},
  });
  // A GOTO can leave a block but not enter one, so L1 inside BEGIN is out of reach. An IF is no
  // loop, and a BREAK in it needs one further out.
  CheckErrors({
      {"BREAK", "15 [BREAK outside loop] [BREAK  ]"},
      {"CONTINUE", "15 [CONTINUE outside loop] [CONTINUE  ]"},
      {"IF TRUE THEN BREAK", "15 [BREAK outside loop] [IF TRUE THEN BREAK  ]"},
      {"GOTO L1; BEGIN L1: X := 1 END",
       "18 [Label L1 not exist or unreacheble] [GOTO L1 ; BEGIN L1 : X := 1 END ;  ]"},
      {"BREAK X", "1 [Invalid BREAK operator] [BREAK X  ]"},
      {"CONTINUE 1", "1 [Invalid CONTINUE operator] [CONTINUE 1  ]"},
      {"EXIT NOW", "1 [Invalid EXIT operator] [EXIT NOW  ]"},
      {"GOTO 'X'", "1 [Invalid label in GOTO] [GOTO 'X'  ]"},
      {"GOTO", "1 [Invalid label in GOTO] [GOTO  ]"},
      {"GOTO A B", "1 [Error in GOTO statement] [GOTO A B  ]"},
  });
}

// A parameter is an ordinary variable that outlives the call: after P(1) its N is still there for
// Y. Arguments are bound one after the other, so with A = 1 and B = 2 the call P(B, A) first sets
// A to 2 and then copies that 2 into B; X and Y both become 2, not 2 and 1. FACT binds N anew at
// each level down to 1, giving 10 * 9 * ... * 1 = 3628800. EXIT leaves the procedure but not the
// program.
TEST(ScriptStatements, ProceduresAndFunctions) {
  CheckPrograms({
      {"PROCEDURE P(N); X := N; P(1); Y := N", {{"X", I, "1"}, {"Y", I, "1"}, {"N", I, "1"}}},
      {"FUNCTION SQ(A); RESULT := A * A; X := SQ(3) + SQ(4)", {{"X", I, "25"}}},
      {"FUNCTION F(); RESULT := 42; X := F + 1", {{"X", I, "43"}}},
      {"PROCEDURE P(); BEGIN X := 1; EXIT; X := 2 END; P; Y := 3", {{"X", I, "1"}, {"Y", I, "3"}}},
      {"FUNCTION FACT(N); IF N <= 1 THEN RESULT := 1 ELSE RESULT := N * FACT(N - 1); X := FACT(10)",
       {{"X", I, "3628800"}}},
      {"PROCEDURE P(A, B); BEGIN X := A; Y := B END; A := 1; B := 2; P(B, A)", {{"X", I, "2"}, {"Y", I, "2"}}},
      {"PROCEDURE P(); X := 1; PROCEDURE P(); X := 2; P", {{"X", I, "2"}}},
      {"FUNCTION MAX(A, B); RESULT := 0; X := MAX(1, 2)", {{"X", I, "0"}}},  // declared before registered
      {"PROCEDURE P(); BEGIN FOR I := 1 TO 3 DO IF I = 2 THEN EXIT; X := I END; P", {{"I", I, "2"}, {"X", I, nullptr}}},
      {"PROCEDURE P(); BEGIN GOTO L; X := 1; L: Y := 1 END; P", {{"X", I, nullptr}, {"Y", I, "1"}}},
  });
  // A procedure's body is closed off from its caller: a BREAK in it does not see the caller's
  // loop, nor a GOTO the caller's label. The parameter name A.B is refused at the call, since the
  // line blamed is P ( 1 ) and not the declaration. F(0) fails because the path it takes sets no
  // RESULT. Endless recursion ends in the nesting error.
  CheckErrors({
      {"FUNCTION F(A); BEGIN IF A > 0 THEN RESULT := 1 END; X := F(0)",
       "26 [Function must return result : F] [BEGIN IF A > 0 THEN RESULT := 1 END  ]"},
      {"PROCEDURE P(A); X := A; P(1, 2)", "7 [Wrong parameters amount, procedure P] [P ( 1 , 2 )  ]"},
      {"PROCEDURE P(A); X := A; P(Q)", "3 [Variable not found: Q] [P ( Q )  ]"},
      {"PROCEDURE P(A); X := A; P(1 2)", "7 [Invalid expression in function params: 1 2  ] [P ( 1 2 )  ]"},
      {"PROCEDURE P(A.B); X := 1; P(1)", "24 [Duplicate variable name: A.B] [P ( 1 )  ]"},
      {"PROCEDURE P(); BREAK; FOR I := 1 TO 2 DO P", "15 [BREAK outside loop] [BREAK  ]"},
      {"PROCEDURE P(); GOTO L; L: P", "18 [Label L not exist or unreacheble] [GOTO L  ]"},
      {"PROCEDURE 1(); X := 1", "4 [Invalid procedure name] [PROCEDURE 1 ( )  ]"},
      {"PROCEDURE P; X := 1", "2 [( expected] [PROCEDURE P  ]"},
      {"PROCEDURE P(A B); X := 1", "7 [Invalid function call] [PROCEDURE P ( A B )  ]"},
      {"PROCEDURE P(A,); X := 1", "7 [Invalid function call] [PROCEDURE P ( A , )  ]"},
      {"FOO(1)", "8 [Unknown function: FOO] [FOO ( 1 )  ]"},
      {"PROCEDURE P(); P; P", "1 [Too deep nesting of blocks and calls] [P  ]"},
  });
}

TEST(ScriptStatements, ADeclarationsOnlyProgramRunsNothing) {
  TScript S;
  EXPECT_TRUE(S.Execute(u"PROCEDURE P(); X := 1; FUNCTION F(); RESULT := 2"));
  EXPECT_EQ(S.VarCount(), 0);
  EXPECT_TRUE(S.ProcedureExists(u"P"));
  // Declarations stay registered between runs.
  EXPECT_TRUE(S.Execute(u"Y := F()"));
  EXPECT_EQ(Describe(S, "Y"), "Y=Integer:2");
}

TEST(ScriptStatements, NamesResolveWhenReached) {
  // A name followed by brackets is a call when it names a function: the brackets stay unread and
  // the expression fails, after the call has run.
  TScript S;
  int Calls = 0;
  S.SetFunction("TICK", [&Calls](std::vector<TVar>&, TVar& R) {
    R.Value.SetInteger(++Calls);
    return true;
  });
  EXPECT_FALSE(S.Execute(u"X := TICK[1]"));
  EXPECT_EQ(ErrorOf(S), "1 [Error in expression] [X := TICK [ 1 ]  ]");
  EXPECT_EQ(Calls, 1);
  // Inside parentheses the unread bracket stands where ")" is due, so the same name and index give
  // error 2 instead of 1.
  EXPECT_FALSE(S.Execute(u"X := (TICK[1])"));
  EXPECT_EQ(ErrorOf(S), "2 [')' expected] [( TICK [ 1 ] )  ]");
  // Here the call's integer meets the string 'a' first, so the operand error comes before the
  // unread bracket is noticed.
  EXPECT_FALSE(S.Execute(u"X := 'a' + TICK[1] * 2"));
  EXPECT_EQ(U8(S.ErrMsg()), "Invalid operand types for \"+\"");
  // The same text binds to a variable when no function has that name.
  EXPECT_TRUE(S.Execute(u"T[1] := 5; X := T[1] * 2"));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:10");
}

TEST(ScriptStatements, CompiledCodeFollowsLaterRegistrationsAndClears) {
  TScript S;
  TVar R;
  S.SetValue("V", TVariant::Integer(1));
  // The same text is calculated at each step, so a binding of V kept from an earlier run would
  // show as a stale value: 1 after the variables were cleared, or 2 once the function exists.
  ASSERT_TRUE(S.Calculate("V + 0", R));
  EXPECT_EQ(R.Value.ToUtf8(), "1");
  S.ClearVars();
  S.SetValue("V", TVariant::Integer(2));
  ASSERT_TRUE(S.Calculate("V + 0", R));
  EXPECT_EQ(R.Value.ToUtf8(), "2");
  S.SetFunction("V", [](std::vector<TVar>&, TVar& Result) { return Result.Value.SetInteger(100), true; });
  ASSERT_TRUE(S.Calculate("V + 0", R));
  EXPECT_EQ(R.Value.ToUtf8(), "100");
  // The function hid the variable V without replacing it, so with the functions cleared V is 2
  // again.
  S.ClearFuncs();
  ASSERT_TRUE(S.Calculate("V + 0", R));
  EXPECT_EQ(R.Value.ToUtf8(), "2");
}

}  // namespace

namespace {

std::string Repeat(const std::string& S, int N) {
  std::string Out;
  for (int i = 0; i < N; ++i) Out += S;
  return Out;
}

TEST(ScriptStatements, PathologicalNestingIsRefusedNotOverflowed) {
  // One interpreter takes these programs in turn, so the last ones also show that a refused
  // program leaves it fit to run the next.
  TScript S;
  EXPECT_FALSE(S.Execute(std::string_view("X := " + Repeat("(", 5000) + "1" + Repeat(")", 5000))));
  EXPECT_EQ(U8(S.ErrMsg()), "Expression too complex");
  // A long sum counts as complexity too: it has no brackets, yet 20000 additions are refused like
  // 5000 parentheses, while the 500 below pass.
  EXPECT_FALSE(S.Execute(std::string_view("X := 1" + Repeat(" + 1", 20000))));
  EXPECT_EQ(U8(S.ErrMsg()), "Expression too complex");
  EXPECT_FALSE(S.Execute(std::string_view("X := " + Repeat("ABS(", 300) + "1" + Repeat(")", 300))));
  EXPECT_EQ(U8(S.ErrMsg()), "Expression too complex");
  EXPECT_FALSE(S.Execute(std::string_view(Repeat("BEGIN ", 1500) + "X := 1" + Repeat(" END", 1500))));
  EXPECT_EQ(U8(S.ErrMsg()), "Too deep nesting of blocks and calls");
  // Deep but reasonable nesting works.
  ASSERT_TRUE(S.Execute(std::string_view("X := " + Repeat("(", 150) + "1" + Repeat(")", 150) + Repeat(" + 1", 500) +
                                         "; " + Repeat("BEGIN ", 500) + "Y := X" + Repeat(" END", 500))));
  EXPECT_EQ(Describe(S, "Y"), "Y=Integer:501");
  // The recursion goes 301 calls deep, from 300 down to 0, and adds up to 300 * 301 / 2 = 45150.
  ASSERT_TRUE(S.Execute(u"FUNCTION SUM(N); IF N = 0 THEN RESULT := 0 ELSE RESULT := N + SUM(N - 1); X := SUM(300)"));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:45150");
}

}  // namespace
