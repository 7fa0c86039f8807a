// Compiler from token runs to the trees of uScriptTree.h. The expression parser mirrors the
// evaluating descent of the language level by level; where that descent would stop with an error,
// the parser stops too and leaves an error node in its place.
#include <algorithm>
#include <cmath>

#include "script/uScriptText.h"
#include "script/uScriptTree.h"

using ScriptLexer::MatchingClose;
using ScriptLexer::ReadStatement;
using ScriptLexer::ReadUpTo;
using ScriptLexer::SplitList;

TBlock::~TBlock() = default;

// Splits the block into statements only as far as entry i and returns null when there are fewer.
// Entries holds what was read so far and ReadPos where to go on, so asking again for an earlier
// entry reads nothing.
TBlockEntry* TBlock::ReadOn(size_t i) {
  while (Entries.size() <= i && !Done) {
    const auto R = ReadStatement(ReadPos, Text.E, TokenBit(tSEMI));
    // An empty run ends the block for good: Done is not reset here, and later calls for missing
    // entries return null at once.
    if (R.Text.empty()) {
      Done = true;
      break;
    }
    TBlockEntry E;
    E.Text = R.Text;
    E.Label = ScriptLexer::SplitLabel(R.Text).Label;
    // A read error is stored with its entry instead of stopping here, so the statements before it
    // are still delivered.
    E.ReadErrCode = R.ErrCode;
    E.ReadErrMsg = R.ErrMsg;
    Entries.push_back(std::move(E));
    if (ReadPos == Text.E) Done = true;
  }
  return i < Entries.size() ? &Entries[i] : nullptr;
}

namespace ScriptCompile {

namespace {

std::u16string Str(std::u16string_view S) { return std::u16string(S); }

// Only the capital E passes as an exponent mark.
bool IsNumberChar(char16_t C) { return ScriptText::IsDigit(C) || C == u'.' || C == u'E' || C == u'+' || C == u'-'; }

}  // namespace

// A number literal: a float when it has a point or lies outside the open 32-bit range, else the
// integer sign(x)·⌊|x| + 1e-9⌋.
bool NumberLiteral(const std::u16string& Text, TVariant& Out) {
  if (!std::all_of(Text.begin(), Text.end(), IsNumberChar)) return false;
  const auto V = ScriptText::ParseDecimal(Text);
  if (!V) return false;
  // Thus "5" is an integer and "5.0" a float; "1E3" has no point and becomes the integer 1000. The
  // range is open, so 2147483646 is still an integer but 2147483647 is already a float.
  if (Text.find(u'.') != std::u16string::npos || !(*V > -2147483647.0 && *V < 2147483647.0)) {
    Out.SetFloat(*V);
  } else {
    // Rounding down the magnitude cuts toward zero for either sign: "25E-1" gives 2. The small
    // addend keeps a value that lies a hair under a whole number from losing one.
    const double Whole = std::floor(std::fabs(*V) + 1e-9);
    Out.SetInteger(static_cast<int32_t>(*V < 0 ? -Whole : Whole));
  }
  return true;
}

namespace {

// Recursive descent over one token run, with FPos as the only cursor. Each parsing method returns
// a node, never null, so callers read Depth without a test. Running out of levels, a bad token or
// a missing bracket sets FFailed, and the tree built so far is returned with the fault inside it.
class TExprParser {
 public:
  TExprParser(TSpan Text, int Nesting) : FPos(Text.B), FEnd(Text.E), FNesting(Nesting) {}

  std::unique_ptr<TExpr> Parse() { return Level(1); }
  bool AtEnd() const { return FPos == FEnd; }

 private:
  const TTokenItem* FPos;
  const TTokenItem* FEnd;
  int FNesting;  // parentheses, arguments and indices around this point, bounded like the depth
  // Once set it stays set: the operator loops stop and Bounded adds no second error on top of the
  // first.
  bool FFailed = false;

  // Answers tEMPTY at the end of the run, so callers can compare the token without testing for the
  // end first.
  TToken Cur() const { return FPos != FEnd ? FPos->Code : tEMPTY; }

  // Lower levels bind more loosely. Level 5 has no entry because signs and NOT are prefixes,
  // handled by Unary.
  static bool LevelHas(int L, TToken T) {
    switch (L) {
      case 1: return T == tOR || T == tXOR;
      case 2: return T == tAND;
      case 3: return T == tEQU || T == tNEQ || T == tLS || T == tGT || T == tLSE || T == tGTE;
      case 4: return T == tADD || T == tSUB;
      case 6: return T == tMUL || T == tDIVIDE || T == tDIV || T == tMOD;
      case 7: return T == tPWR || T == tSHL || T == tSHR;
      default: return false;
    }
  }

