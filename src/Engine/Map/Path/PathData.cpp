// PathData: the path layer's records: their allocation, the import of the Bloated path chunk, and destruction.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"

#include <math.h>
#include <string.h>

//============================================================================
// Static data and state
//============================================================================
PathStaticData::PathStaticData ()
    : guid{ 0, 0, 0, 0 }, map(8), propEntries(nullptr), propEntryCount(0), startPoints(8), totalTrapezoidCount(0), mismatch(0) {
    propTable.HashSetSlotCount(8);
}

PathStaticData::~PathStaticData () {
    ASSERT_TEXT(!m_refCount, "!m_refCount");
    // Entries go out of the table before their array is freed.
    propTable.HashClear();
    delete[] propEntries;
    propEntries    = nullptr;
    propEntryCount = 0;
    PathObstaclesClear(&obstacles);
    for (unsigned i = map.Count(); i-- > 0;)
        PathMapFree(&map[i]);
    map.SetCountExact(0);
    startPoints.SetCountExact(0);
}

PathState * PathStateCreate (const u32 (&guid)[4]) {
    PathStaticData * data = new PathStaticData;
    memcpy(data->guid, guid, sizeof(data->guid));
    PathState * path  = new PathState;
    path->staticData  = data;
    PoolInit(&path->nodePool);
    return path;
}

void PathStateInit (PathState * path) {
    ASSERT(path && path->staticData);
    const PathStaticData & data = *path->staticData;
    path->mapFlags.SetCountExact(data.map.Count());
    for (u32 & flags : path->mapFlags)
        flags = 0;
    path->nodeTable.SetCountExact(data.totalTrapezoidCount);
    for (IPath::PathNode *& node : path->nodeTable)
        node = nullptr;
    IdCacheInit(&path->nodeCache, PATH_NODE_CACHE_IDS);
}

void PathDestroy (PathState * path) {
    ASSERT_TEXT(path, "path");
    if (path->debugModel) {
        GrModelClose(path->debugModel);
        path->debugModel = nullptr;
    }
    delete path->staticData;
    path->staticData = nullptr;
    PoolFreeAll(&path->nodePool);
    delete path;
}

PathState * PathCreateFromStartPoints (const u32 (&guid)[4], unsigned count, const Vec2 * points) {
    ASSERT_TEXT(!count || points, "!startCount || startPoints");
    PathState * path = PathStateCreate(guid);
    path->staticData->startPoints.Append(points, count);
    PathStateInit(path);
    return path;
}

//============================================================================
// Path maps
//============================================================================
// Each array of the block starts on an 8-byte boundary.
static u64 AlignUp (u64 bytes) {
    return (bytes + 7) & ~(u64)7;
}

bool PathMapAllocate (PathMap * pathMap, const PathMapCounts & counts) {
    // Counts come from the chunk: the sizes are taken in 64 bits, and the
    // block must stay within what one allocation can hold.
    u64 offset = 0;
    const u64 starts     = offset; offset = AlignUp(offset + (u64)counts.startPointCount * sizeof(Vec2));
    const u64 trapezoids = offset; offset = AlignUp(offset + (u64)counts.trapezoidCount * sizeof(PathTrapezoid));
    const u64 xNodes     = offset; offset = AlignUp(offset + (u64)counts.xNodeCount * sizeof(PathXNode));
    const u64 yNodes     = offset; offset = AlignUp(offset + (u64)counts.yNodeCount * sizeof(PathYNode));
    const u64 sinks      = offset; offset = AlignUp(offset + (u64)counts.sinkNodeCount * sizeof(PathSinkNode));
    const u64 list       = offset; offset = AlignUp(offset + (u64)counts.portalListCount * sizeof(PathTrapezoid *));
    const u64 portals    = offset; offset = AlignUp(offset + (u64)counts.portalCount * sizeof(PathPortal));
    if (offset > 0x7FFFFFFFu || (u64)counts.vertexCount * sizeof(Vec2) > 0x7FFFFFFFu)
        return false;

    pathMap->propIndex = -1;
    pathMap->propLayer = -1;
    u8 * block         = offset ? (u8 *)MEM_ALLOCZ((size_t)offset) : nullptr;
    pathMap->block     = block;
    pathMap->startPointCount = counts.startPointCount;
    pathMap->startPoints     = (Vec2 *)(block + starts);
    pathMap->trapezoidCount  = counts.trapezoidCount;
    pathMap->trapezoids      = (PathTrapezoid *)(block + trapezoids);
    pathMap->xNodeCount      = counts.xNodeCount;
    pathMap->xNodes          = (PathXNode *)(block + xNodes);
    pathMap->yNodeCount      = counts.yNodeCount;
    pathMap->yNodes          = (PathYNode *)(block + yNodes);
    pathMap->sinkNodeCount   = counts.sinkNodeCount;
    pathMap->sinks           = (PathSinkNode *)(block + sinks);
    pathMap->portalListCount = counts.portalListCount;
    pathMap->portalList      = (PathTrapezoid **)(block + list);
    pathMap->portalCount     = counts.portalCount;
    pathMap->portals         = (PathPortal *)(block + portals);
    pathMap->root            = nullptr;
    pathMap->vertices.SetCountExact(counts.vertexCount);
    return true;
}

