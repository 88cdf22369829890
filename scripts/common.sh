# What the commands in scripts/ share: installing what is missing, building,
# and reading which build a command runs the tests of. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Lists the packages named in the given files, comments left out.
package_names() {
    sed -e 's/#.*//' "$@" | tr -s ' \t\n' '\n' | grep -v '^$'
}

# How long an apt-get of these commands waits for another program (an
# unattended upgrade, a software centre, another install) to let go of the
# package manager's locks, in seconds.
APT_LOCK_SECONDS=${DROMELKA_APT_LOCK_SECONDS:-600}

# apt-get with the given arguments, waiting for the locks instead of failing:
# dpkg's through the option, which apt-get install honours; the package
# lists' and the archives' by trying again once a second, for apt-get update
# fails at once on its lock whatever the option says (apt 2.6).
apt_get() {
    local sudo= output code waited=0
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    output=$(mktemp)
    while :; do
        code=0
        $sudo env DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout="$APT_LOCK_SECONDS" "$@" 2>&1 | tee "$output" || code=$?
        if [ "$code" -eq 0 ] || ! grep -q 'Could not get lock' "$output" ||
            [ "$waited" -ge "$APT_LOCK_SECONDS" ]; then
            rm -f "$output"
            return "$code"
        fi
        [ "$waited" -gt 0 ] || echo "Waiting for another program to let go of the package manager"
        sleep 1
        waited=$((waited + 1))
    done
}

# Installs the packages named in the given files that are not installed yet.
# Where apt-get or dpkg-query is missing, checks instead that what the .needs
# file beside each list names is present, and stops when anything is not.
# With DROMELKA_NO_INSTALL set, as the tests have it (scripts/test installs
# what they need before they start), names what is missing and fails instead
# of installing it in the middle of a run.
install_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        check_needs "$@"
        return 0
    fi
    local wanted missing=()
    wanted=$(package_names "$@")
    for package in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if [ -n "${DROMELKA_NO_INSTALL:-}" ]; then
        echo "Not installed: ${missing[*]} (DROMELKA_NO_INSTALL is set: nothing is installed" \
            "now; scripts/test installs what the tests need before they start)" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    apt_get update -q
    # The services some packages bring (the tests' STUN server, say) are not
    # started: the tests start their own, each in its own namespaces. Where
    # the machine has no policy of its own, one that starts nothing stands
    # for the installation (Debian's invoke-rc.d and deb-systemd-invoke ask it).
    local sudo= policy=/usr/sbin/policy-rc.d made_policy= status=0
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null &&
            $sudo chmod 755 "$policy" && made_policy=yes
    fi
    apt_get install -y -q --no-install-recommends "${missing[@]}" || status=$?
    [ -z "$made_policy" ] || $sudo rm -f "$policy"
    return "$status"
}

# For the package lists given, reads the .needs files beside them: lines
# "program NAME" (alternatives joined by "|", any one will do) and
# "module NAME" (a pkg-config module) and "header NAME" (a header the C++
# compiler finds, for a library without a module). Goes on when all are present; otherwise
# lists exactly what is missing and exits 1.
check_needs() {
    local list needs kind name alternative found compiler
    local -A missing_programs=() missing_modules=() missing_headers=()
    local pkg_config=yes
    command -v pkg-config >/dev/null 2>&1 || pkg_config=
    for list in "$@"; do
        needs=${list%.txt}.needs
        if [ ! -f "$needs" ]; then
            echo "$needs is missing: what $list names cannot be checked without apt-get" >&2
            exit 1
        fi
        while read -r kind name; do
            case $kind in
            program)
                found=
                for alternative in ${name//|/ }; do
                    if command -v "$alternative" >/dev/null 2>&1; then
                        found=yes
                        break
                    fi
                done
                [ -n "$found" ] || missing_programs[$name]=1
                ;;
            module)
                if [ -z "$pkg_config" ] || ! pkg-config --exists "$name"; then
                    missing_modules[$name]=1
                fi
                ;;
            header)
                # Without a compiler, which is then named missing, a header
                # cannot be looked for.
                compiler=$(command -v c++ || command -v g++ || command -v clang++) || continue
                if ! printf '#include <%s>\n' "$name" | "$compiler" -x c++ -E - >/dev/null 2>&1; then
                    missing_headers[$name]=1
                fi
                ;;
            *)
                echo "$needs: '$kind $name' is neither a program, a module nor a header" >&2
                exit 1
                ;;
            esac
        done < <(sed -e 's/#.*//' "$needs" | grep -v '^[[:space:]]*$')
    done
    [ ${#missing_programs[@]} -eq 0 ] && [ ${#missing_modules[@]} -eq 0 ] &&
        [ ${#missing_headers[@]} -eq 0 ] && return 0

    echo "There is no apt-get here to install what this command needs, and this is" >&2
    echo "missing. Install it with your system's packages and run the command again:" >&2
    if [ ${#missing_programs[@]} -gt 0 ]; then
        echo "  programs: $(sorted_words "${!missing_programs[@]}")" >&2
        if [[ ${!missing_programs[*]} == *"|"* ]]; then
            echo "  (of names joined by \"|\", any one will do)" >&2
        fi
    fi
    if [ ${#missing_modules[@]} -gt 0 ]; then
        local unchecked=
        [ -n "$pkg_config" ] || unchecked=" (unchecked without pkg-config)"
        echo "  pkg-config modules$unchecked: $(sorted_words "${!missing_modules[@]}")" >&2
    fi
    if [ ${#missing_headers[@]} -gt 0 ]; then
        echo "  headers: $(sorted_words "${!missing_headers[@]}")" >&2
    fi
    exit 1
}

sorted_words() {
    printf '%s\n' "$@" | sort | paste -sd ' '
}

# Builds what the calling command needs in a build folder (under the project
# root unless the path is absolute), configuring it first:
#   build_in FOLDER tests [CMAKE FLAGS...]    the game with its tests and
#       tools: every target, BUILD_TESTING=ON whatever the folder had
#   build_in FOLDER TARGET[,TARGET...] [CMAKE FLAGS...]    those targets only
# Settings not named here stay as the folder has them, so that any command
# can follow any other in build/. A folder configured here for the first time
# for targets alone leaves the tests out: building the game then needs none
# of the test packages.
build_in() {
    local dir=$1 needs=$2
    shift 2
    [[ $dir == /* ]] || dir=$ROOT/$dir
    local flags=() targets=()
    if [ "$needs" = tests ]; then
        flags=("$@" -DBUILD_TESTING=ON)
    else
        [ -f "$dir/CMakeCache.txt" ] || flags=(-DBUILD_TESTING=OFF)
        flags+=("$@")
        targets=(--target ${needs//,/ })
    fi
    cmake -S "$ROOT" -B "$dir" "${flags[@]}" >/dev/null || return 1
    cmake --build "$dir" "${targets[@]}" --parallel "$(nproc 2>/dev/null || echo 2)"
}

# The build folder named after --build: one of the two scripts/test makes,
# configured with the tests. Prints it; stops the command otherwise.
tested_build() {
    local command
    command=scripts/$(basename "$0")
    case ${1:-} in
        build | build-asan) ;;
        '')
            echo "$command: --build needs a folder: build or build-asan" >&2
            exit 2
            ;;
        *)
            echo "$command: --build $1: no such build; build or build-asan" >&2
            exit 2
            ;;
    esac
    if [ ! -f "$ROOT/$1/tests/CTestTestfile.cmake" ]; then
        echo "$command: $1/ has no tests yet; scripts/test builds build/ and build-asan/" >&2
        exit 1
    fi
    echo "$1"
}
