#!/usr/bin/env bash
# End-to-end benchmark: kestrune-cli against gzip -dc on the same bytes, on
# two data sets, then kestrune's Expand against StormLib's explode.
#
#   bench/extract.sh [--quick] [--rounds N] [BUILD_DIR]
#
# For each set, make_bench_set from BUILD_DIR (default build/release) writes a
# deterministic archive (entry 0 of about 11 MB, entry 1 of about 16 MB) and
# prints its token mix; gzip -6 packs the same two expanded files, one after
# the other, as one file. The easy set is the sample's data through our own
# encoder; the hard set has the token mix of archives made by other implode
# packers. Then, interleaved over the rounds, it times kestrune-cli
# extracting the archive and gzip -dc expanding its file. For a fair race
# both read a file that is already in the page cache (one untimed run of
# each goes first), both write the same 27 MB into new files in the same
# folder (the outputs of a round are removed before the next one, untimed),
# and both are timed the same way, as a whole process started through
# /usr/bin/time, which also gives the peak resident memory. kestrune-cli
# runs with -q, and the decoder's "Literal setting" lines go to /dev/null.
#
# Prints per set the median of each, their ratio and kestrune-cli's peak
# memory; then, when decoder_bench was built with StormLib, the medians of
# both decoders over the same chunk streams in memory and how many times
# faster kestrune is. Fails when an output differs from the expanded files
# or a peak is above 6 MiB; a full run also fails when a ratio misses its
# target: at most 0.5 of gzip -dc on the easy set and 0.7 on the hard one,
# at least 1.4 times StormLib's speed on the hard set. --quick (for CI: one
# round on small archives) checks the outputs and the memory only, since a
# shared machine's timings prove nothing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/release
rounds=11
arch_bytes=11000000
snd_bytes=16000000
quick=0
usage() {
    sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//' >&2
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
max_rss_kib=$((6 * 1024))
min_peer_speedup=1.4
cli=$build/cli/kestrune-cli
make_bench_set=$build/bench/make_bench_set
decoder_bench=$build/bench/decoder_bench
for program in "$cli" "$make_bench_set" /usr/bin/time gzip; do
    command -v "$program" >/dev/null || { echo "extract.sh: '$program' is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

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
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.2f", k / 1024 }'; }
# above A B: whether A > B as numbers.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
checked=$([ "$quick" -eq 1 ] && echo ", not checked in a quick run" || true)

# race_set SET MAX_RATIO: the race against gzip -dc on one set.
race_set() {
    local set=$1 max_ratio=$2
    local dir=$work/$set
    local out=$dir/out
    mkdir -p "$out"
    "$make_bench_set" "$set" "$arch_bytes" "$snd_bytes" "$dir"
    cat "$dir/expected/ARCH3D.BSA" "$dir/expected/DAGGER.SND" >"$dir/expected/both"
    gzip -6 -c "$dir/expected/both" >"$dir/both.gz"
    echo "$set set: archive $(stat -c %s "$dir/PACKED.DAT") bytes, gzip -6:" \
        "$(stat -c %s "$dir/both.gz") bytes, expanded: $(stat -c %s "$dir/expected/both") bytes"

    run_kestrune() {
        rm -f "$out"/*
        run "$set.kestrune" "$cli" -q "$dir/PACKED.DAT" "$out" >/dev/null
    }
    run_gzip() {
        rm -f "$out"/*
        run "$set.gzip" gzip -dc "$dir/both.gz" >"$out/both"
    }
    run_kestrune
    cmp "$dir/expected/ARCH3D.BSA" "$out/ARCH3D.BSA"
    cmp "$dir/expected/DAGGER.SND" "$out/DAGGER.SND"
    run_gzip
    cmp "$dir/expected/both" "$out/both"
    rm -f "$work/$set".*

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

    local kestrune gzip_time ratio peak gzip_peak
    kestrune=$(median "$work/$set.kestrune.times")
    gzip_time=$(median "$work/$set.gzip.times")
    ratio=$(awk -v k="$kestrune" -v g="$gzip_time" 'BEGIN { printf "%.3f", k / g }')
    peak=$(sort -n "$work/$set.kestrune.rss" | tail -1)
    gzip_peak=$(sort -n "$work/$set.gzip.rss" | tail -1)
    printf '%s set, %d rounds:\n' "$set" "$rounds"
    printf '  kestrune-cli: median %.3f s, peak resident %s MiB\n' "$kestrune" "$(mib "$peak")"
    printf '  gzip -dc:     median %.3f s, peak resident %s MiB\n' "$gzip_time" "$(mib "$gzip_peak")"
    printf '  ratio (kestrune-cli / gzip -dc): %s, target at most %s%s\n' "$ratio" "$max_ratio" "$checked"
    if [ "$peak" -gt "$max_rss_kib" ]; then
        echo "extract.sh: peak resident memory above 6 MiB on the $set set" >&2
        status=1
    fi
    if [ "$quick" -eq 0 ] && above "$ratio" "$max_ratio"; then
        echo "extract.sh: kestrune-cli slower than $max_ratio of gzip -dc on the $set set" >&2
        status=1
    fi
    rm -rf "$dir"
}

# The peer race: decoder_bench's BM_Race benchmarks, medians of their
# repetitions in its CSV report (name, iterations, real_time, ...).
race_peer() {
    if [ ! -x "$decoder_bench" ] ||
        ! "$decoder_bench" --benchmark_list_tests | grep -q '^BM_RaceStormLib'; then
        echo "StormLib race skipped: decoder_bench was built without StormLib (libstorm-dev)"
        return
    fi
    local options=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
    [ "$quick" -eq 1 ] && options=(--benchmark_min_time=0.01)
    "$decoder_bench" --benchmark_filter='^BM_Race' --benchmark_format=csv "${options[@]}" \
        2>/dev/null >"$work/race.csv"
    local set arg kestrune storm speedup
    for set in easy hard; do
        arg=$([ "$set" = easy ] && echo 0 || echo 1)
        time_of() {
            awk -F, -v name="\"BM_Race$1/set:$arg" \
                'index($1, name) == 1 && ($1 ~ /_median"$/ || $1 ~ /[0-9]"$/) { print $3 }' \
                "$work/race.csv" | head -1
        }
        kestrune=$(time_of Kestrune)
        storm=$(time_of StormLib)
        speedup=$(awk -v k="$kestrune" -v s="$storm" 'BEGIN { printf "%.2f", s / k }')
        printf '%s set, the same chunk streams in memory:\n' "$set"
        printf '  kestrune Expand: median %.2f ms, StormLib explode: median %.2f ms\n' "$kestrune" "$storm"
        if [ "$set" = hard ]; then
            printf '  kestrune %s times as fast, target at least %s%s\n' "$speedup" "$min_peer_speedup" "$checked"
            if [ "$quick" -eq 0 ] && above "$min_peer_speedup" "$speedup"; then
                echo "extract.sh: kestrune less than $min_peer_speedup times as fast as StormLib" >&2
                status=1
            fi
        else
            printf '  kestrune %s times as fast\n' "$speedup"
        fi
    done
}

race_set easy 0.5
race_set hard 0.7
race_peer
exit $status
