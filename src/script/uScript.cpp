/*
 * Splits script text into declarations and main statements, runs them, and gives the host access
 * to the variables, procedures and functions they use. Execute takes the text through Source for
 * its tokens and through CollectDeclarations, which registers procedures and gathers the other
 * statements, and then runs those as one block. Calculate compiles a single expression and
 * evaluates it against the same variables. Since callbacks may replace objects that are in use,
 * FActive counts the work in progress and replaced objects wait in the retired lists until it is
 * back to 0. The free functions work on one shared interpreter and pass values back through the
 * variable RESULT, with a short cut for plain number literals.
 */
#include "script/uScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "script/uScriptBuiltins.h"
#include "script/uScriptOps.h"
#include "script/uScriptText.h"
#include "script/uScriptTree.h"
#include "script/uScriptVars.h"
#include "geometry/uUtils.h"

using ScriptText::Utf16ToUtf8;
using ScriptText::Utf8ToUtf16;

namespace {

// Files opened by USES and INCLUDE inside one another; a file never includes itself (that is
// refused earlier), so only a long chain of distinct files gets here.
constexpr size_t kMaxIncludeDepth = 64;

// SetValue, VarByName, SetFunction, FunctionExists and ProcedureExists look names up in this form,
// so " pi " and "PI" are the same name. SetVar, VarExists and VarRemove skip it and need the
// stored spelling.
std::u16string NameKey(std::u16string_view N) { return ScriptText::UpperCase(ScriptText::Trim(N)); }

// Reads a whole file; false with errno's code when it cannot be opened or read. Only regular
// files: a device such as /dev/zero never ends and a pipe may block for ever.
bool ReadWholeFile(const std::string& Name, std::string& Out, int& Error) {
  // The error_code overload keeps a failed status query from throwing. A missing file is not
  // refused here but goes on to fopen, which supplies the error code to report.
  std::error_code Ec;
  const auto Status = std::filesystem::status(Name, Ec);
  if (std::filesystem::exists(Status) && !std::filesystem::is_regular_file(Status)) {
    Error = std::filesystem::is_directory(Status) ? EISDIR : EINVAL;
    return false;
  }
  // Cleared so that a code left by an earlier call is not taken for the cause of a failure here.
  errno = 0;
  FILE* F = std::fopen(Name.c_str(), "rb");
  if (!F) {
    Error = errno;
    return false;
  }
  char Buffer[65536];
  size_t N;
  while ((N = std::fread(Buffer, 1, sizeof(Buffer), F)) > 0) Out.append(Buffer, N);
  // The stream's error flag has to be read before fclose. EIO stands in when errno was left at 0,
  // because an Error of 0 means success to the caller.
  Error = std::ferror(F) ? (errno ? errno : EIO) : 0;
  std::fclose(F);
  return Error == 0;
}

}  // namespace

TScript::TScript() : FVarList(std::make_unique<TVarTable>()) { ScriptBuiltins::Register(*this); }

// Defined here rather than in the header, because the unique_ptr members need the complete types
// that the header merely declares.
TScript::~TScript() = default;

// ---------------------------------------------------------------- parsing and running

std::shared_ptr<TParsedSource> TScript::Source(std::u16string_view S) {
  // Text carrying the token mark is the output of Parse. It is decoded afresh on each call and
  // bypasses the cache, so the last plain text stays cached.
  if (S.find(ScriptLexer::kTokenMark) != std::u16string_view::npos) {
    auto Encoded = std::make_shared<TParsedSource>();
    Encoded->Tokens = ScriptLexer::Decode(S);
    return Encoded;
  }
  // A cache of one entry: running the same text again reuses its tokens and the expression
  // Calculate compiled from them. Callers hold a shared_ptr, so a nested call with another text
  // can replace the entry without freeing what the outer one is using.
  if (!FLastParsed || S != FLastString) {
    FLastString = S;
    FLastParsed = std::make_shared<TParsedSource>();
    FLastParsed->Tokens = ScriptLexer::Tokenize(S);
  }
  return FLastParsed;
}

