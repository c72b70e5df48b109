#!/bin/sh
# Runs the game under Wine in a prefix of its own (never the tests' prefix), with
# an X display when none is set, and stops only what it started. Ctrl-C asks the
# game to close as closing its window does; the exit code is the game's.
set -eu
build=$(cd "$1" && pwd); shift

export WINEPREFIX="$build/wineprefix-run"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wine=/usr/lib/wine/wine64

# One run at a time: a second copy would stop behind an "Already Running"
# box on a display nobody sees.
lock="$build/.run.pid"
if [ -s "$lock" ] && kill -0 "$(cat "$lock")" 2>/dev/null; then
    echo "make run: the game already runs (make run, pid $(cat "$lock")); close it first" >&2
    exit 1
fi
echo $$ >"$lock"

xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$build/.run-display" "$lock"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    rm -f "$build/.run-display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$build/.run-display" >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$build/.run-display" ]; do
        i=$((i + 1))
        if [ $i -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "make run: Xvfb did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$build/.run-display")"
    export DISPLAY
    echo "Display:    $DISPLAY (Xvfb, started for this run)"
fi

echo "Executable: $build/Vd.exe"
echo "Archive:    $build/Vd.dat"
echo "Log:        $build/Vd.log (written with ARGS=-log)"
echo "Options:    ${*:-none}"
echo "Stop:       close the game's window, or press Ctrl-C here"

# Ctrl-C reaches the whole foreground group: the game ignores it as a signal
# and gets a close request instead (taskkill without /f posts the window's close).
close_game() {
    echo "make run: asking the game to close" >&2
    "$wine" taskkill /im Vd.exe </dev/null >/dev/null 2>&1 || true
}
trap close_game INT TERM

# Started in the background so that the shell runs the trap while it waits;
# no terminal input, so the console host does not read the keyboard.
"$wine" "$build/Vd.exe" "$@" </dev/null &
game=$!
status=0
while :; do
    if wait "$game"; then
        status=0
    else
        status=$?
    fi
    # A wait broken by a signal returns above 128 while the game still runs.
    kill -0 "$game" 2>/dev/null || break
done
echo "make run: the game ended with exit code $status"
exit "$status"
