#!/usr/bin/env bash
# The Debian package of a build tree: cpack builds it; it holds the programs, the shipped library and
# the desktop's files; the desktop entry and the metainfo pass their validators; the file type,
# icons, manual pages and completion work; and the unpacked programs (not installed) find their
# library in ../share/quorvex and write only into the user's folders.
#   tests/packaging/run.sh BUILD_DIR WORK_DIR
set -uo pipefail

BUILD=$(cd "$1" && pwd)
WORK=$2
SRC=$(cd "$(dirname "$0")/../.." && pwd)
APP_ID=org.quorvex.Quorvex
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || die "cannot enter $WORK"

# --- The package ---
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >cpack.log 2>&1 ||
  { cat cpack.log >&2; die "cpack -G DEB failed in $BUILD"; }
debs=("$WORK"/out/quorvex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "expected one quorvex_*.deb in $WORK/out, found: ${debs[*]}"
DEB=${debs[0]}
VERSION=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
[ -n "$VERSION" ] || die "no CPACK_PACKAGE_VERSION in $BUILD/CPackConfig.cmake"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = quorvex ] || fail "Package is '$(field Package)', not quorvex"
[ "$(field Version)" = "$VERSION" ] || fail "Version is '$(field Version)', not $VERSION"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
# dpkg-shlibdeps turns the linked libraries into package names.
field Depends | tr ',|' '\n\n' | awk '{print $1}' >depends.txt
for dep in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libgif7 libegl1 libglu1-mesa libpugixml1v5; do
  grep -qxF "$dep" depends.txt || fail "Depends lacks $dep: $(field Depends)"
done

