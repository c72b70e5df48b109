#!/usr/bin/env python3
"""A scripted server of message connections, driven by the test over a control socket.

A peer built on this module listens on two loopback ports and prints
"PORT <n> CONTROL <m>" first: clients connect to n, the test to m. Each
client connection sends `connect_bytes` of connect data, then its public
value; the peer answers the key exchange (msg_peer's key pair) and from then
on decodes the client's messages by the client definitions and encodes its
own by the server definitions.

Control protocol: one line per command, one line per answer ("OK ...",
"MSG ...", "NONE" or "ERR <text>"). Values are tokens separated by one space:
    123          an integer (any field of kinds 0-4 and 8, and a count)
    x0a1b        bytes in hexadecimal ("x" alone: none)
    sAnn%20Lee   a text, UTF-8 percent-encoded ("s" alone: empty)
    a1,2,3       a list of integers (a field of kind 2 or 3)
A counted field (kinds 11 then 6 or 10) is one token: its bytes. A repeated
struct (kind 12) is its count and then each item's tokens.

Commands:
    SEND id tokens...     send a message on the newest connection
    ON id reply; reply... whenever client message `id` arrives, send the
                          replies ("id tokens...", "$T" = the arrival's
                          first field); a new ON for the id replaces it;
                          "ON id" alone removes it
    NEXT [ms]             the next event: "MSG CONNECT x<connect data>",
                          "MSG <id> tokens..." or "MSG CLOSED"; "NONE"
                          after ms (default 5000) without one
    REFUSE code           refuse the next key exchange with the code
    CLOSE                 close every client connection
    RESET                 CLOSE, wait until every connection has ended,
                          forget rules and unread events
    RAW x...              send raw bytes, enciphered, on the newest connection
    PING                  "OK": a bare request and answer, the reference of
                          the request benchmark
    QUIT                  stop the peer

Started with "--listen a.b.c.d:port" the clients' port is that loopback
address and port (make run's authentication server); else a free port of
127.0.0.1.

Standard library only.
"""
import argparse
import os
import queue
import socket
import struct
import sys
import threading
import urllib.parse

import msg_peer
import peer_control


def encode_token(value):
    if isinstance(value, int):
        return str(value)
    if isinstance(value, (bytes, bytearray)):
        return "x" + bytes(value).hex()
    if isinstance(value, str):
        return "s" + urllib.parse.quote(value, safe="")
    if isinstance(value, list) and all(isinstance(v, int) for v in value):
        return "a" + ",".join(str(v) for v in value)
    raise ValueError("no token form for %r" % (value,))


def decode_token(token):
    if token[:1] == "x":
        return bytes.fromhex(token[1:])
    if token[:1] == "s":
        return urllib.parse.unquote(token[1:])
    if token[:1] == "a":
        return [int(v, 0) for v in token[1:].split(",") if v]
    return int(token, 0)


def kinds(fields):
    return [word & 0xF for word in fields]


def flatten(fields, values):
    """Tokens of decoded values: a count and its bytes become one token."""
    out = []
    k = 0
    while k < len(fields):
        kind = fields[k] & 0xF
        if kind == 11:
            out.append(encode_token(values[k + 1]))
            k += 2
            continue
        if kind == 12:
            out.append(str(len(values[k])))
            for item in values[k]:
                out += flatten(fields[k + 1:], item)
            return out
        out.append(encode_token(values[k]))
        k += 1
    return out


