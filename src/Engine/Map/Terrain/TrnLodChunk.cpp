// TrnLodChunk: a chunk's distance level, its predecimation into the next box map, and its box error bytes.
#include "Engine/Map/Terrain/TrnLod.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTables.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

#include <string.h>

#define CHUNK_UNITS 3072.0f

// The flags a distance level decides.
#define LEVEL_FLAGS (CHUNK_FLAG_FULL_SPLIT | CHUNK_FLAG_HIGH_DETAIL | CHUNK_FLAG_HIGH_DETAIL_PENDING)

static inline float Height (TrnTerrain * terrain, unsigned x, unsigned y) {
    return TrnMapHeight(&terrain->mapMgr, x, y);
}

// Distance of a value from a span, 0 inside it.
static inline float SpanDistance (float v, float lo, float hi) {
    if (v < lo)
        return lo - v;
    if (v > hi)
        return v - hi;
    return 0.0f;
}

void TrnChunkUpdateLevel (TrnChunk * chunk, TrnTerrain * terrain, const Vec2 & camera, u32 * result) {
    const float x0 = chunk->origin.x, y0 = chunk->origin.y;
    const float dx = SpanDistance(camera.x, x0, x0 + CHUNK_UNITS);
    const float dy = SpanDistance(camera.y, y0 - CHUNK_UNITS, y0);
    const float d  = dx > dy ? dx : dy;
    const float scaled    = TrnGetLodFactor() * d;
    chunk->scaledDistance = scaled;

    const unsigned quality = terrain->texturing.quality;
    const i32      level   = (i32)TrnLodLevel(scaled, quality);
    const bool     moved   = level != chunk->distanceLevel;
    chunk->distanceLevel   = level;

    const u32 before = chunk->flags;
    if (quality < 2) {
        chunk->flags &= ~LEVEL_FLAGS;
        if (!level)
            chunk->flags |= CHUNK_FLAG_FULL_SPLIT;
        *result = moved ? TRN_LEVEL_TEXTURE : TRN_LEVEL_UNCHANGED;
        return;
    }
    if (!level) {
        chunk->flags |= CHUNK_FLAG_FULL_SPLIT | CHUNK_FLAG_HIGH_DETAIL;
        if (!(before & CHUNK_FLAG_HIGH_DETAIL))
            chunk->flags |= CHUNK_FLAG_HIGH_DETAIL_PENDING;
        *result = (before & CHUNK_FLAG_FULL_SPLIT) ? TRN_LEVEL_UNCHANGED : TRN_LEVEL_GEOMETRY;
        return;
    }
    chunk->flags &= ~LEVEL_FLAGS;
    if (before & CHUNK_FLAG_FULL_SPLIT)
        *result = TRN_LEVEL_GEOMETRY;
    else
        *result = moved ? TRN_LEVEL_TEXTURE : TRN_LEVEL_UNCHANGED;
}

static inline void QueueChunk (TrnChunk * chunk, TArray<TrnChunkCoord> * queue) {
    chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
    *queue->PushSlot() = TrnChunkCoord{ chunk->coord.x, chunk->coord.y };
}

void TrnChunkPredecimate (TrnChunk * chunk, const Vec3 & camera, TArray<TrnChunkCoord> * queue) {
    TrnChunkBox * next = &chunk->boxNext;
    TrnChunkBox * prev = &chunk->boxPrev;
    TrnChunkBoxCopy(prev, next);

    u32  edges;
    bool changed;
    if (chunk->flags & CHUNK_FLAG_FULL_SPLIT) {
        TrnChunkBoxSetFull(next);
        changed = next->m_signature != prev->m_signature;
        edges   = changed ? EDGE_MASK_ALL : 0;
    }
    else {
        const float x0 = chunk->origin.x, y0 = chunk->origin.y;
        const float metrics[4] = {
            TrnLodMetric(camera, Vec3{ x0, y0, chunk->corners[0] }),
            TrnLodMetric(camera, Vec3{ x0 + CHUNK_UNITS, y0, chunk->corners[1] }),
            TrnLodMetric(camera, Vec3{ x0 + CHUNK_UNITS, y0 - CHUNK_UNITS, chunk->corners[3] }),
            TrnLodMetric(camera, Vec3{ x0, y0 - CHUNK_UNITS, chunk->corners[2] }),
        };
        TrnChunkComputeBoxes(next, prev, chunk->m_errorField, metrics, &edges, &changed);
    }
    ASSERT_TEXT(!chunk->m_splitsToBeSent, "!m_splitsToBeSent");

    if (chunk->flags & CHUNK_FLAG_MODELLED) {
        chunk->flags &= ~CHUNK_FLAG_MODELLED;
        changed = true;
    }
    if (chunk->flags & CHUNK_FLAG_ALL_EDGES)
        edges = EDGE_MASK_ALL;

    if (changed) {
        // The mesh on screen was made from the previous state until the
        // triangulation catches up.
        chunk->meshBox = prev;
        if (!(chunk->flags & CHUNK_FLAG_AWAITING_TRIANGULATION))
            QueueChunk(chunk, queue);
    }
    else
        TrnChunkBoxTakeChain(next, prev);

    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        TrnChunk * neighbour = chunk->neighbours[d];
        if ((edges & (1u << d)) && neighbour && ChunkIsBuilt(neighbour) &&
            !(neighbour->flags & CHUNK_FLAG_AWAITING_TRIANGULATION))
            QueueChunk(neighbour, queue);
    }
}

void TrnChunkComputeErrors (TrnTerrain * terrain, const Coord2u & coord) {
    TrnChunk * chunk = TrnChunkGet(&terrain->chunkMgr, coord);
    ASSERT(chunk);
    float heights[TRN_LOD_WINDOW * TRN_LOD_WINDOW];
    for (unsigned r = 0; r < TRN_LOD_WINDOW; ++r) {
        for (unsigned c = 0; c < TRN_LOD_WINDOW; ++c)
            heights[r * TRN_LOD_WINDOW + c] = Height(terrain, CHUNK_SIZE * coord.x + c, CHUNK_SIZE * coord.y + r);
    }
    TrnLodComputeErrors(heights, chunk->m_errorField);
}

void TrnSetLodScale (TrnTerrain * terrain, float scale) {
    TrnLodSetScale(scale);
    if (terrain) {
        ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
        // The next update re-classifies and re-queues its visible chunks.
        terrain->update.flags |= TRN_UPDATE_REFRESH;
    }
}