void PathMapFree (PathMap * pathMap) {
    MemFree(pathMap->block);
    pathMap->block = nullptr;
    pathMap->vertices.SetCountExact(0);
}

bool PathNodeFromIndex (const PathMap & pathMap, u32 index, PathNodeBase ** node) {
    *node = nullptr;
    if (index == PATH_NO_NODE)
        return true;
    if (index >= FIRST_SINK_NODE_INDEX) {
        if (index - FIRST_SINK_NODE_INDEX >= pathMap.sinkNodeCount)
            return false;
        *node = &pathMap.sinks[index - FIRST_SINK_NODE_INDEX];
        return true;
    }
    if (index < FIRST_Y_NODE_INDEX) {
        if (index - FIRST_X_NODE_INDEX >= pathMap.xNodeCount)
            return false;
        *node = &pathMap.xNodes[index - FIRST_X_NODE_INDEX];
        return true;
    }
    if (index - FIRST_Y_NODE_INDEX >= pathMap.yNodeCount)
        return false;
    *node = &pathMap.yNodes[index - FIRST_Y_NODE_INDEX];
    return true;
}

//============================================================================
// Import
//
// The Bloated chunk is the client's own, yet it comes from a file: every
// count, index and length is checked here, and a chunk that breaks the
// layout fails the import so that the map is bloated again.
//============================================================================
namespace IPath {

struct Reader {
    const u8 * cursor;
    const u8 * end;
};

// A portal half waiting for, or found by, its partner.
struct PortalRef {
    u32          key;       // map << 16 | portal id
    PathPortal * portal;
    THashLink    link;

    u32 GetValue () const { return key; }
};

struct ImportState {
    PathState *               path;
    u32                       trapCounter;
    u32                       nodeCounter;
    HASH_DECL(PortalRef, link) portalRefs;
    TArray<PortalRef *>       portalBlocks;     // one block of refs per map
};

} // namespace IPath

using IPath::ImportState;
using IPath::Reader;

static u32 GetU32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static u16 GetU16 (const u8 * p) {
    return (u16)(p[0] | (p[1] << 8));
}

static float GetF32 (const u8 * p) {
    float value;
    memcpy(&value, p, 4);
    return value;
}

static bool Fail (const char * what) {
    LogPrint(LOG_ERROR, "Path: invalid path chunk: %s", what);
    return false;
}

// Enters a section whose body must hold exactly `bytes` bytes; *body is its start.
static bool ReadSection (Reader * r, unsigned tag, u64 bytes, const u8 ** body) {
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &r->cursor, r->end, tag, &length)) {
        LogPrint(LOG_ERROR, "Path: invalid path chunk: section %u missing or short", tag);
        return false;
    }
    if ((u64)length != bytes) {
        LogPrint(LOG_ERROR, "Path: invalid path chunk: section %u holds %u bytes, expected %llu", tag, length,
                 (unsigned long long)bytes);
        return false;
    }
    *body = r->cursor;
    r->cursor += length;
    return true;
}

static u32 PortalKey (i32 map, i32 portalId) {
    return ((u32)(u16)map << 16) | (u32)(u16)portalId;
}

