// GrCull: which cells of a regular grid on the ground plane (x-y, z up) the view can see.
#include "Engine/Gr/GrCull.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTrans.h"

static const u32 MAX_LINE_COUNT = GR_CULL_MAX_LINES;

// Rounding may let a row's left end pass its right end by a little where the
// footprint narrows to a point; more than this means the lines disagree.
static const float TOLERANCE = 0.1f;

// The eight edges of the pyramid: the two planes that meet there, its two end
// points, and for each plane the points that decide whether the edge outlines
// the plane's face when that face stands upright (its projection is then a
// segment, and only the edge that spans it bounds the footprint).
struct CullEdge {
    u8 planeA, planeB;
    u8 pointA, pointB;
    u8 checkA[2];
    u8 checkB[2];
};

static const CullEdge s_edges[8] = {
    { 0, 1, 0, 1, { 4, 4 }, { 2, 2 } }, { 1, 2, 0, 2, { 1, 1 }, { 3, 3 } }, { 2, 3, 0, 3, { 2, 2 }, { 4, 4 } },
    { 3, 0, 0, 4, { 3, 3 }, { 1, 1 } }, { 0, 4, 1, 4, { 0, 0 }, { 3, 2 } }, { 1, 4, 2, 1, { 0, 0 }, { 4, 4 } },
    { 2, 4, 3, 2, { 0, 0 }, { 1, 4 } }, { 3, 4, 4, 3, { 0, 0 }, { 2, 1 } },
};