# --- What it holds ---
# Names may hold spaces ("Other shapes"): everything after the five leading columns.
dpkg-deb -c "$DEB" | sed -E 's/^([^ ]+ +){5}//; s#^\./##; s#/$##' | sort >contents.txt
expected=(
  usr/bin/quorvex usr/bin/quorvex-cli usr/libexec/quorvex-cli-render usr/share/quorvex/Menu.xml
  usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml
  usr/share/mime/packages/quorvex.xml usr/share/icons/hicolor/scalable/apps/$APP_ID.svg
  usr/share/man/man1/quorvex.1.gz usr/share/man/man1/quorvex-cli.1.gz
  usr/share/bash-completion/completions/quorvex-cli
  usr/share/doc/quorvex/copyright usr/share/doc/quorvex/README.md usr/share/doc/quorvex/docs/puzzle-format.md
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png")
done
# Every shipped puzzle document and texture.
while IFS= read -r f; do expected+=("usr/share/quorvex/$f"); done < <(cd "$SRC/data" && find Puzzles new -type f)
for f in "${expected[@]}"; do grep -qxF "$f" contents.txt || fail "the package lacks /$f"; done
[ "$(grep -c '^usr/bin/' contents.txt)" -eq 2 ] || fail "usr/bin holds more than the two programs: $(grep '^usr/bin/' contents.txt)"
grep -v -e '^\.$' -e '^usr$' -e '^usr/' contents.txt && fail "files outside /usr (listed above)"

# --- The unpacked tree ---
ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT" || die "dpkg-deb -x $DEB failed"
SHARE=$ROOT/usr/share

desktop-file-validate "$SHARE/applications/$APP_ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$SHARE/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
metainfo=$SHARE/metainfo/$APP_ID.metainfo.xml
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$VERSION" ] || fail "the metainfo's newest release is '$newest', the package's version $VERSION"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -Eq '<image>https?://[^<]+\.png</image>' "$metainfo" || fail "metainfo has no screenshot image"
[ -s "$SRC/packaging/screenshot-main.png" ] || fail "packaging/screenshot-main.png is missing"
desktop=$SHARE/applications/$APP_ID.desktop
grep -qx "Icon=$APP_ID" "$desktop" || fail "desktop entry's icon is not $APP_ID"
grep -qx 'Exec=quorvex %f' "$desktop" || fail "desktop entry does not pass the file to quorvex"
grep -q '^MimeType=.*application/x-quorvex-state;' "$desktop" || fail "desktop entry does not open .cub files"

# The file type, as update-mime-database builds it.
mkdir -p mime/packages && cp "$SHARE/mime/packages/quorvex.xml" mime/packages/
XDG_DATA_HOME=$WORK update-mime-database "$WORK/mime" >mime.log 2>&1 || { cat mime.log >&2; fail "update-mime-database"; }
[ -s mime.log ] && { cat mime.log >&2; fail "update-mime-database warned"; }
grep -qx '50:application/x-quorvex-state:\*\.cub' mime/globs2 || fail "*.cub is not application/x-quorvex-state"

# Each PNG is as large as its folder says.
for size in 16 24 32 48 64 128 256 512; do
  png=$SHARE/icons/hicolor/${size}x${size}/apps/$APP_ID.png
  dims=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

for page in quorvex quorvex-cli; do
  gz=$SHARE/man/man1/$page.1.gz
  zcat "$gz" | grep -q "^\.TH $(echo "$page" | tr a-z A-Z | sed 's/-/\\\\-/')" || fail "$gz has no title line"
  if command -v groff >/dev/null; then
    warnings=$(zcat "$gz" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  fi
done

grep -q '^License: Expat' "$SHARE/doc/quorvex/copyright" && grep -q 'Permission is hereby granted' "$SHARE/doc/quorvex/copyright" ||
  fail "the copyright file does not carry the MIT licence"

# The completion, through bash-completion's own helpers when they are installed.
completion=$SHARE/bash-completion/completions/quorvex-cli
bash -n "$completion" || fail "bash -n $completion"
if [ -f /usr/share/bash-completion/bash_completion ]; then
  got=$(bash -c '
    source /usr/share/bash-completion/bash_completion; source "$1"
    t() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
          COMPREPLY=(); _quorvex_cli; echo "$* => ${COMPREPLY[*]}"; }
    t quorvex-cli re; t quorvex-cli render a.xml --en; t quorvex-cli render a.xml --engine z
    t quorvex-cli library --sort in; t quorvex-cli play a.xml undo-
  ' _ "$completion")
  want="quorvex-cli re => render
quorvex-cli render a.xml --en => --engine
quorvex-cli render a.xml --engine z => zbuffer
quorvex-cli library --sort in => inventor
quorvex-cli play a.xml undo- => undo-to-mark"
  [ "$got" = "$want" ] || fail "completion gave:
$got"
fi

# --- The unpacked programs, run where they are ---
export HOME=$WORK/home XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
(cd "$ROOT" && find . | sort) >tree-before.txt
CLI=$ROOT/usr/bin/quorvex-cli

"$CLI" library >library.txt 2>library.err || fail "quorvex-cli library: $(cat library.err)"
listed=$(grep -c $'\t' library.txt)
shipped=$(cd "$SHARE/quorvex" && find Puzzles new -name '*.xml' | wc -l)
tail -1 library.txt | grep -qx "$listed of $listed puzzles" || fail "library's last line: $(tail -1 library.txt)"
[ "$listed" -eq "$shipped" ] || fail "library lists $listed puzzles, the package ships $shipped documents"
grep -q $'\tPuzzles/Cubes/cube3.xml$' library.txt || fail "library does not list Puzzles/Cubes/cube3.xml"
while IFS=$'\t' read -r _ _ _ _ file; do
  [ -f "$SHARE/quorvex/$file" ] || fail "library lists $file, not in $SHARE/quorvex"
done < <(grep $'\t' library.txt)
[ -f "$XDG_CACHE_HOME/quorvex/Puzzles.cache" ] || fail "no cache in \$XDG_CACHE_HOME/quorvex"
"$CLI" library >library2.txt 2>&1 && cmp -s library.txt library2.txt || fail "a second library run (from the cache) differs"

# quorvex-cli hands its render command to the program in ../libexec/, which finds the shared data
# as one in bin/ does (the document's textures are read from there).
"$CLI" render "$SHARE/quorvex/Puzzles/Special/animals.xml" -o "$WORK/animals.png" --size 64x48 >render.log 2>&1 ||
  fail "quorvex-cli render: $(cat render.log)"
[ -s "$WORK/animals.png" ] || fail "quorvex-cli render wrote no picture"
grep -q "not found" render.log && fail "quorvex-cli render did not find what the document reads: $(cat render.log)"

# The window opens a saved state given on the command line and keeps its own files in the user's
# folders. It is closed with SIGTERM, as a desktop session does, once it has taken that signal over.
"$CLI" play "$SHARE/quorvex/Puzzles/Cubes/cube3.xml" turn 0 0 pi/2 turn 1 2 pi/2 save "$WORK/state.cub" >/dev/null ||
  fail "quorvex-cli play ... save state.cub"
QT_QPA_PLATFORM=offscreen "$ROOT/usr/bin/quorvex" "$WORK/state.cub" -HideLogo >window.log 2>&1 &
pid=$!
handles_term() { # SIGTERM is signal 15: bit 14 of the caught-signals mask
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}
for _ in $(seq 300); do handles_term && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if handles_term; then
  kill -TERM "$pid"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "quorvex did not close on SIGTERM"
  fi
  wait "$pid" || fail "quorvex exited with $? (log: $(cat window.log))"
  [ -f "$XDG_CONFIG_HOME/quorvex/Quorvex.ini" ] || fail "quorvex wrote no Quorvex.ini in \$XDG_CONFIG_HOME/quorvex"
  [ -f "$XDG_DATA_HOME/quorvex/Saved.cub" ] || fail "quorvex wrote no Saved.cub in \$XDG_DATA_HOME/quorvex"
  # The state it kept is the one it was given: the same turns made and the same positions.
  state() { "$CLI" play "$1" undo 0 2>&1 | head -1; }
  given=$(state "$WORK/state.cub")
  kept=$(state "$XDG_DATA_HOME/quorvex/Saved.cub")
  [[ $given == "load: unsolved, undo 2,"* ]] || fail "state.cub: $given"
  [ "$kept" = "$given" ] || fail "Saved.cub ($kept) is not the state given on the command line ($given)"
else
  kill -KILL "$pid" 2>/dev/null
  fail "quorvex did not start (log: $(cat window.log))"
fi

(cd "$ROOT" && find . | sort) >tree-after.txt
cmp -s tree-before.txt tree-after.txt || fail "the programs wrote into the unpacked tree: $(diff tree-before.txt tree-after.txt)"

if [ "$failures" -ne 0 ]; then
  echo "packaging: $failures check(s) failed" >&2
  exit 1
fi
echo "packaging: $DEB checked"
