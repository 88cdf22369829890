#!/usr/bin/env bash
# The commands a newcomer runs, one after another, in a new clone of this
# checkout's last commit: scripts/play, the README's everyday loop
# (scripts/test --unit), a few seconds of scripts/soak, and scripts/play
# again. Each must work after the one
# before in the one build folder they share. Work not yet committed is not in
# the clone.
#
# There is no X display here: scripts/play builds the game and starts it,
# and the game, finding no display, says so and exits 1. Its message and the
# built binary show that play built and started the game without a window;
# soak starts an Xvfb of its own.
# Usage: fresh_clone_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
clone=$work/clone
status=0

fail() {
    echo "FAIL: $*" >&2
    status=1
}

unset DISPLAY
rm -rf "$work"
mkdir -p "$work"
# Through git's own transport rather than by copying the object files, which
# another git command in the same repository may repack meanwhile.
git clone -q --no-local "$source" "$clone"
cd "$clone"

# The value of BUILD_TESTING in build/, or nothing before it is configured.
tests_setting() {
    sed -n 's/^BUILD_TESTING:BOOL=//p' build/CMakeCache.txt 2>/dev/null
}

# Runs scripts/play as step $1 and requires the game built and started;
# $2 is the BUILD_TESTING that build/ must have afterwards.
play() {
    local step=$1 tests=$2 code=0
    scripts/play >"$work/$step.out" 2>"$work/$step.err" || code=$?
    [ -x build/dromelka ] || fail "$step: build/dromelka was not built; it said: $(cat "$work/$step.err")"
    grep -q '^dromelka: cannot open the 800x600 window (DISPLAY is not set)' "$work/$step.err" ||
        fail "$step: the game did not say that it has no display; it said: $(cat "$work/$step.err")"
    [ "$code" = 1 ] || fail "$step: exit code $code, expected the game's 1 for no display"
    [ "$(tests_setting)" = "$tests" ] || fail "$step: build/ has BUILD_TESTING '$(tests_setting)', expected $tests"
}

# A player's first build leaves the tests out.
play first-play OFF

# The everyday loop after it builds the unit tests, and only them, and runs
# them: not "No tests were found".
code=0
scripts/test --unit >"$work/unit.out" 2>&1 || code=$?
[ "$code" = 0 ] || fail "scripts/test --unit after scripts/play: exit code $code; it said: $(tail -n 20 "$work/unit.out")"
grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$work/unit.out" ||
    fail "scripts/test --unit ran no tests; it said: $(tail -n 20 "$work/unit.out")"
[ ! -e build/tests/e2e/e2e_test ] || fail "scripts/test --unit built the end-to-end tests too"
[ "$(tests_setting)" = ON ] || fail "scripts/test --unit left build/ with BUILD_TESTING '$(tests_setting)'"

# A few seconds, as a person tries it: the game plays, draws and ends on
# Escape (too short for the soak to judge memory).
code=0
scripts/soak 5 >"$work/soak.out" 2>&1 || code=$?
[ "$code" = 0 ] || fail "scripts/soak 5 after scripts/play: exit code $code; it said: $(tail -n 20 "$work/soak.out")"

# Play again keeps the tests that soak configured.
play second-play ON

if [ "$status" -eq 0 ]; then
    echo "play, test --unit, soak 5, play again: each worked in a new clone"
    rm -rf "$work"
fi
exit "$status"
