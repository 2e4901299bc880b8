#!/usr/bin/env bash
# docs/modding.md, run: every `sh` block of the page, in order, in one shell,
# against a game installed by `cmake --install` into a temporary prefix and
# a fresh home, as a player would type them. Then what the steps promise is
# checked: the game loads the changed data from the player's folder, the
# installed data is untouched, and going back restores the links.
# Usage: modding_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(readlink -f "$1")
page=$(readlink -f "$2")/docs/modding.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$work/prefix/share/knuffix
mkdir -p "$work/home"
echo "1000 quit" >"$work/quit"
sums() { (cd "$installed" && find . -type f -exec md5sum {} + | sort); }
before=$(sums)

# The page's commands, cut at "Back to the original data" so the changed
# state can be looked at before they undo it.
awk '/^## Back to the original data/ { part = 2 } /^```sh$/ { on = 1; next } /^```$/ { on = 0 }
     on { print > (part == 2 ? "'"$work"'/back.sh" : "'"$work"'/steps.sh") }' "$page"
[ -s "$work/steps.sh" ] && [ -s "$work/back.sh" ] || fail "no sh blocks found in $page"
player() {  # player SCRIPT: the commands in a player's shell
  (cd "$work/home" && env -i PATH="$work/prefix/bin:/usr/bin:/bin" HOME="$work/home" KNUFFIX_HOST=headless \
     KNUFFIX_INPUT="$work/quit" KNUFFIX_LIMIT=60 bash -euo pipefail "$1") >"$work/log" 2>&1 ||
    fail "$(basename "$1") stopped: $(tail -5 "$work/log")"
}
player "$work/steps.sh"
grep -q "Fehler beim" "$work/log" && fail "the game refused the changed data: $(grep "Fehler beim" "$work/log")"
[ "$(grep -c "Knuffix erfolgreich beendet." "$work/log")" = 2 ] || fail "the game did not start and end twice"

userdir=$work/home/.local/share/knuffix
PATH=$work/prefix/bin:$PATH
for file in GRAPHICS/ratte.lib GRAPHICS/klopf.lib GRAPHICS/option.lib GRAPHICS/ratte.dat SOUNDS/bok.voc; do
  [ -f "$userdir/$file" ] && [ ! -L "$userdir/$file" ] || fail "$file is not the player's own"
  cmp -s "$userdir/$file" "$installed/$file" && fail "$file is unchanged"
done
[ -L "$userdir/GRAPHICS/ratte2.lib" ] || fail "an untouched file is no link any more"
[ "$(sums)" = "$before" ] || fail "the installed data changed"

# Only picture 5 of the rat changed; the field's last frame is the new one;
# the menu has 30 new pictures; the rat positions moved down by 2.
pxfconv unpack "$installed/GRAPHICS/ratte.lib" "$work/old" >/dev/null
pxfconv unpack "$userdir/GRAPHICS/ratte.lib" "$work/new" >/dev/null
changed=$(cd "$work/old" && for f in *.png; do cmp -s "$f" "../new/$f" || echo "$f"; done)
[ "$changed" = ratte5.png ] || fail "changed rat pictures: $changed"
cmp -s "$work/old/inhalt.txt" "$work/new/inhalt.txt" || fail "the rat pictures' names or order changed"
pxfconv unpack "$userdir/GRAPHICS/klopf.lib" "$work/field" >/dev/null
[ "$(grep -v '^#' "$work/field/inhalt.txt" | tr '\n' ' ')" = "klopf0.png klopf1.png klopf2.png vogel.png " ] ||
  fail "field frames: $(cat "$work/field/inhalt.txt")"
pxfconv unpack "$userdir/GRAPHICS/option.lib" "$work/tile" >/dev/null
[ "$(grep -c '^k[0-9]*\.png$' "$work/tile/inhalt.txt")" = 30 ] || fail "menu pictures: $(cat "$work/tile/inhalt.txt")"
head -c 20 "$userdir/SOUNDS/bok.voc" | grep -q "Creative Voice File" || fail "bok.voc is no VOC file"
pxfconv dat2txt "$installed/GRAPHICS/ratte.dat" "$work/old.txt"
pxfconv dat2txt "$userdir/GRAPHICS/ratte.dat" "$work/new.txt"
awk 'NR == FNR && /^ *[0-9]/ { y[$1] = $3; next } /^ *[0-9]/ && $3 != y[$1] + 2 { bad = 1 } END { exit bad }' \
  "$work/old.txt" "$work/new.txt" || fail "the positions did not move down by 2"

# Back to the original: every data file a link again, the settings kept.
{ echo 'cd ~/.local/share/knuffix'; cat "$work/back.sh"; } >"$work/back-here.sh"
player "$work/back-here.sh"
for file in GRAPHICS/ratte.lib GRAPHICS/klopf.lib SOUNDS/bok.voc; do
  [ -L "$userdir/$file" ] || fail "$file is not linked again"
done
[ -f "$userdir/knuffix.cfg" ] || fail "knuffix.cfg went"
[ "$(sums)" = "$before" ] || fail "the installed data changed"
echo "modding ok"
