#!/usr/bin/env python3
"""Runs a command with protocol test peers beside it.

    run_with_peer.py ENV_NAME PEER_SCRIPT [ENV_NAME PEER_SCRIPT ...] -- COMMAND...

Starts each PEER_SCRIPT, which listens on free loopback ports and prints
"PORT <n>" first, optionally followed by pairs "<KIND> <m>" of further ports
(e.g. "PORT <n> CONTROL <m>"); runs COMMAND with ENV_NAME=127.0.0.1:<n> and
ENV_NAME_<KIND>=127.0.0.1:<m> for each pair in its environment; stops the
peers by their process ids; exits with COMMAND's status. Two pairs are not
ports: "ADDR a.b.c.d" names the loopback address the peer serves on (in
place of 127.0.0.1 for ENV_NAME), and "HOSTS name=a.b.c.d;..." entries are
added to the host table VD_HOST_TABLE, so that the client finds servers by
name on the peer's own addresses without a name server. Standard library only.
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
            words = dict(zip(line[0::2], line[1::2]))
            ports = [w for k, w in words.items() if k not in ("ADDR", "HOSTS")]
            if len(line) < 2 or len(line) % 2 or line[0] != "PORT" or not all(w.isdigit() for w in ports):
                print("run_with_peer: %s did not report its port" % peer_script, file=sys.stderr)
                return 1
            env[env_name] = "%s:%s" % (words.get("ADDR", "127.0.0.1"), line[1])
            for kind, port in zip(line[2::2], line[3::2]):
                if kind == "HOSTS":
                    env["VD_HOST_TABLE"] = ";".join(t for t in (env.get("VD_HOST_TABLE", ""), port) if t)
                elif kind != "ADDR":
                    env[env_name + "_" + kind] = "127.0.0.1:%s" % port
        return subprocess.call(command, env=env)
    finally:
        for peer in peers:
            stop(peer)


if __name__ == "__main__":
    sys.exit(main())
