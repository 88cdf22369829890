#!/usr/bin/env bash
# Packages one commit a second time with scripts/package-deb, in a build
# folder of its own and at least seconds after the first (the package the
# .deb test built, FIRST_BUILD), with SOURCE_DATE_EPOCH unset as a person
# would run it, and checks that the two .deb files are the same bytes and
# are named after the project's version. On a difference it names the
# archive member, and inside the control and data archives the entry, that
# differ.
# Usage: deb_reproducible_test.sh SOURCE_DIR WORK_DIR VERSION FIRST_BUILD
set -euo pipefail
source=$1 work=$2 version=$3 first_build=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
unset SOURCE_DATE_EPOCH
[ -d "$first_build" ] || fail "no first package in $first_build: the .deb test builds it"
ln -s "$first_build" "$work/first"
sleep 2
"$source/scripts/package-deb" "$work/second" >"$work/second.log" 2>&1 ||
    { cat "$work/second.log" >&2; fail "scripts/package-deb failed in $work/second"; }

name=dromelka_${version}_$(dpkg --print-architecture).deb
for run in first second; do
    [ -f "$work/$run/$name" ] ||
        fail "no $name in $work/$run: $(cd "$work/$run" && echo *.deb)"
done
first=$work/first/$name second=$work/second/$name

# Names the archive members of the two packages that differ, and inside the
# tar members the entries that differ.
name_differences() {
    local run member part
    for run in first second; do
        mkdir -p "$work/$run.ar"
        (cd "$work/$run.ar" && ar x "$work/$run/$name")
        ar t "$work/$run/$name" >"$work/$run.members"
    done
    diff -u "$work/first.members" "$work/second.members" >&2 ||
        echo "  the two list different members (above)" >&2
    while read -r member; do
        cmp -s "$work/first.ar/$member" "$work/second.ar/$member" && continue
        echo "  member $member differs" >&2
        [[ $member == *.tar* ]] || continue
        part=${member%%.*}
        for run in first second; do
            mkdir -p "$work/$run.ar/$part"
            tar -xf "$work/$run.ar/$member" -C "$work/$run.ar/$part"
            TZ=UTC tar -tv --full-time -f "$work/$run.ar/$member" >"$work/$run.ar/$part.list"
        done
        diff -u "$work/first.ar/$part.list" "$work/second.ar/$part.list" >&2 ||
            echo "  the entries' names, modes, owners or times differ (above)" >&2
        diff -rq "$work/first.ar/$part" "$work/second.ar/$part" >&2 || true
    done <"$work/first.members"
}

if ! cmp -s "$first" "$second"; then
    echo "FAIL: $first and $second differ" >&2
    name_differences
    exit 1
fi

# Every entry of the data archive carries the time of the last commit.
if expected=$(git -C "$source" log -1 --format=%ct 2>/dev/null); then
    times=$(dpkg-deb --fsys-tarfile "$first" | TZ=UTC tar -tv --full-time | awk '{print $4 " " $5}' | sort -u)
    wanted=$(date -u -d "@$expected" '+%Y-%m-%d %H:%M:%S')
    [ "$times" = "$wanted" ] || fail "the files in $first are not all dated $wanted (the last commit): $times"
fi

echo "deb reproducible: $name the same bytes from two builds ($(stat -c %s "$first") bytes)"
