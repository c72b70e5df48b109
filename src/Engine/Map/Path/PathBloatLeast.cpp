// PathBloatLeast: the path chunk's bloat while the client cannot yet build path maps.
// LEAST STAND-IN: the path build (trapezoidal maps, portals, obstacle grid, path-map writing) replaces this file; until then the bloat writes a ground map without trapezoids.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Buffer.h"
#include "Base/Rtl/Log.h"

#include <string.h>

static void PutU8 (TArray<u8> * out, u32 value) {
    out->Add((u8)value);
}

static void PutU16 (TArray<u8> * out, u32 value) {
    PutU8(out, value);
    PutU8(out, value >> 8);
}

static void PutU32 (TArray<u8> * out, u32 value) {
    PutU16(out, value);
    PutU16(out, value >> 16);
}

static u32 GetU32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

// A section with its body written by the caller after it.
static unsigned OpenSection (unsigned tag, TArray<u8> * out) {
    unsigned at;
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, &at, out);
    return at;
}

static void CloseSection (unsigned at, TArray<u8> * out) {
    MsChunkPatchLength(MAP_STAGE_BLOAT, at, out);
}

bool PathDataBloat (unsigned formatLevel, const MapParams & params, u32 flags, unsigned bytes, const void * data,
                    TrnTerrain * terrain, PrProps * props, ZnZones * zones, MapCollision * collision,
                    TArray<u8> * out) {
    ASSERT_TEXT(data || !bytes, "stripData || !stripDataLength");
    ASSERT_TEXT(out, "buffer");

    // The Stripped chunk: header, tag 7 start points, tag 14 checksum, tag 255.
    const u8 * cursor = (const u8 *)data;
    const u8 * end    = cursor + bytes;
    const u8 * header = BufferSkip(&cursor, end, 9);
    if (!header || GetU32(header) != PATH_MAGIC || header[4] != PATH_VERSION) {
        LogPrint(LOG_ERROR, "Path: invalid stripped path chunk header");
        return false;
    }
    const u32  sequence = GetU32(header + 5);
    const u8 * tag7     = BufferSkip(&cursor, end, 3);
    if (!tag7 || tag7[0] != PATH_TAG_START_POINTS) {
        LogPrint(LOG_ERROR, "Path: stripped path chunk without start points");
        return false;
    }
    const u32  startCount = (u32)tag7[1] | ((u32)tag7[2] << 8);
    const u8 * starts     = BufferSkip(&cursor, end, (u64)startCount * 8);
    const u8 * check      = starts ? BufferSkip(&cursor, end, 6) : nullptr;
    const u8 * last       = check ? BufferSkip(&cursor, end, 1) : nullptr;
    if (!last || check[0] != PATH_TAG_CHECK || last[0] != PATH_TAG_END) {
        LogPrint(LOG_ERROR, "Path: stripped path chunk short or out of order");
        return false;
    }

    PutU32(out, PATH_MAGIC);
    PutU32(out, PATH_VERSION);
    PutU32(out, sequence);
    unsigned at = OpenSection(PATH_TAG_START_POINTS, out);
    PutU16(out, startCount);
    out->Append(starts, startCount * 8);
    CloseSection(at, out);

    // One ground map: its start points and nothing walkable.
    at = OpenSection(PATH_TAG_MAPS, out);
    PutU32(out, 1);
    unsigned mapAt = OpenSection(PATH_TAG_MAP_HEADER, out);
    PutU32(out, startCount);
    for (unsigned i = 1; i < 8; ++i)
        PutU32(out, 0);
    CloseSection(mapAt, out);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_MAP_STARTS, startCount * PATH_MAP_STARTS_LENGTH_PER_POINT, nullptr, out);
    out->Append(starts, startCount * 8);
    static const u8 s_emptyTags[] = { PATH_TAG_VERTICES, PATH_TAG_TRAPEZOIDS };
    for (u8 tag : s_emptyTags)
        MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, nullptr, out);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_ROOT, 1, nullptr, out);
    PutU8(out, SINK_NODE);
    static const u8 s_emptyNodeTags[] = { PATH_TAG_X_NODES, PATH_TAG_Y_NODES, PATH_TAG_SINKS, PATH_TAG_PORTAL_LIST,
                                          PATH_TAG_PORTALS };
    for (u8 tag : s_emptyNodeTags)
        MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, nullptr, out);
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_PROPS, out);
    PutU16(out, 1);
    PutU16(out, 0);
    CloseSection(at, out);
    at = OpenSection(PATH_TAG_OBSTACLES, out);
    PathObstacleGrid empty;
    PathObstaclesWrite(empty, out);
    CloseSection(at, out);
    at = OpenSection(PATH_TAG_CHECK, out);
    out->Append(check + 1, 4);
    PutU8(out, 0);
    CloseSection(at, out);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_END, 0, nullptr, out);
    return true;
}
