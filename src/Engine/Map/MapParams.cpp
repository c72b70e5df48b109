// MapParams: the map's frame: its rectangle, format level and GUID, from the parameters chunk or for a default map.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Model/Model.h"

#include <math.h>

static const u32      PARAMS_SIGNATURE = 0x5943EEEF;
static const u8       PARAMS_VERSION   = 2;
static const unsigned PARAMS_BYTES     = 41;

// The agents' map cells are signed bytes of 2048 units, which a rectangle
// reaching further than this overflows.
static const double PARAMS_MAX_COORD = 258048.0;

// A terrain chunk's edge in world units.
static const u32 CHUNK_DIMS = MAP_CHUNK_UNITS;

// The widest side any map's layers hold, in chunks: the zones' partition
// takes fewer than 256 cells of 1536 units (the props' cuts to 255), and a
// map without a Terrain chunk gets a flat terrain of at most 4096 cells of
// 96. A side of 128 chunks passes the first.
static const double PARAMS_MAX_CHUNKS = 127.0;

// The terrain and the visibility grid tile the rectangle with whole chunks,
// the agents' cells must reach its corners, and the layers must hold it.
static bool RectIsUsable (const MapParams & params) {
    const double coords[4] = { params.x0, params.y0, params.x1, params.y1 };
    for (double c : coords) {
        if (!isfinite(c) || c < -PARAMS_MAX_COORD || c > PARAMS_MAX_COORD)
            return false;
    }
    const double width  = coords[2] - coords[0];
    const double height = coords[3] - coords[1];
    if (width <= 0 || height <= 0)
        return false;
    if (width > PARAMS_MAX_CHUNKS * CHUNK_DIMS || height > PARAMS_MAX_CHUNKS * CHUNK_DIMS)
        return false;
    return fmod(width, CHUNK_DIMS) == 0 && fmod(height, CHUNK_DIMS) == 0;
}

void MapParamsInit (MapParams * params, const MapSize & size) {
    ASSERT(params);
    const Vec2    dims      = { size.width, size.height };
    const Coord2u chunkDims = { MathRoundPos(dims.x / CHUNK_DIMS), MathRoundPos(dims.y / CHUNK_DIMS) };
    ASSERT(chunkDims.x * CHUNK_DIMS == dims.x);
    ASSERT(chunkDims.y * CHUNK_DIMS == dims.y);
    params->x0    = -(float)(chunkDims.x / 2) * CHUNK_DIMS;
    params->y0    = -(float)(chunkDims.y / 2) * CHUNK_DIMS;
    params->x1    = (float)(chunkDims.x - chunkDims.x / 2) * CHUNK_DIMS;
    params->y1    = (float)(chunkDims.y - chunkDims.y / 2) * CHUNK_DIMS;
    params->flags = (3u << MAP_PARAMS_FORMAT_SHIFT) | MAP_PARAMS_FLAG_HIGH_FORMAT;
    MemZero(params->guid, sizeof(params->guid));
    ModelSetTextureQuality(1);
}

bool MapParamsImport (MapParams * params, const wchar_t * filename, unsigned bytes, const void * data) {
    ASSERT(params);
    ASSERT(filename[0]);
    if (!data || bytes == 16 || bytes < PARAMS_BYTES)
        return false;
    const u8 * p = (const u8 *)data;
    if (MapReadRaw<u32>(p) != PARAMS_SIGNATURE || p[4] != PARAMS_VERSION)
        return false;

    MapParams read;
    read.x0    = MapReadRaw<float>(p + 5);
    read.y0    = MapReadRaw<float>(p + 9);
    read.x1    = MapReadRaw<float>(p + 13);
    read.y1    = MapReadRaw<float>(p + 17);
    read.flags = MapReadRaw<u32>(p + 21);
    for (unsigned i = 0; i < 4; ++i)
        read.guid[i] = MapReadRaw<u32>(p + 25 + 4 * i);
    if (!RectIsUsable(read)) {
        LogPrint(LOG_ERROR, "Map parameters: unusable rectangle (%g, %g, %g, %g)", read.x0, read.y0, read.x1, read.y1);
        return false;
    }

    const u32 level = read.flags >> MAP_PARAMS_FORMAT_SHIFT;
    if (level == 0) {
        read.flags |= 1u << MAP_PARAMS_FORMAT_SHIFT;
        ModelSetTextureQuality(0);
    }
    else if (level > 2) {
        read.flags |= MAP_PARAMS_FLAG_HIGH_FORMAT;
    }
    const u32 key = (StrHashI(filename + 1) * 2) ^ StrHashI(filename);
    for (u32 & word : read.guid)
        word ^= key;
    *params = read;
    return true;
}
