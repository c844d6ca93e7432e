#!/usr/bin/env bash
# End-to-end benchmark: kestrune-cli against gzip -dc and against cat on the
# same bytes, on three data sets, then kestrune's decoder against StormLib's
# explode, the Windows build under Wine and the page in the browsers.
#
#   bench/extract.sh [--quick] [--rounds N] [--windows WIN_BUILD_DIR]
#                    [--site SITE_DIR] [BUILD_DIR]
#
# The sets: make_bench_set from BUILD_DIR (default build/release) writes a
# deterministic archive and the two files it expands to, and prints its
# token mix; gzip -6 packs the two files, one after the other, as one file.
# - easy: the sample's data through our own encoder, 27 MB expanded (entry 0
#   of 11 MB, entry 1 of 16 MB);
# - hard 1x: the same sizes with the token mix of archives made by other
#   implode packers;
# - hard 10x: the hard kind at ten times the sizes, 270 MB expanded. Each set
#   is removed before the next is made.
#
# "One core" is taskset -c 0; "four cores" is taskset -c 0-3, a player's
# machine (on a machine with fewer, every core it has, and it says so). Over
# the rounds each program runs once per round, the order reversed every
# other round so that a drift of the machine's speed touches them alike, and
# each ratio is taken within a round. For a fair race every program reads
# files already in the page cache (one untimed run of each goes first),
# writes the same bytes into new files in the same folder (what a run writes
# is checked and removed after it, untimed), and is timed the same way, as a
# whole process started through /usr/bin/time, which also gives its peak
# resident memory. kestrune-cli runs with -q, and the decoder's "Literal
# setting" lines go to /dev/null. The floor is cat copying the two expanded
# files: one sh running a cat for each.
#
# The races, each figure the median of its rounds with their range:
# - easy set, four cores: kestrune-cli of gzip -dc's time;
# - hard sets, one core: kestrune-cli of gzip -dc's time; four cores: of the
#   cat floor's time and of gzip -dc's; kestrune-cli's peak memory on each;
# - with --windows, on the hard 1x set, one core: WIN_BUILD_DIR's
#   kestrune-cli.exe under Wine against the Linux kestrune-cli, each time
#   without its program's start-up (the run of --version just before it is
#   subtracted); Wine's server, in a prefix of its own, is started first and
#   kept through the race, so that no run pays for starting it;
# - with StormLib, one core: peer_race, end to end over every chunk of the
#   hard 1x set's entries in memory; and decoder_bench's race over a slice
#   of each set (in the same process, cores free);
# - with --site and bench/page_bench.mjs, the page built in SITE_DIR on the
#   hard 1x archive: one line per browser with its median time as a ratio of
#   native kestrune on one core, as that script measures it.
#
# It ends with one table of every figure: measure, median, range (min-max
# and as percentages of the median), goal and whether it was met. The goals:
#   easy set, four cores, of gzip -dc           at most 0.35
#   hard sets, one core, of gzip -dc            at most 0.40 (1x and 10x)
#   hard sets, four cores, of the cat floor     at most 2.0  (1x and 10x)
#   hard 1x, four cores, of gzip -dc            at most 0.18, range within
#                                               15% either side
#   kestrune-cli's peak resident memory         8 MiB on one core, 16 MiB
#                                               on four, in every run
#   under Wine, of the Linux program            at most 1.3
#   times as fast as StormLib, end to end       at least 2.6
#   times as fast as StormLib, hard slice       at least 2.5
#   the page, in each browser, of native        at most 1.3
# Every output is checked; one that differs fails any run. A full run fails,
# after printing everything, when a goal is missed. --quick (for CI: one
# round on small sets, the large one ten times the small) judges no figure,
# since a shared machine's timings prove nothing: it checks the outputs only.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/release
rounds=11
arch_bytes=11000000
snd_bytes=16000000
quick=0
windows=
site=
usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
    exit 1
}
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=1 rounds=1 arch_bytes=1500000 snd_bytes=2500000 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift ;;
    --windows) [ $# -ge 2 ] || usage; windows=$2; shift ;;
    --site) [ $# -ge 2 ] || usage; site=$2; shift ;;
    -*) usage ;;
    *) build=$1 ;;
    esac
    shift