void TScript::Parse(std::u16string_view S, std::u16string& Result) {
  // The span points into the temporary token list, which lives until the end of this full
  // expression, after Encode has returned.
  Result = ScriptLexer::Encode(TSpan(ScriptLexer::Tokenize(S)));
}

bool TScript::Calculate(std::u16string_view S, TVar& R) {
  const TSpan Saved = FCurStmt;
  const int32_t OuterDepth = FDepth;
  ++FActive;
  bool Ok = false;
  try {
    const auto Src = Source(S);
    // The compiled tree is kept in the parsed source, so a repeated plain text goes straight to
    // EvalRoot.
    if (!Src->Expr) {
      Src->Expr = std::make_unique<TExprRoot>();
      ScriptCompile::CompileExpr(TSpan(Src->Tokens), *Src->Expr);
    }
    FCurStmt = Src->Expr->Text;
    Ok = EvalRoot(*Src->Expr, R.Value);
  } catch (...) {
    // Only a host callback raises; the interpreter must stay usable for the next run.
    FDepth = OuterDepth;
    FTruncated = false;
    FCurStmt = Saved;
    --FActive;
    ReleaseRetired();
    throw;
  }
  FCurStmt = Saved;
  // The count must drop first, since ReleaseRetired does nothing while it is above 0.
  --FActive;
  ReleaseRetired();
  return Ok;
}

bool TScript::Calculate(std::string_view Utf8, TVar& R) { return Calculate(Utf8ToUtf16(Utf8), R); }

// Works in two passes, so a statement may call a procedure declared further down in the text. File
// names of USES and INCLUDE are evaluated in the first pass and therefore do not see what the main
// statements of the same text assign. Variables and procedures of earlier runs are still there.
bool TScript::Execute(std::u16string_view S) {
  // A registered function may run a program while another one runs: the outer run's block
  // state comes back afterwards (an error of the inner run still ends the outer one).
  const bool Nested = FActive > 0;
  const int32_t OuterLevel = FBlockLevel;
  const TToken OuterCmd = FBlockCmd;
  const std::u16string OuterLabel = Nested ? FGotoLabel : std::u16string();
  const TSpan OuterStmt = FCurStmt, OuterExpr = FCurExpr;
  const bool OuterStop = Stop;
  const int32_t OuterDepth = FDepth;
  // Shared by the normal and the exception exit. The error fields are left as the inner run set
  // them, which is how its error reaches the outer run.
  const auto Finish = [&] {
    if (Nested) {
      FBlockLevel = OuterLevel;
      FBlockCmd = OuterCmd;
      FGotoLabel = OuterLabel;
      FCurStmt = OuterStmt;
      FCurExpr = OuterExpr;
      Stop = OuterStop;
    }
    --FActive;
    ReleaseRetired();
  };
  FBlockLevel = -1;
  FBlockCmd = tEMPTY;
  Stop = false;
  FErrCode = 0;
  FErrMsg.clear();
  FErrLine.clear();
  ++FActive;
  try {
    const auto Src = Source(S);
    TTokenList Main;
    CollectDeclarations(TSpan(Src->Tokens), &Main);
    if (FErrCode == 0) {
      // The block is a span over Main and does not own its tokens, so Main must stay alive and
      // unchanged while it runs.
      TBlock Program{TSpan(Main)};
      ExecuteBlock(Program);
    }
  } catch (...) {
    // Only a host callback (the idle step) raises; leave the interpreter ready for the next run.
    FDepth = OuterDepth;
    FTruncated = false;
    FBlockLevel = -1;
    FBlockCmd = tEMPTY;
    // An exception skips the pop_back in UseFile, and a leftover entry would make a later use of
    // that file look recursive. These resets come before Finish, which puts the outer block state
    // back for a nested run.
    FIncludeStack.clear();
    Finish();
    throw;
  }
  const bool Ok = FErrCode == 0;
  Finish();
  return Ok;
}

bool TScript::Execute(std::string_view Utf8) { return Execute(Utf8ToUtf16(Utf8)); }

void TScript::ReleaseRetired() {
  // Work in progress may still be inside a replaced object. A registered function that registers a
  // successor under its own name, for example, is running from the very TFunc that was just
  // retired.
  if (FActive > 0) return;
  FRetiredVars.clear();
  FRetiredFuncs.clear();
  FRetiredProcs.clear();
}

