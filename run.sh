#!/usr/bin/env bash
# Installs what is missing, builds the release tree and starts Quorvex.
# Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR"
BIN="$BUILD_DIR/bin"
# A first argument that is neither a file nor one of the program's own "-Switch" options is a
# subcommand of the command-line tool ("./run.sh info file.xml", "./run.sh --help").
if [ $# -gt 0 ] && [ ! -e "$1" ] && { [[ "$1" == --* ]] || [[ "$1" != -* ]]; }; then
  exec "$BIN/quorvex-cli" "$@"
fi
if [ -x "$BIN/quorvex" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display to open the window on; rendering the default puzzle to a picture instead."
    if "$BIN/quorvex-cli" render --help >/dev/null 2>&1; then
      OUT="$PWD/$BUILD_DIR/quorvex-default.png"
      "$BIN/quorvex-cli" render "$BIN/Puzzles/Cubes/cube3.xml" -o "$OUT"
      echo "run.sh: the picture is $OUT"
      exit 0
    fi
    exec "$BIN/quorvex-cli" --help
  fi
  exec "$BIN/quorvex" "$@"
fi
# The window does not exist yet: the command-line tool is the program's face until it does.
exec "$BIN/quorvex-cli" "${@:---help}"
