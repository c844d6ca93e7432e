#!/bin/sh
# Checks every program of the Debian package with hardening-check: each of
# its findings must be "yes", but for three that this machine cannot give:
# - "Fortify Source functions: no" for a program whose lintian override
#   (OVERRIDES, which gives the reason) says so;
# - "Control flow integrity: no" while the C library's own start file, linked
#   into every program, carries no mark of indirect branch tracking and
#   shadow stacks (Debian 12's does not): the linker marks a program only
#   when all of its parts are;
# - "Stack clash protection: unknown", which hardening-check says when it
#   finds no probe loop of a stack allocation of variable size (the programs
#   make none), where the program's large frames are probed page by page,
#   which only -fstack-clash-protection does.
#   deb_hardened.sh kestrune_VERSION_ARCH.deb OVERRIDES
set -eu
deb=$(realpath "$1")
overrides=$(realpath "$2")

fail() {
    echo "deb_hardened: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

start_file=$(${CXX:-g++} -print-file-name=Scrt1.o)
start_file_marked=
if readelf --notes "$start_file" | grep -q 'x86 feature: IBT, SHSTK'; then
    start_file_marked=yes
fi

# excused PROGRAM FINDING: whether FINDING of usr/bin/PROGRAM is one of the
# three above.
excused() {
    case $2 in
    "Fortify Source functions: no"*)
        grep -q "^kestrune: hardening-no-fortify-functions \[usr/bin/$1\]" "$overrides" ;;
    "Control flow integrity: no"*)
        [ -z "$start_file_marked" ] ;;
    "Stack clash protection: unknown"*)
        objdump -d --no-show-raw-insn -M intel "$work/root/usr/bin/$1" |
            grep -A1 'sub  *rsp,0x1000$' | grep -q 'or  *QWORD PTR \[rsp\],0x0$' ;;
    *) false ;;
    esac
}

checked=
for path in "$work"/root/usr/bin/*; do
    program=${path##*/}
    file -b "$path" | grep -q '^ELF' || continue
    # hardening-check fails on its "no" findings; each is judged below.
    hardening-check "$path" >"$work/report" || true
    sed -n 's/^ \([^:]*: \)/\1/p' "$work/report" | while IFS= read -r finding; do
        case $finding in
        *": yes"*) ;;
        *) excused "$program" "$finding" ||
               { cat "$work/report" >&2; fail "usr/bin/$program: $finding"; } ;;
        esac
    done
    checked="$checked $program"
done
[ -n "$checked" ] || fail "no program in ${deb##*/}"
echo "deb_hardened: hardened as this machine allows:$checked"
