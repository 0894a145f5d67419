#!/usr/bin/env bash
# Compiles the account folder's Windows data-protection backend with mingw-w64 and links it into
# its test program. The program runs under wine in the test suite (ctest -L wine), not here.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=(-std=c++17 -Wall -Wextra -Werror -O1 -municode -Isrc/account -Itests/common)
$cxx "${flags[@]}" -c src/account/dpapi_protection_win.cpp -o "$out/dpapi_protection_win.o"
$cxx "${flags[@]}" -c tests/account/wine_data_protection.cpp -o "$out/wine_data_protection.o"
$cxx -static -municode -o "$out/wine_data_protection.exe" "$out/wine_data_protection.o" \
  "$out/dpapi_protection_win.o" -lcrypt32
echo "windows: compiled and linked src/account/dpapi_protection_win.cpp"
