// TrnDataBloat: turns a Stripped terrain payload into its Bloated stage, decoding heights and lists and lighting the vertices.
#include "Engine/Map/Terrain/TrnData.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/TrnCodec.h"

#include <math.h>
#include <string.h>

struct BloatContext {
    TrnRect      mapRect;
    Coord2u      dims;
    float        lightAngle;
    unsigned     heightsAt;     // where the heights' body begins in out
    const u8 *   cursor;
    const u8 *   end;
    TArray<u8> * out;
};

static u32 ReadU32 (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

static bool ReadTag (BloatContext * ctx, unsigned tag) {
    return MsChunkRead(MAP_STAGE_STRIP, &ctx->cursor, ctx->end, tag, nullptr);
}

// Copies `bytes` of the Stripped data after a tag just read under the
// Bloated tag.
static bool CopyBody (BloatContext * ctx, unsigned tag, u64 bytes) {
    if ((u64)(ctx->end - ctx->cursor) < bytes)
        return false;
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, (unsigned)bytes, nullptr, ctx->out);
    ctx->out->Append(ctx->cursor, (unsigned)bytes);
    ctx->cursor += bytes;
    return true;
}

static bool CopySection (BloatContext * ctx, unsigned tag, u64 bytes) {
    return ReadTag(ctx, tag) && CopyBody(ctx, tag, bytes);
}

static bool StepSignature (BloatContext * ctx) {
    if (ctx->end - ctx->cursor < 8)
        return false;
    if (ReadU32(ctx->cursor) != TRN_DATA_SIGNATURE || ReadU32(ctx->cursor + 4) != TRN_DATA_VERSION)
        return false;
    ctx->cursor += 8;
    ByteArrayAppendDword(ctx->out, TRN_DATA_SIGNATURE);
    ByteArrayAppendDword(ctx->out, TRN_DATA_VERSION);
    return true;
}

static bool StepHeader (BloatContext * ctx) {
    if (!ReadTag(ctx, TRN_TAG_HEADER) || ctx->end - ctx->cursor < (ptrdiff_t)sizeof(TrnStripHeader))
        return false;
    TrnStripHeader strip;
    memcpy(&strip, ctx->cursor, sizeof(strip));
    ctx->cursor += sizeof(strip);
    if (((strip.packed >> TRN_STRIP_XY_DIST_SHIFT) & 0xFF) != XY_DIST ||
        ((strip.packed >> TRN_STRIP_MARK_SHIFT) & 3) != TRN_STRIP_MARK) {
        LogPrint(LOG_ERROR, "Terrain: bad Stripped header word %#x", strip.packed);
        return false;
    }
    const Coord2u dims = { ((strip.packed >> TRN_STRIP_DIMS_X_SHIFT) + 1) * CHUNK_SIZE,
                           (((strip.packed >> TRN_STRIP_DIMS_Y_SHIFT) & 0xFF) + 1) * CHUNK_SIZE };
    // The import takes no more cells than this; nothing larger is written.
    if ((u64)dims.x * dims.y > TRN_MAX_CELLS) {
        LogPrint(LOG_ERROR, "Terrain: %u x %u cells are more than a terrain holds", dims.x, dims.y);
        return false;
    }
    const double width  = (double)ctx->mapRect.x1 - ctx->mapRect.x0;
    const double height = (double)ctx->mapRect.y1 - ctx->mapRect.y0;
    if ((double)dims.x * XY_DIST != width || (double)dims.y * XY_DIST != height) {
        LogPrint(LOG_ERROR, "Terrain: %u x %u cells do not cover the map", dims.x, dims.y);
        return false;
    }
    // The heights are written for dims before their stream is decoded: a
    // payload too short for its tile indices and variation bits never has
    // them made.
    const u64 cells = (u64)dims.x * dims.y;
    if ((u64)(ctx->end - ctx->cursor) < cells + cells / 4) {
        LogPrint(LOG_ERROR, "Terrain: %u x %u cells do not fit the payload", dims.x, dims.y);
        return false;
    }
    // The output grows by hundreds of sections of shadows after tens of
    // megabytes of grids: room for the whole stage at once, an empty shadow
    // per chunk counted, spares it the copies.
    const u64 chunks = cells / (CHUNK_SIZE * CHUNK_SIZE);
    const u64 total  = (u64)ctx->out->Count() + 64 + sizeof(TrnBloatHeader) + cells * 4 + cells + 2 * 256 +
                      cells / 4 + cells + chunks * (4 + 2 * TRN_SHADOW_BITS + TRN_SHADOW_CELL_BYTES) +
                      sizeof(TrnShinyRecord);
    ctx->out->Resize((unsigned)total, ctx->out->Count());
    ctx->dims       = dims;
    ctx->lightAngle = (float)(strip.angleStep * TRN_STRIP_ANGLE_SCALE);

    TrnBloatHeader header;
    header.dimsX       = dims.x;
    header.dimsY       = dims.y;
    header.buildRadius = (float)(strip.packed & TRN_STRIP_RADIUS_MASK) * (float)(CHUNK_SIZE * XY_DIST);
    header.lightAngle  = ctx->lightAngle;
    header.shadowColor = strip.shadowColor;
    header.ambient     = (float)(strip.ambientStep * TRN_STRIP_STEP_SCALE);
    header.diffuse     = (float)(strip.diffuseStep * TRN_STRIP_STEP_SCALE);
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_HEADER, sizeof(header), nullptr, ctx->out);
    ctx->out->Append(reinterpret_cast<const u8 *>(&header), sizeof(header));
    return true;
}

