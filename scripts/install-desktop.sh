#!/bin/sh
# Registers the staged Nocturo with the desktop for the current user: its desktop entry
# (started from the staged program), its document types and its icon. Run it again after
# moving the build; it changes nothing outside the user's XDG data folder.
#
#     scripts/install-desktop.sh [stage folder, default build/stage]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
stage=$(cd "${1:-$root/build/stage}" 2>/dev/null && pwd) || {
    echo "install-desktop: no staged build at ${1:-$root/build/stage}; run scripts/run.sh first" >&2
    exit 1
}
program="$stage/bin/Nocturo"
share="$stage/share"
if [ ! -x "$program" ]; then
    echo "install-desktop: $program is missing; run scripts/run.sh first" >&2
    exit 1
fi
case "$program" in
*'
'*)
    echo "install-desktop: the program's path holds a line break" >&2
    exit 1
    ;;
esac

data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/applications" "$data/mime/packages" "$data/icons/hicolor/scalable/apps"

# The Exec key's program, quoted as desktop entries quote arguments: inside double quotes
# a backslash, double quote, backquote or dollar sign gets a backslash, "%" is doubled,
# and the whole value's backslashes are doubled once more as the entry's string escape.
exec_program=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')
entry="$data/applications/com.kelvane.nocturo.desktop"
EXEC_PROGRAM="$exec_program" awk '
    /^Exec=/ { sub(/^Exec=[^ ]*/, ""); print "Exec=\"" ENVIRON["EXEC_PROGRAM"] "\"" $0; next }
    { print }
' "$share/applications/com.kelvane.nocturo.desktop" >"$entry.new"
mv "$entry.new" "$entry"

cp "$share/mime/packages/com.kelvane.nocturo.xml" "$data/mime/packages/"
cp "$share/icons/hicolor/scalable/apps/com.kelvane.nocturo.svg" "$data/icons/hicolor/scalable/apps/"

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry"
fi
if command -v update-mime-database >/dev/null 2>&1; then
    update-mime-database "$data/mime"
fi
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database "$data/applications"
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q "$data/icons/hicolor" || true
fi
echo "Nocturo is registered: $entry"
