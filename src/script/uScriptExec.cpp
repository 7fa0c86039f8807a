// Execution of compiled script code: expressions, calls of procedures and registered functions,
// variables with array elements and character indexing, statements, blocks with their jump
// commands, and the idle step. Errors are recorded, never raised; the first one of a run wins and
// ends it at the next statement boundary.
#include <exception>

#include "geometry/uUtils.h"
#include "script/uScript.h"
#include "script/uScriptOps.h"
#include "script/uScriptText.h"
#include "script/uScriptTree.h"
#include "script/uScriptVars.h"

using ScriptLexer::Printable;
using ScriptText::IntToText;

namespace {

// Blocks and calls nested deeper than this are refused before they exhaust the stack (a
// recursive procedure takes two or three levels per call: its body, a BEGIN, a branch).
constexpr int32_t kMaxNesting = 1000;

// The name given to an argument of a registered function: VAR when its value is stored back into a
// variable after the call, VALUE when it is not.
const std::u16string kVarArg = u"VAR";
const std::u16string kValueArg = u"VALUE";
// The script variable in which a procedure with a result leaves its value.
const std::u16string kResult = u"RESULT";

// Equality of two short texts without a library call.
bool SameText(const std::u16string& A, const std::u16string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (A[i] != B[i]) return false;
  }
  return true;
}

std::u16string OperandError(TToken Op) {
  return u"Invalid operand types for \"" + std::u16string(ScriptLexer::TokenText(Op)) + u"\"";
}

}  // namespace

// Because a later report is dropped, callers may add a general message after any failed step: it
// takes effect only when the inner code has recorded nothing more exact.
void TScript::ReportError(int32_t Code, std::u16string Message, TSpan Text) {
  if (FErrCode != 0) return;
  FErrCode = Code;
  FErrMsg = std::move(Message);
  FErrLine = Printable(Text);
}

// Keeps the slot pointer at the place of use until FVarGen changes. Whatever moves or frees slots
// must therefore change FVarGen, or this returns a dangling reference. The slot may belong to a
// variable that does not exist, so readers must test Exists.
TSlot& TScript::SlotOf(TNameCache& Cache, const std::u16string& Name) {
  if (Cache.VarGen != FVarGen) {
    Cache.Slot = &FVarList->Get(Name);
    Cache.VarGen = FVarGen;
  }
  return *Cache.Slot;
}

// Looks in both lists once per FCallGen and caches failures as null too, so a plain variable name
// costs one comparison from then on. A change to either list needs a new FCallGen to be seen here.
void TScript::ResolveCall(TNameCache& Cache, const std::u16string& Name) {
  if (Cache.CallGen == FCallGen) return;
  const auto P = FProcList.find(Name);
  Cache.Proc = P == FProcList.end() ? nullptr : P->second.get();
  const auto F = FFuncList.find(Name);
  Cache.Func = F == FFuncList.end() ? nullptr : F->second.get();
  Cache.CallGen = FCallGen;
}

// ---------------------------------------------------------------- expressions

bool TScript::EvalRoot(const TExprRoot& Root, TVariant& Out) {
  // Arguments and indexes are roots evaluated inside another root, whose text must be back in
  // place for its own later messages.
  const TSpan Saved = FCurExpr;
  FCurExpr = Root.Text;
  // The node is evaluated even when the root is not Complete, so its calls run and its own errors
  // are recorded first. Failing for Complete or FTruncated gives no message here; that is left to
  // the caller.
  bool Ok = Eval(Root.Node.get(), Out) && Root.Complete && !FTruncated;
  // Cleared so that unread brackets in an argument do not cut short the expression around it.
  FTruncated = false;
  FCurExpr = Saved;
  return Ok && FErrCode == 0;
}

bool TScript::Eval(TExpr* E, TVariant& Out) {
  // The frequent kinds first; the dispatcher stays small because it runs for every node.
  switch (E->Kind) {
    case ekConst: Out.Assign(static_cast<TConstExpr*>(E)->Value); return true;
    case ekName: return EvalName(E, Out);
    case ekBinary: return EvalBinary(E, Out);
    case ekCall: return EvalCall(E, Out);
    default: return EvalOther(E, Out);
  }
}

