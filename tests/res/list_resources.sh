#!/bin/sh
# Lists the resources of both programs with wrestool and compares each list,
# type, name and language, with what that program must carry and nothing
# else; then unpacks icon group 128 of each and checks its nine images.
#   list_resources.sh Kestrune.exe kestrune-cli.exe
set -eu
dialog=$1
console=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect_resources PROGRAM TYPE/NAME/LANGUAGE...: the icon images, the icon
# group, the version and the manifest, which both carry, and the rest.
expect_resources() {
    program=$1
    shift
    wrestool -l "$program" | sed 's/ \[.*//' >"$work/listed"
    {
        for image in 1 2 3 4 5 6 7 8 9; do
            echo "--type=3 --name=$image --language=3081"
        done
        for other in "$@" 14/128/3081 16/1/3081 24/1/1033; do
            echo "$other" | sed 's|\(.*\)/\(.*\)/\(.*\)|--type=\1 --name=\2 --language=\3|'
        done
    } >"$work/expected"
    diff -u "$work/expected" "$work/listed"

    wrestool -x --type=14 --name=128 "$program" >"$work/icon.ico"
    icotool -l "$work/icon.ico" >"$work/images"
    cat >"$work/expected-images" <<'LIST'
--icon --index=1 --width=48 --height=48 --bit-depth=4 --palette-size=16
--icon --index=2 --width=32 --height=32 --bit-depth=4 --palette-size=16
--icon --index=3 --width=16 --height=16 --bit-depth=4 --palette-size=16
--icon --index=4 --width=48 --height=48 --bit-depth=8 --palette-size=256
--icon --index=5 --width=32 --height=32 --bit-depth=8 --palette-size=256
--icon --index=6 --width=16 --height=16 --bit-depth=8 --palette-size=256
--icon --index=7 --width=48 --height=48 --bit-depth=24 --palette-size=0
--icon --index=8 --width=32 --height=32 --bit-depth=24 --palette-size=0
--icon --index=9 --width=16 --height=16 --bit-depth=24 --palette-size=0
LIST
    diff -u "$work/expected-images" "$work/images"
    echo "resources of $program: as expected"
}

# The dialog also has its two templates and its string table.
expect_resources "$dialog" 5/100/3081 5/102/3081 6/7/3081
expect_resources "$console"