static bool ImportHeader (Reader * r) {
    if (r->end - r->cursor < (ptrdiff_t)PATH_HEADER_BYTES)
        return Fail("no header");
    const u8 * p = r->cursor;
    r->cursor += PATH_HEADER_BYTES;
    if (GetU32(p) != PATH_MAGIC || GetU32(p + 4) != PATH_VERSION)
        return Fail("wrong magic or version");
    // A quick save of the server's never belongs in a map file.
    if (GetU32(p + 8) == PATH_SEQUENCE_FAST_SAVE)
        return Fail("quick-save sequence");
    return true;
}

static bool ImportMap (ImportState * state, Reader * r, unsigned mapIndex) {
    PathStaticData & data    = *state->path->staticData;
    PathMap &        pathMap = data.map[mapIndex];
    const u8 *       p;

    // Header: the counts size one block, so they must first fit the bytes
    // that are left, at the stored size of each record.
    if (!ReadSection(r, PATH_TAG_MAP_HEADER, PATH_MAP_HEADER_BYTES, &p))
        return false;
    PathMapCounts counts;
    counts.startPointCount = GetU32(p);
    counts.vertexCount     = GetU32(p + 4);
    counts.trapezoidCount  = GetU32(p + 8);
    counts.xNodeCount      = GetU32(p + 12);
    counts.yNodeCount      = GetU32(p + 16);
    counts.sinkNodeCount   = GetU32(p + 20);
    counts.portalCount     = GetU32(p + 24);
    counts.portalListCount = GetU32(p + 28);
    const u64 stored = (u64)counts.startPointCount * PATH_STORED_POINT_BYTES +
                       (u64)counts.vertexCount * PATH_STORED_POINT_BYTES +
                       (u64)counts.trapezoidCount * PATH_STORED_TRAP_BYTES +
                       (u64)counts.xNodeCount * PATH_STORED_XNODE_BYTES +
                       (u64)counts.yNodeCount * PATH_STORED_YNODE_BYTES +
                       (u64)counts.sinkNodeCount * PATH_STORED_SINK_BYTES +
                       (u64)counts.portalListCount * PATH_STORED_LIST_BYTES +
                       (u64)counts.portalCount * PATH_STORED_PORTAL_BYTES;
    if (stored > (u64)(r->end - r->cursor))
        return Fail("map counts exceed the chunk");
    // Portal indices are 16 bits, 0xFFFF meaning none.
    if (counts.portalCount >= PATH_NO_PORTAL)
        return Fail("too many portals");
    if (!PathMapAllocate(&pathMap, counts))
        return Fail("map too large");

    // Start points: the length field counts 16 bytes a point, the data 8.
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &r->cursor, r->end, PATH_TAG_MAP_STARTS, &length) ||
        (u64)length != (u64)counts.startPointCount * PATH_MAP_STARTS_LENGTH_PER_POINT)
        return Fail("map start points");
    for (u32 i = 0; i < counts.startPointCount; ++i, r->cursor += PATH_STORED_POINT_BYTES)
        pathMap.startPoints[i] = { GetF32(r->cursor), GetF32(r->cursor + 4) };

    if (!ReadSection(r, PATH_TAG_VERTICES, (u64)counts.vertexCount * PATH_STORED_POINT_BYTES, &p))
        return false;
    for (u32 i = 0; i < counts.vertexCount; ++i, p += PATH_STORED_POINT_BYTES) {
        const Vec2 v = { GetF32(p), GetF32(p + 4) };
        if (!isfinite(v.x) || !isfinite(v.y))
            return Fail("vertex not finite");
        pathMap.vertices[i] = v;
    }

    if (!ReadSection(r, PATH_TAG_TRAPEZOIDS, (u64)counts.trapezoidCount * PATH_STORED_TRAP_BYTES, &p))
        return false;
    for (u32 i = 0; i < counts.trapezoidCount; ++i, p += PATH_STORED_TRAP_BYTES) {
        PathTrapezoid & t = pathMap.trapezoids[i];
        t.id              = state->trapCounter++;
        PathTrapezoid ** links[4] = { &t.above[0], &t.above[1], &t.below[0], &t.below[1] };
        for (unsigned k = 0; k < 4; ++k) {
            const i32 index = (i32)GetU32(p + 4 * k);
            if (index == PATH_NO_TRAPEZOID)
                *links[k] = nullptr;
            else if (index < 0 || (u32)index >= counts.trapezoidCount)
                return Fail("trapezoid neighbour out of range");
            else
                *links[k] = &pathMap.trapezoids[index];
        }
        t.portalLeft  = GetU16(p + 16);
        t.portalRight = GetU16(p + 18);
        if ((t.portalLeft != PATH_NO_PORTAL && t.portalLeft >= counts.portalCount) ||
            (t.portalRight != PATH_NO_PORTAL && t.portalRight >= counts.portalCount))
            return Fail("trapezoid portal out of range");
        t.topY         = GetF32(p + 20);
        t.bottomY      = GetF32(p + 24);
        t.topLeftX     = GetF32(p + 28);
        t.topRightX    = GetF32(p + 32);
        t.bottomLeftX  = GetF32(p + 36);
        t.bottomRightX = GetF32(p + 40);
        if (!isfinite(t.topY) || !isfinite(t.bottomY) || !isfinite(t.topLeftX) || !isfinite(t.topRightX) ||
            !isfinite(t.bottomLeftX) || !isfinite(t.bottomRightX))
            return Fail("trapezoid not finite");
        // Point location takes each level edge to run left to right and the
        // top to lie on or above the bottom.
        if (t.topLeftX > t.topRightX || t.bottomLeftX > t.bottomRightX || t.bottomY > t.topY)
            return Fail("trapezoid edges out of order");
    }

    if (!ReadSection(r, PATH_TAG_ROOT, 1, &p))
        return false;
    switch (*p) {
        case X_NODE:    pathMap.root = counts.xNodeCount ? pathMap.xNodes : nullptr; break;
        case Y_NODE:    pathMap.root = counts.yNodeCount ? pathMap.yNodes : nullptr; break;
        case SINK_NODE: pathMap.root = counts.sinkNodeCount ? pathMap.sinks : nullptr; break;
        default:        return Fail("root type");
    }

    if (!ReadSection(r, PATH_TAG_X_NODES, (u64)counts.xNodeCount * PATH_STORED_XNODE_BYTES, &p))
        return false;
    for (u32 i = 0; i < counts.xNodeCount; ++i, p += PATH_STORED_XNODE_BYTES) {
        PathXNode & n    = pathMap.xNodes[i];
        const u32 start = GetU32(p), end = GetU32(p + 4);
        if (start >= counts.vertexCount || end >= counts.vertexCount)
            return Fail("X node vertex out of range");
        n.type   = X_NODE;
        n.id     = ++state->nodeCounter;
        n.startX = pathMap.vertices[start].x;
        n.startY = pathMap.vertices[start].y;
        n.dirX   = pathMap.vertices[end].x - pathMap.vertices[start].x;
        n.dirY   = pathMap.vertices[end].y - pathMap.vertices[start].y;
        if (!PathNodeFromIndex(pathMap, GetU32(p + 8), &n.left) ||
            !PathNodeFromIndex(pathMap, GetU32(p + 12), &n.right))
            return Fail("X node child out of range");
    }

    if (!ReadSection(r, PATH_TAG_Y_NODES, (u64)counts.yNodeCount * PATH_STORED_YNODE_BYTES, &p))
        return false;
    for (u32 i = 0; i < counts.yNodeCount; ++i, p += PATH_STORED_YNODE_BYTES) {
        PathYNode & n     = pathMap.yNodes[i];
        const u32 vertex = GetU32(p);
        if (vertex >= counts.vertexCount)
            return Fail("Y node vertex out of range");
        n.type = Y_NODE;
        n.id   = ++state->nodeCounter;
        n.x    = pathMap.vertices[vertex].x;
        n.y    = pathMap.vertices[vertex].y;
        if (!PathNodeFromIndex(pathMap, GetU32(p + 4), &n.above) ||
            !PathNodeFromIndex(pathMap, GetU32(p + 8), &n.below))
            return Fail("Y node child out of range");
    }

    if (!ReadSection(r, PATH_TAG_SINKS, (u64)counts.sinkNodeCount * PATH_STORED_SINK_BYTES, &p))
        return false;
    for (u32 i = 0; i < counts.sinkNodeCount; ++i, p += PATH_STORED_SINK_BYTES) {
        const u32 index = GetU32(p);
        if (index >= counts.trapezoidCount)
            return Fail("sink trapezoid out of range");
        pathMap.sinks[i].type      = SINK_NODE;
        pathMap.sinks[i].id        = ++state->nodeCounter;
        pathMap.sinks[i].trapezoid = &pathMap.trapezoids[index];
    }

    if (!ReadSection(r, PATH_TAG_PORTAL_LIST, (u64)counts.portalListCount * PATH_STORED_LIST_BYTES, &p))
        return false;
    for (u32 i = 0; i < counts.portalListCount; ++i, p += PATH_STORED_LIST_BYTES) {
        const u32 index = GetU32(p);
        if (index >= counts.trapezoidCount)
            return Fail("portal list trapezoid out of range");
        pathMap.portalList[i] = &pathMap.trapezoids[index];
    }

    // Portals: each half goes into the pairing table under its own map and
    // id, then looks for the half of the same id in its target map.
    if (!ReadSection(r, PATH_TAG_PORTALS, (u64)counts.portalCount * PATH_STORED_PORTAL_BYTES, &p))
        return false;
    IPath::PortalRef * refs = counts.portalCount ? new IPath::PortalRef[counts.portalCount] : nullptr;
    if (refs)
        state->portalBlocks.Add(refs);
    for (u32 i = 0; i < counts.portalCount; ++i, p += PATH_STORED_PORTAL_BYTES) {
        const u32 trapCount = GetU16(p), first = GetU16(p + 2);
        const i16 target    = (i16)GetU16(p + 4), portalId = (i16)GetU16(p + 6);
        if ((u64)first + trapCount > counts.portalListCount)
            return Fail("portal trapezoids out of range");
        if (target < 0 || (u32)target >= data.map.Count())
            return Fail("portal target map out of range");
        PathPortal & portal    = pathMap.portals[i];
        portal.map            = (i16)mapIndex;
        portal.otherMap       = target;
        portal.flags          = p[8];
        portal.pair           = nullptr;
        portal.trapezoidCount = trapCount;
        portal.trapezoids     = pathMap.portalList + first;
        refs[i].key    = PortalKey((i32)mapIndex, portalId);
        refs[i].portal = &portal;
        state->portalRefs.HashAdd(&refs[i], HashDword(refs[i].key));
        IPath::PortalRef * other = state->portalRefs.HashFindDword(PortalKey(target, portalId));
        if (other && other != &refs[i]) {
            if (other->portal->pair)
                return Fail("portal half paired twice");
            other->portal->pair = &portal;
            portal.pair         = other->portal;
        }
    }

    // The vertices only served the nodes.
    pathMap.vertices.SetCountExact(0);
    return true;
}

