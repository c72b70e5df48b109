// TrnChunk: chunk objects kept in the chunk manager's grid, reused once released, linked to their built neighbours.
#include "Engine/Map/Terrain/TrnChunk.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnData.h"

#include <stddef.h>
#include <string.h>

static void * s_stack[TRN_STACK_BLOCKS];

//============================================================================
// Objects
//============================================================================
static TrnChunk * ChunkNew () {
    TrnChunk * chunk = (TrnChunk *)MEM_ALLOCZ(sizeof(TrnChunk));
    ListInitLink(&chunk->link);
    TrnChunkBoxInit(&chunk->boxNext);
    TrnChunkBoxInit(&chunk->boxPrev);
    // Four empty lists, one user of the node pool each.
    TrnSplitPoolAddUsers(TRN_DIRS);
    return chunk;
}

static void ReleaseSplits (TrnChunk * chunk) {
    for (TrnSplitList & list : chunk->splits)
        TrnSplitListRelease(&list);
}

static void CloseHandle (HandleRec ** handle) {
    *handle = HandleCloseSafe(*handle);
}

static void ChunkReset (TrnChunkMgr * mgr, TrnChunk * chunk) {
    chunk->coord          = Coord2u{};
    chunk->origin         = Vec2{};
    memset(chunk->neighbours, 0, sizeof(chunk->neighbours));
    chunk->scaledDistance = 0;
    memset(chunk->corners, 0, sizeof(chunk->corners));
    MemFree(chunk->m_indexBuffer.indices);
    chunk->m_indexBuffer  = TrnIndexBuffer{};

    if (!chunk->m_peakField) {
        ASSERT_TEXT(!chunk->m_errorField, "!m_errorField");
        chunk->m_peakField = (u8 *)MEM_ALLOCZ(TRN_PEAK_BYTES);
    }
    chunk->m_errorField = chunk->m_peakField + (TRN_PEAK_BYTES - TRN_ERROR_BYTES);

    TrnChunkBoxReset(&chunk->boxNext, &mgr->chains);
    TrnChunkBoxReset(&chunk->boxPrev, &mgr->chains);
    chunk->meshBox = &chunk->boxNext;

    chunk->flags         = CHUNK_FLAG_ALL_EDGES | CHUNK_FLAG_HEIGHTS_CHANGED;
    chunk->distanceLevel = -1;
    chunk->textureLevel  = -1;
    chunk->triangleCount = 0;
    // A reused object's lists would otherwise keep their nodes from the pool.
    ReleaseSplits(chunk);
    chunk->incomingSplits   = 0;
    chunk->m_splitsToBeSent = 0;
    chunk->geoset = chunk->pendingGeoset = chunk->material = chunk->pendingMaterial = nullptr;
    chunk->geosetKept = false;
    chunk->model = chunk->lightMap = chunk->debugModel = nullptr;
}

static void ChunkDismantle (TrnChunk * chunk) {
    CloseHandle(&chunk->geoset);
    CloseHandle(&chunk->pendingGeoset);
    chunk->geosetKept = false;
    CloseHandle(&chunk->material);
    CloseHandle(&chunk->pendingMaterial);
    CloseHandle(&chunk->model);
    CloseHandle(&chunk->lightMap);
    CloseHandle(&chunk->debugModel);
    MemFree(chunk->m_indexBuffer.indices);
    chunk->m_indexBuffer.indices = nullptr;
    chunk->m_indexBuffer.count   = 0;
    TrnChainRelease(&chunk->boxNext.m_leaves);
    TrnChainRelease(&chunk->boxPrev.m_leaves);
    // The neighbours' pointers at this object go with their next link.
    for (unsigned d = 0; d < TRN_DIRS; ++d) {
        TrnChunk * neighbour = chunk->neighbours[d];
        if (neighbour && neighbour->neighbours[d ^ 1] == chunk)
            neighbour->neighbours[d ^ 1] = nullptr;
        chunk->neighbours[d] = nullptr;
    }
    chunk->flags |= CHUNK_FLAG_DESTROYED;
}

static void ChunkFree (TrnChunk * chunk) {
    ASSERT_TEXT(chunk->m_peakField, "m_peakField");
    ChunkDismantle(chunk);
    ReleaseSplits(chunk);
    TrnSplitPoolRemoveUsers(TRN_DIRS);
    TrnChunkBoxFree(&chunk->boxNext);
    TrnChunkBoxFree(&chunk->boxPrev);
    MemFree(chunk->m_peakField);
    MemFree(chunk);
}

