#!/usr/bin/env bash
# Compiles the Windows installer hand-off with mingw-w64 and links it into a small check program;
# runs it under wine when wine is installed (TANDEMVUE_SKIP_WINE=1 skips the run).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
flags=(-std=c++17 -Wall -Wextra -Werror -O1 -I"$root/src/update")
objects=()
for src in "$root"/src/update/*_win.cpp "$root/tests/update/windows_check_main.cpp"; do
  obj="$out/$(basename "${src%.cpp}").o"
  echo "compile $(basename "$src")"
  "$cxx" "${flags[@]}" -c "$src" -o "$obj"
  objects+=("$obj")
done
"$cxx" -static -o "$out/check-windows-update.exe" "${objects[@]}" -lshell32
echo "linked check-windows-update.exe"
# Debian's wine64 package puts its loader outside PATH.
wine="$(command -v wine || command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null || true)"
if [ "${TANDEMVUE_SKIP_WINE:-0}" != 1 ] && [ -n "$wine" ]; then
  export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$out/wine}"
  status=0
  timeout 120 "$wine" "$out/check-windows-update.exe" || status=$?
  # Let this prefix's wineserver end before its folder goes.
  server="$(dirname "$wine")/wineserver"
  if [ -x "$server" ]; then "$server" -w || true; fi
  exit $status
else
  echo "wine not run"
fi
