#!/usr/bin/env python3
"""A game server's connection messages on channel 0, scripted by the tests.

A client opens with the 64-byte hand-over record as its connect data, then
runs the key exchange. Only the messages of the connection itself are known
here: the client's leave (8), frame-rate answer (9), system report (10) and
platform report (11), and the server's completion (10), leave reason (11),
frame-rate question (12), rate sample (13) and text (14). See
scripted_peer.py for the control protocol. Standard library only.
"""
import scripted_peer

U32 = 0x404             # kind 4, 4 bytes


def blob(n):
    return 5 | (n << 8)


def text(n):
    return 7 | (1 << 4) | (n << 8)


CLIENT_DEFS = {
    8: [],
    9: [U32, U32],
    10: [blob(16), U32, U32, U32, blob(12), U32, U32, U32, U32, U32, U32, U32, text(64), text(20)],
    11: [blob(16), U32, U32, U32, U32, text(16), text(128)],
}

SERVER_DEFS = {
    10: [U32, U32],
    11: [U32],
    12: [],
    13: [U32],
    14: [U32, U32, text(256), text(256)],
}

HAND_OVER_BYTES = 64

if __name__ == "__main__":
    scripted_peer.ScriptedPeer(CLIENT_DEFS, SERVER_DEFS, HAND_OVER_BYTES).run()
