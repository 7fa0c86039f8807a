// The interpreter as the host sees it: the variable and function bindings, the shared instance
// with RunScript and EvaluateNumber, the idle step and Stop, and USES / INCLUDE of files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ScriptTestUtil.h"
#include "geometry/uUtils.h"

namespace fs = std::filesystem;

namespace {

TEST(ScriptHost, VariableBindings) {
  TScript S;
  EXPECT_EQ(S.VarCount(), 0);
  S.DefineConsts();
  TVar Pi;
  // The lookup trims the name and ignores its case, yet the variable handed back carries the name
  // as it was asked for, not the stored PI.
  ASSERT_TRUE(S.VarByName(" pi ", Pi));
  EXPECT_EQ(Pi.Name, u" pi ");
  EXPECT_EQ(Pi.Value.Kind, vkFloat);
  EXPECT_DOUBLE_EQ(Pi.Value.F, 3.14159265358979323846);

  // SetValue trims and upper-cases the name before storing it. SetVar below keeps it exactly as
  // given, which is how "lower" can exist beside the script variables.
  EXPECT_TRUE(S.SetValue(" width ", TVariant::Integer(3)));
  EXPECT_TRUE(S.VarExists(u"WIDTH"));
  EXPECT_FALSE(S.VarExists(u"width"));  // stored names are exact
  EXPECT_FALSE(S.SetVar(TVar(u"1X", TVariant::Integer(1))));
  EXPECT_TRUE(S.SetVar(TVar(u"A[1,-2]", TVariant::Integer(1))));
  EXPECT_TRUE(S.SetVar(TVar(u"lower", TVariant::Integer(1))));  // valid, though scripts cannot name it
  EXPECT_EQ(S.VarCount(), 4);
  std::vector<std::u16string> Names;
  for (const TVar& V : S.AllVars()) Names.push_back(V.Name);
  // Sorting keeps the test independent of the order in which AllVars lists the variables.
  std::sort(Names.begin(), Names.end());
  EXPECT_EQ(Names, (std::vector<std::u16string>{u"A[1,-2]", u"PI", u"WIDTH", u"lower"}));
  EXPECT_TRUE(S.VarRemove(u"lower"));
  EXPECT_FALSE(S.VarRemove(u"lower"));
  EXPECT_EQ(S.VarCount(), 3);

  // The script writes the index with a blank, but the element is found under the stored name
  // "A[1,-2]", which has none.
  ASSERT_TRUE(S.Execute(u"X := WIDTH * A[1, -2]"));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:3");
  S.ClearVars();
  EXPECT_EQ(S.VarCount(), 0);
  EXPECT_FALSE(S.Execute(u"X := WIDTH"));
}

TEST(ScriptHost, RemovingTheLastElementFreesTheArrayName) {
  TScript S;
  ASSERT_TRUE(S.Execute(u"A[1] := 1"));
  // While an element A[1] exists, the plain name A is taken by the array and cannot be assigned.
  EXPECT_FALSE(S.Execute(u"A := 2"));
  S.VarRemove(u"A[1]");
  EXPECT_TRUE(S.Execute(u"A := 2"));
}

TEST(ScriptHost, FunctionAndProcedureBindings) {
  TScript S;
  EXPECT_FALSE(S.SetFunction("2X", [](std::vector<TVar>&, TVar&) { return true; }));
  EXPECT_TRUE(S.SetFunction(" twice ", [](std::vector<TVar>& Args, TVar& R) {
    // A function can fail in two ways. Returning false gives the bare "Invalid parameters"
    // message, while a thrown exception has its text added after a colon, as the check on
    // Twice('a') shows.
    if (Args.size() != 1) return false;
    double D;
    if (!Args[0].Value.ToFloat(D)) throw std::runtime_error("not a number");
    R.Value.SetFloat(2 * D);
    return true;
  }));
  EXPECT_TRUE(S.FunctionExists(u"TWICE"));
  ASSERT_TRUE(S.Execute(u"X := Twice(4)"));
  EXPECT_EQ(Describe(S, "X"), "X=Double:8");
  EXPECT_FALSE(S.Execute(u"X := Twice('a')"));
  EXPECT_EQ(ErrorOf(S), "7 [Invalid parameters, function TWICE : not a number] [TWICE ( 'a' )  ]");

  ASSERT_TRUE(S.Execute(u"PROCEDURE P(); X := 1"));
  // ProcedureExists ignores case, whereas VarExists wants the stored spelling. Once the procedures
  // are cleared, a lone P is taken for a variable, which explains the message expected below.
  EXPECT_TRUE(S.ProcedureExists(u"p"));
  S.ClearProcs();
  EXPECT_FALSE(S.ProcedureExists(u"P"));
  EXPECT_FALSE(S.Execute(u"P"));
  EXPECT_EQ(U8(S.ErrMsg()), "Variable not found: P");
}

TEST(ScriptHost, AFunctionMayRunScriptCodeAndClearEverything) {
  TScript S;
  S.SetFunction("NESTED", [&S](std::vector<TVar>&, TVar& R) {
    TVar V;
    if (!S.Calculate("N * 2", V)) return false;
    // This wipes the parameter N and the procedure P while P is still running. The result has to
    // be held in V beforehand, and the interpreter must finish the body and the statement after
    // the call without the things it removed: N was 21, so Z ends as 42.
    S.ClearVars();
    S.ClearProcs();
    S.SetValue("AFTER", TVariant::Integer(1));
    R.Value = V.Value;
    return true;
  });
  ASSERT_TRUE(S.Execute(u"PROCEDURE P(N); Y := NESTED; P(21); Z := Y"));
  EXPECT_EQ(Describe(S, "Z"), "Z=Integer:42");
  EXPECT_EQ(Describe(S, "N"), "N missing");
  EXPECT_EQ(Describe(S, "AFTER"), "AFTER=Integer:1");
}

class ScriptShared : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared interpreter keeps variables and functions from one use to the next, so it is
    // reset before and after each test. The constants have to be defined again after the reset,
    // since PI is used below.
    ResetSharedScript();
    SharedScript().DefineConsts();
  }
  void TearDown() override { ResetSharedScript(); }
};

