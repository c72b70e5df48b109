// GrGridWalk: walks, cell by cell and in order, the cells of a grid that a segment or a ray crosses.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// CGridWalker
//
// The grid lies on the x-y plane; row 0 is the row at its max y, columns run
// from min x. A point on a line between cells belongs to the cell on its +x
// side and its -y side (the row below the line); the grid's own max edges
// belong to its last column and row. Where a walk passes exactly through a
// cell corner it takes the row change first, so it visits the cell beside
// the corner in y before the diagonal one. A walk ending exactly on a cell
// line enters the cell beyond it.
//============================================================================
class CGridWalker {
public:
    CGridWalker ();

    // rect: {min x, min y, max x, max y}; dims: cells along x and y.
    void Init (const float rect[4], const u32 dims[2]);

    // Walk along the segment from a to b; true when its first cell was found
    // (a point inside the grid, or where the segment enters it).
    bool BeginLine (const float a[2], const float b[2]);
    // Walk along the ray from a, limited to the cells covering the world
    // rectangle; true when its first cell was found inside them.
    bool BeginRect (const float a[2], const float direction[2], const float rect[4]);
    // Moves into the next cell; true while that cell is inside the grid (or
    // the bounded rectangle of cells).
    bool Step ();

    // The current cell's world rectangle {min x, min y, max x, max y}.
    void GetBounds (float rect[4]) const;

    u32   GetColumn () const { return m_cell[0]; }
    u32   GetRow () const { return m_cell[1]; }
    float GetX () const { return m_pos[0]; }
    float GetY () const { return m_pos[1]; }
    // Distance left to walk: +infinity for a ray.
    float GetRemaining () const;

private:
    bool Locate ();
    bool Inside () const;
    double LineX (u32 column) const;
    double LineY (u32 row) const;

    u32   m_bounded;
    u32   m_limits[4];
    u32   m_dims[2];
    float m_rect[4];
    float m_pos[2];
    float m_dir[2];   // unit direction; (0, 0) for a zero-length segment
    u32   m_cell[2];
    float m_cellSize[2];

    // The walk is kept as a parameter along origin + s * delta (delta the
    // whole segment, or the ray's direction) so that crossings at cell corners
    // and at the segment's end are decided from the inputs, not from sums of
    // rounded steps.
    double m_origin[2];
    double m_delta[2];
    double m_param;
    double m_maxParam;
};
