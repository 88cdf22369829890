#!/usr/bin/env bash
# Installs the game into a staging prefix and checks what a packager checks:
# every file where it belongs and nothing else, the media as in the source
# tree, the desktop icons at their sizes, and both desktop files accepted by
# their validators.
# Usage: layout_test.sh BUILD_DIR SOURCE_DIR WORK_DIR APP_ID
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/appstream.sh"
build=$1 source=$2 work=$3 id=$4
stage=$work/stage

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$stage" >"$work/install.log"

media="courier_16.png kursor.png ikona.bmp kafelki.png ono.png moneta_prawy.wav moneta_lewy.wav koniec.wav nowa_gra.wav"
sizes="16 32 48 64 128 256"
{
    echo bin/dromelka
    echo libexec/dromelka/dromelka
    for file in $media; do echo "share/dromelka/media/$file"; done
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    for size in $sizes; do echo "share/icons/hicolor/${size}x$size/apps/$id.png"; done
    echo share/man/man6/dromelka.6.gz
    echo share/doc/dromelka/copyright
    echo share/doc/dromelka/changelog.gz
} | sort >"$work/expected.txt"
(cd "$stage" && find . -type f -printf '%P\n' | sort) >"$work/installed.txt"
diff -u "$work/expected.txt" "$work/installed.txt" >&2 ||
    fail "installed files (+) differ from the expected layout (-)"

[ -x "$stage/bin/dromelka" ] || fail "bin/dromelka is not executable"
[ -x "$stage/libexec/dromelka/dromelka" ] || fail "libexec/dromelka/dromelka is not executable"
for file in $media; do
    cmp "$source/media/$file" "$stage/share/dromelka/media/$file" ||
        fail "installed media/$file differs from the source tree's"
done
for size in $sizes; do
    icon=$stage/share/icons/hicolor/${size}x$size/apps/$id.png
    kind=$(file -b "$icon")
    [[ $kind == "PNG image data, $size x $size,"* ]] ||
        fail "$icon should be a ${size}x$size PNG, is: $kind"
done
gzip -t "$stage/share/man/man6/dromelka.6.gz" "$stage/share/doc/dromelka/changelog.gz" ||
    fail "the manual page or the changelog is not valid gzip"

desktop=$stage/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx 'Exec=dromelka' "$desktop" || fail "$desktop should start the launcher: Exec=dromelka"
grep -qx "Icon=$id" "$desktop" || fail "$desktop should name the icon $id"
grep -q '^Categories=.*\bGame;' "$desktop" || fail "$desktop is not in the Game category"

metainfo=$stage/share/metainfo/$id.metainfo.xml
appstream_accepts "$work/appstream.txt" validate "$metainfo" ||
    { cat "$work/appstream.txt" >&2; fail "appstreamcli rejects $metainfo"; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $id.desktop"
echo "install layout: $(wc -l <"$work/installed.txt") files in place, desktop entry and metainfo valid"
