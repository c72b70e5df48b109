#!/usr/bin/env python3
"""path_checksum.py: checks the checksum record of Bloated path chunks against zlib.

    path_checksum.py FOLDER

FOLDER holds path-checksum-match.bin (the Stripped chunk carried the client's
own checksum) and path-checksum-mismatch.bin (it carried another value), both
written by MapPathTests. Each is a Bloated path chunk: a 12-byte header {u32
0xEEFE704C, u32 12, u32 sequence}, then sections {u8 tag, u32 length, body}
up to tag 255. The checksum is zlib.crc32 of the tag-8 body XOR zlib.crc32
of the tag-13 body; the tag-14 body is the value the Stripped chunk carried
and one byte, 0 when that value is the checksum, else 1. Exits 0 when both
files agree with that and with their names, else 1.

Standard library only.
"""
import os
import struct
import sys
import zlib

MAGIC = 0xEEFE704C


def sections(data):
    if len(data) < 12:
        raise ValueError("shorter than its header")
    magic, version, _ = struct.unpack_from("<III", data, 0)
    if magic != MAGIC or version != 12:
        raise ValueError("header %#x %u" % (magic, version))
    found = {}
    at = 12
    while True:
        if at + 5 > len(data):
            raise ValueError("no end section")
        tag, length = struct.unpack_from("<BI", data, at)
        body = data[at + 5:at + 5 + length]
        if len(body) != length:
            raise ValueError("section %u runs past the end" % tag)
        if tag in found:
            raise ValueError("section %u twice" % tag)
        found[tag] = body
        at += 5 + length
        if tag == 255:
            break
    if at != len(data):
        raise ValueError("%u bytes after the end section" % (len(data) - at))
    return found


def check(path, expected_byte):
    with open(path, "rb") as f:
        found = sections(f.read())
    for tag in (8, 13, 14):
        if tag not in found:
            raise ValueError("no section %u" % tag)
    if len(found[14]) != 5:
        raise ValueError("checksum section of %u bytes" % len(found[14]))
    computed = zlib.crc32(found[8]) ^ zlib.crc32(found[13])
    stored, byte = struct.unpack("<IB", found[14])
    wanted = 0 if stored == computed else 1
    problems = []
    if byte != wanted:
        problems.append("records %u for stored %#010x against computed %#010x" % (byte, stored, computed))
    if byte != expected_byte:
        problems.append("records %u where its name says %u" % (byte, expected_byte))
    return problems


def main(args):
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for name, expected in (("path-checksum-match.bin", 0), ("path-checksum-mismatch.bin", 1)):
        path = os.path.join(args[0], name)
        try:
            problems = check(path, expected)
        except (OSError, ValueError, struct.error) as error:
            problems = ["unreadable (%s)" % error]
        for problem in problems:
            print("path_checksum: %s: %s" % (name, problem), file=sys.stderr)
            failed = True
    if not failed:
        print("path_checksum: both chunks agree with zlib")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
