#!/usr/bin/env bash
# Runs a command with an X display: the one in DISPLAY, or else a virtual
# one (Xvfb) that lives as long as the command.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" "$@"
