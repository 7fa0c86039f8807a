/*
 * Supplies the functions a script can call by name, as a constant table of names, argument limits
 * and plain function pointers. Register turns each row into a closure that checks the argument
 * count and then calls the row's function with the interpreter, the arguments and the result slot.
 * The functions read their input through shared converters (Num, Rounded, Text, DateArg) and write
 * to R, or back into A for output arguments. Failure takes two routes: a false return for a call
 * that does not fit, and a std::runtime_error carrying a message for a value that cannot be used.
 */
#include "script/uScriptBuiltins.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "geometry/uUtils.h"
#include "script/uScript.h"
#include "script/uScriptDate.h"
#include "script/uScriptFormat.h"
#include "script/uScriptOps.h"
#include "script/uScriptText.h"

namespace ScriptBuiltins {

namespace {

using TArgs = std::vector<TVar>;
using ScriptText::U;
using ScriptText::Utf16ToUtf8;

// Every built-in: the interpreter, its arguments (their count already checked) and the result.
using TBuiltinFn = bool (*)(TScript& S, TArgs& A, TVar& R);

// One table row. Both limits are inclusive, and the functions index A up to MinArgs - 1 without a
// test of their own, so lowering MinArgs needs a matching check inside Fn.
struct TBuiltin {
  const char* Name;
  int MinArgs;
  int MaxArgs;  // -1: no limit
  TBuiltinFn Fn;
};

// Being [[noreturn]] is what lets DateArg end in this call without returning a value.
[[noreturn]] void CannotConvert(const TVariant& V, const char* To) {
  throw std::runtime_error(std::string("Could not convert variant of type (") + V.KindName() + ") into type (" + To +
                           ")");
}

// D has no initial value and is read only after ToFloat has reported success.
double Num(const TVar& A) {
  double D;
  if (!A.Value.ToFloat(D)) CannotConvert(A.Value, "Double");
  return D;
}

// Rounded half to even.
int32_t Rounded(const TVar& A) {
  int32_t I;
  if (!A.Value.ToInteger(I)) CannotConvert(A.Value, "Integer");
  return I;
}

std::u16string Text(const TVar& A) { return A.Value.ToString(); }

// Output arguments are recognised by the name VAR on the argument itself. Val, Insert, Delete,
// DecodeDate and DecodeTime test it before they change anything, so a refused call leaves its
// arguments as they were.
bool IsVar(const TVar& A) { return A.Name == u"VAR"; }

std::string Quoted(const std::u16string& S) {
  std::string Out(1, '\'');
  Out += Utf16ToUtf8(S);
  Out += '\'';
  return Out;
}

// A date argument: a number, or a string holding a number or a date and time text.
double DateArg(const TVar& A) {
  double D;
  // The numeric reading goes first, so text that converts to a number is taken as a date value and
  // is not tried as date text.
  if (A.Value.ToFloat(D)) return D;
  if (A.Value.IsString() && ScriptDate::TextToDateTime(A.Value.S, D)) return D;
  CannotConvert(A.Value, "Date");
}

// An integral float result as an integer when it fits 32 bits, else as the float itself.
void SetWhole(TVar& R, double V) {
  // NaN has to be caught first: it fails both comparisons below and would otherwise be stored as a
  // float.
  if (std::isnan(V)) throw std::runtime_error("Invalid floating point operation");
  // Both bounds are inclusive and exact in a double: 2147483647 becomes an integer, while
  // 2147483648 and the infinities stay floats. Testing before the cast matters, because converting
  // an out-of-range double to int32_t is undefined.
  if (V >= INT32_MIN && V <= INT32_MAX) {
    R.Value.SetInteger(static_cast<int32_t>(V));
  } else {
    R.Value.SetFloat(V);
  }
}

std::u16string FloatToStrText(double V) {
  std::u16string S = ScriptText::FloatToFixed(V, 15);
  // Text without a point must leave here, or the zero stripping below would turn "100" into "1".
  if (S.find(u'.') == std::u16string::npos) return S;
  while (S.back() == u'0') S.pop_back();
  // Once the zeros are gone a bare point may remain: "3.000" shrinks to "3." and then to "3",
  // while "2.500" stops at "2.5".
  if (S.back() == u'.') S.pop_back();
  return S;
}

// ---------------------------------------------------------------- conversion

bool Val(TScript&, TArgs& A, TVar&) {
  if (!IsVar(A[1]) || !IsVar(A[2])) return false;
  const std::u16string S = Text(A[0]);
  double V = 0;
  const size_t Used = ScriptText::ScanDecimal(S, V);
  // The text counts as a number only if the scan used all of it; empty text is a failure as well.
  const bool Whole = Used == S.size() && !S.empty();
  A[1].Value.SetFloat(Whole ? V : 0);
  // Used + 1 is the 1-based position of the first character the scan did not accept: if it stops
  // after the two digits of "12x", the code is 3 and the value is 0.
  A[2].Value.SetInteger(Whole ? 0 : static_cast<int32_t>(Used + 1));
  return true;
}

// Cuts the decimal text at the point instead of converting to an integer, so 2.7 gives "2" with no
// rounding, and numbers beyond 32 bits are accepted.
bool IntToStr(TScript&, TArgs& A, TVar& R) {
  const std::u16string S = FloatToStrText(Num(A[0]));
  R.Value.SetString(S.substr(0, S.find(u'.')));
  return true;
}

bool StrToInt(TScript&, TArgs& A, TVar& R) {
  const std::u16string S = Text(A[0]);
  const auto I = ScriptText::ParseIntegerText(ScriptText::Trim(S));
  // The range is tested on the parsed value before it is narrowed to 32 bits. The message quotes
  // the text as given, with its surrounding blanks.
  if (!I || *I < INT32_MIN || *I > INT32_MAX) throw std::runtime_error(Quoted(S) + " is not a valid integer value");
  R.Value.SetInteger(static_cast<int32_t>(*I));
  return true;
}

bool FloatToStr(TScript&, TArgs& A, TVar& R) {
  R.Value.SetString(FloatToStrText(Num(A[0])));
  return true;
}

bool StrToFloat(TScript&, TArgs& A, TVar& R) {
  const std::u16string S = Text(A[0]);
  const auto D = ScriptText::ParseDecimal(ScriptText::Trim(S));
  if (!D) throw std::runtime_error(Quoted(S) + " is not a valid floating point value");
  R.Value.SetFloat(*D);
  return true;
}

bool HexToInt(TScript&, TArgs& A, TVar& R) {
  R.Value.SetInteger(TUtils::HexToInt(Utf16ToUtf8(Text(A[0]))));
  return true;
}

// ---------------------------------------------------------------- strings

bool Copy(TScript&, TArgs& A, TVar& R) {
  const std::u16string S = Text(A[0]);
  // An index below 1 is raised to 1 without shortening the count: Copy('abc', -1, 2) gives "ab".
  const int64_t Index = std::max(Rounded(A[1]), 1);
  const int32_t Count = Rounded(A[2]);
  // Both tests protect the casts below: a negative count would become a huge size_t and copy the
  // whole rest, and substr throws for a start past the end. A count that is merely too large is
  // clipped by substr.
  if (Index > static_cast<int64_t>(S.size()) || Count <= 0) {
    R.Value.SetString(u"");
  } else {
    R.Value.SetString(S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count)));
  }
  return true;
}