bool TScript::EvalOther(TExpr* E, TVariant& Out) {
  switch (E->Kind) {
    case ekIndexed: return EvalIndexed(*static_cast<TIndexedExpr*>(E), Out);
    case ekUnary: {
      auto* U = static_cast<TUnaryExpr*>(E);
      if (!Eval(U->Operand.get(), Out)) return false;
      if (ScriptOps::Unary(U->Op, Out)) return true;
      ReportError(5, OperandError(U->Op), FCurExpr);
      return false;
    }
    case ekParen: {
      auto* P = static_cast<TParenExpr*>(E);
      if (!Eval(P->Inner.get(), Out)) return false;
      // Brackets left unread by a call inside the parentheses mean that the ')' was not reached,
      // so both cases give the same error.
      if (P->Closed && !FTruncated) return true;
      FTruncated = false;
      ReportError(2, u"')' expected", FCurExpr);
      return false;
    }
    case ekError: {
      auto* X = static_cast<TErrorExpr*>(E);
      ReportError(X->Code, X->Message, FCurExpr);
      return false;
    }
    default: return false;
  }
}

bool TScript::EvalBinary(TExpr* E, TVariant& Out) {
  auto* B = static_cast<TBinaryExpr*>(E);
  if (!Eval(B->Left.get(), Out)) return false;
  // A call that left brackets unread ends the expression: nothing to its right is evaluated.
  if (FTruncated) return true;
  // The right side is evaluated whatever the operator and the left value are; there is no short
  // circuit.
  TVariant Right;
  if (!Eval(B->Right.get(), Right)) return false;
  // Tested before the join, so that an oversized string is not built; a result of exactly
  // kMaxStringLength characters is still allowed.
  if (B->Op == tADD && Out.IsString() && Right.IsString() && Out.S.size() + Right.S.size() > kMaxStringLength) {
    ReportError(5, u"String too long: more than " + IntToText(kMaxStringLength) + u" characters", FCurExpr);
    return false;
  }
  // Out is both the left operand and the result. Binary runs only when FastArithmetic declines,
  // which must then have left Out as it was.
  if (ScriptOps::FastArithmetic(B->Op, Out, Right) || ScriptOps::Binary(B->Op, Out, Right)) return true;
  ReportError(5, OperandError(B->Op), FCurExpr);
  return false;
}

bool TScript::EvalName(TExpr* E, TVariant& Out) {
  auto* N = static_cast<TNameExpr*>(E);
  ResolveCall(N->Cache, N->Name);
  // A procedure or function hides a variable of the same name and is called here without
  // arguments.
  if (N->Cache.Proc || N->Cache.Func) return CallNamed(N->Cache, N->Name, nullptr, Out);
  const TSlot& S = SlotOf(N->Cache, N->Name);
  // The name belongs to an array with stored elements, which has no value as a whole.
  if (S.ElemCount > 0) {
    ReportError(24, u"Array with same name exist : " + N->Name, FCurStmt);
    return false;
  }
  if (!S.Exists) {
    ReportError(3, u"Variable not found: " + N->Name, FCurStmt);
    return false;
  }
  Out.Assign(S.Value);
  return true;
}

bool TScript::IndexText(TIndexList& L, std::u16string& Out) {
  if (!L.Closed) {
    ReportError(21, u"] expected", FCurExpr);
    return false;
  }
  // Builds the key of an element from the evaluated integers: the list 1, 2+3 gives "1,5", so
  // different spellings of the same indexes reach the same element. An empty list gives an empty
  // key.
  Out.clear();
  TVariant V;
  for (size_t k = 0; k < L.Items.size(); ++k) {
    const TExprRoot& Item = L.Items[k];
    if (!EvalRoot(Item, V)) {
      ReportError(1, u"Error in expression: " + Printable(Item.Text), FCurStmt);
      return false;
    }
    int32_t I;
    if (!V.ToInteger(I)) {
      ReportError(5, u"Invalid index: " + Printable(Item.Text), FCurStmt);
      return false;
    }
    if (k > 0) Out += u',';
    Out += IntToText(I);
  }
  return true;
}