//============================================================================
// Helpers
//============================================================================
// Distances on the plane: an upright face's points all project onto one
// segment, and only their places along it matter.
static float DistSqXY (const Vec3 & a, const Vec3 & b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// An upright face projects onto a segment; the edge outlines the footprint
// only when the face's other points fall between its ends.
static bool EdgeSpansFace (const Vec3 points[5], const u8 check[2], const Vec3 & pa, const Vec3 & pb) {
    const float lenSq = DistSqXY(pa, pb);
    for (unsigned i = 0; i < 2; ++i) {
        const Vec3 & p = points[check[i]];
        if (DistSqXY(p, pa) > lenSq || DistSqXY(p, pb) > lenSq)
            return false;
    }
    return true;
}

static void AddLine (Vec3 * lines, u32 * lineCount, const Vec3 & line) {
    // Two faces of one outline can project onto the same line.
    for (u32 i = 0; i < *lineCount; ++i) {
        if (lines[i].x == line.x && lines[i].y == line.y && lines[i].z == line.z)
            return;
    }
    ASSERT(*lineCount < MAX_LINE_COUNT);
    lines[(*lineCount)++] = line;
}

//============================================================================
// Culling
//============================================================================
u32 GrCullBuildLines (const Plane planes[5], const Vec3 points[5], Vec3 lines[GR_CULL_MAX_LINES]) {
    u32 lineCount = 0;
    for (const CullEdge & edge : s_edges) {
        const Vec3 &  pa = points[edge.pointA];
        const Vec3 &  pb = points[edge.pointB];
        const Plane & na = planes[edge.planeA];
        const Plane & nb = planes[edge.planeB];

        // Seen end-on from above: no direction in the plane.
        if (pa.x == pb.x && pa.y == pb.y)
            continue;
        // Both faces look up, or both down: the edge lies inside the outline.
        if ((na.nz < 0 && nb.nz < 0) || (na.nz > 0 && nb.nz > 0))
            continue;
        if (na.nz == 0 && !EdgeSpansFace(points, edge.checkA, pa, pb))
            continue;
        if (nb.nz == 0 && !EdgeSpansFace(points, edge.checkB, pa, pb))
            continue;

        const float ex     = pb.x - pa.x;
        const float ey     = pb.y - pa.y;
        const float recipL = MathRecipSqrtFast(ex * ex + ey * ey);
        Vec3        line;
        line.x = (pa.y - pb.y) * recipL;
        line.y = (pb.x - pa.x) * recipL;
        line.z = -(line.x * pa.x + line.y * pa.y);
        // Horizontal: the footprint's first and end rows already bound it.
        if (line.x == 0)
            continue;

        // Turn the line's normal to the side the two faces look to, which
        // is outside the footprint.
        const float outX       = na.nx + nb.nx;
        const float outY       = na.ny + nb.ny;
        const bool  outsideUp  = outX * ey - outY * ex > 0;
        const bool  lineNormUp = line.x * ey - line.y * ex > 0;
        if (outsideUp != lineNormUp) {
            line.x = -line.x;
            line.y = -line.y;
            line.z = -line.z;
        }
        AddLine(lines, &lineCount, line);
    }
    return lineCount;
}

static void CheckArgs (const Vec2 & gridStep, const GrCullRange & horzLineRange, const GrCullSpan * horzLineData,
                       const GrCullBounds * overallBounds) {
    ASSERT(gridStep.x > 0);
    ASSERT(gridStep.y > 0);
    ASSERT(horzLineData || (horzLineRange.min == horzLineRange.max));
    ASSERT(horzLineData || overallBounds);
}

static void CullPyramid (const Plane planes[5], const Vec3 points[5], const Vec2 & gridStep,
                         const GrCullRange & horzLineRange, GrCullSpan * horzLineData, GrCullBounds * overallBounds) {
    float minX = points[0].x, maxX = points[0].x;
    float minY = points[0].y, maxY = points[0].y;
    for (unsigned i = 1; i < 5; ++i) {
        if (points[i].x < minX)
            minX = points[i].x;
        if (points[i].x > maxX)
            maxX = points[i].x;
        if (points[i].y < minY)
            minY = points[i].y;
        if (points[i].y > maxY)
            maxY = points[i].y;
    }
    const i32 firstColumn = MathFloorInt(minX / gridStep.x);
    const i32 firstRow    = MathFloorInt(minY / gridStep.y);
    const i32 endColumn   = MathCeilInt(maxX / gridStep.x);
    const i32 endRow      = MathCeilInt(maxY / gridStep.y);

    if (horzLineData) {
        Vec3      lines[MAX_LINE_COUNT];
        const u32 lineCount = GrCullBuildLines(planes, points, lines);

        GrCullSpan * span = horzLineData;
        for (i32 row = horzLineRange.min; row < horzLineRange.max; ++row, ++span) {
            if (row < firstRow || row >= endRow) {
                span->first = 0;
                span->end   = 0;
                continue;
            }
            const float y0 = gridStep.y * (float)row;
            const float y1 = y0 + gridStep.y;
            float       x0 = minX;
            float       x1 = maxX;
            for (const Vec3 * curr = lines; curr != lines + lineCount; ++curr) {
                ASSERT(curr->x);
                // Each line bounds one end; take it where the row lets that
                // end reach farthest.
                const float y = (curr->y > 0) ? y0 : y1;
                const float x = (-curr->y * y - curr->z) / curr->x;
                if (curr->x < 0) {
                    if (x > x0)
                        x0 = x;
                }
                else if (x < x1) {
                    x1 = x;
                }
            }
            ASSERT(x1 + TOLERANCE >= x0);
            span->first = MathFloorInt(x0 / gridStep.x);
            span->end   = MathCeilInt(x1 / gridStep.x);
        }
    }

    if (overallBounds) {
        overallBounds->firstColumn = firstColumn;
        overallBounds->firstRow    = firstRow;
        overallBounds->endColumn   = endColumn;
        overallBounds->endRow      = endRow;
    }
}

//============================================================================
// Exported functions
//============================================================================
void GrCullGridPyramid (const Plane planes[5], const Vec3 points[5], const Vec2 & gridStep,
                        const GrCullRange & horzLineRange, GrCullSpan * horzLineData, GrCullBounds * overallBounds) {
    CheckArgs(gridStep, horzLineRange, horzLineData, overallBounds);
    CullPyramid(planes, points, gridStep, horzLineRange, horzLineData, overallBounds);
}

void GrCullGrid (const Vec2 & gridStep, const GrCullRange & horzLineRange, GrCullSpan * horzLineData,
                 GrCullBounds * overallBounds) {
    CheckArgs(gridStep, horzLineRange, horzLineData, overallBounds);
    const Plane * planes;
    const Vec3 *  points;
    GrFrustumGetPlanes(GrFrustumGetCurrent(), &planes, &points);
    CullPyramid(planes, points, gridStep, horzLineRange, horzLineData, overallBounds);
}
