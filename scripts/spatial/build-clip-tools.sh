#!/usr/bin/env bash
# Builds the programs that make two-view (MV-HEVC) test clips at test time, from trixie's source
# packages: the x265 command-line encoder with multiview support (FFmpeg's libx265 wrapper cannot
# encode more than one view), and a small FFmpeg 7.1 ffmpeg/ffprobe that can put its stream into
# mp4 (with the second layer's parameter sets in an lhvC box) and Matroska and read the views back
# (Debian 12's FFmpeg 5.1 splits the second layer into pictures of their own). The result is a
# cache folder outside the checkout, keyed by this script and the compiler, and reused when it is
# complete:
#   ${XDG_CACHE_HOME:-~/.cache}/tandemvue-engine/clip-tools-<key>/bin/{x265,ffmpeg,ffprobe}
#
#   build-clip-tools.sh               build it unless it is there; print its folder
#   build-clip-tools.sh --cache-dir   print the folder of a complete build; exit 1 if none
#
# TANDEMVUE_ENGINE_JOBS (default: the number of cores) sets how many compilers run at once.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
declare -A version=(
  [x265]=4.1-2
  [ffmpeg]=7:7.1.5-0+deb13u1
)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tandemvue-engine

say() { echo "[clip-tools] $*" >&2; }
die() {
  echo "[clip-tools] error: $*" >&2
  exit 1
}

# Source packages come through the folder the engine's and the Windows libraries' caches share.
sources_root=${XDG_CACHE_HOME:-$HOME/.cache}/tandemvue-sources
sources_die() { die "$@"; }
# shellcheck disable=SC2034 # read by scripts/debian-sources.sh
sources_hint="bash scripts/engine/build-engine.sh --showsrc"
# shellcheck source=scripts/debian-sources.sh
. "$root/scripts/debian-sources.sh"

cache_key() {
  {
    grep -v -E '^[[:space:]]*(#|$)' "$here/build-clip-tools.sh"
    grep -v -E '^[[:space:]]*(#|$)' "$root/scripts/debian-sources.sh"
    g++ --version 2>/dev/null | head -n 1
  } | sha256sum | cut -c 1-16
}

key=$(cache_key)
cache=$cache_root/clip-tools-$key
if [ "${1:-}" = "--cache-dir" ]; then
  if [ -f "$cache/COMPLETE" ]; then
    echo "$cache"
    exit 0
  fi
  echo "no two-view clip tools for this checkout (build them: bash scripts/spatial/build-clip-tools.sh)" >&2
  exit 1
fi
[ $# -eq 0 ] || die "unknown argument: $1"

for tool in apt-get cmake make g++ nasm; do
  command -v "$tool" >/dev/null 2>&1 ||
    die "the tool '$tool' is missing (bash scripts/install-deps.sh --test installs it)"
done

mkdir -p "$cache_root"
exec 9>"$cache_root/clip-tools.lock"
if ! flock -n 9; then
  say "another build of the clip tools is running; waiting for it"
  flock 9
fi
if [ -f "$cache/COMPLETE" ]; then
  echo "$cache"
  exit 0
fi

started=$(date +%s)
stage=$cache.partial
rm -rf "$stage"
mkdir -p "$stage/src" "$stage/build"
logs=$stage/logs
mkdir -p "$logs"
setup_apt
fetch_source x265 "$stage/src/x265"
fetch_source ffmpeg "$stage/src/ffmpeg"

jobs=${TANDEMVUE_ENGINE_JOBS:-$(nproc 2>/dev/null || echo 2)}
say "building x265 ${version[x265]} (multiview) and FFmpeg ${version[ffmpeg]#*:} programs into $cache ($jobs jobs)"
# Only the 8-bit command-line encoder: the clips need nothing else.
cmake -S "$stage/src/x265/source" -B "$stage/build/x265" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$cache" -DENABLE_MULTIVIEW=ON -DENABLE_SHARED=OFF \
  -DENABLE_CLI=ON -DENABLE_HDR10_PLUS=OFF >"$logs/configure.log" 2>&1 ||
  die "configuring x265 failed; see $logs/configure.log"
make -C "$stage/build/x265" -j "$jobs" >"$logs/build.log" 2>&1 ||
  die "building x265 failed; see $logs/build.log"
mkdir -p "$stage/bin"
cp "$stage/build/x265/x265" "$stage/bin/x265"
grep -q 'ENABLE_MULTIVIEW:BOOL=ON' "$stage/build/x265/CMakeCache.txt" ||
  die "the x265 build did not take the multiview option"

# FFmpeg: only what the clips need (raw HEVC in, mp4/mov/Matroska out and back, the HEVC
# decoder for ffprobe's view list and the checks, rawvideo for reading views back).
mkdir -p "$stage/build/ffmpeg"
(cd "$stage/build/ffmpeg" && "$stage/src/ffmpeg/configure" --prefix="$stage" \
  --disable-everything --disable-doc --disable-network --disable-autodetect \
  --disable-shared --enable-static --disable-ffplay \
  --enable-protocol=file,pipe --enable-demuxer=hevc,mov,matroska,rawvideo \
  --enable-muxer=mp4,mov,matroska,hevc,rawvideo,framemd5,null \
  --enable-parser=hevc --enable-decoder=hevc,rawvideo --enable-encoder=rawvideo \
  --enable-bsf=hevc_mp4toannexb,setts,extract_extradata,noise,filter_units \
  --enable-filter=select,hstack,vstack,tile,crop,scale,format,null,setpts,fps,psnr,showinfo \
  --enable-indev=lavfi --enable-filter=color,testsrc2,overlay,split) \
  >"$logs/ffmpeg-configure.log" 2>&1 || die "configuring FFmpeg failed; see $logs/ffmpeg-configure.log"
make -C "$stage/build/ffmpeg" -j "$jobs" ffmpeg ffprobe >"$logs/ffmpeg-build.log" 2>&1 ||
  die "building FFmpeg failed; see $logs/ffmpeg-build.log"
cp "$stage/build/ffmpeg/ffmpeg" "$stage/build/ffmpeg/ffprobe" "$stage/bin/"
"$stage/bin/ffmpeg" -hide_banner -h bsf=setts >/dev/null 2>&1 || die "the FFmpeg build does not run"
rm -rf "$stage/src" "$stage/build"
echo "x265 ${version[x265]} multiview and FFmpeg ${version[ffmpeg]#*:} programs, built in $(($(date +%s) - started)) s with $jobs jobs" \
  >"$stage/COMPLETE"
rm -rf "$cache"
mv "$stage" "$cache"
say "done in $(($(date +%s) - started)) s"
echo "$cache"