TEST_F(ScriptShared, EvaluateNumber) {
  EXPECT_DOUBLE_EQ(EvaluateNumber("2*PI/3", 0), 2 * 3.14159265358979323846 / 3);
  // An empty text is not an error but yields the default, unlike the incomplete "2 +" further
  // down.
  EXPECT_EQ(EvaluateNumber("", 7), 7);
  EXPECT_EQ(EvaluateNumber("7 DIV 2", 0), 3);
  EXPECT_EQ(EvaluateNumber(u"'1.5'", 0), 1.5);
  try {
    EvaluateNumber("2 +", 0);
    FAIL() << "no error raised";
  } catch (const EScriptError& E) {
    // The expression as written, not the statement it is evaluated in.
    EXPECT_STREQ(E.what(), "Unknown or invalid operator in expression in '2 +'");
    EXPECT_EQ(E.Code(), 1);
  }
  EXPECT_THROW(EvaluateNumber("'abc'", 0), EScriptError);
  // A text that removes RESULT leaves the default.
  SharedScript().SetFunction("DROP", [](std::vector<TVar>&, TVar&) { return SharedScript().VarRemove(u"RESULT"); });
  // The text is evaluated as an assignment to RESULT, so "1; DROP" first stores 1 and then removes
  // the variable. With nothing left to read, the default 5 is returned.
  EXPECT_EQ(EvaluateNumber("1; DROP", 5), 5);
}

TEST_F(ScriptShared, RunScriptRaisesTheFirstError) {
  RunScript("");
  RunScript("A := 2; B := A * 3");
  TVar B;
  ASSERT_TRUE(SharedScript().VarByName("B", B));
  EXPECT_EQ(B.Value.ToUtf8(), "6");
  try {
    // Both statements are faulty, but the run ends at the first, so only X is named. The message
    // is followed by the failing statement as rebuilt from its tokens.
    RunScript("Y := X; Z := Q");
    FAIL() << "no error raised";
  } catch (const EQuorvexError& E) {
    EXPECT_STREQ(E.what(), "Variable not found: X: 'Y := X  '");
  }
}

TEST(ScriptIdle, EveryStatementAndLoopPassRunsTheIdleStep) {
  TScript S;
  int Steps = 0;
  S.SetIdleProc([&Steps](TScript&) { ++Steps; });
  ASSERT_TRUE(S.Execute(u"X := 1; FOR I := 1 TO 3 DO X := X + I"));
  // One step for X := 1, then two for each of the three passes, then one for the FOR statement
  // gives 8.
  EXPECT_EQ(Steps, 1 + 3 * 2 + 1);  // statements, body statements and passes, the FOR itself
}

