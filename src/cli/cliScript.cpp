// script [--file F | TEXT] [--json] and eval EXPR: run text on the shared interpreter.
#include <algorithm>
#include <ostream>

#include "cli/cliCommon.h"
#include "files/uFileAccess.h"
#include "geometry/uErrors.h"
#include "script/uScript.h"
#include "script/uScriptText.h"

namespace cli {

namespace {

// Runs a script or evaluates one expression on the shared interpreter and writes the outcome to
// the given stream. A script that fails is an ordinary result, printed with its code and line and
// returned as kFailed, while a wrong command line or an unreadable file is thrown. After a
// successful script the variables are listed with their kinds, as text or JSON.
const char* KindText(TVarKind Kind) {
  switch (Kind) {
    case vkEmpty: return "Empty";
    case vkBoolean: return "Boolean";
    case vkInteger: return "Integer";
    case vkFloat: return "Float";
    case vkDate: return "Date";
    case vkString: return "String";
  }
  return "Empty";
}

}  // namespace

int RunScriptCommand(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  const std::string File = Args.Option("file");
  const auto Pos = Args.Positionals();
  std::string Text;
  // An empty --file value counts as no file, so TEXT is then required.
  if (!File.empty()) {
    if (!Pos.empty()) throw TUsageError{"give either --file F or TEXT"};
    // Regular files only, as for the script's own INCLUDE: /dev/zero would be read for ever.
    if (const int Error = ReadWholeFile(File, Text)) throw EQuorvexError(File + ": cannot be read: " + FileErrorText(Error));
  } else {
    if (Pos.size() != 1) throw TUsageError{"script takes one TEXT (quote it) or --file F"};
    Text = Pos[0];
  }
  // Has to precede Execute: the listing below reads this same shared interpreter, not a private
  // one.
  ResetScript();
  TScript& Script = SharedScript();
  const bool Ok = Script.Execute(std::string_view(Text));
  if (!Ok) {
    const std::string Msg = ScriptText::Utf16ToUtf8(Script.ErrMsg());
    const std::string Line = ScriptText::Utf16ToUtf8(Script.ErrLine());
    if (Json)
      Out << "{\"ok\":false,\"code\":" << Script.ErrCode() << ",\"message\":" << JsonString(Msg)
          << ",\"line\":" << JsonString(Line) << "}\n";
    else
      Out << "error " << Script.ErrCode() << ": " << Msg << "\nline: " << Line << "\n";
    return kFailed;
  }
  std::vector<TVar> Vars = Script.AllVars();
  // Sorting the local copy by name makes the listing independent of the order in which the
  // interpreter returns its variables.
  std::sort(Vars.begin(), Vars.end(), [](const TVar& A, const TVar& B) { return A.Name < B.Name; });
  if (Json) Out << "{\"ok\":true,\"variables\":[";
  // Without variables the loop writes nothing: JSON still closes as an empty array, and text mode
  // prints no line.
  for (size_t i = 0; i < Vars.size(); ++i) {
    const std::string Name = ScriptText::Utf16ToUtf8(Vars[i].Name);
    const std::string Kind = KindText(Vars[i].Value.Kind);
    const std::string Value = Vars[i].Value.ToUtf8();
    if (Json)
      Out << (i ? "," : "") << "{\"name\":" << JsonString(Name) << ",\"kind\":" << JsonString(Kind)
          << ",\"value\":" << JsonString(Value) << "}";
    else
      Out << Name << " (" << Kind << ") = " << Value << "\n";
  }
  if (Json) Out << "]}\n";
  return kOk;
}

// An unquoted pi / 2 arrives as three words and is refused, rather than evaluating only the first.
int RunEval(TArgs Args, std::ostream& Out) {
  const auto Pos = Args.Positionals();
  if (Pos.size() != 1) throw TUsageError{"eval takes one EXPR (quote it)"};
  Out << JsonNumber(EvaluateExpression(Pos[0])) << "\n";
  return kOk;
}

}  // namespace cli
