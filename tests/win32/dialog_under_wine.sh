#!/usr/bin/env bash
# Uses the cross-built Windows programs under Wine as a person would, in a
# virtual X server of their own:
#   - kestrune-cli.exe unpacks the sample;
#   - Kestrune.exe shows its window "Kestrune"; the sample's paths typed into
#     the two fields and Enter write both files with the sample's checksums;
#   - both Browse buttons open their pickers, and Esc cancels them;
#   - a damaged archive shows the "Extract failed" box and the dialog stays;
#   - the system menu's last entry opens "About Kestrune", Enter closes it;
#   - Esc ends the program, and so does Alt+F4 in a second run;
#   - started with the path of a copy of the sample, it shows that path and
#     its folder, and Enter writes the files beside the copy; in another
#     run, a folder with another copy dropped onto it does the same;
#   - F1 starts the help viewer, in a last run.
# Screenshots of each step go to BUILD/screenshots.
#
#   dialog_under_wine.sh BUILD SAMPLES
#
# Every wait is bounded; the prefix is made afresh and removed afterwards.
set -euo pipefail

build=$(cd "$1" && pwd)
samples=$(cd "$2" && pwd)
wine_run=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake" && pwd)/wine-run.sh
program=$build/ui/win32/Kestrune.exe
shots=$build/screenshots

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
unset DISPLAY
xvfb_pid=
app_pid=

cleanup() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    timeout 20 wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "dialog under Wine: $*" >&2
    [ -z "${DISPLAY:-}" ] || import -window root "$shots/failure.png" 2>/dev/null || true
    exit 1
}

# wait_for SECONDS COMMAND...: until COMMAND succeeds, at most SECONDS.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# window_named TITLE: prints the window's id; fails when there is none.
window_named() {
    local found
    found=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && echo "$found"
}
no_window_named() { ! xdotool search --name "^$1\$" >/dev/null 2>&1; }
checksums_match() { (cd "$1" && sha256sum --quiet -c "$samples/SHA256SUMS"); }
windows_path() { winepath -w "$1" 2>/dev/null; }

# focus TITLE: gives the window the keyboard; there is no window manager.
# A window just created may not be shown yet, and X refuses it the focus.
focus() {
    local window
    window=$(window_named "$1") || fail "no window '$1'"
    wait_for 15 timeout 5 xdotool windowfocus --sync "$window" || fail "cannot focus '$1'"
}

shot() { import -window root "$shots/$1.png"; }

rm -rf "$shots"
mkdir -p "$shots" "$work/cli" "$work/out" "$work/damaged"

# The console program first: it also makes the prefix, before there is a
# display for Wine's set-up window to appear on.
"$wine_run" "$build/cli/kestrune-cli.exe" -q "$samples/PACKED.DAT" "$work/cli" >/dev/null ||
    fail "kestrune-cli.exe failed on the sample"
checksums_match "$work/cli" || fail "kestrune-cli.exe wrote wrong files"
echo "kestrune-cli.exe: the sample's files, checksums match"

# Wine draws the title bars itself, so the screenshots show them.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f \
    >/dev/null 2>&1 || fail "cannot configure the prefix"

# A damaged copy of the sample: an impossible literal mode in the stream
# header of entry 0's first chunk.
damaged=$work/damaged/PACKED.DAT
cp "$samples/PACKED.DAT" "$damaged"
directory=$(od -An -t d4 -j 0 -N 4 "$damaged" | tr -d ' ')
data=$(od -An -t d4 -j $((directory + 21)) -N 4 "$damaged" | tr -d ' ')
printf '\007' | dd of="$damaged" bs=1 seek=$((data + 36)) conv=notrunc status=none

# Wine keeps running, and keeps using no display, while its server lives.
timeout 20 wineserver -k 2>/dev/null || true
timeout 20 wineserver -w 2>/dev/null || true

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

"$wine_run" "$program" >"$work/stdout" 2>&1 &
app_pid=$!
wait_for 60 window_named Kestrune || fail "the window 'Kestrune' did not appear"
echo "Kestrune.exe: the window 'Kestrune' appeared"
sleep 1
shot dialog

# type_paths ARCHIVE FOLDER KEYS...: KEYS take the focus to the archive
# field; the folder field is two tab stops on. Tabbing into a field selects
# its text, so typing replaces it.
type_paths() {
    local archive=$1 folder=$2
    shift 2
    focus Kestrune
    xdotool key "$@"
    xdotool type --delay 5 "$(windows_path "$archive")"
    xdotool key Tab Tab
    xdotool type --delay 5 "$(windows_path "$folder")"
}

# Extract holds the focus at first: the archive field is two tab stops on.
type_paths "$samples/PACKED.DAT" "$work/out" Tab Tab
shot typed
xdotool key Return
wait_for 120 checksums_match "$work/out" || fail "the dialog did not write the sample's files"
grep -q '^Literal setting: 0' "$work/stdout" || fail "no decoder lines on standard output"
echo "Kestrune.exe: Enter wrote both files of the sample, checksums match"

