// TrnDataImport: reads a Bloated terrain payload, section by section, into a new terrain record.
#include "Engine/Map/Terrain/TrnMap.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnCodec.h"

#include <math.h>
#include <string.h>

struct ImportContext {
    u32          type;
    TrnRect      mapRect;
    u32          flags;
    TrnTerrain * terrain;
    const u8 *   cursor;
    const u8 *   end;
};

static u32 ReadU32 (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// The next section must carry the tag and exactly `expected` bytes.
static bool ReadFrame (ImportContext * ctx, unsigned tag, u64 expected) {
    unsigned bytes = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &ctx->cursor, ctx->end, tag, &bytes))
        return false;
    return bytes == expected;
}

static bool StepSignature (ImportContext * ctx) {
    if (ctx->end - ctx->cursor < 8)
        return false;
    const bool ok = ReadU32(ctx->cursor) == TRN_DATA_SIGNATURE && ReadU32(ctx->cursor + 4) == TRN_DATA_VERSION;
    ctx->cursor += 8;
    return ok;
}

static bool StepHeader (ImportContext * ctx) {
    if (!ReadFrame(ctx, TRN_TAG_HEADER, sizeof(TrnBloatHeader)))
        return false;
    TrnBloatHeader header;
    memcpy(&header, ctx->cursor, sizeof(header));
    ctx->cursor += sizeof(header);
    if (!header.dimsX || !header.dimsY || header.dimsX % CHUNK_SIZE || header.dimsY % CHUNK_SIZE ||
        (u64)header.dimsX * header.dimsY > TRN_MAX_CELLS) {
        LogPrint(LOG_ERROR, "Terrain: bad dimensions %u x %u", header.dimsX, header.dimsY);
        return false;
    }
    // Every float of the header reaches arithmetic that assumes a number.
    if (!(header.buildRadius >= 0.0f) || !isfinite(header.buildRadius) || !(header.lightAngle >= 0.0f) ||
        !(header.lightAngle <= TRN_MAX_LIGHT_ANGLE) || !isfinite(header.ambient) || !isfinite(header.diffuse)) {
        LogPrint(LOG_ERROR, "Terrain: bad light or build radius in the header");
        return false;
    }
    // The grids are made for dims before their sections are read: a payload
    // too short to hold its heights, tile indices, variation bits and
    // intensity never has them made.
    const u64 cells = (u64)header.dimsX * header.dimsY;
    if ((u64)(ctx->end - ctx->cursor) < cells * 4 + cells + cells / 4 + cells) {
        LogPrint(LOG_ERROR, "Terrain: %u x %u cells do not fit the payload", header.dimsX, header.dimsY);
        return false;
    }
    ctx->terrain = TrnRecordCreate(ctx->mapRect, ctx->flags, Coord2u{ header.dimsX, header.dimsY });
    TrnTerrain *  terrain = ctx->terrain;
    TrnTexState * tex     = &terrain->texturing;
    TrnSetBuildRadius(terrain, header.buildRadius);
    TrnTexSetAmbient(tex, terrain, MathMaxFloat(header.ambient, TRN_MIN_INTENSITY));
    TrnTexSetLightAngle(tex, terrain, header.lightAngle);
    TrnTexSetShadowColor(tex, terrain, header.shadowColor);
    TrnTexSetDiffuse(tex, terrain, MathMaxFloat(header.diffuse, TRN_MIN_INTENSITY));
    return true;
}

