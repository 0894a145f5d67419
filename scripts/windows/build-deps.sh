#!/usr/bin/env bash
# Cross-builds, from Debian's source packages, every library the Windows player links: Qt 6
# and its WebP plug-in (with native host tools of the same version), FFmpeg, the subtitle font
# stack, libass, libsodium, Lua (for the engine's yt-dlp hook), libplacebo and libmpv. The result
# is a cache folder outside the checkout, keyed by this script, the toolchain file and the
# compiler, and reused when it is complete:
#   ${XDG_CACHE_HOME:-~/.cache}/tandemvue-windows/<key>/{windows,host}
# Qt, the long part, is also kept on its own (qt-<qt key>/, keyed by Qt's versions and build
# steps only), so that a change to the other libraries reuses it instead of building it again.
#
#   build-deps.sh               build the cache unless it is there; print its folder
#   build-deps.sh --cache-dir   print the folder of a complete cache; exit 1 if there is none
#   build-deps.sh --showsrc PKG the versions of a source package the registry serves
#   build-deps.sh --seed-qt DIR keep the Qt of an earlier complete cache DIR (built by the same Qt
#                               steps) as the Qt part, so that the next build reuses it
#
# TANDEMVUE_WINDOWS_JOBS (default: the number of cores) sets how many compilers run at once.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/windows-mingw-toolchain.cmake
triple=x86_64-w64-mingw32

# Source package versions. Bookworm's, as the Linux build uses, except Qt and the engine: bookworm's
# registry serves no qt6-svg or qt6-websockets tarball, so every Qt module comes from trixie; FFmpeg
# 7.1, libplacebo and mpv 0.40 are trixie's (both views of a two-view HEVC file; the same as
# scripts/engine/build-engine.sh builds for Linux), and mpv 0.40 needs trixie's meson, run in place.
# libass: the security update's files are not served; 0.17.1-1 is the same upstream release.
declare -A version=(
  [qt6-base]=6.8.2+dfsg-9+deb13u2
  [qt6-svg]=6.8.2-3
  [qt6-websockets]=6.8.2-3
  [qt6-imageformats]=6.8.2-4
  [ffmpeg]=7:7.1.5-0+deb13u1
  [freetype]=2.12.1+dfsg-5+deb12u4
  [fribidi]=1.0.8-2.1
  [harfbuzz]=6.0.0+dfsg-3
  [libass]=1:0.17.1-1
  [libsodium]=1.0.18-1+deb12u1
  [lua5.2]=5.2.4-3
  [libplacebo]=7.349.0-3
  [mpv]=0.40.0-3+deb13u1
  [meson]=1.7.0-1
)
qt_packages=(qt6-base qt6-svg qt6-websockets qt6-imageformats)
# mingw-w64 10's UI Automation headers are nearly empty, so Qt's accessibility does not compile;
# trixie's four headers are unpacked from this package (nothing is installed).
mingw_headers_package=mingw-w64-common
mingw_headers_version=12.0.0-5

# The library each step builds, and the source package it comes from.
declare -A source_of=(
  [qt-host]=qt6-base [qtbase]=qt6-base [qtsvg]=qt6-svg [qtwebsockets]=qt6-websockets
  [qtimageformats]=qt6-imageformats
  [ffmpeg]=ffmpeg [freetype]=freetype [fribidi]=fribidi [harfbuzz]=harfbuzz
  [libass]=libass [libsodium]=libsodium [lua]=lua5.2 [libplacebo]=libplacebo [libmpv]=mpv
)

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tandemvue-windows
say() { echo "[windows-deps] $*"; }
die() {
  echo "[windows-deps] error: $*" >&2
  exit 1
}
sources_root=${XDG_CACHE_HOME:-$HOME/.cache}/tandemvue-sources
sources_die() { die "$@"; }
sources_hint="bash scripts/windows/build-deps.sh --showsrc"
# shellcheck source=scripts/debian-sources.sh
. "$root/scripts/debian-sources.sh"

