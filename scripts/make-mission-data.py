#!/usr/bin/env python3
"""make-mission-data.py: writes src/Game/Const/ConstMissionData.cpp, the game data of the mission, world and
map tables that the project's data set decides: one client-data record per map, the world-mission lists,
the world maps' tile files and the three built-in manifests.

    make-mission-data.py [--check] [--out PATH]
        writes the source (default: src/Game/Const/ConstMissionData.cpp beside
        this script's tree); with --check, exits 1 when the file differs from
        what it would write.

The values the client's code relies on are fixed here (map 248's record, the
maps the chapters and world missions name, the tile counts of each world);
the rest are deterministic placeholders of the same shape. make-run-data.py
reads STARTUP_MANIFEST from this script: the run's data set serves exactly
those files. Standard library only.
"""
import gensource
import os
import random
import runpy
import sys

MISSIONS = 877
WORDS = 31
# Word 15 of a record: the map that follows it; MISSIONS is none.
SUCCESSOR = 15

# The one record the tables' users know by heart.
FIXED_RECORDS = {
    248: (0, 3, 21, 13, 32768, 167881, 1, 8, 1, 8, 0, 4, 1, 20, 1452, 877, 664, 884, 544, 640, 896, 960, 544,
          640, 896, 960, 0, 0, 0, 2974, 2975),
}

# Maps the chapter table names (ConstMission.cpp): they must be maps of the table.
CHAPTER_MAPS = (248, 315, 280, 55, 316, 148, 194, 317, 416, 449, 498, 514)
# The six world missions and how many maps each list.
WORLD_MISSIONS = (362, 16, 168, 183, 123, 24)
WORLD_MISSION_LIST = 12

# Tile files per world (chunk, parchment, satellite); worlds 7 and 8 have none.
WORLD_FILE_COUNTS = ((512, 32, 8), (32, 2, 2), (192, 12, 4), (32, 8, 2), (192, 12, 4), (32, 8, 2), (128, 8, 8))
WORLD_FILE_BLOCK = 600000

# The start-up manifest stays short: `make run` serves a placeholder of up to
# 2 MiB for each of its base ids. The others have the sizes of the game's.
STARTUP_MANIFEST = (0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005)
PREFETCH_MANIFEST_COUNT = 5640
EXTRA_MANIFEST_COUNT = 109
MANIFEST_BLOCK = 0x40000

SEED = 877
# Placeholder texts: the project's own block of string ids, two per map.
TEXT_BLOCK = 94000


def fail(text):
    sys.exit("make-mission-data: " + text)


def archive_path():
    """The constant tables' archive-path writer, so that both sources spell paths alike."""
    here = os.path.dirname(os.path.abspath(__file__))
    return runpy.run_path(os.path.join(here, "make-const-data.py"))["path"]


def client_data():
    rng = random.Random(SEED)
    records = []
    for map_id in range(MISSIONS):
        if map_id in FIXED_RECORDS:
            records.append(FIXED_RECORDS[map_id])
            continue
        x, y = rng.randrange(0, 8192, 4), rng.randrange(0, 9216, 4)
        low, high = rng.randrange(1, 8), rng.randrange(8, 13)
        rect = (x - 64, y - 48, x + 64, y + 48)
        words = [
            rng.choice((0, 0, 0, 1, 2, 3, 4, 5)),                # category
            rng.randrange(0, 4),                                 # passed on
            rng.randrange(0, 32),
            rng.choice((0, 0, 1, 2, 3, 4, 5, 6, 13)),            # map type
            rng.choice((0, 0x8000, 0x40000, 0x48000)),           # flags
            rng.choice((0, 160000 + map_id)),                    # picture file
            rng.randrange(0, 2),
            low, high,                                           # a party reason's range
            rng.randrange(0, 2), rng.randrange(0, 2), rng.randrange(0, 8),
            rng.randrange(0, 4), rng.randrange(1, 24),           # party reasons 47 and 48
            rng.randrange(0, 2048),
            MISSIONS,                                            # successor
            x, y,                                                # world-map position
        ] + list(rect) + list(rect) + [0, 0, 0, TEXT_BLOCK + 2 * map_id, TEXT_BLOCK + 2 * map_id + 1]
        records.append(tuple(max(0, w) for w in words))
    # A few chains of successors, always to a later map.
    for map_id in rng.sample(range(MISSIONS - 1), 40):
        if map_id in FIXED_RECORDS:
            continue
        words = list(records[map_id])
        words[SUCCESSOR] = rng.randrange(map_id + 1, MISSIONS)
        records[map_id] = tuple(words)
    for record in records:
        if len(record) != WORDS:
            fail("a client-data record of %d words, not %d" % (len(record), WORDS))
    return records