static bool StepHeights (ImportContext * ctx) {
    TrnMapMgr * mgr = &ctx->terrain->mapMgr;
    if (!ReadFrame(ctx, TRN_TAG_HEIGHTS, (u64)mgr->dims.x * mgr->dims.y * sizeof(float)))
        return false;
    // A height that is no number would travel into every range, error and
    // rounding of the level of detail, and one past what the Stripped codec
    // makes overflows the normals of the queries. One test per height takes
    // both: NaN fails every comparison.
    const u8 *     heights = ctx->cursor;
    const unsigned count   = mgr->dims.x * mgr->dims.y;
    for (unsigned line = 0; line < count; line += CHUNK_SIZE) {
        float values[CHUNK_SIZE];
        memcpy(values, heights + (size_t)line * sizeof(float), sizeof(values));
        bool bad = false;
        for (unsigned i = 0; i < CHUNK_SIZE; ++i)
            bad |= !(fabsf(values[i]) <= TRN_HEIGHT_MAX_ABS);
        if (!bad)
            continue;
        for (unsigned i = 0; i < CHUNK_SIZE; ++i)
            if (!(fabsf(values[i]) <= TRN_HEIGHT_MAX_ABS)) {
                LogPrint(LOG_ERROR, "Terrain: height %u (%g) is out of range", line + i, (double)values[i]);
                return false;
            }
    }
    if (!TrnMapImportFloats(mgr, &mgr->heights, &ctx->cursor, ctx->end))
        return false;
    TrnMapComputeRanges(mgr, Rect2u{ 0, 0, mgr->dims.x / CHUNK_SIZE, mgr->dims.y / CHUNK_SIZE });
    return true;
}

static bool StepTileIndices (ImportContext * ctx) {
    TrnMapMgr * mgr = &ctx->terrain->mapMgr;
    if (!ReadFrame(ctx, TRN_TAG_TILE_INDICES, (u64)mgr->dims.x * mgr->dims.y))
        return false;
    return TrnMapImportBytes(mgr, &mgr->tileIndex, &ctx->cursor, ctx->end);
}

// A byte n and n bytes; a list without tiles leaves nothing to draw with.
static bool ReadList (ImportContext * ctx, unsigned tag, unsigned * count, const u8 ** values) {
    unsigned bytes = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &ctx->cursor, ctx->end, tag, &bytes) || bytes < 1)
        return false;
    const unsigned n = ctx->cursor[0];
    if (!n || bytes != n + 1u) {
        LogPrint(LOG_ERROR, "Terrain: tile list %u holds %u of %u bytes", tag, n, bytes);
        return false;
    }
    *count  = n;
    *values = ctx->cursor + 1;
    ctx->cursor += bytes;
    return true;
}

static bool StepTileTypes (ImportContext * ctx) {
    unsigned   count;
    const u8 * types;
    if (!ReadList(ctx, TRN_TAG_TILE_TYPES, &count, &types))
        return false;
    TrnMapSetTileTypes(&ctx->terrain->mapMgr, count, types);
    return true;
}

static bool StepTileIds (ImportContext * ctx) {
    unsigned   count;
    const u8 * bytes;
    if (!ReadList(ctx, TRN_TAG_TILE_IDS, &count, &bytes))
        return false;
    TrnMapMgr * mgr = &ctx->terrain->mapMgr;
    if (count != mgr->GetTileCount()) {
        LogPrint(LOG_ERROR, "Terrain: %u tile ids for %u tile types", count, mgr->GetTileCount());
        return false;
    }
    u32 ids[255];
    for (unsigned i = 0; i < count; ++i)
        ids[i] = bytes[i] & 0x7F;
    TrnMapSetTileIds(mgr, count, ids);
    // An index beyond the lists names the first tile.
    TrnMapClampTileIndices(mgr);
    return true;
}

static bool StepVariation (ImportContext * ctx) {
    TrnMapMgr * mgr = &ctx->terrain->mapMgr;
    if (!ReadFrame(ctx, TRN_TAG_VARIATION, (u64)mgr->dims.x * mgr->dims.y / 4))
        return false;
    return TrnMapVariationRead(mgr, &ctx->cursor, ctx->end);
}

static bool StepIntensity (ImportContext * ctx) {
    TrnMapMgr * mgr = &ctx->terrain->mapMgr;
    if (!ReadFrame(ctx, TRN_TAG_INTENSITY, (u64)mgr->dims.x * mgr->dims.y))
        return false;
    return TrnMapImportBytes(mgr, &mgr->intensity, &ctx->cursor, ctx->end);
}