# --- Qt's steps (before the keys: Qt's own key is made of them).
build_qt_host() { # Core only, static (the tools then run from any folder): moc, rcc, uic, syncqt
  cmake -G Ninja -S "$work/src/qt6-base" -B qt-host -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$host" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DBUILD_SHARED_LIBS=OFF \
    -DFEATURE_gui=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_sql=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF -DFEATURE_journald=OFF \
    -DFEATURE_libudev=OFF -DFEATURE_openssl=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
  ninja -C qt-host -j "$1"
  cmake --install qt-host
}

build_qtbase() { # what the player uses: Core, Gui, Widgets, OpenGL, Network, Concurrent, Test
  cmake -G Ninja -S "$work/src/qt6-base" -B qtbase -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$win" \
    -DQT_HOST_PATH="$host" -DQT_HOST_PATH_CMAKE_DIR="$host/lib/cmake" \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-isystem $uia" \
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF \
    -DINPUT_opengl=desktop -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_freetype=OFF -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_stack_clash_protection=OFF -DFEATURE_stack_protector=OFF
  ninja -C qtbase -j "$1"
  cmake --install qtbase
}

qt_module() { # module jobs cmake-options...
  local mod=$1 j=$2
  shift 2
  cmake -G Ninja -S "$work/src/${source_of[$mod]}" -B "$mod" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$win/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_HOST_PATH="$host" -DQT_HOST_PATH_CMAKE_DIR="$host/lib/cmake" \
    -DCMAKE_INSTALL_PREFIX="$win" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@"
  ninja -C "$mod" -j "$j"
  cmake --install "$mod"
}
build_qtsvg() { qt_module qtsvg "$1"; }
build_qtwebsockets() { qt_module qtwebsockets "$1"; }
# The WebP plug-in (with the bundled libwebp) for the player's WebP pictures; TIFF, JPEG 2000 and
# MNG are of no use to it.
build_qtimageformats() {
  qt_module qtimageformats "$1" -DFEATURE_webp=ON -DFEATURE_system_webp=OFF \
    -DFEATURE_tiff=OFF -DFEATURE_jasper=OFF -DFEATURE_mng=OFF
}


# The key: this script's and the toolchain file's lines (comments and blank lines aside, so a
# reworded comment does not cost a rebuild) and the cross compiler's version.
cache_key() {
  {
    grep -v -E '^[[:space:]]*(#|$)' "$here/build-deps.sh"
    grep -v -E '^[[:space:]]*(#|$)' "$root/scripts/debian-sources.sh"
    grep -v -E '^[[:space:]]*(#|$)' "$toolchain"
    "$triple-g++-posix" --version 2>/dev/null | head -n 1
  } | sha256sum | cut -c 1-16
}
# Qt's own key: only what goes into Qt (its versions, its steps, the headers, the toolchain).
qt_key() {
  {
    for pkg in "${qt_packages[@]}"; do echo "$pkg=${version[$pkg]}"; done
    echo "$mingw_headers_package=$mingw_headers_version"
    declare -f build_qt_host build_qtbase qt_module build_qtsvg build_qtwebsockets \
      build_qtimageformats
    grep -v -E '^[[:space:]]*(#|$)' "$toolchain"
    "$triple-g++-posix" --version 2>/dev/null | head -n 1
  } | sha256sum | cut -c 1-16
}
qt_part=$cache_root/qt-$(qt_key)