// ---------------------------------------------------------------- declarations pass

void TScript::CollectDeclarations(TSpan Text, std::vector<TTokenItem>* Main) {
  // Declare receives this position by reference and moves it past the body. In "PROCEDURE A(); B;
  // C;" the loop reads the header, Declare takes B as the body, and the loop goes on with C.
  const TTokenItem* P = Text.B;
  while (FErrCode == 0) {
    const auto R = ScriptLexer::ReadStatement(P, Text.E, TokenBit(tSEMI));
    if (R.ErrCode) return ReportError(R.ErrCode, R.ErrMsg, R.Text);
    if (R.Text.empty()) return;
    const TToken First = R.Text[0].Code;
    if (First == tPROC || First == tFUNCT) {
      if (!Declare(R.Text, P, Text.E)) return;
    } else if (First == tUSES || First == tINCLUDE) {
      // A used file contributes declarations only; an included one its statements too.
      if (!UseFile(R.Text, First, First == tINCLUDE ? Main : nullptr)) return;
    } else if (Main) {
      // The tokens are copied because those of an included file are gone once UseFile returns. The
      // semicolon keeps statements apart where the texts of two files meet.
      Main->insert(Main->end(), R.Text.B, R.Text.E);
      Main->push_back({tSEMI, u";"});
    }
  }
}

// PROCEDURE name "(" [param {"," param}] ")" ; body   (FUNCTION alike)
bool TScript::Declare(TSpan Header, const TTokenItem*& P, const TTokenItem* End) {
  if (Header.Code(1) != tVR) return ReportError(4, u"Invalid procedure name", Header), false;
  if (Header.Code(2) != tLBR) return ReportError(2, u"( expected", Header), false;
  std::vector<std::u16string> Params;
  // Tokens 0 to 2 are the keyword, the name and the bracket. In "FUNCTION F(A, B)" the parameters
  // are tokens 3 and 5 and the closing bracket is token 6. A comma must be followed by another
  // name, so "(A,)" is refused.
  size_t i = 3;
  if (Header.Code(i) != tRBR) {
    while (true) {
      if (Header.Code(i) != tVR) return ReportError(7, u"Invalid function call", Header), false;
      Params.push_back(ScriptText::UpperCase(Header[i].Text));
      if (Header.Code(++i) == tRBR) break;
      if (Header.Code(i) != tCOMMA) return ReportError(7, u"Invalid function call", Header), false;
      ++i;
    }
  }
  // The body is read before the procedure list is touched, so a failure here leaves an earlier
  // procedure of that name in place.
  const auto Body = ScriptLexer::ReadStatement(P, End, TokenBit(tSEMI));
  if (Body.ErrCode) return ReportError(Body.ErrCode, Body.ErrMsg, Body.Text), false;
  auto Proc = std::make_shared<TProcedure>();
  Proc->Name = ScriptText::UpperCase(Header[1].Text);
  Proc->Params = std::move(Params);
  Proc->ParamCache.resize(Proc->Params.size());
  Proc->Result = Header[0].Code == tFUNCT;
  // The procedure owns a copy of its body tokens and Body is a span over that copy, so it outlives
  // the source text. BodyTokens must not change after this.
  Proc->BodyTokens.assign(Body.Text.B, Body.Text.E);
  Proc->Body = TBlock(TSpan(Proc->BodyTokens));
  auto& Slot = FProcList[Proc->Name];
  // A procedure may be redeclared while it is running, so the old one is retired instead of
  // destroyed. The raised FCallGen lets a call resolved earlier be recognised as out of date.
  if (Slot) FRetiredProcs.push_back(std::move(Slot));
  Slot = std::move(Proc);
  ++FCallGen;
  ReleaseRetired();
  return true;
}

