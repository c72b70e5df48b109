// GrCull: which cells of a regular grid on the ground plane (x-y, z up) the view can see.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Rows the caller asks about: min <= row < max.
struct GrCullRange {
    i32 min, max;
};

// The columns of one row that the view touches: first <= column < end.
// {0, 0} for a row the view does not reach.
struct GrCullSpan {
    i32 first, end;
};

// Every cell the view touches lies in first..end (ends exclusive).
struct GrCullBounds {
    i32 firstColumn, firstRow, endColumn, endRow;
};

// A convex footprint has at most one boundary line per vertex of the
// pyramid's outline, and the outline has five vertices at most.
#define GR_CULL_MAX_LINES 5

//============================================================================
// GrCullGrid: the view pyramid of the current transform state, seen from
// straight above, against a grid of cells gridStep in size with cell (0, 0)
// at the origin. Fills horzLineData (one span per row of horzLineRange) and
// overallBounds, each when given. Without row spans the row range must be
// empty; at least one of the two must be asked for. The answer may be a
// cell wider than the footprint where a corner of it falls inside a row; it
// never leaves out a cell the footprint covers.
//============================================================================
void GrCullGrid (const Vec2 & gridStep, const GrCullRange & horzLineRange, GrCullSpan * horzLineData,
                 GrCullBounds * overallBounds);

// The same for any pyramid laid out like the view's: planes 0 to 3 the sides
// and 4 the far plane, all facing outwards; points 0 the apex and 1 to 4 the
// far corners, corner k shared by sides k - 1 and k (side 0 by corners 4 and 1).
void GrCullGridPyramid (const Plane planes[5], const Vec3 points[5], const Vec2 & gridStep,
                        const GrCullRange & horzLineRange, GrCullSpan * horzLineData, GrCullBounds * overallBounds);

// The boundary lines of the pyramid's footprint that bound it in x: each
// (x, y, z) = (a, b, c) with a^2 + b^2 = 1 and a != 0, the footprint on the
// side where a x + b y + c <= 0. Edges the footprint's bounding rectangle
// settles (horizontal lines) are left to it. Returns the count.
u32 GrCullBuildLines (const Plane planes[5], const Vec3 points[5], Vec3 lines[GR_CULL_MAX_LINES]);