# Keeps Qt's files of the complete cache FROM (FILES: its windows/ paths; host/ is all Qt's) as
# the Qt part. The text files keep FROM's folder name; ORIGIN records it for the one who copies.
save_qt_part() { # from files
  local from=$1 files=$2 part_stage=$qt_part.partial
  rm -rf "$part_stage"
  mkdir -p "$part_stage/windows"
  cp -a "$from/host" "$part_stage/host"
  (cd "$from/windows" && tar -cf - -T "$files") | (cd "$part_stage/windows" && tar -xf -)
  cp "$files" "$part_stage/FILES"
  echo "$from" >"$part_stage/ORIGIN"
  touch "$part_stage/COMPLETE"
  rm -rf "$qt_part"
  mv "$part_stage" "$qt_part"
  say "Qt kept for later builds: $qt_part ($(du -sh "$qt_part" | cut -f 1))"
}

# Copies the Qt part into the staged cache, its folder names replaced by the staged one's.
use_qt_part() {
  local origin
  origin=$(cat "$qt_part/ORIGIN")
  cp -a "$qt_part/host/." "$host/"
  (cd "$qt_part/windows" && tar -cf - -T "$qt_part/FILES") | (cd "$win" && tar -xf -)
  grep -rlI --null -F "$origin" "$stage" | xargs -0 -r sed -i "s|$origin|$stage|g"
}

if [ "${1:-}" = "--showsrc" ]; then
  [ -n "${2:-}" ] || die "usage: build-deps.sh --showsrc PACKAGE"
  setup_apt
  show_source_versions "$2"
  exit 0
fi

key=$(cache_key)
cache=$cache_root/$key
if [ "${1:-}" = "--cache-dir" ]; then
  if [ -f "$cache/COMPLETE" ]; then
    echo "$cache"
    exit 0
  fi
  echo "no Windows library cache for this checkout (build it: bash scripts/windows/build-deps.sh)" >&2
  exit 1
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
if ! flock -n 9; then
  say "another build of the cache is running; waiting for it"
  flock 9
fi

# A cache of an earlier version of this script: its Qt is taken when it was built from the same
# Qt packages (the caller vouches that Qt's steps were the same; the key cannot tell for a cache
# that predates the Qt part). Qt's files are known by their names there.
if [ "${1:-}" = "--seed-qt" ]; then
  from=${2:?usage: build-deps.sh --seed-qt CACHE-FOLDER}
  from=$(cd "$from" && pwd)
  [ -f "$from/COMPLETE" ] && [ -d "$from/host" ] || die "$from is not a complete cache"
  for pkg in "${qt_packages[@]}"; do
    grep -qx "$pkg=${version[$pkg]}" "$from/BUILD-INFO" ||
      die "$from was not built from $pkg=${version[$pkg]}"
  done
  list=$(mktemp)
  (cd "$from/windows" && find . \( -type f -o -type l \) | sed 's|^\./||' |
    grep -E '^(bin/(Qt6|qmake|qt-|qtpaths|ensure_pro_file\.cmake|sanitizer-testrunner\.py|target_qt\.conf)|include/Qt|lib/(Qt6|libQt6|cmake/Qt6|objects-|pkgconfig/Qt6)|metatypes/|mkspecs/|modules/|plugins/|sbom/|doc/)' |
    sort) >"$list"
  save_qt_part "$from" "$list"
  rm -f "$list"
  exit 0