// (USES | INCLUDE) file-name-expression
bool TScript::UseFile(TSpan Statement, TToken Keyword, std::vector<TTokenItem>* Main) {
  const TSpan Expr(Statement.B + 1, Statement.E);
  const std::u16string Word(ScriptLexer::TokenText(Keyword));
  TExprRoot Root;
  ScriptCompile::CompileExpr(Expr, Root);
  TVariant Value;
  const TSpan Saved = FCurStmt;
  // Errors met while evaluating the file name are to be reported against this statement. The
  // previous one is put back right after.
  FCurStmt = Statement;
  const bool Ok = EvalRoot(Root, Value);
  FCurStmt = Saved;
  if (!Ok) {
    ReportError(1, u"Invalid filename \"" + ScriptLexer::Printable(Expr) + u"\" in " + Word + u" statement", Statement);
    return false;
  }
  const std::u16string Name = Value.ToString();
  const std::string Path = Utf16ToUtf8(Name);
  std::error_code Ec;
  // Resolves links and ".." so that two spellings of one file give the same key for the recursion
  // test. A relative path counts from the process's current directory, not from the folder of the
  // file that names it.
  std::string Key = std::filesystem::weakly_canonical(Path, Ec).string();
  if (Ec) Key = Path;
  if (FIncludeStack.size() >= kMaxIncludeDepth) {
    ReportError(25, u"Too deep nesting of " + Word + u" files", Statement);
    return false;
  }
  // Under a budget this bounds the number of files read as well as their nesting: if each file of
  // a chain includes the next one twice, the reads double at every level.
  if (!ChargeStatement(Statement)) return false;
  // The stack holds the files still being read, so using one file twice in succession is allowed
  // and reads it again.
  for (const auto& Open : FIncludeStack) {
    if (Open == Key) {
      ReportError(25, u"Recursive " + Word + u" of file \"" + Name + u"\"", Statement);
      return false;
    }
  }
  std::string Bytes;
  int Error = 0;
  // Noted before the attempt, so a file that cannot be opened is noted too.
  TFileReadLog::Note(Path);
  if (!ReadWholeFile(Path, Bytes, Error)) {
    ReportError(25, u"Can't open file \"" + Name + u"\", error code " + ScriptText::IntToText(Error), Statement);
    return false;
  }
  // These tokens need to live only until CollectDeclarations returns, because Main and the
  // declared procedures keep copies.
  const TTokenList Tokens = ScriptLexer::Tokenize(Utf8ToUtf16(Bytes));
  FIncludeStack.push_back(Key);
  CollectDeclarations(TSpan(Tokens), Main);
  FIncludeStack.pop_back();
  return FErrCode == 0;
}

// ---------------------------------------------------------------- host bindings

void TScript::ClearVars() {
  // During a run the old table is kept, as slots in it may still be in use. Otherwise it is
  // destroyed by the assignment below.
  if (FActive > 0) FRetiredVars.push_back(std::move(FVarList));
  FVarList = std::make_unique<TVarTable>();
  ++FVarGen;
}

void TScript::ClearProcs() {
  for (auto& [Name, Proc] : FProcList) FRetiredProcs.push_back(std::move(Proc));
  FProcList.clear();
  ++FCallGen;
  ReleaseRetired();
}

void TScript::ClearFuncs() {
  for (auto& [Name, Func] : FFuncList) FRetiredFuncs.push_back(std::move(Func));
  FFuncList.clear();
  ++FCallGen;
  ReleaseRetired();
}

// PI is stored as an ordinary variable, so ClearVars removes it until this is called again.
void TScript::DefineConsts() { SetValue(u"PI", TVariant::Float(std::numbers::pi)); }

int32_t TScript::VarCount() const { return FVarList->Count(); }

std::vector<TVar> TScript::AllVars() const {
  std::vector<TVar> All;
  All.reserve(static_cast<size_t>(FVarList->Count()));
  FVarList->ForEachExisting([&All](const std::u16string& Name, const TSlot& S) { All.emplace_back(Name, S.Value); });
  return All;
}

bool TScript::VarExists(std::u16string_view N) const {
  const TSlot* S = FVarList->Find(N);
  // The table can hold a slot whose variable does not exist, so finding the slot is not enough.
  return S && S->Exists;
}

bool TScript::VarExists(std::string_view Utf8) const { return VarExists(Utf8ToUtf16(Utf8)); }

bool TScript::VarRemove(std::u16string_view N) {
  TSlot* S = FVarList->Find(N);
  if (!S || !S->Exists) return false;
  FVarList->Remove(*S);
  return true;
}

