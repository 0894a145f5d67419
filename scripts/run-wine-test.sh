#!/usr/bin/env bash
# Runs one Windows test program under wine64 in the prefix shared by the whole test run.
#   run-wine-test.sh PROGRAM.exe [ARGS...]   run it (makes the prefix first if there is none)
#   run-wine-test.sh --prepare               make the prefix, or make it anew when it is broken
#   run-wine-test.sh --missing REASON        report a wine test that could not be built
# TANDEMVUE_WINEPREFIX names the prefix. Without wine the test is reported as not run (exit 77);
# with CI=true that is a failure, so the wine suite can never pass by being skipped.
#
# The prefix uses wine's null display driver, so windows exist without an X server. A lock file
# beside it is held shared while a program runs and exclusively while the prefix is made, so
# parallel tests share one prefix and nobody rebuilds it under a running test.
set -uo pipefail

not_run() {
  if [ "${CI:-}" = true ]; then
    echo "wine test not run: $1" >&2
    exit 1
  fi
  echo "wine test not run: $1"
  exit 77
}

if [ "${1:-}" = --missing ]; then
  not_run "${2:-its tools are missing}"
fi

# Debian's wine64 package puts the loader in /usr/lib/wine; TANDEMVUE_WINE names another one.
wine="${TANDEMVUE_WINE-$(command -v wine64 || echo /usr/lib/wine/wine64)}"
[ -x "$wine" ] || not_run "wine64 is not installed (scripts/install-deps.sh --test installs it)"
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver="$(dirname "$(readlink -f "$wine")")/wineserver"
[ -x "$wineserver" ] || not_run "wineserver is missing beside $wine"

prefix="${TANDEMVUE_WINEPREFIX:?TANDEMVUE_WINEPREFIX names the shared prefix}"
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No Mono or Gecko installers (the tests need neither; their prompts would wait for a user), and
# no debugger on a crash: the program ends at once with a failure.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$(dirname "$prefix")"
stamp="$prefix/.tandemvue-prefix"
version=$("$wine" --version 2>/dev/null || echo unknown)

prefix_ready() {
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$prefix/system.reg" ] &&
    [ -f "$prefix/user.reg" ] && [ -d "$prefix/drive_c/windows/system32" ]
}

make_prefix() {
  echo "wine: making the prefix $prefix ($version)"
  "$wineserver" -k >/dev/null 2>&1
  rm -rf "$prefix"
  timeout 120 "$wine" wineboot -i >/dev/null 2>&1 || return 1
  timeout 30 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ||
    return 1
  # The desktop process of the first start keeps its driver: let the session end before use.
  timeout 60 "$wineserver" -w || return 1
  echo "$version" >"$stamp"
}

# A prefix that starts a program and whose registry answers is a working one.
prefix_works() {
  timeout 60 "$wine" reg query 'HKCU\Software\Wine\Drivers' /v Graphics 2>/dev/null | grep -q null
}

exec 9>"$prefix.lock"
if [ "${1:-}" = --prepare ]; then
  flock -x 9
  if prefix_ready && prefix_works; then
    echo "wine: prefix $prefix is ready"
    exit 0
  fi
  make_prefix && prefix_works && { echo "wine: prefix ready"; exit 0; }
  echo "wine: the prefix could not be made" >&2
  exit 1
fi

program="${1:?a program to run}"
shift
[ -f "$program" ] || { echo "wine: $program was not built" >&2; exit 1; }
flock -s 9
if ! prefix_ready; then
  # Run alone (ctest -R without the fixture) or the prefix went away: make it now.
  flock -u 9
  flock -x 9
  prefix_ready || make_prefix || { echo "wine: the prefix could not be made" >&2; exit 1; }
  flock -s 9
fi
# Windows paths of the program's folder, so that tests can find files beside themselves.
cd "$(dirname "$program")" || exit 1
timeout -k 5 "${TANDEMVUE_WINE_TIMEOUT:-50}" "$wine" "$program" "$@"