static bool ImportMaps (ImportState * state, Reader * r) {
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &r->cursor, r->end, PATH_TAG_MAPS, &length) || length < 4)
        return Fail("maps section missing or short");
    Reader body = { r->cursor, r->cursor + length };
    r->cursor += length;
    const u32 count = GetU32(body.cursor);
    body.cursor += 4;
    // Each map takes ten section headers, a 32-byte header and a root byte.
    const u64 leastPerMap = 10 * MS_CHUNK_HEADER_BYTES + PATH_MAP_HEADER_BYTES + 1;
    if ((u64)count * leastPerMap > (u64)(body.end - body.cursor))
        return Fail("map count exceeds the chunk");
    PathStaticData & data = *state->path->staticData;
    data.map.SetCountExact(count);
    state->portalRefs.HashSetSlotCount(8);
    bool ok = true;
    for (u32 i = 0; ok && i < count; ++i)
        ok = ImportMap(state, &body, i);
    if (ok && body.cursor != body.end)
        ok = Fail("maps section longer than its maps");
    data.totalTrapezoidCount = state->trapCounter;
    return ok;
}

static bool ImportProps (PathState * path, Reader * r) {
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &r->cursor, r->end, PATH_TAG_PROPS, &length) || length < 2)
        return Fail("prop section missing or short");
    const u8 * p = r->cursor;
    r->cursor += length;
    const u32 propCount = GetU16(p);
    if ((u64)length != 2 + 2 * (u64)propCount)
        return Fail("prop section length");
    PathStaticData & data = *path->staticData;
    if (propCount > data.map.Count())
        return Fail("more prop entries than maps");
    if (!data.map.Count())
        return Fail("no path maps");
    data.map[0].propIndex = -1;
    data.map[0].propLayer = -1;
    if (propCount < 2)
        return true;
    data.propEntries    = new PathPropEntry[propCount - 1];
    data.propEntryCount = propCount - 1;
    i32 layer           = 0;
    for (u32 e = 1; e < propCount; ++e) {
        const u8 * entries = p + 2;
        const u32  prop    = GetU16(entries + 2 * e);
        layer              = (e == 1 || prop != GetU16(entries + 2 * (e - 1))) ? 0 : layer + 1;
        PathMap & pathMap  = data.map[e];
        pathMap.propIndex  = (i32)prop;
        pathMap.propLayer  = layer;
        PathPropEntry & entry = data.propEntries[e - 1];
        entry.key             = PATH_PROP_KEY(prop, layer);
        entry.mapIndex        = e;
        data.propTable.HashAdd(&entry, HashDword(entry.key));
    }
    return true;
}