bool TScript::CharIndex(const std::u16string& Index, const std::u16string& Text, int32_t& Out) {
  if (Index.empty()) {
    ReportError(19, u"Empty string index", FCurStmt);
    return false;
  }
  // A comma shows that the list had several indexes, which suits an array element but not a
  // character.
  if (Index.find(u',') != std::u16string::npos) {
    ReportError(19, u"Invalid string index", FCurStmt);
    return false;
  }
  const auto I = ScriptText::ParseIntegerText(Index);
  if (!I || *I < INT32_MIN || *I > INT32_MAX) {
    ReportError(19, u"Invalid string index : " + Index, FCurStmt);
    return false;
  }
  // Positions count from 1, so callers subtract 1 before they access the text; an empty text has
  // no valid position.
  if (*I < 1 || *I > static_cast<int64_t>(Text.size())) {
    ReportError(19, u"String index out of range: " + IntToText(*I), FCurStmt);
    return false;
  }
  Out = static_cast<int32_t>(*I);
  return true;
}

bool TScript::ReadVariable(const std::u16string& Name, TVariant& Out) {
  const TSlot* S = FVarList->Find(Name);
  if (!S || !S->Exists) {
    ReportError(3, u"Variable not found: " + Name, FCurStmt);
    return false;
  }
  Out.Assign(S->Value);
  return true;
}

bool TScript::EvalIndexed(TIndexedExpr& X, TVariant& Out) {
  ResolveCall(X.Cache, X.Name);
  if (X.Cache.Proc || X.Cache.Func) {
    if (!CallNamed(X.Cache, X.Name, nullptr, Out)) return false;
    // The call took no arguments, so the brackets after the name are still unread. The flag stops
    // EvalBinary from going on to the right and makes the enclosing parenthesis or root fail.
    FTruncated = true;
    return true;
  }
  std::u16string I1, I2;
  if (!IndexText(X.List1, I1)) return false;
  if (X.List2 && !IndexText(*X.List2, I2)) return false;
  // Fetched after the indexes, whose evaluation can run script code that changes the variables.
  const TSlot& Plain = SlotOf(X.Cache, X.Name);
  // Array elements are variables of their own, stored under names such as A[1,2].
  const std::u16string Element = X.Name + u"[" + I1 + u"]";
  // One list has two meanings: without a plain variable of this name it selects an array element,
  // otherwise a character of that variable's string.
  if (!X.List2) {
    if (!Plain.Exists) return ReadVariable(Element, Out);
    if (!Plain.Value.IsString()) {
      ReportError(5, u"Invalid variable type: " + X.Name, FCurStmt);
      return false;
    }
    int32_t I;
    if (!CharIndex(I1, Plain.Value.S, I)) return false;
    Out.SetString(std::u16string(1, Plain.Value.S[I - 1]));
    return true;
  }
  if (Plain.Exists) {
    ReportError(24, u"Variable with same name exist : " + X.Name, FCurStmt);
    return false;
  }
  // With two lists the first selects the element and the second a character: A[1][2] is the second
  // character of element A[1].
  TVariant Text;
  if (!ReadVariable(Element, Text)) return false;
  if (!Text.IsString()) {
    ReportError(5, u"Invalid variable type: " + Element, FCurStmt);
    return false;
  }
  int32_t I;
  if (!CharIndex(I2, Text.S, I)) return false;
  Out.SetString(std::u16string(1, Text.S[I - 1]));
  return true;
}

bool TScript::EvalCall(TExpr* E, TVariant& Out) {
  auto* C = static_cast<TCallExpr*>(E);
  if (!C->Closed) {
    ReportError(1, u"Invalid function params: " + Printable(C->ParamsText), FCurExpr);
    return false;
  }
  ResolveCall(C->Cache, C->Name);
  return CallNamed(C->Cache, C->Name, &C->Args, Out);
}

bool TScript::CallNamed(TNameCache& Cache, const std::u16string& Name, std::vector<TCallArg>* Args, TVariant& Out) {
  // A script procedure is preferred to a registered function of the same name.
  if (Cache.Proc) return CallProcedure(*Cache.Proc, Args, Out);
  if (Cache.Func) return CallFunction(*Cache.Func, Args, Out);
  ReportError(8, u"Unknown function: " + Name, FCurExpr);
  return false;
}

