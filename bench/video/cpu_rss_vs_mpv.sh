#!/usr/bin/env bash
# Whole-process CPU seconds per second of video and peak resident memory of the player, side by
# side with mpv on the same clip in the same X server, both presenting about 60 times a second
# (a 60 fps clip for mpv; Qt's update timer paced at 16 ms for the player).
# Usage: bench/video/cpu_rss_vs_mpv.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ -z "${TANDEMVUE_BENCH_INNER:-}" ]; then
  # A 1280x720 screen gives the player a 640x360 video window, the size mpv opens.
  TANDEMVUE_XVFB_SCREEN=1280x720x24 TANDEMVUE_BENCH_INNER=1 exec "$root/scripts/with-xvfb.sh" "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/sbs-640x360-60fps.mp4"
ffmpeg -hide_banner -loglevel error -y \
  -filter_complex "testsrc2=s=320x360:r=60:d=14[a];testsrc=s=320x360:r=60:d=14[b];[a][b]hstack=inputs=2,format=yuv420p[v]" \
  -map "[v]" -c:v libx264 -preset fast -an "$clip"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }

# Runs a player, skips its start-up (2 s), then measures 10 s of playback.
measure() {
  local name=$1; shift
  "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  sleep 2
  local t0 c0 t1 c1
  t0=$(date +%s.%N); c0=$(cpu_ticks "$pid")
  sleep 10
  t1=$(date +%s.%N); c1=$(cpu_ticks "$pid")
  local kb; kb=$(peak_kb "$pid")
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v kb="$kb" -v n="$name" \
    'BEGIN { printf "%-10s cpu %.3f s per s   peak rss %.1f MB\n", n, (c1 - c0) / hz / (t1 - t0), kb / 1024 }' \
    | tee -a "$work/results"
  echo "$(( c1 - c0 )) $kb" >"$work/$name.raw"
}

export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  TANDEMVUE_CAST_PORT=0 DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/tandemvue-bench-bus
QT_QPA_PLATFORM=xcb QT_QPA_UPDATE_IDLE_TIME=16 measure tandemvue "$build/tandemvue" "$clip"
measure mpv mpv --no-config --vo=gpu --gpu-context=x11egl --geometry=640x360 --keep-open=yes "$clip"
read -r ours_cpu ours_kb <"$work/tandemvue.raw"
read -r mpv_cpu mpv_kb <"$work/mpv.raw"
awk -v a="$ours_cpu" -v b="$mpv_cpu" -v c="$ours_kb" -v d="$mpv_kb" \
  'BEGIN { printf "cpu ratio %.2f (goal <= 1.5)   rss ratio %.2f (goal <= 1.3)\n", a / (b ? b : 1), c / (d ? d : 1) }'
