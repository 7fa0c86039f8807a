#!/usr/bin/env bash
# Installs what is missing, builds the debug tree and runs every test with ctest; then builds
# everything again with AddressSanitizer + UndefinedBehaviorSanitizer and runs the tests once more,
# with LeakSanitizer on (QUORVEX_SKIP_SANITIZE=1 skips that second pass for quick local runs).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
BUILD_DIR="${QUORVEX_TEST_BUILD:-build/test}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug ${QUORVEX_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"

if [ "${QUORVEX_SKIP_SANITIZE:-0}" != "1" ]; then
  ASAN_DIR="${QUORVEX_ASAN_BUILD:-build/asan}"
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON -DQUORVEX_BUILD_GUI=ON \
    -DQUORVEX_BUILD_BENCH=OFF
  cmake --build "$ASAN_DIR"
  # The window's tests and the command-line tool's sessions (load, turn, scramble, undo, save) run
  # under LeakSanitizer too; only leaks of system libraries are suppressed (tests/lsan.supp).
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}" \
    ctest --test-dir "$ASAN_DIR" --output-on-failure -j"$(nproc)"
fi
