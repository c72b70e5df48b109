#!/usr/bin/env python3
"""Wine's desktop process holds no test entry's output.

    desktop_output_test.py SOURCE BUILD

Runs in the suite's Wine set-up (scripts/with-wine.sh). Wine starts its
desktop process from the first program that needs the desktop, with that
program's standard error, and CTest waits for an entry's output to close: an
entry that started the desktop waited until the desktop was idle. This test
lets an idle desktop close, runs a windowed program of its own with a pipe
for its output, as an entry does, then requires every desktop process of the
prefix to hold no pipe.
Exits 77 (skipped) outside a Wine set-up. Standard library only.
"""
import os
import subprocess
import sys
import tempfile
import time


def desktops(prefix):
    """Process ids of the desktop processes of the prefix."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ")
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if b"explorer.exe" in command and b"/desktop" in command \
                and ("WINEPREFIX=" + prefix).encode() in environ:
            found.append(int(entry))
    return found


def main(args):
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, build = args
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        print("desktop_output_test: no WINEPREFIX: run under scripts/with-wine.sh")
        return 77
    program = os.path.join(build, "tests", "VdTestDesktop.exe")
    # A desktop that is idle goes within a second; one that stays is in use
    # (the suite's holder), and the program below joins it.
    waited = 0.0
    while desktops(prefix) and waited < 3:
        time.sleep(0.1)
        waited += 0.1
    with tempfile.TemporaryDirectory() as folder:
        ready = os.path.join(folder, "ready")
        run = subprocess.Popen([os.path.join(source, "scripts", "wine-run.sh"), program, "Z:" + ready],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            waited = 0.0
            while not os.path.exists(ready) and run.poll() is None and waited < 60:
                time.sleep(0.1)
                waited += 0.1
            if not os.path.exists(ready):
                print("desktop_output_test: the windowed program did not get its desktop")
                return 1
            held = []
            pids = desktops(prefix)
            for pid in pids:
                for fd in (1, 2):
                    try:
                        target = os.readlink("/proc/%d/fd/%d" % (pid, fd))
                    except OSError:
                        continue
                    if target.startswith(("pipe:", "socket:")):
                        held.append("desktop process %d holds %s as its fd %d" % (pid, target, fd))
        finally:
            # Its pipes are closed, not read to their end: a desktop process
            # holding them would keep them open.
            run.kill()
            run.wait()
            run.stdout.close()
            run.stderr.close()
    if not pids:
        print("desktop_output_test: no desktop process of the prefix was found")
        return 1
    if held:
        print("desktop_output_test: a desktop process holds an output an entry waits on:\n  " + "\n  ".join(held))
        return 1
    print("desktop_output_test: %d desktop process(es), none holding a pipe" % len(pids))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
