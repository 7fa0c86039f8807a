// The compiled form of script text. Every statement and expression text is compiled once, when it
// is first reached, into a tree that keeps the order of evaluation and every point where the token
// walk would detect an error: a syntax error becomes a node that reports it when evaluation
// reaches it, after everything to its left has run. Blocks read their statements lazily, so an
// unbalanced statement is reported only when the block gets to it. Nodes point into token lists
// that their owner keeps alive; they cache name lookups keyed by the interpreter's generations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/uScriptLexer.h"
#include "script/uScriptValue.h"

struct TSlot;
struct TFunc;
struct TProcedure;

// Lookups of one name, valid while the interpreter's generation counters are unchanged.
struct TNameCache {
  uint64_t CallGen = 0;
  TProcedure* Proc = nullptr;
  TFunc* Func = nullptr;
  uint64_t VarGen = 0;
  TSlot* Slot = nullptr;
};

enum TExprKind : uint8_t { ekConst, ekName, ekIndexed, ekCall, ekUnary, ekBinary, ekParen, ekError };

struct TExpr {
  TExprKind Kind;
  int Depth = 1;  // height of the tree below, bounded so evaluation cannot exhaust the stack
  explicit TExpr(TExprKind K) : Kind(K) {}
  virtual ~TExpr() = default;
};

// An expression evaluated on its own: a statement's expression, an argument, an index.
struct TExprRoot {
  TSpan Text;
  std::unique_ptr<TExpr> Node;
  bool Complete = false;  // the parse used every token
};

struct TConstExpr : TExpr {
  TVariant Value;
  TConstExpr() : TExpr(ekConst) {}
};

// A syntax error, reported with the expression's text when evaluation reaches it.
struct TErrorExpr : TExpr {
  int Code;
  std::u16string Message;
  TErrorExpr(int C, std::u16string M) : TExpr(ekError), Code(C), Message(std::move(M)) {}
};

struct TUnaryExpr : TExpr {
  TToken Op;
  std::unique_ptr<TExpr> Operand;
  TUnaryExpr() : TExpr(ekUnary), Op(tEMPTY) {}
};

struct TBinaryExpr : TExpr {
  TToken Op;
  std::unique_ptr<TExpr> Left, Right;
  TBinaryExpr() : TExpr(ekBinary), Op(tEMPTY) {}
};

struct TParenExpr : TExpr {
  std::unique_ptr<TExpr> Inner;
  bool Closed = true;  // false: "')' expected" once the inner expression has run
  TParenExpr() : TExpr(ekParen) {}
};

// A bracketed index list; its items are evaluated to integers and joined by ",".
struct TIndexList {
  std::vector<TExprRoot> Items;
  bool Closed = true;  // false: "] expected"
};

// A name alone: a call without arguments when it names a procedure or function, else a variable.
struct TNameExpr : TExpr {
  std::u16string Name;
  TNameCache Cache;
  TNameExpr() : TExpr(ekName) {}
};

// A name with one or two index lists: an array element or a character of a string. When the name
// turns out to be a procedure or function it is called without arguments and the lists are left
// unread, which ends the expression early.
struct TIndexedExpr : TExpr {
  std::u16string Name;
  TNameCache Cache;
  TIndexList List1;
  std::unique_ptr<TIndexList> List2;
  TIndexedExpr() : TExpr(ekIndexed) {}
};

struct TCallArg {
  TExprRoot Expr;
  std::u16string Compact;  // the argument's text without blanks: the variable a VAR argument names
  bool CanBeVar = false;   // Compact is a valid variable name
  TNameCache Cache;
};

// A name followed by "(": always a call.
struct TCallExpr : TExpr {
  std::u16string Name;
  TNameCache Cache;
  std::vector<TCallArg> Args;
  bool Closed = true;  // false: "Invalid function params: " and ParamsText
  TSpan ParamsText;
  TCallExpr() : TExpr(ekCall) {}
};

struct TStmt;

struct TBlockEntry {
  TSpan Text;
  const TTokenItem* Label = nullptr;
  int ReadErrCode = 0;
  const char16_t* ReadErrMsg = nullptr;
  std::unique_ptr<TStmt> Stmt;  // compiled on first execution
};

// A statement sequence; statements are cut from Text as execution or a GOTO search needs them.
struct TBlock {
  TSpan Text;
  std::vector<TBlockEntry> Entries;
  const TTokenItem* ReadPos = nullptr;
  bool Done = false;

  TBlock() = default;
  explicit TBlock(TSpan T) : Text(T), ReadPos(T.B), Done(T.empty()) {}
  TBlock(const TBlock&) = delete;
  TBlock& operator=(const TBlock&) = delete;
  TBlock(TBlock&&) = default;
  TBlock& operator=(TBlock&&) = default;
  ~TBlock();
  // Entry i, reading on as far as needed; nullptr past the last statement.
  TBlockEntry* Entry(size_t i) { return i < Entries.size() ? &Entries[i] : (Done ? nullptr : ReadOn(i)); }

