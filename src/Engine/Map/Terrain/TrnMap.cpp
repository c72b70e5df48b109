// TrnMap: the map manager's calls for the map (cursors over the grids, heights, tiles) and the tile index check.
#include "Engine/Map/Terrain/TrnMap.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

//============================================================================
// Vertex grids
//============================================================================
// Blocks of the extra column hold one value per block row, 32 block rows to
// an edge block; blocks of the extra line hold 32 values per block column,
// 32 block columns to an edge block (so chunks.x + 1 columns take one block
// more when chunks.x is a multiple of 32). A zeroed guard block follows: a
// peek one line past the extra line stays inside the allocation.
static unsigned Blocks (unsigned n) {
    return (n + CHUNK_SIZE - 1) / CHUNK_SIZE;
}

void TrnVertexGridInit (TileGrid * grid, const Coord2u & dims, unsigned valueBytes) {
    ASSERT(grid);
    ASSERT(valueBytes == 1 || valueBytes == 4);
    ASSERT(dims.x && dims.y);
    const Coord2u  chunks       = { Blocks(dims.x), Blocks(dims.y) };
    const size_t   blockBytes   = (size_t)CHUNK_SIZE * CHUNK_SIZE * valueBytes;
    const size_t   interior     = (size_t)chunks.x * chunks.y;
    const unsigned columnBlocks = Blocks(chunks.y);
    const unsigned lineBlocks   = Blocks(chunks.x + 1);
    u8 * const     storage = (u8 *)MEM_ALLOCZ((interior + columnBlocks + lineBlocks + 1) * blockBytes);

    grid->m_tilesAcross = chunks.x + 1;
    grid->m_tilesDown   = chunks.y + 1;
    grid->m_cellBytes   = valueBytes;
    grid->m_tiles.SetCountExact((chunks.x + 1) * (chunks.y + 1));
    u8 * const columnArea = storage + interior * blockBytes;
    u8 * const lineArea   = columnArea + (size_t)columnBlocks * blockBytes;
    for (unsigned r = 0; r < chunks.y; ++r) {
        for (unsigned c = 0; c < chunks.x; ++c)
            grid->m_tiles[r * (chunks.x + 1) + c] = storage + ((size_t)r * chunks.x + c) * blockBytes;
        grid->m_tiles[r * (chunks.x + 1) + chunks.x] =
            columnArea + (r / CHUNK_SIZE) * blockBytes + (size_t)(r % CHUNK_SIZE) * valueBytes;
    }
    for (unsigned c = 0; c <= chunks.x; ++c)
        grid->m_tiles[chunks.y * (chunks.x + 1) + c] =
            lineArea + (c / CHUNK_SIZE) * blockBytes + (size_t)(c % CHUNK_SIZE) * CHUNK_SIZE * valueBytes;
}

void TrnVertexGridFree (TileGrid * grid) {
    ASSERT(grid);
    // The first interior block opens the one allocation.
    if (grid->m_tiles.Count())
        MemFree(grid->m_tiles[0]);
    grid->m_tiles.Free();
    grid->m_tilesAcross = 0;
    grid->m_tilesDown   = 0;
}

float TrnMapHeight (TrnMapMgr * mgr, unsigned x, unsigned y) {
    float z;
    memcpy(&z, TileGridCell(&mgr->heights, x, y), sizeof(z));
    return z;
}

void TrnMapSetHeight (TrnMapMgr * mgr, unsigned x, unsigned y, float z) {
    memcpy(TileGridCell(&mgr->heights, x, y), &z, sizeof(z));
}

unsigned TrnMapClampTileIndices (TrnMapMgr * mgr) {
    // The blending, the tile calls and the queries index the tile lists with
    // these bytes: an index past the lists would read beyond them.
    const unsigned count  = mgr->GetTileCount();
    unsigned       mended = 0;
    // Line by line, a run of cells of one block at a time.
    for (unsigned y = 0; y <= mgr->dims.y; ++y)
        for (unsigned x = 0; x <= mgr->dims.x; x += CHUNK_SIZE) {
            u8 *           index = TileGridCell(&mgr->tileIndex, x, y);
            const unsigned run   = mgr->dims.x + 1 - x < CHUNK_SIZE ? mgr->dims.x + 1 - x : CHUNK_SIZE;
            for (unsigned i = 0; i < run; ++i)
                if (index[i] >= count) {
                    index[i] = 0;
                    ++mended;
                }
        }
    if (mended)
        LogPrint(LOG_ERROR, "Terrain: %u tile indices at or above the tile count %u read as tile 0", mended, count);
    return mended;
}

