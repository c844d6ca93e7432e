#!/usr/bin/env bash
# The developer's entry point: installs what is missing, builds, runs. The
# commands are in usage below. Builds go to build/<name>. Needs a Debian
# machine; installs packages with apt-get (through sudo when not run as root).
set -euo pipefail

usage() {
    cat <<'USAGE'
tools/dev.sh sample   build, extract samples/PACKED.DAT, check the files
tools/dev.sh test [STAGE...]
                      run the named stages in this order, every stage when
                      none is named:
                        sanitize  build with AddressSanitizer and
                                  UndefinedBehaviorSanitizer, run every test
                        fuzz      a short fuzzing run of both targets at
                                  once, beside the stages after it; its
                                  output comes at the end
                        windows   the Windows stage, as tools/dev.sh windows
                        release   build optimised, run every test
                        package   build the Debian package, check it with
                                  lintian (no hardening hint allowed) and
                                  hardening-check, install it, try it and
                                  remove it
                        web       build the browser page and drive it in
                                  Chromium and Firefox
                        portable  build each portable tarball twice and
                                  compare, run the x86-64 one's
                                  kestrune-cli on the sample in an empty
                                  root
                        cross     cross-build the core, kestrune-cli and
                                  their tests for aarch64, armhf and s390x
                                  (big-endian) Linux and run the tests
                                  under qemu-user, and the ARM tarballs'
                                  kestrune-cli as the portable stage runs
                                  the x86-64 one
tools/dev.sh windows  cross-build Kestrune.exe and kestrune-cli.exe, test them
                      under Wine, build them and the release zip
                      build/win32/Kestrune-*-win32.zip a second time to
                      compare, and drive the programs from the zip
tools/dev.sh portable build/portable/kestrune-<version>-linux-x86_64.tar.gz,
                      and build/portable-MACHINE/ ...-linux-MACHINE.tar.gz
                      for aarch64 and armhf: a static kestrune-cli, its
                      man page, README.txt, LICENSE and SHA256SUMS
tools/dev.sh bench    build optimised, natively and for Windows (and the
                      page, when bench/page_bench.mjs is there), run the
                      micro benchmarks, then bench/extract.sh: the data
                      sets against gzip -dc and cat on one core and on
                      four, against StormLib's explode, the Windows build
                      under Wine and the page in the browsers; ends in a
                      table of the figures and fails on a missed goal
tools/dev.sh fuzz [SECONDS]
                      build the libFuzzer targets with clang and run each
                      for SECONDS (default 600); fails on any finding
tools/dev.sh coverage [FILE...]
                      build with gcov's line counts into build/coverage,
                      run every test, and print how many lines of each
                      file of the core ran; for each FILE named (such as
                      output/output_file.cpp), also every line that never
                      ran. The annotated files are left in
                      build/coverage/gcov
tools/dev.sh format [fix]
                      check that every C++ file is as clang-format lays it
                      out (.clang-format); with fix, lay them out so
tools/dev.sh web [serve]
                      build the browser page into build/web/site with
                      Emscripten; with serve, also serve it on localhost
                      (PORT, default 8080) until interrupted

JOBS sets how many compilers and tests run at once (default: every core).
Packages, zips and tarballs take the last commit's time as SOURCE_DATE_EPOCH,
unless it is set, so that the same commit gives the same bytes.
USAGE
}

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Building and extracting need no more than these.
packages=(cmake make g++ qt6-base-dev)
# The tests and the benchmarks, and a virtual X server and xdotool for the
# desktop entry's window-class test; the fuzzing run adds clang
# (install_clang).
test_packages=(googletest libgtest-dev libbenchmark-dev time xvfb xdotool)
# The Debian package: rsvg-convert (the icon's test), dpkg-shlibdeps and file
# (its Depends), lintian, the desktop validators, man and devscripts'
# hardening-check.
package_packages=(librsvg2-bin dpkg-dev file lintian appstream desktop-file-utils man-db
                  devscripts)
# StormLib, a peer implode packer and decoder: the oracle test packs with it
# and the benchmarks race its explode. Neither is shipped.
peer_packages=(libstorm-dev)
# The Windows build: MinGW-w64, 32-bit Wine, and for driving the dialog a
# virtual X server, xdotool and ImageMagick's import; icoutils' wrestool and
# icotool read the program's resources; Info-ZIP's zip packs the release zip.
windows_packages=(g++-mingw-w64-i686 wine wine32:i386 fonts-wine xvfb xdotool icoutils
                  imagemagick zip)