static bool StepHeights (BloatContext * ctx) {
    if (!ReadTag(ctx, TRN_TAG_HEIGHTS))
        return false;
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_HEIGHTS, ctx->dims.x * ctx->dims.y * (unsigned)sizeof(float), nullptr,
                    ctx->out);
    ctx->heightsAt = ctx->out->Count();
    return TrnCodecHeightDecode(ctx->dims, &ctx->cursor, ctx->end, ctx->out);
}

static bool StepTileIndices (BloatContext * ctx) {
    return CopySection(ctx, TRN_TAG_TILE_INDICES, (u64)ctx->dims.x * ctx->dims.y);
}

// 8 bits n; with n > 0, 3 bits w and n values of w bits; the list ends at
// the next byte boundary.
static bool BloatList (BloatContext * ctx, unsigned tag) {
    if (!ReadTag(ctx, tag) || ctx->cursor >= ctx->end)
        return false;
    const unsigned left = (unsigned)(ctx->end - ctx->cursor);
    TrnBitReader   reader;
    TrnBitReaderInit(&reader, ctx->cursor, left);
    const unsigned n = TrnBitRead(&reader, 8);
    if (!n) {
        ctx->cursor += 1;
        return true;
    }
    const unsigned width = TrnBitRead(&reader, 3);
    if (!width) {
        LogPrint(LOG_ERROR, "Terrain: tile list %u of width 0", tag);
        return false;
    }
    const unsigned bytes = (11 + width * n + 7) / 8;
    if (bytes > left)
        return false;
    u8 values[256];
    values[0] = (u8)n;
    for (unsigned i = 0; i < n; ++i)
        values[1 + i] = (u8)TrnBitRead(&reader, width);
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, n + 1, nullptr, ctx->out);
    ctx->out->Append(values, n + 1);
    ctx->cursor += bytes;
    return true;
}

static bool StepTileTypes (BloatContext * ctx) {
    return BloatList(ctx, TRN_TAG_TILE_TYPES);
}

static bool StepTileIds (BloatContext * ctx) {
    return BloatList(ctx, TRN_TAG_TILE_IDS);
}

static bool StepVariation (BloatContext * ctx) {
    return CopySection(ctx, TRN_TAG_VARIATION, (u64)ctx->dims.x * ctx->dims.y / 4);
}

static bool StepIntensity (BloatContext * ctx) {
    // Lit from the heights just written, into the room the header made: the
    // output's storage is grown first so that it cannot move under them.
    const unsigned cells    = ctx->dims.x * ctx->dims.y;
    const Vec3     lightDir = { cosf(ctx->lightAngle), 0.0f, sinf(ctx->lightAngle) };
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_INTENSITY, cells, nullptr, ctx->out);
    ctx->out->Resize(ctx->out->Count() + cells, ctx->out->Count());
    TrnTexIntensityBuild(ctx->dims, reinterpret_cast<const float *>(ctx->out->Data() + ctx->heightsAt), lightDir,
                         ctx->out);
    return true;
}

static bool StepShadows (BloatContext * ctx) {
    TrnShadowStore store;
    TrnMapShadowInit(&store, Coord2u{ ctx->dims.x / CHUNK_SIZE, ctx->dims.y / CHUNK_SIZE });
    bool ok = true;
    if (ReadTag(ctx, TRN_TAG_SHADOWS))
        ok = TrnMapShadowRead(&store, &ctx->cursor, ctx->end);
    if (ok) {
        unsigned lengthAt = 0;
        MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_SHADOWS, 0, &lengthAt, ctx->out);
        TrnMapShadowWrite(&store, ctx->out);
        MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, ctx->out);
    }
    else
        LogPrint(LOG_ERROR, "Terrain: shadow records run past the data");
    TrnMapShadowFree(&store);
    return ok;
}

static bool StepShiny (BloatContext * ctx) {
    const u8 * start = ctx->cursor;
    if (!ReadTag(ctx, TRN_TAG_SHINY)) {
        ctx->cursor = start;
        return true;
    }
    return CopyBody(ctx, TRN_TAG_SHINY, sizeof(TrnShinyRecord));
}

static bool StepEnd (BloatContext * ctx) {
    if (!ReadTag(ctx, TRN_TAG_END))
        return false;
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_END, 0, nullptr, ctx->out);
    return true;
}

struct BloatStep {
    float cost;
    bool (*run)(BloatContext * ctx);
};

static const BloatStep s_steps[] = {
    { 0.04f, StepSignature }, { 0.1f, StepHeader },    { 0.1f, StepHeights },   { 0.1f, StepTileIndices },
    { 0.1f, StepTileTypes },  { 0.1f, StepTileIds },   { 0.1f, StepVariation }, { 0.1f, StepIntensity },
    { 0.1f, StepShadows },    { 0.04f, StepShiny },    { 0.04f, StepEnd },
};

bool TrnDataBloat (const MapParams & rect, unsigned bytes, const void * data, MsProgress * progress,
                   TArray<u8> * out) {
    ASSERT_TEXT(data || !bytes, "data || !bytes");
    ASSERT_TEXT(out, "out");
    ASSERT_TEXT(progress, "progress");
    BloatContext ctx = {};
    ctx.mapRect      = TrnRect{ rect.x0, rect.y0, rect.x1, rect.y1 };
    ctx.cursor       = static_cast<const u8 *>(data);
    ctx.end          = ctx.cursor + bytes;
    ctx.out          = out;
    if (!bytes)
        return false;
    for (const BloatStep & step : s_steps) {
        MsProgressPush(progress, step.cost);
        const bool ok = step.run(&ctx);
        MsProgressPop(progress);
        if (!ok)
            return false;
    }
    return true;
}