TrnChunkBounds TrnMapChunkBounds (const TArray<TrnHeightRange> & ranges, const Coord2u & chunks,
                                  const Coord2u & coord, const TrnRect & mapRect) {
    ASSERT(coord.x < chunks.x && coord.y < chunks.y);
    const float            chunkUnits = (float)(CHUNK_SIZE * XY_DIST);
    const TrnHeightRange & range      = ranges[coord.y * chunks.x + coord.x];
    TrnChunkBounds         box;
    box.x0  = mapRect.x0 + chunkUnits * (float)coord.x;
    box.x1  = box.x0 + chunkUnits;
    box.y1  = mapRect.y1 - chunkUnits * (float)coord.y;
    box.y0  = box.y1 - chunkUnits;
    box.min = range.min;
    box.max = range.max;
    return box;
}

//============================================================================
// The map's calls
//============================================================================
static void CursorOver (TileGridCursor * cursor, TrnTerrain * terrain, TileGrid * grid, const Rect2u & rect) {
    ASSERT(cursor);
    ASSERT_TEXT(rect.x1 <= terrain->dims.x + 1, "rect.x1 <= terrain->dims.x + 1");
    ASSERT_TEXT(rect.y1 <= terrain->dims.y + 1, "rect.y1 <= terrain->dims.y + 1");
    ASSERT_TEXT(rect.x0 <= rect.x1, "rect.x0 <= rect.x1");
    ASSERT_TEXT(rect.y0 <= rect.y1, "rect.y0 <= rect.y1");
    TileGridCursorInit(cursor, grid, rect.x0, rect.y0, rect.x1, rect.y1);
}

void TrnMapGetCellRect (TileGridCursor * cursor, TrnTerrain * terrain, const Rect2u & rect) {
    ASSERT_TEXT(terrain, "terrain");
    CursorOver(cursor, terrain, &terrain->mapMgr.heights, rect);
}

void TrnMapGetVisRect (TileGridCursor * cursor, TrnTerrain * terrain, const Rect2u & rect) {
    ASSERT_TEXT(terrain, "terrain");
    CursorOver(cursor, terrain, &terrain->mapMgr.tileIndex, rect);
}

Coord2u TrnMapCopyHeights (TrnTerrain * terrain, TArray<float> * out) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT(out);
    const Coord2u dims = terrain->dims;
    out->SetCount(dims.x * dims.y);
    for (unsigned y = 0; y < dims.y; ++y)
        for (unsigned x = 0; x < dims.x; ++x)
            (*out)[y * dims.x + x] = TrnMapHeight(&terrain->mapMgr, x, y);
    return dims;
}

u32 TrnMapGetTileAt (TrnTerrain * terrain, const Coord2u & cell) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(cell.x <= terrain->dims.x && cell.y <= terrain->dims.y, "cell within the vertex grid");
    const unsigned tileId = *TileGridCell(&terrain->mapMgr.tileIndex, cell.x, cell.y);
    ASSERT_TEXT(tileId < terrain->mapMgr.GetTileCount(), "tileId < terrain->mapMgr.GetTileCount()");
    // The import refuses tile lists of unequal counts.
    return tileId < terrain->mapMgr.tileIds.Count() ? terrain->mapMgr.tileIds[tileId] : 0;
}

const u32 * TrnMapGetTiles (TrnTerrain * terrain, unsigned * count) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(count, "count");
    const unsigned tiles = terrain->mapMgr.GetTileCount();
    const unsigned ids   = terrain->mapMgr.tileIds.Count();
    *count = tiles < ids ? tiles : ids;
    return terrain->mapMgr.tileIds.Data();
}
