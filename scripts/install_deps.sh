#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the game need, and nothing when all are
# present. Safe to run again. Runs apt-get as root, or through sudo.
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config git
  libsdl2-dev libgl-dev libglu1-mesa-dev libglew-dev libopenal-dev libvorbis-dev
  libfltk1.3-dev fluid libtinyxml2-dev libbz2-dev libcurl4-openssl-dev libfreetype-dev fonts-dejavu-core
  libjpeg62-turbo-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libmicrohttpd-dev libsqlite3-dev libpq-dev
)
# Running and checking the real program under a virtual display, and the asset generators; ffprobe and ffmpeg
# read the recordings back, the desktop and AppStream validators check the installed files; the score server's
# tests start a throw-away PostgreSQL cluster; evilwm is the small window manager the fullscreen test starts (without
# one an X window keeps its size).
TEST_PACKAGES=(xvfb xauth libgl1-mesa-dri mesa-utils xdotool x11-utils imagemagick sox libsox-fmt-all espeak-ng
               tesseract-ocr python3 clang libclang-rt-14-dev ccache
               ffmpeg desktop-file-utils appstream librsvg2-bin
               postgresql evilwm)

want=("${PACKAGES[@]}")
if [ "${1:-}" = "--test" ]; then want+=("${TEST_PACKAGES[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
