#!/bin/sh
# run-game.sh: runs the game under Wine in a prefix of its own, stopping only what it started.
# An X display is started when none is set. Ctrl-C asks the game to close as
# closing its window does; the exit code is the game's.
set -eu
build=$(cd "$1" && pwd); shift

export WINEPREFIX="$build/wineprefix-run"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The game's host table (empty in the product): the service's host names
# resolve to loopback, so a local run never asks a name server or reads the
# machine's host files. Set VD_HOST_TABLE to point them elsewhere.
export VD_HOST_TABLE="${VD_HOST_TABLE-*.valdren.com=127.0.0.1;*.valdren.net=127.0.0.1}"
mkdir -p "$WINEPREFIX"
wine="$(dirname "$0")/wine-run.sh"

# One run at a time: a second copy would stop behind an "Already Running"
# box on a display nobody sees.
lock="$build/.run.pid"
if [ -s "$lock" ] && kill -0 "$(cat "$lock")" 2>/dev/null; then
    echo "make run: the game already runs (make run, pid $(cat "$lock")); close it first" >&2
    exit 1
fi
echo $$ >"$lock"

. "$(dirname "$0")/xvfb.sh"

cleanup() {
    xvfb_stop "$build/.run-display"
    rm -f "$lock"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    xvfb_start "$build/.run-display" "make run"
    echo "Display:    $DISPLAY (Xvfb, started for this run)"
fi

echo "Executable: $build/Vd.exe"
echo "Archive:    $build/Vd.dat"
echo "Log:        $build/Vd.log (written with ARGS=-log)"
echo "Options:    ${*:-none}"
echo "Host table: ${VD_HOST_TABLE:-empty}"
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
