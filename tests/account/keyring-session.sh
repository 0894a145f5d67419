#!/bin/sh
# Runs a command with a session bus and an unlocked gnome-keyring of its own, in a home of its
# own, so that the user's real keyring and settings are never touched.
set -u
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/config" "$home/cache" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
dbus-run-session -- sh -c \
  'echo "${TV_KEYRING_PASSWORD:-tandemvue-test}" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 3; "$@"' \
  sh "$@"
