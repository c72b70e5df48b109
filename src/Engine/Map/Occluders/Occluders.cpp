// Occluders: the occluder set's life, its additions and the import of its chunk.
#include "Engine/Map/Occluders/OccludersInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Map.h"

// A little-endian value of the chunk's unaligned bytes; the reader has
// checked that they are there.
template <typename T>
static T ReadRaw (const u8 * p) {
    T value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

static const u32      OCCLUDERS_SIGNATURE    = 0x46554342;  // "BCUF"
static const u32      OCCLUDERS_VERSION      = 1;
static const unsigned OCCLUDERS_HEADER_BYTES = 8;
static const unsigned OCCLUDERS_TAG_LIST     = 0;
static const unsigned OCCLUDERS_TAG_END      = 255;
static const unsigned OCCLUDER_HEAD_BYTES    = 5;
static const unsigned OCCLUDER_POINT_BYTES   = 12;
// Beyond this a point is no place on any map, and its squared distances
// would overflow the tree's arithmetic.
static const float    OCCLUDER_COORD_LIMIT   = 1e7f;

static bool IsPlace (float v) {
    return v >= -OCCLUDER_COORD_LIMIT && v <= OCCLUDER_COORD_LIMIT;
}

OccluderSet * OccludersCreate () {
    return new OccluderSet;
}

void OccludersDestroy (OccluderSet * occluders) {
    if (!occluders)
        return;
    for (Occluder * occluder : occluders->occluders) {
        if (occluder->debugModel)
            GrModelClose(occluder->debugModel);
        delete occluder;
    }
    occluders->occluders.Free();
    OccludersFreeTree(occluders);
    delete occluders;
}

unsigned OccludersAdd (OccluderSet * occluders, const Vec3 * points, unsigned pointCount, u32 id) {
    ASSERT(occluders);
    ASSERT(points && pointCount);
    Occluder * occluder = new Occluder;
    occluder->id        = id;
    occluder->points.Append(points, pointCount);
    Vec3 sum = { 0, 0, 0 };
    for (unsigned i = 0; i < pointCount; ++i) {
        sum.x += points[i].x;
        sum.y += points[i].y;
        sum.z += points[i].z;
    }
    const float scale  = 1.0f / (float)pointCount;
    occluder->centre   = Vec3 { sum.x * scale, sum.y * scale, sum.z * scale };
    occluders->dirty   = 1;
    return occluders->occluders.Add(occluder);
}

void OccludersCollectDebug (const OccluderSet * occluders, TArray<HGrModel> * models) {
    ASSERT(occluders && models);
    if (!occluders->debug)
        return;
    for (const Occluder * occluder : occluders->occluders)
        if (occluder->debugModel)
            models->Add(occluder->debugModel);
}

// The list section: a count, then the entries. False when the bytes run out.
static bool ReadList (OccluderSet * occluders, const u8 ** cursor, const u8 * end) {
    const u8 * p = *cursor;
    if (end - p < 2)
        return false;
    const u32 count = ReadRaw<u16>(p);
    p += 2;
    if ((u64)count * OCCLUDER_HEAD_BYTES > (u64)(end - p)) {
        LogPrint(LOG_ERROR, "Occluders: %u occluders cannot fit in %u bytes", count, (unsigned)(end - p));
        return false;
    }
    occluders->occluders.SetAllocCount(occluders->occluders.Count() + count, occluders->occluders.Count());
    Vec3 points[OCCLUDER_POINTS];
    for (u32 i = 0; i < count; ++i) {
        if (end - p < (ptrdiff_t)OCCLUDER_HEAD_BYTES)
            return false;
        const u32 pointCount = p[0];
        const u32 id         = ReadRaw<u32>(p + 1);
        p += OCCLUDER_HEAD_BYTES;
        if ((u64)pointCount * OCCLUDER_POINT_BYTES > (u64)(end - p)) {
            LogPrint(LOG_ERROR, "Occluders: occluder %u is cut short", id);
            return false;
        }
        // The culling takes the points four at a time: an occluder of any
        // other count would shift every later occluder's corners.
        if (pointCount != OCCLUDER_POINTS) {
            LogPrint(LOG_ERROR, "Occluders: occluder %u has %u points, not %u; skipped", id, pointCount,
                     OCCLUDER_POINTS);
            p += pointCount * OCCLUDER_POINT_BYTES;
            continue;
        }
        bool placed = true;
        for (u32 n = 0; n < OCCLUDER_POINTS; ++n, p += OCCLUDER_POINT_BYTES) {
            points[n] = Vec3 { ReadRaw<float>(p), ReadRaw<float>(p + 4), ReadRaw<float>(p + 8) };
            placed    = placed && IsPlace(points[n].x) && IsPlace(points[n].y) && IsPlace(points[n].z);
        }
        // A NaN centre would sit in the tree where no query reaches what lies below it.
        if (!placed) {
            LogPrint(LOG_ERROR, "Occluders: occluder %u has a point outside the world; skipped", id);
            continue;
        }
        OccludersAdd(occluders, points, OCCLUDER_POINTS, id);
    }
    *cursor = p;
    return true;
}

OccluderSet * OccludersCreateFromData (unsigned bytes, const void * data, const wchar_t * deps) {
    (void)deps;
    // A chunk present with its dependencies alone holds no occluders.
    if (!data)
        return OccludersCreate();
    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    if (end - p < (ptrdiff_t)OCCLUDERS_HEADER_BYTES || ReadRaw<u32>(p) != OCCLUDERS_SIGNATURE ||
        ReadRaw<u32>(p + 4) != OCCLUDERS_VERSION) {
        LogPrint(LOG_ERROR, "Occluders: the chunk's header is not that of occluders version %u", OCCLUDERS_VERSION);
        return nullptr;
    }
    p += OCCLUDERS_HEADER_BYTES;

    OccluderSet * occluders = OccludersCreate();
    if (MsChunkRead(MAP_STAGE_STRIP, &p, end, OCCLUDERS_TAG_LIST, nullptr) && ReadList(occluders, &p, end) &&
        MsChunkRead(MAP_STAGE_STRIP, &p, end, OCCLUDERS_TAG_END, nullptr))
        return occluders;
    LogPrint(LOG_ERROR, "Occluders: the chunk is damaged");
    OccludersDestroy(occluders);
    return nullptr;
}