bool Pos(TScript&, TArgs& A, TVar& R) {
  const std::u16string Sub = Text(A[0]);
  // find reports an empty needle at offset 0, which would come out as position 1; the extra test
  // makes it "not found", 0.
  const size_t At = Sub.empty() ? std::u16string::npos : Text(A[1]).find(Sub);
  R.Value.SetInteger(At == std::u16string::npos ? 0 : static_cast<int32_t>(At + 1));
  return true;
}

// Counts UTF-16 code units, so a character stored as a surrogate pair counts as two.
bool Length(TScript&, TArgs& A, TVar& R) {
  R.Value.SetInteger(static_cast<int32_t>(Text(A[0]).size()));
  return true;
}

bool Insert(TScript&, TArgs& A, TVar& R) {
  if (!IsVar(A[1])) return false;
  const std::u16string Source = Text(A[0]);
  std::u16string S = Text(A[1]);
  if (S.size() + Source.size() > kMaxStringLength) throw std::runtime_error("String too long");
  // Positions run from 1 to the length plus 1, the last one appending. For "abc" an index of 0
  // becomes 1 and an index of 9 becomes 4.
  const int64_t Index = std::clamp<int64_t>(Rounded(A[2]), 1, static_cast<int64_t>(S.size()) + 1);
  S.insert(static_cast<size_t>(Index - 1), Source);
  A[1].Value.SetString(S);
  // The move has to come after the variable has received its copy, since S is not usable
  // afterwards.
  R.Value.SetString(std::move(S));
  return true;
}

