#!/usr/bin/env bash
# The window pair across runs at different scales, as a user meets it: the real program under a
# real window manager (openbox) on a 1600x1000 screen. A run at 200 % moves the video window and
# quits; the next run at 100 % must show the pair at the same place on the screen, the control
# window docked 8 px below the video window. Then a run that quits maximised, a place left at
# 100 % where the controls at 200 % do not fit below the picture, and nonsense in the settings:
# each next start shows the pair docked, as wide as the picture and fully on the screen.
# Usage: pair_scale_runs.sh PROGRAM   (run on an X server of its own: scripts/with-xvfb.sh)
set -u
program="$1"
work=$(mktemp -d)
openbox_pid=""
player_pid=""
finish() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
export TANDEMVUE_CAST_PORT=0
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings="$XDG_CONFIG_HOME/Veltrane Tech/Tandemvue.conf"

fail() {
  echo "FAIL: $*" >&2
  [ -f "$settings" ] && sed 's/^/  settings: /' "$settings" >&2
  exit 1
}

# Waits until the command succeeds, for a minute at most (a loaded machine is slow).
wait_until() {
  local end=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
wait_until wm_ready || fail "openbox did not take the screen within a minute"

# "X Y W H" of a window's client area, in device pixels.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                           /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# Starts the player at a scale and waits for its two windows: $video and $control.
start() {
  QT_SCALE_FACTOR="$1" "$program" >"$work/player.log" 2>&1 &
  player_pid=$!
  video="" control=""
  local end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    sleep 0.2
    local windows
    windows=$(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null) || continue
    [ "$(echo "$windows" | wc -w)" -ge 2 ] || continue
    # The video window has the window manager's frame; the control window has none.
    video="" control=""
    for w in $windows; do
      if xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "= 0, 0, 0, 0"; then
        control=$w
      else
        video=$w
      fi
    done
    [ -n "$video" ] && [ -n "$control" ] && break
  done
  [ -n "$video" ] && [ -n "$control" ] || fail "the two windows did not appear at scale $1"
  # The placement runs 10 ms after the control window exists, then the window manager answers.
  settle
}

# Waits until neither window has moved or changed its size for a second (five looks in a row):
# the placement and the window manager's answers are over.
settle() {
  local last="" now same=0 end=$((SECONDS + 60))
  while [ "$same" -lt 5 ]; do
    [ "$SECONDS" -lt "$end" ] || fail "the pair kept moving for a minute"
    sleep 0.2
    now="$(geometry "$video") $(geometry "$control")"
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0 last=$now; fi
  done
}

# True once the video window's client area is no longer "$1" ("X Y W H").
video_changed_from() { [ "$(geometry "$video")" != "$1" ]; }
video_wider_than() { [ "$(geometry "$video" | awk '{print $3}')" -gt "$1" ]; }
video_size_is() { [ "$(geometry "$video" | awk '{print $3, $4}')" = "$1 $2" ]; }

# Alt+F4 on the video window. On a loaded machine the key can reach the server before the window
# manager has made the window active, and then it is lost: a second try, after 10 s.
quit() {
  for _ in 1 2; do
    xdotool windowactivate --sync "$video"
    xdotool key alt+F4
    for _ in $(seq 100); do
      kill -0 "$player_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$player_pid" 2>/dev/null || break
  done
  kill -0 "$player_pid" 2>/dev/null && fail "the player did not quit"
  wait "$player_pid" 2>/dev/null
  player_pid=""
}

# The pair docked: same left edge, the control window 8 logical px below, on the screen; given
# a few seconds on a loaded machine.
check_docked() {
  local why end=$((SECONDS + 30))
  while :; do
    why=$(docked "$1") && { echo "$why"; return 0; }
    [ "$SECONDS" -lt "$end" ] || break
    sleep 0.2
  done
  fail "$why"
}

docked() {
  local scale="$1"
  read -r vx vy vw vh <<<"$(geometry "$video")"
  read -r cx cy cw ch <<<"$(geometry "$control")"
  local where="scale $scale: video $vx,$vy ${vw}x$vh control $cx,$cy ${cw}x$ch"
  local gap
  gap=$(awk -v s="$scale" 'BEGIN {printf "%d", 8 * s + 0.5}')
  [ "$cx" -eq "$vx" ] || { echo "$where: control x $cx, video x $vx"; return 1; }
  [ "$cw" -eq "$vw" ] || { echo "$where: the control window is not as wide as the video"; return 1; }
  [ $((cy - vy - vh)) -eq "$gap" ] ||
    { echo "$where: control $((cy - vy - vh)) px below the video, not $gap"; return 1; }
  [ "$cx" -ge 0 ] && [ "$cy" -ge 0 ] && [ $((cx + cw)) -le 1600 ] && [ $((cy + ch)) -le 1000 ] ||
    { echo "$where: control window off the screen"; return 1; }
  [ "$vx" -ge 0 ] && [ "$vy" -ge 0 ] && [ $((vx + vw)) -le 1600 ] && [ $((vy + vh)) -le 1000 ] ||
    { echo "$where: video window off the screen"; return 1; }
  echo "$where"
}

# 1. At 200 %: the pair docked; the video window moved by the window manager, the control
#    window following. (The first picture at 200 % is 640x360 logical pixels at most, shrunk
#    to fit: most of this screen's height; it is moved where the controls still fit below.)
start 2
check_docked 2
before=$(geometry "$video")
xdotool windowmove "$video" 160 40
wait_until video_changed_from "$before" || fail "the window manager did not move the video window"
settle
check_docked 2
read -r x200 y200 w200 h200 <<<"$(geometry "$video")"
quit

# 2. At 100 %: the same place in device pixels, docked.
start 1
check_docked 1
read -r x100 y100 w100 h100 <<<"$(geometry "$video")"
[ "$x100 $y100 $w100 $h100" = "$x200 $y200 $w200 $h200" ] ||
  fail "the video window moved between the runs: $x200,$y200 ${w200}x$h200 -> $x100,$y100 ${w100}x$h100"

# 3. Quit maximised: the next start shows the pair at its normal place, docked.
xdotool windowsize "$video" 640 360
wait_until video_size_is 640 360 || fail "the video window is not 640x360: $(geometry "$video")"
settle
read -r nx ny nw nh <<<"$(geometry "$video")"
# A double click on the title bar maximises (openbox's default).
xdotool mousemove $((nx + nw / 2)) $((ny - 8)) click --repeat 2 --delay 80 1
wait_until video_wider_than 1500
settle
read -r mx my mw mh <<<"$(geometry "$video")"
[ "$mw" -gt 1500 ] || fail "the video window did not maximise: ${mw}x$mh"
quit
start 1
check_docked 1
read -r rx ry rw rh <<<"$(geometry "$video")"
[ "$rx $ry $rw $rh" = "$nx $ny $nw $nh" ] || fail "after maximised: $rx,$ry ${rw}x$rh, not $nx,$ny ${nw}x$nh"
quit

# 4. A place low on the screen at 100 %, then a start at 200 %: there the control window is
#    twice as tall and would not fit below the picture, and wider than the picture. The place is
#    converted (at least the same picture on the screen, as wide as the controls, moved up) so
#    that the pair docks, never with the controls over the picture.
start 1
xdotool windowsize "$video" 800 500
wait_until video_size_is 800 500 || fail "the video window is not 800x500: $(geometry "$video")"
before=$(geometry "$video")
xdotool windowmove "$video" 300 300
wait_until video_changed_from "$before" || fail "the window manager did not move the video window"
settle
check_docked 1
read -r dx dy dw dh <<<"$(geometry "$video")"
quit
start 2
check_docked 2
read -r sx sy sw sh <<<"$(geometry "$video")"
[ "$sw" -ge "$dw" ] && [ "$sh" -ge "$dh" ] ||
  fail "at 200 % the picture is ${sw}x$sh, smaller than ${dw}x$dh at 100 %"
[ "$sy" -lt "$dy" ] || fail "at 200 % the picture was not moved up to make room: $sy, $dy"
quit

# 5. Nonsense stored: the default place, docked and on the screen.
for stored in '@Rect(-90000 50000 640 360)' '@Rect(100 100 -5 99999)' 'garbage'; do
  sed -i "s/^pair\\\\video=.*/pair\\\\video=$stored/" "$settings"
  grep -q "pair\\\\video=$stored" "$settings" || fail "could not write the setting"
  start 1
  check_docked 1
  quit
done
echo "PASS"
