#!/usr/bin/env bash
# The developer's entry point: installs what is missing, builds, runs.
#
#   tools/dev.sh sample   build, extract samples/PACKED.DAT, check the files
#   tools/dev.sh test     build twice (optimised; AddressSanitizer and
#                         UndefinedBehaviorSanitizer) and run every test,
#                         with a short fuzzing run in between; cross-build
#                         the Windows programs and test them under Wine
#   tools/dev.sh windows  only the Windows part: build/win32/Kestrune.exe
#   tools/dev.sh bench    build optimised, run the micro benchmarks, then
#                         bench/extract.sh: both data sets against gzip -dc,
#                         and against StormLib's explode
#   tools/dev.sh fuzz [SECONDS]
#                         build the libFuzzer targets with clang and run each
#                         for SECONDS (default 600); fails on any finding
#
# Builds go to build/<name>. Needs a Debian machine; installs packages with
# apt-get (through sudo when not run as root).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(cmake make g++ googletest libgtest-dev libbenchmark-dev time qt6-base-dev clang
          libclang-rt-14-dev)
# StormLib, a peer implode packer and decoder: the oracle test packs with it
# and the benchmarks race its explode. Neither is shipped.
peer_packages=(libstorm-dev)
# The Windows build: MinGW-w64, 32-bit Wine, and for driving the dialog a
# virtual X server, xdotool and ImageMagick's import; icoutils' wrestool and
# icotool read the program's resources.
windows_packages=(g++-mingw-w64-i686 wine wine32:i386 fonts-wine xvfb xdotool icoutils
                  imagemagick)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build NAME [cmake options...]: configures and builds build/NAME.
build() {
    local name=$1
    shift
    cmake -S "$root" -B "$root/build/$name" -DKESTRUNE_WERROR=ON "$@" >/dev/null
    cmake --build "$root/build/$name" -j "$jobs"
}

# Unpacks the bundled sample into a folder that does not exist yet, so that
# kestrune-cli creates it, and checks both files against their checksums.
extract_sample() {
    local out="$root/build/sample"
    rm -rf "$out"
    "$root/build/release/cli/kestrune-cli" "$root/samples/PACKED.DAT" "$out"
    (cd "$out" && sha256sum -c "$root/samples/SHA256SUMS")
}

# The figures for people; CI runs both briefly as tests labelled "bench".
run_benchmarks() {
    "$root/build/release/bench/decoder_bench"
    bash "$root/bench/extract.sh" "$root/build/release"
}

run_tests() {
    ctest --test-dir "$root/build/$1" --output-on-failure -j "$jobs"
}

install_windows_tools() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    install_missing "${windows_packages[@]}"
}

# Cross-builds Kestrune.exe and kestrune-cli.exe into build/win32, runs the
# cross-built tests under Wine (the resource checks among them), then drives
# the dialog under Wine in a virtual X server. Each run has a fresh prefix.
windows_build() {
    build win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_GUI=OFF
    local prefix status=0
    prefix=$(mktemp -d)
    WINEPREFIX=$prefix run_tests win32 || status=$?
    WINEPREFIX=$prefix timeout 20 wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    [ "$status" -eq 0 ] || return "$status"
    timeout 240 bash "$root/tests/win32/dialog_under_wine.sh" "$root/build/win32" "$root/samples"
}

# run_fuzzer TARGET SECONDS MAX_LEN: one libFuzzer target over its corpus in
# build/fuzz; on a finding prints the end of its log and fails. Crashing
# inputs are kept in build/fuzz/findings.
run_fuzzer() {
    local target=$1 seconds=$2 max_len=$3
    local dir="$root/build/fuzz" log="$root/build/fuzz/$1.log" scratch=${TMPDIR:-/tmp}
    # The archive target writes each input and its output files to a scratch
    # folder; in memory that runs about twice as fast.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
    if ! TMPDIR=$scratch "$dir/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len="$max_len" \
        -rss_limit_mb=1024 -timeout=60 -artifact_prefix="$dir/findings/$target-" \
        "$dir/corpus/$target" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "$target fuzzer: FINDING, see $log and $dir/findings" >&2
        return 1
    fi
    echo "$target fuzzer: $(grep -o 'Done [0-9]* runs' "$log" | cut -d' ' -f2) runs in ${seconds} s, no findings"
}

# fuzz SECONDS: builds the fuzz targets with clang, writes fresh seed corpora
# from the test encoder and runs each target for SECONDS.
fuzz() {
    local seconds=$1 dir="$root/build/fuzz"
    cmake -S "$root" -B "$dir" -DKESTRUNE_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target chunk_fuzzer archive_fuzzer kestrune_fuzz_seeds \
        >/dev/null
    rm -rf "$dir/corpus"
    mkdir -p "$dir/findings"
    "$dir/fuzz/kestrune_fuzz_seeds" "$dir/corpus/chunk" "$dir/corpus/archive"
    # Short inputs keep the chunk target fast; archives need room for a full
    # 1,048,576-byte chunk, which takes some 6 kB even at its most compressed.
    run_fuzzer chunk "$seconds" 1024
    run_fuzzer archive "$seconds" 8192
}

case "${1:-}" in
sample)
    install_missing "${packages[@]}"
    build release -DCMAKE_BUILD_TYPE=Release
    extract_sample
    ;;
bench)
    install_missing "${packages[@]}" "${peer_packages[@]}"
    build release -DCMAKE_BUILD_TYPE=Release
    run_benchmarks
    ;;
test)
    install_missing "${packages[@]}" "${peer_packages[@]}"
    install_windows_tools
    build sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=ON
    run_tests sanitize
    fuzz 25
    windows_build
    build release -DCMAKE_BUILD_TYPE=Release
    run_tests release
    ;;
windows)
    install_missing "${packages[@]}"
    install_windows_tools
    windows_build
    ;;
fuzz)
    install_missing "${packages[@]}"
    fuzz "${2:-600}"
    ;;
*)
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 1
    ;;
esac
