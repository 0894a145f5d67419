#!/usr/bin/env bash
# Installs the Debian packages the player needs. Safe to run again: only missing packages are
# fetched.
#   install-deps.sh          what building and running the player needs
#   install-deps.sh --test   that, plus the cross compilers, test peers and services of the suite
#   install-deps.sh --windows  what the Windows player's libraries, program and installer need
#                              (scripts/windows/build-deps.sh, scripts/windows/build.sh)
#   install-deps.sh --engine   what building the bundled engine needs
#                              (scripts/engine/build-engine.sh)
# The options can be combined.
set -euo pipefail

# Building and running the player.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-websockets-dev
  qt6-image-formats-plugins libgl-dev libegl-dev qt6-svg-dev
  libmpv-dev
  # the file's own stereo information and the pictures that detect its layout; the styled
  # subtitles drawn into each eye of the 3D modes
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libass-dev
  libxcb1-dev libxcb-present-dev libx11-xcb-dev libdrm-dev
  libusb-1.0-0-dev
  libavahi-client-dev
  # the account's sealing key in the user's Secret Service; sealing and update signatures
  libsecret-1-dev libsodium-dev
  libgl1-mesa-dri libglx-mesa0
  # the corvalis: link handler is registered through the desktop's own tool
  xdg-utils
  # subtitles in the 3D modes are drawn by the player itself
  fonts-dejavu-core
  # online addresses are resolved by yt-dlp; a copy the user cannot write is updated through
  # pkexec
  yt-dlp pkexec
)

# The test suite and the benchmarks.
test_packages=(
  clang-format
  # Windows backends are compiled here so they cannot rot unseen
  g++-mingw-w64-x86-64-posix
  # ...and run under wine (the wine label of the suite)
  wine64 util-linux
  # running under X without a display, and media for tests
  xvfb xauth x11-utils mesa-utils ffmpeg mpv
  # a real window manager and real X input for the window-pair tests
  openbox xdotool
  # real peers and services for the tests
  umockdev libumockdev-dev
  dbus avahi-daemon avahi-utils iproute2
  # the desktop's media controls: playerctl as the client, a screen saver stand-in in Python
  playerctl python3-dbus python3-gi
  python3 python3-websockets
  # the update site stand-in's test CA and signing key; checks of the install tree and package
  openssl desktop-file-utils appstream dpkg-dev file
  # the account's fake Google and backend, curl as the browser, a keyring of the test's own
  python3-jwt python3-cryptography curl gnome-keyring libsecret-tools
  procps psmisc
  # the sanitizer builds and the libFuzzer targets (scripts/sanitize.sh); llvm-14 symbolizes
  # their reports
  clang-14 libclang-rt-14-dev llvm-14
  # a window manager for the full-screen read-back
  openbox
  # the presenting-cost bench pauses both players with a key press
  xdotool
  # the Windows player's tests read the version in its About dialog off the screen
  tesseract-ocr
  # the two-view clips' x265 and FFmpeg, built from source (scripts/spatial/build-clip-tools.sh)
  nasm xz-utils
)

# The Windows player: its libraries cross-built from Debian's source packages, the program, the
# installer, and wine to run them.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  cmake ninja-build meson pkg-config make python3 nasm autoconf automake libtool
  xz-utils bzip2
  # libplacebo (mpv 0.40 needs it): its OpenGL loader is generated with glad, its headers
  # include Vulkan's
  python3-glad python3-jinja2 libvulkan-dev
  nsis
  wine64
)

# The bundled engine (FFmpeg 7.1, libplacebo, libmpv 0.40 from trixie's sources) with what Debian
# 12's own libmpv and FFmpeg use: HTTPS and DASH, the yt-dlp hook's Lua, X11, EGL, Wayland, DRM,
# VA-API, VDPAU, the sound servers, subtitles, character sets, archives, Blu-ray, colour
# management; patchelf makes the cache movable.
engine_packages=(
  build-essential pkg-config make nasm ninja-build python3 python3-glad python3-jinja2
  xz-utils patchelf
  libgnutls28-dev libxml2-dev zlib1g-dev libbz2-dev liblzma-dev
  liblua5.2-dev libass-dev libx11-dev libxext-dev libxpresent-dev libxrandr-dev libxss-dev
  libxv-dev libxkbcommon-dev libwayland-dev wayland-protocols libegl-dev libgl-dev libgbm-dev
  libdrm-dev libva-dev libvdpau-dev libpulse-dev libasound2-dev libpipewire-0.3-dev
  libjack-dev libuchardet-dev libzimg-dev libarchive-dev libbluray-dev libjpeg-dev liblcms2-dev
  librubberband-dev libffmpeg-nvenc-dev
)

packages=("${run_packages[@]}")
for option in "$@"; do
  case $option in
    --test) packages+=("${test_packages[@]}") ;;
    --windows) packages+=("${windows_packages[@]}") ;;
    --engine) packages+=("${engine_packages[@]}") ;;
    *)
      echo "install-deps.sh: unknown option $option (known: --test, --windows, --engine)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
