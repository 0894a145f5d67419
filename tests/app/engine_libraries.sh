#!/usr/bin/env bash
# The program loads one engine: each of libmpv, libav*, libsw* and libplacebo it needs resolves,
# in one version only, and with the bundled engine inside that engine's folder (never Debian's
# FFmpeg beside the bundled libmpv, nor the other way round).
#   engine_libraries.sh PROGRAM [ENGINE-LIBRARY-FOLDER]
set -euo pipefail
program=$1
engine_libdir=${2:-}
listing=$(LD_LIBRARY_PATH='' ldd "$program")
engine=$(grep -E '^[[:space:]]*lib(mpv|av(codec|format|util|filter|device)|sw(scale|resample)|placebo)\.so' \
  <<<"$listing" || true)
fail() {
  echo "engine_libraries: $*" >&2
  echo "$engine" >&2
  exit 1
}
[ -n "$engine" ] || fail "$program links no engine library"
grep -q 'libmpv\.so' <<<"$engine" || fail "libmpv is not among them"
! grep -q 'not found' <<<"$engine" || fail "a library is not found"
twice=$(awk '{print $1}' <<<"$engine" | sed 's/\.so.*//' | sort | uniq -d)
[ -z "$twice" ] || fail "two versions of $twice"
[ -z "$engine_libdir" ] || engine_libdir=$(realpath "$engine_libdir")
while read -r _ _ path _; do
  path=$(realpath "$path")
  if [ -n "$engine_libdir" ]; then
    [[ "$path" == "$engine_libdir"/* ]] || fail "$path is not the bundled engine's ($engine_libdir)"
  else
    [[ "$path" != */tandemvue-engine/* ]] || fail "$path is the bundled engine's, not the system's"
  fi
done <<<"$engine"
echo "engine_libraries: $(wc -l <<<"$engine") engine libraries, all from ${engine_libdir:-the system}"
