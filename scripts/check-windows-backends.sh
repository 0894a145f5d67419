#!/usr/bin/env bash
# Compiles every Windows backend with mingw-w64 so that Windows code cannot rot unseen. The
# backends are plain C++17 without Qt; a backend that needs Qt is compiled with the Windows build
# itself and skipped here. Folder scripts (check-windows-<folder>.sh) may also link test programs.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=x86_64-w64-mingw32-g++-posix
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
while IFS= read -r file; do
  if grep -q '^#include <Q' "$file"; then
    echo "windows: skipped (uses Qt) $file"
    continue
  fi
  if $cxx -std=c++17 -Wall -Wextra -O1 -municode -I"$(dirname "$file")" -c "$file" \
      -o "$out/$(basename "$file").o"; then
    echo "windows: compiled $file"
  else
    echo "windows: FAILED $file" >&2
    status=1
  fi
done < <(find src -name '*_win.cpp' | sort)
# The executable's resources: its icon (resources/windows/render-icon.sh) and manifest.
if x86_64-w64-mingw32-windres -O coff -i resources/windows/tandemvue.rc -o "$out/tandemvue.res.o"; then
  echo "windows: compiled resources/windows/tandemvue.rc"
else
  echo "windows: FAILED resources/windows/tandemvue.rc" >&2
  status=1
fi
for script in scripts/check-windows-*.sh; do
  [ "$script" = "scripts/check-windows-backends.sh" ] && continue
  bash "$script" || status=1
done
exit $status
