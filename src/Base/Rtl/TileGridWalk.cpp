// TileGridWalk: the row cursor's advance and skip, and its peeks at the four neighbours of the current cell.
#include "Base/Rtl/TileGrid.h"

#include "Base/Rtl/Assert.h"

#define TILE_MASK (TILE_GRID_TILE_CELLS - 1)

unsigned TileGridCursorColumn (const TileGridCursor * cursor) {
    const unsigned bytes = cursor->m_grid->m_cellBytes;
    if (!cursor->m_run)
        return cursor->m_x;
    const unsigned afterCurrent = (unsigned)((cursor->m_last - cursor->m_cell) / bytes);
    return cursor->m_x + cursor->m_run - 1 - afterCurrent;
}

bool TileGridCursorAdvance (TileGridCursor * cursor) {
    if (cursor->m_run && cursor->m_cell != cursor->m_last) {
        cursor->m_cell += cursor->m_grid->m_cellBytes;
        return true;
    }
    // A span reaching past the grid's tiles is the caller's fault: the seek
    // would fall back to cell (0, 0) and the walk would start over forever.
    const TileGrid * grid = cursor->m_grid;
    const unsigned   x    = cursor->m_x + cursor->m_run;
    if (cursor->m_run && x < cursor->m_x1) {
        ASSERT_TEXT((x >> TILE_GRID_TILE_LOG2) < grid->m_tilesAcross, "span inside the grid");
        TileGridCursorSeek(cursor, x, cursor->m_y);
        return true;
    }
    const unsigned y = cursor->m_y + 1;
    if (y >= cursor->m_y1)
        return false;
    ASSERT_TEXT((y >> TILE_GRID_TILE_LOG2) < grid->m_tilesDown &&
                    (cursor->m_x0 >> TILE_GRID_TILE_LOG2) < grid->m_tilesAcross,
                "span inside the grid");
    TileGridCursorSeek(cursor, cursor->m_x0, y);
    return true;
}

bool TileGridCursorSkip (TileGridCursor * cursor, unsigned n) {
    const unsigned bytes = cursor->m_grid->m_cellBytes;
    while (n) {
        const unsigned left = cursor->m_run ? (unsigned)((cursor->m_last - cursor->m_cell) / bytes) : 0;
        if (n <= left) {
            cursor->m_cell += (size_t)n * bytes;
            return true;
        }
        cursor->m_cell = cursor->m_last;
        n -= left;
        if (!TileGridCursorAdvance(cursor))
            return false;
        --n;
    }
    return true;
}

// The cell (x, y) that lies one step from the current cell, found from the
// current tile slot when the step crosses into a neighbouring tile.
static u8 * PeekAcross (const TileGridCursor * cursor, int dx, int dy) {
    const TileGrid * grid  = cursor->m_grid;
    const unsigned   bytes = grid->m_cellBytes;
    const unsigned   x     = TileGridCursorColumn(cursor);
    const unsigned   y     = cursor->m_y;
    const unsigned   nx    = x + (unsigned)dx;
    const unsigned   ny    = y + (unsigned)dy;
    ASSERT_TEXT((nx >> TILE_GRID_TILE_LOG2) < grid->m_tilesAcross && (ny >> TILE_GRID_TILE_LOG2) < grid->m_tilesDown,
                "peeked cell inside the grid");
    if ((nx >> TILE_GRID_TILE_LOG2) == (x >> TILE_GRID_TILE_LOG2) &&
        (ny >> TILE_GRID_TILE_LOG2) == (y >> TILE_GRID_TILE_LOG2))
        return cursor->m_cell + ((ptrdiff_t)dy * TILE_GRID_TILE_CELLS + dx) * (ptrdiff_t)bytes;
    const ptrdiff_t tileStep = dx ? dx : (ptrdiff_t)dy * (ptrdiff_t)grid->m_tilesAcross;
    const u8 *      tile     = cursor->m_tile[tileStep];
    const unsigned  place    = (ny & TILE_MASK) * TILE_GRID_TILE_CELLS + (nx & TILE_MASK);
    return (u8 *)tile + (size_t)place * bytes;
}

u8 * TileGridCursorPeekRight (const TileGridCursor * cursor) {
    return PeekAcross(cursor, 1, 0);
}

u8 * TileGridCursorPeekLeft (const TileGridCursor * cursor) {
    return PeekAcross(cursor, -1, 0);
}

u8 * TileGridCursorPeekUp (const TileGridCursor * cursor) {
    return PeekAcross(cursor, 0, -1);
}

u8 * TileGridCursorPeekDown (const TileGridCursor * cursor) {
    return PeekAcross(cursor, 0, 1);
}
