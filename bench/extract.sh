#!/usr/bin/env bash
# End-to-end benchmark: kestrune-cli against gzip -dc on the same bytes.
#
#   bench/extract.sh [--quick] [--rounds N] [BUILD_DIR]
#
# Builds a deterministic archive shaped like the sample (entry 0 of about
# 11 MB, entry 1 of about 16 MB) with make_sample from BUILD_DIR (default
# build/release), and gzip -6 of the same two expanded files, one after the
# other, as one file. Then, interleaved over the rounds, times kestrune-cli
# extracting the archive and gzip -dc expanding its file. For a fair race
# both read a file that is already in the page cache (one untimed run of
# each goes first), both write the same 27 MB into new files in the same
# folder (the outputs of a round are removed before the next one, untimed),
# and both are timed the same way, as a whole process started through
# /usr/bin/time, which also gives the peak resident memory. kestrune-cli
# runs with -q, and the decoder's "Literal setting" lines go to /dev/null.
#
# Prints the median of each, their ratio and kestrune-cli's peak memory.
# Fails when either output differs from the expanded files or the peak is
# above 6 MiB; a full run also fails when the ratio is above 0.6. --quick
# (for CI: one round on a small archive) checks the outputs and the memory
# only, since a shared machine's timings prove nothing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/release
rounds=7
arch_bytes=11000000
snd_bytes=16000000
quick=0
usage() {
    sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 1
}
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 rounds=1 arch_bytes=1500000 snd_bytes=2500000 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift ;;
    -*) usage ;;
    *) build=$1 ;;
    esac
    shift
done

[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "extract.sh: --rounds needs a number from 1" >&2; exit 1; }
max_ratio=0.6
max_rss_kib=$((6 * 1024))
cli=$build/cli/kestrune-cli
make_sample=$build/tools/make_sample
for program in "$cli" "$make_sample" /usr/bin/time gzip; do
    command -v "$program" >/dev/null || { echo "extract.sh: '$program' is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$make_sample" --arch-bytes "$arch_bytes" --snd-bytes "$snd_bytes" --expanded "$work/expected" \
    "$work/PACKED.DAT"
cat "$work/expected/ARCH3D.BSA" "$work/expected/DAGGER.SND" >"$work/expected/both"
gzip -6 -c "$work/expected/both" >"$work/both.gz"
echo "archive: $(stat -c %s "$work/PACKED.DAT") bytes, gzip -6: $(stat -c %s "$work/both.gz")" \
    "bytes, expanded: $(stat -c %s "$work/expected/both") bytes"

out=$work/out
mkdir "$out"

# run NAME COMMAND...: runs it once under /usr/bin/time; appends the seconds
# to $work/NAME.times and the peak resident KiB to $work/NAME.rss.
run() {
    local name=$1
    shift
    local start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$work/rss" "$@"
    local end=$EPOCHREALTIME
    echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }' >>"$work/$name.times"
    cat "$work/rss" >>"$work/$name.rss"
}
run_kestrune() {
    rm -f "$out"/*
    run kestrune "$cli" -q "$work/PACKED.DAT" "$out" >/dev/null
}
run_gzip() {
    rm -f "$out"/*
    run gzip gzip -dc "$work/both.gz" >"$out/both"
}

run_kestrune
cmp "$work/expected/ARCH3D.BSA" "$out/ARCH3D.BSA"
cmp "$work/expected/DAGGER.SND" "$out/DAGGER.SND"
run_gzip
cmp "$work/expected/both" "$out/both"
rm -f "$work"/*.times "$work"/*.rss

# Alternating which goes first cancels a drift of the machine's speed.
for ((round = 1; round <= rounds; ++round)); do
    if ((round % 2)); then
        run_kestrune
        run_gzip
    else
        run_gzip
        run_kestrune
    fi
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
kestrune=$(median "$work/kestrune.times")
gzip_time=$(median "$work/gzip.times")
ratio=$(awk -v k="$kestrune" -v g="$gzip_time" 'BEGIN { printf "%.3f", k / g }')
peak=$(sort -n "$work/kestrune.rss" | tail -1)
gzip_peak=$(sort -n "$work/gzip.rss" | tail -1)

printf 'rounds: %d\n' "$rounds"
printf 'kestrune-cli: median %.3f s, peak resident %.2f MiB\n' "$kestrune" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
printf 'gzip -dc:     median %.3f s, peak resident %.2f MiB\n' "$gzip_time" "$(awk -v k="$gzip_peak" 'BEGIN { print k / 1024 }')"
checked=$([ "$quick" -eq 1 ] && echo ", not checked in a quick run" || true)
printf 'ratio (kestrune-cli / gzip -dc): %s, target at most %s%s\n' "$ratio" "$max_ratio" "$checked"

status=0
if [ "$peak" -gt "$max_rss_kib" ]; then
    echo "extract.sh: peak resident memory above 6 MiB" >&2
    status=1
fi
if [ "$quick" -eq 0 ] && awk -v r="$ratio" -v m="$max_ratio" 'BEGIN { exit !(r > m) }'; then
    echo "extract.sh: kestrune-cli slower than $max_ratio of gzip -dc" >&2
    status=1
fi
exit $status
