#!/usr/bin/env bash
# Compiles the account folder's Windows data-protection backend with mingw-w64 and links it into
# a tiny program that seals and opens a state; with wine present it also runs it there.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat >"$out/main.cpp" <<'CPP'
#include "dpapi_protection_win.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
int main()
{
    const char text[] = "{\"profile\":{},\"profile_saved_at\":0,\"token\":\"check\"}";
    const std::vector<unsigned char> plain(text, text + std::strlen(text));
    std::vector<unsigned char> blob, back, none;
    const bool sealed = dpapiProtect(plain, blob);
    const bool opened = sealed && dpapiUnprotect(blob, back);
    // Not a blob at all (wine's data protection does not authenticate every byte of a real one,
    // so a flipped bit is no test there).
    const std::vector<unsigned char> junk(64, 0x5a);
    const bool junkOpened = dpapiUnprotect(junk, none);
    const bool plainVisible =
        blob.size() >= 5 && std::search(blob.begin(), blob.end(), plain.end() - 7, plain.end() - 2) != blob.end();
    std::printf("sealed=%d opened=%d same=%d junk_opened=%d plain_visible=%d\n", sealed, opened,
                back == plain, junkOpened, plainVisible);
    return sealed && opened && back == plain && !junkOpened && !plainVisible ? 0 : 1;
}
CPP
$cxx -std=c++17 -Wall -Wextra -Werror -O1 -Isrc/account -c src/account/dpapi_protection_win.cpp \
  -o "$out/dpapi_protection_win.o"
$cxx -std=c++17 -Wall -Wextra -Werror -O1 -Isrc/account -c "$out/main.cpp" \
  -o "$out/main.o"
$cxx -static -o "$out/check-account.exe" "$out/main.o" "$out/dpapi_protection_win.o" -lcrypt32
echo "windows: compiled and linked src/account/dpapi_protection_win.cpp"
wine=$(command -v wine64 || command -v wine || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } || true)
if [ -n "$wine" ]; then
  export WINEPREFIX="$out/wine" WINEDEBUG=-all
  status=0
  timeout 180 "$wine" "$out/check-account.exe" || status=$?
  # Let the prefix's server finish before the folder goes.
  for server in wineserver64 wineserver; do
    if [ -x "$(dirname "$wine")/$server" ]; then "$(dirname "$wine")/$server" -w || true; break; fi
  done
  if [ $status -eq 0 ]; then
    echo "windows: data protection sealed and opened a state under wine"
  else
    echo "windows: data protection check FAILED under wine" >&2
    exit 1
  fi
fi
