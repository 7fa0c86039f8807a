#!/usr/bin/env bash
# Installs what is missing, builds the release tree and starts Quorvex.
# Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR"
if [ -x "$BUILD_DIR/bin/quorvex" ]; then
  exec "$BUILD_DIR/bin/quorvex" "$@"
fi
# The window does not exist yet: the command-line tool is the program's face until it does.
exec "$BUILD_DIR/bin/quorvex-cli" "${@:---help}"