  std::unique_ptr<TExpr> Fail(int Code, std::u16string Message) {
    FFailed = true;
    return std::make_unique<TErrorExpr>(Code, std::move(Message));
  }

  std::unique_ptr<TExpr> Bounded(std::unique_ptr<TExpr> E) {
    // Catches trees that grow deep without nesting: in 1+1+1+... each operator adds one to the
    // depth although the parser itself loops. After a failure the tree is kept as it is, so the
    // first error is not replaced.
    if (E->Depth > kMaxExprDepth && !FFailed) return Fail(1, u"Expression too complex");
    return E;
  }

  // Levels 1 to 7 (see the precedence table of the language); level 8 is Primary.
  std::unique_ptr<TExpr> Level(int L) {
    if (L == 8) return Primary();
    if (L == 5) return Unary();
    auto Left = Level(L + 1);
    // Looping instead of recursing on the left groups from the left: 10-4-3 becomes (10-4)-3. The
    // right operand starts one level tighter, so in 1+2*3 the product is read whole before the sum
    // is built.
    while (!FFailed && LevelHas(L, Cur())) {
      auto B = std::make_unique<TBinaryExpr>();
      B->Op = (FPos++)->Code;
      B->Left = std::move(Left);
      B->Right = Level(L + 1);
      B->Depth = 1 + std::max(B->Left->Depth, B->Right->Depth);
      Left = Bounded(std::move(B));
    }
    return Left;
  }

  // unary := ["+" | "-" | "NOT"] term
  std::unique_ptr<TExpr> Unary() {
    const TToken T = Cur();
    if (T != tADD && T != tSUB && T != tNOT) return Level(6);
    ++FPos;
    auto U = std::make_unique<TUnaryExpr>();
    U->Op = T;
    // The operand is a whole level 6 term, so -a*b means -(a*b), while NOT a = b means (NOT a) =
    // b. A sign may follow + or a comparison but not * or a power, whose right operands are read
    // below this level.
    U->Operand = Level(6);
    U->Depth = 1 + U->Operand->Depth;
    return Bounded(std::move(U));
  }

  // primary := "(" expr ")" | TRUE | FALSE | string | number | name
  std::unique_ptr<TExpr> Primary() {
    const TToken T = Cur();
    if (T == tLBR) return Paren();
    if (T == tTRUE || T == tFALSE) {
      ++FPos;
      auto C = std::make_unique<TConstExpr>();
      C->Value.SetBoolean(T == tTRUE);
      return C;
    }
    if (T == tCON) return Literal();
    if (T == tVR) return Name();
    // At the end of the run there is no token to quote, so the message then ends with an empty
    // name.
    return Fail(1, u"Unknown or invalid operator in expression: " + (FPos != FEnd ? FPos->Text : u""));
  }

  std::unique_ptr<TExpr> Paren() {
    // Tested before descending, because each parenthesis recurses through all the levels again and
    // the depth test in Bounded comes only once that recursion has returned.
    if (FNesting >= kMaxExprNesting) return Fail(1, u"Expression too complex");
    ++FPos;
    ++FNesting;
    auto P = std::make_unique<TParenExpr>();
    P->Inner = Level(1);
    // Leaving the parenthesis gives the level back, so (a)+(b) counts as one level deep, not two.
    --FNesting;
    P->Depth = 1 + P->Inner->Depth;
    if (!FFailed) {
      if (Cur() == tRBR) {
        ++FPos;
      } else {
        // A missing ")" makes no error node: the parenthesis keeps its inner tree and is marked as
        // not closed. After an inner failure the bracket is not looked for.
        P->Closed = false;
        FFailed = true;
      }
    }
    return Bounded(std::move(P));
  }

  std::unique_ptr<TExpr> Literal() {
    const std::u16string& Text = (FPos++)->Text;
    auto C = std::make_unique<TConstExpr>();
    if (Text[0] == u'\'') {
      // The size test is needed for a lone quote, which is its own first and last character.
      if (Text.size() < 2 || Text.back() != u'\'') return Fail(6, u"Unterminated string: " + Text);
      C->Value.SetString(Text.substr(1, Text.size() - 2));
    } else if (!NumberLiteral(Text, C->Value)) {
      return Fail(1, u"Invalid number: " + Text);
    }
    return C;
  }

