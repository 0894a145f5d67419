#!/usr/bin/env bash
# Installs the udev rule that lets the desktop user open the 3D Dongle. As root it copies the
# rule into /etc/udev/rules.d (or $UDEV_RULES_DIR) and asks a running udev to reload; elsewhere
# it says what it would do. Without udev running (containers, CI) the copy is all that happens.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rule="$root/resources/udev/70-tandemvue-dongle.rules"
target_dir="${UDEV_RULES_DIR:-/etc/udev/rules.d}"

if [ "$(id -u)" -ne 0 ]; then
  echo "install-udev-rule: run as root to install $rule into $target_dir" >&2
  exit 1
fi
install -D -m 0644 "$rule" "$target_dir/$(basename "$rule")"
echo "installed $target_dir/$(basename "$rule")"
if command -v udevadm >/dev/null 2>&1 && udevadm control --ping >/dev/null 2>&1; then
  udevadm control --reload-rules
  udevadm trigger --subsystem-match=usb --attr-match=idVendor=2611 || true
  echo "udev rules reloaded"
else
  echo "udev is not running; the rule applies from the next boot or udev start"
fi