 private:
  TBlockEntry* ReadOn(size_t i);
};

enum TStmtKind : uint8_t {
  skNone, skError, skAssign, skCall, skBegin, skIf, skFor, skWhile, skRepeat, skCase,
  skBreak, skContinue, skExit, skGoto
};

struct TStmt {
  TStmtKind Kind;
  TSpan Text;  // the whole statement, label included: the error line of its errors
  TStmt(TStmtKind K, TSpan T) : Kind(K), Text(T) {}
  virtual ~TStmt() = default;
};

// A statement-level syntax error; ErrText is the text the error is reported with.
struct TErrorStmt : TStmt {
  int Code;
  std::u16string Message;
  TSpan ErrText;
  TErrorStmt(TSpan T, int C, std::u16string M, TSpan E)
      : TStmt(skError, T), Code(C), Message(std::move(M)), ErrText(E) {}
};

struct TAssignStmt : TStmt {
  std::u16string Name;
  bool NameValid = false;
  TNameCache Cache;
  int ListCount = 0;
  TIndexList List1, List2;
  TExprRoot Value;
  explicit TAssignStmt(TSpan T) : TStmt(skAssign, T) {}
};

struct TCallStmt : TStmt {
  TExprRoot Expr;
  explicit TCallStmt(TSpan T) : TStmt(skCall, T) {}
};

struct TBeginStmt : TStmt {
  TBlock Body;
  TBeginStmt(TSpan T, TSpan Inner) : TStmt(skBegin, T), Body(Inner) {}
};

struct TIfStmt : TStmt {
  TExprRoot Cond;
  TBlock Then, Else;
  explicit TIfStmt(TSpan T) : TStmt(skIf, T) {}
};

struct TForStmt : TStmt {
  std::u16string Name;
  TNameCache Cache;
  bool Down = false;
  TExprRoot Start, Stop;
  TBlock Body;
  explicit TForStmt(TSpan T) : TStmt(skFor, T) {}
};

// WHILE and REPEAT.
struct TLoopStmt : TStmt {
  TExprRoot Cond;
  TBlock Body;
  TLoopStmt(TStmtKind K, TSpan T) : TStmt(K, T) {}
};

struct TCaseLabel {
  TExprRoot Low;
  std::unique_ptr<TExprRoot> High;  // set for a range «low .. high»
};

enum TCaseArmKind : uint8_t { cakLabels, cakElse, cakError };

struct TCaseArm {
  TCaseArmKind Kind = cakLabels;
  std::vector<TCaseLabel> Labels;
  TBlock Body;
  int ErrCode = 0;
  std::u16string ErrMsg;
  TSpan ErrText;
};

struct TCaseStmt : TStmt {
  TExprRoot Selector;
  std::vector<TCaseArm> Arms;  // in text order; parsing stops after an error arm
  explicit TCaseStmt(TSpan T) : TStmt(skCase, T) {}
};

struct TGotoStmt : TStmt {
  std::u16string Label;
  explicit TGotoStmt(TSpan T) : TStmt(skGoto, T) {}
};

// A registered function.
struct TFunc {
  std::u16string Name;
  std::function<bool(std::vector<TVar>& Args, TVar& Result)> Func;
};

// A declared procedure or function. It owns a copy of its body's tokens, so it outlives the
// program text that declared it; it must not move once Body points into BodyTokens.
struct TProcedure {
  std::u16string Name;
  std::vector<std::u16string> Params;
  std::vector<TNameCache> ParamCache;
  TNameCache ResultCache;
  bool Result = false;  // declared with FUNCTION
  TTokenList BodyTokens;
  TBlock Body;
};

// The argument list of a call of a registered function, kept per nesting level and reused.
struct TArgFrame {
  std::vector<TVar> Args;
  std::vector<uint8_t> IsVar;  // the argument names an existing variable: stored back after success
  TVar Result;
};

// A parsed source text with the compiled expression that Calculate made of it.
struct TParsedSource {
  TTokenList Tokens;
  std::unique_ptr<TExprRoot> Expr;
};

namespace ScriptCompile {

// Compiles Text as one expression; Nesting counts the expressions it lies inside.
void CompileExpr(TSpan Text, TExprRoot& Out, int Nesting = 0);
// Compiles one statement as cut by ReadStatement (its label included).
std::unique_ptr<TStmt> CompileStatement(TSpan Text);
// The value of a number token as the lexer cuts it (upper case, no sign); false when it is not
// a valid number.
bool NumberLiteral(const std::u16string& Text, TVariant& Out);
// The deepest expression tree that is compiled; deeper ones become an error node.
inline constexpr int kMaxExprDepth = 1000;
// The most parentheses, argument lists and index lists one expression may lie inside. Each costs
// the parser a descent through every precedence level, so it is bounded more tightly.
inline constexpr int kMaxExprNesting = 200;

}  // namespace ScriptCompile
