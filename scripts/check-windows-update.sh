#!/usr/bin/env bash
# Compiles the Windows installer hand-off with mingw-w64 and links it into its test program and the
# stand-in installer. They run under wine in the test suite (ctest -L wine), not here.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
flags=(-std=c++17 -Wall -Wextra -Werror -O1 -municode -Isrc/update -Itests/common)
objects=()
for src in src/update/*_win.cpp tests/update/wine_installer_launch.cpp; do
  obj="$out/$(basename "${src%.cpp}").o"
  "$cxx" "${flags[@]}" -c "$src" -o "$obj"
  objects+=("$obj")
done
"$cxx" -static -municode -o "$out/wine_installer_launch.exe" "${objects[@]}" -lshell32
"$cxx" "${flags[@]}" -static tests/update/wine_installer_stand_in.cpp \
  -o "$out/wine_installer_stand_in.exe"
echo "windows: compiled and linked src/update/installer_launcher_win.cpp"
