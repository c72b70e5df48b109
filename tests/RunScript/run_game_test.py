#!/usr/bin/env python3
"""run_game_test.py: tests of `make run` and its script, scripts/run-game.sh.

    run_game_test.py CASE SOURCE_ROOT BUILD_DIR

Works in the current folder. Cases:
    CtrlC              `make run`'s recipe in a real pseudo-terminal; once
                       the game has started, a second run in another folder
                       and the same Wine prefix meets the "Already Running"
                       box, which its terminal tells, and Ctrl-C there closes
                       only its own game; then Ctrl-C is typed into the
                       first. That game must have started its sound device
                       (headless: ALSA's null device), go through its
                       shutdown and make end with its code 0.
    StandIn            the game's other ends, played by the tests' stand-in
                       game (VdTestGameStandIn.exe, run as Vd.exe): a box
                       waiting, a non-zero code, Wine's and the sound
                       library's noise, a password among the options, a game
                       that ignores the close (also when the forced end by
                       its id fails), one that ends without its shutdown, the display lost under it, a log that
                       cannot be written, a Ctrl-C before the game started,
                       a crash, and the crash reports' folder of a new Wine
                       prefix.
    Refusals           run files that would hold the run up for good and a
                       read-only folder are refused with a clear line.
    BuildsOnlyTheGame  the build step of `make run` builds no test program.
    BackToBack         the peers of `make run` listen again at once after a
                       run whose connections they closed first.
    Prefix             makes the runs' Wine prefix (below) when it is not
                       there yet; the other cases need it.

The runs take a warm Wine prefix of their own (BUILD_DIR/wineprefix-makerun)
and the loopback block 127.0.79 (a second run beside the first 127.0.80), and
start an X display of their own (DISPLAY unset): the headless path, with the
user's environment (no ALSA configuration of the tests'). Wine keeps one
desktop per prefix, on the X display of the process that made it: a game on
a display of its own in the prefix where other tests' programs run beside it
died of an X error (BadWindow) as it opened its window.
Standard library only.
"""
import os
import pty
import select
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

NET = "127.0.79"
NET_BESIDE = "127.0.80"
# How long a run may take to reach "Main: game started". A game that never
# gets there (a map it refuses, a box nobody sees) would otherwise hold the
# test until CTest's own limit, without its output.
START_BOUND = 240
# How long a run may take to end once asked (Ctrl-C, or its display ended):
# the script's own grace for the game's close is 30 s, then it ends the game
# by force. A run still there after this is ended here, with its output, so
# that a hang fails the test rather than holding it without end.
END_BOUND = 300


class Failed(Exception):
    pass


def fail(message, output=""):
    if output:
        message += "\n---- output ----\n%s\n----------------" % output
    raise Failed(message)


def each_case(cases, body):
    """Runs body on every case of the table; a failed case does not keep the
    others from running. Raises with every failure."""
    failures = []
    for case in cases:
        try:
            body(*case)
        except Failed as failure:
            failures.append(str(failure))
    if failures:
        raise Failed("\n".join(failures))


def run_prefix(build):
    return os.path.join(build, "wineprefix-makerun")


def case_prefix(root, build):
    prefix = run_prefix(build)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["WINEPREFIX"] = prefix
    registry = os.path.join(prefix, "system.reg")
    if not os.path.isfile(registry):
        subprocess.run(["sh", os.path.join(root, "scripts", "wine-run.sh"), "wineboot", "-i"], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=END_BOUND)
    # Its wineserver, and the desktop with it, must be gone before a run
    # starts them again on a display of its own.
    subprocess.run(["wineserver", "-w"], env=env, timeout=END_BOUND)
    if not os.path.isfile(registry):
        fail("the runs' Wine prefix %s was not made" % prefix)


def run_env(build, **settings):
    env = dict(os.environ)
    for name in ("DISPLAY", "VD_RUN_FOLDER", "VD_RUN_UNTIL_START", "VD_RUN_FRESH", "VD_RUN_GROUP", "ALSA_CONFIG_PATH"):
        env.pop(name, None)
    env.update({"VD_RUN_NET": NET, "VD_RUN_PREFIX": run_prefix(build), "VD_HOST_TABLE": ""})
    env.update(settings)
    return env


