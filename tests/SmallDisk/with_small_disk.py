#!/usr/bin/env python3
"""Runs a command with a small file system of its own mounted for it.

    with_small_disk.py MOUNT_POINT SIZE_KIB -- COMMAND...

Mounts a tmpfs of SIZE_KIB KiB at MOUNT_POINT (made when missing; one left
mounted by an earlier run that was killed is unmounted first), runs COMMAND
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


def is_mount(path):
    return os.path.ismount(path)


def unmount(path):
    if is_mount(path):
        subprocess.call(["umount", path])


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[2] != "--" or not args[1].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    mount_point, size_kib, command = os.path.abspath(args[0]), int(args[1]), args[3:]
    os.makedirs(mount_point, exist_ok=True)
    unmount(mount_point)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk,mode=0777" % size_kib, "tmpfs", mount_point],
                            capture_output=True, text=True)
    if result.returncode != 0 or not is_mount(mount_point):
        print("with_small_disk: cannot mount a %d KiB tmpfs at %s (%s): the tests that fill a disk need the "
              "right to mount" % (size_kib, mount_point, result.stderr.strip()), file=sys.stderr)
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
