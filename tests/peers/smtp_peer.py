#!/usr/bin/env python3
"""A mail server for the crash report's mail, driven by the test over a control socket.

Listens on two loopback ports and prints "PORT <n> CONTROL <m>" first:
clients connect to n, the test to m. The server speaks plain SMTP (helo,
mail from, rcpt to, data, quit). The bug-report server shares its port with
other services, so a client first sends one connection-type byte, 0x08; the
peer reads and checks it before its greeting (TYPEBYTE 0 turns that off, for
a client that believes it talks to port 25 and must send none).

Control protocol: one line per command, one line per answer ("OK", "NONE"
or "ERR <text>"), except NEXT, which answers a whole session.
    MODE NORMAL             one-line replies (the default)
    MODE MULTILINE          every 2xx reply continued ("250-"), sent in
                            pieces with pauses; a client that speaks before
                            the reply's last line is recorded as EARLY
    MODE STALL              accept and read, never answer
    MODE FULL               a greeting of 1,460 bytes without a line end
    MODE LONG               a greeting line of 1,460 bytes with its end
    MODE REFUSE stage code  answer `code` at stage (greeting, helo, mail,
                            rcpt, data, message) and close
    TYPEBYTE 0|1            whether the connection-type byte is expected
    ACCEPTED n [ms]         "OK" once n connections have been accepted since
                            the last RESET, "NONE" after ms (default 5000)
    NEXT [ms]               the next ended connection's session, or "NONE"
                            after ms (default 5000) without one:
                                SESSION
                                TYPE x08          the first byte (TYPE none
                                                  when not expected)
                                CMD <line>        each command, as received
                                DATA x<hex>       the message as received,
                                                  dot-stuffing and all, up
                                                  to its ending "." line
                                EARLY             see MODE MULTILINE
                                END
    RESET                   close every client, forget sessions, defaults
    QUIT                    stop the peer

Standard library only. Loopback only.
"""
import queue
import select
import socket
import sys
import threading
import time

CONN_TYPE = b"\x08"
REPLY_BYTES = 1460
PAUSE = 0.15
# How long RESET waits for the sessions of the clients it closed.
RESET_WAIT = 5.0


class Settings:
    def __init__(self):
        self.mode = "NORMAL"
        self.refuse_stage = None
        self.refuse_code = None
        self.type_byte = True


class Peer:
    def __init__(self):
        self.lock = threading.Lock()
        self.settings = Settings()
        self.sessions = queue.Queue()
        self.accepted = 0
        self.accepted_cond = threading.Condition(self.lock)
        self.running = 0
        self.ended_cond = threading.Condition(self.lock)
        self.clients = []
        self.stopping = threading.Event()


class Connection:
    def __init__(self, peer, sock, settings):
        self.peer = peer
        self.sock = sock
        self.settings = settings
        self.buffer = b""
        self.record = ["SESSION"]
        self.early = False

    def recv_more(self):
        data = self.sock.recv(65536)
        if not data:
            raise EOFError()
        self.buffer += data

    def read_line(self):
        while b"\n" not in self.buffer:
            self.recv_more()
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line + b"\n"

    def read_bytes(self, count):
        while len(self.buffer) < count:
            self.recv_more()
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def client_spoke(self):
        if self.buffer:
            return True
        readable, _, _ = select.select([self.sock], [], [], PAUSE)
        return bool(readable)

    def reply(self, stage, code, text):
        s = self.settings
        if s.refuse_stage == stage:
            self.sock.sendall(("%s refused\r\n" % s.refuse_code).encode())
            raise EOFError()
        if s.mode == "MULTILINE" and code.startswith("2"):
            self.sock.sendall(("%s-%s\r\n%s-more of it\r\n" % (code, text, code)).encode())
            for piece in (code[:2], code[2:] + " done\r\n"):
                if self.client_spoke():
                    self.early = True
                self.sock.sendall(piece.encode())
            return
        self.sock.sendall(("%s %s\r\n" % (code, text)).encode())

    def read_message(self):
        data = b""
        while True:
            line = self.read_line()
            if line == b".\r\n":
                return data
            data += line

    def converse(self):
        s = self.settings
        if s.type_byte:
            first = self.read_bytes(1)
            self.record.append("TYPE x" + first.hex())
            if first != CONN_TYPE:
                raise EOFError()
        else:
            self.record.append("TYPE none")
        if s.mode == "STALL":
            while True:
                self.recv_more()
        if s.mode == "FULL":
            self.sock.sendall(b"220" + b"x" * (REPLY_BYTES - 3))
        elif s.mode == "LONG":
            self.sock.sendall(b"220 " + b"y" * (REPLY_BYTES - 6) + b"\r\n")
        else:
            self.reply("greeting", "220", "mail peer ready")
        while True:
            line = self.read_line()
            command = line.rstrip(b"\r\n").decode("latin-1")
            self.record.append("CMD " + command)
            verb = command.lower()
            if verb.startswith("helo "):
                self.reply("helo", "250", "hello")
            elif verb.startswith("mail from:"):
                self.reply("mail", "250", "sender ok")
            elif verb.startswith("rcpt to:"):
                self.reply("rcpt", "250", "recipient ok")
            elif verb == "data":
                self.reply("data", "354", "go ahead")
                self.record.append("DATA x" + self.read_message().hex())
                self.reply("message", "250", "queued")
            elif verb == "quit":
                self.sock.sendall(b"221 bye\r\n")
                return
            else:
                self.sock.sendall(b"500 what\r\n")

    def run(self):
        try:
            self.converse()
        except (EOFError, OSError):
            pass
        finally:
            try:
                self.sock.close()
            except OSError:
                pass
            if self.early:
                self.record.append("EARLY")
            self.record.append("END")
            self.peer.sessions.put(self.record)
            with self.peer.lock:
                self.peer.running -= 1
                self.peer.ended_cond.notify_all()