TEST(ScriptIdle, WithoutAnIdleProcTheHostEventsAreProcessed) {
  int Events = 0;
  THostHooks::ProcessEventsHandler = [&Events] { ++Events; };
  TScript S;
  ASSERT_TRUE(S.Execute(u"X := 1; Y := 2"));
  // The handler refers to the local Events, so it is removed before the test ends.
  THostHooks::Reset();
  EXPECT_EQ(Events, 2);
}

TEST(ScriptIdle, StopEndsTheRunWithoutAnError) {
  TScript S;
  S.SetIdleProc([](TScript& Script) {
    TVar X;
    // X does not exist in the first steps, so the lookup has to succeed before its value is read.
    // WHILE TRUE has no end of its own, and X stopping at exactly 5 shows that Stop also takes
    // effect inside a procedure called from the loop.
    if (Script.VarByName("X", X) && X.Value.I >= 5) Script.Stop = true;
  });
  ASSERT_TRUE(S.Execute(u"PROCEDURE P(); X := X + 1; X := 0; WHILE TRUE DO P"));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:5");
  // The next run starts with Stop cleared.
  S.SetIdleProc(nullptr);
  ASSERT_TRUE(S.Execute(u"X := 0; WHILE X < 10 DO X := X + 1"));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:10");
}

class ScriptFiles : public ::testing::Test {
 protected:
  fs::path Dir;
  TScript S;

  void SetUp() override {
    // The process id and the test name keep apart the folders of tests that run at the same time.
    Dir = fs::temp_directory_path() /
          ("quorvex_script_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Write(const std::string& Name, const std::string& Text) {
    const fs::path P = Dir / Name;
    // The stream is a temporary, so it is closed and the file is complete before the path is
    // returned. Binary mode writes the line ends unchanged.
    std::ofstream(P, std::ios::binary) << Text;
    return P.string();
  }
};

TEST_F(ScriptFiles, IncludeRunsTheFileStatementsWhereItStands) {
  const std::string Lib = Write("lib.txt", "PROCEDURE TWICE(N); R := N * 2;\nX := X + 10;\n");
  S.SetValue("F", TVariant::String(Lib));
  // The file adds 10 to the X of the program, giving 11, and its procedure is then known to the
  // statements that follow, so TWICE sets R to 22.
  ASSERT_TRUE(S.Execute(u"X := 1; INCLUDE F; TWICE(X)")) << ErrorOf(S);
  EXPECT_EQ(Describe(S, "X"), "X=Integer:11");
  EXPECT_EQ(Describe(S, "R"), "R=Integer:22");
}

TEST_F(ScriptFiles, UsesKeepsOnlyTheDeclarations) {
  const std::string Lib = Write("lib.txt", "FUNCTION SQ(A); RESULT := A * A; X := 99");
  S.SetValue("F", TVariant::String(Lib));
  // The assignment X := 99 in the file is not carried out, but its function SQ is available.
  ASSERT_TRUE(S.Execute(u"USES F; X := SQ(5)")) << ErrorOf(S);
  EXPECT_EQ(Describe(S, "X"), "X=Integer:25");
}

TEST_F(ScriptFiles, FileErrors) {
  // The declarations pass comes first: F is looked up before the assignment has run.
  EXPECT_FALSE(S.Execute(u"F := 'lib.txt'; INCLUDE F"));
  EXPECT_EQ(ErrorOf(S), "3 [Variable not found: F] [INCLUDE F  ]");
  EXPECT_FALSE(S.Execute(u"USES 1 2"));
  EXPECT_EQ(ErrorOf(S), "1 [Invalid filename \"1 2  \" in USES statement] [USES 1 2  ]");
  const std::string Missing = (Dir / "missing.txt").string();
  S.SetValue("F", TVariant::String(Missing));
  EXPECT_FALSE(S.Execute(u"INCLUDE F"));
  EXPECT_EQ(ErrorOf(S), "25 [Can't open file \"" + Missing + "\", error code 2] [INCLUDE F  ]");
  const std::string Bad = Write("bad.txt", "X := ;");
  S.SetValue("F", TVariant::String(Bad));
  // The failure lies inside the file, so the error line shows the empty expression from there and
  // not the INCLUDE statement.
  EXPECT_FALSE(S.Execute(u"INCLUDE F"));
  EXPECT_EQ(ErrorOf(S), "1 [Empty string - not expression] [ ]");
}

TEST_F(ScriptFiles, AFileThatIncludesItselfIsRefused) {
  const std::string A = (Dir / "a.txt").string();
  const std::string B = (Dir / "b.txt").string();
  // The circle runs through both kinds of statement, a.txt including b.txt and b.txt using a.txt,
  // so the two must share one record of open files.
  Write("a.txt", "X := 1; INCLUDE '" + B + "'");
  Write("b.txt", "Y := 1; USES '" + A + "'");
  S.SetValue("F", TVariant::String(A));
  EXPECT_FALSE(S.Execute(u"INCLUDE F"));
  EXPECT_EQ(S.ErrCode(), 25);
  EXPECT_EQ(U8(S.ErrMsg()), "Recursive USES of file \"" + A + "\"");
  // The same file twice in a row is fine.
  const std::string Lib = Write("lib.txt", "N := N + 1");
  S.SetValue("F", TVariant::String(Lib));
  // Only files still being processed count as recursion. The first INCLUDE has finished when the
  // second begins, so the file runs twice and N goes from 0 to 2.
  ASSERT_TRUE(S.Execute(u"N := 0; INCLUDE F; INCLUDE F"));
  EXPECT_EQ(Describe(S, "N"), "N=Integer:2");
}

}  // namespace