// Nothing is saved around the body, so a recursive call overwrites the parameters and RESULT of
// the call that made it. Args may be null, which counts as no arguments.
bool TScript::CallProcedure(TProcedure& P, std::vector<TCallArg>* Args, TVariant& Out) {
  const size_t Count = Args ? Args->size() : 0;
  if (Count != P.Params.size()) {
    ReportError(7, u"Wrong parameters amount, procedure " + P.Name, FCurExpr);
    return false;
  }
  // Parameters are global variables: each is stored as soon as its argument is evaluated.
  for (size_t i = 0; i < Count; ++i) {
    TVariant V;
    const TExprRoot& Arg = (*Args)[i].Expr;
    if (!EvalRoot(Arg, V)) {
      ReportError(7, u"Invalid expression in function params: " + Printable(Arg.Text), FCurExpr);
      return false;
    }
    if (!FVarList->Store(SlotOf(P.ParamCache[i], P.Params[i]), std::move(V))) {
      // When Store gives a reason it is recorded first, and the duplicate message below is then
      // dropped.
      if (!FVarList->Refusal().empty()) ReportError(5, FVarList->Refusal(), FCurExpr);
      ReportError(24, u"Duplicate variable name: " + P.Params[i], FCurExpr);
      return false;
    }
  }
  // Removes the RESULT of an earlier call, so that the Exists test after the body shows whether
  // this call has set one.
  if (P.Result) FVarList->Remove(SlotOf(P.ResultCache, kResult));
  ExecuteBlock(P.Body);
  // No command may pass from the body into the caller's block. EXIT ends just this procedure; the
  // others found no loop or label inside the body and become errors.
  switch (FBlockCmd) {
    case tEXIT: FBlockCmd = tEMPTY; break;
    case tBREAK: ReportError(15, u"BREAK outside loop", P.Body.Text); break;
    case tCONTINUE: ReportError(15, u"CONTINUE outside loop", P.Body.Text); break;
    case tGOTO: ReportError(18, u"Label " + FGotoLabel + u" not exist or unreacheble", P.Body.Text); break;
    default: break;
  }
  if (FErrCode != 0) return false;
  if (!P.Result) {
    Out.SetEmpty();
    return true;
  }
  // Asked for again, since the body may have changed the variables and with them FVarGen.
  const TSlot& R = SlotOf(P.ResultCache, kResult);
  if (!R.Exists) {
    ReportError(26, u"Function must return result : " + P.Name, P.Body.Text);
    return false;
  }
  Out.Assign(R.Value);
  return true;
}

bool TScript::CallFunction(TFunc& F, std::vector<TCallArg>* Args, TVariant& Out) {
  // One argument frame per nesting level, reused instead of allocated per call; the level stays
  // taken until the values are stored back, also when the function runs script code itself.
  const size_t Level = static_cast<size_t>(FDepth);
  while (FArgPool.size() <= Level) FArgPool.push_back(std::make_unique<TArgFrame>());
  ++FDepth;
  // The pool holds pointers to frames, so this frame keeps its address when a nested call makes
  // the pool grow.
  const bool Ok = CallWithArgs(F, Args, *FArgPool[Level], Out);
  --FDepth;
  return Ok;
}