fi
[ $# -eq 0 ] || die "unknown argument: $1"

if [ -f "$cache/COMPLETE" ]; then
  say "cache is there: $cache"
  echo "$cache"
  exit 0
fi
reuse_qt=0
[ -f "$qt_part/COMPLETE" ] && reuse_qt=1

# Tools, each with the library that needs it first and the package that brings it.
need_tool() { # library tool package
  command -v "$2" >/dev/null 2>&1 ||
    die "$1: the tool '$2' is missing; install it: apt-get install $3 (or: bash scripts/install-deps.sh --windows)"
}
need_tool sources apt-get apt
need_tool sources dpkg-deb dpkg
need_tool sources xz xz-utils
need_tool sources bzip2 bzip2
need_tool qt-host cmake cmake
need_tool qt-host ninja ninja-build
need_tool qt-host g++ g++
need_tool qtbase "$triple-gcc-posix" gcc-mingw-w64-x86-64-posix
need_tool qtbase "$triple-g++-posix" g++-mingw-w64-x86-64-posix
need_tool qtbase "$triple-windres" binutils-mingw-w64-x86-64
need_tool freetype meson meson
need_tool freetype pkg-config pkg-config
need_tool libmpv /usr/bin/python3 python3
need_tool ffmpeg nasm nasm
need_tool ffmpeg make make
need_tool libsodium autoreconf autoconf
need_tool libsodium automake automake
need_tool libsodium libtoolize libtool
[ -f "/usr/$triple/lib/libz.dll.a" ] ||
  die "ffmpeg: mingw-w64's zlib is missing; install it: apt-get install libz-mingw-w64-dev (or: bash scripts/install-deps.sh --windows)"
# libplacebo generates its OpenGL loader with glad and jinja2 (Debian's python3, not another one on
# PATH), and its headers include the Vulkan headers even with Vulkan off.
/usr/bin/python3 -c 'import glad, jinja2' 2>/dev/null ||
  die "libplacebo: python3's glad or jinja2 is missing; install them: apt-get install python3-glad python3-jinja2 (or: bash scripts/install-deps.sh --windows)"
[ -f /usr/include/vulkan/vulkan.h ] ||
  die "libplacebo: the Vulkan headers are missing; install them: apt-get install libvulkan-dev (or: bash scripts/install-deps.sh --windows)"

jobs=${TANDEMVUE_WINDOWS_JOBS:-$(nproc 2>/dev/null || echo 2)}
side_jobs=$(((jobs + 1) / 2))
[ "$reuse_qt" -eq 0 ] || side_jobs=$jobs
started=$(date +%s)
if [ "$reuse_qt" -eq 1 ]; then
  say "building the Windows libraries into $cache ($jobs jobs; Qt from $qt_part)"
else
  say "building the Windows libraries into $cache ($jobs jobs for Qt, $side_jobs beside it)"
fi

# Everything is built into a folder of its own and renamed once it is complete.
stage=$cache.partial
logs=$cache_root/logs-$key
work=$cache_root/work-$key
rm -rf "$stage" "$work" "$logs"
mkdir -p "$stage/windows" "$stage/host" "$work/src" "$work/build" "$logs"
win=$stage/windows
host=$stage/host
export TANDEMVUE_WINDOWS_PREFIX=$win
export PKG_CONFIG_LIBDIR=$win/lib/pkgconfig:/usr/$triple/lib/pkgconfig
export PKG_CONFIG_PATH=

# --- Sources (scripts/debian-sources.sh); Qt's only when Qt is built.
setup_apt
for pkg in "${!version[@]}"; do
  if [ "$reuse_qt" -eq 1 ] && [[ " ${qt_packages[*]} " == *" $pkg "* ]]; then continue; fi
  fetch_source "$pkg" "$work/src/$pkg"
done
if [ "$reuse_qt" -eq 0 ]; then
  uia=$work/uia-include
  mkdir -p "$uia" "$work/mingw-common"
  dpkg-deb -x "$(fetch_binary "$mingw_headers_package" "$mingw_headers_version")" "$work/mingw-common"
  for h in uiautomation.h uiautomationclient.h uiautomationcore.h uiautomationcoreapi.h; do
    cp "$work/mingw-common/usr/share/mingw-w64/include/$h" "$uia/" ||
      die "qtbase: $h is not in $mingw_headers_package=$mingw_headers_version"
  done
fi
# Debian 12's Vulkan headers, on a folder of their own (all of /usr/include must not reach the
# cross compiler).
vk_include=$work/vulkan-include
mkdir -p "$vk_include"
ln -s /usr/include/vulkan "$vk_include/vulkan"
[ ! -d /usr/include/vk_video ] || ln -s /usr/include/vk_video "$vk_include/vk_video"
say "sources ready ($(($(date +%s) - started)) s)"

cat >"$work/meson-cross.ini" <<EOF
[binaries]
c = '$triple-gcc-posix'
cpp = '$triple-g++-posix'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = ['$win/lib/pkgconfig', '/usr/$triple/lib/pkgconfig']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF

# --- One step per library: its own log, one line of progress with its time, and on failure
# the library's name, its log and the log's end.
step() { # library function jobs
  local lib=$1 fn=$2 j=$3 t0 log=$logs/$1.log
  t0=$(date +%s)
  say "$lib: building"
  local rc=0
  # In the background and waited for: a subshell run as a condition would ignore set -e.
  (
    set -euxo pipefail
    cd "$work/build"
    "$fn" "$j"
  ) >"$log" 2>&1 &
  wait $! || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "[windows-deps] error: $lib failed after $(($(date +%s) - t0)) s; its log: $log" >&2
    tail -n 25 "$log" >&2
    return 1
  fi
  say "$lib: done in $(($(date +%s) - t0)) s"
}

# Debian 12's meson, except where the step sets meson=(...) to trixie's, run in place.
meson=(meson)
meson_trixie() { meson=(/usr/bin/python3 "$work/src/meson/meson.py"); }
meson_build() { # library jobs meson-options...
  local lib=$1 j=$2
  shift 2
  "${meson[@]}" setup --cross-file "$work/meson-cross.ini" --prefix="$win" --libdir=lib \
    --buildtype=release -Doptimization=2 --default-library=shared --wrap-mode=nodownload \
    "$@" "$lib" "$work/src/${source_of[$lib]}"
  ninja -C "$lib" -j "$j"
  "${meson[@]}" install -C "$lib" --no-rebuild
}


build_ffmpeg() { # libraries only: no programs, encoders, muxers or devices
  mkdir -p ffmpeg
  cd ffmpeg
  "$work/src/ffmpeg/configure" --prefix="$win" --target-os=mingw32 --arch=x86_64 \
    --cross-prefix="$triple-" --cc="$triple-gcc-posix" --cxx="$triple-g++-posix" \
    --pkg-config=pkg-config --enable-shared --disable-static --disable-debug \
    --disable-programs --disable-doc --disable-encoders --disable-muxers \
    --disable-indevs --disable-outdevs --disable-avdevice --disable-postproc
  make -j "$1"
  make install
}

build_fribidi() { meson_build fribidi "$1" -Ddocs=false; }
build_freetype() {
  meson_build freetype "$1" -Dbrotli=disabled -Dbzip2=disabled -Dharfbuzz=disabled \
    -Dpng=disabled -Dzlib=disabled -Dtests=disabled
}
build_harfbuzz() {
  meson_build harfbuzz "$1" -Dfreetype=enabled -Dglib=disabled -Dgobject=disabled \
    -Dcairo=disabled -Dchafa=disabled -Dicu=disabled -Dtests=disabled -Dintrospection=disabled \
    -Ddocs=disabled -Dbenchmark=disabled
}

autotools_build() { # library jobs configure-options...
  local lib=$1 j=$2 src=$work/src/${source_of[$1]}
  shift 2
  # Some upstream tarballs come without a generated configure script.
  [ -x "$src/configure" ] || (cd "$src" && autoreconf -fi)
  mkdir -p "$lib"
  cd "$lib"
  "$src/configure" --host="$triple" --prefix="$win" --enable-shared --disable-static \
    CC="$triple-gcc-posix" "$@"
  make -j "$j"
  make install
}
build_libass() {
  autotools_build libass "$1" --disable-fontconfig --enable-directwrite \
    --disable-require-system-font-provider
}
build_libsodium() { autotools_build libsodium "$1"; }

# Lua 5.2 as lua52.dll with its import library, and the pkg-config file libmpv looks for; its own
# makefile, with the compiler and the DLL rule of its mingw target.
build_lua() {
  local src=$work/src/lua5.2/src
  make -C "$src" -j "$1" CC="$triple-gcc-posix" SYSCFLAGS=-DLUA_BUILD_AS_DLL LUA_A=lua52.dll \
    "AR=$triple-gcc-posix -shared -Wl,--out-implib,liblua52.dll.a -o" \
    "RANLIB=$triple-strip --strip-unneeded" lua52.dll
  mkdir -p "$win/bin" "$win/lib/pkgconfig" "$win/include"
  cp "$src/lua52.dll" "$win/bin/"
  cp "$src/liblua52.dll.a" "$win/lib/"
  cp "$src/lua.h" "$src/luaconf.h" "$src/lualib.h" "$src/lauxlib.h" "$src/lua.hpp" "$win/include/"
  cat >"$win/lib/pkgconfig/lua5.2.pc" <<PC
prefix=$win
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: Lua
Description: Lua 5.2 language engine
Version: 5.2.4
Libs: -L\${libdir} -llua52
Cflags: -I\${includedir}
PC
}

# libplacebo for OpenGL only (mpv 0.40 needs it); its headers want Debian 12's Vulkan headers.
build_libplacebo() {
  meson_trixie
  meson_build libplacebo "$1" -Dvulkan=disabled -Dshaderc=disabled -Dglslang=disabled \
    -Dlcms=disabled -Dd3d11=disabled -Dlibdovi=disabled -Dunwind=disabled -Dxxhash=disabled \
    -Dopengl=enabled -Ddemos=false -Dtests=false -Dc_args="-I$vk_include" \
    -Dcpp_args="-I$vk_include"
}

build_libmpv() { # libmpv-2.dll for the render API; features the player has no use for off
  # The yt-dlp hook's version check fails with a Lua error on an answer without a date in it (a
  # yt-dlp.exe that is not yt-dlp), which ends the hook for the rest of the session.
  local hook=$work/src/mpv/player/lua/ytdl_hook.lua
  sed -i 's/^    if tonumber(year) < 2000 or tonumber(month) > 12 or$/    if year == nil or tonumber(year) < 2000 or tonumber(month) > 12 or/' "$hook"
  grep -q '^    if year == nil or tonumber(year) < 2000' "$hook"
  meson_trixie
  # mingw-w64 10 lacks the high-resolution timer flag (Windows 10 1803; mpv retries without it).
  meson_build libmpv "$1" -Dc_args="-I$vk_include -DCREATE_WAITABLE_TIMER_HIGH_RESOLUTION=0x00000002" -Dlibmpv=true -Dcplayer=false -Dbuild-date=false \
    -Dmanpage-build=disabled -Dhtml-build=disabled -Dpdf-build=disabled \
    -Dgl=enabled -Dgl-win32=enabled -Dwasapi=enabled -Dzlib=enabled \
    -Dlibavdevice=disabled -Dlua=lua5.2 -Djavascript=disabled -Dcplugins=disabled \
    -Diconv=disabled -Duchardet=disabled -Dlcms2=disabled -Dlibarchive=disabled \
    -Dlibbluray=disabled -Dzimg=disabled -Drubberband=disabled -Dvapoursynth=disabled \
    -Djpeg=disabled -Dshaderc=disabled -Dspirv-cross=disabled \
    -Dvulkan=disabled -Dsdl2-gamepad=disabled -Dsixel=disabled -Dcaca=disabled
}

# Qt in one lane, the rest in another (FFmpeg's configure and libsodium's run mostly on one core).
lane_qt() {
  step qt-host build_qt_host "$jobs"
  step qtbase build_qtbase "$jobs"
  step qtimageformats build_qtimageformats "$jobs"
  step qtsvg build_qtsvg "$jobs"
  step qtwebsockets build_qtwebsockets "$jobs"
}
lane_libs() {
  step lua build_lua "$side_jobs"
  step ffmpeg build_ffmpeg "$side_jobs"
  step libplacebo build_libplacebo "$side_jobs"
  step fribidi build_fribidi "$side_jobs"
  step freetype build_freetype "$side_jobs"
  step harfbuzz build_harfbuzz "$side_jobs"
  step libass build_libass "$side_jobs"
  step libsodium build_libsodium "$side_jobs"
  step libmpv build_libmpv "$side_jobs"
}

set -m # each lane in a process group of its own, so a failure stops the other one
qt_pid=
if [ "$reuse_qt" -eq 1 ]; then
  use_qt_part
else
  lane_qt &
  qt_pid=$!
fi
lane_libs &
libs_pid=$!
stop_lanes() {
  [ -z "$qt_pid" ] || kill -- -"$qt_pid" 2>/dev/null || true
  kill -- -"$libs_pid" 2>/dev/null || true
}
trap stop_lanes INT TERM
failed=0
done_pid=
while [ -n "$qt_pid$libs_pid" ]; do
  if wait -n -p done_pid; then rc=0; else rc=$?; fi
  [ "$done_pid" != "$qt_pid" ] || qt_pid=
  [ "$done_pid" != "$libs_pid" ] || libs_pid=
  if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then
    failed=1
    stop_lanes
  fi
done
set +m
trap - INT TERM
if [ "$failed" -ne 0 ]; then
  die "the Windows libraries were not built (the logs stay in $logs; the partial $stage is not used)"
fi


# --- Finish: no libtool archives; pkg-config files relative to their own folder; the staged
# folder's name in Qt's and the other text files replaced by the final one; then the rename.
find "$stage" -name '*.la' -delete
for pc in "$win"/lib/pkgconfig/*.pc; do
  sed -i "s|$win|\${pcfiledir}/../..|g" "$pc"
done
grep -rlI --null -F "$stage" "$stage" | xargs -0 -r sed -i "s|$stage|$cache|g"
required=(bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6OpenGL.dll bin/Qt6Network.dll
  bin/Qt6Svg.dll bin/Qt6WebSockets.dll bin/Qt6Concurrent.dll bin/Qt6Test.dll
  plugins/platforms/qwindows.dll plugins/imageformats/qsvg.dll plugins/imageformats/qwebp.dll
  bin/lua52.dll plugins/iconengines/qsvgicon.dll
  plugins/tls/qschannelbackend.dll bin/libmpv-2.dll lib/pkgconfig/mpv.pc lib/pkgconfig/libplacebo.pc
  lib/pkgconfig/libavformat.pc lib/pkgconfig/libavcodec.pc lib/pkgconfig/libass.pc
  lib/pkgconfig/libsodium.pc)
for f in "${required[@]}"; do
  [ -e "$win/$f" ] || die "the build finished but $f is missing from $win"
done
{
  echo "built $(date -u +%FT%TZ) in $(($(date +%s) - started)) s with $jobs jobs on $(nproc) cores"
  for pkg in "${!version[@]}"; do echo "$pkg=${version[$pkg]}"; done | sort
} >"$stage/BUILD-INFO"
touch "$stage/COMPLETE"
rm -rf "$cache"
mv "$stage" "$cache"
if [ "$reuse_qt" -eq 0 ]; then
  # Qt's installed files, for the next key's build (qt-host's folder is taken whole).
  qt_files=$work/qt-files
  for mod in qtbase qtimageformats qtsvg qtwebsockets; do
    sed "s|^$win/||" "$work/build/$mod/install_manifest.txt"
    echo
  done | grep -v -e '^$' -e '^/' | sort -u >"$qt_files"
  save_qt_part "$cache" "$qt_files"
fi
rm -rf "$work"
say "done in $(($(date +%s) - started)) s ($(du -sh "$cache" | cut -f 1)): $cache"
echo "$cache"
