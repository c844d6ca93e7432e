#!/bin/sh
# Installs the Debian package as a user would, with apt-get, and checks it as
# it lands: its files, a changelog entry for its version, the licence as its
# copyright file, kestrune-cli from PATH on the bundled sample (its version
# and the checksums of both files), both man pages, the desktop entry and
# the AppStream metainfo by their validators. Then removes the package
# again, unless it was installed before.
#   deb_installs.sh kestrune_VERSION_ARCH.deb SAMPLES
set -eu
deb=$(realpath "$1")
samples=$(realpath "$2")
license=$(realpath "$(dirname "$0")/../../LICENSE")
id=org.kestrune.Kestrune

fail() {
    echo "deb_installs: $*" >&2
    exit 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

work=$(mktemp -d)
installed_before=$(dpkg-query -W -f='${Status}' kestrune 2>/dev/null || true)
cleanup() {
    rm -rf "$work"
    case $installed_before in
    *"install ok installed"*) echo "deb_installs: kestrune was installed before; this build stays" >&2 ;;
    *) as_root apt-get purge -y -qq kestrune >/dev/null ;;
    esac
}
trap cleanup EXIT

# Minimal images tell dpkg to leave man pages out; these two are under test.
export DEBIAN_FRONTEND=noninteractive
as_root apt-get install -y -qq --no-install-recommends \
    -o DPkg::Options::=--path-include=/usr/share/man/man1/kestrune* "$deb" >/dev/null

dpkg-query -L kestrune | while read -r path; do
    [ -d "$path" ] || echo "$path"
done | sort >"$work/files"
sort >"$work/expected" <<LIST
/usr/bin/kestrune
/usr/bin/kestrune-cli
/usr/share/applications/$id.desktop
/usr/share/doc/kestrune/changelog.gz
/usr/share/doc/kestrune/copyright
/usr/share/icons/hicolor/16x16/apps/$id.png
/usr/share/icons/hicolor/32x32/apps/$id.png
/usr/share/icons/hicolor/48x48/apps/$id.png
/usr/share/icons/hicolor/64x64/apps/$id.png
/usr/share/icons/hicolor/128x128/apps/$id.png
/usr/share/icons/hicolor/256x256/apps/$id.png
/usr/share/icons/hicolor/scalable/apps/$id.svg
/usr/share/lintian/overrides/kestrune
/usr/share/man/man1/kestrune-cli.1.gz
/usr/share/man/man1/kestrune.1.gz
/usr/share/metainfo/$id.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the list (- wanted, + found)"

version=$(dpkg-query -W -f='${Version}' kestrune)
# Read from the package itself: minimal images leave /usr/share/doc out.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/kestrune/changelog.gz | gzip -dc \
    >"$work/changelog"
latest=$(sed -n '1s/^kestrune (\([^)]*\)).*/\1/p' "$work/changelog")
[ "$latest" = "$version" ] ||
    fail "the changelog's latest entry is for '$latest', the package is $version: cmake/deb_changelog"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/kestrune/copyright |
    cmp -s - "$license" || fail "the package's copyright file is not LICENSE"
found=$(command -v kestrune-cli) || fail "kestrune-cli is not on PATH"
[ "$found" = /usr/bin/kestrune-cli ] || fail "kestrune-cli on PATH is $found, not the package's"
said=$(kestrune-cli --version)
[ "$said" = "Kestrune $version" ] || fail "kestrune-cli --version says '$said', the package is $version"
kestrune-cli -q "$samples/PACKED.DAT" "$work/out" >/dev/null
(cd "$work/out" && sha256sum -c --quiet "$samples/SHA256SUMS")

man -w kestrune-cli
man -w kestrune
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
echo "deb_installs: $(basename "$deb") installs and works"
