#!/usr/bin/env bash
# Builds the .deb with scripts/package-deb and checks it as a packager would:
# the files it lists, the control fields, the packages of Allegro's libraries
# in Depends (from the binary, by dpkg-shlibdeps), and no lintian errors or
# warnings.
# Usage: deb_test.sh SOURCE_DIR WORK_DIR APP_ID
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/appstream.sh"
source=$1 work=$2 id=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$source/scripts/package-deb" "$work/build" >"$work/package.log" 2>&1 ||
    { cat "$work/package.log" >&2; fail "scripts/package-deb failed"; }
debs=("$work"/build/dromelka_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one dromelka_*.deb in $work/build"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./||' | sort >"$work/files.txt"
{
    echo usr/games/dromelka
    echo usr/libexec/dromelka/dromelka
    for file in courier_16.png ikona.bmp kafelki.png kursor.png ono.png \
        moneta_prawy.wav moneta_lewy.wav koniec.wav nowa_gra.wav; do
        echo "usr/share/dromelka/media/$file"
    done
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/metainfo/$id.metainfo.xml"
    for size in 16 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x$size/apps/$id.png"; done
    echo usr/share/man/man6/dromelka.6.gz
    echo usr/share/doc/dromelka/copyright
    echo usr/share/doc/dromelka/changelog.gz
} | sort >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/files.txt" >&2 || fail "the .deb's files (+) differ from the expected (-)"

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = dromelka ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)', expected games"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# Each Allegro library the game is linked against, and the two that ask the
# home router (miniupnpc, libnatpmp), must come with a dependency
# on the package of this system that ships it, whatever that package is
# called on this release.
depends=$(field Depends)
dpkg-deb -x "$deb" "$work/unpacked"
libraries=$(objdump -p "$work/unpacked/usr/libexec/dromelka/dromelka" |
    awk '$1 == "NEEDED" && $2 ~ /^(liballegro|libminiupnpc|libnatpmp)/ { print $2 }')
[ -n "$libraries" ] || fail "the game in the .deb is linked against no Allegro library"
for library in $libraries; do
    owner=$(dpkg-query -S "*/$library" | cut -d: -f1 | sort -u)
    [ "$(wc -w <<<"$owner")" -eq 1 ] || fail "no one package ships $library: '$owner'"
    tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qx "$owner" ||
        fail "Depends lacks $owner, which ships $library: $depends"
done

# lintian runs AppStream's validator on the metainfo where it is new enough to
# (Debian 13); that finding counts only as appstream.sh takes it.
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1; then
    cat "$work/lintian.txt" >&2
    if grep -E '^[EW]: ' "$work/lintian.txt" | grep -qv ' appstream-metadata-validation-failed '; then
        fail "lintian reports errors or warnings"
    fi
    appstream_accepts "$work/appstream.txt" validate-tree "$work/unpacked" ||
        { cat "$work/appstream.txt" >&2; fail "AppStream's validator, run by lintian, rejects the package"; }
fi
echo "deb: $(basename "$deb"), $(wc -l <"$work/files.txt") files; Depends: $depends"
