// TScript: the embedded interpreter of the script language that definition documents and macros
// use, and the program's one shared instance with its two entry points RunScript and
// EvaluateNumber. A TScript owns its variables (one global store, no scopes), its declared
// procedures, its registered functions (the built-ins are registered at creation), the cache of
// the last parsed text and the compiled code hanging from it. It never raises for a script
// error: the first error of a run is recorded in ErrCode, ErrMsg and ErrLine. Single-threaded.
//
// Script text and string values are UTF-16 (positions count code units); every entry point that
// the host calls with names or text also accepts UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/uErrors.h"
#include "script/uScriptLexer.h"
#include "script/uScriptValue.h"

class TVarTable;
struct TSlot;
struct TNameCache;
struct TExpr;
struct TExprRoot;
struct TIndexList;
struct TCallArg;
struct TBlock;
struct TStmt;
struct TAssignStmt;
struct TIfStmt;
struct TForStmt;
struct TLoopStmt;
struct TCaseStmt;
struct TCaseArm;
struct TIndexedExpr;
struct TParsedSource;
struct TProcedure;
struct TFunc;
struct TArgFrame;

class TScript {
 public:
  // A registered function: the arguments ("VAR" or "VALUE" in Name) and the result; true on
  // success. It may change the values of "VAR" arguments; they are stored back after success.
  using TFunction = std::function<bool(std::vector<TVar>& Args, TVar& Result)>;
  using PIdleProc = std::function<void(TScript& Script)>;

  TScript();
  ~TScript();
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  // The encoded token stream of S (empty for a text without tokens).
  void Parse(std::u16string_view S, std::u16string& Result);
  // Evaluates one expression; false on an error or unused tokens. Resets nothing.
  bool Calculate(std::u16string_view S, TVar& R);
  bool Calculate(std::string_view Utf8, TVar& R);
  // Runs a program: the declarations pass, then the main statements. True when no error.
  bool Execute(std::u16string_view S);
  bool Execute(std::string_view Utf8);

  void ClearVars();
  void ClearProcs();
  // Removes the built-ins too.
  void ClearFuncs();
  // Stores PI.
  void DefineConsts();
  int32_t VarCount() const;
  // Every existing variable with its value, in no particular order (tools and debug views).
  std::vector<TVar> AllVars() const;
  // Exact stored names: no trimming or case folding.
  bool VarExists(std::u16string_view N) const;
  bool VarExists(std::string_view Utf8) const;
  bool VarRemove(std::u16string_view N);
  // Looks up the trimmed, upper-cased N; V.Name becomes N as given.
  bool VarByName(std::u16string_view N, TVar& V) const;
  bool VarByName(std::string_view Utf8, TVar& V) const;
  // Stores V under V.Name as it is; a new name must be a valid variable name.
  bool SetVar(const TVar& V);
  // SetVar under the trimmed, upper-cased N.
  bool SetValue(std::u16string_view N, const TVariant& V);
  bool SetValue(std::string_view Utf8, const TVariant& V);
  // Registers F under the trimmed, upper-cased Name, which must be a valid variable name.
  bool SetFunction(std::u16string_view Name, TFunction F);
  bool SetFunction(std::string_view Utf8, TFunction F);
  bool FunctionExists(std::u16string_view Name) const;
  bool ProcedureExists(std::u16string_view Name) const;

  // Replaces the dispatch of pending host events in the idle step; empty restores it.
  void SetIdleProc(PIdleProc P);
  // The handler of the built-in CallGlobal.
  void SetCallGlobalProc(TFunction P);
  const TFunction& CallGlobalProc() const { return FCallGlobalProc; }
  void DisableInteractiveFunctions() { FInteractiveFunctionsEnabled = false; }
  void EnableInteractiveFunctions() { FInteractiveFunctionsEnabled = true; }
  bool InteractiveFunctionsEnabled() const { return FInteractiveFunctionsEnabled; }

  int32_t ErrCode() const { return FErrCode; }
  const std::u16string& ErrMsg() const { return FErrMsg; }
  const std::u16string& ErrLine() const { return FErrLine; }
  // Nesting depth of the block being executed: -1 between runs, 0 for the main program.
  int32_t BlockLevel() const { return FBlockLevel; }

