#!/usr/bin/env bash
# Runs every benchmark of `make bench` on the trees it built (build/bench-linux
# and build/bench-windows) and prints one table, also kept in
# build/bench/report.md. Settings, with their defaults:
#   BENCH_ROUNDS=30       measured rounds of the start comparisons
#   BENCH_WARMUP=3        rounds before them, not counted
#   BENCH_SIZES="1K 1M 10M 100M"   settings file sizes (K, M, G: powers of 1024)
#   BENCH_SIZE_ROUNDS=3   measured rounds per settings file size
#   BENCH_SIZE_WARMUP=1
# Linux starts run on a virtual X display of their own started with -noreset;
# Windows starts run under wine in a private prefix, with its server kept
# running and a virtual desktop kept up by an idle program.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
linux="$root/build/bench-linux"
windows="$root/build/bench-windows"
out="$root/build/bench"
rounds="${BENCH_ROUNDS:-30}"
warmup="${BENCH_WARMUP:-3}"
sizes="${BENCH_SIZES:-1K 1M 10M 100M}"
size_rounds="${BENCH_SIZE_ROUNDS:-3}"
size_warmup="${BENCH_SIZE_WARMUP:-1}"

rm -rf "$out/work"
mkdir -p "$out/work"
goals="$out/goals.md"
rows="$out/rows.md"
log="$out/programs.log"
: >"$goals"
: >"$rows"
: >"$log"

xvfb_pid=""
idle_pid=""
export WINEPREFIX="$windows/wineprefix"
cleanup() {
  if [ -n "$idle_pid" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# A display of our own; -noreset keeps the server from resetting between
# two starts, each of which is its only client.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -noreset -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.05
done
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
# The C locale: short dates as m/d/yy, the same on every machine.
export LANG=C LC_ALL=C QT_QPA_PLATFORM=xcb

bench="$linux/bench/start_bench"
common=(--log "$log" --goals "$goals")

echo "Linux starts ..." >&2
"$bench" linux --launcher "$linux/app/tolvane-loader" --start-floor "$linux/bench/start_floor_qt" \
  --toolkit-floor "$linux/bench/toolkit_floor_qt" --job-floor "$linux/bench/job_floor_qt" \
  --work "$out/work" --rounds "$rounds" --warmup "$warmup" "${common[@]}" >>"$rows"

echo "The New User window ..." >&2
"$linux/bench/window_bench" --launcher "$linux/app/tolvane-loader" \
  --floor "$linux/bench/new_user_floor_qt" --work "$out/work/window" --rounds "$rounds" \
  --warmup "$warmup" --log "$log" --goals "$goals" >"$out/window.md"

echo "Windows starts under wine ..." >&2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
"$root/scripts/wine-run.sh" --init-only
# A server of our own that stays up between starts (after the one of the
# prefix's making, if any, has gone).
wineserver -w
wineserver -p
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Bench /f >/dev/null
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Bench /d 1024x768 /f >/dev/null
wine "$windows/bench/bench_idle_win32.exe" >/dev/null 2>&1 &
idle_pid=$!
sleep 2
"$bench" wine --launcher "$windows/app/tolvane-loader.exe" \
  --start-floor "$windows/bench/start_floor_win32.exe" \
  --toolkit-floor "$windows/bench/toolkit_floor_win32.exe" \
  --job-floor "$windows/bench/job_floor_win32.exe" \
  --started "$windows/bench/bench_nothing_win32.exe" \
  --work "$out/work" --rounds "$rounds" --warmup "$warmup" "${common[@]}" >>"$rows"
wineserver -k >/dev/null 2>&1 || true
idle_pid=""

echo "Settings file sizes ..." >&2
"$bench" sizes --launcher "$linux/app/tolvane-loader" --start-floor "$linux/bench/start_floor_qt" \
  --toolkit-floor "$linux/bench/toolkit_floor_qt" \
  --sizes "$sizes" --work "$out/work" --rounds "$size_rounds" --warmup "$size_warmup" \
  "${common[@]}" >>"$rows"

echo "INI engine ..." >&2
"$linux/bench/ini_engine_bench" --work="$out/work/ini" --sizes="$sizes" >>"$rows"

command="make bench"
for variable in BENCH_ROUNDS BENCH_WARMUP BENCH_SIZES BENCH_SIZE_ROUNDS BENCH_SIZE_WARMUP; do
  if [ -n "${!variable:-}" ]; then command+=" $variable=\"${!variable}\""; fi
done
{
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo \
    | cut -d: -f2 | sed 's/^ //')), \`$command\`: medians of $rounds rounds after $warmup" \
    "(file sizes: $size_rounds after $size_warmup)."
  echo
  "$bench" header
  cat "$rows"
  echo
  cat "$out/window.md"
  echo
  echo "Goals:"
  echo
  cat "$goals"
} | tee "$out/report.md"
rm -rf "$out/work"
