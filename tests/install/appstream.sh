# AppStream validation as the install tests take it. Sourced, not run.
#
# The game has no web page yet, so its metainfo names none; AppStream 1.0
# warns of that (url-homepage-missing), 0.16 does not. That one warning is
# accepted; any other warning or error is not.

# Runs appstreamcli with the given arguments (validate FILE, validate-tree
# DIR) and writes what it said to the file REPORT. True when it accepts, or
# when the missing homepage is all it found.
appstream_accepts() {
    local report=$1
    shift
    appstreamcli "$@" --no-net >"$report" 2>&1 && return 0
    grep -q '^[[:space:]]*W: .*: url-homepage-missing$' "$report" &&
        ! grep -E '^[[:space:]]*[EW]: ' "$report" | grep -qv ': url-homepage-missing$' &&
        ! grep -q 'errors: [1-9]' "$report"
}
