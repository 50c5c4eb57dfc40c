#!/usr/bin/env bash
# Runs a Windows program under wine, in a private prefix that the first call
# creates, and passes on the program's exit code. Set WINEPREFIX to choose
# the prefix; the build's tests keep theirs inside the build folder.
# The program's standard output reaches the caller with Unix line ends, so
# that tools reading it line by line (CTest's listing of the GoogleTest
# cases) see the same text as from a native program.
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
  # What starts here must not hold the lock (9) for as long as it lives.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 </dev/null 9>&- || true
    wineserver --wait 9>&- || true
  fi
  # The background programs of a wine session (wineserver, services) start
  # with its first program and keep that program's output open for as long
  # as the session lasts: a caller waiting for the end of that output (CTest
  # does) would wait for the end of the session. So a new session is started
  # apart, without output, and the program joins it.
  if wineserver </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"

case "${1:-}" in
  --init-only)
    exit 0
    ;;
  --session)
    # A session for a whole test run, ended by --end-session: a server that
    # ended between two programs (it lingers a few seconds after the last)
    # would let the next program start the background programs with its
    # caller's output, which CTest then waits for until the session ends.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    exit 0
    ;;
  --end-session)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    exit 0
    ;;
esac
wine "$@" </dev/null | sed -u 's/\r$//'