  // A request to end the current run, honoured after the current statement. The host sets it
  // from its event processing, for example when it meets a quit request there.
  bool Stop = false;

  // --- Statement budget (see TStatementBudget) ---

  // Statements executed since creation, also outside any budget; entering a block (a loop pass,
  // a call) counts as one.
  uint64_t StatementsExecuted() const { return FStatementsExecuted; }
  // Takes Count steps from the budget in force; false (and nothing taken) when fewer are left.
  // Always true without a budget. The host charges its own repeated work here too.
  bool SpendStatements(uint64_t Count);
  // The limit of the budget in force and what is left of it; both 0 without one.
  uint64_t StatementLimit() const { return FStatementLimit; }
  uint64_t StatementsLeft() const { return FStatementsLeft; }
  // The text of the error raised when the budget in force runs out.
  std::string StatementLimitMessage() const;

  // The effect of running «Result := Text» for a plain number literal (an optional sign, digits,
  // optionally a point and digits, optionally an exponent; blanks around it) without compiling
  // it: RESULT gets the value the interpreter gives it, the run's two statements (its block and
  // the assignment) are charged, and no error is left. False, with nothing changed, for any other
  // text, or when the budget or the variable store would refuse: the interpreter then runs it
  // and reports as it always does.
  bool AssignLiteralResult(std::u16string_view Text);
  bool AssignLiteralResult(std::string_view Utf8);

 private:
  std::unique_ptr<TVarTable> FVarList;
  std::vector<std::unique_ptr<TVarTable>> FRetiredVars;
  uint64_t FVarGen = 1;
  std::unordered_map<std::u16string, std::unique_ptr<TFunc>> FFuncList;
  std::unordered_map<std::u16string, std::shared_ptr<TProcedure>> FProcList;
  std::vector<std::unique_ptr<TFunc>> FRetiredFuncs;
  std::vector<std::shared_ptr<TProcedure>> FRetiredProcs;
  uint64_t FCallGen = 1;

  std::u16string FLastString;
  std::shared_ptr<TParsedSource> FLastParsed;

  int32_t FErrCode = 0;
  std::u16string FErrMsg;
  std::u16string FErrLine;
  int32_t FBlockLevel = -1;
  TToken FBlockCmd = tEMPTY;
  std::u16string FGotoLabel;

  TSpan FCurStmt;  // the statement being executed: the error line of name and index errors
  TSpan FCurExpr;  // the expression being evaluated: the error line of syntax and operand errors
  bool FTruncated = false;  // a name call left index brackets unread: the expression ends there
  int32_t FDepth = 0;       // nesting of blocks and calls, bounded to protect the stack
  int32_t FActive = 0;      // runs and evaluations in progress; retired objects wait for 0
  std::vector<std::string> FIncludeStack;
  std::vector<std::unique_ptr<TArgFrame>> FArgPool;  // argument lists of registered calls, by depth

  bool FInteractiveFunctionsEnabled = true;
  uint64_t FStatementsExecuted = 0;
  uint64_t FStatementLimit = 0;      // 0: no budget in force
  uint64_t FStatementsLeft = 0;
  friend class TStatementBudget;
  PIdleProc FIdleProc;
  TFunction FCallGlobalProc;

  std::shared_ptr<TParsedSource> Source(std::u16string_view S);
  // The fast path of AssignLiteralResult once the text is cut into its sign and number token.
  bool StoreLiteralResult(char Sign, const std::u16string& Token);
  void ReleaseRetired();

