#!/usr/bin/env bash
# Runs a command on a virtual X display (Xvfb) of its own that lives as long
# as the command, so that tests neither need a desktop nor put windows on it.
set -euo pipefail
exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" "$@"
