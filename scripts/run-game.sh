#!/bin/sh
# run-game.sh: runs the game under Wine against loopback file, portal and authentication peers, stopping only what it started.
# An X display is started when none is set. Ctrl-C asks the game to close as
# closing its window does, and the script waits for the game's own shutdown.
# The exit code is the game's when it shut down normally; a game ended by
# force, one that lost its display or ended without its shutdown, a start
# that timed out, an interrupted set-up and a Ctrl-C before the game started
# (a start-up download cut short) never give 0. The game tells its parent on
# its standard error its process id, each box it shows, the game's start and
# the end of its shutdown (Base/Os/Win32/OsParent.h): the script closes only
# its own game (another run may share the Wine prefix), tells the boxes, and
# knows how the game ended when the log cannot be written (a full disk).
#
# The run's own data: a synthetic data set (scripts/make-run-data.py) that
# the file servers serve, and an empty snapshot archive beside the
# executable, whose presence keeps a first run out of install mode.
#
# The terminal shows the game's log as it grows, its own output and this
# script's lines, and tells each box the game shows and its crash (a headless
# display shows them to nobody). What Wine, the X library and the sound
# library say about themselves (the X connection that ends with the display)
# goes only to .run-wine.log in the run's folder. A headless run plays its
# sound into ALSA's null device, as the tests do. A Wine prefix the run makes
# keeps its user folders (Documents, where crash reports go) inside itself
# instead of linking them to the home folder.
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
# A prefix without its registry is made by this run.
prefix_new=""
[ -f "$WINEPREFIX/system.reg" ] || prefix_new=1
if ! mkdir -p "$WINEPREFIX" 2>/dev/null || ! [ -w "$WINEPREFIX" ]; then
    rm -f "$lock"
    echo "make run: the Wine prefix $WINEPREFIX cannot be written; set VD_RUN_PREFIX to a folder you may write" >&2
    exit 1
fi
# The game's output and the run's small files live apart from the run's
# folder: on a full disk there they still tell how the game ended.
if ! tmp=$(mktemp -d "${TMPDIR:-/tmp}/vd-run.XXXXXX" 2>/dev/null); then
    rm -f "$lock"
    echo "make run: no temporary folder could be made in ${TMPDIR:-/tmp}" >&2
    exit 1
fi

. "$scripts/xvfb.sh"
. "$scripts/alsa-null.sh"

peer_pids=""
game=""
cleanup() {
    # By process id only: other peers of the machine (the tests') are not ours.
    for pid in $peer_pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $peer_pids; do
        wait "$pid" 2>/dev/null || true
    done
    xvfb_stop "$folder/.run-display"
    rm -rf "$tmp"
    rm -f "$lock"
}
trap cleanup EXIT