  std::unique_ptr<TExpr> Name() {
    // The reference points into the token, not at the cursor, so it stays good after FPos has
    // moved on; Cur then shows the token that decides between call, indexed name and plain name.
    const std::u16string& Text = (FPos++)->Text;
    if (Cur() == tLBR) return Call(Text);
    if (Cur() == tLARR) return Indexed(Text);
    auto N = std::make_unique<TNameExpr>();
    N->Name = Text;
    return N;
  }

  std::unique_ptr<TExpr> Call(const std::u16string& Name) {
    auto C = std::make_unique<TCallExpr>();
    C->Name = Name;
    const TTokenItem* Close = MatchingClose(FPos, FEnd);
    // Without a closing bracket no argument is parsed: the remaining tokens are kept as ParamsText
    // and the cursor goes to the end, which stops the outer levels.
    if (Close == FEnd) {
      C->Closed = false;
      C->ParamsText = TSpan(FPos, FEnd);
      FPos = FEnd;
      FFailed = true;
      return C;
    }
    for (const TSpan& A : SplitList(TSpan(FPos + 1, Close))) {
      TCallArg Arg;
      // Each argument gets a parser of its own, so a fault in one stays inside its own tree and
      // does not set FFailed here. The nesting count is passed on, or f(f(f(...))) would escape
      // the limit.
      CompileExpr(A, Arg.Expr, FNesting + 1);
      // Only a name, or a name with one bracketed part, can print as a variable name.
      if (A.Code(0) == tVR && (A.size() == 1 || (A.Code(1) == tLARR && A.E[-1].Code == tRARR))) {
        Arg.Compact = ScriptLexer::Compact(A);
        // Records only whether the spelling could be a variable's name; nothing is looked up at
        // this point.
        Arg.CanBeVar = ScriptText::IsValidVarName(Arg.Compact);
      }
      // Arguments are separate trees but still count toward the depth of the call that holds them.
      C->Depth = std::max(C->Depth, 1 + Arg.Expr.Node->Depth);
      C->Args.push_back(std::move(Arg));
    }
    FPos = Close + 1;
    return Bounded(std::move(C));
  }

  // Reads one bracketed list at the cursor. Depth belongs to the owning node, so two lists of one
  // name raise the same value to the deeper of them.
  bool IndexList(TIndexList& L, int& Depth) {
    const TTokenItem* Close = MatchingClose(FPos, FEnd);
    if (Close == FEnd) {
      L.Closed = false;
      FPos = FEnd;
      FFailed = true;
      return false;
    }
    for (const TSpan& Item : SplitList(TSpan(FPos + 1, Close))) {
      L.Items.emplace_back();
      CompileExpr(Item, L.Items.back(), FNesting + 1);
      Depth = std::max(Depth, 1 + L.Items.back().Node->Depth);
    }
    FPos = Close + 1;
    return true;
  }