//============================================================================
// The manager
//============================================================================
void TrnChunkManagerInit (TrnChunkMgr * mgr, const Coord2u & gridDims) {
    ASSERT(mgr);
    TrnChainAllocatorInit(&mgr->chains);
    mgr->m_gridDims = gridDims;
    mgr->grid.SetCountExact(gridDims.x * gridDims.y);
    if (mgr->grid.Count())
        memset(mgr->grid.Data(), 0, mgr->grid.Count() * sizeof(TrnChunk *));
    mgr->destroyed.SetLinkOffset((u32)offsetof(TrnChunk, link));
}

void TrnChunkManagerFree (TrnChunkMgr * mgr) {
    ASSERT(mgr);
    for (unsigned i = 0; i < mgr->grid.Count(); ++i) {
        if (mgr->grid[i])
            ChunkFree(mgr->grid[i]);
        mgr->grid[i] = nullptr;
    }
    while (TrnChunk * chunk = (TrnChunk *)mgr->destroyed.Head()) {
        mgr->destroyed.Unlink(chunk);
        ChunkFree(chunk);
    }
    mgr->grid.Free();
    TrnChainAllocatorFree(&mgr->chains);
    mgr->m_gridDims = Coord2u{};
}

static unsigned SlotOf (const TrnChunkMgr * mgr, const Coord2u & coord) {
    ASSERT_TEXT(coord.x < mgr->m_gridDims.x, "coord.x < m_gridDims.x");
    ASSERT_TEXT(coord.y < mgr->m_gridDims.y, "coord.y < m_gridDims.y");
    return coord.y * mgr->m_gridDims.x + coord.x;
}

TrnChunk * TrnChunkGet (TrnChunkMgr * mgr, const Coord2u & coord) {
    return mgr->grid[SlotOf(mgr, coord)];
}

TrnChunk * TrnChunkGetOrCreate (TrnChunkMgr * mgr, const Coord2u & coord) {
    const unsigned slot = SlotOf(mgr, coord);
    if (TrnChunk * chunk = mgr->grid[slot])
        return chunk;
    TrnChunk * chunk = (TrnChunk *)mgr->destroyed.Head();
    if (chunk) {
        ASSERT_TEXT(chunk->FlagTest(CHUNK_FLAG_DESTROYED), "chunk->FlagTest(CHUNK_FLAG_DESTROYED)");
        mgr->destroyed.Unlink(chunk);
    }
    else {
        chunk = ChunkNew();
    }
    ChunkReset(mgr, chunk);
    mgr->grid[slot] = chunk;
    return chunk;
}

void TrnChunkRelease (TrnChunkMgr * mgr, const Coord2u & coord) {
    const unsigned slot  = SlotOf(mgr, coord);
    TrnChunk *     chunk = mgr->grid[slot];
    ASSERT_TEXT(chunk, "chunk");
    ChunkDismantle(chunk);
    mgr->destroyed.Link(chunk, LIST_LINK_BEFORE, nullptr);
    mgr->grid[slot] = nullptr;
}

//============================================================================
// Rectangle walk
//============================================================================
void TrnChunkRectIterInit (TrnChunkRectIter * iter, TrnChunkMgr * mgr, const Rect2u & rect) {
    ASSERT_TEXT(rect.x1 <= mgr->m_gridDims.x && rect.y1 <= mgr->m_gridDims.y,
                "rect.x1 <= m_mgr->m_gridDims.x && rect.y1 <= m_mgr->m_gridDims.y");
    ASSERT_TEXT(rect.x1 >= rect.x0 && rect.y1 >= rect.y0, "rect.x1 >= rect.x0 && rect.y1 >= rect.y0");
    iter->m_mgr  = mgr;
    iter->m_rect = rect;
    iter->m_at   = Coord2u{ rect.x0, rect.y0 };
}

bool TrnChunkRectIterNext (TrnChunkRectIter * iter, Coord2u * coord, TrnChunk ** chunk) {
    ASSERT_TEXT(iter->m_mgr, "m_mgr");
    const Rect2u & rect = iter->m_rect;
    if (rect.x0 == rect.x1 || iter->m_at.y >= rect.y1)
        return false;
    *coord = iter->m_at;
    *chunk = iter->m_mgr->grid[iter->m_at.y * iter->m_mgr->m_gridDims.x + iter->m_at.x];
    if (++iter->m_at.x == rect.x1) {
        iter->m_at.x = rect.x0;
        ++iter->m_at.y;
    }
    return true;
}

