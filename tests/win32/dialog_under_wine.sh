#!/usr/bin/env bash
# Uses the Windows programs of the release zip under Wine as a person would,
# in a virtual X server of their own:
#   - the zip (made by the build's package target) holds both programs, the
#     README, the licence and the checksums, the texts with CRLF line ends;
#     it is unpacked into a folder named in Cyrillic, Greek and Chinese, and
#     both programs extract the sample there;
#   - Kestrune.exe shows its window "Kestrune"; paths put into the two fields
#     and Enter write both files with the sample's checksums, also from and
#     into folders named in Cyrillic, Greek and Chinese;
#   - both Browse buttons open their pickers over the dialog: the file
#     picker also over a folder longer than 260 characters, and Esc cancels
#     it; the folder picker on the folder its field names, which OK gives
#     back;
#   - a row for each way an extraction goes out of the ordinary (damaged,
#     a missing folder made, a folder that takes no file, a trailing space,
#     a name that is not UTF-8, a U+202E folder): the archive's path, typed
#     and its field left, fills the emptied folder field, escaped; Enter
#     writes the files where the paths lead, or shows the "Extract failed"
#     box with the cause below its text, and the dialog stays;
#   - the system menu's last entry opens "About Kestrune", centred over the
#     dialog after it was moved; the dialog takes no input meanwhile, not
#     even a click on Close; Enter closes the box;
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
probe=$build/tests/window_probe.exe
shots=$build/screenshots

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# Wine reads Unix file names and arguments in the locale's character set.
export LC_ALL=C.UTF-8
# The first run of the dialog goes through every step but the last ones.
export KESTRUNE_WINE_TIMEOUT=240
unset DISPLAY
xvfb_pid=
app_pid=

ro_mount=
picked=

cleanup() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    timeout 20 wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "$ro_mount" ] || umount "$ro_mount" 2>/dev/null || true
    rm -rf "$work" ${picked:+"$picked"}
}
trap cleanup EXIT

