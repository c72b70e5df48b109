#!/usr/bin/env python3
"""The server side of a message connection, for the client's connection tests.

Listens on a loopback port (printed as "PORT <n>" on the first line of
standard output) and plays one scenario per accepted connection. The first
byte the client sends (its connect data) names the scenario; then comes the
client's public value as control packet 0 {0, length, X}. The peer holds
the server's secret exponent s of the key-exchange block, so it computes the
shared secret K = X^s mod p, answers with a key reply {1, 22, R}, and from
then on both directions run RC4 from one start state keyed with the
pre-mixed 20 bytes (K's first 20 little-endian bytes XOR R).

Scenarios:
  1 echo: every message the client sends is decoded by the test channel's
    definitions and sent back encoded (id without bit 15); for message 100
    the peer first sends message 110 holding the exact plaintext bytes it
    received for it.
  2 key reply in two TCP segments, then two messages 107.
  3 key reply and two enciphered messages 107 in one send.
  4 refusal of length 6 with code 12345.
  5 refusal of length 5.
  6 a type-0 packet from the server.
  7 two key replies in one send.
  8 a control packet whose length byte is 0.

Standard library only.
"""
import os
import socket
import struct
import sys
import threading
import time

# The key-exchange block of the servers' key pair: g, the 512-bit prime p,
# and the secret exponent s with Y = g^s mod p (the client holds g, p and Y).
G = 2
P = int("bf9468160a41a64996355a65f6fcea386121e9587fe976a31beb33a075df7183"
        "84c340a582d2d5f5b362d76185823f05faf0076c086e0e863221178228db7f6f", 16)
S = int("3cb7cbf142c396d260319f4f9a2ac8884d679e49c54ac6ce1d9fdb18bf9a2f7f"
        "ffd55757ee0188abd0ceba21bae965a7417de96ef4cf85d4080da6f5d9783738", 16)
Y = pow(G, S, P)

# The message cipher's key pre-mix: five SHA-1-shaped steps over the key's
# five little-endian words with these constants.
MIX_CONSTANTS = (0x7A3D91C5, 0xC2B8E04F, 0x1F6A5D27, 0x94E3B70D, 0x5B0C2E89)
M32 = 0xFFFFFFFF


def rotl(x, n):
    return ((x << n) | (x >> (32 - n))) & M32


def premix(key):
    key = (bytes(key) + bytes(20))[:20]
    a, b, c, d, e = struct.unpack("<5I", key)
    for k in MIX_CONSTANTS:
        choice = d ^ (b & (c ^ d))
        t = (rotl(a, 5) + choice + k + e) & M32
        a, b, c, d, e = t, a, rotl(b, 30), c, d
    return struct.pack("<5I", a, b, c, d, e)


class Rc4:
    def __init__(self, key):
        s = list(range(256))
        j = 0
        for i in range(256):
            j = (j + s[i] + key[i % len(key)]) & 0xFF
            s[i], s[j] = s[j], s[i]
        self.s, self.i, self.j = s, 0, 0

    def copy(self):
        other = Rc4.__new__(Rc4)
        other.s, other.i, other.j = list(self.s), self.i, self.j
        return other

    def crypt(self, data):
        s, i, j = self.s, self.i, self.j
        out = bytearray(len(data))
        for n, byte in enumerate(data):
            i = (i + 1) & 0xFF
            j = (j + s[i]) & 0xFF
            s[i], s[j] = s[j], s[i]
            out[n] = byte ^ s[(s[i] + s[j]) & 0xFF]
        self.i, self.j = i, j
        return bytes(out)


# Field kinds of a definition word: bits 0-3 kind, 4-7 element-size
# exponent, 8-31 count.
def F(kind, index, count):
    return kind | (index << 4) | (count << 8)


# The test channel's definitions, the same in both directions.
DEFS = {
    100: [F(0, 0, 0), F(7, 1, 16)],
    101: [F(0, 0, 0), F(1, 0, 0), F(2, 0, 0), F(3, 0, 0)],
    102: [F(4, 0, 1), F(4, 0, 2), F(4, 0, 3), F(4, 0, 4), F(8, 0, 2)],
    103: [F(5, 0, 6), F(9, 0, 3)],
    104: [F(11, 2, 8), F(6, 0, 0), F(11, 0, 10), F(10, 0, 0)],
    105: [F(7, 1, 8)],
    106: [F(0, 0, 0), F(12, 0, 4), F(4, 0, 2), F(7, 1, 6)],
    107: [],
    108: [F(5, 0, 500), F(5, 0, 500), F(5, 0, 500)],
    109: [F(0, 0, 0)],
    110: [F(11, 0, 64), F(6, 0, 0)],
}


