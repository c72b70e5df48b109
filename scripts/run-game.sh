#!/bin/sh
# run-game.sh: runs the game under Wine against loopback file, portal and authentication peers, stopping only what it started.
# An X display is started when none is set. Ctrl-C asks the game to close as
# closing its window does, and the script waits for the game's own shutdown.
# The exit code is the game's when it shut down normally; a game ended by
# force, one that lost its display or ended without its shutdown, a start
# that timed out and an interrupted set-up never give 0.
#
# The run's own data: a synthetic data set (scripts/make-run-data.py) that
# the file servers serve, and an empty snapshot archive beside the
# executable, whose presence keeps a first run out of install mode.
#
# The terminal shows the game's log as it grows, its own output and this
# script's lines, and tells each box the game logs (a headless display shows
# it to nobody). What Wine, the X library and the sound library say about
# themselves (the X connection that ends with the display, ALSA finding no
# sound card) goes only to .run-wine.log in the run's folder.
#
# Settings (environment):
#   VD_RUN_NET          loopback block a.b.c of the peers (default 127.0.77;
#                       the tests take 127.0.0.x, the start test 127.0.78,
#                       the script's own tests 127.0.79): file servers .1 .2
#                       .3 on port 6112, the authentication server .10:6112,
#                       the portal gate .11:6601
#   VD_RUN_FOLDER       folder the game runs in (default: the build, with
#                       build/Vd.exe); another folder gets a copy of Vd.exe
#   VD_RUN_PREFIX       Wine prefix (default build/wineprefix-run)
#   VD_RUN_FRESH=1      start without an archive: a new user's first run
#   VD_RUN_UNTIL_START=1
#                       close the game once its log shows the game start,
#                       then check that the archive holds the start-up
#                       files; the exit code says whether both held
#   VD_RUN_TIMEOUT      seconds the start may take in that mode (default 120)
#   VD_RUN_CLOSE_GRACE  seconds a game may take to close after it was asked
#                       before it is ended by force (default 30)
set -eu
build=$(cd "$1" && pwd); shift
scripts=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$scripts/.." && pwd)
peers="$root/tests/peers"

if ! command -v python3 >/dev/null 2>&1; then
    echo "make run: python3 is missing (the loopback peers need it)" >&2
    exit 1
fi
# Ctrl-C reaches the terminal's whole foreground group, make's too: a group
# of our own takes the terminal, so that make ends with this script's code.
if [ -z "${VD_RUN_GROUP:-}" ] && [ -t 0 ]; then
    VD_RUN_GROUP=1 exec python3 "$scripts/run-foreground.py" sh "$scripts/run-game.sh" "$build" "$@"
fi

net=${VD_RUN_NET:-127.0.77}
case $net in
127.[0-9]*.[0-9]*) ;;
*) echo "make run: VD_RUN_NET must be a loopback block 127.b.c" >&2; exit 2 ;;
esac
folder=${VD_RUN_FOLDER:-$build}
until_start=${VD_RUN_UNTIL_START:-}
timeout=${VD_RUN_TIMEOUT:-120}
case $timeout in
''|*[!0-9]*) echo "make run: VD_RUN_TIMEOUT must be a number of seconds" >&2; exit 2 ;;
esac
close_grace=${VD_RUN_CLOSE_GRACE:-30}
case $close_grace in
''|*[!0-9]*) echo "make run: VD_RUN_CLOSE_GRACE must be a number of seconds" >&2; exit 2 ;;
esac

export WINEPREFIX="${VD_RUN_PREFIX:-$build/wineprefix-run}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# As for the tests (scripts/with-wine.sh): Wine ends a process whose native
# side still runs half a second after it exited, and Mesa's software
# rasteriser joining its threads can take that long on a loaded machine; the
# game would then end with 137 after a clean shutdown.
export LP_NUM_THREADS=0
if ! mkdir -p "$folder" 2>/dev/null || ! [ -d "$folder" ]; then
    echo "make run: the folder $folder cannot be made; set VD_RUN_FOLDER to a folder you may write" >&2
    exit 1
fi
folder=$(cd "$folder" && pwd)
wine="$scripts/wine-run.sh"

# One run at a time: a second copy would stop behind an "Already Running"
# box on a display nobody sees, and its peers find their addresses taken.
lock="$folder/.run.pid"
if [ -s "$lock" ] && kill -0 "$(cat "$lock" 2>/dev/null)" 2>/dev/null; then
    echo "make run: the game already runs (make run, pid $(cat "$lock")); close it first" >&2
    exit 1