bool Delete(TScript&, TArgs& A, TVar& R) {
  if (!IsVar(A[0])) return false;
  std::u16string S = Text(A[0]);
  const int32_t Index = Rounded(A[1]);
  const int32_t Count = Rounded(A[2]);
  // Unlike Insert, an index outside the text is not clamped but deletes nothing. erase clips a
  // count that runs past the end: Delete of 10 characters from position 4 of "hello" leaves "hel".
  if (Index >= 1 && Index <= static_cast<int64_t>(S.size()) && Count > 0) {
    S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
  }
  A[0].Value.SetString(S);
  R.Value.SetString(std::move(S));
  return true;
}

// The comma expression stores the result first and then yields true as the return value; other
// one-line functions here use the same form.
bool Trim(TScript&, TArgs& A, TVar& R) { return R.Value.SetString(ScriptText::Trim(Text(A[0]))), true; }
bool TrimLeft(TScript&, TArgs& A, TVar& R) { return R.Value.SetString(ScriptText::TrimLeft(Text(A[0]))), true; }
bool TrimRight(TScript&, TArgs& A, TVar& R) { return R.Value.SetString(ScriptText::TrimRight(Text(A[0]))), true; }
bool UpperCase(TScript&, TArgs& A, TVar& R) { return R.Value.SetString(ScriptText::UpperCase(Text(A[0]))), true; }
bool LowerCase(TScript&, TArgs& A, TVar& R) { return R.Value.SetString(ScriptText::LowerCase(Text(A[0]))), true; }

bool Format(TScript&, TArgs& A, TVar& R) {
  R.Value.SetString(ScriptFormat::Format(Text(A[0]), A, 1));
  return true;
}

// With interactive functions switched off the call still succeeds and does nothing, so the same
// script can run unattended. Log follows the same rule.
bool ShowMessage(TScript& S, TArgs& A, TVar&) {
  if (S.InteractiveFunctionsEnabled()) THostHooks::ShowMessage(Utf16ToUtf8(Text(A[0])));
  return true;
}

bool Log(TScript& S, TArgs& A, TVar&) {
  if (S.InteractiveFunctionsEnabled()) TUtils::Log(Utf16ToUtf8(Text(A[0])));
  return true;
}

// ---------------------------------------------------------------- dates and times

bool Now(TScript&, TArgs&, TVar& R) { return R.Value.SetDate(ScriptDate::Now()), true; }
// A date value holds the day in its whole part and the time of day in its fraction, so truncating
// leaves midnight of today.
bool Date(TScript&, TArgs&, TVar& R) { return R.Value.SetDate(std::trunc(ScriptDate::Now())), true; }

bool Time(TScript&, TArgs&, TVar& R) {
  // The clock is read once for both uses. Two reads could fall on either side of midnight and give
  // a negative time.
  const double N = ScriptDate::Now();
  R.Value.SetDate(N - std::trunc(N));
  return true;
}

bool DateToStr(TScript&, TArgs& A, TVar& R) { return R.Value.SetString(ScriptDate::DateToText(DateArg(A[0]))), true; }
bool TimeToStr(TScript&, TArgs& A, TVar& R) { return R.Value.SetString(ScriptDate::TimeToText(DateArg(A[0]))), true; }

bool StrToDate(TScript&, TArgs& A, TVar& R) {
  double D;
  if (!ScriptDate::TextToDate(Text(A[0]), D)) throw std::runtime_error(Quoted(Text(A[0])) + " is not a valid date");
  R.Value.SetDate(D);
  return true;
}

bool StrToTime(TScript&, TArgs& A, TVar& R) {
  double D;
  if (!ScriptDate::TextToTime(Text(A[0]), D)) throw std::runtime_error(Quoted(Text(A[0])) + " is not a valid time");
  R.Value.SetDate(D);
  return true;
}