static bool ImportObstacles (PathState * path, Reader * r) {
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &r->cursor, r->end, PATH_TAG_OBSTACLES, &length))
        return Fail("obstacle section missing or short");
    const u8 * p = r->cursor;
    r->cursor += length;
    if (!PathObstaclesRead(length, p, &path->staticData->obstacles))
        return Fail("obstacle grid");
    return true;
}

static bool ImportCheck (PathState * path, Reader * r) {
    const u8 * p;
    if (!ReadSection(r, PATH_TAG_CHECK, 5, &p))
        return false;
    path->staticData->mismatch = p[4] ? 1 : 0;
    return true;
}

static bool ImportEnd (Reader * r) {
    const u8 * p;
    return ReadSection(r, PATH_TAG_END, 0, &p);
}

static bool ImportStarts (Reader * r) {
    // The chunk's start points are the Stripped chunk's copy; the maps carry their own.
    if (r->cursor == r->end || *r->cursor != PATH_TAG_START_POINTS)
        return Fail("start points missing");
    return MsChunkSkip(MAP_STAGE_BLOAT, &r->cursor, r->end) || Fail("start points short");
}

enum EImportStep {
    IMPORT_HEADER,
    IMPORT_STARTS,
    IMPORT_MAPS,
    IMPORT_PROPS,
    IMPORT_OBSTACLES,
    IMPORT_CHECK,
    IMPORT_END,
    IMPORT_STEPS,
};