fi
# The lock is the first file the run writes: a folder it cannot write is
# told as such, not as a shell's redirection error.
if ! { echo $$ >"$lock"; } 2>/dev/null; then
    echo "make run: the folder $folder is read-only (the run writes its archive, log and data there); set VD_RUN_FOLDER to a folder you may write" >&2
    exit 1
fi
if ! mkdir -p "$WINEPREFIX" 2>/dev/null || ! [ -w "$WINEPREFIX" ]; then
    rm -f "$lock"
    echo "make run: the Wine prefix $WINEPREFIX cannot be written; set VD_RUN_PREFIX to a folder you may write" >&2
    exit 1
fi

. "$scripts/xvfb.sh"

peer_pids=""
game=""
filter=""
wine_pipe="$folder/.run-wine.pipe"
cleanup() {
    # By process id only: other peers of the machine (the tests') are not ours.
    for pid in $peer_pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $peer_pids; do
        wait "$pid" 2>/dev/null || true
    done
    xvfb_stop "$folder/.run-display"
    # Wine's helper processes that the game started hold the filter's pipe
    # while they live, a few seconds after the game: what they still say
    # (the X connection that ended with the display) is filtered, and the
    # filter is not waited for longer.
    if [ -n "$filter" ]; then
        waited=0
        while kill -0 "$filter" 2>/dev/null && [ "$waited" -lt 30 ]; do
            waited=$((waited + 1))
            sleep 0.1 || true
        done
        kill "$filter" 2>/dev/null || true
        wait "$filter" 2>/dev/null || true
    fi
    rm -f "$wine_pipe" "$lock"
}
trap cleanup EXIT

# Before the game starts an interrupt ends the set-up (cleanup stops what
# was started); from then on it asks the game to close.
asked_at=""
asked_last=0
ticks=0
request_close() {
    [ -n "$asked_at" ] || asked_at=$ticks
    asked_last=$ticks
    echo "make run: asking the game to close" >&2
    # taskkill without /f posts the close to the game's windows, as the
    # window's close button does.
    setsid "$wine" taskkill /im Vd.exe </dev/null >/dev/null 2>&1 || true
}
on_signal() {
    if [ -z "$game" ]; then
        echo "make run: interrupted before the game started" >&2
        exit 130
    fi
    request_close
}
trap on_signal INT TERM HUP

# A run file that is not a plain file would hold the run up for good (a
# FIFO or a link to /dev/zero is read without end) or fail deep inside it.
check_run_file() {
    path="$folder/$1"
    if [ -L "$path" ] || [ -e "$path" ]; then
        [ -f "$path" ] && return 0
        if [ -L "$path" ] && ! [ -e "$path" ]; then
            kind="a link to nothing"
        elif [ -p "$path" ]; then
            kind="a FIFO"
        elif [ -c "$path" ] || [ -b "$path" ]; then
            kind="a device"
        elif [ -d "$path" ]; then
            kind="a folder"
        elif [ -S "$path" ]; then
            kind="a socket"
        else
            kind="not a regular file"
        fi
        [ -L "$path" ] && [ -e "$path" ] && kind="a link to $kind"
        echo "make run: $path is $kind, not a regular file; move it away (the game reads and writes it)" >&2
        exit 1
    fi
}

if [ -n "${VD_RUN_FRESH:-}" ] && ! [ -d "$folder/Vd.dat" ]; then
    rm -f "$folder/Vd.dat"
fi
run_files="Vd.dat Vd.snapshot Vd.log .run-wine.log"
if [ "$folder" != "$build" ]; then
    run_files="$run_files Vd.exe libEGL.dll libGLESv2.dll VdSoundKit.dll"
fi
for name in $run_files; do
    check_run_file "$name"
done

if [ -z "${DISPLAY:-}" ]; then
    xvfb_start "$folder/.run-display" "make run"
    echo "Display:    $DISPLAY (Xvfb, started for this run: what it shows nobody sees)"
fi

data="$folder/run-data"
python3 "$scripts/make-run-data.py" write "$root" "$data" --snapshot "$folder/Vd.snapshot"
if [ "$folder" != "$build" ]; then
    cp "$build/Vd.exe" "$folder/Vd.exe"
    # The OpenGL ES 3 back-end's driver libraries and the sound kit ship beside the program.
    cp "$build/libEGL.dll" "$build/libGLESv2.dll" "$build/VdSoundKit.dll" "$folder/"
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

