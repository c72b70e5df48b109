#!/usr/bin/env python3
"""A file server of the tests: several servers on loopback, scripted over a control socket.

The peer runs SERVERS servers, each on its own loopback address 127.0.0.N
(N chosen free) and all on one port, since clients reach every file server
on the one client port. It prints first (run_with_peer.py's form):
    PORT <port> CONTROL <m> ADDR <first server's address> HOSTS <host table>
where the host table maps the client's server names File1..File12 (of the
base domain valdren.com) to the servers by data centre: server 0 for the
names of data centre 0, 1 for 1, 2 for 2.

Protocol (integers little-endian): every message is {u8 sequence, u8 type,
u16 length of the whole message}. A client opens with 21 bytes, then sends
requests (3: n x {file id, delta base}), acknowledgements (7: u32 bytes),
keep-alives (8), cancel all (15) and window sizes (16: u32 4, u32 size). A
server sends information (2: spare, table file id, build, 12 bytes,
build override), file headers (5: file id, output bytes, compressed bytes,
CRC-32 of the output followed by the file id), file data (6) and cancel
acknowledgements (15: file id). A server's sequence byte is the sequence
byte of the client message it last handled (0xF1 before any).

Data set (restored by RESET): the dependency table under base id 0x1001 as
file 0x2001 (u32 0, then entries {file id, base id, dependency base ids...,
0}): 0x2001/0x1001; 0x4001/0x3001 needing 0x3002; 0x4002/0x3002;
0x4003/0x3003 needing 0x3001 and 0x3002. Files are served whole in the raw
stored form (compressed size = output size); a request with a delta base
that the test supplied a stream for (DELTA) gets that stream instead.

Control commands (one line each, one answer line; S is a server index):
    SERVERS                 "OK <address of server 0> <1> <2>"
    HOLDINFO S 0|1          hold the information message at connect
    INFO S                  send the information message now (newest connection)
    SETINFO S build table spare override
    PUT fid xbytes          add or replace a file (raw)
    DELTA fid base xoutput xstream
                            answer {fid, base} with the stream as compressed data
    SILENT S 0|1            record requests of S but answer nothing at all
    HOLDFILES 0|1           queue files instead of sending them; RELEASE sends
    RELEASE                 "OK <files sent>"
    DELAY ms                wait before each file sent
    BADCRC fid              the next time fid is sent its checksum is wrong
    DUP fid                 the next time fid is sent it is sent twice
    BADSEQ S                the next message of S carries its sequence plus 2
    CHUNKS a1,2,3           payload sizes of the next file's data messages
                            (then the rest in default chunks of 1,024)
    SENDFILE S fid          send the file now, asked for or not
    RAW S type xbody        send one message framed with S's sequence byte
    RAWBYTES S xbytes       send bytes as they are
    CLOSE [S]               close client connections (of S)
    NEXT [ms]               next event, "NONE" after ms (default 5000)
    WAIT kind [ms]          next event of that kind, dropping the others
    RESET                   close everything, forget rules, events and files
    QUIT                    stop the peer
Events: "MSG S OPEN x<21 bytes>", "MSG S REQ <seq> fid:base,fid:base...",
"MSG S ACK <seq> <bytes>", "MSG S KEEP <seq>", "MSG S CANCEL <seq>",
"MSG S WINDOW <seq> <word> <size>", "MSG S OTHER <seq> <type> x<body>",
"MSG S CLOSED". Sequences and ids are decimal.

Started with options, the peer serves a data set of its own instead (make
run does; the tests start it bare):
    --data DIR              the data set: DIR/set.txt holds "build <n>" and
                            "table <file id>" lines, each file is
                            DIR/<file id as 8 hex digits>.bin; the servers
                            announce that build and table, and RESET restores
                            this set in place of the default one (default:
                            the variable VD_FILE_PEER_DATA, which a launcher
                            without options, as the benchmarks', passes on)
    --addresses A,B,C       the servers' loopback addresses (one server each)
    --port N                their one port (default: a free one)

Standard library only.
"""
import argparse
import os
import queue
import random
import socket
import struct
import sys
import threading
import time
import zlib

import peer_control

SERVERS = 3
DNS_TO_DC = [0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1]
DEFAULT_CHUNK = 1024
FIRST_SEQUENCE = 0xF1
TABLE_FILE = 0x2001
EVENTS_UNREAD_MAX = 4096


def checksum(output, file_id):
    return zlib.crc32(output + struct.pack("<I", file_id)) & 0xFFFFFFFF


