#!/usr/bin/env bash
# End-to-end benchmark: kestrune-cli against gzip -dc on the same bytes, on
# two data sets, then kestrune's Expand against StormLib's explode.
#
#   bench/extract.sh [--quick] [--rounds N] [--windows WIN_BUILD_DIR] [BUILD_DIR]
#
# For each set, make_bench_set from BUILD_DIR (default build/release) writes a
# deterministic archive (entry 0 of about 11 MB, entry 1 of about 16 MB) and
# prints its token mix; gzip -6 packs the same two expanded files, one after
# the other, as one file. The easy set is the sample's data through our own
# encoder; the hard set has the token mix of archives made by other implode
# packers. Then, over the rounds, it times kestrune-cli extracting the
# archive and gzip -dc expanding its file, one run of each per round, and
# takes their ratio within each round. For a fair race both read a file that
# is already in the page cache (one untimed run of each goes first), both
# write the same 27 MB into new files in the same folder (the outputs of a
# round are removed before the next one, untimed), and both are timed the
# same way, as a whole process started through /usr/bin/time, which also
# gives the peak resident memory. kestrune-cli runs with -q, and the
# decoder's "Literal setting" lines go to /dev/null. The hard set races
# twice: with the machine's cores free, and with both programs on one core
# (taskset -c 0).
#
# Prints per race the medians of both, the median of the ratios and
# kestrune-cli's peak memory; then, when decoder_bench was built with
# StormLib, both decoders over the same chunk streams in memory, in rounds of
# one repetition of each within the same process, and the median of how many
# times faster kestrune is within each round.
#
# With --windows, the hard set also races WIN_BUILD_DIR's kestrune-cli.exe
# under Wine against the Linux kestrune-cli, both on one core, each time
# without its program's start-up: the run of --version that goes just before
# it is subtracted. Wine's server, in a prefix of its own, is started first
# and kept through the race, so that no run pays for starting it.
#
# A full run fails when an output differs from the expanded files, when a
# peak is above 8 MiB, or when a ratio misses its goal: at most 0.35 of
# gzip -dc on the easy set; on the hard set at most 0.45 with the cores free
# and 0.62 on one core; at least 2.5 times StormLib's speed on the hard set;
# under Wine at most 1.5 times the Linux program's time.
# --quick (for CI: one round on small archives) judges no figure, since a
# shared machine's timings prove nothing: it checks the outputs only.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/release
rounds=11
arch_bytes=11000000
snd_bytes=16000000
quick=0
windows=
usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 1
}
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 rounds=1 arch_bytes=1500000 snd_bytes=2500000 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift ;;
    --windows) [ $# -ge 2 ] || usage; windows=$2; shift ;;
    -*) usage ;;
    *) build=$1 ;;
    esac
    shift
done

[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "extract.sh: --rounds needs a number from 1" >&2; exit 1; }
max_rss_kib=$((8 * 1024))
min_peer_speedup=2.5
max_wine_ratio=1.5
cli=$build/cli/kestrune-cli
make_bench_set=$build/bench/make_bench_set
decoder_bench=$build/bench/decoder_bench
for program in "$cli" "$make_bench_set" /usr/bin/time gzip taskset; do
    command -v "$program" >/dev/null || { echo "extract.sh: '$program' is missing" >&2; exit 1; }
done

if [ -n "$windows" ]; then
    cli_exe=$windows/cli/kestrune-cli.exe
    [ -f "$cli_exe" ] || { echo "extract.sh: '$cli_exe' is missing" >&2; exit 1; }
    for program in wine wineserver; do
        command -v "$program" >/dev/null || { echo "extract.sh: '$program' is missing" >&2; exit 1; }
    done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-bench.XXXXXX")