# The options as shown: a password's value never reaches the terminal. The
# game takes an option's value after = or :, glued to its name, or as the
# next word, and reads the name in any case, also after other switches.
shown=""
hide_next=""
for word in "$@"; do
    if [ -n "$hide_next" ]; then
        word="***"
        hide_next=""
    else
        case $word in
        [-/]*[Pp][Aa][Ss][Ss][Ww][Oo][Rr][Dd]*)
            name=$(printf '%s\n' "$word" | sed 's/\([Pp][Aa][Ss][Ss][Ww][Oo][Rr][Dd]\).*/\1/')
            rest=${word#"$name"}
            case $rest in
            ''|'='|':') hide_next=1; word="$name$rest" ;;
            *) word="$name=***" ;;
            esac
            ;;
        esac
    fi
    shown="$shown${shown:+ }$word"
done

log="$folder/Vd.log"
wine_log="$folder/.run-wine.log"
echo "Executable: $folder/Vd.exe"
echo "Archive:    $folder/Vd.dat (beside it the empty snapshot archive Vd.snapshot)"
echo "Log:        $log (Wine's own lines: $wine_log)"
echo "Options:    $shown"
echo "Peers:      file servers $net.1-3:6112, authentication $net.10:6112, portal $net.11:6601"
echo "Data set:   $data"
echo "Stop:       close the game's window, or press Ctrl-C here"

# filter_wine: copies every line of the game's output to the Wine log and
# shows on the terminal those that are not Wine's, X's or ALSA's own.
filter_wine() {
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$wine_log"
        case $line in
        "ALSA lib "*|"X connection to "*" broken "*|"XIO: "*|"      after "*" requests "*) ;;
        "wine: configuration in "*" has been updated."|"wine: created the configuration directory "*) ;;
        "wine: failed to open "*"rundll32.exe"*) ;;
        *) printf '%s\n' "$line" >&2 ;;
        esac
    done
}

rm -f "$log" "$wine_pipe"
: >"$wine_log"
mkfifo "$wine_pipe"
filter_wine <"$wine_pipe" &
filter=$!
# The game runs in a session of its own, out of the terminal's reach (Wine
# would take Ctrl-C as the console's and end the game at once); the
# wineserver it starts is in that session too. No terminal input, so the
# console host does not read the keyboard.
(cd "$folder" && exec setsid "$wine" "$folder/Vd.exe" "$@" </dev/null >"$wine_pipe" 2>&1) &
game=$!

# From here every failure is handled in the loop: a command that an
# interrupt ends must not end the script.
set +e

# show_log: the log's whole lines not shown yet, on the terminal: a headless
# game is seen only through them.
log_shown=0
show_log() {
    [ -s "$log" ] || return 0
    lines=$(wc -l <"$log" 2>/dev/null)
    [ -n "$lines" ] && [ "$lines" -gt "$log_shown" ] || return 0
    head -n "$lines" "$log" | tail -n +"$((log_shown + 1))" | tr -d '\r'
    log_shown=$lines
}