bool FormatDateTime(TScript&, TArgs& A, TVar& R) {
  R.Value.SetString(ScriptDate::FormatDateTime(Text(A[0]), DateArg(A[1])));
  return true;
}

bool DayOfWeek(TScript&, TArgs& A, TVar& R) { return R.Value.SetInteger(ScriptDate::DayOfWeek(DateArg(A[0]))), true; }

bool IncMonth(TScript&, TArgs& A, TVar& R) {
  double D;
  if (!ScriptDate::IncMonth(DateArg(A[0]), Rounded(A[1]), D)) {
    throw std::runtime_error("Invalid argument to date encode");
  }
  R.Value.SetDate(D);
  return true;
}

bool DecodeDate(TScript&, TArgs& A, TVar& R) {
  if (!IsVar(A[1]) || !IsVar(A[2]) || !IsVar(A[3])) return false;
  ScriptDate::TDateParts P;
  // Decoding finishes before the first output is stored, so an invalid date leaves the three
  // variables untouched.
  if (!ScriptDate::DecodeDate(DateArg(A[0]), P)) throw std::runtime_error("Invalid date");
  A[1].Value.SetInteger(P.Year);
  A[2].Value.SetInteger(P.Month);
  A[3].Value.SetInteger(P.Day);
  // The result is the date argument as it was passed, not its converted value.
  R.Value = A[0].Value;
  return true;
}

bool DecodeTime(TScript&, TArgs& A, TVar& R) {
  for (size_t i = 1; i <= 4; ++i) {
    if (!IsVar(A[i])) return false;
  }
  const ScriptDate::TTimeParts P = ScriptDate::DecodeTime(DateArg(A[0]));
  A[1].Value.SetInteger(P.Hour);
  A[2].Value.SetInteger(P.Minute);
  A[3].Value.SetInteger(P.Second);
  A[4].Value.SetInteger(P.MSec);
  R.Value = A[0].Value;
  return true;
}

bool EncodeDate(TScript&, TArgs& A, TVar& R) {
  double D;
  if (!ScriptDate::EncodeDate(Rounded(A[0]), Rounded(A[1]), Rounded(A[2]), D)) {
    throw std::runtime_error("Invalid argument to date encode");
  }
  R.Value.SetDate(D);
  return true;
}

bool EncodeTime(TScript&, TArgs& A, TVar& R) {
  double D;
  if (!ScriptDate::EncodeTime(Rounded(A[0]), Rounded(A[1]), Rounded(A[2]), Rounded(A[3]), D)) {
    throw std::runtime_error("Invalid argument to time encode");
  }
  R.Value.SetDate(D);
  return true;
}

// ---------------------------------------------------------------- mathematics

template <double (*F)(double)>
bool Math1(TScript&, TArgs& A, TVar& R) {
  R.Value.SetFloat(F(Num(A[0])));
  return true;
}

// These wrappers give the Math1 and Whole templates one plain double(double) function each, where
// the std names are overloaded.
double AbsOf(double X) { return std::fabs(X); }
double IntOf(double X) { return std::trunc(X); }
// The fraction keeps the sign of the number: -2.75 gives -0.75.
double FracOf(double X) { return X - std::trunc(X); }
double SqrOf(double X) { return X * X; }
double SqrtOf(double X) { return std::sqrt(X); }
double ExpOf(double X) { return std::exp(X); }
double LnOf(double X) { return std::log(X); }
double SinOf(double X) { return std::sin(X); }
double CosOf(double X) { return std::cos(X); }
double TanOf(double X) { return std::tan(X); }
double ArcSinOf(double X) { return std::asin(X); }
double ArcCosOf(double X) { return std::acos(X); }
double ArcTanOf(double X) { return std::atan(X); }

bool ArcTan2(TScript&, TArgs& A, TVar& R) { return R.Value.SetFloat(std::atan2(Num(A[0]), Num(A[1]))), true; }
// The exponent is rounded to an integer before the power is taken, so IntPower(2, 2.5) is 4.
bool IntPower(TScript&, TArgs& A, TVar& R) { return R.Value.SetFloat(std::pow(Num(A[0]), Rounded(A[1]))), true; }