bool TScript::CallWithArgs(TFunc& F, std::vector<TCallArg>* Args, TArgFrame& Frame, TVariant& Out) {
  const size_t Count = Args ? Args->size() : 0;
  std::vector<TVar>& A = Frame.Args;
  if (A.size() != Count) {
    A.resize(Count);
    Frame.IsVar.resize(Count);
  }
  for (size_t i = 0; i < Count; ++i) {
    TCallArg& Arg = (*Args)[i];
    if (!EvalRoot(Arg.Expr, A[i].Value)) {
      ReportError(7, u"Invalid expression in function params: " + Printable(Arg.Expr.Text), FCurExpr);
      return false;
    }
    // Tested after the evaluation, which may itself have created or removed the variable. An
    // argument that is no existing variable goes in as VALUE and is not written back.
    Frame.IsVar[i] = Arg.CanBeVar && SlotOf(Arg.Cache, Arg.Compact).Exists;
    const std::u16string& Kind = Frame.IsVar[i] ? kVarArg : kValueArg;
    if (!SameText(A[i].Name, Kind)) A[i].Name = Kind;
  }
  // The frame is reused, so a function that sets no result would otherwise return that of an
  // earlier call.
  Frame.Result.Value.SetEmpty();
  bool Ok;
  std::u16string Raised;
  // Turns a C++ exception into a script error, with its text added to the message.
  try {
    Ok = F.Func(A, Frame.Result);
  } catch (const std::exception& Ex) {
    Ok = false;
    Raised = ScriptText::Utf8ToUtf16(Ex.what());
  }
  if (!Ok) {
    ReportError(7, u"Invalid parameters, function " + F.Name + (Raised.empty() ? u"" : u" : " + Raised), FCurExpr);
    return false;
  }
  // The function received the vector itself and may have changed its length, so both limits count.
  // Slots are looked up again because the function may also have changed the variables.
  for (size_t i = 0; i < Count && i < A.size(); ++i) {
    if (Frame.IsVar[i] && !FVarList->Store(SlotOf((*Args)[i].Cache, (*Args)[i].Compact), std::move(A[i].Value)) &&
        !FVarList->Refusal().empty()) {
      ReportError(5, FVarList->Refusal(), FCurExpr);
      return false;
    }
  }
  Out = std::move(Frame.Result.Value);
  return true;
}

// ---------------------------------------------------------------- statements

void TScript::ProcessIdle() {
  // Stop becomes an EXIT that replaces any pending jump and leaves block after block.
  // CallProcedure clears that EXIT, but the next idle step in the caller sets it again. Stop is
  // read before the hook runs, so a Stop set by the hook acts one step later.
  if (Stop) FBlockCmd = tEXIT;
  if (FIdleProc) {
    FIdleProc(*this);
  } else {
    THostHooks::ProcessEvents();
  }
}

void TScript::ExecuteBlock(TBlock& B) {
  // The tests below take level 0 for the outermost block, so the counter must stand at -1 before a
  // run starts.
  ++FBlockLevel;
  // There is no early return on this error: the loop below does not start once FErrCode is set,
  // and both counters are still lowered at the end.
  if (++FDepth > kMaxNesting) ReportError(1, u"Too deep nesting of blocks and calls", B.Text);
  // Entering a block counts as a statement too, so that a loop with an empty body is bounded.
  ChargeStatement(B.Text);
  size_t i = 0;
  while (FErrCode == 0) {
    TBlockEntry* E = B.Entry(i);
    if (!E) break;
    if (E->ReadErrCode) {
      ReportError(E->ReadErrCode, E->ReadErrMsg, E->Text);
      break;
    }
    // Compiled at its first execution and kept, so a loop body is compiled once, and an error in a
    // statement that is never reached stays silent.
    if (!E->Stmt) E->Stmt = ScriptCompile::CompileStatement(E->Text);
    // Keep the statement, not the entry: a nested run of this block may read on and move it.
    TStmt& S = *E->Stmt;
    ExecStatement(S);
    ProcessIdle();
    if (FBlockCmd != tEMPTY) {
      if (FBlockLevel == 0 && FBlockCmd == tBREAK) ReportError(15, u"BREAK outside loop", S.Text);
      if (FBlockLevel == 0 && FBlockCmd == tCONTINUE) ReportError(15, u"CONTINUE outside loop", S.Text);
      // BREAK, CONTINUE and EXIT stay pending for the loop or procedure around this block.
      if (FBlockCmd != tGOTO) break;
      bool Found = false;
      GotoSearch(B, i, Found);
      // The GOTO stays pending and the enclosing block searches its own entries next. A jump can
      // therefore leave blocks but not enter one.
      if (!Found) break;
      FBlockCmd = tEMPTY;
      // Skips the increment, because GotoSearch has already set i to the labelled entry.
      continue;
    }
    ++i;
  }
  --FDepth;
  // After the outermost block there is nothing left to search for the label.
  if (--FBlockLevel < 0 && FBlockCmd == tGOTO) {
    ReportError(18, u"Label " + FGotoLabel + u" not exist or unreacheble", B.Text);
  }
}

