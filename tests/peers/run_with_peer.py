#!/usr/bin/env python3
"""Runs a command with a protocol test peer beside it.

    run_with_peer.py ENV_NAME PEER_SCRIPT -- COMMAND...

Starts PEER_SCRIPT, which listens on a free loopback port and prints
"PORT <n>" first; runs COMMAND with ENV_NAME=127.0.0.1:<n> in its
environment; stops the peer by its process id; exits with COMMAND's status.
Standard library only.
"""
import os
import signal
import subprocess
import sys


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[2] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    env_name, peer_script, command = args[0], args[1], args[3:]
    peer = subprocess.Popen([sys.executable, peer_script], stdout=subprocess.PIPE, text=True)
    try:
        line = peer.stdout.readline().split()
        if len(line) != 2 or line[0] != "PORT":
            print("run_with_peer: the peer did not report its port", file=sys.stderr)
            return 1
        env = dict(os.environ)
        env[env_name] = "127.0.0.1:%s" % line[1]
        return subprocess.call(command, env=env)
    finally:
        os.kill(peer.pid, signal.SIGTERM)
        try:
            peer.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.kill(peer.pid, signal.SIGKILL)
            peer.wait()


if __name__ == "__main__":
    sys.exit(main())