// Differs from Math1 in the type of its result: Trunc and Int both use IntOf, but Trunc goes
// through SetWhole and yields an integer where it fits.
template <double (*F)(double)>
bool Whole(TScript&, TArgs& A, TVar& R) {
  SetWhole(R, F(Num(A[0])));
  return true;
}

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4.
double RoundOf(double X) { return std::nearbyint(X); }
double CeilOf(double X) { return std::ceil(X); }
double FloorOf(double X) { return std::floor(X); }

template <bool Largest>
bool Extreme(TScript&, TArgs& A, TVar& R) {
  size_t Best = 0;
  for (size_t i = 1; i < A.size(); ++i) {
    // Each argument must have the same kind as the first, otherwise the call fails.
    if (A[i].Value.Kind != A[0].Value.Kind) return false;
    int Cmp;
    bool Unordered;
    if (!ScriptOps::Compare(A[i].Value, A[Best].Value, Cmp, Unordered)) return false;
    // The strict comparison keeps the earliest of equal values, and a value that has no order
    // against the best so far never replaces it.
    if (!Unordered && (Largest ? Cmp > 0 : Cmp < 0)) Best = i;
  }
  R.Value = A[Best].Value;
  return true;
}

// Works on A[0] in place and leaves R alone; the step is 1 when the second argument is left out.
template <TToken Op>
bool Step(TScript&, TArgs& A, TVar&) {
  const TVariant One = TVariant::Integer(1);
  return ScriptOps::Binary(Op, A[0].Value, A.size() > 1 ? A[1].Value : One);
}

bool Random(TScript&, TArgs& A, TVar& R) {
  if (A.empty()) {
    R.Value.SetFloat(TUtils::RandomReal());
  } else {
    R.Value.SetInteger(TUtils::RandomInt(Rounded(A[0])));
  }
  return true;
}

bool GetTickCount(TScript&, TArgs&, TVar& R) {
  const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The count is cut to 32 bits and so wraps to 0 after 2^32 ms, about 49.7 days. Values above
  // 2147483647 reach the script as floats through SetWhole.
  SetWhole(R, static_cast<double>(static_cast<uint32_t>(Ms.count())));
  return true;
}

// ---------------------------------------------------------------- variables and the host

bool GetVar(TScript& S, TArgs& A, TVar& R) { return S.VarByName(Text(A[0]), R); }
bool SetVar(TScript& S, TArgs& A, TVar&) { return S.SetValue(Text(A[0]), A[1].Value); }

bool VarExists(TScript& S, TArgs& A, TVar& R) {
  // The name is upper-cased here, whereas GetVar and SetVar hand theirs on unchanged.
  R.Value.SetBoolean(S.VarExists(ScriptText::UpperCase(Text(A[0]))));
  return true;
}

bool CallGlobal(TScript& S, TArgs& A, TVar& R) {
  const auto& Handler = S.CallGlobalProc();
  return Handler && Handler(A, R);
}

// Forms: (Caption, Name1, N1), (Caption, Name1, Name2, N1, N2), (Caption, Name1..3, N1..3).
// Any other count shows the dialog as it was last prepared and stores nothing.
bool RequestNumbers(TScript& S, TArgs& A, TVar& R) {
  // With 5 arguments Count is (5 - 1) / 2 = 2: the names are A[1] and A[2], the numbers A[3] and
  // A[4].
  const size_t Count = (A.size() == 3 || A.size() == 5 || A.size() == 7) ? (A.size() - 1) / 2 : 0;
  std::vector<std::string> Names;
  std::vector<int32_t> Values;
  for (size_t i = 0; i < Count; ++i) {
    Names.push_back(Utf16ToUtf8(Text(A[1 + i])));
    Values.push_back(Rounded(A[1 + Count + i]));
  }
  // Stays false when interactive functions are off, so the script sees FALSE and its numbers are
  // unchanged.
  bool Ok = false;
  if (S.InteractiveFunctionsEnabled()) {
    Ok = THostHooks::RequestNumbers(Utf16ToUtf8(Text(A[0])), Names, Values);
  }
  if (Ok) {
    // Values has been through the host, so its size is tested again before it is indexed.
    for (size_t i = 0; i < Count && i < Values.size(); ++i) A[1 + Count + i].Value.SetInteger(Values[i]);
  }
  R.Value.SetBoolean(Ok);
  return true;
}

