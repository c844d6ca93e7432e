#!/bin/sh
# Runs a cross-built Windows program under Wine, as ctest's emulator and for
# the GUI checks. The prefix is $WINEPREFIX, or one kept in the user's cache;
# it is made on first use, once, even when ctest starts programs in parallel.
# A program that hangs is killed after $KESTRUNE_WINE_TIMEOUT seconds (120).
# With --keep-server it only makes the prefix and starts a server that stays
# until `wineserver -k`.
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

# When every program starts a server of its own, one that connects while the
# last one's server is exiting is now and then dropped ("recvmsg: Connection
# reset by peer"); a run of many short programs keeps one server throughout.
if [ "${1:-}" = --keep-server ]; then
    wineserver --persistent
    # Wine's services start with the first program and live as long as the
    # server: started here, they hold none of the caller's pipes open.
    exec timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1
fi

# A Windows program that crashes ends with its exception's code; a SIGSEGV
# of Wine's own loader (status 139), now and then on its way out under load,
# is Wine's, and the program is run once more.
status=0
timeout "${KESTRUNE_WINE_TIMEOUT:-120}" wine "$@" || status=$?
if [ "$status" -eq 139 ]; then
    echo "wine-run.sh: Wine itself crashed (SIGSEGV); running $1 again" >&2
    status=0
    timeout "${KESTRUNE_WINE_TIMEOUT:-120}" wine "$@" || status=$?
fi
exit "$status"
