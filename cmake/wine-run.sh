#!/bin/sh
# Runs a cross-built Windows program under Wine, as ctest's emulator and for
# the GUI checks. The prefix is $WINEPREFIX, or one kept in the user's cache;
# it is made on first use, once, even when ctest starts programs in parallel.
# A program that hangs is killed after $KESTRUNE_WINE_TIMEOUT seconds (120).
set -eu

: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune/wine32}"
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        timeout 120 wineboot --init >/dev/null 2>&1
        timeout 60 wineserver --wait
    fi
) 9>"$WINEPREFIX.lock"

exec timeout "${KESTRUNE_WINE_TIMEOUT:-120}" wine "$@"
