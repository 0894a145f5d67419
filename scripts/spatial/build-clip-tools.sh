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
x265_version=4.1-2
ffmpeg_version=7:7.1.5-0+deb13u1
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tandemvue-engine

say() { echo "[clip-tools] $*" >&2; }
die() {
  echo "[clip-tools] error: $*" >&2
  exit 1
}

cache_key() {
  {
    grep -v -E '^[[:space:]]*(#|$)' "$here/build-clip-tools.sh"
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

# A private apt configuration (trixie's source lists only), so the machine's lists stay as they
# are; apt checks the tarball against the signed index.
apt_dir=$cache_root/apt-trixie
apt_options() {
  echo -o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d" \
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" \
    -o Dir::Etc::preferencesparts=/dev/null -o APT::Sandbox::User=root
}
src=/etc/apt/sources.list.d/debian.sources
[ -r "$src" ] || die "no $src to take the mirror from"
main=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' "$src")
keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$src")
[ -n "$main" ] && [ -n "$keyring" ] || die "could not read the mirror from $src"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list.d/trixie-src.sources" <<EOT
Types: deb-src
URIs: $main
Suites: trixie
Components: main
Signed-By: $keyring
EOT

started=$(date +%s)
stage=$cache.partial
rm -rf "$stage"
mkdir -p "$stage/src" "$stage/build"
logs=$stage/logs
mkdir -p "$logs"
# shellcheck disable=SC2046
apt-get $(apt_options) -q update >"$logs/apt-update.log" 2>&1 ||
  die "apt-get update for trixie's sources failed; see $logs/apt-update.log"
fetch_source() { # package version folder
  local pkg=$1 ver=$2 into=$3 dir tarball
  dir=$cache_root/sources/${pkg}_${ver#*:}
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    # shellcheck disable=SC2046
    (cd "$dir" && apt-get $(apt_options) -q source --download-only "$pkg=$ver") \
      >"$logs/source-$pkg.log" 2>&1 ||
      die "$pkg=$ver could not be fetched (see $logs/source-$pkg.log)"
    touch "$dir/.complete"
  fi
  tarball=$(find "$dir" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' | head -n 1)
  [ -n "$tarball" ] || die "no upstream tarball in $dir"
  mkdir -p "$into"
  tar -xf "$tarball" -C "$into" --strip-components=1
}
fetch_source x265 "$x265_version" "$stage/src/x265"
fetch_source ffmpeg "$ffmpeg_version" "$stage/src/ffmpeg"

jobs=${TANDEMVUE_ENGINE_JOBS:-$(nproc 2>/dev/null || echo 2)}
say "building x265 $x265_version (multiview) and FFmpeg ${ffmpeg_version#*:} programs into $cache ($jobs jobs)"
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
echo "x265 $x265_version multiview and FFmpeg ${ffmpeg_version#*:} programs, built in $(($(date +%s) - started)) s with $jobs jobs" \
  >"$stage/COMPLETE"
rm -rf "$cache"
mv "$stage" "$cache"
say "done in $(($(date +%s) - started)) s"
echo "$cache"
