#!/usr/bin/env bash
# Installs the game under one prefix, moves the tree elsewhere, and starts it
# as the desktop entry does (its Exec line, with the moved bin/ on the PATH)
# from a folder that has no media. The window must appear and the game must
# run until Escape ends it with code 0; without its media it would exit 1.
# Needs the X display in DISPLAY.
# Usage: launcher_test.sh BUILD_DIR WORK_DIR APP_ID
set -euo pipefail
build=$1 work=$2 id=$3
deadline_seconds=30

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/game.err" ]; then
        echo "the game said:" >&2
        cat "$work/game.err" >&2
    fi
    exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no X display: run under scripts/test or set DISPLAY"
rm -rf "$work"
mkdir -p "$work/elsewhere"
cmake --install "$build" --prefix "$work/installed" >"$work/install.log"
mv "$work/installed" "$work/moved"

# The game alone, from a folder without media, cannot start: what the
# launcher is for.
if (cd "$work/elsewhere" && "$work/moved/libexec/dromelka/dromelka" 2>"$work/game.err"); then
    fail "the game started without its media; this test would prove nothing"
fi

exec_line=$(sed -n 's/^Exec=//p' "$work/moved/share/applications/$id.desktop")
cd "$work/elsewhere"
PATH="$work/moved/bin:$PATH" $exec_line 2>"$work/game.err" &
game=$!
# Never leave the game running or Escape held for the tests that follow.
trap 'xdotool keyup Escape 2>/dev/null || true; kill $game 2>/dev/null || true' EXIT

# The launcher execs the game, so the window belongs to the same process.
window=
for ((end = SECONDS + deadline_seconds; SECONDS < end; )); do
    window=$(xdotool search --pid "$game" --name '^Dromelka-2013$' 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    kill -0 "$game" 2>/dev/null && fail "no window titled Dromelka-2013 within ${deadline_seconds}s"
    status=0
    wait "$game" || status=$?
    fail "the game ended with code $status before its window titled Dromelka-2013 was seen"
fi

# The game reads the keyboard by polling, so Escape stays down until it quits.
xdotool windowfocus --sync "$window" keydown Escape
for ((end = SECONDS + deadline_seconds; SECONDS < end; )); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "the game was still running ${deadline_seconds}s after Escape"
status=0
wait "$game" || status=$?
[ "$status" -eq 0 ] || fail "the game ended with code $status, expected 0 (its media not found?)"
echo "launcher: the moved install started the game from $work/elsewhere; Escape ended it with 0"
