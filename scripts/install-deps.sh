#!/usr/bin/env bash
# Installs the Debian packages of one or both sets, and nothing more. Safe to
# run again: it returns at once when everything is present.
#
#   scripts/install-deps.sh [run|test]   install a set (default: test)
#   scripts/install-deps.sh --print run|test   list a set, install nothing
#
# The run set is what `make run` and `make install` need: building the Linux
# launcher and running it. The test set is the run set and what `make test`,
# `make bench` and `make fuzz` add: the Windows cross build and wine (with
# the i386 architecture for its 32-bit part), the test and benchmark
# libraries, clang's fuzzer and sanitizers, and the desktop test tools.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  # The X protocol library, which the Qt back end hands a shown window's
  # requests to at once.
  libxcb1-dev
  # The Wayland platform, and the faces the window layout is measured in.
  qt6-wayland
  fonts-dejavu-core fonts-liberation
)

test_packages=(
  clang-format
  googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  xvfb xauth
  faketime
  util-linux
  # The order of a start's last system calls (strace -f).
  strace
  # The settings tests: the locale sources that the date format test builds
  # a locale from (localedef); mkfs.ext4 for the ext4 images that the
  # power-cut test and the many-launchers rounds loop-mount.
  locales e2fsprogs
  # The desktop tests: a window manager, input and screenshots on X, text
  # read back from pixels, a headless Wayland compositor, desktop entry
  # checks and a desktop entry started as a desktop starts it (gio launch),
  # window properties (xprop), and the other sans face of a stock desktop;
  # the X protocol library for a stand-in clipboard manager.
  openbox xdotool x11-apps x11-utils tesseract-ocr tesseract-ocr-eng libxcb1-dev
  weston
  desktop-file-utils libglib2.0-bin
  # A private session bus for the test of the notification of a launch that
  # cannot start, and for the screen reader's view: AT-SPI on that bus, read
  # with the system's Python.
  dbus-daemon
  at-spi2-core python3 python3-pyatspi
  fonts-noto-core
)

usage() {
  echo "usage: $0 [run|test] | --print run|test" >&2
  exit 2
}

print_only=false
if [ "${1:-}" = "--print" ]; then
  print_only=true
  shift
  [ $# -eq 1 ] || usage
fi
case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac

if $print_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

# A package is present when dpkg has it unpacked and configured: its state
# (the last word of "want flag state") is "installed", whatever was asked
# of it (a package on hold counts); half-installed, unpacked, half-configured
# or removed-but-configured ones are missing.
missing=()
for p in "${packages[@]}"; do
  case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" in
    *" ok installed") ;;
    *) missing+=("$p") ;;
  esac
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
