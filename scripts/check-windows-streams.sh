#!/usr/bin/env bash
# Compiles the streams folder's Windows update backend with mingw-w64 and links it into a tiny
# program, so that the shell elevation and process-wait calls are checked here.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat >"$out/main.cpp" <<'CPP'
#include "update_run.h"
#include "yt_dlp_names.h"
#include <cstdio>
int main()
{
    std::unique_ptr<UpdateRun> run = makeUpdateRun();
    const UpdateRun::Start started = run->start("C:\\nonexistent\\yt-dlp.exe", "C:\\nonexistent");
    std::printf("%s: outcome=%d %s elevated=%d\n", ytDlpNames().fileName,
                static_cast<int>(started.outcome), run->describeError(started.error).c_str(),
                run->elevated());
    return 0;
}
CPP
for file in update_run_win yt_dlp_names_win; do
  $cxx -std=c++17 -Wall -Wextra -Werror -O1 -municode -Isrc/streams -c src/streams/$file.cpp \
    -o "$out/$file.o"
done
$cxx -std=c++17 -Wall -Wextra -Werror -O1 -Isrc/streams -c "$out/main.cpp" -o "$out/main.o"
$cxx -static -o "$out/check-streams.exe" "$out/main.o" "$out/update_run_win.o" \
  "$out/yt_dlp_names_win.o" -lshell32
echo "windows: compiled and linked src/streams/update_run_win.cpp"
