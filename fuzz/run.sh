#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan + UBSan) when needed and runs each for SECONDS seconds
# over its working corpus in build/fuzz-corpus/<target>, seeded on first use from the shipped
# data and the test fixtures. Crash, timeout and out-of-memory inputs are kept in
# build/fuzz-findings/<target>/. Prints per target the executions and the findings kept.
#   fuzz/run.sh [SECONDS] [TARGET...]      (default 60 seconds, every target)
# QUORVEX_FUZZ_BUILD overrides the build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
SECONDS_PER_TARGET="${1:-60}"
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=(definition stream cache script vec menu); fi

BUILD="${QUORVEX_FUZZ_BUILD:-build/fuzz}"
CORPUS="$ROOT/build/fuzz-corpus"
FINDINGS="$ROOT/build/fuzz-findings"

bash scripts/deps.sh --fuzz
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_FUZZ=ON \
    -DQUORVEX_BUILD_GUI=OFF -DQUORVEX_BUILD_TESTS=OFF -DQUORVEX_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target quorvex-cli $(printf 'fuzz_%s ' "${TARGETS[@]}") >/dev/null

# Seeds, written once into an empty corpus folder.
seed_files() {  # target, then files to copy
  local dir="$CORPUS/$1"
  shift
  for f in "$@"; do cp -- "$f" "$dir/$(echo "$f" | tr '/ ' '__')"; done
}

seed() {
  local target="$1" dir="$CORPUS/$1"
  mkdir -p "$dir"
  [ -n "$(ls -A "$dir")" ] && return 0
  if [ -d "fuzz/seeds/$target" ]; then cp fuzz/seeds/"$target"/* "$dir"/ 2>/dev/null || true; fi
  case "$target" in
    definition)
      mapfile -d '' files < <(find data tests/fixtures -type f \( -name '*.xml' -o -name '*.inc' \) ! -name 'Menu.xml' -print0)
      seed_files definition "${files[@]}" ;;
    vec)
      mapfile -d '' files < <(find data tests/fixtures -type f -name '*.vec' -print0)
      seed_files vec "${files[@]}" ;;
    menu)
      mapfile -d '' files < <(find data tests/fixtures -type f -name 'Menu.xml' -print0)
      seed_files menu "${files[@]}" ;;
    script)
      # The Script elements of the shipped documents and fixtures, one program per file.
      python3 - "$dir" <<'PY'
import pathlib, sys, xml.etree.ElementTree as ET
out = pathlib.Path(sys.argv[1]); n = 0
for root in ("data", "tests/fixtures"):
    for f in pathlib.Path(root).rglob("*.xml"):
        try:
            tree = ET.parse(f)
        except ET.ParseError:
            continue
        for e in tree.iter("Script"):
            if e.text and e.text.strip():
                (out / f"script-{n}.txt").write_text(e.text); n += 1
PY
      ;;
    stream)
      for f in tests/fixtures/xml/cube3.xml tests/fixtures/xml/megaminx.xml tests/fixtures/xml/undo_history.xml \
               tests/fixtures/xml/textures.xml tests/fixtures/puzzles/*.xml; do
        "$BUILD/bin/quorvex-cli" convert "$f" "$dir/$(basename "$f" .xml).cub" >/dev/null 2>&1 || true
      done
      cp tests/fixtures/bad/*.cub "$dir"/ ;;
    cache)
      local lib
      lib="$(mktemp -d)"
      cp -r data/Puzzles data/new "$lib"/
      "$BUILD/bin/quorvex-cli" library --dir "$lib" >/dev/null 2>&1 || true
      cp "$lib/Puzzles.cache" "$dir/shipped.cache" 2>/dev/null || true
      rm -rf "$lib"
      cp tests/fixtures/bad/Puzzles.cache "$dir/count-2e9.cache" ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

declare -A EXECS
for target in "${TARGETS[@]}"; do
  seed "$target"
  mkdir -p "$FINDINGS/$target"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="$ROOT/fuzz/$target.dict")
  log="$FINDINGS/$target.log"
  echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
  # A finding stops the target; its input is kept and the next target runs.
  (cd "$FINDINGS/$target" && "$ROOT/$BUILD/fuzz/fuzz_$target" "${dict[@]}" \
     -max_total_time="$SECONDS_PER_TARGET" -seed=1 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix="$FINDINGS/$target/" "$CORPUS/$target") >"$log" 2>&1 || true
  EXECS[$target]="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
done

printf '\n%-12s %12s %9s\n' target executions findings
status=0
for target in "${TARGETS[@]}"; do
  found=$(find "$FINDINGS/$target" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' -o -name 'slow-unit-*' \) | wc -l)
  printf '%-12s %12s %9s\n' "$target" "${EXECS[$target]}" "$found"
  [ "$found" -eq 0 ] || status=1
done
echo "logs and findings: $FINDINGS"
exit $status