// Each row's limits must agree with what its function indexes; Min and Max, for instance, need at
// least one argument because Extreme reads A[0].
const TBuiltin kBuiltins[] = {
    {"Val", 3, 3, Val},
    {"IntToStr", 1, 1, IntToStr},
    {"StrToInt", 1, 1, StrToInt},
    {"FloatToStr", 1, 1, FloatToStr},
    {"StrToFloat", 1, 1, StrToFloat},
    {"HexToInt", 1, 1, HexToInt},
    {"Copy", 3, 3, Copy},
    {"Pos", 2, 2, Pos},
    {"Length", 1, 1, Length},
    {"Insert", 3, 3, Insert},
    {"Delete", 3, 3, Delete},
    {"Trim", 1, 1, Trim},
    {"TrimLeft", 1, 1, TrimLeft},
    {"TrimRight", 1, 1, TrimRight},
    {"UpperCase", 1, 1, UpperCase},
    {"LowerCase", 1, 1, LowerCase},
    {"Format", 2, -1, Format},
    {"ShowMessage", 1, 1, ShowMessage},
    {"Log", 1, 1, Log},
    {"Now", 0, 0, Now},
    {"Date", 0, 0, Date},
    {"Time", 0, 0, Time},
    {"DateToStr", 1, 1, DateToStr},
    {"TimeToStr", 1, 1, TimeToStr},
    {"StrToDate", 1, 1, StrToDate},
    {"StrToTime", 1, 1, StrToTime},
    {"FormatDateTime", 2, 2, FormatDateTime},
    {"DayOfWeek", 1, 1, DayOfWeek},
    {"IncMonth", 2, 2, IncMonth},
    {"DecodeDate", 4, 4, DecodeDate},
    {"DecodeTime", 5, 5, DecodeTime},
    {"EncodeDate", 3, 3, EncodeDate},
    {"EncodeTime", 4, 4, EncodeTime},
    {"Abs", 1, 1, Math1<AbsOf>},
    {"Int", 1, 1, Math1<IntOf>},
    {"Frac", 1, 1, Math1<FracOf>},
    {"Sqr", 1, 1, Math1<SqrOf>},
    {"Sqrt", 1, 1, Math1<SqrtOf>},
    {"Exp", 1, 1, Math1<ExpOf>},
    {"Ln", 1, 1, Math1<LnOf>},
    {"Sin", 1, 1, Math1<SinOf>},
    {"Cos", 1, 1, Math1<CosOf>},
    {"Tan", 1, 1, Math1<TanOf>},
    {"ArcSin", 1, 1, Math1<ArcSinOf>},
    {"ArcCos", 1, 1, Math1<ArcCosOf>},
    {"ArcTan", 1, 1, Math1<ArcTanOf>},
    {"ArcTan2", 2, 2, ArcTan2},
    {"IntPower", 2, 2, IntPower},
    {"Round", 1, 1, Whole<RoundOf>},
    {"Trunc", 1, 1, Whole<IntOf>},
    {"Ceil", 1, 1, Whole<CeilOf>},
    {"Floor", 1, 1, Whole<FloorOf>},
    {"Min", 1, -1, Extreme<false>},
    {"Max", 1, -1, Extreme<true>},
    {"Inc", 1, 2, Step<tADD>},
    {"Dec", 1, 2, Step<tSUB>},
    {"Random", 0, 1, Random},
    {"GetTickCount", 0, 0, GetTickCount},
    {"GetVar", 1, 1, GetVar},
    {"SetVar", 2, 2, SetVar},
    {"VarExists", 1, 1, VarExists},
    {"CallGlobal", 1, -1, CallGlobal},
    {"RequestNumbers", 1, -1, RequestNumbers},
};

}  // namespace

// The closures copy their table row but hold the interpreter by reference, so they must not be
// called once that interpreter is gone.
void Register(TScript& Script) {
  for (const TBuiltin& B : kBuiltins) {
    Script.SetFunction(B.Name, [&Script, B](std::vector<TVar>& Args, TVar& Result) {
      const int N = static_cast<int>(Args.size());
      // A negative MaxArgs switches the upper test off; the count is made an int so that it
      // compares with signed limits.
      if (N < B.MinArgs || (B.MaxArgs >= 0 && N > B.MaxArgs)) return false;
      return B.Fn(Script, Args, Result);
    });
  }
}

}  // namespace ScriptBuiltins
