// PathBloat: the path chunk turned from its Stripped form into the Bloated
// one: segments, start points and portals gathered from the terrain, the
// collision lines and the props, every path map built and written, the
// obstacle grid, and the checksum compared with the one the map carries.
#include "Engine/Map/Path/PathBuildInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Buffer.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"

#include <algorithm>
#include <math.h>

// Start points must lie strictly inside this on both axes.
#define PATH_START_LIMIT 131071.0f

static u32 GetU32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static float GetF32 (const u8 * p) {
    const u32 bits = GetU32(p);
    float     value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

//============================================================================
// One path map
//============================================================================
bool PathBuildMap (u16 mapIndex, const PathBuildSegment * segments, unsigned segmentCount, const PathPortalDefIn * defs,
                   unsigned defCount, const PathVec2d * startPoints, unsigned startCount, MsProgress * progress,
                   PathLinkTable * links, TArray<u8> * out) {
    CPathBuild * build = PathBuildCreate(mapIndex);
    build->links       = links;
    bool ok            = PathBuildTrapezoids(build, segments, segmentCount, startPoints, startCount, progress);
    MsProgressPush(progress, 0.1f);
    if (ok) {
        PathBuildPortalLists(build, defs, defCount);
        ok = !build->failed && PathBuildWrite(build, out);
    }
    MsProgressPop(progress);
    PathBuildDestroy(build);
    return ok;
}

//============================================================================
// Assembly
//============================================================================
namespace {

struct Assembly {
    TArray<PathBuildSegment> segments;
    TArray<PathPortalDefIn>  defs;
    TArray<PathVec2d>        starts;
    TArray<u16>              startMaps;
    TArray<u16>              pathableProps;
};

} // namespace

// The props' outline points are path points of their own maps: the global
// collision id is the path map, the second id the map behind a portal.
static void AppendPropPoints (const PrProps * props, TArray<PathPoint> * points, TArray<Vec2> * portalPoints) {
    if (!props)
        return;
    TArray<PrCollisionPoint> collision;
    TArray<PrPortalPoint>    portals;
    PrGetPathPoints(props, &collision, &portals);
    for (const PrCollisionPoint & c : collision)
        points->Add(PathPoint{ c.x, c.y, c.z, c.id, c.flags, (i16)c.portal, (i16)c.secondId });
    for (const PrPortalPoint & p : portals)
        portalPoints->Add(Vec2{ p.x, p.y });
}

// The owning prop of each path map; the ground's entry alone without props.
static void PathablePropsOf (const PrProps * props, TArray<u16> * out) {
    u32         count  = 0;
    const u16 * owners = props ? PrGetPathableProps(props, &count) : nullptr;
    if (!count)
        out->Add(0);
    else
        out->Append(owners, count);
}

double PathQuantiseStart (float value) {
    const long rounded = lroundf(value);
    return (double)((i16)(rounded / 4) * 4);
}

// Segments, definitions and start points of the path points, in their order.
static void TurnPoints (const TArray<PathPoint> & points, Assembly * a) {
    u32      map      = 0xFFFFFFFFu;
    unsigned firstDef = 0;
    for (unsigned i = 0; i < points.Count(); ++i) {
        const PathPoint & p = points[i];
        if (p.map != map) {
            map      = p.map;
            firstDef = a->defs.Count();
        }
        if (p.flags & PATH_POINT_START) {
            a->starts.Add({ p.x, p.y });
            a->startMaps.Add((u16)p.map);
            continue;
        }
        if ((p.flags & PATH_POINT_END_LINE) || i + 1 >= points.Count())
            continue;
        const PathPoint & q         = points[i + 1];
        const bool        nextFirst = q.y > p.y || (q.y == p.y && q.x > p.x);
        const PathPoint & start     = nextFirst ? q : p;
        const PathPoint & end       = nextFirst ? p : q;
        PathBuildSegment  s         = {};
        s.start                     = { start.x, start.y };
        s.end                       = { end.x, end.y };
        s.vector                    = { s.end.x - s.start.x, s.end.y - s.start.y };
        s.map                       = (u16)p.map;
        s.def                       = PATH_SEGMENT_NO_DEF;
        if (s.vector.x == 0 && s.vector.y == 0) {
            LogPrintW(LOG_DEBUG, L"Degenerate pathing segment at (%g, %g)", s.start.x, s.start.y);
            continue;
        }
        if (p.flags & PATH_POINT_PORTAL) {
            s.def               = (u16)(a->defs.Count() - firstDef);
            PathPortalDefIn def = {};
            def.map             = (i16)p.map;
            def.targetMap       = p.targetMap;
            def.portalId        = p.portalId;
            if (p.flags & PATH_POINT_ONEWAY_A)
                def.sideFlags |= nextFirst ? 2 : 1;
            if (p.flags & PATH_POINT_ONEWAY_B)
                def.sideFlags |= nextFirst ? 1 : 2;
            a->defs.Add(def);
        }
        a->segments.Add(s);
    }
}

static bool PathDataAssemble (unsigned formatLevel, const MapParams & params, u32 flags, const Vec2 * tagStarts,
                              unsigned tagStartCount, TrnTerrain * terrain, PrProps * props, MapCollision * collision,
                              Assembly * a) {
    // Checked before anything is built: the path maps' start points are 16-bit.
    for (unsigned i = 0; i < tagStartCount; ++i) {
        const Vec2 & s = tagStarts[i];
        if (!(s.x < PATH_START_LIMIT && s.x > -PATH_START_LIMIT && s.y < PATH_START_LIMIT && s.y > -PATH_START_LIMIT)) {
            LogPrint(LOG_ERROR, "Path: start point (%g, %g) lies outside the path maps", s.x, s.y);
            return false;
        }
        a->starts.Add({ PathQuantiseStart(s.x), PathQuantiseStart(s.y) });
        a->startMaps.Add(0);
    }

    TArray<float>     heights;
    const Coord2u     dims = terrain ? TrnMapCopyHeights(terrain, &heights) : Coord2u{ 0, 0 };
    TArray<PathPoint> points;
    TArray<Vec2>      portalPoints;
    if (collision)
        MapCollisionAppendSegments(collision, &points, &portalPoints);
    AppendPropPoints(props, &points, &portalPoints);

    if (dims.x && dims.y) {
        const Vec2 origin = { params.x0, params.y1 };
        if (!PathFlood(formatLevel, dims, heights.Data(), origin, (flags & 1) != 0, tagStarts, tagStartCount,
                       portalPoints.Data(), portalPoints.Count(), &a->segments))
            return false;
    }
    if (!a->segments.Count() && !points.Count()) {
        LogPrint(LOG_ERROR, "Path: the map has no segments to build");
        return false;
    }

    TurnPoints(points, a);
    PathablePropsOf(props, &a->pathableProps);
    return true;
}

//============================================================================
// The per-map driver
//============================================================================
static bool PathDataBuildMaps (const Assembly & a, MsProgress * progress, TArray<u8> * out) {
    const unsigned countAt = out->Count();
    PathPutU32(out, 0);
    PathLinkTable links;

    // The lists run map by map; each keeps its own order within a map.
    TArray<unsigned> startOrder;
    for (unsigned i = 0; i < a.starts.Count(); ++i)
        startOrder.Add(i);
    std::stable_sort(startOrder.begin(), startOrder.end(),
                     [&a] (unsigned x, unsigned y) { return a.startMaps[x] < a.startMaps[y]; });
    TArray<PathBuildSegment> segments(a.segments);
    std::stable_sort(segments.begin(), segments.end(),
                     [] (const PathBuildSegment & x, const PathBuildSegment & y) { return x.map < y.map; });

    unsigned maps = 0, segmentAt = 0, defAt = 0, startAt = 0;
    for (u32 mapIndex = 0; segmentAt < segments.Count(); ++mapIndex) {
        if (segments[segmentAt].map != mapIndex || mapIndex > 0x7FFF) {
            LogPrint(LOG_ERROR, "Path: path map %u follows map %u", segments[segmentAt].map, mapIndex - 1);
            return false;
        }
        unsigned segmentEnd = segmentAt;
        while (segmentEnd < segments.Count() && segments[segmentEnd].map == mapIndex)
            ++segmentEnd;
        unsigned defEnd = defAt;
        while (defEnd < a.defs.Count() && (u32)a.defs[defEnd].map == mapIndex)
            ++defEnd;
        TArray<PathVec2d> starts;
        while (startAt < startOrder.Count() && a.startMaps[startOrder[startAt]] == mapIndex)
            starts.Add(a.starts[startOrder[startAt++]]);

        MsProgressPush(progress, mapIndex ? 0.0f : 1.0f);
        const bool built = PathBuildMap((u16)mapIndex, segments.Data() + segmentAt, segmentEnd - segmentAt,
                                        a.defs.Data() + defAt, defEnd - defAt, starts.Data(), starts.Count(), progress,
                                        &links, out);
        MsProgressPop(progress);
        if (!built) {
            LogPrint(LOG_ERROR, "Failed to build path map for map index %d", (int)mapIndex);
            return false;
        }
        ++maps;
        segmentAt = segmentEnd;
        defAt     = defEnd;
    }
    for (unsigned i = 0; i < 4; ++i)
        (*out)[countAt + i] = (u8)(maps >> (8 * i));
    if (maps < a.pathableProps.Count()) {
        LogPrint(LOG_ERROR,
                 "This map has %u pathable props but only %u pathing maps were built. This can happen when there are "
                 "props that have nothing but degenerate pathing segments. Check for props that have been placed in "
                 "ways that would invalidate their pathing.  For example a horizontal walkable plane that has been "
                 "rotated making it vertical would cause this error.Check MapEdit.log for the locations of the "
                 "degenerate pathing data.",
                 a.pathableProps.Count(), maps);
        return false;
    }
    return true;
}

//============================================================================
// The bloat
//============================================================================
bool PathDataBloat (unsigned formatLevel, const MapParams & params, u32 flags, unsigned bytes, const void * data,
                    TrnTerrain * terrain, PrProps * props, CZones * zones, MapCollision * collision,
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
    TArray<Vec2> startPoints;
    for (u32 i = 0; i < startCount; ++i)
        startPoints.Add({ GetF32(starts + 8 * i), GetF32(starts + 8 * i + 4) });

    PathPutU32(out, PATH_MAGIC);
    PathPutU32(out, PATH_VERSION);
    PathPutU32(out, sequence);
    unsigned at = PathOpenSection(PATH_TAG_START_POINTS, out);
    PathPutU16(out, startCount);
    out->Append(starts, startCount * 8);
    PathCloseSection(at, out);

    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Assembly assembly;
    MsProgressPush(&progress, 0.2f);
    const bool assembled = PathDataAssemble(formatLevel, params, flags, startPoints.Data(), startCount, terrain, props,
                                            collision, &assembly);
    MsProgressPop(&progress);
    if (!assembled)
        return false;

    u32 checksum = 0;
    at           = PathOpenSection(PATH_TAG_MAPS, out);
    const unsigned body = out->Count();
    MsProgressPush(&progress, 0.8f);
    const bool built = PathDataBuildMaps(assembly, &progress, out);
    MsProgressPop(&progress);
    if (!built)
        return false;
    checksum ^= CrcUpdate(0, out->Data() + body, out->Count() - body);
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_PROPS, out);
    PathPutU16(out, assembly.pathableProps.Count());
    for (u16 prop : assembly.pathableProps)
        PathPutU16(out, prop);
    PathCloseSection(at, out);

    TArray<ZnPlacement> placements;
    if (zones)
        ZnBuildPlacements(zones, 2, &placements);
    const float      rect[4] = { params.x0, params.y0, params.x1, params.y1 };
    PathObstacleGrid grid;
    if (!PathObstaclesBuild(rect, placements.Data(), placements.Count(), &grid))
        return false;
    at = PathOpenSection(PATH_TAG_OBSTACLES, out);
    const unsigned gridBody = out->Count();
    PathObstaclesWrite(grid, out);
    checksum ^= CrcUpdate(0, out->Data() + gridBody, out->Count() - gridBody);
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_CHECK, out);
    const u32 expected = GetU32(check + 1);
    PathPutU32(out, expected);
    PathPutU8(out, expected != checksum ? 1 : 0);
    PathCloseSection(at, out);
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_END, 0, nullptr, out);
    return true;
}
