#!/usr/bin/env python3
"""A game server's connection messages on channel 0, scripted by the tests.

A client opens with the 64-byte hand-over record as its connect data, then
runs the key exchange. Only the messages of the connection itself are known
here: the client's leave (8), frame-rate answer (9), system report (10) and
platform report (11), and the server's completion (10), leave reason (11),
frame-rate question (12), rate sample (13) and text (14); the engine
agents' messages: the client's clock reports (12 stalled, 13 running again)
and the server's agent messages 30 to 47; and the chat: the client's chat
line (100: channel, text of at most 137 characters) and the server's request
to pass a kept line on (262: its slot index). An f32 travels as its bit pattern
in a u32 field and a vector as two such words ("a<x bits>,<y bits>"). See
scripted_peer.py for the control protocol. Standard library only.
"""
import scripted_peer

U32 = 0x404             # kind 4, 4 bytes
U16 = 0x204             # kind 4, 2 bytes
U8 = 0x104              # kind 4, 1 byte
F32 = U32               # the bit pattern of an f32
VEC2 = 0x2              # kind 2: two 32-bit words, the bit patterns of x and y


def blob(n):
    return 5 | (n << 8)


def text(n):
    return 7 | (1 << 4) | (n << 8)


CLIENT_DEFS = {
    8: [],
    9: [U32, U32],
    10: [blob(16), U32, U32, U32, blob(12), U32, U32, U32, U32, U32, U32, U32, text(64), text(20)],
    11: [blob(16), U32, U32, U32, U32, text(16), text(128)],
    12: [],
    13: [],
    100: [U32, text(138)],
}

SERVER_DEFS = {
    10: [U32, U32],
    11: [U32],
    12: [],
    13: [U32],
    14: [U32, U32, text(256), text(256)],
    # The engine agents: time, time reset, create, destroy, notify, position
    # check, creation word, facing, flags, max speed, stop movement, move to a
    # point, move to an agent, move speed, teleport, stop rotation, rotate and
    # team token.
    30: [U32],
    31: [U32],
    32: [U32, U32, U8, U8, VEC2, U16, VEC2, U8, F32, F32, F32, U32, F32, U32, U32, U32, U32, VEC2, VEC2, U16,
         U32, VEC2, U16],
    33: [U32],
    34: [U32, U32],
    35: [U32, U32],
    36: [U32, U32],
    37: [U32, VEC2, U8],
    38: [U32, U8],
    39: [U32, F32],
    40: [U32],
    41: [U32, VEC2, U16, U16],
    42: [U32, VEC2, U16, U16, U32],
    43: [U32, F32, U8],
    44: [U32, VEC2, U16],
    45: [U32],
    46: [U32, F32, F32],
    47: [U32, U32],
    262: [U32],
}

HAND_OVER_BYTES = 64

if __name__ == "__main__":
    scripted_peer.ScriptedPeer(CLIENT_DEFS, SERVER_DEFS, HAND_OVER_BYTES).run()
