#!/usr/bin/env bash
# Puts the named programs into a wine virtual desktop of their own,
# "TolvaneTests", in the prefix that WINEPREFIX names. Inside it wine itself
# manages the windows, so showing, hiding and activating a window waits for
# no window manager, and the programs find each other's windows.
#   wine-test-desktop.sh program.exe...
set -euo pipefail
run="$(cd "$(dirname "$0")/../../.." && pwd)/scripts/wine-run.sh"
"$run" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v TolvaneTests /d 1024x768 /f >/dev/null
for program in "$@"; do
  "$run" reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Explorer" /v Desktop \
    /d TolvaneTests /f >/dev/null
done
