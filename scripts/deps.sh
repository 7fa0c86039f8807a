#!/usr/bin/env bash
# Installs the Debian packages Quorvex builds, tests and runs with; the one list of them.
# Does nothing when everything is present. Uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev
  libpugixml-dev
  libgif-dev
  libsqlite3-dev
  libgmp-dev
  libegl-dev libegl1-mesa-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  # cpack -G DEB (dpkg-shlibdeps) and what the packaging test checks the package with
  dpkg-dev desktop-file-utils appstream shared-mime-info bash-completion
)
# The icon's PNG sizes and the metainfo's screenshot (packaging/make-images.sh) also need
# rsvg-convert and a virtual X server.
if [ "${1:-}" = "--images" ]; then PACKAGES+=(librsvg2-bin xvfb xauth x11-utils imagemagick); fi
# The fuzz targets (fuzz/run.sh) also need clang and its runtime libraries (libFuzzer, sanitizers),
# which clang only recommends.
if [ "${1:-}" = "--fuzz" ]; then PACKAGES+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
