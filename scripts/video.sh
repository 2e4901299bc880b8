#!/bin/bash
# Replays a headless input script with the game and makes a video of it:
# every frame (70 a second) enlarged with sharp pixels to 4:3, with the
# sound (WebM or MP4), or a GIF without sound for a README.
#
# Usage: scripts/video.sh SCRIPT OUT.webm|OUT.mp4|OUT.gif [PROGRAM]
#   The video starts at the script's `capture video` line, or at its start
#   when it has none; PROGRAM is knuffix (default), knuffix2 or pxfedit, run
#   from build/game in a folder of its own (so knuffix.cfg starts as none).
#   A script that plays no `quit` ends after KNUFFIX_LIMIT (default 600)
#   seconds of the board's time.
set -eu
usage() { echo "usage: scripts/video.sh SCRIPT OUT.webm|OUT.mp4|OUT.gif [PROGRAM]" >&2; exit 2; }
[ $# -ge 2 ] && [ $# -le 3 ] || usage
script=$(realpath "$1")
out=$2
program=${3:-knuffix}
case "$out" in *.webm | *.mp4 | *.gif) ;; *) usage ;; esac
ext=${out##*.}
root=$(cd "$(dirname "$0")/.." && pwd)
game=$root/build/game
[ -f "$script" ] || { echo "video.sh: no script $1" >&2; exit 2; }
[ -x "$game/$program" ] || { echo "video.sh: build first (cmake --build build): no $game/$program" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "video.sh: needs ffmpeg (apt-get install ffmpeg)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for d in GRAPHICS SOUNDS MOVIE; do ln -s "$game/$d" "$work/$d"; done
# The script's own `capture video` line names our file, or one is added at 0.
if grep -Eq '^[[:space:]]*[0-9.]+[[:space:]]+capture[[:space:]]+video(\.(webm|mp4|gif))?([[:space:]]|#|$)' "$script"; then
  sed -E "s/^([[:space:]]*[0-9.]+[[:space:]]+capture[[:space:]]+)video(\.(webm|mp4|gif))?([[:space:]]|#|$)/\1video.$ext\4/" \
    "$script" >"$work/script.txt"
else
  { echo "0 capture video.$ext"; cat "$script"; } >"$work/script.txt"
fi
code=0
(cd "$work" && KNUFFIX_HOST=headless KNUFFIX_INPUT=script.txt KNUFFIX_CAPTURE=cap \
   KNUFFIX_LIMIT="${KNUFFIX_LIMIT:-600}" "$game/$program" >/dev/null) || code=$?
[ -s "$work/cap/video.$ext" ] || { echo "video.sh: no video made (the program ended with $code)" >&2; exit 1; }
mv "$work/cap/video.$ext" "$out"
echo "video.sh: $out"
