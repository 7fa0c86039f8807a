#!/usr/bin/env bash
# Builds the Release tree, runs the benchmark suite and prints one table: operation, median
# time, target (bench/targets.md) and, where a peer is measured, the ratio to it.
# Extra arguments go to the benchmark executable (for example --benchmark_filter=Cut).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target quorvex_bench
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
"$BUILD_DIR/bin/quorvex_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json "$@" >"$OUT"
PEERS=""
if [ -x bench/peers.sh ]; then PEERS=$(bash bench/peers.sh); fi
python3 bench/report.py "$OUT" bench/targets.md "$PEERS"
