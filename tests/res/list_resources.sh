#!/bin/sh
# Lists the resources of Kestrune.exe with wrestool and compares the list,
# type, name and language, with what the program must carry and nothing
# else; then unpacks icon group 128 and checks its nine images.
#   list_resources.sh Kestrune.exe
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wrestool -l "$program" | sed 's/ \[.*//' >"$work/listed"
{
    for image in 1 2 3 4 5 6 7 8 9; do
        echo "--type=3 --name=$image --language=3081"
    done
    echo "--type=5 --name=100 --language=3081"
    echo "--type=5 --name=102 --language=3081"
    echo "--type=6 --name=7 --language=3081"
    echo "--type=14 --name=128 --language=3081"
    echo "--type=16 --name=1 --language=3081"
    echo "--type=24 --name=1 --language=1033"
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