static bool StepShadows (ImportContext * ctx) {
    unsigned bytes = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &ctx->cursor, ctx->end, TRN_TAG_SHADOWS, &bytes))
        return false;
    const u8 * end = ctx->cursor + bytes;
    if (!TrnMapShadowRead(&ctx->terrain->mapMgr.shadows, &ctx->cursor, end) || ctx->cursor != end) {
        LogPrint(LOG_ERROR, "Terrain: shadow records do not fill their section");
        return false;
    }
    return true;
}

static bool StepShiny (ImportContext * ctx) {
    const u8 * start = ctx->cursor;
    unsigned   bytes = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &ctx->cursor, ctx->end, TRN_TAG_SHINY, &bytes)) {
        ctx->cursor = start;
        return true;
    }
    if (bytes != sizeof(TrnShinyRecord))
        return false;
    TrnShinyRecord shiny;
    memcpy(&shiny, ctx->cursor, sizeof(shiny));
    ctx->cursor += sizeof(shiny);
    if (!isfinite(shiny.normalScale) || !isfinite(shiny.shinyHeight) || !isfinite(shiny.shinyScale) ||
        !isfinite(shiny.shinyStrength)) {
        LogPrint(LOG_ERROR, "Terrain: shiny settings are not finite numbers");
        return false;
    }
    TrnTexSetShiny(&ctx->terrain->texturing, nullptr, shiny.shinyStrength, shiny.shinyScale, shiny.normalScale,
                   shiny.shinyHeight);
    return true;
}

static bool StepEnd (ImportContext * ctx) {
    return ReadFrame(ctx, TRN_TAG_END, 0);
}

struct ImportStep {
    float cost;
    bool (*run)(ImportContext * ctx);
};

// The steps' costs add up to 1.04: each is taken as its part of a sum a
// hair above theirs, so that the last step ends within the caller's range,
// rounding included, and the progress never reports a value it later goes
// back from.
#define IMPORT_COST_SUM 1.0401f

static const ImportStep s_steps[] = {
    { 0.04f, StepSignature },   { 0.1f, StepHeader },     { 0.1f, StepHeights },    { 0.1f, StepTileIndices },
    { 0.1f, StepTileTypes },    { 0.1f, StepTileIds },    { 0.1f, StepVariation },  { 0.12f, StepIntensity },
    { 0.12f, StepShadows },     { 0.04f, StepShiny },     { 0.12f, StepEnd },
};

// Paths one after another, each NUL-terminated, ended by an empty one.
static const wchar_t * NextPath (const wchar_t * path) {
    while (*path)
        ++path;
    return path + 1;
}

static void ApplyPaths (TrnTerrain * terrain, const wchar_t * deps) {
    TrnTexState * tex = &terrain->texturing;
    if ((terrain->flags & TRN_FLAG_SHINY_PATH) && *deps) {
        TrnTexSetShiny(tex, deps, tex->shinyStrength, tex->shinyScale, tex->normalScale, tex->shinyHeight);
        deps = NextPath(deps);
    }
    unsigned count = 0;
    for (const wchar_t * p = deps; *p; p = NextPath(p))
        ++count;
    TrnTexSetTileFiles(tex, count, deps);
}

TrnTerrain * TrnDataImport (const MapParams & rect, u32 flags, unsigned bytes, const void * data,
                            const wchar_t * deps, MsProgress * progress) {
    ASSERT_TEXT(data || !bytes, "data || !bytes");
    ASSERT_TEXT(deps, "deps");
    ASSERT_TEXT(progress, "progress");
    ImportContext ctx = {};
    ctx.type          = TERRAIN_TYPE_CLIENT;
    ctx.mapRect       = TrnRect{ rect.x0, rect.y0, rect.x1, rect.y1 };
    ctx.flags         = flags;
    ctx.cursor        = static_cast<const u8 *>(data);
    ctx.end           = ctx.cursor + bytes;
    if (!bytes)
        return nullptr;
    for (const ImportStep & step : s_steps) {
        MsProgressPush(progress, step.cost / IMPORT_COST_SUM);
        const bool ok = step.run(&ctx);
        MsProgressPop(progress);
        if (!ok) {
            if (ctx.terrain)
                TrnDestroy(ctx.terrain);
            return nullptr;
        }
    }
    ApplyPaths(ctx.terrain, deps);
    return ctx.terrain;
}
