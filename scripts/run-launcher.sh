#!/usr/bin/env bash
# Starts the built launcher from a run folder of the build, so that its
# settings file (tolvane-loader.ini) lies beside it and survives rebuilds.
#   scripts/run-launcher.sh build/launcher
set -euo pipefail

build="${1:?usage: $0 BUILD_FOLDER}"
built="$build/app/tolvane-loader"
run="$build/run"

if [ ! -x "$built" ]; then
  echo "no launcher at $built: build it first (make build-launcher)" >&2
  exit 1
fi
mkdir -p "$run"
cp -f "$built" "$run/tolvane-loader"
exec "$run/tolvane-loader"