bool TScript::VarByName(std::u16string_view N, TVar& V) const {
  const TSlot* S = FVarList->Find(NameKey(N));
  // On false V is left untouched.
  if (!S || !S->Exists) return false;
  V.Name = N;
  V.Value = S->Value;
  return true;
}

bool TScript::VarByName(std::string_view Utf8, TVar& V) const { return VarByName(Utf8ToUtf16(Utf8), V); }

bool TScript::SetVar(const TVar& V) { return FVarList->Store(FVarList->Get(V.Name), V.Value); }

bool TScript::SetValue(std::u16string_view N, const TVariant& V) {
  return FVarList->Store(FVarList->Get(NameKey(N)), V);
}

bool TScript::SetValue(std::string_view Utf8, const TVariant& V) { return SetValue(Utf8ToUtf16(Utf8), V); }

bool TScript::SetFunction(std::u16string_view Name, TFunction F) {
  std::u16string Key = NameKey(Name);
  if (!ScriptText::IsValidVarName(Key)) return false;
  // The map copies Key here, before Key is moved into the TFunc below; the order of the two
  // matters.
  auto& Slot = FFuncList[Key];
  if (Slot) FRetiredFuncs.push_back(std::move(Slot));
  Slot = std::make_unique<TFunc>(TFunc{std::move(Key), std::move(F)});
  ++FCallGen;
  ReleaseRetired();
  return true;
}

bool TScript::SetFunction(std::string_view Utf8, TFunction F) { return SetFunction(Utf8ToUtf16(Utf8), std::move(F)); }

bool TScript::FunctionExists(std::u16string_view Name) const { return FFuncList.count(NameKey(Name)) > 0; }

bool TScript::ProcedureExists(std::u16string_view Name) const { return FProcList.count(NameKey(Name)) > 0; }

void TScript::SetIdleProc(PIdleProc P) { FIdleProc = std::move(P); }

void TScript::SetCallGlobalProc(TFunction P) { FCallGlobalProc = std::move(P); }

// ---------------------------------------------------------------- the shared instance

namespace {

std::unique_ptr<TScript>& SharedInstance() {
  static std::unique_ptr<TScript> Instance;
  return Instance;
}

}  // namespace

TScript& SharedScript() {
  // A reference to the owning pointer, so the instance created below is stored for later callers.
  auto& S = SharedInstance();
  if (!S) S = std::make_unique<TScript>();
  return *S;
}

// The new interpreter is complete before the old one is destroyed. References obtained from
// SharedScript earlier are invalid afterwards, so this must not be called while a script runs.
void ResetSharedScript() { SharedInstance() = std::make_unique<TScript>(); }

void RunScript(std::u16string_view Text) {
  // An empty text leaves the error fields of the previous run as they were.
  if (Text.empty()) return;
  TScript& S = SharedScript();
  if (!S.Execute(Text)) {
    throw EScriptError(S.ErrCode(), Utf16ToUtf8(S.ErrMsg() + u": '" + S.ErrLine() + u"'"));
  }
}

void RunScript(std::string_view Utf8) {
  if (!Utf8.empty()) RunScript(Utf8ToUtf16(Utf8));
}