class NeedMore(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise NeedMore()
        part = self.data[self.pos:self.pos + n]
        self.pos += n
        return part

    def uint(self, n):
        return int.from_bytes(self.take(n), "little")


def decode_fields(reader, fields):
    """Values of the fields in order; a struct's items are a list of lists."""
    values = []
    pending = 0
    k = 0
    while k < len(fields):
        word = fields[k]
        kind, index, count = word & 0xF, (word >> 4) & 0xF, word >> 8
        if kind in (0, 1):
            values.append(reader.uint(4))
        elif kind in (2, 3):
            values.append([reader.uint(4) for _ in range(kind)])
        elif kind in (4, 8):
            values.append(reader.uint(count))
        elif kind in (5, 9):
            values.append(reader.take(count))
        elif kind == 11:
            n = reader.uint(2)
            if n > count:
                raise ValueError("count over its maximum")
            values.append(n)
            pending = n << index
        elif kind in (6, 10):
            values.append(reader.take(pending))
        elif kind == 7:
            n = reader.uint(2)
            if n >= count:
                raise ValueError("string over its maximum")
            values.append(reader.take(2 * n).decode("utf-16-le"))
        elif kind == 12:
            n = reader.uint(1)
            if n > count:
                raise ValueError("struct count over its maximum")
            values.append([decode_fields(reader, fields[k + 1:]) for _ in range(n)])
            return values
        else:
            raise ValueError("field kind %d" % kind)
        k += 1
    return values


def encode_fields(fields, values):
    out = bytearray()
    for k, word in enumerate(fields):
        kind, count = word & 0xF, word >> 8
        value = values[k]
        if kind in (0, 1):
            out += struct.pack("<I", value)
        elif kind in (2, 3):
            out += struct.pack("<%dI" % kind, *value)
        elif kind in (4, 8):
            out += value.to_bytes(count, "little")
        elif kind in (5, 9, 6, 10):
            out += value
        elif kind == 11:
            out += struct.pack("<H", value)
        elif kind == 7:
            units = value.encode("utf-16-le")
            out += struct.pack("<H", len(units) // 2) + units
        elif kind == 12:
            out += struct.pack("<B", len(value))
            for item in value:
                out += encode_fields(fields[k + 1:], item)
            break
    return bytes(out)


def encode_message(msg_id, values):
    return struct.pack("<H", msg_id) + encode_fields(DEFS[msg_id], values)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            raise EOFError()
        data += part
    return data


def key_reply(conn):
    """Reads the client's public value; returns (reply packet, the shared RC4 start state)."""
    head = read_exact(conn, 2)
    if head[0] != 0 or head[1] < 2 or head[1] > 66:
        raise ValueError("bad public-value packet %r" % head)
    x = int.from_bytes(read_exact(conn, head[1] - 2), "little")
    shared = pow(x, S, P)
    shared_bytes = shared.to_bytes((shared.bit_length() + 31) // 32 * 4, "little")
    key_area = (shared_bytes + bytes(20))[:20]
    reply = os.urandom(20)
    stream_key = bytes(a ^ b for a, b in zip(key_area, reply))
    return bytes([1, 22]) + reply, Rc4(premix(stream_key))


def echo(conn, recv_cipher, send_cipher):
    pending = b""
    while True:
        data = conn.recv(65536)
        if not data:
            return
        pending += recv_cipher.crypt(data)
        while pending:
            reader = Reader(pending)
            try:
                wire_id = reader.uint(2)
                if not wire_id & 0x8000:
                    raise ValueError("client id without bit 15")
                msg_id = wire_id & 0x7FFF
                values = decode_fields(reader, DEFS[msg_id])
            except NeedMore:
                break
            raw = pending[:reader.pos]
            pending = pending[reader.pos:]
            out = b""
            if msg_id == 100:
                out += encode_message(110, [len(raw), raw])
            out += encode_message(msg_id, values)
            conn.sendall(send_cipher.crypt(out))


def play(conn):
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    scenario = read_exact(conn, 1)[0]
    reply, start = key_reply(conn)
    recv_cipher, send_cipher = start, start.copy()
    two_messages = encode_message(107, []) * 2
    if scenario == 1:
        conn.sendall(reply)
        echo(conn, recv_cipher, send_cipher)
    elif scenario == 2:
        conn.sendall(reply[:7])
        time.sleep(0.3)
        conn.sendall(reply[7:])
        time.sleep(0.3)
        conn.sendall(send_cipher.crypt(two_messages))
    elif scenario == 3:
        conn.sendall(reply + send_cipher.crypt(two_messages))
    elif scenario == 4:
        conn.sendall(struct.pack("<BBI", 2, 6, 12345))
    elif scenario == 5:
        conn.sendall(bytes([2, 5, 1, 2, 3]))
    elif scenario == 6:
        conn.sendall(bytes([0, 4, 1, 2]))
    elif scenario == 7:
        conn.sendall(reply + reply)
    elif scenario == 8:
        conn.sendall(bytes([1, 0]))
    # Stay until the client closes, so that it sees the data before the end.
    while conn.recv(65536):
        pass


def serve(conn):
    try:
        play(conn)
    except (EOFError, ConnectionResetError):
        pass    # the client's layer closes abortively: the usual end
    except (ConnectionError, ValueError, OSError) as error:
        print("peer: %s" % error, file=sys.stderr, flush=True)
    finally:
        conn.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
