#!/bin/sh
# run-game.sh: runs the game under Wine against loopback file, portal and authentication peers, stopping only what it started.
# An X display is started when none is set. Ctrl-C asks the game to close as
# closing its window does; the exit code is the game's.
#
# The run's own data: a synthetic data set (scripts/make-run-data.py) that
# the file servers serve, and an empty read-only snapshot archive beside the
# executable, whose presence keeps a first run out of install mode.
#
# Settings (environment):
#   VD_RUN_NET          loopback block a.b.c of the peers (default 127.0.77;
#                       the tests take 127.0.0.x, the start test 127.0.78):
#                       file servers .1 .2 .3 on port 6112, the
#                       authentication server .10:6112, the portal gate
#                       .11:6601
#   VD_RUN_FOLDER       folder the game runs in (default: the build, with
#                       build/Vd.exe); another folder gets a copy of Vd.exe
#   VD_RUN_PREFIX       Wine prefix (default build/wineprefix-run)
#   VD_RUN_FRESH=1      start without an archive: a new user's first run
#   VD_RUN_UNTIL_START=1
#                       close the game once its log shows the game start,
#                       then check that the archive holds the start-up
#                       files; the exit code says whether both held
#   VD_RUN_TIMEOUT      seconds the start may take in that mode (default 120)
set -eu
build=$(cd "$1" && pwd); shift
scripts=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$scripts/.." && pwd)
peers="$root/tests/peers"

net=${VD_RUN_NET:-127.0.77}
case $net in
127.[0-9]*.[0-9]*) ;;
*) echo "make run: VD_RUN_NET must be a loopback block 127.b.c" >&2; exit 2 ;;
esac
folder=${VD_RUN_FOLDER:-$build}
until_start=${VD_RUN_UNTIL_START:-}
timeout=${VD_RUN_TIMEOUT:-120}

export WINEPREFIX="${VD_RUN_PREFIX:-$build/wineprefix-run}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX" "$folder"
folder=$(cd "$folder" && pwd)
wine="$scripts/wine-run.sh"

if ! command -v python3 >/dev/null 2>&1; then
    echo "make run: python3 is missing (the loopback peers need it)" >&2
    exit 1
fi

# One run at a time: a second copy would stop behind an "Already Running"
# box on a display nobody sees, and its peers find their addresses taken.
lock="$folder/.run.pid"
if [ -s "$lock" ] && kill -0 "$(cat "$lock")" 2>/dev/null; then
    echo "make run: the game already runs (make run, pid $(cat "$lock")); close it first" >&2
    exit 1
fi
echo $$ >"$lock"

. "$scripts/xvfb.sh"

peer_pids=""
cleanup() {
    # By process id only: other peers of the machine (the tests') are not ours.
    for pid in $peer_pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $peer_pids; do
        wait "$pid" 2>/dev/null || true
    done
    xvfb_stop "$folder/.run-display"
    rm -f "$lock"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    xvfb_start "$folder/.run-display" "make run"
    echo "Display:    $DISPLAY (Xvfb, started for this run)"
fi

data="$folder/run-data"
python3 "$scripts/make-run-data.py" write "$root" "$data" --snapshot "$folder/Vd.snapshot"
if [ "$folder" != "$build" ]; then
    cp "$build/Vd.exe" "$folder/Vd.exe"
    # The OpenGL ES 3 back-end's driver libraries ship beside the program.
    cp "$build/libEGL.dll" "$build/libGLESv2.dll" "$folder/"
fi
if [ -n "${VD_RUN_FRESH:-}" ]; then
    rm -f "$folder/Vd.dat"
fi

# start_peer <name> <script> <options...>: starts a peer that ignores
# Ctrl-C (the game must close first, while its servers still answer) and
# waits for its first line, which says it listens.
start_peer() {
    name=$1; script=$2; shift 2
    out="$folder/.run-$name.out"
    rm -f "$out"
    (trap '' INT; exec python3 "$peers/$script" "$@" >"$out" </dev/null) &
    peer_pids="$peer_pids $!"
    i=0
    while ! grep -q '^PORT' "$out" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 100 ] || ! kill -0 "$!" 2>/dev/null; then
            echo "make run: the $name peer did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
}
start_peer file file_peer.py --data "$data" --addresses "$net.1,$net.2,$net.3" --port 6112
start_peer auth auth_peer.py --listen "$net.10:6112"
start_peer portal portal_peer.py --listen "$net.11"

# The file servers' names come from the file peer; every other name of the
# service goes to the authentication peer. Entries set by the caller come
# first and so win.
hosts=$(sed -n 's/.* HOSTS \([^ ]*\).*/\1/p' "$folder/.run-file.out")
table="$hosts;*.valdren.com=$net.10;*.valdren.net=$net.10"
export VD_HOST_TABLE="${VD_HOST_TABLE:+$VD_HOST_TABLE;}$table"
set -- -log "-authsrv=$net.10:6112" "-portal=$net.11" "$@"

echo "Executable: $folder/Vd.exe"
echo "Archive:    $folder/Vd.dat (beside it the read-only snapshot Vd.snapshot)"
echo "Log:        $folder/Vd.log"
echo "Options:    $*"
echo "Peers:      file servers $net.1-3:6112, authentication $net.10:6112, portal $net.11:6601"
echo "Data set:   $data"
echo "Stop:       close the game's window, or press Ctrl-C here"

# Ctrl-C reaches the whole foreground group: the game ignores it as a signal
# and gets a close request instead (taskkill without /f posts the window's close).
close_game() {
    echo "make run: asking the game to close" >&2
    "$wine" taskkill /im Vd.exe </dev/null >/dev/null 2>&1 || true
}
trap close_game INT TERM

rm -f "$folder/Vd.log"
# Started in the background so that the shell runs the trap while it waits;
# no terminal input, so the console host does not read the keyboard.
(cd "$folder" && exec "$wine" "$folder/Vd.exe" "$@" </dev/null) &
game=$!

started=""
if [ -n "$until_start" ]; then
    waited=0
    while kill -0 "$game" 2>/dev/null; do
        if grep -q 'Main: game started' "$folder/Vd.log" 2>/dev/null; then
            started=1
            break
        fi
        if [ "$waited" -ge $((timeout * 10)) ]; then
            echo "make run: no game start within $timeout s" >&2
            break
        fi
        waited=$((waited + 1))
        sleep 0.1
    done
    close_game
    # A game that does not close on request (a window waiting for a user
    # nobody is) is ended after a grace period.
    waited=0
    while kill -0 "$game" 2>/dev/null && [ "$waited" -lt 300 ]; do
        waited=$((waited + 1))
        sleep 0.1
    done
    if kill -0 "$game" 2>/dev/null; then
        echo "make run: the game did not close; ending it" >&2
        "$wine" taskkill /f /im Vd.exe </dev/null >/dev/null 2>&1 || true
    fi
fi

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

if [ -n "$until_start" ]; then
    failed=""
    [ -n "$started" ] || { echo "make run: the log shows no game start" >&2; failed=1; }
    if grep -q 'snapshot archive .* not opened' "$folder/Vd.log" 2>/dev/null; then
        echo "make run: the snapshot archive did not open" >&2
        failed=1
    fi
    python3 "$scripts/make-run-data.py" check "$folder/Vd.dat" "$data" || failed=1
    if [ -n "$failed" ]; then
        echo "make run: the start-up check failed; the log:" >&2
        cat "$folder/Vd.log" >&2 2>/dev/null || true
        exit 1
    fi
    echo "make run: start-up files stored and the game started"
fi
exit "$status"
