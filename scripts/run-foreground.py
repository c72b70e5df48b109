#!/usr/bin/env python3
"""run-foreground.py: runs a command that alone receives the terminal's Ctrl-C, then gives the terminal back.

    run-foreground.py COMMAND [ARGUMENTS...]

The terminal sends Ctrl-C to its whole foreground process group. Under
`make run` that group holds make too, which dies of the interrupt whatever
the game's end and so reports 130 after a clean close; and it holds every
short-lived program the command runs at that instant (a grep, a sed), which
die of it half-way and leave the command to misjudge what they were asked.
So this process takes the terminal in a group of its own, runs the command
in another group, and hands each Ctrl-C (and a hang-up or termination) to
the command's own process only. make then ends with the command's exit code.
Ctrl-Z reaches only this process, which ignores it. A command run without a
terminal, or from a background group, is simply executed.

Exit code: the command's, or 128 + the signal that ended it.
Standard library only.
"""
import os
import signal
import sys

FORWARDED = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def main(argv):
    if not argv:
        sys.stderr.write("usage: run-foreground.py COMMAND [ARGUMENTS...]\n")
        return 2
    try:
        foreground = os.tcgetpgrp(0)
    except OSError:
        foreground = -1
    if foreground != os.getpgrp():
        os.execvp(argv[0], argv)

    # Giving the terminal to a group from what is then another group would
    # otherwise stop this process.
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    signal.signal(signal.SIGTSTP, signal.SIG_IGN)
    signal.signal(signal.SIGQUIT, signal.SIG_IGN)
    own_group = os.getpgrp() == os.getpid()
    if not own_group:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())

    # Installed before the fork: a Ctrl-C typed before the command runs
    # reaches it as soon as it exists.
    child = [0]
    pending = []

    def forward(number, _frame):
        if not child[0]:
            pending.append(number)
            return
        try:
            os.kill(child[0], number)
        except ProcessLookupError:
            pass

    for number in FORWARDED:
        signal.signal(number, forward)

    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        for number in FORWARDED + (signal.SIGTSTP, signal.SIGQUIT):
            signal.signal(number, signal.SIG_DFL)
        # Still ignored after the exec: a write to the terminal from a group
        # that does not hold it is never stopped.
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.execvp(argv[0], argv)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass
    child[0] = pid
    for number in pending:
        forward(number, None)

    _, status = os.waitpid(pid, 0)
    if not own_group:
        try:
            os.tcsetpgrp(0, foreground)
        except OSError:
            pass
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