def copy_settings(settings):
    copy = Settings()
    copy.__dict__.update(settings.__dict__)
    return copy


def serve_clients(peer, listener):
    while not peer.stopping.is_set():
        try:
            sock, _ = listener.accept()
        except OSError:
            return
        with peer.lock:
            peer.accepted += 1
            peer.running += 1
            peer.clients.append(sock)
            settings = copy_settings(peer.settings)
            peer.accepted_cond.notify_all()
        threading.Thread(target=Connection(peer, sock, settings).run, daemon=True).start()


def control_command(peer, words):
    if not words:
        return ["ERR empty"]
    verb = words[0].upper()
    if verb == "MODE" and len(words) >= 2:
        mode = words[1].upper()
        with peer.lock:
            peer.settings.refuse_stage = None
            if mode == "REFUSE" and len(words) == 4:
                peer.settings.mode = "NORMAL"
                peer.settings.refuse_stage = words[2].lower()
                peer.settings.refuse_code = words[3]
            elif mode in ("NORMAL", "MULTILINE", "STALL", "FULL", "LONG"):
                peer.settings.mode = mode
            else:
                return ["ERR mode"]
        return ["OK"]
    if verb == "TYPEBYTE" and len(words) == 2:
        with peer.lock:
            peer.settings.type_byte = words[1] != "0"
        return ["OK"]
    if verb == "ACCEPTED" and len(words) >= 2:
        count = int(words[1])
        deadline = time.monotonic() + (int(words[2]) if len(words) > 2 else 5000) / 1000.0
        with peer.lock:
            while peer.accepted < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    return ["NONE"]
                peer.accepted_cond.wait(left)
        return ["OK"]
    if verb == "NEXT":
        wait = (int(words[1]) if len(words) > 1 else 5000) / 1000.0
        try:
            return peer.sessions.get(timeout=wait)
        except queue.Empty:
            return ["NONE"]
    if verb == "RESET":
        with peer.lock:
            for sock in peer.clients:
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            peer.clients = []
            peer.settings = Settings()
            peer.accepted = 0
            # The closed clients' sessions end as soon as their threads see
            # the shutdown; only then can they be forgotten.
            deadline = time.monotonic() + RESET_WAIT
            while peer.running > 0:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                peer.ended_cond.wait(left)
        while True:
            try:
                peer.sessions.get_nowait()
            except queue.Empty:
                break
        return ["OK"]
    if verb == "QUIT":
        peer.stopping.set()
        return ["OK"]
    return ["ERR unknown command"]


def serve_control(peer, sock):
    reader = sock.makefile("rb")
    try:
        for line in reader:
            answer = control_command(peer, line.decode("utf-8").split())
            sock.sendall(("\n".join(answer) + "\n").encode("utf-8"))
            if peer.stopping.is_set():
                return
    except OSError:
        pass
    finally:
        sock.close()


def serve_controls(peer, listener):
    while not peer.stopping.is_set():
        try:
            sock, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve_control, args=(peer, sock), daemon=True).start()


def listen():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    return listener


def main():
    peer = Peer()
    clients = listen()
    controls = listen()
    threading.Thread(target=serve_clients, args=(peer, clients), daemon=True).start()
    threading.Thread(target=serve_controls, args=(peer, controls), daemon=True).start()
    print("PORT %d CONTROL %d" % (clients.getsockname()[1], controls.getsockname()[1]), flush=True)
    try:
        while not peer.stopping.wait(1.0):
            pass
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