namespace {

TEST(ScriptHost, AProgramRunFromAFunctionLeavesTheOuterRunIntact) {
  TScript S;
  S.SetFunction("INNER", [&S](std::vector<TVar>&, TVar& R) {
    R.Value.SetBoolean(S.Execute(u"Z := 5; EXIT"));
    return true;
  });
  ASSERT_TRUE(S.Execute(u"FOR I := 1 TO 3 DO BEGIN OK := INNER; N := I END")) << ErrorOf(S);
  EXPECT_EQ(Describe(S, "N"), "N=Integer:3");
  EXPECT_EQ(Describe(S, "OK"), "OK=Boolean:True");
  EXPECT_EQ(S.BlockLevel(), -1);
}

}  // namespace

namespace {

TEST(ScriptIdle, AnIdleProcThatRaisesLeavesTheInterpreterUsable) {
  TScript S;
  S.SetIdleProc([](TScript&) { throw std::runtime_error("host failure"); });
  // An exception from the idle procedure passes through Execute to the host instead of becoming a
  // script error, as one thrown by a registered function does.
  EXPECT_THROW(S.Execute(u"PROCEDURE P(); BEGIN X := 1 END; P"), std::runtime_error);
  S.SetIdleProc(nullptr);
  ASSERT_TRUE(S.Execute(u"PROCEDURE P(); BEGIN X := 2 END; P"));
  EXPECT_EQ(Describe(S, "X"), "X=Integer:2");
  // A level of -1 means that no block is open, so neither the aborted run nor the one after it has
  // left a BEGIN behind.
  EXPECT_EQ(S.BlockLevel(), -1);
}

TEST_F(ScriptFiles, OnlyRegularFilesAreRead) {
  // A device that never ends and a folder fail at once instead of reading for ever.
  const struct {
    std::string Name;
    int Code;
  } Cases[] = {{"/dev/zero", EINVAL}, {Dir.string(), EISDIR}};
  for (const auto& C : Cases) {
    S.SetValue("F", TVariant::String(C.Name));
    EXPECT_FALSE(S.Execute(u"INCLUDE F"));
    EXPECT_EQ(U8(S.ErrMsg()), "Can't open file \"" + C.Name + "\", error code " + std::to_string(C.Code)) << C.Name;
  }
}

TEST_F(ScriptFiles, ALongChainOfDistinctFilesIsCut) {
  // f0 includes f1, f1 includes f2, ...: no file repeats, so only the depth limit ends it.
  const int Files = 100;
  const auto Name = [](int i) { return "f" + std::to_string(i) + ".txt"; };
  // Files f0 to f99 each include the next, and f100 holds a plain statement so that the chain is
  // complete. The test therefore needs a depth limit below its 101 files.
  for (int i = 0; i < Files; ++i) Write(Name(i), "INCLUDE '" + (Dir / Name(i + 1)).string() + "'");
  Write(Name(Files), "X := 1");
  S.SetValue("F", TVariant::String((Dir / "f0.txt").string()));
  EXPECT_FALSE(S.Execute(u"INCLUDE F"));
  EXPECT_EQ(U8(S.ErrMsg()), "Too deep nesting of INCLUDE files");
}

}  // namespace
