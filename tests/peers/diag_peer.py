#!/usr/bin/env python3
"""The servers the network diagnostic tool reaches, on a loopback address of its own.

Picks a free address 127.0.0.N and listens there on two free ports: a web
port and a game port. Prints "PORT <web> GAME <game> ADDR 127.0.0.N" first
(see run_with_peer.py).

The web port answers one request per connection and then closes it. The
answer depends on the first label of the request's Host header (the part
before the first '.'):

    echo      200, "<html><body>" + the caller's address + "</body></html>"
    nobody    200, "<html><body>" + the caller's address + "</html>" (no end tag)
    flood     200 and 256 KiB of text without an end, the connection held
              open until the caller closes it
    hold      200 and the start of a page, the connection held open until
              the caller closes it
    anything else: 404 with an empty body

The game port accepts connections and closes each one after reading until
its peer closes (or 30 s). Both ports count nothing and keep nothing.
Standard library only.
"""
import random
import socket
import sys
import threading

FLOOD_BYTES = 256 * 1024


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data and len(data) < 65536:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def host_label(request):
    for line in request.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"host":
            return value.strip().split(b".")[0].lower()
    return b""


def serve_web(conn, peer):
    try:
        conn.settimeout(30)
        label = host_label(read_request(conn))
        caller = peer[0].encode()
        if label == b"echo":
            body = b"<html><body>" + caller + b"</body></html>"
        elif label == b"nobody":
            body = b"<html><body>" + caller + b"</html>"
        elif label in (b"flood", b"hold"):
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>")
            if label == b"flood":
                conn.sendall(b"x" * FLOOD_BYTES)
            # Held open: the caller must cut the connection itself.
            conn.settimeout(None)
            while conn.recv(4096):
                pass
            return
        else:
            conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return
        head = ("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n"
                "Connection: close\r\n\r\n" % len(body)).encode()
        conn.sendall(head + body)
    except OSError:
        pass
    finally:
        conn.close()


def serve_game(conn, peer):
    try:
        conn.settimeout(30)
        while conn.recv(4096):
            pass
    except OSError:
        pass
    finally:
        conn.close()


def accept_loop(listener, serve):
    while True:
        try:
            conn, peer = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve, args=(conn, peer), daemon=True).start()


def bind_pair():
    rng = random.Random()
    for _ in range(200):
        address = "127.0.0.%d" % rng.randrange(2, 255)
        listeners = []
        try:
            for _ in range(2):
                sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                listeners.append(sock)
                sock.bind((address, 0))
                sock.listen(64)
            return address, listeners
        except OSError:
            for sock in listeners:
                sock.close()
    raise SystemExit("diag_peer: no free loopback address")


def main():
    address, (web, game) = bind_pair()
    threading.Thread(target=accept_loop, args=(web, serve_web), daemon=True).start()
    threading.Thread(target=accept_loop, args=(game, serve_game), daemon=True).start()
    print("PORT %d GAME %d ADDR %s" % (web.getsockname()[1], game.getsockname()[1], address), flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
