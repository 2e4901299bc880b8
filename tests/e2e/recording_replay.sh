#!/bin/bash
# A game played in the window as a player would (xdotool on a virtual X
# server of its own: the intro cut short, a slider in the menu, blows with
# the hammer, the scythe, a pause, Esc back to the menu), recorded with
# KNUFFIX_RECORD and screenshots taken with F12 on the way; then the
# recording played headless: the captures under the screenshots' names
# must show the same pictures, and the run the same text and knuffix.cfg.
# Then the installer in the terminal host through tmux, recorded and
# played again headless into a second drive: the same files installed.
#
# Usage: recording_replay.sh GAME_TREE DIST_DIR    (about 40 s)
set -eu
game=$(realpath "$1")
dist=$(realpath "$2")
for tool in Xvfb xdotool tmux convert; do
  command -v "$tool" >/dev/null || { echo "recording_replay: needs $tool"; exit 77; }
done
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  tmux -L "knuffix-rec-$$" kill-server 2>/dev/null || true
  [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

player_folder() {
  mkdir -p "$1"
  for d in GRAPHICS SOUNDS MOVIE; do ln -s "$game/$d" "$1/$d"; done
}

# --- the game in the window -------------------------------------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "no virtual X server"
export DISPLAY=":$(cat "$work/display")"

player_folder "$work/live"
(cd "$work/live" && KNUFFIX_HOST=sdl SDL_AUDIODRIVER=dummy KNUFFIX_RECORD="$work/rec.txt" \
   timeout 120 "$game/knuffix" >"$work/live.out" 2>"$work/live.err"; echo $? >"$work/live.rc") &
player=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Knuffix' | head -n1)
[ -n "$win" ] || fail "no window"
xdotool windowfocus --sync "$win" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$win")"   # WIDTH HEIGHT
# A point of the 320 x 200 picture in the window, where the 4:3 picture
# fills the largest area that fits, centred.
at() {
  local w=$WIDTH h=$((WIDTH * 3 / 4))
  if [ "$h" -gt "$HEIGHT" ]; then h=$HEIGHT; w=$((HEIGHT * 4 / 3)); fi
  xdotool mousemove --window "$win" $(( (WIDTH - w) / 2 + ($1 * 2 + 1) * w / 640 )) \
    $(( (HEIGHT - h) / 2 + ($2 * 2 + 1) * h / 400 ))
}
shot() { xdotool key F12; sleep 0.3; }
click() { xdotool mousedown "$1"; sleep 0.08; xdotool mouseup "$1"; sleep 0.2; }

font_height=$(od -An -tu1 -j6 -N1 "$game/GRAPHICS/font1.fnt" | tr -d ' ')
row() { local p=$((font_height + 2)); echo $(( (200 - 6 * (p + 7)) / 2 + $1 * (p + 7) + (p + 6) / 2 )); }

sleep 1.5; xdotool key Escape            # the intro cut short
sleep 2.5; at 160 "$(row 2)"; sleep 0.3; shot
click 1                                   # ANZAHL RATTEN's slider
at 60 "$(row 2)"; sleep 0.2; at 250 "$(row 2)"; sleep 0.3; shot
click 1                                   # taken
sleep 0.5; at 160 "$(row 0)"; sleep 0.3; click 1   # START
sleep 1.5
for hole in "100 120" "160 120" "220 150" "160 160" "100 90"; do
  at $hole; sleep 0.15; click 1; sleep 0.3
done
shot
click 3                                   # the scythe-man, if a charge was earned
sleep 0.8; shot
xdotool key space; sleep 0.8; shot        # the pause
xdotool key space; sleep 1.0
at 200 140; click 1; sleep 0.5
xdotool key Escape; sleep 2.0; shot       # back in the menu
xdotool key Escape                        # the end
wait "$player" || true
[ "$(cat "$work/live.rc")" = 0 ] || fail "the game ended with $(cat "$work/live.rc"): $(cat "$work/live.err")"
[ -s "$work/live/knuffix.cfg" ] || fail "no knuffix.cfg"

grep -q '^[0-9.]* press right$' "$work/rec.txt" || fail "no right click recorded"
grep -q '^[0-9.]* key space$' "$work/rec.txt" || fail "no pause recorded"
grep -q '^# knuffix.cfg none$' "$work/rec.txt" || fail "the start's knuffix.cfg not noted"
mapfile -t shots < <(sed -n 's/^[0-9.]* capture \(.*\)$/\1/p' "$work/rec.txt")
[ "${#shots[@]}" -eq 6 ] || fail "${#shots[@]} screenshots recorded, not 6"

# --- played again headless ---------------------------------------------
player_folder "$work/replay"
(cd "$work/replay" && KNUFFIX_HOST=headless KNUFFIX_INPUT="$work/rec.txt" KNUFFIX_CAPTURE="$work/cap" \
   timeout 120 "$game/knuffix" >"$work/replay.out" 2>"$work/replay.err") || fail "the replay failed: $(cat "$work/replay.err")"
[ ! -s "$work/replay.err" ] || fail "the replay complained: $(cat "$work/replay.err")"
cmp -s "$work/live.out" "$work/replay.out" || fail "the replay's text differs: $(diff "$work/live.out" "$work/replay.out" | head)"
cmp -s "$work/live/knuffix.cfg" "$work/replay/knuffix.cfg" || fail "knuffix.cfg differs"
distinct=$(for s in "${shots[@]}"; do convert "$work/live/screenshots/$s.png" rgb:- | md5sum; done | sort -u | wc -l)
[ "$distinct" -ge 5 ] || fail "only $distinct different screenshots"
for s in "${shots[@]}"; do
  [ -f "$work/live/screenshots/$s-1280x960.png" ] || fail "no enlarged screenshot $s"
  a=$(convert "$work/live/screenshots/$s.png" rgb:- | md5sum)
  b=$(convert "$work/cap/$s.png" rgb:- | md5sum)
  [ "$a" = "$b" ] || fail "screenshot $s differs from the replay's capture"
done
echo "game: ${#shots[@]} screenshots replayed alike"

# --- the installer in the terminal ---------------------------------------
mkdir "$work/c1" "$work/c2"
tm() { tmux -L "knuffix-rec-$$" "$@"; }
tm new-session -d -x 80 -y 25 "cd '$dist' && KNUFFIX_HOST=terminal KNUFFIX_DRIVES='C=$work/c1' \
  KNUFFIX_RECORD='$work/install.txt' ./install >'$work/install.tty'; echo \$? >'$work/install.rc'; sleep 30"
sleep 1.5
for _ in 1 2 3 4 5; do tm send-keys Enter; sleep 1.5; done
for _ in $(seq 100); do [ -s "$work/install.rc" ] && break; sleep 0.2; done
[ "$(cat "$work/install.rc" 2>/dev/null)" = 0 ] || fail "install in the terminal ended with $(cat "$work/install.rc" 2>/dev/null)"
[ "$(grep -c '^[0-9.]* key enter$' "$work/install.txt")" -eq 5 ] || fail "not the five keys recorded"
(cd "$dist" && KNUFFIX_HOST=headless KNUFFIX_DRIVES="C=$work/c2" KNUFFIX_INPUT="$work/install.txt" \
   timeout 60 ./install >"$work/install.out" 2>&1) || fail "the installer's replay failed"
listing() { (cd "$1" && find . -type f -exec md5sum {} + | sort -k2); }
[ -n "$(listing "$work/c1")" ] || fail "nothing installed"
[ "$(listing "$work/c1")" = "$(listing "$work/c2")" ] || fail "the replay installed other files"
echo "install: the replay installed the same $(listing "$work/c1" | wc -l) files"
