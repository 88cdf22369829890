#!/usr/bin/env bash
# install_packages of scripts/common.sh against another program holding the
# package manager's locks, with stand-ins for apt-get, dpkg-query and sudo in
# front of the PATH: every apt-get asks dpkg to wait for its lock, and one
# that fails on a lock (apt-get update does, whatever it is asked) is tried
# again until the lock is free, for at most DROMELKA_APT_LOCK_SECONDS;
# another failure ends it at once. With DROMELKA_NO_INSTALL set, as the tests
# run, nothing is installed and what is missing is named.
# Usage: apt_lock_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
status=0

fail() {
    echo "FAIL: $*" >&2
    status=1
}

rm -rf "$work"
mkdir -p "$work/bin"
echo "missing-package" >"$work/list.txt"

# dpkg-query: every package installed but missing-package.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for word; do package=$word; done
[ "$package" = missing-package ] && exit 1
printf 'install ok installed'
STUB
# sudo: as it is, for a test run by someone who is not root.
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
# apt-get: writes its arguments to calls, and fails as LOCKED_CALLS says:
# its first N calls with the lock held, or with another error when FAILURE
# is "other".
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$CALLS"
count=$(wc -l <"$CALLS")
if [ "${FAILURE:-}" = other ]; then
    echo "E: Unable to locate package missing-package" >&2
    exit 100
fi
if [ "$count" -le "${LOCKED_CALLS:-0}" ]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
    exit 100
fi
STUB
chmod +x "$work/bin/"*

# Runs install_packages on the list in a case's folder with the given
# settings; prints its exit code.
check() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    : >"$work/$name/calls"
    local code=0
    env "$@" CALLS="$work/$name/calls" PATH="$work/bin:$PATH" bash -c \
        'set -euo pipefail; source "$0/scripts/common.sh"; install_packages "$1"' \
        "$source" "$work/list.txt" >"$work/$name/output" 2>&1 || code=$?
    echo "$code"
}

calls_of() {
    wc -l <"$work/$1/calls"
}

# Held for the first three calls: update twice, then install once.
code=$(check held LOCKED_CALLS=3)
[ "$code" -eq 0 ] || fail "held: install_packages ended with $code: $(cat "$work/held/output")"
[ "$(calls_of held)" -eq 5 ] || fail "held: $(calls_of held) calls of apt-get, not 5"
grep -c '^-o DPkg::Lock::Timeout=600 ' "$work/held/calls" | grep -qx 5 ||
    fail "held: not every apt-get asked dpkg to wait: $(cat "$work/held/calls")"
grep -q '^-o DPkg::Lock::Timeout=600 update' "$work/held/calls" &&
    grep -q '^-o DPkg::Lock::Timeout=600 install .*missing-package' "$work/held/calls" ||
    fail "held: no update and install: $(cat "$work/held/calls")"

# Held for good: given up after the seconds allowed, with the failure.
code=$(check held_for_good LOCKED_CALLS=1000 DROMELKA_APT_LOCK_SECONDS=2)
[ "$code" -ne 0 ] || fail "held for good: install_packages went on"
[ "$(calls_of held_for_good)" -eq 3 ] ||
    fail "held for good: $(calls_of held_for_good) calls of apt-get in 2 s, not 3"

# Another failure: no second try.
code=$(check other FAILURE=other)
[ "$code" -ne 0 ] || fail "other failure: install_packages went on"
[ "$(calls_of other)" -eq 1 ] || fail "other failure: $(calls_of other) calls of apt-get, not 1"

# Nothing installed in a run of the tests.
code=$(check no_install DROMELKA_NO_INSTALL=1)
[ "$code" -ne 0 ] || fail "DROMELKA_NO_INSTALL: install_packages went on"
[ "$(calls_of no_install)" -eq 0 ] || fail "DROMELKA_NO_INSTALL: apt-get was called"
grep -q 'missing-package' "$work/no_install/output" ||
    fail "DROMELKA_NO_INSTALL: the missing package not named: $(cat "$work/no_install/output")"

[ $status -eq 0 ] && echo "apt's locks: waited for, given up after the time allowed, other failures at once, nothing installed during the tests; 4 cases"
exit $status
