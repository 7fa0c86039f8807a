#!/usr/bin/env bash
# Peers measured in the same run as the benchmarks.
# 1. Times in CPython, at module level, the loops that bench/bench_script.cpp runs in the script
#    interpreter; prints "BM_Name=seconds;..." (the median of five runs) on standard output for
#    bench/report.py to print the ratio.
# 2. Whole-process loads of cube documents (the shipped 7x7x7 with N changed, N = 3, 7, 20, 40):
#    "quorvex-cli check" (the load alone; "info" counts positions too) beside the peer puzzle library (npm package "cubing", installed into the
#    build folder) building the same cube in a whole Node process; the table and the ratio go to
#    standard error. Skipped with a note when Node and npm are missing or the install fails.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/release}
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

PEER_DIR="$BUILD_DIR/peers"
mkdir -p "$PEER_DIR"
if command -v node >/dev/null && command -v npm >/dev/null && [ ! -d "$PEER_DIR/node_modules/cubing" ]; then
  npm install --prefix "$PEER_DIR" --no-audit --no-fund --silent cubing >&2 || echo "peers: npm could not install cubing" >&2
fi
# The peer's cube: planes parallel to each face at 1 - 2k/N of the face distance, k = 1 .. N/2,
# which its description applies on both sides of the centre.
cat >"$PEER_DIR/build-cube.mjs" <<'JS'
import { getPuzzleGeometryByDesc } from "cubing/puzzle-geometry";
const n = Number(process.argv[2]);
const cuts = [];
for (let k = 1; 2 * k <= n; ++k) cuts.push(`f ${1 - (2 * k) / n}`);
const geometry = getPuzzleGeometryByDesc(`c ${cuts.join(" ")}`, {});
console.log(`${geometry.cubies.length} pieces`);
JS
python3 - "$BUILD_DIR" "$PEER_DIR" >&2 <<'PY'
import os
import shutil
import statistics
import subprocess
import sys
import time

build_dir, peer_dir = sys.argv[1], sys.argv[2]
cli = os.path.join(build_dir, "bin", "quorvex-cli")
cubes = os.path.join(peer_dir, "cubes")
os.makedirs(os.path.join(cubes, "Cubes"), exist_ok=True)
os.makedirs(os.path.join(cubes, "Common"), exist_ok=True)
shutil.copy("data/Puzzles/Common/cube-box.inc", os.path.join(cubes, "Common"))
source = open("data/Puzzles/Cubes/cube7.xml", encoding="utf-8").read()
have_peer = shutil.which("node") and os.path.isdir(os.path.join(peer_dir, "node_modules", "cubing"))


def timed(args, cwd=None, runs=3):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


if not os.access(cli, os.X_OK):
    print(f"peers: {cli} is not built; whole-process loads skipped")
    sys.exit(0)
print("whole-process load of an NxNxN cube (median of 3)")
print(f"{'N':>3}  {'quorvex-cli check':>17}  {'peer (node, cubing)':>20}  ratio")
for n in (3, 7, 20, 40):
    doc = os.path.join(cubes, "Cubes", f"cube{n}.xml")
    with open(doc, "w", encoding="utf-8") as out:
        out.write(source.replace("N := 7;", f"N := {n};").replace("7x7x7", f"{n}x{n}x{n}"))
    ours = timed([cli, "check", doc])
    if have_peer:
        peer = timed(["node", "build-cube.mjs", str(n)], cwd=peer_dir)
        print(f"{n:>3}  {ours:>15.3f} s  {peer:>18.3f} s  {ours / peer:.2f}x")
    else:
        print(f"{n:>3}  {ours:>15.3f} s  {'(no node/npm)':>20}")
if not have_peer:
    print("peers: node and npm, or the cubing package, are missing: the peer was not timed")
PY