// Searches from the first entry, so jumps go backward as well as forward and the first of several
// equal labels wins. It may read entries that have not run yet, and a read error among them ends
// the search. Next changes only when the label is found.
void TScript::GotoSearch(TBlock& B, size_t& Next, bool& Found) {
  for (size_t j = 0;; ++j) {
    const TBlockEntry* E = B.Entry(j);
    if (!E) return;
    if (E->ReadErrCode) {
      ReportError(E->ReadErrCode, E->ReadErrMsg, E->Text);
      return;
    }
    if (E->Label && E->Label->Text == FGotoLabel) {
      Next = j;
      Found = true;
      return;
    }
  }
}

// False means that the limit is used up and error 27 was offered to ReportError. ExecuteBlock can
// ignore the result because its loop tests FErrCode.
bool TScript::ChargeStatement(TSpan Text) {
  ++FStatementsExecuted;
  if (SpendStatements(1)) return true;
  ReportError(27, ScriptText::Utf8ToUtf16(StatementLimitMessage()), Text);
  return false;
}

void TScript::ExecStatement(TStmt& S) {
  if (!ChargeStatement(S.Text)) return;
  // Nested statements replace FCurStmt, and the outer one needs its own text back for later
  // messages.
  const TSpan Saved = FCurStmt;
  FCurStmt = S.Text;
  switch (S.Kind) {
    case skNone: break;
    case skError: {
      auto& X = static_cast<TErrorStmt&>(S);
      ReportError(X.Code, X.Message, X.ErrText);
      break;
    }
    case skAssign: ExecAssign(static_cast<TAssignStmt&>(S)); break;
    case skCall: {
      TVariant Discarded;
      if (!EvalRoot(static_cast<TCallStmt&>(S).Expr, Discarded)) ReportError(1, u"Error in expression", S.Text);
      break;
    }
    case skBegin: ExecuteBlock(static_cast<TBeginStmt&>(S).Body); break;
    case skIf: ExecIf(static_cast<TIfStmt&>(S)); break;
    case skFor: ExecFor(static_cast<TForStmt&>(S)); break;
    case skWhile: ExecWhile(static_cast<TLoopStmt&>(S)); break;
    case skRepeat: ExecRepeat(static_cast<TLoopStmt&>(S)); break;
    case skCase: ExecCase(static_cast<TCaseStmt&>(S)); break;
    // The jump statements only set FBlockCmd; ExecuteBlock, LoopEnds and CallProcedure carry it
    // out.
    case skBreak: FBlockCmd = tBREAK; break;
    case skContinue: FBlockCmd = tCONTINUE; break;
    case skExit: FBlockCmd = tEXIT; break;
    case skGoto:
      FGotoLabel = static_cast<TGotoStmt&>(S).Label;
      FBlockCmd = tGOTO;
      break;
  }
  FCurStmt = Saved;
}

void TScript::ExecAssign(TAssignStmt& S) {
  TVariant V;
  // The value comes first: calls on the right side run before the name is checked and before the
  // indexes are evaluated.
  if (!EvalRoot(S.Value, V)) return ReportError(1, u"Error in expression", S.Text);
  if (!S.NameValid) return ReportError(4, u"Invalid variable name: " + S.Name, S.Text);
  if (S.ListCount == 0) {
    TSlot& Slot = SlotOf(S.Cache, S.Name);
    if (Slot.ElemCount > 0) return ReportError(24, u"Array with same name exist : " + S.Name, S.Text);
    if (!FVarList->Store(Slot, std::move(V)) && !FVarList->Refusal().empty()) ReportError(5, FVarList->Refusal(), S.Text);
    return;
  }
  std::u16string I1, I2;
  if (!IndexText(S.List1, I1)) return;
  if (S.ListCount == 2 && !IndexText(S.List2, I2)) return;
  const TSlot& Plain = SlotOf(S.Cache, S.Name);
  const std::u16string Element = S.Name + u"[" + I1 + u"]";
  if (S.ListCount == 1) {
    // If a plain variable has this name, A[2] replaces its second character; otherwise the value
    // is stored as array element A[2].
    if (Plain.Exists) return AssignChar(S.Name, I1, V);
    if (!FVarList->Store(FVarList->Get(Element), std::move(V)) && !FVarList->Refusal().empty()) {
      ReportError(5, FVarList->Refusal(), S.Text);
    }
    return;
  }
  if (Plain.Exists) return ReportError(24, u"Variable with same name exist : " + S.Name, S.Text);
  AssignChar(Element, I2, V);
}