namespace {

bool IsNameChar(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') || C == u'_'; }

// The interpreter's message about «Result := Text» in the author's words: each name as Text
// writes it (the interpreter upper-cases names) and Text itself instead of the statement the
// host wrapped it in.
std::string ExpressionMessage(const std::u16string& Message, std::u16string_view Text) {
  // Copies the message, replacing each run of name characters by the spelling of its first
  // whole-word match in Text, compared without regard to case. Words that Text does not contain
  // stay as they are.
  std::u16string Out;
  for (size_t i = 0; i < Message.size();) {
    if (!IsNameChar(Message[i])) {
      Out += Message[i++];
      continue;
    }
    size_t End = i;
    while (End < Message.size() && IsNameChar(Message[End])) ++End;
    const std::u16string Word = Message.substr(i, End - i);
    std::u16string Written = Word;
    // Written as a sum because Text.size() - Word.size() would wrap around when the word is longer
    // than the text.
    for (size_t k = 0; k + Word.size() <= Text.size(); ++k) {
      // Skips matches inside a longer name: for FOO in "foobar + foo", position 0 is passed over
      // because 'b' follows, and position 9 matches.
      if ((k > 0 && IsNameChar(Text[k - 1])) || (k + Word.size() < Text.size() && IsNameChar(Text[k + Word.size()])))
        continue;
      if (ScriptText::UpperCase(Text.substr(k, Word.size())) == ScriptText::UpperCase(Word)) {
        Written = Text.substr(k, Word.size());
        break;
      }
    }
    Out += Written;
    i = End;
  }
  // A message that ends where its token would stand (an operator missing at the end) loses the colon.
  while (!Out.empty() && (Out.back() == u' ' || Out.back() == u':')) Out.pop_back();
  return Utf16ToUtf8(Out) + " in '" + Utf16ToUtf8(ScriptText::Trim(Text)) + "'";
}

// Runs «Result := Text» in the interpreter; an error reads as ExpressionMessage.
void RunAssignment(std::u16string_view Text) {
  std::u16string Program = u"Result := ";
  Program += Text;
  TScript& S = SharedScript();
  if (!S.Execute(std::u16string_view(Program))) throw EScriptError(S.ErrCode(), ExpressionMessage(S.ErrMsg(), Text));
}

}  // namespace

void AssignResult(std::string_view Utf8) {
  if (SharedScript().AssignLiteralResult(Utf8)) return;
  RunAssignment(Utf8ToUtf16(Utf8));
}

double EvaluateNumber(std::u16string_view Text, double Default) {
  if (Text.empty()) return Default;
  // Both ways leave the value in RESULT, so a call overwrites what the variable held before.
  if (!SharedScript().AssignLiteralResult(Text)) RunAssignment(Text);
  TVar Result;
  if (!SharedScript().VarByName(u"RESULT", Result)) return Default;
  double Value;
  if (!Result.Value.ToFloat(Value)) {
    // Raised by the host side after a successful run, so the interpreter's own ErrCode remains 0.
    throw EScriptError(5, std::string("Could not convert variant of type (") + Result.Value.KindName() +
                              ") into type (Double)");
  }
  return Value;
}

double EvaluateNumber(std::string_view Utf8, double Default) {
  if (Utf8.empty()) return Default;
  // A literal is handled without converting the text to UTF-16. Other texts go to the overload
  // above, which compiles and runs them.
  if (!SharedScript().AssignLiteralResult(Utf8)) return EvaluateNumber(Utf8ToUtf16(Utf8), Default);
  TVar Result;
  SharedScript().VarByName(u"RESULT", Result);
  double Value = 0;
  Result.Value.ToFloat(Value);  // a literal is always a number
  return Value;
}

// ---------------------------------------------------------------- plain number literals

namespace {

template <typename TChar>
bool IsAsciiDigit(TChar C) {
  return C >= '0' && C <= '9';
}

// The literal of Text between blanks: its sign ('+', '-' or 0) and the number token as the lexer
// would cut it, upper case. False when Text is anything but [+-]digits[.digits][(e|E)[+-]digits].
template <typename TChar>
bool SplitLiteral(std::basic_string_view<TChar> Text, char& Sign, std::u16string& Token) {
  size_t B = 0, E = Text.size();
  while (B < E && ScriptText::IsBlank(static_cast<char16_t>(Text[B]))) ++B;
  while (E > B && ScriptText::IsBlank(static_cast<char16_t>(Text[E - 1]))) --E;
  Sign = 0;
  if (B < E && (Text[B] == '+' || Text[B] == '-')) Sign = static_cast<char>(Text[B++]);
  // The token starts after the sign: " -2.5e3 " gives Sign '-' and Token "2.5E3". A digit must
  // follow the sign directly, so "- 5" is left to the interpreter.
  const size_t Start = B;
  const auto Digits = [&] {
    const size_t From = B;
    while (B < E && IsAsciiDigit(Text[B])) ++B;
    return B > From;
  };
  // Digits are required here and after a point or exponent, so ".5", "5." and "1e" do not match.
  if (!Digits()) return false;
  if (B < E && Text[B] == '.') {
    ++B;
    if (!Digits()) return false;
  }
  if (B < E && (Text[B] == 'e' || Text[B] == 'E')) {
    ++B;
    if (B < E && (Text[B] == '+' || Text[B] == '-')) ++B;
    if (!Digits()) return false;
  }
  // Anything left over means an expression: in "12 + 1" the scan stops at the blank after 12.
  if (B != E) return false;
  Token.clear();
  for (size_t i = Start; i < E; ++i) Token += static_cast<char16_t>(Text[i] == 'e' ? 'E' : Text[i]);
  return true;
}

}  // namespace

bool TScript::AssignLiteralResult(std::u16string_view Text) {
  char Sign = 0;
  std::u16string Token;
  return SplitLiteral(Text, Sign, Token) && StoreLiteralResult(Sign, Token);
}

bool TScript::AssignLiteralResult(std::string_view Utf8) {
  char Sign = 0;
  std::u16string Token;
  // The grammar is ASCII: a text with other bytes never matches it.
  return SplitLiteral(Utf8, Sign, Token) && StoreLiteralResult(Sign, Token);
}

// The tests that can refuse come before the counters and error fields change, so after false the
// interpreter can run the text as if nothing had been tried.
bool TScript::StoreLiteralResult(char Sign, const std::u16string& Token) {
  TVariant Value;
  if (!ScriptCompile::NumberLiteral(Token, Value)) return false;
  // The sign is the unary operator the interpreter would apply to the literal.
  if (Sign && !ScriptOps::Unary(Sign == '-' ? tSUB : tADD, Value)) return false;
  // A run charges its block and its one statement; one that cannot pay fails in the interpreter.
  constexpr uint64_t kRunStatements = 2;
  // Tested ahead of the store so that SpendStatements below cannot fail, which is why its result
  // is not checked. With one statement left this returns false and the value is not stored.
  if (FStatementLimit != 0 && FStatementsLeft < kRunStatements) return false;
  TSlot& Slot = FVarList->Get(u"RESULT");
  if (Slot.ElemCount > 0 || !FVarList->Store(Slot, std::move(Value))) return false;
  FStatementsExecuted += kRunStatements;
  SpendStatements(kRunStatements);
  FErrCode = 0;
  FErrMsg.clear();
  FErrLine.clear();
  Stop = false;
  return true;
}

// ---------------------------------------------------------------- statement budget

bool TScript::SpendStatements(uint64_t Count) {
  if (FStatementLimit == 0) return true;
  // Compared before subtracting, because the unsigned remainder would wrap around to a huge
  // budget.
  if (Count > FStatementsLeft) return false;
  FStatementsLeft -= Count;
  return true;
}

std::string TScript::StatementLimitMessage() const {
  return "Script statement limit exceeded: more than " + std::to_string(FStatementLimit) + " statements";
}

TStatementBudget::TStatementBudget(TScript& Script, uint64_t Limit)
    : FScript(Script), FOuterLimit(Script.FStatementLimit), FOuterLeft(Script.FStatementsLeft) {
  // With 30 statements left of an outer 100, a Limit of 20 puts 20 in force, while a Limit of 50
  // changes nothing and the outer numbers go on counting. The limit message then names 100.
  if (FOuterLimit == 0 || Limit < FOuterLeft) {
    FScript.FStatementLimit = Limit;
    FScript.FStatementsLeft = Limit;
  }
  // Read after the choice above, so the destructor measures the spending correctly in both cases.
  FStartLeft = FScript.FStatementsLeft;
}

TStatementBudget::~TStatementBudget() {
  // If 30 were left outside and 12 of an inner 20 were spent, the outer budget resumes with 18.
  // The min below keeps the unsigned subtraction from wrapping. Nested budgets must end in reverse
  // order of their creation, as scoped objects do, or the wrong values are put back.
  const uint64_t Spent = FStartLeft - FScript.FStatementsLeft;
  FScript.FStatementLimit = FOuterLimit;
  FScript.FStatementsLeft = FOuterLimit == 0 ? 0 : FOuterLeft - std::min(Spent, FOuterLeft);
}
