#!/usr/bin/env bash
# The wine virtual desktop of the window tests, "TolvaneTests", in the prefix
# that WINEPREFIX names. Inside it wine itself manages the windows, so
# showing, hiding and activating a window waits for no window manager, and
# the programs find each other's windows.
#   wine-test-desktop.sh programs program.exe...  the programs run in it
#   wine-test-desktop.sh open keeper.exe          opens it and keeps it open
#   wine-test-desktop.sh close keeper.exe         lets it close
# The keeper is toolkit/win32/testing/test_desktop_keeper.cpp.
set -euo pipefail
run="$(dirname "$0")/wine-run.sh"

put_into_desktop() {
  local program
  for program in "$@"; do
    "$run" reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Explorer" /v Desktop \
      /d TolvaneTests /f >/dev/null
  done
}

case "${1:-}" in
  programs)
    shift
    put_into_desktop "$@"
    ;;
  open)
    keeper="${2:?the keeper program}"
    "$run" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v TolvaneTests /d 1024x768 /f >/dev/null
    put_into_desktop "$(basename "$keeper")"
    # Without output of its own (see the keeper), and apart from this script.
    setsid "$run" "$keeper" </dev/null >/dev/null 2>&1 &
    "$run" "$keeper" wait </dev/null >/dev/null 2>&1
    ;;
  close)
    "$run" "${2:?the keeper program}" stop </dev/null >/dev/null 2>&1
    ;;
  *)
    echo "usage: $0 programs PROGRAM.exe... | open KEEPER.exe | close KEEPER.exe" >&2
    exit 2
    ;;
esac
