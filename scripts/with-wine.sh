#!/bin/sh
# with-wine.sh: runs a command with an X display (Xvfb when none is set) and a warm wineserver
# for the build's Wine prefix, then stops what it started.
set -eu
build=$(cd "$1" && pwd); shift

export WINEPREFIX="$build/wineprefix"
# Wine's own error lines only: a test program that dies before it prints
# anything (a loader or start-up failure under load) leaves them as its only
# trace, and CTest shows a test's output only when it fails.
export WINEDEBUG=-all,err+all
# Wine starts its menu builder for every shortcut a program makes, and it
# reads the shortcut file while it runs: an uninstaller that deletes the
# shortcut at that moment fails on the sharing, and the install tests' undo
# then left a shortcut behind on a loaded machine. The tests' shortcuts need
# no menu entry on this machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Once a Wine process has ended itself, the wineserver kills it outright
# (SIGKILL) if its native side has not finished within about half a second.
# Mesa's software rasteriser joins its threads there, one per core: on a
# loaded machine that took 0.4-0.6 s, so a test program that had passed was
# killed at its exit now and then. Without those threads it rasterises on the
# drawing thread, and the same exits took 0.1-0.3 s. The tests also run under
# a runner that hands on the exit code Windows reports (tests/TestRun).
export LP_NUM_THREADS=0
# Wine's Direct3D runs its commands on a thread of their own by default, and
# both sides wait for each other by spinning: the caller in every finish, the
# command thread for millions of turns each time it runs dry. On a loaded
# machine perf showed a third of the texture tests' CPU in those two loops,
# taken from the rasteriser; unloaded they cost the device tests about a
# tenth. On the calling thread the same commands run in the same order and
# draw the same pixels.
# A setting the caller gives is kept.
export WINE_D3D_CONFIG="${WINE_D3D_CONFIG:-csmt=0}"
mkdir -p "$WINEPREFIX"

# The tests play into ALSA's null device: no sound card needed, nothing heard.
. "$(dirname "$0")/alsa-null.sh"
alsa_null "$build" || true

. "$(dirname "$0")/xvfb.sh"

server_started=""
cleanup() {
    if [ -n "$server_started" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    xvfb_stop "$build/.xvfb-display"
}
trap cleanup EXIT INT TERM

xvfb_start "$build/.xvfb-display" with-wine.sh

# A persistent wineserver makes each process start in a fraction of a second;
# wineboot starts Wine's services with null output so they hold no pipe of ours.
setsid wineserver -p 60 </dev/null >/dev/null 2>&1 &
server_started=1
"$(dirname "$0")/wine-run.sh" wineboot </dev/null >/dev/null 2>&1 || true
# Xvfb runs no window manager: Wine would wait two seconds for one each time a
# shown window is hidden or destroyed. The prefix's windows are unmanaged, so
# Wine maps and unmaps them itself at once.
if [ ! -e "$WINEPREFIX/.vd-unmanaged" ]; then
    "$(dirname "$0")/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        </dev/null >/dev/null 2>&1 && touch "$WINEPREFIX/.vd-unmanaged"
fi
# The desktop process likewise: Wine starts it from the first program that
# needs the desktop, with that program's standard error, and it lives while
# programs use the desktop; a test entry that started it waited for it, since
# CTest waits for an entry's output to close. The tests' holder starts it with
# null output and keeps it in use until the server stops.
holder="$build/tests/VdTestDesktop.exe"
if [ -f "$holder" ]; then
    ready="$build/.desktop-ready"
    rm -f "$ready"
    setsid "$(dirname "$0")/wine-run.sh" "$holder" "Z:$ready" </dev/null >/dev/null 2>&1 &
    i=0
    while [ ! -e "$ready" ] && [ $i -lt 300 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    [ -e "$ready" ] || echo "with-wine.sh: the desktop holder did not start; an entry that starts the desktop may wait for it" >&2
fi

"$@"
