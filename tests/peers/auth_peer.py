#!/usr/bin/env python3
"""The authentication server of the tests: channel 3 on the scripted peer.

Clients send 16 bytes of connect data first (the connection type word, the
build, the program id and the protocol version). The definitions below are
the channel's message tables in field words; see scripted_peer.py for the
control protocol the tests drive it with, and one command of its own:

    PROOF account password serverSalt newAccount newPassword
        from now on check the password proof of each message 5 and 25 the
        way the service does: the proof must be made from the message's salt,
        serverSalt and the hash of (account, password); the new hash must be
        the hash of (newAccount, newPassword). After such a message the
        event "MSG PROOF <id> <proof> <new hash>" follows, each verdict
        GOOD or BAD. Texts are tokens as in SEND. RESET forgets it.

Standard library only.
"""
import threading

import password_vectors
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

# The client messages that carry a password proof: id -> (salt, proof, new hash) field indexes.
PROOF_FIELDS = {5: (1, 2, 3), 25: (1, 2, 3)}


def token_text(token):
    value = scripted_peer.decode_token(token)
    if not isinstance(value, str):
        raise ValueError("not a text token: " + token)
    return value


class AuthPeer(scripted_peer.ScriptedPeer):
    def __init__(self):
        super().__init__(CLIENT, SERVER, CONNECT_BYTES)
        self.expected = None
        self.expected_lock = threading.Lock()

    def extra_command(self, verb, args):
        if verb != "PROOF":
            return None
        if len(args) != 5:
            return "ERR PROOF account password serverSalt newAccount newPassword"
        account, password = token_text(args[0]), token_text(args[1])
        server_salt = int(args[2], 0)
        new_hash = password_vectors.password_hash(token_text(args[3]), token_text(args[4]))
        with self.expected_lock:
            self.expected = (password_vectors.password_hash(account, password), server_salt, new_hash)
        return "OK"

    def forget(self):
        with self.expected_lock:
            self.expected = None

    def observe(self, msg_id, values):
        with self.expected_lock:
            expected = self.expected
        if expected is None or msg_id not in PROOF_FIELDS:
            return []
        stored, server_salt, new_hash = expected
        salt_at, proof_at, hash_at = PROOF_FIELDS[msg_id]
        # Both travel as the client holds them: five little-endian words.
        proof = password_vectors.stored_bytes(password_vectors.password_proof(values[salt_at], server_salt, stored))
        proof_ok = values[proof_at] == proof
        hash_ok = values[hash_at] == password_vectors.stored_bytes(new_hash)
        return ["PROOF %d %s %s" % (msg_id, "GOOD" if proof_ok else "BAD", "GOOD" if hash_ok else "BAD")]


if __name__ == "__main__":
    AuthPeer().run()
