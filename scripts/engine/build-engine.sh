#!/usr/bin/env bash
# Builds the player's own engine for Linux from trixie's source packages: FFmpeg 7.1 (libraries,
# ffmpeg and ffprobe), libplacebo and libmpv 0.40, which decode both views of a two-view HEVC
# file (Debian 12's FFmpeg 5.1 decodes only the first). The result is a cache folder outside the
# checkout, keyed by this script, the source helper and the compiler, and reused when complete:
#   ${XDG_CACHE_HOME:-~/.cache}/tandemvue-engine/<key>/{lib,include,bin}
# Every library and program there finds the others through its RUNPATH ($ORIGIN), so the folder
# can move (the Debian package carries lib/ as /usr/lib/tandemvue/). The pkg-config files under
# lib/pkgconfig are relative to their own folder.
#
#   build-engine.sh               build the cache unless it is there; print its folder
#   build-engine.sh --cache-dir   print the folder of a complete cache; exit 1 if there is none
#   build-engine.sh --cache-root  print the folder that holds the caches (also other engine parts)
#   build-engine.sh --showsrc PKG the versions of a source package the registry serves
#
# TANDEMVUE_ENGINE_JOBS (default: the number of cores) sets how many compilers run at once.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

declare -A version=(
  [ffmpeg]=7:7.1.5-0+deb13u1
  [libplacebo]=7.349.0-3
  [mpv]=0.40.0-3+deb13u1
  # mpv 0.40 needs meson 1.3 or later; Debian 12 has 1.0. trixie's runs in place.
  [meson]=1.7.0-1
)

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tandemvue-engine
say() { echo "[engine] $*"; }
die() {
  echo "[engine] error: $*" >&2
  exit 1
}
sources_root=${XDG_CACHE_HOME:-$HOME/.cache}/tandemvue-sources
sources_die() { die "$@"; }
# shellcheck disable=SC2034 # read by scripts/debian-sources.sh
sources_hint="bash scripts/engine/build-engine.sh --showsrc"
# shellcheck source=scripts/debian-sources.sh
. "$root/scripts/debian-sources.sh"

# The key: this script's and the source helper's lines (comments and blank lines aside) and the
# compiler's version.
cache_key() {
  {
    grep -v -E '^[[:space:]]*(#|$)' "$here/build-engine.sh"
    grep -v -E '^[[:space:]]*(#|$)' "$root/scripts/debian-sources.sh"
    gcc --version 2>/dev/null | head -n 1
  } | sha256sum | cut -c 1-16
}

case "${1:-}" in
  --showsrc)
    [ -n "${2:-}" ] || die "usage: build-engine.sh --showsrc PACKAGE"
    setup_apt
    show_source_versions "$2"
    exit 0
    ;;
  --cache-root)
    echo "$cache_root"
    exit 0
    ;;
esac

key=$(cache_key)
cache=$cache_root/$key
if [ "${1:-}" = "--cache-dir" ]; then
  if [ -f "$cache/COMPLETE" ]; then
    echo "$cache"
    exit 0
  fi
  echo "no engine cache for this checkout (build it: bash scripts/engine/build-engine.sh)" >&2
  exit 1