  // Execution (uScriptExec.cpp).
  void ReportError(int32_t Code, std::u16string Message, TSpan Text);
  TSlot& SlotOf(TNameCache& Cache, const std::u16string& Name);
  void ResolveCall(TNameCache& Cache, const std::u16string& Name);
  bool EvalRoot(const TExprRoot& Root, TVariant& Out);
  bool Eval(TExpr* E, TVariant& Out);
  bool EvalName(TExpr* E, TVariant& Out);
  bool EvalIndexed(TIndexedExpr& X, TVariant& Out);
  bool EvalBinary(TExpr* E, TVariant& Out);
  bool EvalOther(TExpr* E, TVariant& Out);
  bool EvalCall(TExpr* E, TVariant& Out);
  bool IndexText(TIndexList& L, std::u16string& Out);
  bool ReadVariable(const std::u16string& Name, TVariant& Out);
  bool CharIndex(const std::u16string& Index, const std::u16string& Text, int32_t& Out);
  bool CallNamed(TNameCache& Cache, const std::u16string& Name, std::vector<TCallArg>* Args, TVariant& Out);
  bool CallProcedure(TProcedure& P, std::vector<TCallArg>* Args, TVariant& Out);
  bool CallFunction(TFunc& F, std::vector<TCallArg>* Args, TVariant& Out);
  bool CallWithArgs(TFunc& F, std::vector<TCallArg>* Args, TArgFrame& Frame, TVariant& Out);
  // Counts one statement against the budget; false, with the error recorded, when it is spent.
  bool ChargeStatement(TSpan Text);
  void ExecuteBlock(TBlock& B);
  void GotoSearch(TBlock& B, size_t& Next, bool& Found);
  void ExecStatement(TStmt& S);
  void ExecAssign(TAssignStmt& S);
  void AssignChar(const std::u16string& Name, const std::u16string& Index, const TVariant& Value);
  void ExecIf(TIfStmt& S);
  void ExecFor(TForStmt& S);
  void ExecWhile(TLoopStmt& S);
  void ExecRepeat(TLoopStmt& S);
  void ExecCase(TCaseStmt& S);
  bool CaseArmMatches(TCaseArm& Arm, const TVariant& Selector, bool& Matched);
  // After a loop pass: true when the loop must end (error, EXIT, GOTO or BREAK).
  bool LoopEnds();
  bool Condition(const TExprRoot& Cond, bool Negate, bool& Out);
  void ProcessIdle();

  // Declarations pass (uScript.cpp).
  void CollectDeclarations(TSpan Text, std::vector<TTokenItem>* Main);
  bool Declare(TSpan Header, const TTokenItem*& P, const TTokenItem* End);
  bool UseFile(TSpan Statement, TToken Keyword, std::vector<TTokenItem>* Main);
};

// A recorded script error raised for the host: ErrMsg, ": '", ErrLine, "'".
class EScriptError : public EQuorvexError {
 public:
  EScriptError(int32_t Code, const std::string& Message) : EQuorvexError(Message), FCode(Code) {}
  int32_t Code() const { return FCode; }

 private:
  int32_t FCode;
};

// Caps the statements a script may execute while this object lives, so that a document that
// loops forever fails its load instead of freezing the program. A budget opened inside another
// one keeps the smaller remainder; the outer budget, less what was spent, is in force again
// afterwards. A statement beyond the budget ends the run with the error StatementLimitMessage.
class TStatementBudget {
 public:
  TStatementBudget(TScript& Script, uint64_t Limit);
  ~TStatementBudget();
  TStatementBudget(const TStatementBudget&) = delete;
  TStatementBudget& operator=(const TStatementBudget&) = delete;

 private:
  TScript& FScript;
  uint64_t FOuterLimit;
  uint64_t FOuterLeft;
  uint64_t FStartLeft;
};

// Statements a document load may execute: the scripts of the document, its pre-script, the
// expressions of its values and the repetitions of its macros together. The biggest shipped
// puzzle takes a small fraction of it (docs/limits.md).
inline constexpr uint64_t kLoadStatementLimit = 50'000'000;

// The program's one interpreter, created on first use.
TScript& SharedScript();
// Replaces the shared interpreter by a fresh one (tests).
void ResetSharedScript();

// Runs Text in the shared interpreter; raises EScriptError with the first recorded error.
void RunScript(std::u16string_view Text);
void RunScript(std::string_view Utf8);
// Runs «Result := Text», a plain number literal through TScript::AssignLiteralResult.
void AssignResult(std::string_view Utf8);
// Runs «Result := Text» and returns RESULT as a float; Default for an empty Text or when RESULT
// does not exist. A bad expression raises like RunScript.
double EvaluateNumber(std::u16string_view Text, double Default);
double EvaluateNumber(std::string_view Utf8, double Default);
