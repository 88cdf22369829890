# Starts a private Xvfb when there is no X display, and stops it when the
# calling script ends. Sourced, not run; only by scripts/bench, which
# measures in the machine's display when there is one. The tests never use
# it: each that needs X starts an Xvfb of its own (tests/harness/private_display.cpp).

XVFB_PID=
XVFB_SCREEN=${XVFB_SCREEN:-1280x1024}
WINDOW_MANAGER_PID=

stop_private_display() {
    if [ -n "$WINDOW_MANAGER_PID" ]; then
        kill "$WINDOW_MANAGER_PID" 2>/dev/null || true
        wait "$WINDOW_MANAGER_PID" 2>/dev/null || true
        WINDOW_MANAGER_PID=
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}

ensure_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo_ok; then
        return 0
    fi
    local fd_file
    fd_file=$(mktemp)
    # Xvfb writes the number of the display it took once it is ready.
    # -noreset: by default the server resets whenever its last client leaves,
    # and a test that connects during the reset is refused now and then.
    Xvfb -displayfd 9 -screen 0 "${XVFB_SCREEN}x24" -nolisten tcp -noreset 9>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap stop_private_display EXIT
    for _ in $(seq 1 100); do
        if [ -s "$fd_file" ]; then
            break
        fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [ ! -s "$fd_file" ]; then
        echo "Xvfb did not report a display within 10 seconds" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
}

# True when the display in DISPLAY answers.
xdpyinfo_ok() {
    if command -v xdpyinfo >/dev/null 2>&1; then
        xdpyinfo >/dev/null 2>&1
    else
        [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ]
    fi
}

# openbox on the private display, for programs that ask a window manager for
# full screen. Its own configuration stays out of the way: nothing of the
# person's openbox set-up is read.
start_window_manager() {
    local config
    config=$(mktemp -d)
    printf '<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n' >"$config/rc.xml"
    openbox --sm-disable --config-file "$config/rc.xml" >/dev/null 2>&1 &
    WINDOW_MANAGER_PID=$!
    # openbox owns the WM_S0 selection once it manages windows.
    for _ in $(seq 1 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        sleep 0.1
    done
    echo "openbox did not start on $DISPLAY" >&2
    exit 1
}
