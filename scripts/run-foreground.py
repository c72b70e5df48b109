#!/usr/bin/env python3
"""run-foreground.py: runs a command in a process group of its own that holds the terminal, then gives the terminal back.

    run-foreground.py COMMAND [ARGUMENTS...]

The terminal sends Ctrl-C to its whole foreground process group. Under
`make run` that group holds make too, which dies of the interrupt whatever
the game's end and so reports 130 after a clean close. In a group of its own
that holds the terminal, the command alone receives Ctrl-C and make ends
with the command's exit code. A command already leading the terminal's
foreground group, or one run without a terminal, is simply executed.

Ctrl-Z would stop the command while make waits on it with the terminal
taken; the stopped group is continued at once, so Ctrl-Z does nothing.

Exit code: the command's, or 128 + the signal that ended it.
Standard library only.
"""
import os
import signal
import sys


def main(argv):
    if not argv:
        sys.stderr.write("usage: run-foreground.py COMMAND [ARGUMENTS...]\n")
        return 2
    try:
        foreground = os.tcgetpgrp(0)
    except OSError:
        foreground = -1
    group = os.getpgrp()
    if foreground != group or group == os.getpid():
        os.execvp(argv[0], argv)

    ready_read, ready_write = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(ready_write)
        os.setpgid(0, 0)
        # Started only once the terminal is the group's: a command that
        # reads or sets the terminal before then would be stopped.
        go = os.read(ready_read, 1)
        os.close(ready_read)
        if not go:
            os._exit(130)
        os.execvp(argv[0], argv)
    os.close(ready_read)
    try:
        os.setpgid(child, child)
    except OSError:
        pass
    # Giving the terminal back from what is then a background group would
    # otherwise stop this process.
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, child)
    os.write(ready_write, b"g")
    os.close(ready_write)

    while True:
        _, status = os.waitpid(child, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            os.killpg(child, signal.SIGCONT)
            continue
        break
    try:
        os.tcsetpgrp(0, group)
    except OSError:
        pass
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
