#!/usr/bin/env bash
# Compiles the streams folder's Windows update backend with mingw-w64 and links it into its test
# program and the stand-in yt-dlp.exe. They run under wine in the test suite (ctest -L wine), not
# here.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=(-std=c++17 -Wall -Wextra -Werror -O1 -municode -Isrc/streams -Itests/common)
for file in src/streams/update_run_win.cpp tests/streams/wine_yt_dlp_update.cpp; do
  $cxx "${flags[@]}" -c "$file" -o "$out/$(basename "$file" .cpp).o"
done
$cxx -static -municode -o "$out/wine_yt_dlp_update.exe" "$out/wine_yt_dlp_update.o" \
  "$out/update_run_win.o" -lshell32
$cxx "${flags[@]}" -static tests/streams/wine_yt_dlp_stand_in.cpp \
  -o "$out/wine_yt_dlp_stand_in.exe"
echo "windows: compiled and linked src/streams/update_run_win.cpp"
