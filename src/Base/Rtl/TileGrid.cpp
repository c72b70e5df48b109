// TileGrid: allocation of the tiled grid and the cursor's seek.
#include "Base/Rtl/TileGrid.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

void TileGridInit (TileGrid * grid, unsigned width, unsigned height, unsigned cellBytes) {
    ASSERT(cellBytes == 1 || cellBytes == 4);
    grid->m_tilesAcross = (width + TILE_GRID_TILE_CELLS - 1) >> TILE_GRID_TILE_LOG2;
    grid->m_tilesDown   = (height + TILE_GRID_TILE_CELLS - 1) >> TILE_GRID_TILE_LOG2;
    grid->m_cellBytes   = cellBytes;
    const u64 tiles     = (u64)grid->m_tilesAcross * grid->m_tilesDown;
    ASSERT(tiles <= 0xFFFF);
    grid->m_tiles.SetCountExact((unsigned)tiles);
    const size_t tileBytes = (size_t)TILE_GRID_TILE_CELLS * TILE_GRID_TILE_CELLS * cellBytes;
    for (unsigned i = 0; i < grid->m_tiles.Count(); ++i)
        grid->m_tiles[i] = (u8 *)MEM_ALLOCZ(tileBytes);
}

void TileGridDestroy (TileGrid * grid) {
    for (unsigned i = 0; i < grid->m_tiles.Count(); ++i)
        MemFree(grid->m_tiles[i]);
    grid->m_tiles.SetCountExact(0);
    grid->m_tilesAcross = 0;
    grid->m_tilesDown   = 0;
}

u8 * TileGridCell (TileGrid * grid, unsigned x, unsigned y) {
    ASSERT((x >> TILE_GRID_TILE_LOG2) < grid->m_tilesAcross && (y >> TILE_GRID_TILE_LOG2) < grid->m_tilesDown);
    const unsigned tile  = (y >> TILE_GRID_TILE_LOG2) * grid->m_tilesAcross + (x >> TILE_GRID_TILE_LOG2);
    const unsigned place = (y & (TILE_GRID_TILE_CELLS - 1)) * TILE_GRID_TILE_CELLS + (x & (TILE_GRID_TILE_CELLS - 1));
    return grid->m_tiles[tile] + (size_t)place * grid->m_cellBytes;
}

void TileGridCursorInit (TileGridCursor * cursor, TileGrid * grid, unsigned x0, unsigned y0, unsigned x1,
                         unsigned y1) {
    cursor->m_grid = grid;
    cursor->m_x0   = x0;
    cursor->m_y0   = y0;
    cursor->m_x1   = x1;
    cursor->m_y1   = y1;
    TileGridCursorSeek(cursor, x0, y0);
}

void TileGridCursorSeek (TileGridCursor * cursor, unsigned x, unsigned y) {
    TileGrid * grid = cursor->m_grid;
    // Both tile coordinates are checked, not only the tile index: a column
    // past the last tile of a row would otherwise land in the next tile row.
    if ((x >> TILE_GRID_TILE_LOG2) >= grid->m_tilesAcross || (y >> TILE_GRID_TILE_LOG2) >= grid->m_tilesDown) {
        x = 0;
        y = 0;
    }
    const unsigned index = (y >> TILE_GRID_TILE_LOG2) * grid->m_tilesAcross + (x >> TILE_GRID_TILE_LOG2);
    ASSERT(index < grid->m_tiles.Count());

    const unsigned inTile = TILE_GRID_TILE_CELLS - (x & (TILE_GRID_TILE_CELLS - 1));
    const unsigned inSpan = x < cursor->m_x1 ? cursor->m_x1 - x : 0;
    cursor->m_x    = x;
    cursor->m_y    = y;
    cursor->m_run  = inTile < inSpan ? inTile : inSpan;
    cursor->m_tile = grid->m_tiles.Data() + index;
    const unsigned place = (y & (TILE_GRID_TILE_CELLS - 1)) * TILE_GRID_TILE_CELLS + (x & (TILE_GRID_TILE_CELLS - 1));
    cursor->m_cell = *cursor->m_tile + (size_t)place * grid->m_cellBytes;
    cursor->m_last = cursor->m_run ? cursor->m_cell + (size_t)(cursor->m_run - 1) * grid->m_cellBytes : cursor->m_cell;
}
