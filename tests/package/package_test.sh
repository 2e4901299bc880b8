#!/usr/bin/env bash
# The Debian package of a build: made with CPack, checked by lintian, unpacked
# with dpkg -x into a temporary root, and started from there headless as a
# player would start it (its launchers, a fresh home). Then `cmake --install`
# of the same build. Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/knuffix_*.deb) || fail "no package made"
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
# Read whole before matching: with pipefail, grep -q leaving early would make
# the writer's SIGPIPE fail the pipeline now and then.
fields=$(dpkg-deb --field "$deb" Package Version Depends)
grep -q "^Package: knuffix$" <<<"$fields" || fail "package name: $fields"
grep -q "^Depends: .*libsdl2" <<<"$fields" || fail "dependencies not found by dpkg-shlibdeps: $fields"
dpkg -x "$deb" "$work/root"
usr=$work/root/usr
programs=()
for program in knuffix knuffix2 pxfedit pxfconv; do
  [ -x "$build/game/$program" ] && programs+=("games/$program" "lib/knuffix/$program")
done
for file in "${programs[@]}" share/knuffix/GRAPHICS/klopf.lib \
            share/knuffix/SOUNDS/aua1.voc share/applications/knuffix.desktop \
            share/icons/hicolor/64x64/apps/knuffix.png share/man/man6/knuffix.6.gz \
            share/man/man1/pxfconv.1.gz share/doc/knuffix/copyright; do
  [ -e "$usr/$file" ] || fail "missing $file"
done
grep -q "^Exec=knuffix$" "$usr/share/applications/knuffix.desktop" || fail "desktop entry"
# Debian's hardening, beyond what lintian warns of: relocations bound at
# start, the stack protector and fortified calls in every program.
for program in "$usr"/lib/knuffix/*; do
  readelf -d "$program" | grep -q "BIND_NOW" || fail "$program: not linked with -z now"
  symbols=$(nm -D "$program")
  grep -q "__stack_chk_fail" <<<"$symbols" || fail "$program: no stack protector"
  grep -q "_chk@" <<<"$symbols" || fail "$program: no fortified calls"
done

mkdir -p "$work/home"
echo "1000 quit" >"$work/script"
userdir=$work/home/.local/share/knuffix
run() {  # run LAUNCHER: a start of the game, as the player makes it
  env -i PATH=/usr/bin:/bin HOME="$work/home" KNUFFIX_HOST=headless KNUFFIX_INPUT="$work/script" \
    KNUFFIX_LIMIT=60 "$1" >"$work/stdout" 2>"$work/stderr"
}

# An earlier installation linked whole folders: such a link becomes a folder.
mkdir -p "$userdir"
ln -s "$usr/share/knuffix/GRAPHICS" "$userdir/GRAPHICS"
# The launcher started through a link of another name still starts the game.
ln -s "$usr/games/knuffix" "$work/rattenspiel"
run "$work/rattenspiel" || fail "exit code $? ($(cat "$work/stderr"))"
grep -q "Knuffix erfolgreich beendet." "$work/stdout" || fail "no closing text: $(cat "$work/stdout")"
for part in SOUNDS GRAPHICS MOVIE; do
  [ -d "$userdir/$part" ] && [ ! -L "$userdir/$part" ] || fail "$part is no folder of the player's"
done
[ -L "$userdir/GRAPHICS/klopf.lib" ] && [ -L "$userdir/SOUNDS/aua1.voc" ] || fail "no link per data file"
[ "$(stat -c %s "$userdir/knuffix.cfg")" = 9 ] || fail "knuffix.cfg not written in the player's folder"
[ ! -e "$usr/lib/knuffix/knuffix.cfg" ] || fail "knuffix.cfg beside the programs"

# Second start: the settings are read back from the player's folder.
run "$usr/games/knuffix" || fail "second start: exit code $?"
grep -q "Konfigurationsdatei nicht gefunden" "$work/stdout" && fail "settings not found on the second start"

# A file of the player's own in place of a link is what the game loads (a
# damaged one, so the game says which it read); the installed one stays.
installed=$(md5sum <"$usr/share/knuffix/GRAPHICS/klopf.lib")
rm "$userdir/GRAPHICS/klopf.lib"
printf 'kaputt' >"$userdir/GRAPHICS/klopf.lib"
other=$usr/games/knuffix2  # the second build's launcher, where there is one
[ -x "$other" ] || other=$usr/games/knuffix
run "$other" || fail "own file: exit code $?"
grep -q 'Fehler beim Laden von GRAPHICS\\klopf.lib!' "$work/stdout" || fail "own file not read: $(cat "$work/stdout")"
[ "$(md5sum <"$usr/share/knuffix/GRAPHICS/klopf.lib")" = "$installed" ] || fail "installed file changed"
[ "$(cat "$userdir/GRAPHICS/klopf.lib")" = kaputt ] || fail "the player's file was replaced"
# Back to the original: the own file removed, the next start links it again.
rm "$userdir/GRAPHICS/klopf.lib"
run "$usr/games/knuffix" || fail "after removing the own file: exit code $?"
grep -q "Knuffix erfolgreich beendet." "$work/stdout" || fail "not back to the original: $(cat "$work/stdout")"

# The converter works in the folder it is started in.
if [ -x "$build/game/pxfconv" ]; then
  (cd "$work" && "$usr/games/pxfconv" topng "$usr/share/knuffix/GRAPHICS/sense.pxf" sense.png) ||
    fail "pxfconv from the package"
  [ -s "$work/sense.png" ] || fail "pxfconv wrote nothing where it was started"
fi

# cmake --install: the same programs, launchers and manual pages, under bin/.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/knuffix lib/knuffix/knuffix share/man/man6/knuffix.6.gz share/man/man1/pxfconv.1.gz \
            share/doc/knuffix/copyright; do
  [ -e "$work/prefix/$file" ] || fail "cmake --install: missing $file"
done
echo "package ok: $(basename "$deb")"
