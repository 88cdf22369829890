#!/usr/bin/env bash
# Runs the findings program once for each fault, with the options built into
# the sanitizer build and only the report folder moved to WORK_DIR, and checks
# that the game's own faults are reported and stop the program while the
# driver's are suppressed.
# Usage: findings_test.sh FINDINGS_PROGRAM WORK_DIR
set -uo pipefail
program=$1 work=$2

# fault | reported? | what the report must name
cases="
our-leak                      | yes | leak_from_our_code
our-use-after-free-at-exit    | yes | use_after_free_from_our_code
driver-leak                   | no  |
driver-use-after-free-at-exit | no  |
"

rm -rf "$work"
mkdir -p "$work"
failed=0
while IFS='|' read -r fault reported name; do
    fault=$(echo $fault) reported=$(echo $reported) name=$(echo $name)
    [ -n "$fault" ] || continue
    ASAN_OPTIONS="log_path=$work/$fault" "$program" "$fault" >/dev/null 2>"$work/$fault.stderr"
    code=$?
    report=$(cat "$work/$fault".* 2>/dev/null | grep -v '^$' || true)
    if [ "$reported" = yes ]; then
        if [ $code -eq 0 ] || ! grep -q "$name" <<<"$report"; then
            echo "FAIL: $fault: exit code $code, and no report naming $name:"
            echo "$report"
            failed=1
        else
            echo "ok: $fault reported ($(grep -m1 -o 'ERROR: [A-Za-z]*Sanitizer: [a-z-]*' <<<"$report"))"
        fi
    else
        if [ $code -ne 0 ] || [ -n "$report" ]; then
            echo "FAIL: $fault: exit code $code, expected 0 with no report:"
            echo "$report"
            failed=1
        else
            echo "ok: $fault suppressed"
        fi
    fi
done <<<"$cases"
exit $failed