# The second build of a release, in another time zone (as_another_builder).
reproducible_packages=(tzdata)

# The cross builds for other Linux machines, a row each: the machine as its
# toolchain file cmake/linux-MACHINE.cmake names it, Debian's package of its
# cross compiler and the qemu-user program that runs its programs here.
# Their tests are built against GoogleTest's source. s390x stores its words
# big end first; no player has one, so it is tested and not shipped.
cross_machines=(
    "aarch64 g++-aarch64-linux-gnu   qemu-aarch64-static"
    "armhf   g++-arm-linux-gnueabihf qemu-arm-static"
    "s390x   g++-s390x-linux-gnu     qemu-s390x-static"
)
# The machines of the portable tarballs cross-built beside this machine's
# own (an x86-64 PC's).
portable_machines=(aarch64 armhf)
# The cross stage: GoogleTest's source, qemu-user and readelf, besides the
# compilers.
cross_packages=(cmake make binutils googletest qemu-user-static)

# The layout check of the C++ sources.
format_packages=(clang-format git)

# The browser page: Debian's Emscripten, and for its test Chromium and
# Firefox driven by puppeteer-core from npm.
web_packages=(emscripten chromium firefox-esr)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# missing PACKAGE...: prints those of the packages that are not installed.
missing() {
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$package"
    done
}

