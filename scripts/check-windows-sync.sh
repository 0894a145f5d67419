#!/usr/bin/env bash
# Compiles every Windows backend of src/sync with mingw-w64 and links them into the dongle test
# program, so that the SetupAPI, WinUSB and HID calls and their declarations are checked here.
# The suite runs that program under wine (ctest -L wine).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
flags=(-std=c++17 -Wall -Wextra -Werror -O1 -municode -I"$root/src/sync" -I"$root/tests/common")
objects=()
for src in "$root"/src/sync/*_win.cpp "$root/src/sync/dongle_path.cpp" \
           "$root/src/sync/sync_packet.cpp" "$root/tests/sync/wine_dongle_backend.cpp"; do
  obj="$out/$(basename "${src%.cpp}").o"
  echo "compile $(basename "$src")"
  "$cxx" "${flags[@]}" -c "$src" -o "$obj"
  objects+=("$obj")
done
"$cxx" -static -municode -o "$out/check-windows-sync.exe" "${objects[@]}" \
  -lsetupapi -lwinusb -lhid -lgdi32 -luser32
echo "linked check-windows-sync.exe"
