# The reports of the sanitizer build (build-asan). Sourced by scripts/test,
# scripts/under-load and scripts/check-desktop-untouched before they run the
# suite there, with ROOT set.
#
# The build's programs write each report of AddressSanitizer, LeakSanitizer
# or UndefinedBehaviorSanitizer to a file in SANITIZER_REPORTS
# (cmake/sanitizers/defaults.cpp), since not every test looks at how the game
# it started ended. sanitizer_reports fails the run when any report is there.

SANITIZER_REPORTS=$ROOT/build-asan/sanitizer-reports
rm -rf "$SANITIZER_REPORTS"
mkdir -p "$SANITIZER_REPORTS"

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
