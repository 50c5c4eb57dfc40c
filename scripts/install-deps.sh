#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and nothing
# more. Safe to run again: it returns at once when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang-format
  googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev
  qt6-base-dev libgl-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  xvfb xauth
  faketime
  util-linux
  # The settings tests: the locale sources that the date format test builds
  # a locale from (localedef), and mkfs.ext4 for the power-cut test's image.
  locales e2fsprogs
  # The desktop tests: a window manager, input and screenshots on X, text
  # read back from pixels, a headless Wayland compositor with Qt's plugin
  # for it, desktop entry checks, and the sans faces of a stock desktop.
  openbox xdotool x11-apps tesseract-ocr tesseract-ocr-eng
  weston qt6-wayland
  desktop-file-utils
  fonts-dejavu-core fonts-liberation fonts-noto-core
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