# Before the game starts an interrupt ends the set-up (cleanup stops what
# was started); from then on it asks the game to close.
asked_at=""
asked_last=0
close_sent=""
interrupted=""
ticks=0
game_pid=""
# send_close: taskkill without /f posts the close to the game's windows, as
# the window's close button does. By the game's own process id, which it
# tells first thing: a name would reach every game of the Wine prefix,
# another run's too. Until the id is known the request waits.
send_close() {
    asked_last=$ticks
    # From the interrupt's trap, the loop may be half-way through reading.
    [ -n "$reading" ] || read_output
    [ -n "$game_pid" ] || return 0
    close_sent=1
    setsid "$wine" taskkill /pid "$game_pid" </dev/null >/dev/null 2>&1 || true
}
request_close() {
    [ -n "$asked_at" ] || asked_at=$ticks
    echo "make run: asking the game to close" >&2
    send_close
}
on_signal() {
    interrupted=1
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
    # Nobody hears a headless run either: it plays into ALSA's null device,
    # as the tests do, so the sound device starts without a sound card.
    if alsa_null "$tmp"; then
        sound="ALSA's null device (a headless run is heard by nobody)"
    fi
fi

# A new prefix links the user's Documents, Desktop and the like to the home
# folder: the game's crash reports would land there. A prefix this run makes,
# and the run's own default prefix, keep those folders inside themselves.
if [ -n "$prefix_new" ]; then
    setsid "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi
if [ -n "$prefix_new" ] || [ "$WINEPREFIX" = "$build/wineprefix-run" ]; then
    for user in "$WINEPREFIX"/drive_c/users/*/; do
        for name in Desktop Documents Downloads Music Pictures Videos Templates; do
            link="$user$name"
            if [ -L "$link" ]; then
                rm -f "$link" && mkdir -p "$link" && : >"$link/.kept-in-the-prefix" || true
            fi
        done
    done
fi
# Where the crash reports go, as the terminal names it: a prefix of the
# user's own may still link Documents elsewhere.
crashes=""
for user in "$WINEPREFIX"/drive_c/users/*/; do
    [ "$user" != "$WINEPREFIX/drive_c/users/Public/" ] && [ -d "$user" ] || continue
    crashes="${user}Documents/Valdren"
    if [ -L "${user}Documents" ]; then
        crashes="$(readlink -f "${user}Documents")/Valdren (the prefix links its Documents there)"
    fi
    break
done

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
[ -z "$crashes" ] || echo "Crashes:    $crashes"
echo "Sound:      ${sound:-the system's default ALSA device}"
echo "Options:    $shown"
echo "Peers:      file servers $net.1-3:6112, authentication $net.10:6112, portal $net.11:6601"
echo "Data set:   $data"
echo "Stop:       close the game's window, or press Ctrl-C here"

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

# read_output: the game's output lines not read yet: each is kept in the
# Wine log, and shown on the terminal unless it is Wine's, X's or ALSA's own
# or one of the game's lines for its parent, which are taken here. Texts are
# printed as data: a box's Windows path keeps its backslashes.
out_read=0
reading=""
in_box=""
crash_head=""
crashed=""
game_started=""
shut_down=""
read_output() {
    [ -s "$capture" ] || return 0
    lines=$(wc -l <"$capture" 2>/dev/null)
    [ -n "$lines" ] && [ "$lines" -gt "$out_read" ] || return 0
    reading=1
    sed -n "$((out_read + 1)),${lines}p" "$capture" | tr -d '\r' >"$tmp/new"
    out_read=$lines
    cat "$tmp/new" 2>/dev/null >>"$wine_log"
    while IFS= read -r line; do
        take_output_line "$line"
    done <"$tmp/new"
    reading=""
}

tell_box() {
    if [ -n "$xvfb_pid" ]; then
        echo "make run: the game shows a box on the headless display, where nobody sees it; Ctrl-C closes the game" >&2
    else
        echo "make run: the game shows a box" >&2
    fi
    printf '  %s\n' "$box_title" >&2
    [ -z "$box_text" ] || printf '  %s\n' "$box_text" >&2
}

tell_crash() {
    where=""
    [ -z "$crashes" ] || where=" (its report: $crashes)"
    if [ -n "$xvfb_pid" ]; then
        echo "make run: the game crashed$where; its crash dialog waits on the headless display, where nobody sees it; Ctrl-C closes it" >&2
    else
        echo "make run: the game crashed$where; it shows its crash dialog" >&2
    fi
}

take_output_line() {
    if [ -n "$in_box" ]; then
        if [ "$1" = "*--> End of box <--*" ]; then
            in_box=""
            tell_box
        elif [ -z "$box_title" ]; then
            box_title=$1
        elif [ -n "$1" ]; then
            box_text="$box_text${box_text:+ }$1"
        fi
        return 0
    fi
    if [ -n "$crash_head" ]; then
        # The line after the head names the report; the watchdog's thread
        # report ("Check Deadlock") is no crash: the game goes on.
        crash_head=""
        printf '%s\n' "$1" >&2
        if [ "$1" != "Check Deadlock" ]; then
            crashed=1
            tell_crash
        fi
        return 0
    fi
    case $1 in
    "*--> Process "*" <--*")
        id=${1#"*--> Process "}
        id=${id%" <--*"}
        case $id in
        ''|*[!0-9]*) ;;
        *) game_pid=$id ;;
        esac
        ;;
    "*--> Box <--*") in_box=1; box_title=""; box_text="" ;;
    "*--> Started <--*") game_started=1 ;;
    "*--> Shut down <--*") shut_down=1 ;;
    "*--> Crash <--*") crash_head=1; printf '%s\n' "$1" >&2 ;;
    "ALSA lib "*|"X connection to "*" broken "*|"XIO: "*|"      after "*" requests "*) ;;
    "wine: configuration in "*" has been updated."|"wine: created the configuration directory "*) ;;
    "wine: failed to open "*"rundll32.exe"*) ;;
    *) printf '%s\n' "$1" >&2 ;;
    esac
}

