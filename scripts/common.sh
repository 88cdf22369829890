# Shared by scripts/play and scripts/test: installing what is missing and
# building. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Lists the packages named in the given files, comments left out.
package_names() {
    sed -e 's/#.*//' "$@" | tr -s ' \t\n' '\n' | grep -v '^$'
}

# Installs the packages named in the given files that are not installed yet.
install_packages() {
    local wanted missing=()
    wanted=$(package_names "$@")
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        echo "This is not a Debian or Ubuntu system. Install these packages (or your" >&2
        echo "system's equivalents) and run this command again:" >&2
        echo "$wanted" | tr '\n' ' ' >&2
        echo >&2
        exit 1
    fi
    for package in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=
    if [ "$(id -u)" -ne 0 ]; then
        sudo=sudo
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures (once) and builds the given build folder with extra CMake flags.
build_in() {
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null
    cmake --build "$ROOT/$dir" --parallel "$(nproc 2>/dev/null || echo 2)"
}