done

[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "extract.sh: --rounds needs a number from 1" >&2; exit 1; }
large_scale=10
cli=$build/cli/kestrune-cli
make_bench_set=$build/bench/make_bench_set
decoder_bench=$build/bench/decoder_bench
peer_race=$build/bench/peer_race
page_bench=$root/bench/page_bench.mjs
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

cores=$(nproc)
# shellcheck disable=SC2034 # the runs take them by name
pin_one=(taskset -c 0)
pin_four=(taskset -c 0-3)
if [ "$cores" -lt 4 ]; then
    pin_four=(taskset -c "0-$((cores - 1))")
    echo "This machine lets the races use $cores cores: \"four cores\" is ${pin_four[*]}"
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
table=$work/table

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
# holds A OP B: whether A OP B holds as numbers, OP one of <= and >=.
holds() { awk -v a="$1" -v b="$2" -v op="$3" 'BEGIN { exit !(op == "<=" ? a <= b : a >= b) }'; }

# row MEASURE MEDIAN RANGE GOAL MET: a row of the closing table; MET is 1
# when the goal was met, 0 when it was missed, which fails a full run, and -
# for a figure without a goal. A quick run judges nothing.
row() {
    local verdict=-
    if [ "$5" != - ] && [ "$quick" -eq 1 ]; then
        verdict="not judged"
    elif [ "$5" = 1 ]; then
        verdict=met
    elif [ "$5" = 0 ]; then
        verdict=MISSED
        status=1
    fi
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$verdict" >>"$table"
}

# judge MEASURE FILE OP GOAL [SPREAD]: a row for the figures in FILE, one a
# line: their median against GOAL (OP one of <= and >=; GOAL - for none),
# and if SPREAD is given, their range within SPREAD percent of the median
# either side.
judge() {
    local measure=$1 file=$2 op=$3 goal=$4 spread=${5:-}
    local median low high below above met=1 goal_text="$op $goal"
    median=$(median "$file")
    read -r low high < <(sort -n "$file" | awk 'NR == 1 { low = $1 } { high = $1 } END { print low, high }')
    below=$(awk -v m="$median" -v v="$low" 'BEGIN { printf "%.1f", 100 * (m - v) / m }')
    above=$(awk -v m="$median" -v v="$high" 'BEGIN { printf "%.1f", 100 * (v - m) / m }')
    if [ -n "$spread" ]; then
        goal_text="$goal_text, within ±$spread%"
        holds "$below" "$spread" "<=" && holds "$above" "$spread" "<=" || met=0
    fi
    holds "$median" "$goal" "$op" || met=0
    [ "$goal" != - ] || goal_text=- met=-
    row "$measure" "$(printf %.3f "$median")" \
        "$(printf '%.3f-%.3f (-%s%%/+%s%%)' "$low" "$high" "$below" "$above")" "$goal_text" "$met"
}

# judge_peak MEASURE NAME MAX_MIB: a row for the peak resident memory of
# the runs of NAME, every one at most MAX_MIB.
judge_peak() {
    local measure=$1 name=$2 max_mib=$3 low high met=1
    awk '{ printf "%.2f\n", $1 / 1024 }' "$work/$name.rss" >"$work/$name.mib"
    read -r low high < <(sort -n "$work/$name.mib" | awk 'NR == 1 { low = $1 } { high = $1 } END { print low, high }')
    holds "$high" "$max_mib" "<=" || met=0
    row "$measure" "$(median "$work/$name.mib") MiB" "$low-$high MiB" "<= $max_mib MiB, every run" "$met"
}