# The game's output (Wine's, X's and ALSA's lines among it) goes to a file:
# it is whole the moment the game has ended, however long Wine's helpers
# that inherited it live on.
capture="$tmp/output"
rm -f "$log"
: >"$capture"
: 2>/dev/null >"$wine_log"
# The game runs in a session of its own, out of the terminal's reach (Wine
# would take Ctrl-C as the console's and end the game at once); the
# wineserver it starts is in that session too. No terminal input, so the
# console host does not read the keyboard.
(cd "$folder" && exec setsid "$wine" "$folder/Vd.exe" "$@" </dev/null >"$capture" 2>&1) &
game=$!

# From here every failure is handled in the loop: a command that an
# interrupt ends must not end the script.
set +e

# Every 0.2 s: boxes to tell, the start in the start-only mode, the grace
# after a close request. A game that does not close within the grace of the
# request (a window waiting for a user nobody is) is ended by force.
grace=$((close_grace * 5))
kill_after=50
[ "$grace" -ge "$kill_after" ] || kill_after=$grace
started=""
timed_out=""
forced=""
forced_at=0
killed=""
display_lost=""
while kill -0 "$game" 2>/dev/null; do
    if [ $((ticks % 5)) -eq 0 ]; then
        show_log
        read_output
    fi
    if [ -n "$xvfb_pid" ] && [ -z "$display_lost" ] && ! xvfb_alive; then
        display_lost=1
        echo "make run: the X display ended under the game" >&2
    fi
    if [ -n "$until_start" ] && [ -z "$asked_at" ]; then
        [ $((ticks % 5)) -eq 0 ] || read_output
        if [ -n "$game_started" ]; then
            started=1
            request_close
        elif [ "$ticks" -ge $((timeout * 5)) ]; then
            timed_out=1
            echo "make run: no game start within $timeout s" >&2
            request_close
        fi
    fi
    # The forced end by the game's id runs a Wine program of its own, whose
    # start can fail as any can: ten seconds on (or the close grace, when the
    # run was given a shorter one), the process this script started is ended
    # by its own id, so that the run cannot wait for ever.
    if [ -n "$forced" ] && [ -z "$killed" ] && [ $((ticks - forced_at)) -ge "$kill_after" ]; then
        killed=1
        kill -KILL "$game" 2>/dev/null
    fi
    if [ -n "$asked_at" ] && [ -z "$forced" ]; then
        if [ $((ticks - asked_at)) -ge "$grace" ]; then
            forced=1
            forced_at=$ticks
            echo "make run: the game did not close; ending it" >&2
            # Ours alone: by its process id, or as the process this script started.
            if [ -n "$game_pid" ]; then
                setsid "$wine" taskkill /f /pid "$game_pid" </dev/null >/dev/null 2>&1
            else
                kill -KILL "$game" 2>/dev/null
            fi
        elif [ -z "$close_sent" ]; then
            # The game has not told its id yet: looked for each second.
            [ $((ticks % 5)) -ne 0 ] || send_close
        elif [ $((ticks - asked_last)) -ge 25 ]; then
            # A request made before the game had its window reached nothing.
            send_close
        fi
    fi
    ticks=$((ticks + 1))
    sleep 0.2
done
# The shell has reaped the game by now: the wait gives its status at once.
wait "$game"
status=$?
# Whatever the game wrote is in the capture now.
read_output
# A display that ended with the game ended first: the game ends on losing it,
# and can be gone before Xvfb has finished ending. A game that shut down
# normally did not lose it.
if [ -n "$xvfb_pid" ] && [ -z "$display_lost" ] && [ -z "$shut_down" ]; then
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

if [ -n "$until_start" ] && [ -z "$started" ] && [ -n "$game_started" ]; then
    started=1
fi
echo "make run: the game ended with exit code $status"

# Only a game that went through its shutdown ends the run with its code:
# the game's own word on its standard error, which a log that could not be
# written does not take away.
normal=""
if [ -z "$forced" ] && [ -n "$shut_down" ]; then
    normal=1
fi
result=$status
if [ -z "$normal" ]; then
    if [ -n "$forced" ]; then
        echo "make run: the game was ended by force" >&2
    elif [ -n "$display_lost" ]; then
        echo "make run: the game lost its display and did not shut down" >&2
    elif [ -n "$crashed" ]; then
        echo "make run: the game crashed and did not shut down" >&2
    else
        echo "make run: the game did not shut down normally (it did not report the end of its shutdown)" >&2
    fi
    [ "$result" -ne 0 ] || result=1
elif [ -n "$interrupted" ] && [ -z "$until_start" ] && [ "$result" -eq 0 ] && [ -z "$game_started" ]; then
    # A Ctrl-C during the start-up download closes the game cleanly, yet the
    # run did not do what it was for.
    echo "make run: interrupted before the game started" >&2
    result=130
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
