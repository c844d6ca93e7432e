#!/bin/sh
# Lists the resources of both programs with wrestool and compares each list,
# type, name and language, with what that program must carry and nothing
# else. What the icon group holds is resource_test's.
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
    echo "resources of $program: as expected"
}

# The dialog also has its two templates and its string table.
expect_resources "$dialog" 5/100/3081 5/102/3081 6/7/3081
expect_resources "$console"
