// ShrData: the shore layer's life: creation over the map, the Shore chunk's import and the release of chains and cells.
#include "Engine/Map/Shore/ShoreInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Map.h"

#include <math.h>

static const u32      SHORE_SIGNATURE    = 0x53484F52;
static const u32      SHORE_VERSION      = 3;
static const unsigned SHORE_TAG_END      = 255;
static const unsigned CHAIN_HEAD_BYTES   = 20;
static const unsigned CHAIN_POINT_BYTES  = 8;
static const unsigned CHAIN_NAME_BYTES   = 4;
// Beyond this a number is no place or height on any map.
static const float    SHORE_COORD_LIMIT  = 1e7f;

template <typename T>
static T ReadRaw (const u8 * p) {
    T value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

static bool IsPlace (float v) {
    return v >= -SHORE_COORD_LIMIT && v <= SHORE_COORD_LIMIT;
}

ShrShore * ShrCreate (const MapParams & params) {
    ShrShore * shore = new ShrShore;
    shore->rect[0]   = params.x0;
    shore->rect[1]   = params.y0;
    shore->rect[2]   = params.x1;
    shore->rect[3]   = params.y1;
    // Outside the map: the first update always moves.
    shore->camera        = Vec3{ 2 * params.x0 - params.x1, 2 * params.y1 - params.y0, 0 };
    shore->cellBounds[2] = (i32)lroundf((params.x1 - params.x0) / SHR_CELL_UNITS);
    shore->cellBounds[3] = (i32)lroundf((params.y1 - params.y0) / SHR_CELL_UNITS);
    return shore;
}

void ShrReleaseCell (ShrCell * cell) {
    if (cell->front)
        GrModelClose(cell->front);
    if (cell->back)
        GrModelClose(cell->back);
    cell->front = nullptr;
    cell->back  = nullptr;
    cell->periods.Free();
}

ShrCell * ShrGetCell (ShrShore * shore, i32 cellX, i32 cellY) {
    const Coord2u offset = { (u32)(cellX - shore->origin[0]), (u32)(cellY - shore->origin[1]) };
    ASSERT_TEXT(offset.x < shore->m_gridDims.x, "offset.x < m_gridDims.x");
    ASSERT_TEXT(offset.y < shore->m_gridDims.y, "offset.y < m_gridDims.y");
    ShrCell * ptr = shore->m_grid + offset.x + shore->m_gridDims.x * offset.y;
    ASSERT_TEXT(ptr >= shore->m_grid, "m_ptr >= m_map->m_grid.Ptr()");
    ASSERT_TEXT(ptr < shore->m_grid + SHR_GRID_DIMS * SHR_GRID_DIMS, "m_ptr < m_map->m_grid.Term()");
    return ptr;
}

static void FreeChain (ShrChain * chain) {
    MemFree(chain->m_texture);
    delete chain;
}

void ShrDestroy (ShrShore * shore) {
    if (!shore)
        return;
    for (ShrCell & cell : shore->m_grid)
        ShrReleaseCell(&cell);
    for (ShrChain * chain : shore->chains)
        FreeChain(chain);
    shore->chains.Free();
    delete shore;
}

//============================================================================
// Import
//============================================================================
// One chain record; false when it is cut short or bad.
static ShrChain * ReadChain (const u8 ** cursor, const u8 * end, const TArray<const wchar_t *> & names,
                             unsigned index) {
    const u8 * p = *cursor;
    if (end - p < (ptrdiff_t)CHAIN_HEAD_BYTES) {
        LogPrint(LOG_ERROR, "Shore: chain %u is cut short", index);
        return nullptr;
    }
    const u32   flags     = ReadRaw<u32>(p);
    const float height    = ReadRaw<float>(p + 4);
    const float opacity   = ReadRaw<float>(p + 8);
    const float frequency = ReadRaw<float>(p + 12);
    const u32   count     = ReadRaw<u32>(p + 16);
    p += CHAIN_HEAD_BYTES;
    if ((u64)count * CHAIN_POINT_BYTES + CHAIN_NAME_BYTES > (u64)(end - p)) {
        LogPrint(LOG_ERROR, "Shore: chain %u of %u points is cut short", index, count);
        return nullptr;
    }
    if (!(opacity >= 0.0f && opacity <= 1.0f)) {
        LogPrint(LOG_ERROR, "Shore: chain %u has opacity %f outside 0..1", index, (double)opacity);
        return nullptr;
    }
    // A strip needs a segment: a chain of fewer points is damaged data.
    if (count < 2) {
        LogPrint(LOG_ERROR, "Shore: chain %u has %u points", index, count);
        return nullptr;
    }
    if (!IsPlace(height) || !isfinite(frequency)) {
        LogPrint(LOG_ERROR, "Shore: chain %u has a height or frequency that is no number", index);
        return nullptr;
    }
    ShrChain * chain  = new ShrChain;
    chain->frequency  = frequency;
    chain->height     = height;
    chain->loop       = flags & 1;
    chain->opacity    = opacity;
    chain->bounds[0]  = chain->bounds[1] = INFINITY;
    chain->bounds[2]  = chain->bounds[3] = -INFINITY;
    chain->points.SetCountExact(count);
    for (u32 i = 0; i < count; ++i, p += CHAIN_POINT_BYTES) {
        const Vec2 v = { ReadRaw<float>(p), ReadRaw<float>(p + 4) };
        if (!IsPlace(v.x) || !IsPlace(v.y)) {
            LogPrint(LOG_ERROR, "Shore: chain %u has a point outside the world", index);
            FreeChain(chain);
            return nullptr;
        }
        chain->points[i]  = v;
        chain->bounds[0]  = v.x < chain->bounds[0] ? v.x : chain->bounds[0];
        chain->bounds[1]  = v.y < chain->bounds[1] ? v.y : chain->bounds[1];
        chain->bounds[2]  = v.x > chain->bounds[2] ? v.x : chain->bounds[2];
        chain->bounds[3]  = v.y > chain->bounds[3] ? v.y : chain->bounds[3];
    }
    const u32 name = ReadRaw<u32>(p);
    p += CHAIN_NAME_BYTES;
    if (name >= names.Count()) {
        LogPrint(LOG_ERROR, "Shore: chain %u names texture %u of %u", index, name, names.Count());
        FreeChain(chain);
        return nullptr;
    }
    chain->m_texture = StrDup(names[name]);
    *cursor          = p;
    return chain;
}

ShrShore * ShrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps) {
    ASSERT_TEXT(!bytes || data, "!bloatDataLength || bloatData");
    TArray<const wchar_t *> names;
    for (const wchar_t * name = deps; name && *name; name += StrLen(name) + 1)
        names.Add(name);

    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    if (bytes < 12 || ReadRaw<u32>(p) != SHORE_SIGNATURE || ReadRaw<u32>(p + 4) != SHORE_VERSION) {
        LogPrint(LOG_ERROR, "Shore: bad header");
        return nullptr;
    }
    const u32 count = ReadRaw<u32>(p + 8);
    p += 12;
    if ((u64)count * (CHAIN_HEAD_BYTES + 2 * CHAIN_POINT_BYTES + CHAIN_NAME_BYTES) > (u64)(end - p)) {
        LogPrint(LOG_ERROR, "Shore: %u chains cannot fit in %u bytes", count, (unsigned)(end - p));
        return nullptr;
    }
    ShrShore * shore = ShrCreate(params);
    for (u32 i = 0; i < count; ++i) {
        ShrChain * chain = ReadChain(&p, end, names, i);
        if (!chain) {
            ShrDestroy(shore);
            return nullptr;
        }
        ASSERT(chain->GetPointCount());
        shore->chains.Add(chain);
    }
    unsigned length = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &p, end, SHORE_TAG_END, &length)) {
        LogPrint(LOG_ERROR, "Shore: no end section");
        ShrDestroy(shore);
        return nullptr;
    }
    return shore;
}
