// MapCollision: the map's collision polylines, parsed from their chunk for the path build, and their path points.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

static const u32      COLLISION_SIGNATURE    = 0xFA9A8550;
static const u8       COLLISION_VERSION      = 0;
static const unsigned COLLISION_HEADER_BYTES = 9;
static const unsigned COLLISION_POINT_BYTES  = 9;

// Point flags of the chunk.
static const u32 COLLISION_PORTAL_A = 0x1;
static const u32 COLLISION_PORTAL_B = 0x2;

static const u32 PORTAL_FIRST_ID = 0x8000;

MapCollision * MapCollisionCreate () {
    return new MapCollision;
}

void MapCollisionFree (MapCollision * collision) {
    ASSERT(collision);
    delete collision;
}

MapCollision * MapCollisionImport (unsigned bytes, const void * data) {
    if (!data || bytes < COLLISION_HEADER_BYTES)
        return nullptr;
    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    if (MapReadRaw<u32>(p) != COLLISION_SIGNATURE || p[4] != COLLISION_VERSION)
        return nullptr;
    u32 lineCount;
    lineCount = (u32)p[5] | (u32)p[6] << 8;
    p += COLLISION_HEADER_BYTES;

    MapCollision * collision = new MapCollision;
    for (u32 line = 0; line < lineCount; ++line) {
        if (p == end)
            break;
        const u32 count = *p++;
        if ((u64)count * COLLISION_POINT_BYTES > (u64)(end - p))
            break;
        MapCollisionLine record = { line, count, collision->points.Count(), 1 };
        collision->lines.Add(record);
        for (u32 i = 0; i < count; ++i, p += COLLISION_POINT_BYTES) {
            MapCollisionPoint point;
            point.x     = (float)(i32)MapReadRaw<u32>(p);
            point.y     = (float)(i32)MapReadRaw<u32>(p + 4);
            point.flags = p[8];
            collision->points.Add(point);
        }
    }
    if (collision->lines.Count() == lineCount)
        return collision;
    MapCollisionFree(collision);
    return nullptr;
}

void MapCollisionAppendSegments (const MapCollision * collision, TArray<PathPoint> * points,
                                 TArray<Vec2> * portalPoints) {
    ASSERT(collision);
    ASSERT(points);
    ASSERT(portalPoints);
    u32 portalId = PORTAL_FIRST_ID;
    for (const MapCollisionLine & line : collision->lines) {
        bool portalOpen = false;
        for (u32 i = 0; i < line.pointCount; ++i) {
            const MapCollisionPoint & vertex = collision->points[line.firstPoint + i];
            PathPoint                 point  = {};
            point.x                          = vertex.x;
            point.y                          = vertex.y;
            if (portalOpen)
                portalPoints->Add(Vec2 { vertex.x, vertex.y });
            portalOpen = false;
            if (vertex.flags & (COLLISION_PORTAL_A | COLLISION_PORTAL_B)) {
                if (vertex.flags & COLLISION_PORTAL_A)
                    point.flags |= PATH_POINT_PORTAL | PATH_POINT_ONEWAY_A;
                if (vertex.flags & COLLISION_PORTAL_B)
                    point.flags |= PATH_POINT_PORTAL | PATH_POINT_ONEWAY_B;
                point.portalId = (i16)portalId++;
                // A portal edge needs the next vertex of its own line: a
                // last vertex would leave half an edge among the pairs.
                if (i + 1 < line.pointCount) {
                    portalPoints->Add(Vec2 { vertex.x, vertex.y });
                    portalOpen = true;
                }
            }
            points->Add(point);
        }
        if (line.pointCount)
            (*points)[points->Count() - 1].flags |= PATH_POINT_END_LINE;
    }
}