fail() {
    echo "dialog under Wine: $*" >&2
    [ ! -s "$work/stdout" ] || tail -n 5 "$work/stdout" | sed 's/^/  Kestrune.exe: /' >&2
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
# Wine's drive Z: is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# window_probe under Wine (tests/win32/window_probe.cpp), its output without
# the console's CRs.
probe() { "$wine_run" "$probe" "$@" 2>/dev/null | tr -d '\r'; }

# focused_in TITLE [ID]: the keyboard focus is in the window, on control ID
# if one is named; a window takes input once its focus is set.
focused_in() {
    local focused
    focused=$(probe focused "$1") || return 1
    [ -z "${2:-}" ] || [ "$focused" = "$2" ]
}
menu_open() { [ "$(probe menu "$1")" = 1 ]; }
# field_holds ID TEXT: control ID of the dialog shows TEXT.
field_holds() { [ "$(probe text Kestrune "$1")" = "$2" ]; }

# wait_extracted FOLDER WHAT: until the sample's files are in FOLDER, at most
# two minutes; fails at once on an "Extract failed" box or the program's end.
wait_extracted() {
    local deadline=$((SECONDS + 120))
    until checksums_match "$1" >/dev/null 2>&1; do
        ! window_named 'Extract failed' >/dev/null || fail "$2: 'Extract failed'"
        kill -0 "$app_pid" 2>/dev/null || fail "$2: the program ended"
        [ "$SECONDS" -lt "$deadline" ] || fail "$2"
        sleep 0.2
    done
}

# focus TITLE: gives the window the keyboard; there is no window manager.
# A window just created may not be shown yet, and X refuses it the focus.
focus() {
    local window
    window=$(window_named "$1") || fail "no window '$1'"
    wait_for 15 timeout 5 xdotool windowfocus --sync "$window" || fail "cannot focus '$1'"
}

# shot NAME: a screenshot for people to look at; nothing checks it, so no
# step waits for it: a window that has just taken the focus may show in it
# before it has painted.
shot() {
    import -window root "$shots/$1.png"
}

# expect_owned TITLE: the window is owned by the dialog, which takes no input
# while it is up.
expect_owned() {
    [ "$(probe owner "$1")" = Kestrune ] || fail "'$1' is not owned by the dialog"
    [ "$(probe enabled Kestrune)" = 0 ] || fail "the dialog takes input while '$1' is up"
}

# click_close: a click near the bottom right corner of the dialog's Close
# button, the part farthest from the dialog's centre, at click_x, click_y.
click_close() {
    local left top right bottom
    read -r left top right bottom < <(probe rect Kestrune 2) || fail "no Close button"
    click_x=$((right - 4)) click_y=$((bottom - 4))
    xdotool mousemove "$click_x" "$click_y" click 1
}

rm -rf "$shots"
mkdir -p "$shots" "$work/out"

# The release zip, unpacked where a player might keep it.
zips=("$build"/Kestrune-*-win32.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] ||
    fail "not one release zip in $build: build its package target first"
release="$work/Игрок Παίκτης 玩家"
mkdir -p "$release"
(cd "$release" && cmake -E tar xf "${zips[0]}") || fail "cannot unpack ${zips[0]}"
[ "$(cd "$release" && ls | tr '\n' ' ')" = \
    "Kestrune.exe LICENSE.txt README.txt SHA256SUMS.txt kestrune-cli.exe " ] ||
    fail "the zip holds other files: $(cd "$release" && ls | tr '\n' ' ')"
for text in README.txt LICENSE.txt SHA256SUMS.txt; do
    [ "$(grep -c $'\r$' "$release/$text")" = "$(wc -l <"$release/$text")" ] ||
        fail "$text in the zip has lines without CRLF"
done
(cd "$release" && sha256sum --quiet -c SHA256SUMS.txt) || fail "the zip's SHA256SUMS.txt is wrong"
echo "release zip: both programs, README.txt, LICENSE.txt and SHA256SUMS.txt, with CRLF line ends"
program=$release/Kestrune.exe
cp "$samples/PACKED.DAT" "$release/"

# The console program first: it also makes the prefix, before there is a
# display for Wine's set-up window to appear on.
"$wine_run" "$release/kestrune-cli.exe" -q "$(windows_path "$release/PACKED.DAT")" \
    "$(windows_path "$release/cli")" >/dev/null || fail "kestrune-cli.exe failed on the sample"
checksums_match "$release/cli" || fail "kestrune-cli.exe wrote wrong files"
echo "kestrune-cli.exe: the sample's files, from and into the zip's folder, checksums match"

# Wine draws the title bars itself, so the screenshots show them.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f \
    >/dev/null 2>&1 || fail "cannot configure the prefix"

# A damaged copy of the sample, in a folder whose name holds U+202E
# RIGHT-TO-LEFT OVERRIDE: an impossible literal mode in the stream header of
# entry 0's first chunk.
rlo=$(printf '\xe2\x80\xae')
damaged=$work/dam${rlo}aged/PACKED.DAT
mkdir -p "$(dirname "$damaged")"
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
wait_for 30 focused_in Kestrune 1 || fail "Extract does not hold the focus at the start"
echo "Kestrune.exe: the window 'Kestrune' appeared, Extract holds the focus"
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
wait_extracted "$work/out" "the dialog did not write the sample's files"
grep -q '^Literal setting: 0' "$work/stdout" || fail "no decoder lines on standard output"
echo "Kestrune.exe: Enter wrote both files of the sample, checksums match"

# put_paths ARCHIVE FOLDER: puts both paths into their fields as the
# system's own text (xdotool cannot type most of these characters into
# Wine), clicks into the folder field and presses Enter there.
put_paths() {
    windows_path "$1" >"$work/archive-path"
    windows_path "$2" >"$work/folder-path"
    probe settext Kestrune 1000 "$(windows_path "$work/archive-path")" &&
        probe settext Kestrune 1002 "$(windows_path "$work/folder-path")" ||
        fail "cannot put the paths into the fields"
    local left top right bottom
    read -r left top right bottom < <(probe rect Kestrune 1002) || fail "no folder field"
    focus Kestrune
    xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
    xdotool key Return
}

# Round the zip's folder and folders named in Cyrillic, Greek and Chinese:
# each row extracts a copy of the sample from one of them into the next.
scripts=("$release" "$work/Кириллица" "$work/Ελληνικά" "$work/中文文件夹")
for ((row = 0; row < ${#scripts[@]}; ++row)); do
    from=${scripts[row]}
    into=${scripts[(row + 1) % ${#scripts[@]}]}/from-$row
    [ -f "$from/PACKED.DAT" ] || { mkdir -p "$from" && cp "$samples/PACKED.DAT" "$from/"; }
    mkdir -p "$into"
    put_paths "$from/PACKED.DAT" "$into"
    wait_extracted "$into" "the dialog did not extract '$from/PACKED.DAT' into '$into'"
    echo "Kestrune.exe: from '${from#"$work"/}' into '${into#"$work"/}', checksums match"
done
shot non-ascii

# put_text ID TEXT: control ID of the dialog holds TEXT, put as the
# system's own text.
put_text() {
    printf '%s' "$2" >"$work/text"
    probe settext Kestrune "$1" "$(windows_path "$work/text")" || fail "cannot put text into $1"
}

# click_into ID: a click in the middle of control ID of the dialog.
click_into() {
    local left top right bottom
    read -r left top right bottom < <(probe rect Kestrune "$1") || fail "no control $1"
    focus Kestrune
    xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
}

# The folder field still has the focus; its Browse button is the next tab
# stop, the archive's the one before. Both pickers open over the dialog.
# The archive field names a folder longer than the file picker's buffer of
# 260 characters, which the picker wrote past once it was handed it: now
# it opens, and Esc cancels it. The folder picker opens on the folder that
# its field names, so that OK hands that folder back. That folder is not
# under /tmp: Wine finds a folder's items in its tree only while their
# times stay as they were, and /tmp, which every build writes to, changes
# all the time.
long=$work
while [ ${#long} -lt 300 ]; do long=$long/$(printf 'd%.0s' {1..50}); done
mkdir -p "$long"
cp "$samples/PACKED.DAT" "$long/"
put_text 1000 "$(windows_path "$long/PACKED.DAT")"
picked=$(mktemp -d "$build/folder-picker.XXXXXX")
mkdir -p "$picked/Игрок Παίκτης 玩家"
put_text 1002 "$(windows_path "$picked/Игрок Παίκτης 玩家")"
focus Kestrune
xdotool key shift+Tab space
wait_for 30 focused_in Open || fail "the archive's Browse did not open the file picker"
shot open-file
expect_owned Open
focus Open
xdotool key Escape
wait_for 20 no_window_named Open || fail "Esc did not cancel the file picker"
wait_for 20 focused_in Kestrune && no_window_named 'Program Error' ||
    fail "the file picker did not survive a folder of ${#long} characters"
focus Kestrune
xdotool key Tab Tab space
wait_for 30 focused_in 'Browse for Folder' ||
    fail "the folder's Browse did not open the folder picker"
shot browse-folder
expect_owned 'Browse for Folder'
focus 'Browse for Folder'
xdotool key Return
wait_for 20 no_window_named 'Browse for Folder' || fail "OK did not close the folder picker"
named=$(windows_path "$picked/Игрок Παίκτης 玩家")
field_holds 1002 "$named" ||
    fail "the folder picker did not open on '$named': OK gave '$(probe text Kestrune 1002)'"
echo "Kestrune.exe: both Browse buttons open their pickers over the dialog; the file picker" \
    "survives a folder of ${#long} characters, the folder picker opens on its field's folder"

# What the dialog shows for each way an extraction goes out of the
# ordinary, one row each, '|' between the fields:
#   NAME|ARCHIVE|FOLDER|WRITTEN|SHOWN|CAUSE START|CAUSE END
# ARCHIVE is typed into its field as the system spells it; leaving the
# field fills the emptied folder field, which must then show SHOWN. FOLDER,
# when there is one, is typed over it. Enter in the folder field then
# writes both files into WRITTEN, or shows the 'Extract failed' box, whose
# text is the fixed one, a blank line and a cause that begins with CAUSE
# START and ends with CAUSE END. The paths come first: bash's read loses
# the line's end after a byte that is not UTF-8, and what the dialog shows
# always is.
advice="; get PACKED.DAT again from the game's installer or store"
latin=$work/lat$(printf '\xe9')
mkdir -p "$work/Arena${rlo}2" "$latin" "$work/made" "$work/ro-archive" "$work/space"
for folder in "Arena${rlo}2" made ro-archive space; do
    cp "$samples/PACKED.DAT" "$work/$folder/"
done
cp "$samples/PACKED.DAT" "$latin/"
# A folder that takes no file: permission bits do not stop root, so as root
# it is a read-only mount, and without one the row is left out.
ro=$work/ro
mkdir -p "$ro"
if [ "$(id -u)" -ne 0 ]; then
    chmod a-w "$ro"
elif mount -t tmpfs -o size=16m tmpfs "$ro" 2>/dev/null; then
    ro_mount=$ro
    mount -o remount,ro "$ro" || ro=
else
    ro=
fi
rows=(
    "damaged|$damaged|||$(windows_path "$work/dam")\\u{202E}aged|ARCH3D.BSA: the archive is damaged in chunk 1 of 3: Bad header (offset |of '$(windows_path "$work/dam")\\u{202E}aged\\PACKED.DAT')$advice"
    "missing folder made|$work/made/PACKED.DAT|$work/made/new/deeper|$work/made/new/deeper|$(windows_path "$work/made")||"
    "trailing space|$work/space/PACKED.DAT|$work/spaced ||$(windows_path "$work/space")|cannot use folder '$(windows_path "$work/spaced ")': 'spaced ' ends in a space, which Windows would drop|"
    "not UTF-8, as Wine lists it|$work/lat$(printf '\xef\xbf\xbd')/PACKED.DAT||$latin|$(windows_path "$work/lat")$(printf '\xef\xbf\xbd')||"
    "a U+202E folder|$work/Arena${rlo}2/PACKED.DAT||$work/Arena${rlo}2|$(windows_path "$work/Arena")\\u{202E}2||"
)
if [ -n "$ro" ]; then
    rows+=("unwritable folder|$work/ro-archive/PACKED.DAT|$ro||$(windows_path "$work/ro-archive")|cannot create '$(windows_path "$ro")\\ARCH3D.BSA': |")
else
    echo "Kestrune.exe: no row for a folder that takes no file: as root only a read-only mount is one"
fi
fixed=$'Extract failed. Please check your paths and try again.\n\n'
for row in "${rows[@]}"; do
    IFS='|' read -r name archive folder written shown start end <<<"$row"
    put_text 1002 ""
    put_text 1000 "$(windows_path "$archive")"
    click_into 1000
    xdotool key Tab
    wait_for 20 field_holds 1002 "$shown" ||
        fail "$name: leaving the archive field left the folder field at '$(probe text Kestrune 1002)'"
    [ -z "$folder" ] || put_text 1002 "$(windows_path "$folder")"
    click_into 1002
    xdotool key Return
    if [ -n "$written" ]; then
        wait_extracted "$written" "$name: the dialog did not extract into '$written'"
        echo "Kestrune.exe, $name: the folder field showed '$shown'; checksums match"
        continue
    fi
    wait_for 60 focused_in 'Extract failed' || fail "$name: no 'Extract failed' box"
    shot "extract-failed-${name// /-}"
    expect_owned 'Extract failed'
    text=$(probe text 'Extract failed' 65535)
    [[ "$text" == "$fixed$start"* && "$text" == *"$end" ]] ||
        fail "$name: the box says '$text'"
    focus 'Extract failed'
    xdotool key Return
    wait_for 20 no_window_named 'Extract failed' || fail "$name: the warning box did not close"
    kill -0 "$app_pid" 2>/dev/null && window_named Kestrune >/dev/null ||
        fail "$name: the dialog closed after the box"
    echo "Kestrune.exe, $name: the box shows the cause below its text, and the dialog stays"
done
[ ! -e "$work/spaced" ] || fail "a folder was made for 'spaced '"
grep -q '^Error: ' "$work/stdout" || fail "no 'Error: ' line on standard output"

# The About entry is the system menu's last item. The box is owned by the
# dialog: centred over it, also after it was moved, and the dialog takes no
# input while the box is up, not even a click on Close.
probe move Kestrune 40 30 || fail "cannot move the dialog"
focus Kestrune
xdotool key alt+space
wait_for 20 menu_open Kestrune || fail "Alt+Space did not open the system menu"
shot system-menu
xdotool key Up Return
wait_for 20 focused_in 'About Kestrune' || fail "the About box did not appear"
shot about
expect_owned 'About Kestrune'
read -r d_left d_top d_right d_bottom < <(probe rect Kestrune) || fail "no dialog"
read -r a_left a_top a_right a_bottom < <(probe rect 'About Kestrune') || fail "no About box"
[ "$d_left $d_top" = "40 30" ] || fail "the dialog is at $d_left, $d_top, not where it was moved"
for axis in "$d_left $d_right $a_left $a_right" "$d_top $d_bottom $a_top $a_bottom"; do
    read -r d1 d2 a1 a2 <<<"$axis"
    off=$(((d1 + d2) - (a1 + a2)))
    [ "${off#-}" -le 1 ] ||
        fail "the About box ($a_left $a_top $a_right $a_bottom) is not centred on the dialog ($d_left $d_top $d_right $d_bottom)"
done
click_close
[ "$click_x" -ge "$a_right" ] || [ "$click_y" -ge "$a_bottom" ] ||
    fail "the About box covers the Close button"
shot about-close-clicked
# The program takes its input in order: once Enter has closed the box, the
# click before it has been handled, and a click that acted would have ended
# the dialog with the box.
focus 'About Kestrune'
xdotool key Return
wait_for 20 no_window_named 'About Kestrune' || fail "Enter did not close the About box"
kill -0 "$app_pid" 2>/dev/null && [ "$(probe enabled Kestrune)" = 1 ] ||
    fail "the dialog did not survive a click on Close behind the About box"
wait_for 20 focused_in Kestrune || fail "the dialog did not take the focus back"
echo "Kestrune.exe: the system menu opens 'About Kestrune' centred over the moved dialog," \
    "which ignores a click on Close meanwhile; Enter closes it"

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

# The click on Close that the About box kept from the dialog ends it.
start_again
focus Kestrune
click_close
wait_for 30 eval '! kill -0 "$app_pid"' || fail "a click on Close did not end the program"
app_pid=
echo "Kestrune.exe: a click on Close ended the program"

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
    wait_extracted "$1" "$2 did not extract beside the archive"
    focus Kestrune
    xdotool key Escape
    wait_for 30 eval '! kill -0 "$app_pid"' || fail "Esc did not end the program"
    app_pid=
}

# The player's way: the archive's path on the command line, in a folder
# whose name needs quoting there and is not in the system's code page,
# fills both fields.
arena="$work/Arena 2 Игрок"
mkdir -p "$arena" "$work/dropped"
cp "$samples/PACKED.DAT" "$arena/PACKED.DAT"
start_again "$(windows_path "$arena/PACKED.DAT")"
wait_for 20 field_holds 1000 "$(windows_path "$arena/PACKED.DAT")" ||
    fail "the archive field does not show the program's argument"
wait_for 20 field_holds 1002 "$(windows_path "$arena")" ||
    fail "the folder field does not show the argument's folder"
shot argument
extract_beside "$arena" "Kestrune.exe PATH and Enter"
echo "Kestrune.exe PATH: Enter wrote both files beside the archive, checksums match"

# A folder dropped onto the dialog stands for the packed.dat in it. Xvfb has
# no file manager to drag from, so drop_files posts what the shell would.
cp "$samples/PACKED.DAT" "$work/dropped/packed.dat"
start_again
"$wine_run" "$build/tests/drop_files.exe" Kestrune "$(windows_path "$work/dropped")" ||
    fail "cannot drop onto the dialog"
wait_for 20 field_holds 1000 "$(windows_path "$work/dropped/packed.dat")" ||
    fail "the dropped folder's archive is not in the archive field"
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
shot help
echo "Kestrune.exe: F1 asks the help viewer for Kestrune.HLP"
