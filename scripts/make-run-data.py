#!/usr/bin/env python3
"""make-run-data.py: the synthetic data set of `make run`, its empty snapshot archive, and a check of what a run stored.

    make-run-data.py write SOURCE_ROOT DATA_DIR [--snapshot PATH]
        writes the data set that file_peer.py --data serves: DATA_DIR/set.txt
        (the build the servers announce, the table's file id) and one
        <file id as 8 hex digits>.bin per file: the dependency table under
        base id 0x1001 and a placeholder for every base id of the start-up
        manifest, two of them with dependencies of their own. The build and
        the manifest are read from the client's sources, so the servers
        announce the client's own build (no executable update runs) and the
        set covers exactly what the start-up download asks for. The first
        manifest entry also brings the demo map and its prop models
        (scripts/mapdemo, written by its generator), which the download
        bloats on arrival, and the composite data file the game start reads
        (scripts/compdata, likewise). The manifest is the mission tables' script's
        (scripts/make-mission-data.py, STARTUP_MANIFEST). The string files
        and font files the constant tables name (scripts/make-const-data.py)
        join the set as small
        placeholders, listed in DATA_DIR/later.txt: a run asks for them
        only once the interface registers its languages and fonts. With
        --snapshot, also writes an empty read-only snapshot archive there:
        while one is open the client is never in install mode.
    make-run-data.py check ARCHIVE DATA_DIR
        exits 0 when the data archive holds every file of the set but those
        of later.txt and the demo map's Bloated form beside it, else 1 with
        what is missing.

Archive bytes (all little-endian): a 32-byte header {magic "3QX\\x1a",
header size, block size 512, CRC-32 of bytes 0..11, u64 MFT offset, u32 MFT
size, u32 flags}; the MFT of 24-byte entries (0 descriptor, 1 header,
2 directory, 3 the MFT itself, files from 16), each piece on a block
boundary; the directory of {file id, MFT index} records.

Standard library only.
"""
import os
import random
import re
import runpy
import struct
import sys
import zlib

TABLE_BASE = 0x1001
# File ids sit apart from base ids, as the service's do.
FILE_ID_OFFSET = 0x100000
# Base ids only other files need: the start-up request must follow the table.
DEPENDENCY_BASES = (0x30000, 0x30001)
# Placeholder sizes, cycled over the manifest: small and large, about 6 MiB
# in all, so that the update window shows its progress for a moment and the
# start-up benchmark measures the transfer more than the connection.
SIZES = (256 * 1024, 1024 * 1024, 64 * 1024, 2048 * 1024, 512 * 1024, 1536 * 1024 + 37)
DEPENDENCY_SIZES = (384 * 1024, 700 * 1024 + 5)
# The demo map and its models by base id, the models first: the map's bloat
# reads them. The map names them by the archive paths of their file ids.
MAP_STREAM_BLOATED = 1
DEMO_FILES = ((0x30101, "demo-bridge.bin"), (0x30102, "demo-box.bin"), (0x30100, "demo-map.bin"))
# The composite data file (archive file 13290) the game start reads, written
# by its generator (scripts/compdata); it comes with the demo map.
COMPOSITE_FILE = (13290, os.path.join("compdata", "composite-data.bin"))

# The text and font files' placeholder size, and the list that names them.
LATER_SIZE = 256
LATER_LIST = "later.txt"

BLOCK = 512
MAGIC = b"3QX\x1a"
MFT_SIGNATURE = b"Mft\x1a"
ENTRY = 24
FIRST_FILE_INDEX = 16


def fail(text):
    sys.exit("make-run-data: " + text)


def read_sources(root):
    """The client's build number (Const.cpp) and its start-up manifest (the mission tables' script)."""
    path = os.path.join(root, "src", "Game", "Const", "Const.cpp")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as error:
        fail("cannot read %s (%s)" % (path, error))
    build = re.search(r"#define\s+CONST_BUILD_NUMBER\s+(\d+)", text)
    if not build:
        fail("%s: no CONST_BUILD_NUMBER" % path)
    script = os.path.join(root, "scripts", "make-mission-data.py")
    try:
        bases = list(runpy.run_path(script)["STARTUP_MANIFEST"])
    except (OSError, SyntaxError, KeyError) as error:
        fail("cannot read the start-up manifest from %s (%s)" % (script, error))
    if not bases or len(set(bases)) != len(bases) or TABLE_BASE in bases:
        fail("%s: the start-up manifest is empty, repeats a base id or names the table" % script)
    return int(build.group(1)), bases


