#!/usr/bin/env python3
"""Runs a command with a small file system of its own mounted for it.

    with_small_disk.py SIZE_KIB -- COMMAND...

Mounts a tmpfs of SIZE_KIB KiB on a new folder of the system's temporary
folder (short, whatever the checkout's path: the program under test keeps
its paths within 260 characters, and a folder deep below a long checkout
left its archive's names no room), runs COMMAND
with VD_SMALL_DISK naming the mount point as Wine's Z: drive sees it, then
unmounts it and removes the folder, whatever COMMAND did; exits with
COMMAND's status. The tests that fill a disk write on a real file system
this way: the program under test runs under Wine and cannot mount one
itself. Mounting needs the right to mount (root, as the tests' machine
runs them); without it the script fails with a line saying so, since the
tests it serves would otherwise not run at all. Standard library only.
"""
import os
import subprocess
import sys
import tempfile


def is_mount(path):
    return os.path.ismount(path)


def unmount(path):
    if is_mount(path):
        subprocess.call(["umount", path])


def main():
    args = sys.argv[1:]
    if len(args) < 3 or args[1] != "--" or not args[0].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    size_kib, command = int(args[0]), args[2:]
    mount_point = tempfile.mkdtemp(prefix="vd-disk-")
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk,mode=0777" % size_kib, "tmpfs", mount_point],
                            capture_output=True, text=True)
    if result.returncode != 0 or not is_mount(mount_point):
        print("with_small_disk: cannot mount a %d KiB tmpfs at %s (%s): the tests that fill a disk need the "
              "right to mount" % (size_kib, mount_point, result.stderr.strip()), file=sys.stderr)
        os.rmdir(mount_point)
        return 1
    env = dict(os.environ)
    env["VD_SMALL_DISK"] = "Z:" + mount_point.replace("/", "\\")
    try:
        return subprocess.call(command, env=env)
    finally:
        unmount(mount_point)
        if not is_mount(mount_point):
            try:
                os.rmdir(mount_point)
            except OSError as error:
                print("with_small_disk: %s not removed (%s)" % (mount_point, error), file=sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
