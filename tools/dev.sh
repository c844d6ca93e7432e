#!/usr/bin/env bash
# The developer's entry point: installs what is missing, builds, runs.
#
#   tools/dev.sh sample   build, extract samples/PACKED.DAT, check the files
#   tools/dev.sh test     build twice (optimised; AddressSanitizer and
#                         UndefinedBehaviorSanitizer) and run every test
#
# Builds go to build/<name>. Needs a Debian machine; installs packages with
# apt-get (through sudo when not run as root).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(cmake make g++ googletest libgtest-dev qt6-base-dev)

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

run_tests() {
    ctest --test-dir "$root/build/$1" --output-on-failure -j "$jobs"
}

case "${1:-}" in
sample)
    install_missing "${packages[@]}"
    build release -DCMAKE_BUILD_TYPE=Release
    extract_sample
    ;;
test)
    install_missing "${packages[@]}"
    build sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=ON
    run_tests sanitize
    build release -DCMAKE_BUILD_TYPE=Release
    run_tests release
    ;;
*)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 1
    ;;
esac
