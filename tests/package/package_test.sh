#!/usr/bin/env bash
# The Debian package of a build: made with CPack, unpacked with dpkg -x into
# a temporary root, and started from there headless as a player would start
# it (its launcher, a fresh home). Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/knuffix_*.deb) || fail "no package made"
# Read whole before matching: with pipefail, grep -q leaving early would make
# the writer's SIGPIPE fail the pipeline now and then.
fields=$(dpkg-deb --field "$deb" Package Version Depends)
grep -q "^Package: knuffix$" <<<"$fields" || fail "package name: $fields"
dpkg -x "$deb" "$work/root"
usr=$work/root/usr
programs=()
for program in knuffix knuffix2 pxfedit; do
  [ -x "$build/game/$program" ] && programs+=("bin/$program" "lib/knuffix/$program")
done
for file in "${programs[@]}" share/knuffix/GRAPHICS/klopf.lib \
            share/knuffix/SOUNDS/aua1.voc share/applications/knuffix.desktop \
            share/icons/hicolor/64x64/apps/knuffix.png; do
  [ -e "$usr/$file" ] || fail "missing $file"
done
grep -q "^Exec=knuffix$" "$usr/share/applications/knuffix.desktop" || fail "desktop entry"

# First start: the player's folder is made with links to the data, and
# knuffix.cfg is written there, not beside the installed programs.
mkdir -p "$work/home"
echo "1000 quit" >"$work/script"
run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" KNUFFIX_HOST=headless KNUFFIX_INPUT="$work/script" \
    KNUFFIX_LIMIT=60 "$usr/bin/knuffix" >"$work/stdout" 2>"$work/stderr"
}
run || fail "exit code $? ($(cat "$work/stderr"))"
userdir=$work/home/.local/share/knuffix
grep -q "Knuffix erfolgreich beendet." "$work/stdout" || fail "no closing text: $(cat "$work/stdout")"
[ -L "$userdir/GRAPHICS" ] && [ -e "$userdir/GRAPHICS/klopf.lib" ] || fail "no link to the data"
[ "$(stat -c %s "$userdir/knuffix.cfg")" = 9 ] || fail "knuffix.cfg not written in the player's folder"
[ ! -e "$usr/lib/knuffix/knuffix.cfg" ] || fail "knuffix.cfg beside the programs"

# Second start: the settings are read back from the player's folder.
run || fail "second start: exit code $?"
grep -q "Konfigurationsdatei nicht gefunden" "$work/stdout" && fail "settings not found on the second start"
echo "package ok: $(basename "$deb")"