def world_missions():
    rng = random.Random(SEED + 1)
    lists = []
    for map_id in WORLD_MISSIONS:
        others = sorted(rng.sample([m for m in range(MISSIONS) if m != map_id], WORLD_MISSION_LIST - 1))
        lists.append((map_id, [map_id] + others))
    return lists


def world_files():
    """[(chunk ids, parchment ids, satellite ids)] per world with files."""
    out = []
    next_id = WORLD_FILE_BLOCK
    for counts in WORLD_FILE_COUNTS:
        kinds = []
        for count in counts:
            kinds.append(list(range(next_id, next_id + count)))
            next_id += count
        out.append(tuple(kinds))
    return out


def manifests():
    rng = random.Random(SEED + 2)
    pool = range(MANIFEST_BLOCK, MANIFEST_BLOCK + 4 * (PREFETCH_MANIFEST_COUNT + EXTRA_MANIFEST_COUNT))
    chosen = rng.sample(pool, PREFETCH_MANIFEST_COUNT + EXTRA_MANIFEST_COUNT)
    prefetch = sorted(chosen[:PREFETCH_MANIFEST_COUNT])
    extra = sorted(chosen[PREFETCH_MANIFEST_COUNT:])
    return list(STARTUP_MANIFEST), prefetch, extra


def id_lines(ids, per_line=10):
    return ["    " + " ".join("%d," % i for i in ids[at:at + per_line]) for at in range(0, len(ids), per_line)]


def source():
    for map_id in CHAPTER_MAPS + WORLD_MISSIONS:
        if not 0 <= map_id < MISSIONS:
            fail("map %d is not a map of the table" % map_id)
    path = archive_path()
    lines = [
        "// ConstMissionData: the game data of the mission, world and map tables, GENERATED by",
        "// scripts/make-mission-data.py (client data, world missions, world-map tiles, manifests); edit the script,",
        "// not this file.",
        '#include "Game/Const/ConstInt.h"',
        "",
        "// clang-format off",
        "const ConstMissionClientData g_constMissionClientData[MISSIONS] = {",
    ]
    for map_id, record in enumerate(client_data()):
        lines.append("    { %s },  // %d" % (", ".join(str(w) for w in record), map_id))
    lines.append("};")
    lines.append("")

    lists = world_missions()
    for index, (_, maps) in enumerate(lists):
        lines.append("static const u32 s_worldMissionMaps%d[] = { %s };" % (index, ", ".join(str(m) for m in maps)))
    lines.append("const ConstWorldMission g_constWorldMissions[CONST_WORLD_MISSIONS] = {")
    for index, (map_id, maps) in enumerate(lists):
        lines.append("    { %d, { %d, s_worldMissionMaps%d } }," % (map_id, len(maps), index))
    lines.append("};")
    lines.append("")

    names = ("Chunk", "Parchment", "Satellite")
    files = world_files()
    for world, kinds in enumerate(files):
        for kind, ids in enumerate(kinds):
            lines.append("static const ConstArchivePath s_world%d%s[] = {" % (world, names[kind]))
            for at in range(0, len(ids), 6):
                lines.append("    " + " ".join(path(i) + "," for i in ids[at:at + 6]))
            lines.append("};")
    lines.append("const ConstWorldMapFiles g_constWorldMapFiles[CONST_WORLDS_WITH_FILES] = {")
    for world, kinds in enumerate(files):
        lines.append("    { { %s } }," % ", ".join("{ %d, s_world%d%s }" % (len(ids), world, names[kind])
                                                 for kind, ids in enumerate(kinds)))
    lines.append("};")
    lines.append("")

    startup, prefetch, extra = manifests()
    for name, ids in (("Startup", startup), ("Prefetch", prefetch), ("Extra", extra)):
        lines.append("static const u32 s_manifest%s[] = {" % name)
        lines += id_lines(ids)
        lines.append("};")
    lines.append("const ConstIdList g_constManifests[CONST_MANIFESTS] = {")
    for name, ids in (("Startup", startup), ("Prefetch", prefetch), ("Extra", extra)):
        lines.append("    { %d, s_manifest%s }," % (len(ids), name))
    lines.append("};")
    lines.append("// clang-format on")
    return "\n".join(lines) + "\n"


def main(args):
    return gensource.run(args, "make-mission-data", gensource.const_source_path("ConstMissionData.cpp"), source, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