// Replaces one character in place, without Store, so the string keeps its length. Value is either
// a string of exactly one character or an integer code from 0 to 255; 65 puts in an "A".
void TScript::AssignChar(const std::u16string& Name, const std::u16string& Index, const TVariant& Value) {
  TSlot* T = FVarList->Find(Name);
  if (!T || !T->Exists) return ReportError(3, u"Variable not found :" + Name, FCurStmt);
  if (!T->Value.IsString()) return ReportError(5, u"Invalid variable type: " + Name, FCurStmt);
  int32_t I;
  if (!CharIndex(Index, T->Value.S, I)) return;
  char16_t C;
  if (Value.IsString()) {
    if (Value.S.size() != 1) return ReportError(20, u"Character expected: '" + Value.S + u"'", FCurStmt);
    C = Value.S[0];
  } else {
    int32_t Code;
    if (!Value.ToInteger(Code)) return ReportError(5, u"Invalid variable type: " + Name, FCurStmt);
    if (Code < 0 || Code > 255) return ReportError(20, u"Character value out of range: " + IntToText(Code), FCurStmt);
    C = static_cast<char16_t>(Code);
  }
  T->Value.S[static_cast<size_t>(I - 1)] = C;
}

bool TScript::Condition(const TExprRoot& Cond, bool Negate, bool& Out) {
  TVariant V;
  if (!EvalRoot(Cond, V)) {
    ReportError(1, u"Error in expression", FCurStmt);
    return false;
  }
  // With Negate, Out tells that the condition does not hold, which ExecWhile uses as its end
  // signal. NOT is applied to the value before its conversion to a boolean.
  if ((Negate && !ScriptOps::Unary(tNOT, V)) || !V.ToBoolean(Out)) {
    ReportError(5, u"Invalid condition type", FCurStmt);
    return false;
  }
  return true;
}

void TScript::ExecIf(TIfStmt& S) {
  bool C;
  if (!Condition(S.Cond, false, C)) return;
  TBlock& Branch = C ? S.Then : S.Else;
  // A branch with empty text is skipped, so no block is entered or charged for it.
  if (!Branch.Text.empty()) ExecuteBlock(Branch);
}

// To be asked after each pass. BREAK and CONTINUE are used up here and so affect just the
// innermost loop, while EXIT and GOTO stay set for the block around the loop.
bool TScript::LoopEnds() {
  if (FErrCode != 0) return true;
  switch (FBlockCmd) {
    case tEXIT:
    case tGOTO: return true;
    case tBREAK: FBlockCmd = tEMPTY; return true;
    case tCONTINUE: FBlockCmd = tEMPTY; return false;
    default: return false;
  }
}