class TerminalRun:
    """A command in a pseudo-terminal of its own, as a user's shell would start it."""

    def __init__(self, argv, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.output = b""
        self.ended = False

    def text(self):
        return self.output.decode("utf-8", "replace")

    def _read(self, wait):
        ready, _, _ = select.select([self.fd], [], [], wait)
        if not ready:
            return
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if data:
            self.output += data
        else:
            self.ended = True

    def read_until(self, condition, bound=None):
        """Reads until condition() holds (True), or the terminal ends or the
        bound in seconds passes (False). The bound only ends a wait that has
        already failed: what is awaited comes within a second or two."""
        end = time.monotonic() + bound if bound else None
        while not condition():
            if self.ended or (end and time.monotonic() > end):
                return False
            self._read(0.5)
        return True

    def type(self, data):
        os.write(self.fd, data)

    def finish(self, what="the run"):
        """The run's exit code once its terminal has closed. A run that does
        not end within END_BOUND is ended by force and fails the test."""
        self.read_until(lambda: False, END_BOUND)
        if not self.ended:
            self.kill()
            code = self._reap()
            fail("%s did not end within %d s; it was ended by force (exit code %d)" % (what, END_BOUND, code),
                 self.text())
        return self._reap()

    def _reap(self):
        # Whatever still holds the terminal after a kill has lost it: the
        # output read so far is all there is.
        self.read_until(lambda: False, 10)
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        code = os.waitstatus_to_exitcode(status)
        return 128 - code if code < 0 else code

    def kill(self):
        """Kills every process of the run. The script takes the terminal in
        process groups of its own (scripts/run-foreground.py) and starts the
        game and its display in sessions of their own, so neither the
        terminal's group nor its session holds them all: the processes
        below the terminal's first process do."""
        for pid in [self.pid] + descendants(self.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def stop(self):
        """Ends a run that went wrong: Ctrl-C first, as a user would, then
        every process of the run by force."""
        self.type(b"\x03")
        self.read_until(lambda: False, 60)
        if not self.ended:
            self.kill()
        return self._reap()


def await_start(run, log, what):
    if not run.read_until(log_has(log, "Main: game started"), START_BOUND):
        code = run.stop()
        fail("%s did not start within %d s (exit code %d)" % (what, START_BOUND, code),
             run.text() + "\n" + file_text(log))


def file_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def log_has(path, text):
    return lambda: text in file_text(path)


def fresh_folder(path):
    if os.path.lexists(path):
        for top, dirs, _ in os.walk(path):
            for d in dirs:
                os.chmod(os.path.join(top, d), 0o755)
        os.chmod(path, 0o755)
        shutil.rmtree(path)
    os.makedirs(path)
    return path


def case_ctrl_c(root, build):
    folder = fresh_folder(os.path.abspath("run"))
    log = os.path.join(folder, "Vd.log")
    # make's recipe as the Makefile has it; a make in the terminal's
    # foreground group beside the script, as a user's make run.
    makefile = os.path.abspath("run.mk")
    script = os.path.join(root, "scripts", "run-game.sh")
    with open(makefile, "w") as f:
        f.write(".PHONY: run\nrun:\n\t@sh %s %s\n" % (shlex.quote(script).replace("$", "$$"), shlex.quote(build).replace("$", "$$")))
    run = TerminalRun(["make", "-s", "-f", makefile, "run"],
                      run_env(build, VD_RUN_FOLDER=folder, VD_RUN_FRESH="1"))
    await_start(run, log, "the game")

    # A second run beside it in the same prefix: its game stops at once
    # behind a box, before any log of its own exists.
    beside_folder = fresh_folder(os.path.abspath("run-beside"))
    beside = TerminalRun(["make", "-s", "-f", makefile, "run"],
                         run_env(build, VD_RUN_FOLDER=beside_folder, VD_RUN_FRESH="1", VD_RUN_NET=NET_BESIDE))
    told = beside.read_until(lambda: "  Already Running" in beside.text(), START_BOUND)
    beside.type(b"\x03")
    try:
        beside_code = beside.finish("the second run")
    except Failed:
        run.stop()
        raise
    beside_out = beside.text()
    if not told:
        run.stop()
        fail("the second copy's \"Already Running\" box was not told on its terminal", beside_out)
    if beside_code == 0:
        run.stop()
        fail("the second run exited 0, though its game never started", beside_out)
    if "Main: quit" in file_text(log):
        run.stop()
        fail("Ctrl-C in the second run closed the first run's game", beside_out + "\n" + file_text(log))

    run.type(b"\x03")
    code = run.finish("the game's run after Ctrl-C")
    out = run.text()
    text = file_text(log)
    for line in ("Main: quit", "Main: shut down"):
        if line not in text:
            fail("after Ctrl-C the log lacks %r: the game did not shut down" % line, out + "\n" + text)
    if "Sound failed to init" in text:
        fail("the headless run's sound device did not start", text)
    if code != 0:
        fail("make run ended with %d after the game's normal shutdown, not the game's 0" % code, out + "\n" + text)
    if "the game ended with exit code 0" not in out:
        fail("the script did not report the game's end", out)


BOX_TEXT = "  The stand-in cannot go on without C:\\tmp\\build\\vault\\Vd.dat."

STAND_IN_CASES = [
    # name, options, the test ends the display (else types Ctrl-C), exit
    # code (None: any but 0), terminal lines expected, terminal texts never.
    ("box", ["-box", "-exit=4"], False, 4,
     ["the game shows a box on the headless display", "  Stand-in Trouble", BOX_TEXT], []),
    ("nolog", ["-nolog", "-box"], False, 0,
     ["  Stand-in Trouble", BOX_TEXT, "make run: the game ended with exit code 0"], ["did not shut down"]),
    ("nostart", ["-nostart"], False, 130, ["make run: interrupted before the game started"], []),
    ("crash", ["-crash"], False, None,
     ["Assertion: standIn", "make run: the game crashed", "crash dialog waits on the headless display"], []),
    ("documents", ["-documents"], False, 0, ["make run: the game ended with exit code 0"], []),
    ("noise", ["-noise", "-password=S1ekrit", "/PassWord:S2ekrit", "-password", "S3ekrit", "-log-password=S4ekrit"],
     False, 0,
     ["Stand-in: a line of the game's own", " -password=*** /PassWord=*** -password *** -log-password=***"],
     ["ALSA lib", "X connection to", "S1ekrit", "S2ekrit", "S3ekrit", "S4ekrit"]),
    ("noclose", ["-noclose"], False, None, ["make run: the game was ended by force"], []),
    # The forced end by the game's id fails (its Wine program did not start):
    # the run still ends, by the process it started.
    ("forcefails", ["-noclose"], False, None, ["make run: the game was ended by force"], []),
    ("noshutdown", ["-noshutdown"], False, None, ["make run: the game did not shut down normally"], []),
    ("display", [], True, None, ["make run: the game lost its display and did not shut down"], []),
]


def processes():
    """{pid: (name, parent pid)} of every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        table[int(entry)] = (stat[stat.index("(") + 1:stat.rindex(")")],
                             int(stat[stat.rindex(")") + 2:].split()[1]))
    return table


def descendants(root, name=None):
    """The processes below root at any depth (those called name only, when
    given): the script runs under a process that keeps the terminal, so its
    own children are grandchildren of the terminal's."""
    table = processes()
    found = []
    for pid, (own_name, parent) in table.items():
        if name is not None and own_name != name:
            continue
        up = parent
        while up and up != root:
            up = table[up][1] if up in table else 0
        if up == root:
            found.append(pid)
    return found


def case_stand_in(root, build):
    stand_in = os.path.join(build, "tests", "VdTestGameStandIn.exe")
    script = os.path.join(root, "scripts", "run-game.sh")
    def one(name, options, end_display, expected, shown, hidden):
        # The folder is the run's build: the script runs its Vd.exe there.
        folder = fresh_folder(os.path.abspath(name))
        shutil.copy(stand_in, os.path.join(folder, "Vd.exe"))
        log = os.path.join(folder, "Vd.log")
        settings = {}
        if name in ("noclose", "forcefails"):
            # The stand-in that ignores the close never closes: a short grace
            # only shortens the wait for the forced end it checks.
            settings["VD_RUN_CLOSE_GRACE"] = "2"
        if name == "forcefails":
            # Wine's loader as the run finds it, behind one that fails the
            # forced taskkill as a failed start of its own would.
            loader = os.environ.get("WINE64") or shutil.which("wine64") or "/usr/lib/wine/wine64"
            wrapper = os.path.join(folder, "wine64-failing-taskkill")
            with open(wrapper, "w") as f:
                f.write('#!/bin/sh\ncase " $* " in *" taskkill /f "*) exit 1 ;; esac\nexec %s "$@"\n'
                        % shlex.quote(loader))
            os.chmod(wrapper, 0o755)
            settings["WINE64"] = wrapper
        if name == "documents":
            # A prefix the run makes, under a home of the test's own: the
            # user's real home is never at stake, even when the run fails.
            home = os.path.join(folder, "home")
            os.makedirs(os.path.join(home, "Documents"))
            settings.update({"VD_RUN_PREFIX": os.path.join(folder, "prefix"), "HOME": home})
        run = TerminalRun(["sh", script, folder] + options, run_env(build, **settings))
        if name == "nolog":
            started = run.read_until(lambda: BOX_TEXT in run.text(), START_BOUND)
        elif name == "nostart":
            started = run.read_until(log_has(log, "Stand-in: downloading"), START_BOUND)
        else:
            started = True
            await_start(run, log, "%s: the stand-in" % name)
        if name == "box":
            # Told while the box waits, not only once the game has ended.
            started = run.read_until(lambda: BOX_TEXT in run.text(), 120)
        if not started:
            run.stop()
            fail("%s: the stand-in did not get where the test needs it (a box told, a download begun)" % name,
                 run.text())
        if end_display:
            displays = descendants(run.pid, "Xvfb")
            if len(displays) != 1:
                run.type(b"\x03")
                run.finish()
                fail("%s: the run's own X display was not found" % name, run.text())
            os.kill(displays[0], signal.SIGTERM)
        else:
            run.type(b"\x03")
        code = run.finish()
        out = run.text().replace("\r\n", "\n")
        if expected is None and code == 0:
            fail("%s: the run exited 0, though the game did not shut down normally" % name, out)
        if expected is not None and code != expected:
            fail("%s: the run exited %d, not the game's %d" % (name, code, expected), out)
        for line in shown:
            if line not in out:
                fail("%s: the terminal lacks %r" % (name, line), out)
        for text in hidden:
            if text in out:
                fail("%s: the terminal shows %r" % (name, text), out)
        if name == "noise":
            kept = file_text(os.path.join(folder, ".run-wine.log"))
            if "ALSA lib pcm.c" not in kept or "X connection to :99" not in kept:
                fail("noise: Wine's lines are not kept in .run-wine.log", kept)
        if name == "documents":
            home = os.path.join(folder, "home")
            in_home = [os.path.join(top, f) for top, _, files in os.walk(home) for f in files]
            if in_home:
                fail("documents: the game's Documents folder is in the home folder: %s" % in_home, out)
            users = os.path.join(folder, "prefix", "drive_c", "users")
            kept = [os.path.join(users, user, "Documents", "Stand-in.txt") for user in os.listdir(users)
                    if not os.path.islink(os.path.join(users, user, "Documents"))]
            if not any(os.path.isfile(path) for path in kept):
                fail("documents: the game's file is not in the prefix's own Documents folder", out)

    each_case(STAND_IN_CASES, one)


def run_refused(root, build, folder, prefix_command=()):
    script = os.path.join(root, "scripts", "run-game.sh")
    command = list(prefix_command) + ["sh", script, build]
    # Its own session, so that a run that blocks can be ended whole; the
    # bound only ends a test that has already failed.
    process = subprocess.Popen(command, env=run_env(build, VD_RUN_FOLDER=folder), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out, _ = process.communicate(timeout=300)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, _ = process.communicate()
        return None, out.decode("utf-8", "replace")
    return process.returncode, out.decode("utf-8", "replace")


def case_refusals(root, build):
    def fifo(folder):
        os.mkfifo(os.path.join(folder, "Vd.dat"))

    def zero(folder):
        os.symlink("/dev/zero", os.path.join(folder, "Vd.dat"))

    def log_fifo(folder):
        os.mkfifo(os.path.join(folder, "Vd.log"))

    def read_only(folder):
        os.chmod(folder, 0o555)

    cases = [
        ("fifo", fifo, "Vd.dat is a FIFO, not a regular file; move it away"),
        ("zero", zero, "Vd.dat is a link to a device, not a regular file; move it away"),
        ("logfifo", log_fifo, "Vd.log is a FIFO, not a regular file; move it away"),
        ("readonly", read_only, "is read-only"),
    ]
    def one(name, make, line):
        folder = fresh_folder(os.path.abspath(name))
        make(folder)
        prefix = ()
        if name == "readonly" and os.geteuid() == 0:
            # Root writes in any folder; in a user namespace of its own it
            # keeps its user id but not the power over the folder's mode.
            prefix = ("unshare", "--user")
        code, out = run_refused(root, build, folder, prefix)
        os.chmod(folder, 0o755)
        if code is None:
            fail("%s: the run blocked" % name, out)
        if code == 0:
            fail("%s: the run was not refused" % name, out)
        if line not in out:
            fail("%s: the refusal does not say %r" % (name, line), out)
        if "cannot create" in out or "Permission denied" in out:
            fail("%s: a raw shell error reached the user" % name, out)

    each_case(cases, one)


def case_builds_only_the_game(root, build):
    dry = subprocess.run(["make", "-n", "-s", "-C", root, "run", "BUILD=" + build], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, check=False)
    builds = [line for line in dry.stdout.decode().splitlines() if line.startswith("cmake --build")]
    if len(builds) != 1:
        fail("make run has not one build step", dry.stdout.decode())
    inputs = subprocess.run(shlex.split(builds[0]) + ["--", "-t", "inputs"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, check=False)
    listed = inputs.stdout.decode().splitlines()
    if not any(line.endswith(os.path.join("src", "Game", "Main", "MainEntry.cpp")) for line in listed):
        fail("the build step of make run does not build the game", "\n".join(listed[:50]))
    tests = [line for line in listed if "Tests.dir" in line or "gtest-all" in line]
    if tests:
        fail("the build step of make run builds test programs", "\n".join(tests[:20]))


def case_back_to_back(root, build):
    """make run again at once: the peers on their fixed addresses must listen
    again while the last run's connections they closed first linger."""
    data = os.path.abspath("data")
    subprocess.run([sys.executable, os.path.join(root, "scripts", "make-run-data.py"), "write", root, data],
                   check=True, stdout=subprocess.DEVNULL)
    peers = os.path.join(root, "tests", "peers")

    def start(arguments):
        process = subprocess.Popen([sys.executable, os.path.join(peers, arguments[0])] + arguments[1:],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return process, process.stdout.readline().decode("utf-8", "replace")

    def stop(process):
        process.terminate()
        process.wait()
        process.stdout.close()

    def until_closed(client):
        while client.recv(4096):
            pass
        client.close()

    def file_closes_first(address, first):
        client = socket.create_connection((address, 6112))
        client.sendall(bytes(21))
        _, _, length = struct.unpack("<BBH", client.recv(4, socket.MSG_WAITALL))
        client.recv(length - 4, socket.MSG_WAITALL)
        # A request whose body is not whole words: the server drops the client.
        client.sendall(struct.pack("<BBH", 0, 3, 9) + bytes(5))
        until_closed(client)

    def portal_closes_first(address, first):
        client = socket.create_connection((address, 6601))
        client.sendall(b"NONSENSE\r\n\r\n")
        until_closed(client)

    def auth_closes_first(address, first):
        client = socket.create_connection((address, 6112))
        control = socket.create_connection((address, int(first.split()[3])))
        answers = control.makefile("r")
        # Closed by the peer once it holds the connection.
        while True:
            control.sendall(b"CLOSE\n")
            answers.readline()
            ready, _, _ = select.select([client], [], [], 0.2)
            if ready and not client.recv(4096):
                break
        client.close()
        answers.close()
        control.close()

    cases = [
        ("file", ["file_peer.py", "--data", data, "--addresses", NET + ".21", "--port", "6112"], NET + ".21",
         file_closes_first),
        ("portal", ["portal_peer.py", "--listen", NET + ".22"], NET + ".22", portal_closes_first),
        ("auth", ["auth_peer.py", "--listen", NET + ".23:6112"], NET + ".23", auth_closes_first),
    ]

    def one(name, arguments, address, closes_first):
        process, first = start(arguments)
        if not first.startswith("PORT"):
            stop(process)
            fail("%s: the peer did not start" % name, first)
        try:
            closes_first(address, first)
        finally:
            stop(process)
        process, again = start(arguments)
        stop(process)
        if not again.startswith("PORT"):
            fail("%s: the peer does not listen again after a run" % name, again)

    each_case(cases, one)


CASES = {
    "BackToBack": case_back_to_back,
    "CtrlC": case_ctrl_c,
    "StandIn": case_stand_in,
    "Refusals": case_refusals,
    "BuildsOnlyTheGame": case_builds_only_the_game,
    "Prefix": case_prefix,
}


def main(args):
    if len(args) != 3 or args[0] not in CASES:
        sys.stderr.write("usage: run_game_test.py %s SOURCE_ROOT BUILD_DIR\n" % "|".join(CASES))
        return 2
    try:
        CASES[args[0]](os.path.abspath(args[1]), os.path.abspath(args[2]))
    except Failed as failure:
        sys.stderr.write("FAIL: %s\n" % failure)
        return 1
    print("PASS: %s" % args[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