// Each step's share of the load's progress.
static const float s_importCost[IMPORT_STEPS] = { 0.0f, 0.0f, 0.9f, 0.1f, 0.0f, 0.0f, 0.0f };

static bool ImportStep (ImportState * state, Reader * r, unsigned step) {
    switch (step) {
        case IMPORT_HEADER:    return ImportHeader(r);
        case IMPORT_STARTS:    return ImportStarts(r);
        case IMPORT_MAPS:      return ImportMaps(state, r);
        case IMPORT_PROPS:     return ImportProps(state->path, r);
        case IMPORT_OBSTACLES: return ImportObstacles(state->path, r);
        case IMPORT_CHECK:     return ImportCheck(state->path, r);
        case IMPORT_END:       return ImportEnd(r);
    }
    return false;
}

PathState * PathCreateFromBloat (const u32 (&guid)[4], unsigned bytes, const void * data, MsProgress * progress) {
    ASSERT_TEXT(data || !bytes, "bloatData || !bloatDataLength");
    ImportState state;
    state.path        = PathStateCreate(guid);
    state.trapCounter = 0;
    state.nodeCounter = 0;
    Reader reader     = { (const u8 *)data, (const u8 *)data + bytes };
    static const u8 s_empty[1] = { 0 };
    if (!bytes)
        reader.cursor = reader.end = s_empty;

    bool ok = true;
    for (unsigned step = 0; ok && step < IMPORT_STEPS; ++step) {
        if (progress)
            MsProgressPush(progress, s_importCost[step]);
        ok = ImportStep(&state, &reader, step);
        if (progress)
            MsProgressPop(progress);
    }

    // The pairing table goes before its entries.
    state.portalRefs.HashClear();
    for (IPath::PortalRef * refs : state.portalBlocks)
        delete[] refs;
    if (!ok) {
        PathDestroy(state.path);
        return nullptr;
    }
    PathStateInit(state.path);
    return state.path;
}
