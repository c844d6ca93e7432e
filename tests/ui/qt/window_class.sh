#!/bin/sh
# The dialog's X11 window carries the class that the desktop entry names in
# StartupWMClass, so that docks match the window to its launcher.
#   window_class.sh KESTRUNE DESKTOP_ENTRY
# Runs in a virtual X server of its own (xvfb-run); every wait is bounded.
set -eu
program=$1
entry=$2

class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] || { echo "no StartupWMClass in $entry" >&2; exit 1; }

if [ -z "${KESTRUNE_IN_XVFB:-}" ]; then
    KESTRUNE_IN_XVFB=1 exec xvfb-run -a sh "$0" "$@"
fi

work=$(mktemp -d)
QT_QPA_PLATFORM=xcb HOME=$work "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

tries=0
until window=$(xdotool search --class "^$class\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "no window of class '$class' appeared" >&2; exit 1; }
    sleep 0.2
done
title=$(xdotool getwindowname "$window")
[ "$title" = Kestrune ] || { echo "the window of class '$class' is '$title'" >&2; exit 1; }
echo "the dialog's window has the class '$class' of the desktop entry"
