// TrnMapData: the map manager's grids, lists, variation image and shadow store, as the terrain payload fills them.
#include "Engine/Map/Terrain/TrnMap.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Terrain/TrnCodec.h"

#include <string.h>

#define CHUNK_VALUES (CHUNK_SIZE * CHUNK_SIZE)

void TrnMapInit (TrnMapMgr * mgr, const Coord2u & dims) {
    ASSERT(mgr);
    ASSERT(dims.x && dims.y && dims.x % CHUNK_SIZE == 0 && dims.y % CHUNK_SIZE == 0);
    ASSERT((u64)dims.x * dims.y <= TRN_MAX_CELLS);
    mgr->dims = dims;
    TrnVertexGridInit(&mgr->heights, dims, sizeof(float));
    TrnVertexGridInit(&mgr->tileIndex, dims, 1);
    TrnVertexGridInit(&mgr->intensity, dims, 1);
    const unsigned chunks = dims.x / CHUNK_SIZE * (dims.y / CHUNK_SIZE);
    mgr->ranges.SetCountExact(chunks);
    memset(mgr->ranges.Data(), 0, chunks * sizeof(TrnHeightRange));
    mgr->tileIds.SetCountExact(0);
    mgr->tileTypes.SetCountExact(0);

    TrnMapShadowInit(&mgr->shadows, Coord2u{ dims.x / CHUNK_SIZE, dims.y / CHUNK_SIZE });

    mgr->variation.width  = dims.x;
    mgr->variation.height = dims.y;
    mgr->variation.bits.SetCountExact(dims.x / 4 * dims.y);
    memset(mgr->variation.bits.Data(), 0, mgr->variation.bits.Count());
}

void TrnMapFree (TrnMapMgr * mgr) {
    ASSERT(mgr);
    TrnVertexGridFree(&mgr->heights);
    TrnVertexGridFree(&mgr->tileIndex);
    TrnVertexGridFree(&mgr->intensity);
    mgr->ranges.Free();
    mgr->tileIds.Free();
    mgr->tileTypes.Free();
    TrnMapShadowFree(&mgr->shadows);
    mgr->variation.bits.Free();
}

// Chunk-block order is the grid's own tile order: each chunk is one whole
// tile. The extra column and line then repeat the ones before them.
static bool ImportValues (TrnMapMgr * mgr, TileGrid * grid, unsigned cellBytes, const u8 ** cursor,
                          const u8 * end) {
    ASSERT(grid && cursor && *cursor <= end);
    ASSERT(grid->m_cellBytes == cellBytes);
    const Coord2u dims  = mgr->dims;
    const u64     bytes = (u64)dims.x * dims.y * cellBytes;
    if ((u64)(end - *cursor) < bytes)
        return false;
    const unsigned chunkBytes = CHUNK_VALUES * cellBytes;
    const u8 *     src        = *cursor;
    for (unsigned cy = 0; cy < dims.y / CHUNK_SIZE; ++cy)
        for (unsigned cx = 0; cx < dims.x / CHUNK_SIZE; ++cx, src += chunkBytes)
            memcpy(TileGridCell(grid, cx * CHUNK_SIZE, cy * CHUNK_SIZE), src, chunkBytes);
    for (unsigned y = 0; y < dims.y; ++y)
        memcpy(TileGridCell(grid, dims.x, y), TileGridCell(grid, dims.x - 1, y), cellBytes);
    for (unsigned x = 0; x <= dims.x; ++x)
        memcpy(TileGridCell(grid, x, dims.y), TileGridCell(grid, x, dims.y - 1), cellBytes);
    *cursor += bytes;
    return true;
}

bool TrnMapImportFloats (TrnMapMgr * mgr, TileGrid * grid, const u8 ** cursor, const u8 * end) {
    return ImportValues(mgr, grid, sizeof(float), cursor, end);
}

bool TrnMapImportBytes (TrnMapMgr * mgr, TileGrid * grid, const u8 ** cursor, const u8 * end) {
    return ImportValues(mgr, grid, 1, cursor, end);
}

void TrnMapComputeRanges (TrnMapMgr * mgr, const Rect2u & chunkRect) {
    ASSERT(mgr);
    const unsigned across = mgr->dims.x / CHUNK_SIZE;
    ASSERT(chunkRect.x1 <= across && chunkRect.y1 <= mgr->dims.y / CHUNK_SIZE);
    for (unsigned cy = chunkRect.y0; cy < chunkRect.y1; ++cy)
        for (unsigned cx = chunkRect.x0; cx < chunkRect.x1; ++cx) {
            float lo = 3.402823466e38f, hi = -3.402823466e38f;
            // Each line is 32 values of the chunk's own block and the first
            // of the block to its right.
            for (unsigned y = 0; y <= CHUNK_SIZE; ++y) {
                const float * line = reinterpret_cast<const float *>(
                    TileGridCell(&mgr->heights, cx * CHUNK_SIZE, cy * CHUNK_SIZE + y));
                for (unsigned x = 0; x < CHUNK_SIZE; ++x) {
                    lo = MathMinFloat(lo, line[x]);
                    hi = MathMaxFloat(hi, line[x]);
                }
                float z;
                memcpy(&z, TileGridCell(&mgr->heights, cx * CHUNK_SIZE + CHUNK_SIZE, cy * CHUNK_SIZE + y), sizeof(z));
                lo = MathMinFloat(lo, z);
                hi = MathMaxFloat(hi, z);
            }
            mgr->ranges[cy * across + cx] = TrnHeightRange{ lo, hi };
        }
}

void TrnMapSetTileTypes (TrnMapMgr * mgr, unsigned count, const u8 * types) {
    ASSERT(mgr && (types || !count));
    mgr->tileTypes.SetCountExact(0);
    mgr->tileTypes.Append(types, count);
}

