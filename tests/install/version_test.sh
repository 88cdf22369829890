#!/usr/bin/env bash
# The version is set once, in CMakeLists.txt's project(); the files written by
# hand that name it must agree: the metainfo's newest release, the manual
# page's header, the changelog's top entry and the README's .deb file name.
# The three dated ones must also give the release the same day.
# Usage: version_test.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1 version=$2
status=0

check() {
    local what=$1 found=$2 wanted=$3
    if [ "$found" != "$wanted" ]; then
        echo "FAIL: $what is '$found', expected '$wanted'" >&2
        status=1
    fi
}

# The first <release> of <releases>, which lists the newest first.
release=$(grep -m1 -o '<release [^>]*>' "$source/packaging/org.dromelka.dromelka.metainfo.xml" || true)
metainfo_version=$(sed -n 's/.* version="\([^"]*\)".*/\1/p' <<<"$release")
metainfo_date=$(sed -n 's/.* date="\([^"]*\)".*/\1/p' <<<"$release")
check "the metainfo's newest release" "$metainfo_version" "$version"

# .TH DROMELKA 6 DATE "Dromelka VERSION" "Games"
th=$(grep -m1 '^\.TH ' "$source/packaging/dromelka.6")
man_date=$(awk '{print $4}' <<<"$th")
check "the manual page's .TH version" "$(sed -n 's/^[^"]*"Dromelka \([^"]*\)".*/\1/p' <<<"$th")" "$version"

# dromelka (VERSION) unstable; urgency=medium ... -- Name <mail>  DATE
changelog=$source/packaging/changelog
check "the changelog's top entry" "$(sed -n '1s/^dromelka (\([^)]*\)).*/\1/p' "$changelog")" "$version"
changelog_date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n1)" +%F)

check "the manual page's date" "$man_date" "$metainfo_date"
check "the changelog's top entry's date" "$changelog_date" "$metainfo_date"

# Every .deb file name in the README.
names=$(grep -o 'dromelka_[^_ ]*_[a-z0-9]*\.deb' "$source/README.md" | sort -u)
[ -n "$names" ] || { echo "FAIL: the README names no .deb file" >&2; status=1; }
for name in $names; do
    check "the README's package file name" "$name" "dromelka_${version}_${name##*_}"
done

[ "$status" -eq 0 ] && echo "version: $version in the metainfo, manual page, changelog and README, released $metainfo_date"
exit "$status"
