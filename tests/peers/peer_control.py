"""peer_control: the control socket of the scripted test peers.

A test sends one command per line and reads one answer line back; a command
that its handler cannot read (a missing or malformed word) answers
"ERR <reason>" and the connection goes on.
"""
import queue
import threading


def serve(sock, command):
    reader = sock.makefile("r", encoding="utf-8", newline="\n")
    for line in reader:
        try:
            answer = command(line.strip())
        except (ValueError, IndexError, KeyError) as error:
            answer = "ERR " + str(error).replace("\n", " ")
        sock.sendall((answer + "\n").encode("utf-8"))
    sock.close()


def accept_forever(listener, target):
    """Hands each accepted connection to target(sock) on a thread of its own."""
    while True:
        sock, _ = listener.accept()
        threading.Thread(target=target, args=(sock,), daemon=True).start()


def next_event(events, args):
    """The answer to "NEXT [ms]": the oldest recorded event, or "NONE" when
    none comes within the time (5 s by default)."""
    timeout = int(args[0]) / 1000.0 if args else 5.0
    try:
        return events.get(timeout=timeout)
    except queue.Empty:
        return "NONE"
