#!/usr/bin/env bash
# Installs what is missing, builds the debug tree and runs every test with ctest; then builds
# the core and its tests with AddressSanitizer + UndefinedBehaviorSanitizer and runs them again
# (QUORVEX_SKIP_SANITIZE=1 skips that second pass for quick local runs).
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
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON -DQUORVEX_BUILD_GUI=OFF \
    -DQUORVEX_BUILD_BENCH=OFF
  cmake --build "$ASAN_DIR"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    ctest --test-dir "$ASAN_DIR" --output-on-failure -j"$(nproc)"
fi