cleanup() {
    if [ -d "$work/wine" ]; then
        WINEPREFIX=$work/wine timeout 20 wineserver -k 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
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
# ratios A B: the ratio of each line of file A to the same line of file B.
ratios() { paste "$1" "$2" | awk '{ printf "%.6f\n", $1 / $2 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.2f", k / 1024 }'; }
# above A B: whether A > B as numbers.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
checked=$([ "$quick" -eq 1 ] && echo ", not judged in a quick run" || true)
# missed MESSAGE: a goal missed, which fails a full run.
missed() {
    if [ "$quick" -eq 0 ]; then
        echo "extract.sh: $1" >&2
        status=1
    fi
}

# make_set SET: the archive, the expanded files and gzip's file in $work/SET.
make_set() {
    local set=$1
    local dir=$work/$set
    mkdir -p "$dir/out"
    "$make_bench_set" "$set" "$arch_bytes" "$snd_bytes" "$dir"
    cat "$dir/expected/ARCH3D.BSA" "$dir/expected/DAGGER.SND" >"$dir/expected/both"
    gzip -6 -c "$dir/expected/both" >"$dir/both.gz"
    echo "$set set: archive $(stat -c %s "$dir/PACKED.DAT") bytes, gzip -6:" \
        "$(stat -c %s "$dir/both.gz") bytes, expanded: $(stat -c %s "$dir/expected/both") bytes"
}

# expect_extracted DIR: the files extracted into DIR/out are the expected ones.
expect_extracted() {
    cmp "$1/expected/ARCH3D.BSA" "$1/out/ARCH3D.BSA"
    cmp "$1/expected/DAGGER.SND" "$1/out/DAGGER.SND"
}

# alternate FIRST SECOND: the rounds, one run of each per round. Alternating
# which goes first cancels a drift of the machine's speed.
alternate() {
    local round
    for ((round = 1; round <= rounds; ++round)); do
        if ((round % 2)); then
            "$1"
            "$2"
        else
            "$2"
            "$1"
        fi
    done
}

# race_set SET LABEL MAX_RATIO [PIN...]: the race against gzip -dc on one
# set, both programs started through PIN (such as taskset -c 0) if given.
race_set() {
    local set=$1 label=$2 max_ratio=$3
    shift 3
    local pin=("$@")
    local dir=$work/$set
    local out=$dir/out
    local name=$work/$label

    run_kestrune() {
        rm -f "$out"/*
        run "$label.kestrune" "${pin[@]}" "$cli" -q "$dir/PACKED.DAT" "$out" >/dev/null
    }
    run_gzip() {
        rm -f "$out"/*
        run "$label.gzip" "${pin[@]}" gzip -dc "$dir/both.gz" >"$out/both"
    }
    run_kestrune
    expect_extracted "$dir"
    run_gzip
    cmp "$dir/expected/both" "$out/both"
    rm -f "$name".*
    alternate run_kestrune run_gzip

    local kestrune gzip_time ratio peak gzip_peak
    kestrune=$(median "$name.kestrune.times")
    gzip_time=$(median "$name.gzip.times")
    ratios "$name.kestrune.times" "$name.gzip.times" >"$name.ratios"
    ratio=$(printf '%.3f' "$(median "$name.ratios")")
    peak=$(sort -n "$name.kestrune.rss" | tail -1)
    gzip_peak=$(sort -n "$name.gzip.rss" | tail -1)
    printf '%s, %d rounds:\n' "$label" "$rounds"
    printf '  kestrune-cli: median %.3f s, peak resident %s MiB, goal at most 8 MiB%s\n' \
        "$kestrune" "$(mib "$peak")" "$checked"
    printf '  gzip -dc:     median %.3f s, peak resident %s MiB\n' "$gzip_time" "$(mib "$gzip_peak")"
    printf '  kestrune-cli / gzip -dc within each round: median %s, goal at most %s%s\n' \
        "$ratio" "$max_ratio" "$checked"
    if [ "$peak" -gt "$max_rss_kib" ]; then
        missed "peak resident memory above 8 MiB: $label"
    fi
    if above "$ratio" "$max_ratio"; then
        missed "kestrune-cli slower than $max_ratio of gzip -dc: $label"
    fi
}

# race_wine: the Windows build under Wine against the Linux build on the
# hard set, both on one core; each extraction's time less that of the
# --version run of the same program just before it.
race_wine() {
    local dir=$work/hard
    local out=$dir/out
    local label=wine-race
    local name=$work/$label
    export WINEPREFIX=$work/wine
    sh "$root/cmake/wine-run.sh" --keep-server
    # Wine's drive Z: is the Unix root.
    local archive="Z:${dir//\//\\}\\PACKED.DAT" folder="Z:${out//\//\\}"
    windows_run() {
        rm -f "$out"/*
        local wine=(taskset -c 0 sh "$root/cmake/wine-run.sh" "$cli_exe")
        run "$label.wine.version" "${wine[@]}" --version >/dev/null
        run "$label.wine.kestrune" "${wine[@]}" -q "$archive" "$folder" >/dev/null
    }
    linux_run() {
        rm -f "$out"/*
        run "$label.linux.version" taskset -c 0 "$cli" --version >/dev/null
        run "$label.linux.kestrune" taskset -c 0 "$cli" -q "$dir/PACKED.DAT" "$out" >/dev/null
    }
    windows_run
    expect_extracted "$dir"
    linux_run
    expect_extracted "$dir"
    rm -f "$name".*
    alternate windows_run linux_run
    local side
    for side in wine linux; do
        paste "$name.$side.kestrune.times" "$name.$side.version.times" |
            awk '{ printf "%.6f\n", $1 - $2 }' >"$name.$side.times"
    done
    ratios "$name.wine.times" "$name.linux.times" >"$name.ratios"
    local ratio
    ratio=$(printf '%.3f' "$(median "$name.ratios")")
    printf 'hard set, Windows build under Wine against the Linux build, one core, %d rounds:\n' "$rounds"
    printf '  kestrune-cli.exe: median %.3f s, kestrune-cli: median %.3f s, each without its start-up\n' \
        "$(median "$name.wine.times")" "$(median "$name.linux.times")"
    printf '  kestrune-cli.exe / kestrune-cli within each round: median %s, goal at most %s%s\n' \
        "$ratio" "$max_wine_ratio" "$checked"
    if above "$ratio" "$max_wine_ratio"; then
        missed "kestrune-cli.exe under Wine slower than $max_wine_ratio times kestrune-cli"
    fi
}

# The peer race: decoder_bench's rounds of BM_RaceKestrune and
# BM_RaceStormLib, one repetition of each per set and round, in that order,
# from its CSV report (name, iterations, real_time, ...).
race_peer() {
    if [ ! -x "$decoder_bench" ] ||
        ! "$decoder_bench" --benchmark_list_tests | grep -q '^BM_RaceStormLib'; then
        echo "StormLib race skipped: decoder_bench was built without StormLib (libstorm-dev)"
        return
    fi
    local options=(--race_rounds="$rounds")
    [ "$quick" -eq 1 ] && options+=(--benchmark_min_time=0.01)
    "$decoder_bench" --benchmark_filter='^BM_Race' --benchmark_format=csv "${options[@]}" \
        2>/dev/null >"$work/race.csv"
    local set kestrune storm speedup
    for set in easy hard; do
        times_of() {
            awk -F, -v name="\"BM_Race$1/set:$set/round:" 'index($1, name) == 1 { print $3 }' \
                "$work/race.csv" >"$work/race.$1.$set"
        }
        times_of Kestrune
        times_of StormLib
        ratios "$work/race.StormLib.$set" "$work/race.Kestrune.$set" >"$work/race.$set.speedups"
        kestrune=$(median "$work/race.Kestrune.$set")
        storm=$(median "$work/race.StormLib.$set")
        speedup=$(printf '%.2f' "$(median "$work/race.$set.speedups")")
        printf '%s set, the same chunk streams in memory, %d rounds:\n' "$set" "$rounds"
        printf '  kestrune Expand: median %.2f ms, StormLib explode: median %.2f ms\n' "$kestrune" "$storm"
        if [ "$set" = hard ]; then
            printf '  kestrune as fast as StormLib times, within each round: median %s, goal at least %s%s\n' \
                "$speedup" "$min_peer_speedup" "$checked"
            if above "$min_peer_speedup" "$speedup"; then
                missed "kestrune less than $min_peer_speedup times as fast as StormLib"
            fi
        else
            printf '  kestrune as fast as StormLib times, within each round: median %s\n' "$speedup"
        fi
    done
}

make_set easy
race_set easy "easy set" 0.35
rm -rf "$work/easy"
make_set hard
race_set hard "hard set, cores free" 0.45
race_set hard "hard set, one core" 0.62 taskset -c 0
[ -z "$windows" ] || race_wine
rm -rf "$work/hard"
race_peer
exit $status