void TScript::ExecFor(TForStmt& S) {
  TVariant V;
  int32_t Bounds[2];
  const TExprRoot* Exprs[2] = {&S.Start, &S.Stop};
  // Both bounds are evaluated once before the first pass, so the body cannot move the end of the
  // loop.
  for (int k = 0; k < 2; ++k) {
    if (!EvalRoot(*Exprs[k], V)) return ReportError(1, u"Error in expression", S.Text);
    if (!V.ToInteger(Bounds[k])) return ReportError(5, u"Invalid loop variable value ", S.Text);
  }
  const int64_t Step = S.Down ? -1 : 1;
  // The 64-bit counter lets a loop up to 2147483647 end instead of overflowing. It is separate
  // from the script variable, so assigning to that variable in the body does not change the number
  // of passes.
  for (int64_t C = Bounds[0]; S.Down ? C >= Bounds[1] : C <= Bounds[1]; C += Step) {
    // Looked up on each pass, because the body may have removed or replaced the variable.
    TSlot& Slot = SlotOf(S.Cache, S.Name);
    if (Slot.Exists && Slot.Value.Kind == vkInteger) {
      Slot.Value.I = static_cast<int32_t>(C);
    } else if (!FVarList->Store(Slot, TVariant::Integer(static_cast<int32_t>(C)))) {
      if (!FVarList->Refusal().empty()) return ReportError(5, FVarList->Refusal(), S.Text);
      return ReportError(1, u"Invalid variable name: " + S.Name, S.Text);
    }
    ExecuteBlock(S.Body);
    ProcessIdle();
    if (LoopEnds()) return;
  }
}

void TScript::ExecWhile(TLoopStmt& S) {
  while (true) {
    bool Done;
    // A failed condition has already recorded its error, so the loop just ends.
    if (!Condition(S.Cond, true, Done) || Done) return;
    ExecuteBlock(S.Body);
    ProcessIdle();
    if (LoopEnds()) return;
  }
}

void TScript::ExecRepeat(TLoopStmt& S) {
  while (true) {
    ExecuteBlock(S.Body);
    ProcessIdle();
    // CONTINUE gives false here, so the condition below is still tested before the next pass.
    if (LoopEnds()) return;
    bool Done;
    if (!Condition(S.Cond, false, Done) || Done) return;
  }
}

// The return value is false only after an error; whether the arm fits is told by Matched. Labels
// are evaluated in order up to the first match, so calls in later labels do not run.
bool TScript::CaseArmMatches(TCaseArm& Arm, const TVariant& Selector, bool& Matched) {
  Matched = false;
  TVariant Low, High;
  for (TCaseLabel& L : Arm.Labels) {
    if (!EvalRoot(L.Low, Low)) return ReportError(1, u"Error in expression", FCurStmt), false;
    if (L.High) {
      if (!EvalRoot(*L.High, High)) return ReportError(1, u"Error in expression", FCurStmt), false;
      if (Low.IsString() != High.IsString()) return ReportError(1, u"Invalid typecast in CASE range", FCurStmt), false;
    } else {
      High.Assign(Low);
    }
    int Cmp;
    bool Unordered;
    // A range written backwards is turned round: 5..1 matches the same values as 1..5.
    if (ScriptOps::Compare(Low, High, Cmp, Unordered) && !Unordered && Cmp > 0) std::swap(Low, High);
    // A string label and a selector of another kind do not match, but this is no error.
    if (Low.IsString() != Selector.IsString()) continue;
    int CmpLow, CmpHigh;
    bool ULow, UHigh;
    if (!ScriptOps::Compare(Low, Selector, CmpLow, ULow)) continue;
    if (!ScriptOps::Compare(Selector, High, CmpHigh, UHigh)) continue;
    // A single label has Low equal to High, so this becomes a test for equality. An unordered
    // comparison does not match.
    if (!ULow && !UHigh && CmpLow <= 0 && CmpHigh <= 0) {
      Matched = true;
      return true;
    }
  }
  return true;
}

void TScript::ExecCase(TCaseStmt& S) {
  TVariant Selector;
  if (!EvalRoot(S.Selector, Selector)) return ReportError(1, u"Error in expression", S.Text);
  TCaseArm* ElseArm = nullptr;
  for (TCaseArm& Arm : S.Arms) {
    // A faulty arm is reported only when the search gets to it; a match in an earlier arm has
    // already returned.
    if (Arm.Kind == cakError) return ReportError(Arm.ErrCode, Arm.ErrMsg, Arm.ErrText);
    if (Arm.Kind == cakElse) {
      // Remembered instead of run, so that arms written after ELSE are still tried first.
      ElseArm = &Arm;
      continue;
    }
    bool Matched;
    if (!CaseArmMatches(Arm, Selector, Matched)) return;
    if (Matched) return ExecuteBlock(Arm.Body);
  }
  if (ElseArm) ExecuteBlock(ElseArm->Body);
}
