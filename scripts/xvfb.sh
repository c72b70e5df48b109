# xvfb.sh: an X display of our own for the scripts that source this one, when none is set.

xvfb_pid=""

# xvfb_start <file that receives the display number> <name for messages>:
# starts Xvfb when DISPLAY is unset and exports DISPLAY. Xvfb picks a free
# display itself, so two runs on one machine never collide. It runs in a
# session of its own: the terminal's Ctrl-C would end it under the programs
# that draw on it, which are to close first.
xvfb_start() {
    [ -z "${DISPLAY:-}" ] || return 0
    rm -f "$1"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1" >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$1" ]; do
        i=$((i + 1))
        if [ $i -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "$2: Xvfb did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$1")"
    export DISPLAY
}

# xvfb_alive: true while the Xvfb that xvfb_start started runs. A killed
# Xvfb stays a zombie until the shell reaps it, and kill -0 still finds that.
xvfb_alive() {
    [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null || return 1
    read -r xvfb_stat <"/proc/$xvfb_pid/stat" 2>/dev/null || return 1
    xvfb_stat=${xvfb_stat##*) }
    [ "${xvfb_stat%% *}" != Z ]
}

# xvfb_stop <the same file>: stops the Xvfb that xvfb_start started, if any.
xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$1"
}
