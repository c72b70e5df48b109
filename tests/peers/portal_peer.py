#!/usr/bin/env python3
"""A web-portal gate speaking plain HTTP, driven by the test over a control socket.

Prints "PORT 6601 CONTROL <m>" first (run_with_peer.py's form): the gate's
port is fixed, so the gate itself listens only once the test asks, each
time on a loopback address of its own (127.0.0.N:6601) that no other run
holds. Every path lives under "/Spawned/Lumbrel".

The gate keeps one session text. "/session/create.xml" must carry the
Authorization "Velm 0" and answers the session; every other path must carry
"Velm <session>", else it is answered 401.

Control protocol: one command line, one answer line.
    LISTEN            close the gate's listener and listen on a free
                      127.0.0.N:6601; "OK 127.0.0.N"
    SESSION text      the session text ("s" + percent-encoded UTF-8)
    ON path reply     how the path (without the prefix) is answered from
                      now on: "<status> <body>" with the body as a text
                      token, or DROP (close without a response), or STALL
                      (hold the request until RELEASE, then answer as the
                      path's default)
    RELEASE           answer the stalled requests
    NEXT [ms]         the next request: "MSG REQ <method> <path> <auth>
                      <body>" (texts as tokens); "NONE" after ms (default
                      5000) without one
    RESET             default answers, no stalls, forget unread requests

Defaults: a session "S-1", a user id, one game account "Alias1", a token.
Started with "--listen a.b.c.d" the gate listens there at once (make run's
gate, on an address of its own); LISTEN still moves it.
Standard library only.
"""
import argparse
import http.server
import os
import queue
import socket
import sys
import threading
import urllib.parse

import peer_control

PORT = 6601
PREFIX = "/Spawned/Lumbrel"
USER_ID = "11223344-5566-7788-99AA-BBCCDDEEFF00"
TOKEN = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"


def text_token(text):
    return "s" + urllib.parse.quote(text, safe="")


def token_text(token):
    if not token.startswith("s"):
        raise ValueError("a text token begins with s: %r" % token)
    return urllib.parse.unquote(token[1:])


class Gate:
    def __init__(self):
        self.lock = threading.Lock()
        self.events = queue.Queue()
        self.server = None
        self.release = threading.Event()
        self.reset()

    def reset(self):
        with self.lock:
            self.session = "S-1"
            self.rules = {}
            self.release.set()          # frees whatever still waits
            self.release = threading.Event()
        while True:
            try:
                self.events.get_nowait()
            except queue.Empty:
                break

    def default(self, path):
        if path == "/session/create.xml":
            return 200, "<Reply>\n\t<Session>%s</Session>\n</Reply>\n" % self.session
        if path in ("/users/login.xml", "/my_account/upgrade_login.xml"):
            return 200, "<Reply>\n\t<UserId>%s</UserId>\n</Reply>\n" % USER_ID
        if path == "/my_account/game_accounts.xml":
            return 200, "<Reply>\n\t<Row><Alias>Alias1</Alias></Row>\n</Reply>\n"
        if path == "/my_account/token.xml":
            return 200, "<Reply>\n\t<Token>%s</Token>\n</Reply>\n" % TOKEN
        return 404, ""

    def answer(self, method, full_path, auth, body):
        """(status, body), None to drop, after recording the request."""
        self.events.put("MSG REQ %s %s %s %s" % (method, text_token(full_path), text_token(auth or ""),
                                                text_token(body)))
        if not full_path.startswith(PREFIX + "/"):
            return 400, ""
        path = full_path[len(PREFIX):]
        with self.lock:
            rule = self.rules.get(path)
            release = self.release
            wanted = "Velm 0" if path == "/session/create.xml" else "Velm " + self.session
        if rule == "STALL":
            release.wait(60)
            rule = None
        if auth != wanted:
            return 401, ""
        if rule == "DROP":
            return None
        if rule is None:
            return self.default(path)
        return rule

    def listen(self, fixed=None):
        gate = self
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def handle_one(self, method):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
                reply = gate.answer(method, self.path, self.headers.get("Authorization"), body)
                if reply is None:
                    self.close_connection = True
                    return
                status, text = reply
                data = text.encode("utf-8")
                self.send_response(status)
                self.send_header("Content-Type", "text/xml")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def do_GET(self):
                self.handle_one("GET")

            def do_POST(self):
                self.handle_one("POST")

        start = (os.getpid() * 7) % 250
        candidates = [fixed] if fixed else ["127.0.0.%d" % (2 + (start + step) % 250) for step in range(250)]
        for address in candidates:
            try:
                server = http.server.ThreadingHTTPServer((address, PORT), Handler, bind_and_activate=False)
                # A free address is refused while anything lingers on it; a
                # fixed one is make run's, whose last run's connections the
                # gate closed first must not keep the next run out.
                server.allow_reuse_address = bool(fixed)
                server.daemon_threads = True
                server.server_bind()
                server.server_activate()
            except OSError:
                server.server_close()
                continue
            self.server = server
            threading.Thread(target=server.serve_forever, daemon=True).start()
            return "OK " + address
        return "ERR no free loopback address"

    def command(self, line):
        words = line.split()
        if not words:
            return "ERR empty"
        verb, args = words[0].upper(), words[1:]
        if verb == "LISTEN":
            return self.listen()
        if verb == "SESSION":
            with self.lock:
                self.session = token_text(args[0])
            return "OK"
        if verb == "ON":
            path = args[0]
            if args[1] in ("DROP", "STALL"):
                rule = args[1]
            else:
                rule = (int(args[1]), token_text(args[2]))
            with self.lock:
                self.rules[path] = rule
            return "OK"
        if verb == "RELEASE":
            with self.lock:
                self.release.set()
                self.release = threading.Event()
            return "OK"
        if verb == "NEXT":
            return peer_control.next_event(self.events, args)
        if verb == "RESET":
            self.reset()
            return "OK"
        if verb == "PING":
            return "OK"
        return "ERR unknown command " + verb

    def run(self):
        parser = argparse.ArgumentParser(description="Web-portal gate peer.")
        parser.add_argument("--listen", help="listen on this loopback address at once")
        options = parser.parse_args()
        if options.listen:
            if not options.listen.startswith("127."):
                raise SystemExit("portal_peer: --listen takes a loopback address")
            if not self.listen(options.listen).startswith("OK"):
                raise SystemExit("portal_peer: cannot listen on %s:%d" % (options.listen, PORT))
        control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        control.bind((options.listen or "127.0.0.1", 0))
        control.listen(4)
        print("PORT %d CONTROL %d" % (PORT, control.getsockname()[1]), flush=True)
        peer_control.accept_forever(control, lambda sock: peer_control.serve(sock, self.command))


if __name__ == "__main__":
    try:
        Gate().run()
    except KeyboardInterrupt:
        sys.exit(0)
