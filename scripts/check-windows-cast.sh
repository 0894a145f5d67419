#!/usr/bin/env bash
# Compiles the cast folder's Windows DNS-SD backend with mingw-w64 and links it into a tiny
# program, so that the DNSAPI declarations are checked here (the calls are looked up at run time).
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat >"$out/main.cpp" <<'CPP'
#include "windows_dns_sd_win.h"
#include <cstdio>
int main()
{
    std::unique_ptr<DnsSdBackend> backend = std::make_unique<WindowsDnsSd>();
    const bool accepted = backend->registerService("Tandemvue (check)", "_veltraneplayer._tcp", 8887);
    std::printf("accepted=%d registered=%d\n", accepted, backend->isRegistered());
    return 0;
}
CPP
$cxx -std=c++17 -Wall -Wextra -Werror -O1 -Isrc/cast -c src/cast/windows_dns_sd_win.cpp \
  -o "$out/windows_dns_sd_win.o"
$cxx -std=c++17 -Wall -Wextra -Werror -O1 -Isrc/cast -c "$out/main.cpp" -o "$out/main.o"
$cxx -static -o "$out/check-cast.exe" "$out/main.o" "$out/windows_dns_sd_win.o" -lws2_32
echo "windows: compiled and linked src/cast/windows_dns_sd_win.cpp"
