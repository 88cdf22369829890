#!/usr/bin/env bash
# scripts/common.sh where there is no apt-get and no dpkg-query, as on a
# distribution other than Debian: install_packages runs with a PATH made of
# links to every program of this machine but those two, and must go on when
# everything its lists need is present, and otherwise name exactly what is
# missing and exit 1. A module is hidden by a pkg-config in front of the real
# one that says it is not there; a program by leaving out its link.
# Usage: no_apt_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
packages=$source/scripts/packages
status=0

fail() {
    echo "FAIL: $*" >&2
    status=1
}

rm -rf "$work"
mkdir -p "$work/all"
# The first of each name along the PATH, as the shell would find it.
declare -A seen=([apt-get]=1 [dpkg-query]=1)
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
    [ -d "$folder" ] || continue
    links=()
    for program in "$folder"/*; do
        name=${program##*/}
        [ -z "${seen[$name]:-}" ] && [ -x "$program" ] && [ ! -d "$program" ] || continue
        seen[$name]=1
        links+=("$program")
    done
    [ ${#links[@]} -eq 0 ] || ln -s "${links[@]}" "$work/all/"
done
real_pkg_config=$(command -v pkg-config)
rm "$work/all/pkg-config"
cat >"$work/all/pkg-config" <<WRAPPER
#!/bin/sh
for word; do
    [ "\$word" = "\${HIDDEN_MODULE:-}" ] && exit 1
done
exec "$real_pkg_config" "\$@"
WRAPPER
chmod +x "$work/all/pkg-config"
for name in apt-get dpkg-query; do
    ! PATH=$work/all command -v "$name" >/dev/null || fail "$name is still on the test's PATH"
done

# Runs install_packages of scripts/common.sh on the given lists with the
# given programs left out of the PATH and the module hidden; prints its exit
# code, and keeps what it printed in the case's folder.
check() {
    local name=$1 hidden_programs=$2 hidden_module=$3
    shift 3
    mkdir -p "$work/$name" "$work/$name/left-out"
    for program in $hidden_programs; do
        [ ! -e "$work/all/$program" ] || mv "$work/all/$program" "$work/$name/left-out/"
    done
    local code=0
    HIDDEN_MODULE=$hidden_module PATH=$work/all bash -c \
        'source "$1/scripts/common.sh"; shift; install_packages "$@"; echo went on' \
        _ "$source" "$@" >"$work/$name/out" 2>"$work/$name/err" || code=$?
    mv "$work/$name/left-out/"* "$work/all/" 2>/dev/null || true
    echo "$code"
}

# name | left out: programs | module | lists | exit code | what it must name
# ("-" for nothing missing)
while IFS='|' read -r name programs module lists code named; do
    read -r name <<<"$name"
    read -r programs <<<"$programs"
    read -r module <<<"$module"
    read -r code <<<"$code"
    read -r named <<<"$named"
    files=()
    for list in $lists; do files+=("$packages/$list.txt"); done
    got=$(check "$name" "$programs" "$module" "${files[@]}")
    out=$(cat "$work/$name/out") err=$(cat "$work/$name/err")
    [ "$got" = "$code" ] || fail "$name: exit code $got, expected $code; it said: $err"
    if [ "$named" = - ]; then
        [ "$out" = "went on" ] || fail "$name: the command did not go on; it said: $err"
        [ -z "$err" ] || fail "$name: it should say nothing, said: $err"
    else
        [ -z "$out" ] || fail "$name: the command went on with $named missing"
        missing=$(sed -n 's/^  programs: //p; s/^  pkg-config modules[^:]*: //p' "$work/$name/err" | paste -sd ' ')
        [ "$missing" = "$named" ] || fail "$name: it named '$missing' as missing, expected '$named'; it said: $err"
    fi
done <<'CASES'
everything         |                 |                | build test deb bench | 0 | -
one-compiler-left  | c++ clang++     |                | build                | 0 | -
module-hidden      |                 | allegro_font-5 | build                | 1 | allegro_font-5
test-module-hidden |                 | xtst           | build test           | 1 | xtst
program-hidden     | cmake           |                | build                | 1 | cmake
no-compiler        | c++ g++ clang++ |                | build                | 1 | c++|g++|clang++
both-hidden        | Xvfb            | allegro-5      | build test           | 1 | Xvfb allegro-5
no-pkg-config      | pkg-config      |                | build                | 1 | pkg-config allegro-5 allegro_acodec-5 allegro_audio-5 allegro_font-5 allegro_image-5 libenet miniupnpc
CASES

[ "$status" -eq 0 ] && echo "without apt-get: the check goes on when all is present and names what is missing, 8 cases"
exit "$status"