void TrnMapSetTileIds (TrnMapMgr * mgr, unsigned count, const u32 * ids) {
    ASSERT(mgr && (ids || !count));
    mgr->tileIds.SetCountExact(0);
    mgr->tileIds.Append(ids, count);
}

bool TrnMapVariationRead (TrnMapMgr * mgr, const u8 ** cursor, const u8 * end) {
    ASSERT(mgr && cursor && *cursor <= end);
    const Coord2u  dims       = mgr->dims;
    const unsigned bytes      = dims.x / 4 * dims.y;
    const unsigned lineBytes  = dims.x / 4;
    const unsigned chunkLine  = CHUNK_SIZE / 4;
    if ((u64)(end - *cursor) < bytes)
        return false;
    const u8 * src = *cursor;
    for (unsigned cy = 0; cy < dims.y / CHUNK_SIZE; ++cy)
        for (unsigned cx = 0; cx < dims.x / CHUNK_SIZE; ++cx)
            for (unsigned line = 0; line < CHUNK_SIZE; ++line, src += chunkLine)
                memcpy(&mgr->variation.bits[(cy * CHUNK_SIZE + line) * lineBytes + cx * chunkLine], src, chunkLine);
    *cursor += bytes;
    return true;
}

//============================================================================
// Shadow store
//============================================================================
void TrnMapShadowInit (TrnShadowStore * store, const Coord2u & chunks) {
    ASSERT(store);
    const unsigned count = chunks.x * chunks.y;
    store->chunks = chunks;
    store->records.SetCountExact(count);
    memset(store->records.Data(), 0, count * sizeof(TrnShadowRecord));
    store->cells.SetCountExact(count * TRN_SHADOW_CELL_BYTES);
    memset(store->cells.Data(), 0, store->cells.Count());
    store->m_shadowData.SetCountExact(0);
}

void TrnMapShadowFree (TrnShadowStore * store) {
    store->records.Free();
    store->cells.Free();
    store->m_shadowData.Free();
}

bool TrnMapShadowRead (TrnShadowStore * store, const u8 ** cursor, const u8 * end) {
    ASSERT(store && cursor && *cursor <= end);
    const unsigned chunks = store->records.Count();
    ASSERT(store->cells.Count() == chunks * TRN_SHADOW_CELL_BYTES);
    // Every record takes 4 + n + 128 bytes of the section; the sums run in
    // 64 bits, so no n can wrap past the end. A first walk checks the
    // records and sums their runs, so the run buffer is sized once.
    const u64 section = (u64)(end - *cursor);
    if ((u64)chunks * 4 > section)
        return false;
    u64        runBytes = 0;
    const u8 * p        = *cursor;
    for (unsigned i = 0; i < chunks; ++i) {
        if ((u64)(end - p) < 4)
            return false;
        const u32 n = (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
        p += 4;
        if ((u64)(end - p) < (u64)n + TRN_SHADOW_CELL_BYTES)
            return false;
        // The run data of all chunks fits within the section less 4 bytes
        // per chunk, as the stage lays it out.
        runBytes += n;
        if (runBytes > section - (u64)chunks * 4)
            return false;
        p += n + TRN_SHADOW_CELL_BYTES;
    }
    store->m_shadowData.SetCountExact((unsigned)runBytes);
    u8 *     runs   = store->m_shadowData.Data();
    unsigned offset = 0;
    p               = *cursor;
    for (unsigned i = 0; i < chunks; ++i) {
        const u32 n = (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
        p += 4;
        store->records[i] = TrnShadowRecord{ n, offset };
        if (n)
            memcpy(runs + offset, p, n);
        offset += n;
        p += n;
        memcpy(&store->cells[i * TRN_SHADOW_CELL_BYTES], p, TRN_SHADOW_CELL_BYTES);
        p += TRN_SHADOW_CELL_BYTES;
    }
    *cursor = p;
    return true;
}

void TrnMapShadowWrite (const TrnShadowStore * store, TArray<u8> * out) {
    ASSERT(store && out);
    for (unsigned i = 0; i < store->records.Count(); ++i) {
        const TrnShadowRecord & record = store->records[i];
        ByteArrayAppendDword(out, record.bytes);
        out->Append(store->m_shadowData.Data() + record.offset, record.bytes);
        out->Append(&store->cells[i * TRN_SHADOW_CELL_BYTES], TRN_SHADOW_CELL_BYTES);
    }
}

void TrnMapShadowInitEmpty (TrnShadowStore * store) {
    ASSERT(store);
    memset(store->cells.Data(), 0, store->cells.Count());
    static const u8 s_clear[TRN_SHADOW_MAP_BYTES] = {};
    u8              runs[2 * TRN_SHADOW_BITS];
    const unsigned  bytes = TrnCodecShadowEncode(s_clear, TRN_SHADOW_BITS, TRN_SHADOW_LINE_BYTES, TRN_SHADOW_BITS,
                                                 runs, sizeof(runs));
    store->m_shadowData.SetCountExact(0);
    store->m_shadowData.Append(runs, bytes);
    for (unsigned i = 0; i < store->records.Count(); ++i)
        store->records[i] = TrnShadowRecord{ bytes, 0 };
}

bool TrnMapShadowDecode (const TrnShadowStore * store, const Coord2u & chunk, u8 * out) {
    ASSERT(store && out);
    ASSERT(chunk.x < store->chunks.x && chunk.y < store->chunks.y);
    const TrnShadowRecord & record = store->records[chunk.y * store->chunks.x + chunk.x];
    return TrnCodecShadowDecode(record.bytes, store->m_shadowData.Data() + record.offset, out, TRN_SHADOW_BITS,
                                TRN_SHADOW_LINE_BYTES, TRN_SHADOW_BITS);
}
