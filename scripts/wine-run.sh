#!/usr/bin/env bash
# Runs a Windows program under wine, in a private prefix that the first call
# creates, and passes on the program's exit code. Set WINEPREFIX to choose
# the prefix; the build's tests keep theirs inside the build folder.
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the private wine prefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No downloads of add-ons: the prefix needs neither .NET nor a browser engine.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32

mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 </dev/null || true
    wineserver --wait || true
  fi
) 9>"$WINEPREFIX.lock"

if [ "${1:-}" = "--init-only" ]; then
  exit 0
fi
exec wine "$@" </dev/null