# make_set SET ARCH_BYTES SND_BYTES: the archive, the expanded files and
# gzip's file in $work/set, and $dir naming that folder.
make_set() {
    dir=$work/set
    rm -rf "$dir"
    mkdir -p "$dir/out"
    "$make_bench_set" "$1" "$2" "$3" "$dir"
    cat "$dir/expected/ARCH3D.BSA" "$dir/expected/DAGGER.SND" | gzip -6 >"$dir/both.gz"
    echo "  archive $(stat -c %s "$dir/PACKED.DAT") bytes, gzip -6: $(stat -c %s "$dir/both.gz")" \
        "bytes, expanded: $(($(stat -c %s "$dir/expected/ARCH3D.BSA") + $(stat -c %s "$dir/expected/DAGGER.SND"))) bytes"
}

# expect_extracted: the files in $dir/out are the expected ones.
expect_extracted() {
    cmp "$dir/expected/ARCH3D.BSA" "$dir/out/ARCH3D.BSA"
    cmp "$dir/expected/DAGGER.SND" "$dir/out/DAGGER.SND"
}

# The timed programs, each NAME PIN (one or four): each starts on an empty
# $dir/out and checks what it wrote there.
kestrune_run() {
    local -n pin=pin_$2
    rm -f "$dir/out"/*
    run "$1" "${pin[@]}" "$cli" -q "$dir/PACKED.DAT" "$dir/out" >/dev/null
    expect_extracted
}
gzip_run() {
    local -n pin=pin_$2
    rm -f "$dir/out"/*
    run "$1" "${pin[@]}" gzip -dc "$dir/both.gz" >"$dir/out/both"
    cat "$dir/expected/ARCH3D.BSA" "$dir/expected/DAGGER.SND" | cmp - "$dir/out/both"
}
cat_run() {
    local -n pin=pin_$2
    rm -f "$dir/out"/*
    # shellcheck disable=SC2016 # the arguments expand in the inner shell
    run "$1" "${pin[@]}" sh -c 'cat "$1" >"$3" && exec cat "$2" >"$4"' sh \
        "$dir/expected/ARCH3D.BSA" "$dir/expected/DAGGER.SND" \
        "$dir/out/ARCH3D.BSA" "$dir/out/DAGGER.SND"
    expect_extracted
}

# race RUN...: one untimed run of each RUN (a command and its words), then
# the rounds, one run of each per round, in reverse order every other round.
race() {
    local runs=("$@") round i
    for ((i = 0; i < ${#runs[@]}; ++i)); do
        ${runs[i]}
    done
    rm -f "$work"/*.times "$work"/*.rss
    for ((round = 1; round <= rounds; ++round)); do
        for ((i = 0; i < ${#runs[@]}; ++i)); do
            if ((round % 2)); then ${runs[i]}; else ${runs[${#runs[@]} - 1 - i]}; fi
        done
    done
}

# medians NAME...: prints the median seconds of each NAME's runs, NAME a
# program and its pin, as kestrune.one.
medians() {
    local name program pin
    for name in "$@"; do
        IFS=. read -r program pin <<<"$name"
        case $program in
        kestrune) program=kestrune-cli ;;
        gzip) program="gzip -dc" ;;
        esac
        [ "$pin" = one ] && pin="one core" || pin="four cores"
        printf '  %-28s median %.3f s\n' "$program, $pin:" "$(median "$work/$name.times")"
    done
}

race_easy() {
    echo "easy set, four cores, $rounds rounds:"
    race "kestrune_run kestrune.four four" "gzip_run gzip.four four"
    medians kestrune.four gzip.four
    ratios "$work/kestrune.four.times" "$work/gzip.four.times" >"$work/easy.ratios"
    judge "easy set, four cores, of gzip -dc" "$work/easy.ratios" "<=" 0.35
    judge_peak "easy set, four cores, peak memory" kestrune.four 16
}

# race_hard SIZE: the hard set of SIZE (1x or 10x) in $dir.
race_hard() {
    local size=$1
    echo "hard $size set, one core and four cores, $rounds rounds:"
    race "kestrune_run kestrune.one one" "gzip_run gzip.one one" \
        "kestrune_run kestrune.four four" "gzip_run gzip.four four" "cat_run cat.four four"
    medians kestrune.one gzip.one kestrune.four gzip.four cat.four
    ratios "$work/kestrune.one.times" "$work/gzip.one.times" >"$work/one.gzip.ratios"
    ratios "$work/kestrune.four.times" "$work/cat.four.times" >"$work/four.cat.ratios"
    ratios "$work/kestrune.four.times" "$work/gzip.four.times" >"$work/four.gzip.ratios"
    judge "hard $size, one core, of gzip -dc" "$work/one.gzip.ratios" "<=" 0.40
    judge "hard $size, four cores, of cat" "$work/four.cat.ratios" "<=" 2.0
    if [ "$size" = 1x ]; then
        judge "hard $size, four cores, of gzip -dc" "$work/four.gzip.ratios" "<=" 0.18 15
    else
        judge "hard $size, four cores, of gzip -dc" "$work/four.gzip.ratios" - -
    fi
    judge_peak "hard $size, one core, peak memory" kestrune.one 8
    judge_peak "hard $size, four cores, peak memory" kestrune.four 16
}

# race_wine: the Windows build under Wine against the Linux build on the
# hard set in $dir, both on one core; each extraction's time less that of
# the --version run of the same program just before it.
race_wine() {
    export WINEPREFIX=$work/wine
    sh "$root/cmake/wine-run.sh" --keep-server
    # Wine's drive Z: is the Unix root.
    archive="Z:${dir//\//\\}\\PACKED.DAT" folder="Z:${dir//\//\\}\\out"
    echo "hard 1x set, Windows build under Wine against the Linux build, one core, $rounds rounds:"
    race windows_run linux_run
    local side
    for side in wine linux; do
        paste "$work/$side.kestrune.times" "$work/$side.version.times" |
            awk '{ printf "%.6f\n", $1 - $2 }' >"$work/$side.alone"
        printf '  %-28s median %.3f s without its start-up\n' "$side:" "$(median "$work/$side.alone")"
    done
    ratios "$work/wine.alone" "$work/linux.alone" >"$work/wine.ratios"
    judge "hard 1x, one core, Wine of Linux" "$work/wine.ratios" "<=" 1.3
}
windows_run() {
    rm -f "$dir/out"/*
    local wine=(taskset -c 0 sh "$root/cmake/wine-run.sh" "$cli_exe")
    run wine.version "${wine[@]}" --version >/dev/null
    run wine.kestrune "${wine[@]}" -q "$archive" "$folder" >/dev/null
    expect_extracted
}
linux_run() {
    rm -f "$dir/out"/*
    run linux.version taskset -c 0 "$cli" --version >/dev/null
    run linux.kestrune taskset -c 0 "$cli" -q "$dir/PACKED.DAT" "$dir/out" >/dev/null
    expect_extracted
}

# race_peer_end_to_end: peer_race over the hard set in $dir, on one core.
race_peer_end_to_end() {
    if [ ! -x "$peer_race" ]; then
        echo "StormLib race end to end skipped: peer_race was not built (libstorm-dev)"
        return
    fi
    echo "hard 1x set, kestrune's decoder against StormLib's over every chunk, one core, $rounds rounds:"
    taskset -c 0 "$peer_race" "$dir" "$rounds" >"$work/peer"
    awk '{ print $1 }' "$work/peer" >"$work/peer.kestrune"
    awk '{ print $2 }' "$work/peer" >"$work/peer.stormlib"
    printf '  %-28s median %.2f ms\n' kestrune: "$(median "$work/peer.kestrune" | awk '{ print $1 * 1000 }')" \
        StormLib: "$(median "$work/peer.stormlib" | awk '{ print $1 * 1000 }')"
    ratios "$work/peer.stormlib" "$work/peer.kestrune" >"$work/peer.speedups"
    judge "hard 1x, one core, times StormLib, end to end" "$work/peer.speedups" ">=" 2.6
}

# race_page: bench/page_bench.mjs, when there is one, on the archive in $dir;
# a row for each line it prints: "page BROWSER MEDIAN (LOW-HIGH)", the
# page's time over the native program's, within each round.
race_page() {
    if [ ! -f "$page_bench" ] || [ -z "$site" ]; then
        echo "The page's race skipped: $([ -f "$page_bench" ] && echo "no --site given" ||
            echo "there is no bench/page_bench.mjs")"
        return
    fi
    echo "hard 1x set, the page on four cores against native kestrune on one core, $rounds rounds:"
    if ! node "$page_bench" "$site" "$dir/PACKED.DAT" "$rounds" | tee "$work/page"; then
        row "the page (page_bench.mjs failed)" - - "<= 1.3" 0
        return
    fi
    local what browser median range low high met
    while read -r what browser median range; do
        [ "$what" = page ] || continue
        range=${range#(} range=${range%)}
        low=${range%-*} high=${range#*-}
        met=1
        holds "$median" 1.3 "<=" || met=0
        row "the page, $browser, of native one core" "$median" \
            "$low-$high ($(awk -v m="$median" -v l="$low" -v h="$high" \
                'BEGIN { printf "-%.1f%%/+%.1f%%", 100 * (m - l) / m, 100 * (h - m) / m }'))" \
            "<= 1.3" "$met"
    done <"$work/page"
}

# race_peer_slices: decoder_bench's rounds of BM_RaceKestrune and
# BM_RaceStormLib, one repetition of each per set and round, in that order,
# from its CSV report (name, iterations, real_time, ...).
race_peer_slices() {
    if [ ! -x "$decoder_bench" ] ||
        ! "$decoder_bench" --benchmark_list_tests | grep -q '^BM_RaceStormLib'; then
        echo "StormLib race over slices skipped: decoder_bench was built without StormLib (libstorm-dev)"
        return
    fi
    local options=(--race_rounds="$rounds")
    [ "$quick" -eq 1 ] && options+=(--benchmark_min_time=0.01)
    "$decoder_bench" --benchmark_filter='^BM_Race' --benchmark_format=csv "${options[@]}" \
        2>/dev/null >"$work/race.csv"
    local set goal
    for set in easy hard; do
        times_of() {
            awk -F, -v name="\"BM_Race$1/set:$set/round:" 'index($1, name) == 1 { print $3 }' \
                "$work/race.csv" >"$work/race.$1.$set"
        }
        times_of Kestrune
        times_of StormLib
        printf '%s set, the same 5 chunk streams in memory, %d rounds:\n' "$set" "$rounds"
        printf '  %-28s median %.2f ms\n' kestrune: "$(median "$work/race.Kestrune.$set")" \
            StormLib: "$(median "$work/race.StormLib.$set")"
        ratios "$work/race.StormLib.$set" "$work/race.Kestrune.$set" >"$work/race.$set.speedups"
        goal=$([ "$set" = hard ] && echo 2.5 || echo -)
        judge "$set slice, times StormLib" "$work/race.$set.speedups" ">=" "$goal"
    done
}

echo "easy set:"
make_set easy "$arch_bytes" "$snd_bytes"
race_easy
echo "hard 1x set:"
make_set hard "$arch_bytes" "$snd_bytes"
race_hard 1x
[ -z "$windows" ] || race_wine
race_peer_end_to_end
race_page
echo "hard 10x set:"
make_set hard $((large_scale * arch_bytes)) $((large_scale * snd_bytes))
race_hard 10x
rm -rf "$dir"
race_peer_slices

echo
{
    printf 'measure\tmedian\trange\tgoal\tmet\n'
    cat "$table"
} | column -t -s $'\t'
[ "$status" -eq 0 ] || echo "extract.sh: a goal was missed" >&2
exit $status
