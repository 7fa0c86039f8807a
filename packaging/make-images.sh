#!/usr/bin/env bash
# Makes the pictures committed in packaging/: the icon's PNG sizes from quorvex.svg, and the
# screenshot the AppStream metainfo shows, which is the program's own window under a virtual X
# server with a 3x3x3 cube a few turns from solved. Run it again when the icon or the window
# changes, look at the pictures and commit them.
#   packaging/make-images.sh [BIN_DIR]     (default build/release/bin, as ./run.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --images
BIN=$(cd "${1:-build/release/bin}" && pwd)

for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" packaging/quorvex.svg -o "packaging/icons/quorvex-$size.png"
done

# The window runs as an installed copy does (bin/ and share/quorvex/), so it reads no settings of
# a built tree and writes only into this temporary home.
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/bin" "$TMP/share" "$TMP/config/quorvex"
cp "$BIN/quorvex" "$BIN/quorvex-cli" "$TMP/bin/"
ln -s "$PWD/data" "$TMP/share/quorvex"
export HOME=$TMP XDG_DATA_HOME=$TMP/data XDG_CONFIG_HOME=$TMP/config XDG_CACHE_HOME=$TMP/cache
printf '[Form]\nLeft=0\nTop=0\nWidth=1024\nHeight=640\nMaximized=false\n[Options]\nAntiAlias=true\n' \
  >"$TMP/config/quorvex/Quorvex.ini"

# window.sh FILE [PICTURE]: opens FILE in the window, takes the picture when asked, and closes the
# window as a desktop session does, so that it saves the state it shows.
cat >"$TMP/window.sh" <<'SCRIPT'
set -euo pipefail
"$QUORVEX" "$1" -HideLogo &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xwininfo -root -tree | awk '/"Quorvex - / {print $1; exit}')
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "make-images: the window did not appear" >&2; kill "$pid"; exit 1; }
sleep 2 # the first frames
if [ $# -gt 1 ]; then import -window "$window" "$2"; fi
kill -TERM "$pid"
wait "$pid"
SCRIPT
window() { QUORVEX=$TMP/bin/quorvex xvfb-run -a -s "-screen 0 1280x800x24" bash "$TMP/window.sh" "$@"; }

# A definition opens turned to the program's view; the state saved on closing keeps that view, and
# the turns are made on it.
window "$TMP/share/quorvex/Puzzles/Cubes/cube3.xml"
"$TMP/bin/quorvex-cli" play "$TMP/data/quorvex/Saved.cub" \
  turn 0 0 1.5707963267948966 turn 1 2 1.5707963267948966 turn 2 0 -1.5707963267948966 \
  save "$TMP/state.cub" >/dev/null
window "$TMP/state.cub" "$PWD/packaging/screenshot-main.png"
echo "make-images: packaging/icons/quorvex-*.png and packaging/screenshot-main.png"
