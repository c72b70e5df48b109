// TileGrid: a two-dimensional grid of cells stored in square tiles of 32 x 32 cells, and its row cursor.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

#define TILE_GRID_TILE_LOG2 5
#define TILE_GRID_TILE_CELLS (1u << TILE_GRID_TILE_LOG2)

// Cell (x, y) lives in tile (x >> 5) + (y >> 5) * tiles across, at place
// (y & 31) * 32 + (x & 31) of that tile. Tiles keep a run of neighbouring
// cells together in memory, so walks over a small window stay in few pages.
struct TileGrid {
    unsigned     m_tilesAcross;
    unsigned     m_tilesDown;
    unsigned     m_cellBytes;   // 4 (floats) or 1
    TArray<u8 *> m_tiles;       // row-major tile order
};

// A grid of at least width x height cells, every cell zero. Sizes come from
// the program (terrain dimensions already checked), never from file data.
void TileGridInit (TileGrid * grid, unsigned width, unsigned height, unsigned cellBytes);
void TileGridDestroy (TileGrid * grid);
u8 * TileGridCell (TileGrid * grid, unsigned x, unsigned y);

// A row cursor over the span of columns x0..x1-1 and rows y0..y1-1.
struct TileGridCursor {
    TileGrid * m_grid;
    unsigned   m_x0, m_y0, m_x1, m_y1;
    unsigned   m_x, m_y;        // the cell where the current run began
    u8 **      m_tile;          // the run's slot in the tile list
    unsigned   m_run;           // cells of the run: to the tile's or the span's end of the row
    u8 *       m_cell;          // the current cell
    u8 *       m_last;          // the run's last cell
};

// Sets the span and seeks its first cell.
void TileGridCursorInit (TileGridCursor * cursor, TileGrid * grid, unsigned x0, unsigned y0, unsigned x1,
                         unsigned y1);
// Positions the cursor on cell (x, y); a cell outside the grid's tiles gives
// cell (0, 0) instead. A cell at or beyond the span's end column starts an
// empty run.
void TileGridCursorSeek (TileGridCursor * cursor, unsigned x, unsigned y);

// Moves one cell east: along the run, into the next tile of the row when the
// run ends, and to column x0 of the next row when the span's row ends. Returns
// false, leaving the cursor where it was, when that row would be y1.
bool TileGridCursorAdvance (TileGridCursor * cursor);
// Advances n cells; false when the walk would leave the span's last row (the
// cursor then rests on the span's last cell).
bool TileGridCursorSkip (TileGridCursor * cursor, unsigned n);
// The column of the current cell.
unsigned TileGridCursorColumn (const TileGridCursor * cursor);

// The cell east, west, north (row - 1) or south (row + 1) of the current one,
// across tile boundaries and regardless of the span. The neighbour must lie
// inside the grid's tiles.
u8 * TileGridCursorPeekRight (const TileGridCursor * cursor);
u8 * TileGridCursorPeekLeft (const TileGridCursor * cursor);
u8 * TileGridCursorPeekUp (const TileGridCursor * cursor);
u8 * TileGridCursorPeekDown (const TileGridCursor * cursor);