def default_files():
    words = [0,
             TABLE_FILE, 0x1001, 0,
             0x4001, 0x3001, 0x3002, 0,
             0x4002, 0x3002, 0,
             0x4003, 0x3003, 0x3001, 0x3002, 0]
    files = {TABLE_FILE: struct.pack("<%dI" % len(words), *words)}
    for n, size in ((0x4001, 700), (0x4002, 3000), (0x4003, 40)):
        files[n] = bytes((n + i * 7) & 0xFF for i in range(size))
    return files


def read_exact(sock, count):
    data = b""
    while len(data) < count:
        part = sock.recv(count - len(data))
        if not part:
            raise ConnectionError("closed")
        data += part
    return data


class Connection:
    def __init__(self, server, sock):
        self.server, self.sock = server, sock
        self.seq = FIRST_SEQUENCE
        self.lock = threading.Lock()
        self.last_sent = 0

    def send_raw(self, data):
        with self.lock:
            self.sock.sendall(data)

    def frame(self, msg_type, body):
        seq = self.seq
        if self.server.bad_seq:
            self.server.bad_seq = False
            seq = (seq + 2) & 0xFF
        return struct.pack("<BBH", seq, msg_type, 4 + len(body)) + body

    def send(self, msg_type, body):
        self.send_raw(self.frame(msg_type, body))

    def send_info(self):
        s = self.server
        self.send(2, struct.pack("<III", s.spare, s.table, s.build) + bytes(12) + struct.pack("<I", s.override))

    def send_file(self, file_id, output, stream):
        peer = self.server.peer
        if peer.delay_ms:
            time.sleep(peer.delay_ms / 1000.0)
        crc = checksum(output, file_id)
        if file_id in peer.bad_crc:
            peer.bad_crc.discard(file_id)
            crc ^= 0xFFFFFFFF
        times = 1
        if file_id in peer.dup:
            peer.dup.discard(file_id)
            times = 2
        for _ in range(times):
            # Joined once: adding to one bytes object copies it each time,
            # which a file of a megabyte makes quadratic.
            parts = [self.frame(5, struct.pack("<IIII", file_id, len(output), len(stream), crc))]
            sizes, peer.chunks = peer.chunks, []
            pos = 0
            while pos < len(stream):
                size = sizes.pop(0) if sizes else DEFAULT_CHUNK
                parts.append(self.frame(6, stream[pos:pos + size]))
                pos += size
            self.send_raw(b"".join(parts))
        self.last_sent = file_id

    def serve(self, pairs):
        peer = self.server.peer
        for file_id, base in pairs:
            delta = peer.deltas.get((file_id, base)) if base else None
            if delta:
                job = (file_id, delta[0], delta[1])
            elif file_id in peer.files:
                job = (file_id, peer.files[file_id], peer.files[file_id])
            else:
                continue
            if peer.hold_files:
                peer.held.append((self, job))
            else:
                self.send_file(*job)

    def run(self):
        server, peer = self.server, self.server.peer
        tag = "MSG %d " % server.index
        try:
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            opening = read_exact(self.sock, 21)
            peer.record(tag + "OPEN x" + opening.hex())
            if not server.hold_info:
                self.send_info()
            while True:
                seq, msg_type, length = struct.unpack("<BBH", read_exact(self.sock, 4))
                body = read_exact(self.sock, length - 4) if length > 4 else b""
                self.seq = seq
                if msg_type == 3:
                    words = struct.unpack("<%dI" % (len(body) // 4), body)
                    pairs = list(zip(words[0::2], words[1::2]))
                    peer.record(tag + "REQ %d %s" % (seq, ",".join("%d:%d" % p for p in pairs)))
                    if not server.silent:
                        self.serve(pairs)
                elif msg_type == 7:
                    peer.record(tag + "ACK %d %d" % (seq, struct.unpack("<I", body[:4])[0]))
                elif msg_type == 8:
                    peer.record(tag + "KEEP %d" % seq)
                elif msg_type == 15:
                    peer.record(tag + "CANCEL %d" % seq)
                    if not server.silent:
                        peer.held = [h for h in peer.held if h[0] is not self]
                        self.send(15, struct.pack("<I", self.last_sent))
                elif msg_type == 16:
                    word, size = struct.unpack("<II", body[:8])
                    peer.record(tag + "WINDOW %d %d %d" % (seq, word, size))
                else:
                    peer.record(tag + "OTHER %d %d x%s" % (seq, msg_type, body.hex()))
        except (OSError, ConnectionError, struct.error):
            pass
        peer.record(tag + "CLOSED")
        server.forget(self)
        try:
            self.sock.close()
        except OSError:
            pass


class Server:
    def __init__(self, peer, index, listener):
        self.peer, self.index, self.listener = peer, index, listener
        self.address = listener.getsockname()[0]
        self.connections = []
        self.lock = threading.Lock()
        self.defaults()

    def defaults(self):
        self.hold_info = False
        self.silent = False
        self.bad_seq = False
        self.build, self.table, self.spare, self.override = 1000, TABLE_FILE, 0, 0
        data_set = self.peer.data_set
        if data_set:
            self.build, self.table = data_set.build, data_set.table

    def newest(self):
        with self.lock:
            if not self.connections:
                raise ValueError("server %d has no connection" % self.index)
            return self.connections[-1]

    def forget(self, conn):
        with self.lock:
            if conn in self.connections:
                self.connections.remove(conn)

    def close_all(self):
        with self.lock:
            conns = list(self.connections)
        for conn in conns:
            try:
                conn.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def accept(self):
        while True:
            sock, _ = self.listener.accept()
            conn = Connection(self, sock)
            with self.lock:
                self.connections.append(conn)
            threading.Thread(target=conn.run, daemon=True).start()


class Peer:
    def __init__(self, listeners, data_set=None):
        self.data_set = data_set
        self.servers = [Server(self, i, l) for i, l in enumerate(listeners)]
        self.events = queue.Queue()
        self.defaults()

    def defaults(self):
        self.files = dict(self.data_set.files) if self.data_set else default_files()
        self.deltas = {}
        self.hold_files = False
        self.held = []
        self.delay_ms = 0
        self.bad_crc = set()
        self.dup = set()
        self.chunks = []
        for server in self.servers:
            server.defaults()

    def server(self, word):
        return self.servers[int(word)]

    def record(self, event):
        # A run that nobody drives (make run) never reads its events: keep
        # the newest ones only, so a long session does not grow the peer.
        if self.data_set and self.events.qsize() >= EVENTS_UNREAD_MAX:
            try:
                self.events.get_nowait()
            except queue.Empty:
                pass
        self.events.put(event)

    def next_event(self, ms, kind=None):
        deadline = time.monotonic() + ms / 1000.0
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return "NONE"
            try:
                event = self.events.get(timeout=left)
            except queue.Empty:
                return "NONE"
            if kind is None or event.split()[2] == kind:
                return event

    def command(self, line):
        words = line.split()
        if not words:
            return "ERR empty"
        verb, args = words[0].upper(), words[1:]
        if verb == "SERVERS":
            return "OK " + " ".join(s.address for s in self.servers)
        if verb == "HOLDINFO":
            self.server(args[0]).hold_info = args[1] != "0"
        elif verb == "INFO":
            self.server(args[0]).newest().send_info()
        elif verb == "SETINFO":
            s = self.server(args[0])
            s.build, s.table, s.spare, s.override = (int(w, 0) for w in args[1:5])
        elif verb == "PUT":
            self.files[int(args[0], 0)] = bytes.fromhex(args[1][1:])
        elif verb == "DELTA":
            self.deltas[(int(args[0], 0), int(args[1], 0))] = (bytes.fromhex(args[2][1:]), bytes.fromhex(args[3][1:]))
        elif verb == "SILENT":
            self.server(args[0]).silent = args[1] != "0"
        elif verb == "HOLDFILES":
            self.hold_files = args[0] != "0"
        elif verb == "RELEASE":
            held, self.held = self.held, []
            for conn, job in held:
                conn.send_file(*job)
            return "OK %d" % len(held)
        elif verb == "DELAY":
            self.delay_ms = int(args[0])
        elif verb == "BADCRC":
            self.bad_crc.add(int(args[0], 0))
        elif verb == "DUP":
            self.dup.add(int(args[0], 0))
        elif verb == "BADSEQ":
            self.server(args[0]).bad_seq = True
        elif verb == "CHUNKS":
            self.chunks = [int(w) for w in args[0][1:].split(",") if w]
        elif verb == "SENDFILE":
            file_id = int(args[1], 0)
            self.server(args[0]).newest().send_file(file_id, self.files[file_id], self.files[file_id])
        elif verb == "RAW":
            self.server(args[0]).newest().send(int(args[1], 0), bytes.fromhex(args[2][1:]))
        elif verb == "RAWBYTES":
            self.server(args[0]).newest().send_raw(bytes.fromhex(args[1][1:]))
        elif verb == "CLOSE":
            for s in ([self.server(args[0])] if args else self.servers):
                s.close_all()
        elif verb == "NEXT":
            return self.next_event(int(args[0]) if args else 5000)
        elif verb == "WAIT":
            return self.next_event(int(args[1]) if len(args) > 1 else 5000, args[0].upper())
        elif verb == "RESET":
            for s in self.servers:
                s.close_all()
            # Closing is seen by the connections' threads a little later:
            # their events must not be read as the next test's.
            time.sleep(0.05)
            while True:
                try:
                    self.events.get_nowait()
                except queue.Empty:
                    break
            self.defaults()
        elif verb == "QUIT":
            os._exit(0)
        else:
            return "ERR unknown command " + verb
        return "OK"


class DataSet:
    """A data set folder: set.txt and one <file id>.bin per file."""

    def __init__(self, folder):
        self.build, self.table, self.files = None, None, {}
        with open(os.path.join(folder, "set.txt"), encoding="ascii") as lines:
            for line in lines:
                words = line.split()
                if len(words) == 2 and words[0] == "build":
                    self.build = int(words[1], 0)
                elif len(words) == 2 and words[0] == "table":
                    self.table = int(words[1], 0)
                elif words:
                    raise SystemExit("file_peer: %s/set.txt: unknown line %r" % (folder, line))
        if self.build is None or self.table is None:
            raise SystemExit("file_peer: %s/set.txt names no build or no table" % folder)
        for name in os.listdir(folder):
            stem, ext = os.path.splitext(name)
            if ext == ".bin" and len(stem) == 8:
                with open(os.path.join(folder, name), "rb") as f:
                    self.files[int(stem, 16)] = f.read()
        if self.table not in self.files:
            raise SystemExit("file_peer: %s holds no table file %08x.bin" % (folder, self.table))


def bind_fixed(addresses, port):
    listeners = []
    for address in addresses:
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        # Fixed addresses are make run's: connections of its last run that
        # the servers closed first linger for a minute, and must not keep the
        # next run from listening (a live listener still refuses the bind).
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            sock.bind((address, port))
        except OSError as error:
            raise SystemExit("file_peer: cannot listen on %s:%d (%s)" % (address, port, error))
        sock.listen(16)
        port = sock.getsockname()[1]
        listeners.append(sock)
    return listeners


def bind_servers(count):
    """count listeners on distinct free loopback addresses sharing one port."""
    rng = random.Random(os.getpid() ^ int(time.time() * 1000))
    for _ in range(100):
        listeners = []
        port = 0
        try:
            while len(listeners) < count:
                address = "127.0.0.%d" % rng.randrange(2, 255)
                if any(l.getsockname()[0] == address for l in listeners):
                    continue
                sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                try:
                    sock.bind((address, port))
                except OSError:
                    sock.close()
                    if port == 0:
                        continue
                    raise
                sock.listen(16)
                port = sock.getsockname()[1]
                listeners.append(sock)
            return listeners
        except OSError:
            for sock in listeners:
                sock.close()
    raise SystemExit("file_peer: no free loopback addresses")


def main():
    parser = argparse.ArgumentParser(description="File-server peer of the tests and of make run.")
    parser.add_argument("--data", default=os.environ.get("VD_FILE_PEER_DATA") or None,
                        help="serve this data set folder")
    parser.add_argument("--addresses", help="the servers' loopback addresses, separated by commas")
    parser.add_argument("--port", type=int, default=0, help="the servers' port (default: a free one)")
    options = parser.parse_args()
    data_set = DataSet(options.data) if options.data else None
    if options.addresses:
        addresses = [a for a in options.addresses.split(",") if a]
        if not addresses or not all(a.startswith("127.") for a in addresses):
            raise SystemExit("file_peer: the servers listen on loopback addresses (127.x.y.z) only")
        listeners = bind_fixed(addresses, options.port)
    else:
        listeners = bind_servers(SERVERS)
    peer = Peer(listeners, data_set)
    for server in peer.servers:
        threading.Thread(target=server.accept, daemon=True).start()
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # Beside the servers: a run on addresses of its own leaves 127.0.0.1 alone.
    control.bind((peer.servers[0].address if options.addresses else "127.0.0.1", 0))
    control.listen(4)
    count = len(peer.servers)
    hosts = ";".join("File%d.valdren.com=%s" % (n + 1, peer.servers[DNS_TO_DC[n] % count].address)
                     for n in range(len(DNS_TO_DC)))
    print("PORT %d CONTROL %d ADDR %s HOSTS %s" % (listeners[0].getsockname()[1], control.getsockname()[1],
                                                   peer.servers[0].address, hosts), flush=True)
    peer_control.accept_forever(control, lambda sock: peer_control.serve(sock, peer.command))


if __name__ == "__main__":
    main()
