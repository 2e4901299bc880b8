#!/bin/sh
# Starts Knuffix in the player's own folder, so that knuffix.cfg belongs to
# the player: $XDG_DATA_HOME/knuffix (~/.local/share/knuffix), made on the
# first start with links to the installed data.
set -eu
here=$(dirname "$(readlink -f "$0")")
program=$(basename "$0")
libdir=$here/../lib/knuffix
datadir=$here/../share/knuffix
if [ -z "${XDG_DATA_HOME:-}" ]; then
  [ -n "${HOME:-}" ] || { echo "knuffix: HOME is not set" >&2; exit 2; }
  XDG_DATA_HOME=$HOME/.local/share
fi
userdir=$XDG_DATA_HOME/knuffix
mkdir -p "$userdir"
for part in SOUNDS GRAPHICS MOVIE; do
  # A link of an earlier installation is renewed; a folder of the player's own is kept.
  if [ -L "$userdir/$part" ] || [ ! -e "$userdir/$part" ]; then
    ln -sfn "$(readlink -f "$datadir/$part")" "$userdir/$part"
  fi
done
cd "$userdir"
exec "$libdir/$program" "$@"