# report_boxes: the game logs the title and text of each box it shows as an
# Error entry "title", an empty line, then the text. Boxes not yet told are
# shown on the terminal, since on a headless display nobody sees them.
boxes_told=0
report_boxes() {
    [ -s "$log" ] || return 0
    found=$(awk -v told="$boxes_told" '
        function finish() {
            if (severity == "Error" && count >= 3 && part[2] == "") {
                boxes++
                if (boxes > told) {
                    text = part[3]
                    for (i = 4; i <= count; i++)
                        if (part[i] != "")
                            text = text " " part[i]
                    print part[1] "\t" text
                }
            }
            count = 0
        }
        { sub(/\r$/, "") }
        /^(Debug|Perf|Error|Fatal): / {
            finish()
            severity = substr($0, 1, index($0, ":") - 1)
            part[count = 1] = substr($0, length(severity) + 3)
            next
        }
        count { part[++count] = $0 }
        END { finish(); print "#" boxes + 0 }' "$log" 2>/dev/null)
    total=$(printf '%s\n' "$found" | sed -n 's/^#//p')
    [ -n "$total" ] || return 0
    printf '%s\n' "$found" | sed '/^#/d' | while IFS="$(printf '\t')" read -r title text; do
        if [ -n "$xvfb_pid" ]; then
            echo "make run: the game shows a box on the headless display, where nobody sees it; Ctrl-C closes the game" >&2
        else
            echo "make run: the game shows a box" >&2
        fi
        echo "  $title" >&2
        echo "  $text" >&2
    done
    boxes_told=$total
}

# Every 0.2 s: boxes to tell, the start in the start-only mode, the grace
# after a close request. A game that does not close within the grace of the
# request (a window waiting for a user nobody is) is ended by force.
grace=$((close_grace * 5))
started=""
timed_out=""
forced=""
display_lost=""
while kill -0 "$game" 2>/dev/null; do
    if [ $((ticks % 5)) -eq 0 ]; then
        show_log
        report_boxes
    fi
    if [ -n "$xvfb_pid" ] && [ -z "$display_lost" ] && ! xvfb_alive; then
        display_lost=1
        echo "make run: the X display ended under the game" >&2
    fi
    if [ -n "$until_start" ] && [ -z "$asked_at" ]; then
        if grep -q 'Main: game started' "$log" 2>/dev/null; then
            started=1
            request_close
        elif [ "$ticks" -ge $((timeout * 5)) ]; then
            timed_out=1
            echo "make run: no game start within $timeout s" >&2
            request_close
        fi
    fi
    if [ -n "$asked_at" ] && [ -z "$forced" ]; then
        if [ $((ticks - asked_at)) -ge "$grace" ]; then
            forced=1
            echo "make run: the game did not close; ending it" >&2
            setsid "$wine" taskkill /f /im Vd.exe </dev/null >/dev/null 2>&1
        elif [ $((ticks - asked_last)) -ge 25 ]; then
            # A request made before the game had its window reached nothing.
            asked_last=$ticks
            setsid "$wine" taskkill /im Vd.exe </dev/null >/dev/null 2>&1
        fi
    fi
    ticks=$((ticks + 1))
    sleep 0.2
done
# The shell has reaped the game by now: the wait gives its status at once.
wait "$game"
status=$?
# A display that ended with the game ended first: the game ends on losing it,
# and can be gone before Xvfb has finished ending. A game that shut down
# normally did not lose it.
if [ -n "$xvfb_pid" ] && [ -z "$display_lost" ] && ! grep -q '^Debug: Main: shut down' "$log" 2>/dev/null; then
    i=0
    while [ $i -lt 10 ] && xvfb_alive; do
        sleep 0.2
        i=$((i + 1))
    done
fi
if [ -n "$xvfb_pid" ] && [ -z "$display_lost" ] && ! xvfb_alive; then
    display_lost=1
    echo "make run: the X display ended under the game" >&2
fi
show_log
report_boxes

if [ -n "$until_start" ] && [ -z "$started" ] && grep -q 'Main: game started' "$log" 2>/dev/null; then
    started=1
fi
echo "make run: the game ended with exit code $status"

# Only a game that went through its shutdown ends the run with its code.
normal=""
if [ -z "$forced" ] && grep -q '^Debug: Main: shut down' "$log" 2>/dev/null; then
    normal=1
fi
result=$status
if [ -z "$normal" ]; then
    if [ -n "$forced" ]; then
        echo "make run: the game was ended by force" >&2
    elif [ -n "$display_lost" ]; then
        echo "make run: the game lost its display and did not shut down" >&2
    else
        echo "make run: the game did not shut down normally (its log shows no shutdown)" >&2
    fi
    [ "$result" -ne 0 ] || result=1
fi

if [ -n "$until_start" ]; then
    failed=""
    [ -n "$started" ] || { echo "make run: the log shows no game start" >&2; failed=1; }
    [ -z "$timed_out" ] || failed=1
    if grep -q 'snapshot archive .* not opened' "$log" 2>/dev/null; then
        echo "make run: the snapshot archive did not open" >&2
        failed=1
    fi
    python3 "$scripts/make-run-data.py" check "$folder/Vd.dat" "$data" || failed=1
    if [ -n "$failed" ]; then
        echo "make run: the start-up check failed (the log's lines are above, in $log)" >&2
        exit 1
    fi
    [ "$result" -ne 0 ] || echo "make run: start-up files stored and the game started"
fi
exit "$result"
