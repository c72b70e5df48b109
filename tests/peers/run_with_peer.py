#!/usr/bin/env python3
"""Runs a command with protocol test peers beside it.

    run_with_peer.py ENV_NAME PEER_SCRIPT [ENV_NAME PEER_SCRIPT ...] -- COMMAND...

Starts each PEER_SCRIPT, which listens on free loopback ports and prints
"PORT <n>" or "PORT <n> CONTROL <m>" first; runs COMMAND with
ENV_NAME=127.0.0.1:<n> (and ENV_NAME_CONTROL=127.0.0.1:<m>) in its
environment; stops the peers by their process ids; exits with COMMAND's
status. Standard library only.
"""
import os
import signal
import subprocess
import sys


def stop(peer):
    os.kill(peer.pid, signal.SIGTERM)
    try:
        peer.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.kill(peer.pid, signal.SIGKILL)
        peer.wait()


def main():
    args = sys.argv[1:]
    if "--" not in args:
        print(__doc__, file=sys.stderr)
        return 2
    split = args.index("--")
    pairs, command = args[:split], args[split + 1:]
    if not pairs or len(pairs) % 2 or not command:
        print(__doc__, file=sys.stderr)
        return 2
    env = dict(os.environ)
    peers = []
    try:
        for env_name, peer_script in zip(pairs[0::2], pairs[1::2]):
            peer = subprocess.Popen([sys.executable, peer_script], stdout=subprocess.PIPE, text=True)
            peers.append(peer)
            line = peer.stdout.readline().split()
            if len(line) not in (2, 4) or line[0] != "PORT" or (len(line) == 4 and line[2] != "CONTROL"):
                print("run_with_peer: %s did not report its port" % peer_script, file=sys.stderr)
                return 1
            env[env_name] = "127.0.0.1:%s" % line[1]
            if len(line) == 4:
                env[env_name + "_CONTROL"] = "127.0.0.1:%s" % line[3]
        return subprocess.call(command, env=env)
    finally:
        for peer in peers:
            stop(peer)


if __name__ == "__main__":
    sys.exit(main())
