#!/usr/bin/env bash
# Times in CPython, at module level and in this run, the loops that bench/bench_script.cpp runs
# in the script interpreter; prints "BM_Name=seconds;..." (the median of five runs) for
# bench/report.py to print the ratio.
set -euo pipefail
python3 - <<'PY'
import statistics
import time

LOOPS = {
    "BM_ScriptForLoop": "x = 0\nfor i in range(1, 1000001):\n    x = x + i\n",
    "BM_ScriptSinLoop": "from math import sin\ny = 0.0\nfor i in range(1, 1000001):\n    y = y + sin(i) * 2.5\n",
}

results = []
for name, source in LOOPS.items():
    code = compile(source, name, "exec")
    times = []
    for _ in range(5):
        scope = {}
        start = time.perf_counter()
        exec(code, scope)
        times.append(time.perf_counter() - start)
    results.append(f"{name}={statistics.median(times):.6f}")
print(";".join(results))
PY
