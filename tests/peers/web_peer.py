#!/usr/bin/env python3
"""The web server of the tests: HTTP/1.1 on loopback, plain and over TLS.

Listens on two free ports of 127.0.0.1, the first plain, the second TLS with
the self-signed, test-only certificate web_peer_test_only.pem, and prints
"PORT <plain> TLS <tls>" first (see run_with_peer.py). Both ports answer the
same paths, to GET and POST alike:

    /status/<code>      that status, body "status <code>"
    /empty              200 with an empty body
    /echo               200, body: the request line, each header line as
                        "Name: value" and an empty line, all ending in CRLF,
                        then the request body
    /bytes/<n>          200 and n bytes of the pattern i % 251
    /chunked/<n>        the same without a length: chunked, 64 KiB a chunk
    /cut/<declared>/<n> a Content-Length of <declared> (sent as it is in
                        the path, number or not), n bytes, then the
                        connection closes
    /doc                200 and a fixed 512-byte XML document (benchmark)

Anything else is 404. Connections stay open between requests (keep-alive).
Standard library only.
"""
import http.server
import os
import socket
import ssl
import sys
import threading

CERT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web_peer_test_only.pem")
BODY_MAX = 16 << 20

DOC = (b'<?xml version="1.0" encoding="utf-8"?><Reply><Session>' + b"s" * 420 + b"</Session></Reply>")
DOC = DOC + b" " * (512 - len(DOC))


def pattern(n):
    unit = bytes(i % 251 for i in range(251))
    return (unit * (n // 251 + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A reply leaves as one write, flushed after each request, and without
    # Nagle's wait: the benchmark measures the client, not delayed ACKs.
    wbufsize = 1 << 16
    disable_nagle_algorithm = True

    def log_message(self, format, *args):
        pass

    def reply(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def answer(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        if length < 0 or length > BODY_MAX:
            self.close_connection = True
            self.reply(400, b"")
            return
        body = self.rfile.read(length) if length else b""
        parts = self.path.split("/")[1:]
        try:
            if parts[0] == "status" and len(parts) == 2:
                code = int(parts[1])
                self.reply(code, b"status %d" % code)
            elif parts == ["empty"]:
                self.reply(200, b"")
            elif parts == ["echo"]:
                text = self.requestline + "\r\n"
                text += "".join("%s: %s\r\n" % (name, value) for name, value in self.headers.items())
                self.reply(200, text.encode("latin-1") + b"\r\n" + body)
            elif parts[0] == "bytes" and len(parts) == 2:
                self.reply(200, pattern(int(parts[1])))
            elif parts[0] == "chunked" and len(parts) == 2:
                data = pattern(int(parts[1]))
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for at in range(0, len(data), 1 << 16):
                    piece = data[at:at + (1 << 16)]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    self.wfile.flush()
                self.wfile.write(b"0\r\n\r\n")
            elif parts[0] == "cut" and len(parts) == 3:
                self.close_connection = True
                self.reply(200, pattern(int(parts[2])), length=parts[1])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
            elif parts == ["doc"]:
                self.reply(200, DOC)
            else:
                self.reply(404, b"")
        except (ValueError, IndexError):
            self.reply(404, b"")

    do_GET = answer
    do_POST = answer


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # The tests open dozens of connections at once; the default backlog of 5
    # drops the excess while the accept loop is busy on a loaded machine.
    request_queue_size = 64

    def __init__(self, context=None):
        self.context = context
        super().__init__(("127.0.0.1", 0), Handler)

    def get_request(self):
        conn, addr = super().get_request()
        if self.context:
            conn = self.context.wrap_socket(conn, server_side=True, do_handshake_on_connect=False)
        return conn, addr

    def handle_error(self, request, client_address):
        # A client that refuses the certificate drops the handshake: expected.
        pass


def main():
    plain = Server()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT)
    # Wine's TLS stack of some releases negotiates no more than TLS 1.2.
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    secure = Server(context)
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d TLS %d" % (plain.server_address[1], secure.server_address[1]), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
