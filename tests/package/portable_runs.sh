#!/bin/sh
# Unpacks the portable tarball and checks it: the files it should hold and
# their SHA256SUMS, a kestrune-cli without a program interpreter (static),
# and that kestrune-cli in an empty root, a folder holding only it and the
# sample, extracts the sample to its checksums. Where chroot is refused (not
# root, or a container without the right), that run is skipped with the
# reason. A kestrune-cli for another machine runs under EMULATOR, a
# statically linked qemu-user program (qemu-aarch64-static), which is put
# into the empty root beside it.
#   portable_runs.sh kestrune-VERSION-linux-MACHINE.tar.gz SAMPLES [EMULATOR]
set -eu
tarball=$(realpath "$1")
samples=$(realpath "$2")
name=$(basename "$tarball" .tar.gz)

fail() {
    echo "portable_runs: $*" >&2
    exit 1
}

emulator=
if [ -n "${3:-}" ]; then
    emulator=$(command -v "$3") || fail "no emulator $3 (Debian: apt-get install qemu-user-static)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tar -tzf "$tarball" | LC_ALL=C sort >"$work/members"
cat >"$work/expected" <<LIST
$name/
$name/LICENSE
$name/README.txt
$name/SHA256SUMS
$name/kestrune-cli
$name/kestrune-cli.1
LIST
diff -u "$work/expected" "$work/members" || fail "the tarball's members differ from the list (- wanted, + found)"
tar -xzf "$tarball" -C "$work"
(cd "$work/$name" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files"
# What README.txt tells the player to type works in this folder, and the
# man page sends nobody to a program that is not here.
for command in "./kestrune-cli" "man -l kestrune-cli.1" "sha256sum -c SHA256SUMS"; do
    grep -qF "$command" "$work/$name/README.txt" || fail "README.txt does not say '$command'"
done
if grep -q '^\.BR kestrune (1)' "$work/$name/kestrune-cli.1"; then
    fail "the man page names kestrune(1), which the tarball does not hold"
fi
if readelf --program-headers "$work/$name/kestrune-cli" | grep -q INTERP; then
    fail "kestrune-cli needs a program interpreter: it is not linked statically"
fi

mkdir "$work/root"
cp "$work/$name/kestrune-cli" "$samples/PACKED.DAT" "$work/root/"
run=/kestrune-cli
if [ -n "$emulator" ]; then
    cp "$emulator" "$work/root/emulator"
    run="/emulator /kestrune-cli"
fi
if ! chroot "$work/root" $run --version >"$work/version" 2>"$work/refused"; then
    if grep -q '^chroot: cannot change root directory' "$work/refused"; then
        echo "portable_runs: SKIPPED the run in an empty root: $(cat "$work/refused")"
        exit 0
    fi
    cat "$work/refused" >&2
    fail "kestrune-cli --version fails in an empty root"
fi
chroot "$work/root" $run -q /PACKED.DAT /out >/dev/null
(cd "$work/root/out" && sha256sum -c --quiet "$samples/SHA256SUMS") ||
    fail "the files extracted in an empty root do not match samples/SHA256SUMS"
echo "portable_runs: $name.tar.gz: $(cat "$work/version") extracts the sample in an empty root${emulator:+ under ${emulator##*/}}"
