#!/bin/sh
# with-wine.sh: runs a command with an X display (Xvfb when none is set) and a warm wineserver
# for the build's Wine prefix, then stops what it started.
set -eu
build=$(cd "$1" && pwd); shift

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

xvfb_pid=""
server_started=""
cleanup() {
    if [ -n "$server_started" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$build/.xvfb-display"
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
    # Let Xvfb choose a free display so that two runs on one machine never collide.
    rm -f "$build/.xvfb-display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$build/.xvfb-display" >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$build/.xvfb-display" ]; do
        i=$((i + 1))
        if [ $i -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "with-wine.sh: Xvfb did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$build/.xvfb-display")"
    export DISPLAY
fi

# A persistent wineserver makes each process start in a fraction of a second;
# wineboot starts Wine's services with null output so they hold no pipe of ours.
setsid wineserver -p 60 </dev/null >/dev/null 2>&1 &
server_started=1
"$(dirname "$0")/wine-run.sh" wineboot </dev/null >/dev/null 2>&1 || true

"$@"