install_missing() {
    local missing
    mapfile -t missing < <(missing "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# clang, and the runtime (libFuzzer, the sanitizers) of that clang, which
# Debian packages by clang's major version.
install_clang() {
    install_missing clang
    install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
}

# The packages of the tests of a native build.
install_test_tools() {
    install_missing "${packages[@]}" "${test_packages[@]}" "${package_packages[@]}" \
        "${peer_packages[@]}"
}

# with_source_date COMMAND...: runs COMMAND with SOURCE_DATE_EPOCH, which
# the packages take their time stamps from: as set, or in a git checkout
# the time of the last commit.
with_source_date() {
    local epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
    if [ -n "$epoch" ]; then
        SOURCE_DATE_EPOCH=$epoch "$@"
    else
        "$@"
    fi
}

# build NAME [cmake options...]: configures and builds build/NAME.
build() {
    local name=$1
    shift
    cmake -S "$root" -B "$root/build/$name" -DKESTRUNE_WERROR=ON "$@" >/dev/null
    cmake --build "$root/build/$name" -j "$jobs"
}

# The optimised build that the tests, the benchmarks and the package use; the
# sample's build leaves its tests and benchmarks out.
release_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DKESTRUNE_BENCHMARKS=ON)

# Unpacks the bundled sample into a folder that does not exist yet, so that
# kestrune-cli creates it, and checks both files against their checksums.
extract_sample() {
    local out="$root/build/sample"
    rm -rf "$out"
    "$root/build/release/cli/kestrune-cli" "$root/samples/PACKED.DAT" "$out"
    (cd "$out" && sha256sum -c "$root/samples/SHA256SUMS")
}

# The figures for people; CI runs both briefly as tests labelled "bench".
# The Windows build races under Wine, and the page, when it has a benchmark,
# in the browsers. extract.sh judges every goal after the last race.
run_benchmarks() {
    local site=()
    [ ! -f "$root/bench/page_bench.mjs" ] || site=(--site "$root/build/web/site")
    "$root/build/release/bench/decoder_bench"
    bash "$root/bench/extract.sh" --windows "$root/build/win32" "${site[@]}" "$root/build/release"
}

run_tests() {
    ctest --test-dir "$root/build/$1" --output-on-failure -j "$jobs"
}

# Says what it is about to change on the machine before it does.
install_windows_tools() {
    local has_i386=yes wanted
    dpkg --print-foreign-architectures | grep -qx i386 || has_i386=
    mapfile -t wanted < <(missing "${windows_packages[@]}")
    [ -n "$has_i386" ] && [ ${#wanted[@]} -eq 0 ] && return 0
    local change="installing ${wanted[*]}"
    [ -n "$has_i386" ] || change="adding the i386 architecture to dpkg, then $change"
    echo "The Windows programs are tested under 32-bit Wine: $change" >&2
    [ -n "$has_i386" ] || as_root dpkg --add-architecture i386
    install_missing "${wanted[@]}"
}

# Builds the Debian package from the release build and checks it with
# lintian: no error, and none of its hints about hardening, informational
# ones included; then its programs with hardening-check. Then installs, tries
# and removes it.
check_package() {
    local dir="$root/build/release"
    rm -f "$dir"/kestrune_*.deb
    with_source_date cmake --build "$dir" --target package >/dev/null
    local deb=("$dir"/kestrune_*.deb)
    [ -f "${deb[0]}" ] || { echo "no package was made in $dir" >&2; return 1; }
    local hints
    hints=$(lintian --fail-on error --info --display-info "${deb[0]}") ||
        { echo "$hints"; echo "lintian: errors in ${deb[0]##*/}" >&2; return 1; }
    [ -z "$hints" ] || echo "$hints"
    if grep -E '^[EWIXPC]: [^ ]+ hardening-' <<<"$hints" >&2; then
        echo "lintian: ${deb[0]##*/} is not hardened as Debian's flags would" >&2
        return 1
    fi
    echo "lintian: no error and no hardening hint in ${deb[0]##*/}"
    sh "$root/tests/package/deb_hardened.sh" "${deb[0]}" "$root/cmake/deb_lintian_overrides"
    bash "$root/tests/package/deb_installs.sh" "${deb[0]}" "$root/samples"
}

windows_options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake"
                 -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_GUI=OFF)

# make_zip FOLDER: makes the release zip of the Windows build in FOLDER.
make_zip() {
    rm -f "$1"/Kestrune-*-win32.zip
    with_source_date cmake --build "$1" --target package >/dev/null
}

# as_another_builder COMMAND...: runs COMMAND as a second builder of a
# release would, who differs from the first in each of these settings as
# well as in the folder built in.
as_another_builder() {
    (
        umask 077                     # what the build makes is its user's only
        export TZ=Pacific/Kiritimati  # 14 hours ahead of UTC, a day ahead of most
        "$@"
    )
}

# A second build of both programs and of the release zip in another folder,
# by another builder, must give the same bytes: no time stamp and no build
# path in them, nothing of the builder's.
check_reproducible() {
    local again="$root/build/win32-again"
    rm -rf "$again"
    as_another_builder cmake -S "$root" -B "$again" -DKESTRUNE_WERROR=ON -DBUILD_TESTING=OFF \
        "${windows_options[@]}" >/dev/null
    as_another_builder cmake --build "$again" -j "$jobs" >/dev/null
    for program in ui/win32/Kestrune.exe cli/kestrune-cli.exe; do
        cmp "$root/build/win32/$program" "$again/$program" ||
            { echo "$program differs between two builds" >&2; return 1; }
    done
    make_zip "$root/build/win32"
    as_another_builder make_zip "$again"
    local zip=("$root"/build/win32/Kestrune-*-win32.zip)
    cmp "${zip[0]}" "$again/${zip[0]##*/}" ||
        { echo "${zip[0]##*/} differs between two builds" >&2; return 1; }
    echo "Kestrune.exe, kestrune-cli.exe and ${zip[0]##*/}: byte-identical in a second build"
}

# Cross-builds Kestrune.exe and kestrune-cli.exe into build/win32, runs the
# cross-built tests under Wine (the resource checks among them), builds them
# and the release zip again to compare, then drives both programs from the
# zip under Wine in a virtual X server, in the background (await_background
# waits for it). Each run has a fresh prefix.
windows_build() {
    build win32 "${windows_options[@]}"
    local prefix status=0
    prefix=$(mktemp -d)
    WINEPREFIX=$prefix sh "$root/cmake/wine-run.sh" --keep-server
    WINEPREFIX=$prefix run_tests win32 || status=$?
    WINEPREFIX=$prefix timeout 20 wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    [ "$status" -eq 0 ] || return "$status"
    check_reproducible
    echo "release zip: $(ls "$root"/build/win32/Kestrune-*-win32.zip)"
    # In a virtual X server and a Wine prefix of its own, from the zip: no
    # later stage touches either.
    in_background windows-dialog \
        timeout 360 bash "$root/tests/win32/dialog_under_wine.sh" "$root/build/win32" "$root/samples"
}

portable_options=(-DCMAKE_BUILD_TYPE=Release -DKESTRUNE_PORTABLE=ON -DKESTRUNE_GUI=OFF
                  -DBUILD_TESTING=OFF -DKESTRUNE_BENCHMARKS=OFF)

# portable_build NAME [MACHINE]: the portable tarball in build/NAME, for
# MACHINE with its toolchain file, else for this machine.
portable_build() {
    local toolchain=()
    [ -z "${2:-}" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$2.cmake")
    build "$1" "${portable_options[@]}" "${toolchain[@]}" >/dev/null
    rm -f "$root/build/$1"/kestrune-*-linux-*.tar.gz
    with_source_date cmake --build "$root/build/$1" --target portable >/dev/null
}

# portable_builds [SUFFIX]: every portable tarball: this machine's in
# build/portableSUFFIX, the others in build/portable-MACHINESUFFIX.
portable_builds() {
    local suffix=${1:-} machine
    portable_build "portable$suffix"
    for machine in "${portable_machines[@]}"; do
        portable_build "portable-$machine$suffix" "$machine"
    done
}

# The portable tarballs that portable_builds made.
portable_tarballs() {
    local machine
    ls "$root"/build/portable/kestrune-*-linux-*.tar.gz
    for machine in "${portable_machines[@]}"; do
        ls "$root/build/portable-$machine"/kestrune-*-linux-*.tar.gz
    done
}

# Builds every portable tarball, and again in other folders by another
# builder to compare, then runs this machine's where nothing of the
# machine's is (tests/package/portable_runs.sh); the cross stage runs the
# others.
check_portable() {
    portable_builds
    as_another_builder portable_builds -again
    local tarball folder
    while read -r tarball; do
        folder=$(dirname "$tarball")
        cmp "$tarball" "$folder-again/${tarball##*/}" ||
            { echo "${tarball##*/} differs between two builds" >&2; return 1; }
        echo "${tarball##*/}: byte-identical in a second build"
    done < <(portable_tarballs)
    bash "$root/tests/package/portable_runs.sh" "$(portable_tarballs | head -n 1)" "$root/samples"
}

# The core, kestrune-cli and their tests, optimised, without the dialog or
# the benchmarks.
cross_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DKESTRUNE_GUI=OFF
               -DKESTRUNE_BENCHMARKS=OFF)

# cross_test MACHINE: builds build/cross-MACHINE and runs its tests under
# the toolchain file's emulator.
cross_test() {
    build "cross-$1" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-$1.cmake" "${cross_options[@]}"
    run_tests "cross-$1"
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
# from the test encoder and runs both targets for SECONDS.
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
    # Each target is one process on a core of its own, so they run side by
    # side: the stage takes SECONDS, not twice that. Both run to the end,
    # whichever finds something.
    local pids=() pid status=0
    run_fuzzer chunk "$seconds" 1024 &
    pids+=($!)
    run_fuzzer archive "$seconds" 8192 &
    pids+=($!)
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    return "$status"
}

install_web_tools() {
    install_missing cmake make "${web_packages[@]}"
    # Node.js from elsewhere than Debian often brings its own npm.
    command -v npm >/dev/null || install_missing npm
}

# Builds the page into build/web/site. Debian's Emscripten finds its acorn
# module only through NODE_PATH; its system libraries come prebuilt.
web_build() {
    export NODE_PATH=/usr/share/nodejs
    emcmake cmake -S "$root" -B "$root/build/web" -DKESTRUNE_WERROR=ON -DBUILD_TESTING=OFF \
        >/dev/null
    cmake --build "$root/build/web" -j "$jobs"
}

web_serve() {
    local port=${PORT:-8080}
    echo "Kestrune's page on http://localhost:$port/ (Ctrl+C ends)" >&2
    python3 -m http.server --bind 127.0.0.1 --directory "$root/build/web/site" "$port"
}

# Uses the page in headless Chromium and Firefox (tests/web/page_test.mjs),
# with archives from make_sample when there is one: a larger one, of the
# game's own sizes (11 and 16 MB), to catch the page while it works, and one
# that packs some 160 times over, for the file reader's worst case. Larger
# outputs than the game's are refused by Chromium's blob store where it
# judges the machine's free disk too little ("Not enough memory or disk
# space available for blob"), which says nothing of the page. Screenshots go to build/web/screenshots/<browser>.
# The two browsers run side by side, each row of the test in a fresh page;
# each one's report is printed whole once both are done.
web_test() {
    (cd "$root/tests/web" && npm ci --silent)
    local archives=() make_sample="$root/build/release/tools/make_sample"
    if [ -x "$make_sample" ]; then
        "$make_sample" --arch-bytes 11000000 --snd-bytes 16000000 "$root/build/web/large.dat"
        "$make_sample" --arch-bytes 6000000 --snd-bytes 150000000 --silent \
            "$root/build/web/packs-well.dat"
        archives=("$root/build/web/large.dat" "$root/build/web/packs-well.dat")
    fi
    local browser pids=() status=0
    for browser in chromium firefox; do
        KESTRUNE_BROWSER=$browser timeout 300 node "$root/tests/web/page_test.mjs" \
            "$root/build/web/site" "$root/samples" "$root/build/web/screenshots/$browser" \
            "${archives[@]}" >"$root/build/web/page_test-$browser.log" 2>&1 &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    for browser in chromium firefox; do
        cat "$root/build/web/page_test-$browser.log"
    done
    return "$status"
}

# The stages of tools/dev.sh test, in the order they run.
stages=(sanitize fuzz windows release package web portable cross)

stage_sanitize() {
    install_test_tools
    build sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=ON
    run_tests sanitize
}

# The fuzzing run shares no file with the other stages and keeps two cores
# busy for its 25 s whatever else runs, so it goes on beside the stages
# after it (in_background). Its packages come first, in the foreground: two
# apt-gets at once would fight over dpkg's lock.
stage_fuzz() {
    install_missing "${packages[@]}" "${test_packages[@]}"
    install_clang
    in_background fuzz-stage fuzz 25
}

stage_windows() {
    install_missing "${packages[@]}" "${test_packages[@]}" "${reproducible_packages[@]}"
    install_windows_tools
    windows_build
}

stage_release() {
    install_test_tools
    build release "${release_options[@]}"
    run_tests release
}

stage_package() {
    install_test_tools
    build release "${release_options[@]}"
    check_package
}

stage_web() {
    install_web_tools
    web_build
    web_test
}

# install_cross_compilers [MACHINE...]: the cross compilers of those
# machines of cross_machines, or of all of them.
install_cross_compilers() {
    local wanted=("$@") row machine compiler compilers=()
    for row in "${cross_machines[@]}"; do
        read -r machine compiler _ <<<"$row"
        if [ ${#wanted[@]} -eq 0 ] || [[ " ${wanted[*]} " == *" $machine "* ]]; then
            compilers+=("$compiler")
        fi
    done
    install_missing "${compilers[@]}"
}

stage_portable() {
    install_missing "${packages[@]}" "${reproducible_packages[@]}"
    install_cross_compilers "${portable_machines[@]}"
    check_portable
}

# Each machine's tests under its emulator; then each portable tarball's
# kestrune-cli, as built by the portable stage (or now), in an empty root
# under the same emulator.
stage_cross() {
    install_missing "${cross_packages[@]}"
    install_cross_compilers
    local row machine qemu
    for row in "${cross_machines[@]}"; do
        read -r machine _ qemu <<<"$row"
        cross_test "$machine"
        if [[ " ${portable_machines[*]} " == *" $machine "* ]]; then
            portable_build "portable-$machine" "$machine"
            bash "$root/tests/package/portable_runs.sh" \
                "$root/build/portable-$machine"/kestrune-*-linux-*.tar.gz "$root/samples" "$qemu"
        fi
    done
}

# Work that spends its time waiting rather than computing and shares no
# file with what follows (the fuzzing run, the dialog driven under Wine)
# goes on while the next stages run: in_background NAME COMMAND... starts
# COMMAND with its output in build/NAME.log; await_background prints each
# one's output, in the order they began, once all are done, and fails if
# any failed.
background_names=()
background_pids=()
in_background() {
    local name=$1
    shift
    mkdir -p "$root/build"
    "$@" >"$root/build/$name.log" 2>&1 &
    background_names+=("$name")
    background_pids+=($!)
}

await_background() {
    local i status=0
    for i in "${!background_pids[@]}"; do
        if ! wait "${background_pids[$i]}"; then
            status=1
            echo "${background_names[$i]} failed; its output, also in build/${background_names[$i]}.log:" >&2
        fi
        cat "$root/build/${background_names[$i]}.log"
    done
    background_names=()
    background_pids=()
    return "$status"
}

# run_stages [STAGE...]: the named stages in their order, or all of them;
# what they start in the background ends before the run does.
run_stages() {
    local wanted=("$@") stage
    [ ${#wanted[@]} -gt 0 ] || wanted=("${stages[@]}")
    for stage in "${wanted[@]}"; do
        [[ " ${stages[*]} " == *" $stage "* ]] ||
            { echo "unknown stage '$stage'; the stages: ${stages[*]}" >&2; return 1; }
    done
    local times=() started=$SECONDS
    for stage in "${stages[@]}"; do
        if [[ " ${wanted[*]} " == *" $stage "* ]]; then
            local from=$SECONDS
            "stage_$stage"
            times+=("$stage $((SECONDS - from)) s")
        fi
    done
    local from=$SECONDS
    await_background
    times+=("waiting for the background $((SECONDS - from)) s")
    # What each stage took in the foreground, for whoever makes the run
    # faster; the background's work shows as the wait at the end.
    printf 'stage times: %s; all %d s\n' "$(IFS=,; echo "${times[*]}" | sed 's/,/, /g')" \
        "$((SECONDS - started))" >&2
}

# coverage [FILE...]: the core's line counts under every test; see usage.
coverage() {
    local build="$root/build/coverage" gcda file
    build coverage -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_COVERAGE=ON -DKESTRUNE_BENCHMARKS=OFF
    # Counts add up across runs: each report is of one run alone.
    find "$build" -name '*.gcda' -delete
    ctest --test-dir "$build" -j "$jobs" --output-on-failure
    rm -rf "$build/gcov"
    mkdir "$build/gcov"
    while IFS= read -r gcda; do
        (cd "$build/gcov" && gcov -r -s "$root" "$gcda") >>"$build/gcov/summary.txt"
    done < <(find "$build"/{decompress,text_and_paths,output,archive} -name '*.gcda')
    # gcov's summary: "File 'output/output_file.cpp'", then "Lines executed:...".
    awk -F"'" '/^File / { file = $2 } /^Lines executed/ && file ~ /\.cpp$/ { print file ": " $0 }' \
        "$build/gcov/summary.txt" | sort -u
    for file in "$@"; do
        echo "never run in $file:"
        grep -E '^ *(#####|=====):' "$build/gcov/$(basename "$file").gcov" || echo "  (none)"
    done
}

# format [fix]: every tracked C++ file against .clang-format; fails on the
# first difference unless told to fix them.
check_format() {
    install_missing "${format_packages[@]}"
    local files
    mapfile -t files < <(git -C "$root" ls-files '*.cpp' '*.h')
    if [ "${1:-}" = fix ]; then
        (cd "$root" && clang-format -i "${files[@]}")
    else
        (cd "$root" && clang-format --dry-run -Werror "${files[@]}")
    fi
}

case "${1:-}" in
sample)
    install_missing "${packages[@]}"
    build release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKESTRUNE_BENCHMARKS=OFF
    extract_sample
    ;;
bench)
    install_missing "${packages[@]}" "${test_packages[@]}" "${peer_packages[@]}"
    install_windows_tools
    build release "${release_options[@]}"
    build win32 "${windows_options[@]}"
    if [ -f "$root/bench/page_bench.mjs" ]; then
        install_web_tools
        web_build
        (cd "$root/tests/web" && npm ci --silent)
    fi
    run_benchmarks
    ;;
test)
    shift
    run_stages "$@"
    ;;
format)
    check_format "${2:-}"
    ;;
coverage)
    install_missing "${packages[@]}" "${test_packages[@]}"
    shift
    coverage "$@"
    ;;
web)
    install_web_tools
    web_build
    [ "${2:-}" != serve ] || web_serve
    ;;
windows)
    stage_windows
    await_background
    ;;
portable)
    install_missing "${packages[@]}"
    install_cross_compilers "${portable_machines[@]}"
    portable_builds
    portable_tarballs
    ;;
fuzz)
    install_missing "${packages[@]}" "${test_packages[@]}"
    install_clang
    fuzz "${2:-600}"
    ;;
*)
    usage >&2
    exit 1
    ;;
esac
