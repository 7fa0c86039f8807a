// Script interpreter: the two loops bench/peers.sh also times in CPython, the definition
// reader's pattern of many distinct short EvaluateNumber calls, and procedure calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script/uScript.h"

namespace {

// Times the script interpreter in two ways. RunLoop executes a whole program text per iteration on
// one TScript, clearing its variables first so each run starts without the last one's values. The
// EvaluateNumber benchmark instead works through many short expressions against the shared
// interpreter, which it resets before and after.
void RunLoop(benchmark::State& State, const char16_t* Program) {
  TScript Script;
  for (auto _ : State) {
    Script.ClearVars();
    if (!Script.Execute(Program)) State.SkipWithError("the script failed");
  }
}

void BM_ScriptForLoop(benchmark::State& State) {
  RunLoop(State, u"X := 0; FOR I := 1 TO 1000000 DO X := X + I");
}
BENCHMARK(BM_ScriptForLoop)->Unit(benchmark::kMillisecond);

void BM_ScriptSinLoop(benchmark::State& State) {
  RunLoop(State, u"Y := 0.0; FOR I := 1 TO 1000000 DO Y := Y + Sin(I) * 2.5");
}
BENCHMARK(BM_ScriptSinLoop)->Unit(benchmark::kMillisecond);

// 10,000 distinct expressions, as a definition document's numbers are.
void BM_ScriptEvaluateNumber(benchmark::State& State) {
  std::vector<std::string> Texts;
  for (int K = 1; K <= 10000; ++K) {
    const std::string N = std::to_string(K);
    // K starts at 1, so no divisor is zero; K = 1 to 4 give "1*0.5 + 1", "Sin(PI/2)", "(3 - 1) /
    // (3 + 1)" and "2*PI/4".
    switch (K % 4) {
      case 0: Texts.push_back("2*PI/" + N); break;
      case 1: Texts.push_back(N + "*0.5 + 1"); break;
      case 2: Texts.push_back("Sin(PI/" + N + ")"); break;
      default: Texts.push_back("(" + N + " - 1) / (" + N + " + 1)"); break;
    }
  }
  ResetSharedScript();
  // Half of the texts use PI, so the constants must be back after the reset.
  SharedScript().DefineConsts();
  for (auto _ : State) {
    double Sum = 0;
    for (const auto& T : Texts) Sum += EvaluateNumber(T, 0);
    benchmark::DoNotOptimize(Sum);
  }
  ResetSharedScript();
}
BENCHMARK(BM_ScriptEvaluateNumber)->Unit(benchmark::kMillisecond);

void BM_ScriptProcCall(benchmark::State& State) {
  // X is set before the first call because P reads it.
  RunLoop(State, u"PROCEDURE P(A); X := X + A; X := 0; FOR I := 1 TO 100000 DO P(I)");
}
BENCHMARK(BM_ScriptProcCall)->Unit(benchmark::kMillisecond);

}  // namespace