//============================================================================
// Setters
//============================================================================
void TrnChunkSetOrigin (TrnChunk * chunk, const Coord2u & coord, const TrnRect & mapRect) {
    ASSERT_TEXT(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    const float chunkUnits = (float)(CHUNK_SIZE * XY_DIST);
    chunk->coord  = coord;
    chunk->origin = Vec2{ mapRect.x0 + chunkUnits * (float)coord.x, mapRect.y1 - chunkUnits * (float)coord.y };
}

void TrnChunkSetCorners (TrnChunk * chunk, const float corners[4]) {
    memcpy(chunk->corners, corners, sizeof(chunk->corners));
}

static void Replace (HandleRec ** slot, HandleRec * handle) {
    HandleRec * kept = handle ? HandleDuplicate(handle) : nullptr;
    HandleCloseSafe(*slot);
    *slot = kept;
}

void TrnChunkSetGeoset (TrnChunk * chunk, HandleRec * geoset) {
    ASSERT_TEXT(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    Replace(&chunk->pendingGeoset, geoset);
    chunk->geosetKept = false;
    chunk->flags = (chunk->flags & ~CHUNK_FLAG_GEOSET_HIGH_DETAIL) |
                   (chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL) ? CHUNK_FLAG_GEOSET_HIGH_DETAIL : 0);
}

void TrnChunkSetMaterial (TrnChunk * chunk, HandleRec * material) {
    ASSERT_TEXT(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    Replace(&chunk->pendingMaterial, material);
    chunk->flags = (chunk->flags & ~CHUNK_FLAG_MATERIAL_HIGH_DETAIL) |
                   (chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL) ? CHUNK_FLAG_MATERIAL_HIGH_DETAIL : 0);
}

void TrnChunkSetLightMap (TrnChunk * chunk, HandleRec * texture) {
    ASSERT_TEXT(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    Replace(&chunk->lightMap, texture);
}

//============================================================================
// Neighbours
//============================================================================
void TrnChunkLinkNeighbours (TrnTerrain * terrain, const Coord2u & gridDims, const Coord2u & coord) {
    TrnChunkMgr * mgr   = &terrain->chunkMgr;
    TrnChunk *    chunk = TrnChunkGet(mgr, coord);
    ASSERT_TEXT(chunk, "chunk");
    // Per side: the neighbour's offset and the split bit each side gets.
    struct Side {
        int dx, dy;
        u8  theirBit, myBit;
    };
    static const Side sides[TRN_DIRS] = {
        { -1, 0, 2, 1 },    // left
        { 1, 0, 1, 2 },     // right
        { 0, -1, 8, 4 },    // top
        { 0, 1, 4, 8 },     // bottom
    };
    for (unsigned d = 0; d < TRN_DIRS; ++d) {
        const Side &   side = sides[d];
        const i64      nx   = (i64)coord.x + side.dx;
        const i64      ny   = (i64)coord.y + side.dy;
        TrnChunk *     other = nullptr;
        if (nx >= 0 && ny >= 0 && nx < gridDims.x && ny < gridDims.y) {
            other = TrnChunkGet(mgr, Coord2u{ (u32)nx, (u32)ny });
            if (other && !ChunkIsBuilt(other))
                other = nullptr;
        }
        chunk->neighbours[d] = other;
        if (!other)
            continue;
        other->neighbours[d ^ 1] = chunk;
        if (chunk->splits[d].count)
            other->incomingSplits |= side.theirBit;
        if (other->splits[d ^ 1].count)
            chunk->incomingSplits |= side.myBit;
    }
}

//============================================================================
// Scratch blocks and the quad list
//============================================================================
void TrnStackCreate (unsigned index) {
    ASSERT_TEXT(index < TRN_STACK_BLOCKS, "index < arrsize(s_stack)");
    ASSERT_TEXT(!s_stack[index], "!s_stack[index]");
    s_stack[index] = MEM_ALLOC(TRN_STACK_BYTES);
}

void * TrnStackGet (unsigned index) {
    ASSERT_TEXT(index < TRN_STACK_BLOCKS && s_stack[index], "s_stack[index]");
    return s_stack[index];
}

void TrnStackFree (unsigned index) {
    ASSERT_TEXT(index < TRN_STACK_BLOCKS && s_stack[index], "s_stack[index]");
    MemFree(s_stack[index]);
    s_stack[index] = nullptr;
}

void TrnQuadIndicesFill (u16 * out) {
    ASSERT(out);
    for (unsigned k = 0; k < TRN_QUAD_INDICES / 6; ++k) {
        const u16 base = (u16)(4 * k);
        u16 *     quad = out + 6 * k;
        quad[0] = base;
        quad[1] = (u16)(base + 1);
        quad[2] = (u16)(base + 2);
        quad[3] = (u16)(base + 2);
        quad[4] = (u16)(base + 1);
        quad[5] = (u16)(base + 3);
    }
}
