# How the programs of the sanitizer build (build-asan) report. Sourced by
# scripts/test before it runs the suite there.
#
# The first finding of AddressSanitizer, LeakSanitizer or
# UndefinedBehaviorSanitizer stops the program with a non-zero exit code.
# Each report is written to a file in SANITIZER_REPORTS rather than to stderr:
# not every test looks at how the game it started ended (one that failed half
# way kills it), so sanitizer_reports fails the run when any report is there.

SANITIZER_REPORTS=$ROOT/build-asan/sanitizer-reports
rm -rf "$SANITIZER_REPORTS"
mkdir -p "$SANITIZER_REPORTS"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$SANITIZER_REPORTS/asan"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
# UndefinedBehaviorSanitizer writes to AddressSanitizer's log_path in this
# build; a log_path of its own would send its reports back to stderr.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# Prints the reports written so far; false when there is any.
sanitizer_reports() {
    local report found=1
    for report in "$SANITIZER_REPORTS"/*; do
        [ -e "$report" ] || continue
        echo "=== sanitizer report $report ==="
        cat "$report"
        found=0
    done
    [ $found -ne 0 ]
}