def placeholder(base, size):
    """Bytes that compress somewhat, as game data does; the same for every run."""
    rng = random.Random(base)
    out = bytearray()
    line = 0
    while len(out) < size:
        out += b"placeholder %#x line %d: " % (base, line)
        out += rng.getrandbits(192).to_bytes(24, "little")
        out += b"\n"
        line += 1
    return bytes(out[:size])


def read_demo(root):
    demo = []
    for base, name in [(b, os.path.join("mapdemo", n)) for b, n in DEMO_FILES] + [COMPOSITE_FILE]:
        path = os.path.join(root, "scripts", name)
        try:
            with open(path, "rb") as f:
                demo.append((base, f.read()))
        except OSError as error:
            fail("cannot read %s (%s)" % (path, error))
    return demo


def read_const_files(root):
    """The base ids of the string files and font files the constant tables name."""
    path = os.path.join(root, "scripts", "make-const-data.py")
    try:
        tables = runpy.run_path(path)
    except (OSError, SyntaxError) as error:
        fail("cannot read %s (%s)" % (path, error))
    ids = {i for files in tables["string_files"]() for i in files if i}
    return sorted(ids | set(tables["fonts"]()[1]))


def data_set(bases, demo=(), later=()):
    """{file id: bytes} and the table's file id."""
    dependencies = {}
    if demo:
        dependencies[bases[0]] = [base for base, _ in demo]
    if len(bases) > 1:
        dependencies[bases[1]] = [DEPENDENCY_BASES[0]]
    if len(bases) > 3:
        dependencies[bases[3]] = [DEPENDENCY_BASES[1], DEPENDENCY_BASES[0]]
    files = {}
    words = [0, TABLE_BASE + FILE_ID_OFFSET, TABLE_BASE, 0]
    sized = [(b, SIZES[i % len(SIZES)]) for i, b in enumerate(bases)]
    sized += [(b, DEPENDENCY_SIZES[i]) for i, b in enumerate(DEPENDENCY_BASES) if b not in bases]
    for base, size in sized:
        files[base + FILE_ID_OFFSET] = placeholder(base, size)
        words += [base + FILE_ID_OFFSET, base] + dependencies.get(base, []) + [0]
    for base, data in demo:
        files[base + FILE_ID_OFFSET] = data
        words += [base + FILE_ID_OFFSET, base, 0]
    for base in later:
        if base + FILE_ID_OFFSET in files or base == TABLE_BASE:
            fail("text or font file %#x is also another file of the set" % base)
        files[base + FILE_ID_OFFSET] = placeholder(base, LATER_SIZE)
        words += [base + FILE_ID_OFFSET, base, 0]
    table = TABLE_BASE + FILE_ID_OFFSET
    files[table] = struct.pack("<%dI" % len(words), *words)
    return files, table


