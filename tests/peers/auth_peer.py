#!/usr/bin/env python3
"""The authentication server of the tests: channel 3 on the scripted peer.

Clients send 16 bytes of connect data first (the connection type word, the
build, the program id and the protocol version). The definitions below are
the channel's message tables in field words; see scripted_peer.py for the
control protocol the tests drive it with. Standard library only.
"""
import scripted_peer


def F(kind, index, count):
    return kind | (index << 4) | (count << 8)


U32 = F(4, 0, 4)
U16 = F(4, 0, 2)
U8 = F(4, 0, 1)


def blob(n):
    return F(5, 0, n)


def text(n):
    """A string of at most n - 1 UTF-16 characters."""
    return F(7, 1, n)


def array(n, element_bytes=1):
    """A u16 count of at most n elements, then the elements."""
    return [F(11, element_bytes.bit_length() - 1, n), F(6, 0, 0)]


CONNECT_BYTES = 16

# Client to server.
CLIENT = {
    0: [U32],
    1: [text(32), text(32)],
    2: [U32, blob(16)],
    4: [U32],
    5: [U32, U32, blob(20), blob(20), text(64)],
    7: [U32, text(20)],
    9: [U32, text(20)] + array(64),
    10: [U32, text(20)],
    11: [U32, U32, U32, U32],
    12: [U32, U32, blob(16)],
    13: [U32],
    14: [U32],
    17: [text(256)],
    22: [U32],
    23: [U32],
    24: [U32, text(64)],
    25: [U32, U32, blob(20), blob(20)],
    26: [U32, U32, text(20), text(20)],
    27: [U32, blob(16), text(20)],
    32: [U32] + array(512),
    33: [U32, U32],
    35: [U32],
    37: [U32, U32, U32, U32, U32, blob(16)],
    38: [U8],
    39: [U32],
    41: [U32, U32, U32, U32, U32, U32],
    42: [U32, text(20), text(20)],
    44: [U32, blob(8), U32] + array(128, 4) + array(128, 4),
    45: [U32],
    53: [U32],
    55: [U32, text(20), text(20)],
    56: [U32, blob(16), blob(16), text(20), text(32)],
}

# Server to client.
SERVER = {
    0: [U32],
    1: [U32, U32],
    2: [U32, U32],
    3: [U32, U32],
    4: [U32, text(2048)],
    7: [U32, blob(16), U32, text(20)] + array(64),
    8: [U32, U32, blob(24), U32],
    9: [U32, U32, U32, blob(24), U32],
    10: [U32, U32, blob(16), text(20)],
    11: [U32, blob(16), text(20), text(20)],
    12: [U32, text(20), text(256)],
    13: [U32, U32, text(256), text(256)],
    16: [U32, U32, blob(16), text(20), text(20), text(256)],
    17: [U32, U32, U32, blob(8), blob(8), blob(16), blob(16), U32] + array(200) + [U8, U32],
    18: [U32, U32, blob(16), text(20), text(20), text(256)],
    19: [U32],
    20: [U32, U32],
    22: [U32] + array(2048),
    23: array(4096),
    24: [U32, blob(8), blob(8)] + array(200),
    26: [U32, F(12, 0, 11), U8, U8],
    27: [U32, U32, U32, U32],
    28: [U32, U32],
    29: [U32, U32, U32],
    32: [U32, U16, U8, U8, text(20)],
    33: [U32, U16, U8, U8, text(20)],
    35: [U32, U32, blob(16), blob(16), blob(16), text(16)],
    38: [U32, U32],
}

if __name__ == "__main__":
    scripted_peer.ScriptedPeer(CLIENT, SERVER, CONNECT_BYTES).run()