fi
[ $# -eq 0 ] || die "unknown argument: $1"

mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
if ! flock -n 9; then
  say "another build of the engine is running; waiting for it"
  flock 9
fi
if [ -f "$cache/COMPLETE" ]; then
  say "cache is there: $cache"
  echo "$cache"
  exit 0
fi

need_tool() { # library tool package
  command -v "$2" >/dev/null 2>&1 ||
    die "$1: the tool '$2' is missing; install it: apt-get install $3 (or: bash scripts/install-deps.sh --engine)"
}
need_tool sources apt-get apt
need_tool sources xz xz-utils
need_tool ffmpeg gcc gcc
need_tool ffmpeg make make
need_tool ffmpeg nasm nasm
need_tool ffmpeg pkg-config pkg-config
need_tool libplacebo ninja ninja-build
need_tool libmpv /usr/bin/python3 python3
need_tool finish patchelf patchelf
/usr/bin/python3 -c 'import glad, jinja2' 2>/dev/null ||
  die "libplacebo: python3's glad or jinja2 is missing; install them: apt-get install python3-glad python3-jinja2 (or: bash scripts/install-deps.sh --engine)"
pkg-config --exists gnutls libxml-2.0 libass lua5.2 gl egl x11 ||
  die "ffmpeg/libmpv: development files are missing (gnutls, libxml2, libass, lua5.2, GL, EGL, X11); install them: bash scripts/install-deps.sh --engine"

jobs=${TANDEMVUE_ENGINE_JOBS:-$(nproc 2>/dev/null || echo 2)}
started=$(date +%s)
say "building the engine into $cache ($jobs jobs)"

stage=$cache.partial
logs=$cache_root/logs-$key
work=$cache_root/work-$key
rm -rf "$stage" "$work" "$logs"
mkdir -p "$stage" "$work/src" "$work/build" "$logs"
# Only the stage's own FFmpeg and libplacebo, never Debian 12's, reach libplacebo and libmpv.
export PKG_CONFIG_PATH=$stage/lib/pkgconfig

setup_apt
for pkg in "${!version[@]}"; do fetch_source "$pkg" "$work/src/$pkg"; done
say "sources ready ($(($(date +%s) - started)) s)"

step() { # library function
  local lib=$1 fn=$2 t0 log=$logs/$1.log rc=0
  t0=$(date +%s)
  say "$lib: building"
  (
    set -euxo pipefail
    cd "$work/build"
    "$fn"
  ) >"$log" 2>&1 &
  wait $! || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "[engine] error: $lib failed after $(($(date +%s) - t0)) s; its log: $log" >&2
    tail -n 25 "$log" >&2
    die "the engine was not built (the logs stay in $logs; the partial $stage is not used)"
  fi
  say "$lib: done in $(($(date +%s) - t0)) s"
}

# Every decoder, demuxer, parser, filter and protocol (a player meets anything), HTTPS through
# GnuTLS and DASH through libxml2 as Debian's own build; no encoders and muxers but those the
# engine and the test clips use (screenshots, copying into mp4/mov/mkv, raw pictures for an
# encoder); no devices but lavfi (generated test pictures).
build_ffmpeg() {
  mkdir -p ffmpeg
  cd ffmpeg
  "$work/src/ffmpeg/configure" --prefix="$stage" --enable-shared --disable-static \
    --disable-debug --disable-doc --disable-postproc --enable-gnutls --enable-libxml2 \
    --disable-encoders \
    --enable-encoder=png,mjpeg,rawvideo,wrapped_avframe,pcm_s16le,ffv1,aac,srt,ass,webvtt \
    --disable-muxers \
    --enable-muxer=mp4,mov,matroska,webm,hevc,h264,rawvideo,null,image2,mpegts,wav,framemd5,framecrc,srt,ass,webvtt \
    --disable-indevs --enable-indev=lavfi --disable-outdevs
  make -j "$jobs"
  make install
}

meson_trixie=(/usr/bin/python3 "$work/src/meson/meson.py")
meson_build() { # library source meson-options...
  local lib=$1 src=$2
  shift 2
  "${meson_trixie[@]}" setup --prefix="$stage" --libdir=lib --buildtype=release \
    -Doptimization=2 --default-library=shared --wrap-mode=nodownload "$@" "$lib" "$src"
  ninja -C "$lib" -j "$jobs"
  "${meson_trixie[@]}" install -C "$lib" --no-rebuild
}

# OpenGL only: the player renders through libmpv's OpenGL render API.
build_libplacebo() {
  meson_build libplacebo "$work/src/libplacebo" -Dvulkan=disabled -Dshaderc=disabled \
    -Dglslang=disabled -Dlcms=disabled -Dd3d11=disabled -Dlibdovi=disabled -Dunwind=disabled \
    -Dxxhash=disabled -Dopengl=enabled -Ddemos=false -Dtests=false
}

# libmpv with what Debian 12's has that the player can use: the yt-dlp hook (Lua 5.2), X11, EGL,
# Wayland, VA-API, VDPAU and NVDEC, the sound servers, libass, uchardet, zimg, rubberband,
# libarchive, Blu-ray (scripts/install-deps.sh --engine installs them). Outputs and inputs the
# player has no use for are off, so that what happens to be installed does not change the build.
build_libmpv() {
  meson_build libmpv "$work/src/mpv" -Dlibmpv=true -Dcplayer=false -Dbuild-date=false \
    -Dmanpage-build=disabled -Dhtml-build=disabled -Dpdf-build=disabled -Dlua=lua5.2 \
    -Djavascript=disabled -Dvulkan=disabled -Dshaderc=disabled -Dspirv-cross=disabled \
    -Dgl=enabled -Degl=enabled -Dx11=enabled -Dlibavdevice=enabled -Dcaca=disabled \
    -Dsixel=disabled -Dsndio=disabled -Dcdda=disabled -Ddvdnav=disabled -Ddvbin=disabled \
    -Dopenal=disabled -Dsdl2-audio=disabled -Dsdl2-video=disabled -Dsdl2-gamepad=disabled \
    -Dvapoursynth=disabled -Dcplugins=disabled
}

step ffmpeg build_ffmpeg
step libplacebo build_libplacebo
step libmpv build_libmpv

# --- Finish: every library and program finds its neighbours by $ORIGIN; no libtool archives,
# no static leftovers; pkg-config files relative to their own folder; then the rename.
find "$stage" -name '*.la' -delete
# shellcheck disable=SC2016 # $ORIGIN is for the loader
find "$stage/lib" -maxdepth 1 -name '*.so.*' -type f -print0 |
  xargs -0 -r patchelf --set-rpath '$ORIGIN'
for program in "$stage"/bin/ffmpeg "$stage"/bin/ffprobe; do
  # shellcheck disable=SC2016
  patchelf --set-rpath '$ORIGIN/../lib' "$program"
done
for pc in "$stage"/lib/pkgconfig/*.pc; do
  sed -i "s|$stage|\${pcfiledir}/../..|g" "$pc"
done
required=(lib/libmpv.so.2 lib/libavcodec.so.61 lib/libavformat.so.61 lib/libavutil.so.59
  lib/libswscale.so.8 lib/libavfilter.so.10 lib/libplacebo.so.349 lib/pkgconfig/mpv.pc
  lib/pkgconfig/libavformat.pc bin/ffmpeg bin/ffprobe)
for f in "${required[@]}"; do
  [ -e "$stage/$f" ] || die "the build finished but $f is missing from $stage"
done
# A library that still reaches for Debian 12's FFmpeg would mix two engines in one process.
# shellcheck disable=SC1007 # the loader alone decides
if LD_LIBRARY_PATH= ldd "$stage/lib/libmpv.so.2" | grep -E 'libav|libsw|libplacebo' |
  grep -v -F "$stage/lib/"; then
  die "libmpv links an FFmpeg or libplacebo outside the cache (above)"
fi
"$stage/bin/ffmpeg" -hide_banner -h decoder=hevc | grep -q view_ids ||
  die "the built FFmpeg's HEVC decoder has no view_ids option"
{
  echo "built $(date -u +%FT%TZ) in $(($(date +%s) - started)) s with $jobs jobs on $(nproc) cores"
  for pkg in "${!version[@]}"; do echo "$pkg=${version[$pkg]}"; done | sort
} >"$stage/BUILD-INFO"
touch "$stage/COMPLETE"
rm -rf "$cache"
mv "$stage" "$cache"
rm -rf "$work"
say "done in $(($(date +%s) - started)) s ($(du -sh "$cache" | cut -f 1)): $cache"
echo "$cache"