def write_file(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def empty_archive():
    mft_offset, entries = BLOCK, FIRST_FILE_INDEX
    mft_size = entries * ENTRY
    head = MAGIC + struct.pack("<II", 32, BLOCK)
    header = head + struct.pack("<IQII", zlib.crc32(head), mft_offset, mft_size, 0)

    def entry(offset, size, crc):
        # extraBytes 0, flags 3 (used, first stream), stream 0, no next stream.
        return struct.pack("<QIHBBII", offset, size, 0, 3, 0, 0, crc)

    descriptor = MFT_SIGNATURE + struct.pack("<IIIQ", 1, 0, entries, 0)
    before = descriptor + entry(0, 32, 0) + entry(0, 0, 0)
    after = bytes(ENTRY * (entries - 4))
    check = zlib.crc32(after, zlib.crc32(before))
    mft = before + entry(mft_offset, mft_size, check) + after
    data = header + bytes(mft_offset - len(header)) + mft
    return data + bytes(-len(data) % BLOCK)


def archive_files(path, streams=None):
    """The file ids of an archive's directory whose entries are used first streams;
    streams, when given, gets each one's set of stream numbers."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 32 or data[:4] != MAGIC:
        raise ValueError("no archive header")
    head_size, block = struct.unpack_from("<II", data, 4)
    (check,) = struct.unpack_from("<I", data, 12)
    if head_size < 32 or not block or block & (block - 1) or block > 65536 or check != zlib.crc32(data[:12]):
        raise ValueError("bad header")
    mft_offset, mft_size = struct.unpack_from("<QI", data, 16)
    if mft_size % ENTRY or mft_size < FIRST_FILE_INDEX * ENTRY or mft_offset + mft_size > len(data):
        raise ValueError("bad MFT location")
    mft = data[mft_offset:mft_offset + mft_size]
    if mft[:4] != MFT_SIGNATURE or struct.unpack_from("<I", mft, 12)[0] != mft_size // ENTRY:
        raise ValueError("bad MFT descriptor")
    if zlib.crc32(mft[3 * ENTRY + ENTRY:], zlib.crc32(mft[:3 * ENTRY])) != struct.unpack_from("<I", mft, 3 * ENTRY + 20)[0]:
        raise ValueError("bad MFT check")

    def entry(index):
        return struct.unpack_from("<QIHBBII", mft, index * ENTRY)

    dir_offset, dir_size, _, _, _, _, dir_crc = entry(2)
    directory = data[dir_offset:dir_offset + dir_size]
    if len(directory) != dir_size or dir_size % 8 or (dir_size and zlib.crc32(directory) != dir_crc):
        raise ValueError("bad directory")
    found = set()
    for at in range(0, dir_size, 8):
        file_id, index = struct.unpack_from("<II", directory, at)
        if file_id and FIRST_FILE_INDEX <= index < mft_size // ENTRY and entry(index)[3] & 3 == 3:
            found.add(file_id)
            if streams is not None:
                numbers = set()
                # A chain longer than the MFT has a loop: stop there.
                for _ in range(mft_size // ENTRY):
                    if not FIRST_FILE_INDEX <= index < mft_size // ENTRY:
                        break
                    numbers.add(entry(index)[4])
                    index = entry(index)[5]
                    if not index:
                        break
                streams[file_id] = numbers
    return found


def load_set(folder):
    files = set()
    for name in os.listdir(folder):
        stem, ext = os.path.splitext(name)
        if ext == ".bin" and len(stem) == 8:
            files.add(int(stem, 16))
    return files


def main(args):
    if len(args) >= 3 and args[0] == "write":
        root, folder = args[1], args[2]
        snapshot = None
        rest = args[3:]
        if rest[:1] == ["--snapshot"] and len(rest) == 2:
            snapshot = rest[1]
        elif rest:
            fail("unknown arguments %s" % " ".join(rest))
        build, bases = read_sources(root)
        later = read_const_files(root)
        files, table = data_set(bases, read_demo(root), later)
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            if name.endswith(".bin"):
                os.remove(os.path.join(folder, name))
        for file_id, data in files.items():
            write_file(os.path.join(folder, "%08x.bin" % file_id), data)
        write_file(os.path.join(folder, "set.txt"), b"build %d\ntable %#x\n" % (build, table))
        write_file(os.path.join(folder, LATER_LIST), b"".join(b"%08x\n" % (b + FILE_ID_OFFSET) for b in later))
        if snapshot:
            write_file(snapshot, empty_archive())
        return 0
    if len(args) == 3 and args[0] == "check":
        streams = {}
        try:
            stored = archive_files(args[1], streams)
        except (OSError, ValueError, struct.error) as error:
            print("make-run-data: %s is no readable archive (%s)" % (args[1], error), file=sys.stderr)
            return 1
        later = set()
        try:
            with open(os.path.join(args[2], LATER_LIST), encoding="ascii") as f:
                later = {int(word, 16) for word in f.read().split()}
        except FileNotFoundError:
            pass
        except (OSError, ValueError) as error:
            print("make-run-data: %s/%s unreadable (%s)" % (args[2], LATER_LIST, error), file=sys.stderr)
            return 1
        missing = sorted(load_set(args[2]) - stored - later)
        if missing:
            print("make-run-data: %s lacks %s" % (args[1], " ".join("%#x" % m for m in missing)), file=sys.stderr)
            return 1
        # The download bloats a map on arrival: its Bloated form is stream 1.
        demo_map = DEMO_FILES[-1][0] + FILE_ID_OFFSET
        if demo_map in stored and MAP_STREAM_BLOATED not in streams.get(demo_map, ()):
            print("make-run-data: %s holds the demo map %#x but not its Bloated form" % (args[1], demo_map),
                  file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