def unflatten(fields, tokens):
    """Values for encode_fields from tokens; returns (values, tokens left)."""
    values = []
    k = 0
    while k < len(fields):
        kind = fields[k] & 0xF
        if kind == 11:
            data = decode_token(tokens.pop(0))
            if isinstance(data, str):
                data = data.encode("utf-8")
            size = 1 << ((fields[k] >> 4) & 0xF)
            values += [len(data) // size, data]
            k += 2
            continue
        if kind == 12:
            count = int(tokens.pop(0))
            items = []
            for _ in range(count):
                item, tokens = unflatten(fields[k + 1:], tokens)
                items.append(item)
            values.append(items)
            return values, tokens
        values.append(decode_token(tokens.pop(0)))
        k += 1
    return values, tokens


class Connection:
    def __init__(self, peer, sock):
        self.peer, self.sock = peer, sock
        self.send_cipher = None
        self.lock = threading.Lock()

    def send(self, data):
        with self.lock:
            if self.send_cipher is None:
                raise ValueError("the connection has not finished its key exchange")
            self.sock.sendall(self.send_cipher.crypt(data))

    def send_message(self, msg_id, tokens):
        fields = self.peer.server_defs[msg_id]
        values, left = unflatten(fields, list(tokens))
        if left:
            raise ValueError("message %d: %d tokens too many" % (msg_id, len(left)))
        self.send(struct.pack("<H", msg_id) + msg_peer.encode_fields(fields, values))

    def run(self):
        peer = self.peer
        sock = self.sock
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        connect = msg_peer.read_exact(sock, peer.connect_bytes)
        peer.events.put("MSG CONNECT " + encode_token(connect))
        refuse = peer.take_refusal()
        if refuse is not None:
            head = msg_peer.read_exact(sock, 2)
            msg_peer.read_exact(sock, head[1] - 2)
            sock.sendall(struct.pack("<BBI", 2, 6, refuse))
            while sock.recv(65536):
                pass
            return
        reply, start = msg_peer.key_reply(sock)
        recv_cipher, self.send_cipher = start, start.copy()
        with self.lock:
            sock.sendall(reply)
        pending = b""
        while True:
            data = sock.recv(65536)
            if not data:
                return
            pending += recv_cipher.crypt(data)
            while pending:
                reader = msg_peer.Reader(pending)
                try:
                    wire_id = reader.uint(2)
                    if not wire_id & 0x8000:
                        raise ValueError("client id without bit 15")
                    msg_id = wire_id & 0x7FFF
                    if msg_id not in peer.client_defs:
                        raise ValueError("client message %d is not defined" % msg_id)
                    fields = peer.client_defs[msg_id]
                    values = msg_peer.decode_fields(reader, fields)
                except msg_peer.NeedMore:
                    break
                pending = pending[reader.pos:]
                tokens = flatten(fields, values)
                peer.events.put(" ".join(["MSG", str(msg_id)] + tokens))
                for line in peer.observe(msg_id, values):
                    peer.events.put("MSG " + line)
                for reply_id, reply_tokens in peer.rule(msg_id):
                    first = tokens[0] if tokens else "0"
                    self.send_message(reply_id, [first if t == "$T" else t for t in reply_tokens])


class ScriptedPeer:
    def __init__(self, client_defs, server_defs, connect_bytes):
        self.client_defs, self.server_defs = client_defs, server_defs
        self.connect_bytes = connect_bytes
        self.events = queue.Queue()
        self.rules = {}
        self.refusal = None
        self.conns = []
        # Connections whose serving thread has not yet recorded its close.
        self.serving = []
        self.lock = threading.Lock()

    def observe(self, msg_id, values):
        """Event lines a peer adds after a client message (none here)."""
        return []

    def extra_command(self, verb, args):
        """A peer's own control command: its answer, or None when unknown."""
        return None

    def forget(self):
        """What a peer's own commands set up, dropped by RESET."""

    def rule(self, msg_id):
        with self.lock:
            return list(self.rules.get(msg_id, []))

    def take_refusal(self):
        with self.lock:
            code, self.refusal = self.refusal, None
            return code

    def newest(self):
        with self.lock:
            if not self.conns:
                raise ValueError("no client connection")
            return self.conns[-1]

    def close_all(self):
        with self.lock:
            conns, self.conns = self.conns, []
        for conn in conns:
            try:
                conn.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def serve_client(self, sock):
        conn = Connection(self, sock)
        conn.closed = threading.Event()
        with self.lock:
            self.conns.append(conn)
            self.serving.append(conn)
        try:
            conn.run()
        except (EOFError, ConnectionError, OSError):
            pass    # the client closes abortively: the usual end
        except ValueError as error:
            self.events.put("MSG ERROR " + encode_token(str(error)))
        finally:
            with self.lock:
                if conn in self.conns:
                    self.conns.remove(conn)
            sock.close()
            self.events.put("MSG CLOSED")
            with self.lock:
                self.serving.remove(conn)
            conn.closed.set()

    def command(self, line):
        words = line.split()
        if not words:
            return "ERR empty"
        verb, args = words[0].upper(), words[1:]
        if verb == "SEND":
            self.newest().send_message(int(args[0]), args[1:])
            return "OK"
        if verb == "RAW":
            self.newest().send(decode_token(args[0]))
            return "OK"
        if verb == "ON":
            msg_id = int(args[0])
            replies = []
            for part in " ".join(args[1:]).split(";"):
                tokens = part.split()
                if tokens:
                    replies.append((int(tokens[0]), tokens[1:]))
            with self.lock:
                if replies:
                    self.rules[msg_id] = replies
                else:
                    self.rules.pop(msg_id, None)
            return "OK"
        if verb == "NEXT":
            return peer_control.next_event(self.events, args)
        if verb == "REFUSE":
            with self.lock:
                self.refusal = int(args[0])
            return "OK"
        if verb == "CLOSE":
            self.close_all()
            return "OK"
        if verb == "RESET":
            self.close_all()
            # A connection's close is recorded by its own thread: wait for
            # every one, or its "MSG CLOSED" would reach the next test.
            with self.lock:
                closing = list(self.serving)
            for conn in closing:
                conn.closed.wait(10)
            with self.lock:
                self.rules, self.refusal = {}, None
            self.forget()
            while True:
                try:
                    self.events.get_nowait()
                except queue.Empty:
                    return "OK"
        if verb == "PING":
            return "OK"
        if verb == "QUIT":
            os._exit(0)
        answer = self.extra_command(verb, args)
        if answer is not None:
            return answer
        return "ERR unknown command " + verb

    def serve_control(self, sock):
        peer_control.serve(sock, self.command)

    def run(self):
        # "--listen a.b.c.d:port" puts the clients' port on a loopback address
        # and port of the caller's choice (make run); the tests take free ones.
        parser = argparse.ArgumentParser(description="Scripted message-connection peer.")
        parser.add_argument("--listen", help="loopback address:port for the clients")
        options = parser.parse_args()
        address, port = "127.0.0.1", 0
        if options.listen:
            address, _, port_text = options.listen.rpartition(":")
            if not address.startswith("127.") or not port_text.isdigit():
                raise SystemExit("scripted_peer: --listen takes a loopback address:port")
            port = int(port_text)
        clients = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if options.listen:
            # make run's fixed port: connections of its last run that the
            # peer closed first linger for a minute and must not keep the
            # next run from listening (a live listener still refuses it).
            clients.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            clients.bind((address, port))
        except OSError as error:
            raise SystemExit("scripted_peer: cannot listen on %s:%d (%s)" % (address, port, error))
        clients.listen(16)
        control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        control.bind((address, 0))
        control.listen(4)
        print("PORT %d CONTROL %d" % (clients.getsockname()[1], control.getsockname()[1]), flush=True)

        threading.Thread(target=peer_control.accept_forever, args=(control, self.serve_control), daemon=True).start()
        peer_control.accept_forever(clients, self.serve_client)