# The folder field still has the focus; its Browse button is the next tab
# stop, the archive's the one before. Both pickers open over the dialog,
# and Esc cancels them.
focus Kestrune
xdotool key shift+Tab space
wait_for 30 window_named Open || fail "the archive's Browse did not open the file picker"
sleep 1
shot open-file
focus Open
xdotool key Escape
wait_for 20 no_window_named Open || fail "Esc did not cancel the file picker"
focus Kestrune
xdotool key Tab Tab space
wait_for 30 window_named 'Browse for Folder' || fail "the folder's Browse did not open the folder picker"
sleep 1
shot browse-folder
focus 'Browse for Folder'
xdotool key Escape
wait_for 20 no_window_named 'Browse for Folder' || fail "Esc did not cancel the folder picker"
echo "Kestrune.exe: both Browse buttons open their pickers, Esc cancels them"

# The folder's Browse button has the focus now.
type_paths "$damaged" "$work/damaged" shift+Tab shift+Tab shift+Tab
xdotool key Return
wait_for 60 window_named 'Extract failed' || fail "no 'Extract failed' box for a damaged archive"
sleep 0.5
shot extract-failed
focus 'Extract failed'
xdotool key Return
wait_for 20 no_window_named 'Extract failed' || fail "the warning box did not close"
kill -0 "$app_pid" 2>/dev/null && window_named Kestrune >/dev/null ||
    fail "the dialog closed after a damaged archive"
grep -q '^Error: ' "$work/stdout" || fail "no 'Error: ' line on standard output"
echo "Kestrune.exe: a damaged archive shows 'Extract failed' and the dialog stays"

# The About entry is the system menu's last item.
focus Kestrune
xdotool key alt+space
sleep 0.5
shot system-menu
xdotool key Up Return
wait_for 20 window_named 'About Kestrune' || fail "the About box did not appear"
sleep 0.5
shot about
focus 'About Kestrune'
xdotool key Return
wait_for 20 no_window_named 'About Kestrune' || fail "Enter did not close the About box"
echo "Kestrune.exe: the system menu opens 'About Kestrune', Enter closes it"

focus Kestrune
xdotool key Escape
wait_for 30 eval '! kill -0 "$app_pid"' || fail "Esc did not end the program"
app_pid=
echo "Kestrune.exe: Esc ended the program"

# start_again [ARGUMENT]: another run of the program, with its window up.
start_again() {
    "$wine_run" "$program" "$@" >/dev/null 2>&1 &
    app_pid=$!
    wait_for 60 window_named Kestrune || fail "the window 'Kestrune' did not appear again"
}

# Alt+F4 arrives as the system's close command, which the dialog hands to
# the default handling: that ends the run as Esc does.
start_again
focus Kestrune
xdotool key alt+F4
wait_for 30 eval '! kill -0 "$app_pid"' || fail "Alt+F4 did not end the program"
app_pid=
echo "Kestrune.exe: Alt+F4 ended the program"

# extract_beside FOLDER WHAT: Enter in the dialog as it stands writes the
# sample's files into FOLDER; then Esc ends the run.
extract_beside() {
    focus Kestrune
    xdotool key Return
    wait_for 120 checksums_match "$1" || fail "$2 did not extract beside the archive"
    focus Kestrune
    xdotool key Escape
    wait_for 30 eval '! kill -0 "$app_pid"' || fail "Esc did not end the program"
    app_pid=
}

# The player's way: the archive's path on the command line, in a folder
# whose name needs quoting there, fills both fields.
arena="$work/Arena 2"
mkdir -p "$arena" "$work/dropped"
cp "$samples/PACKED.DAT" "$arena/PACKED.DAT"
start_again "$(windows_path "$arena/PACKED.DAT")"
sleep 1
shot argument
extract_beside "$arena" "Kestrune.exe PATH and Enter"
echo "Kestrune.exe PATH: Enter wrote both files beside the archive, checksums match"

# A folder dropped onto the dialog stands for the packed.dat in it. Xvfb has
# no file manager to drag from, so drop_files posts what the shell would.
cp "$samples/PACKED.DAT" "$work/dropped/packed.dat"
start_again
"$wine_run" "$build/tests/drop_files.exe" Kestrune "$(windows_path "$work/dropped")" ||
    fail "cannot drop onto the dialog"
sleep 1
shot dropped
extract_beside "$work/dropped" "A dropped folder and Enter"
echo "Kestrune.exe: a dropped folder filled both fields, Enter wrote both files there"

# F1 asks WinHelp for the program's help file, which does not exist, and
# waits for the help viewer, which asks whether to look for the file: so
# this runs last, in a run of the program that clean-up ends.
start_again
focus Kestrune
xdotool key F1
wait_for 30 window_named 'Wine Help' || fail "F1 did not start the help viewer"
sleep 1
shot help
echo "Kestrune.exe: F1 asks the help viewer for Kestrune.HLP"
