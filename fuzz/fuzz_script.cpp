// A script program from untrusted text, run by the shared interpreter under a statement budget
// after the reset a document load does.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzSetUpOnce();
  TScript& Script = SharedScript();
  Script.ClearVars();
  Script.ClearProcs();
  Script.DefineConsts();
  TStatementBudget Budget(Script, kFuzzStatementLimit);
  Script.Execute(std::string_view(reinterpret_cast<const char*>(Data), Size));
  return 0;
}
