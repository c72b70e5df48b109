// PathBuildFuzz: the client's path build over segment sets from untrusted bytes; whatever it writes, the path import takes.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Path/PathBuildInt.h"

#include <string.h>

// Input: a start point (two i16), then segments of four i16 each (start x, y,
// end x, y), every coordinate divided by 16, inside a frame of 4096 units a
// side; a segment's low bit of its first word marks it a portal within the map.
static i16 GetI16 (const uint8_t * p) {
    return (i16)(p[0] | p[1] << 8);
}

static void Put32 (TArray<u8> * out, u32 value) {
    for (unsigned i = 0; i < 4; ++i)
        out->Add((u8)(value >> (8 * i)));
}

static PathBuildSegment Segment (double x0, double y0, double x1, double y1, u16 def) {
    if (y1 > y0 || (y1 == y0 && x1 > x0)) {
        double t = x0;
        x0       = x1;
        x1       = t;
        t        = y0;
        y0       = y1;
        y1       = t;
    }
    PathBuildSegment s = {};
    s.start            = { x0, y0 };
    s.end              = { x1, y1 };
    s.vector           = { x1 - x0, y1 - y0 };
    s.def              = def;
    return s;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 4 || size > 8 * 512 + 4)
        return 0;
    const PathVec2d start = { GetI16(data) / 16.0, GetI16(data + 2) / 16.0 };
    TArray<PathBuildSegment> segments;
    TArray<PathPortalDefIn>  defs;
    const double             f = 2048;
    segments.Add(Segment(-f, f, f, f, PATH_SEGMENT_NO_DEF));
    segments.Add(Segment(f, f, f, -f, PATH_SEGMENT_NO_DEF));
    segments.Add(Segment(f, -f, -f, -f, PATH_SEGMENT_NO_DEF));
    segments.Add(Segment(-f, -f, -f, f, PATH_SEGMENT_NO_DEF));
    for (size_t at = 4; at + 8 <= size; at += 8) {
        const i16 raw[4] = { GetI16(data + at), GetI16(data + at + 2), GetI16(data + at + 4), GetI16(data + at + 6) };
        if (raw[0] / 16 == raw[2] / 16 && raw[1] / 16 == raw[3] / 16)
            continue;
        u16 def = PATH_SEGMENT_NO_DEF;
        if (raw[0] & 1) {
            def = (u16)defs.Count();
            defs.Add(PathPortalDefIn{ 0, 0, (i16)defs.Count(), 0, { 0, 0 } });
        }
        segments.Add(Segment(raw[0] / 16.0, raw[1] / 16.0, raw[2] / 16.0, raw[3] / 16.0, def));
    }

    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    PathLinkTable links;
    TArray<u8>    map;
    if (!PathBuildMap(0, segments.Data(), segments.Count(), defs.Data(), defs.Count(), &start, 1, &progress, &links,
                      &map))
        return 0;

    // The map in a chunk of its own: the import must take what the build wrote.
    TArray<u8> chunk;
    Put32(&chunk, PATH_MAGIC);
    Put32(&chunk, PATH_VERSION);
    Put32(&chunk, 1);
    unsigned at;
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_START_POINTS, 0, &at, &chunk);
    chunk.Add(0);
    chunk.Add(0);
    MsChunkPatchLength(MAP_STAGE_BLOAT, at, &chunk);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_MAPS, 0, &at, &chunk);
    Put32(&chunk, 1);
    chunk.Append(map);
    MsChunkPatchLength(MAP_STAGE_BLOAT, at, &chunk);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_PROPS, 4, nullptr, &chunk);
    chunk.Add(1);
    chunk.Add(0);
    chunk.Add(0);
    chunk.Add(0);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_OBSTACLES, 0, &at, &chunk);
    PathObstacleGrid empty;
    PathObstaclesWrite(empty, &chunk);
    MsChunkPatchLength(MAP_STAGE_BLOAT, at, &chunk);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_CHECK, 5, nullptr, &chunk);
    Put32(&chunk, 0);
    chunk.Add(0);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_END, 0, nullptr, &chunk);

    static const u32 guid[4] = { 1, 2, 3, 4 };
    FuzzBlock        block(chunk.Data(), chunk.Count());
    PathState *      path = PathCreateFromBloat(guid, block.bytes, block.data, nullptr);
    FUZZ_CHECK(path);
    PathDestroy(path);
    return 0;
}