  std::unique_ptr<TExpr> Indexed(const std::u16string& Name) {
    auto X = std::make_unique<TIndexedExpr>();
    X->Name = Name;
    // The second list is tried only if the first was closed. A third bracket is left unread, which
    // CompileExpr then reports as an incomplete expression.
    if (IndexList(X->List1, X->Depth) && Cur() == tLARR) {
      X->List2 = std::make_unique<TIndexList>();
      IndexList(*X->List2, X->Depth);
    }
    return Bounded(std::move(X));
  }
};

// Index lists of an assignment target; the brackets are known to match.
void TargetList(const TTokenItem* Open, const TTokenItem* Close, TIndexList& L) {
  for (const TSpan& Item : SplitList(TSpan(Open + 1, Close))) {
    L.Items.emplace_back();
    CompileExpr(Item, L.Items.back());
  }
}

// The whole statement also serves as the text the error refers to. IfStatement builds its own node
// where the THEN part is to be named instead.
std::unique_ptr<TStmt> Error(TSpan Text, int Code, std::u16string Message) {
  return std::make_unique<TErrorStmt>(Text, Code, std::move(Message), Text);
}

// Text is the full statement with any label, Expr only the part from the name on.
std::unique_ptr<TStmt> CallStatement(TSpan Text, TSpan Expr) {
  auto S = std::make_unique<TCallStmt>(Text);
  CompileExpr(Expr, S->Expr);
  return S;
}

std::unique_ptr<TStmt> Assignment(TSpan Text, const TTokenItem* Name, const TTokenItem* Assign) {
  auto S = std::make_unique<TAssignStmt>(Text);
  S->Name = Name->Text;
  // An invalid name is only recorded; the assignment is still compiled.
  S->NameValid = ScriptText::IsValidVarName(S->Name);
  const TTokenItem* P = Name + 1;
  while (P != Assign) {
    const TTokenItem* Close = MatchingClose(P, Text.E);
    // NameStatement has already matched the brackets and allows at most two lists before ":=", so
    // Close is a real bracket and List2 is filled at most once.
    TargetList(P, Close, S->ListCount == 0 ? S->List1 : S->List2);
    ++S->ListCount;
    P = Close + 1;
  }
  CompileExpr(TSpan(Assign + 1, Text.E), S->Value);
  return S;
}

// name := ... | name[...] := ... | name[...][...] := ... | name | name(...) | name[...]
std::unique_ptr<TStmt> NameStatement(TSpan Text, const TTokenItem* Name) {
  const TSpan Expr(Name, Text.E);
  const TTokenItem* P = Name + 1;
  const TToken Next = P != Text.E ? P->Code : tEMPTY;
  if (Next == tEMPTY || Next == tLBR) return CallStatement(Text, Expr);
  if (Next == tASSIGN) return Assignment(Text, Name, P);
  if (Next != tLARR) return Error(Text, 1, u"Found " + P->Text + u", expected :=, (, [ or ;");
  for (int Lists = 0; Lists < 2 && P != Text.E && P->Code == tLARR; ++Lists) {
    const TTokenItem* Close = MatchingClose(P, Text.E);
    // An unclosed bracket goes to the expression parser, which marks the index list as not closed.
    if (Close == Text.E) return CallStatement(Text, Expr);
    P = Close + 1;
  }
  // Only ":=" right after the lists makes an assignment: a[1][2] := 3 is one, while a[1] + 2 is
  // compiled as an expression.
  if (P != Text.E && P->Code == tASSIGN) return Assignment(Text, Name, P);
  return CallStatement(Text, Expr);
}

// BEGIN statements END
std::unique_ptr<TStmt> BeginStatement(TSpan Text, TSpan Rest) {
  // The empty test must come first, because E[-1] would otherwise read in front of the run. The
  // final END is dropped from the body.
  if (Rest.empty() || Rest.E[-1].Code != tEND) return Error(Text, 10, u"END expected");
  return std::make_unique<TBeginStmt>(Text, TSpan(Rest.B, Rest.E - 1));
}

// IF condition THEN statement [ELSE statement]
std::unique_ptr<TStmt> IfStatement(TSpan Text, TSpan Rest) {
  const TTokenItem* P = Rest.B;
  const auto Cond = ReadUpTo(P, Rest.E, TokenBit(tTHEN));
  // Stops at ELSE as well as at a semicolon and leaves P behind the terminator, so after an ELSE
  // the rest of the run is the other branch.
  const auto Then = ReadStatement(P, Rest.E, TokenBit(tSEMI) | TokenBit(tELSE));
  if (Then.ErrCode) return std::make_unique<TErrorStmt>(Text, Then.ErrCode, Str(Then.ErrMsg), Then.Text);
  auto S = std::make_unique<TIfStmt>(Text);
  CompileExpr(Cond.Text, S->Cond);
  // The branches are stored as token runs and not compiled here; TBlock splits them when they are
  // read.
  S->Then = TBlock(Then.Text);
  if (Then.Terminator == tELSE) S->Else = TBlock(TSpan(P, Rest.E));
  return S;
}

// FOR name := start (TO | DOWNTO) end DO statement
std::unique_ptr<TStmt> ForStatement(TSpan Text, TSpan Rest) {
  const TTokenItem* P = Rest.B;
  const auto Head = ReadUpTo(P, Rest.E, TokenBit(tTO) | TokenBit(tDOWNTO));
  // The checks follow the order of the statement, so the leftmost missing part decides which error
  // is given.
  if (Head.Text.Code(0) != tVR) return Error(Text, 13, u"FOR control variable expected");
  if (Head.Text.Code(1) != tASSIGN) {
    const std::u16string Found = Head.Text.size() > 1 ? Head.Text[1].Text : u"";
    return Error(Text, 9, u"Invalid \u043E\u0440erator: " + Found + u" (':=' expected ");
  }
  if (Head.Found == tEMPTY) return Error(Text, 12, u"TO or DOWNTO expected");
  const auto Stop = ReadUpTo(P, Rest.E, TokenBit(tDO));
  if (Stop.Found == tEMPTY) return Error(Text, 14, u"DO expected");
  auto S = std::make_unique<TForStmt>(Text);
  S->Name = Head.Text[0].Text;
  S->Down = Head.Found == tDOWNTO;
  // Skips the name and ":=". In FOR i := 1 TO 10 DO x the start is 1, the stop 10 and the body x.
  CompileExpr(TSpan(Head.Text.B + 2, Head.Text.E), S->Start);
  CompileExpr(Stop.Text, S->Stop);
  S->Body = TBlock(TSpan(P, Rest.E));
  return S;
}

// WHILE condition DO statement
std::unique_ptr<TStmt> WhileStatement(TSpan Text, TSpan Rest) {
  const TTokenItem* P = Rest.B;
  const auto Cond = ReadUpTo(P, Rest.E, TokenBit(tDO));
  if (Cond.Found == tEMPTY) return Error(Text, 14, u"DO expected");
  auto S = std::make_unique<TLoopStmt>(skWhile, Text);
  CompileExpr(Cond.Text, S->Cond);
  S->Body = TBlock(TSpan(P, Rest.E));
  return S;
}

// REPEAT statements UNTIL condition
std::unique_ptr<TStmt> RepeatStatement(TSpan Text, TSpan Rest) {
  const TTokenItem* P = Rest.B;
  const auto Body = ReadUpTo(P, Rest.E, TokenBit(tUNTIL));
  if (Body.Found == tEMPTY) return Error(Text, 16, u"UNTIL expected");
  auto S = std::make_unique<TLoopStmt>(skRepeat, Text);
  S->Body = TBlock(Body.Text);
  // Nothing after UNTIL gives an empty run, for which CompileExpr supplies an error node, so no
  // separate check is made.
  CompileExpr(TSpan(P, Rest.E), S->Cond);
  return S;
}

// Turns "1, 3..5" into two labels: Low 1 with no High, then Low 3 with High 5.
void CaseLabels(TSpan List, TCaseArm& Arm) {
  for (const TSpan& Item : SplitList(List)) {
    TCaseLabel L;
    const TTokenItem* Dots = Item.B;
    int Depth = 0;
    for (; Dots != Item.E; ++Dots) {
      if (Dots->Code == tLBR || Dots->Code == tLARR) ++Depth;
      if (Dots->Code == tRBR || Dots->Code == tRARR) --Depth;
      // Only a ".." outside brackets separates the bounds; one inside a call or index belongs to
      // that expression.
      if (Dots->Code == tDOT2 && Depth == 0) break;
    }
    CompileExpr(TSpan(Item.B, Dots), L.Low);
    if (Dots != Item.E) {
      L.High = std::make_unique<TExprRoot>();
      CompileExpr(TSpan(Dots + 1, Item.E), *L.High);
    }
    Arm.Labels.push_back(std::move(L));
  }
}

// The fault becomes an arm of its own at the end of the list, so the arms read before it are kept
// and come first.
void ErrorArm(TCaseStmt& S, int Code, std::u16string Message, TSpan Text) {
  TCaseArm Arm;
  Arm.Kind = cakError;
  Arm.ErrCode = Code;
  Arm.ErrMsg = std::move(Message);
  Arm.ErrText = Text;
  S.Arms.push_back(std::move(Arm));
}

// One arm at P: [ELSE | labels ":"] statement ";". False after an error arm or at END.
bool CaseArm(TCaseStmt& S, const TTokenItem*& P, const TTokenItem* End, bool& ElseSeen) {
  if (P == End) return ErrorArm(S, 1, u"Error in CASE statement", S.Text), false;
  if (P->Code == tEND) return false;
  TCaseArm Arm;
  if (P->Code == tELSE) {
    ++P;
    Arm.Kind = cakElse;
  } else {
    const auto Labels = ReadUpTo(P, End, TokenBit(tLBL));
    if (Labels.Found == tEMPTY) return ErrorArm(S, 29, u": expected", S.Text), false;
    if (Labels.Text.empty()) return ErrorArm(S, 29, u"Range defininition expected", S.Text), false;
    CaseLabels(Labels.Text, Arm);
  }
  // The body is read before the test for a second ELSE, so a read error in that ELSE is the one
  // reported.
  const auto Body = ReadStatement(P, End, TokenBit(tSEMI));
  if (Body.ErrCode) return ErrorArm(S, Body.ErrCode, Str(Body.ErrMsg), Body.Text), false;
  if (Arm.Kind == cakElse && ElseSeen) return ErrorArm(S, 28, u"Too many ELSEin CASE statement", S.Text), false;
  ElseSeen = ElseSeen || Arm.Kind == cakElse;
  Arm.Body = TBlock(Body.Text);
  S.Arms.push_back(std::move(Arm));
  return true;
}

// CASE selector OF arm { arm } END
std::unique_ptr<TStmt> CaseStatement(TSpan Text, TSpan Rest) {
  const TTokenItem* P = Rest.B;
  const auto Selector = ReadUpTo(P, Rest.E, TokenBit(tOF));
  if (Selector.Found == tEMPTY) return Error(Text, 14, u"OF expected");
  auto S = std::make_unique<TCaseStmt>(Text);
  CompileExpr(Selector.Text, S->Selector);
  bool ElseSeen = false;
  // Each arm that succeeds has moved P past at least its ELSE or its label colon, so the loop
  // comes to an end.
  while (CaseArm(*S, P, Rest.E, ElseSeen)) {
  }
  return S;
}

// Nothing may follow the keyword. Word serves only the message; Kind is what the statement
// carries.
std::unique_ptr<TStmt> JumpStatement(TSpan Text, TStmtKind Kind, TSpan Rest, const char16_t* Word) {
  if (!Rest.empty()) return Error(Text, 1, u"Invalid " + Str(Word) + u" operator");
  return std::make_unique<TStmt>(Kind, Text);
}

// GOTO label
std::unique_ptr<TStmt> GotoStatement(TSpan Text, TSpan Rest) {
  const std::u16string Label = Rest.empty() ? u"" : Rest[0].Text;
  // The empty test is needed because all_of is true for empty text. Whether the label exists is
  // not checked here.
  if (Label.empty() || !std::all_of(Label.begin(), Label.end(), ScriptText::IsIdentChar)) {
    return Error(Text, 1, u"Invalid label in GOTO");
  }
  if (Rest.size() > 1) return Error(Text, 1, u"Error in GOTO statement");
  auto S = std::make_unique<TGotoStmt>(Text);
  S->Label = Label;
  return S;
}

}  // namespace

// Sets Out.Node on every path, which is why callers use its Depth without a null test. The nesting
// test here covers arguments and indices, each of which starts a new parser; Paren covers
// parentheses.
void CompileExpr(TSpan Text, TExprRoot& Out, int Nesting) {
  Out.Text = Text;
  if (Text.empty()) {
    Out.Node = std::make_unique<TErrorExpr>(1, u"Empty string - not expression");
    return;
  }
  if (Nesting > kMaxExprNesting) {
    Out.Node = std::make_unique<TErrorExpr>(1, u"Expression too complex");
    return;
  }
  TExprParser Parser(Text, Nesting);
  Out.Node = Parser.Parse();
  // Tokens left over mean the text is not one expression: "1 2" yields the tree for 1 with
  // Complete false.
  Out.Complete = Parser.AtEnd();
}

// Compiles one statement, chosen by its first token after any label. Nested statements stay token
// runs inside the result, so their errors do not show up here, and a faulty statement comes back
// as an error node, not as null.
std::unique_ptr<TStmt> CompileStatement(TSpan Text) {
  const auto Split = ScriptLexer::SplitLabel(Text);
  // An empty statement or a label standing alone does nothing but still gets a node.
  if (!Split.First) return std::make_unique<TStmt>(skNone, Text);
  const TSpan Rest = Split.Rest;
  switch (Split.First->Code) {
    case tVR: return NameStatement(Text, Split.First);
    case tBEGIN: return BeginStatement(Text, Rest);
    case tIF: return IfStatement(Text, Rest);
    case tFOR: return ForStatement(Text, Rest);
    case tWHILE: return WhileStatement(Text, Rest);
    case tREPEAT: return RepeatStatement(Text, Rest);
    case tCASE: return CaseStatement(Text, Rest);
    case tBREAK: return JumpStatement(Text, skBreak, Rest, u"BREAK");
    case tCONTINUE: return JumpStatement(Text, skContinue, Rest, u"CONTINUE");
    case tEXIT: return JumpStatement(Text, skExit, Rest, u"EXIT");
    case tGOTO: return GotoStatement(Text, Rest);
    case tEND: return Error(Text, 11, u"Too many END");
    case tELSE: return Error(Text, 9, u"ELSE without IF");
    default: return Error(Text, 9, u"Invalid operator: " + Split.First->Text);
  }
}

}  // namespace ScriptCompile
