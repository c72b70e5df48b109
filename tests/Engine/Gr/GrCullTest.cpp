// GrCullTest: the grid cells a view pyramid covers, against the cells its outline overlaps cell by cell.
#include "Engine/Gr/GrCull.h"

#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTrans.h"
#include "GrTestBackend.h"
#include "TestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace GrCullTest {

struct CullPt {
    double x, y;
};

// The outline of the points seen from above, counter-clockwise (monotone chain).
std::vector<CullPt> CullHull (const Vec3 points[5]) {
    std::vector<CullPt> p;
    for (unsigned i = 0; i < 5; ++i)
        p.push_back({ points[i].x, points[i].y });
    std::sort(p.begin(), p.end(),
              [] (const CullPt & a, const CullPt & b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [] (const CullPt & o, const CullPt & a, const CullPt & b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<CullPt> hull(2 * p.size());
    size_t              k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Keeps the part of the polygon where s * (coord - bound) <= 0 along one axis.
std::vector<CullPt> CullClip (const std::vector<CullPt> & poly, bool alongX, double bound, double s) {
    std::vector<CullPt> out;
    auto                inside = [&] (const CullPt & p) { return s * ((alongX ? p.x : p.y) - bound) <= 0; };
    for (size_t i = 0; i < poly.size(); ++i) {
        const CullPt & a = poly[i];
        const CullPt & b = poly[(i + 1) % poly.size()];
        if (inside(a))
            out.push_back(a);
        if (inside(a) != inside(b)) {
            const double ca = alongX ? a.x : a.y;
            const double cb = alongX ? b.x : b.y;
            const double t  = (bound - ca) / (cb - ca);
            out.push_back({ a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) });
        }
    }
    return out;
}

double CullArea (const std::vector<CullPt> & poly) {
    double sum = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const CullPt & a = poly[i];
        const CullPt & b = poly[(i + 1) % poly.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return fabs(sum) / 2;
}

// Whether the outline covers some of the cell.
bool CullCellTouched (const std::vector<CullPt> & hull, double x0, double y0, double x1, double y1) {
    std::vector<CullPt> p = CullClip(hull, true, x0, -1);
    p                     = CullClip(p, true, x1, 1);
    p                     = CullClip(p, false, y0, -1);
    p                     = CullClip(p, false, y1, 1);
    return CullArea(p) > 1e-9 * (x1 - x0) * (y1 - y0);
}

struct CullBox {
    double minX, minY, maxX, maxY;
};

CullBox CullBoxOf (const Vec3 points[5]) {
    CullBox b = { points[0].x, points[0].y, points[0].x, points[0].y };
    for (unsigned i = 1; i < 5; ++i) {
        b.minX = std::min(b.minX, (double)points[i].x);
        b.minY = std::min(b.minY, (double)points[i].y);
        b.maxX = std::max(b.maxX, (double)points[i].x);
        b.maxY = std::max(b.maxY, (double)points[i].y);
    }
    return b;
}

double CullDistToInt (double v) {
    return fabs(v - floor(v + 0.5));
}

// The rows of range around the footprint, each checked against the cells
// the outline overlaps. Where no corner of the outline falls inside a row,
// one edge bounds each end of it and the answer is exact; where one does,
// the answer may be wider but stays within the footprint's rectangle.
void CullCheckAgainstCells (const Vec3 points[5], const Vec2 & step, const GrCullRange & range,
                            const std::vector<GrCullSpan> & spans, const char * what) {
    const std::vector<CullPt> hull      = CullHull(points);
    const CullBox             box       = CullBoxOf(points);
    const i32                 firstRow  = (i32)floor(box.minY / step.y);
    const i32                 endRow    = (i32)ceil(box.maxY / step.y);
    const i32                 firstCol  = (i32)floor(box.minX / step.x);
    const i32                 endCol    = (i32)ceil(box.maxX / step.x);
    unsigned                  exactRows = 0;
    for (i32 row = range.min; row < range.max; ++row) {
        const GrCullSpan & got = spans[row - range.min];
        if (row < firstRow || row >= endRow) {
            EXPECT_EQ(got.first, 0) << what << " row " << row;
            EXPECT_EQ(got.end, 0) << what << " row " << row;
            continue;
        }
        const double y0 = step.y * row, y1 = y0 + step.y;
        i32          lo = INT32_MAX, hi = INT32_MIN;
        for (i32 col = firstCol - 2; col < endCol + 2; ++col) {
            if (CullCellTouched(hull, step.x * col, y0, step.x * (col + 1), y1)) {
                lo = std::min(lo, col);
                hi = std::max(hi, col + 1);
            }
        }
        // A row the outline meets only along its edge has no cells to check.
        if (lo > hi)
            continue;
        EXPECT_LE(got.first, lo) << what << " row " << row << ": a covered cell is left out";
        EXPECT_GE(got.end, hi) << what << " row " << row << ": a covered cell is left out";
        EXPECT_GE(got.first, firstCol) << what << " row " << row;
        EXPECT_LE(got.end, endCol) << what << " row " << row;

        bool cornerInside = false;
        for (const CullPt & p : hull)
            cornerInside |= p.y > y0 + 1e-4 && p.y < y1 - 1e-4;
        if (cornerInside)
            continue;
        // The row's true left and right ends, to see whether rounding could
        // put them in the neighbouring cell.
        double left = INFINITY, right = -INFINITY;
        for (size_t i = 0; i < hull.size(); ++i) {
            std::vector<CullPt> seg = { hull[i], hull[(i + 1) % hull.size()] };
            for (double y : { y0, y1 }) {
                const CullPt & a = seg[0];
                const CullPt & b = seg[1];
                if ((a.y - y) * (b.y - y) <= 0 && a.y != b.y) {
                    const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
                    left           = std::min(left, x);
                    right          = std::max(right, x);
                }
            }
        }
        if (CullDistToInt(left / step.x) < 1e-3 || CullDistToInt(right / step.x) < 1e-3)
            continue;
        ++exactRows;
        EXPECT_EQ(got.first, lo) << what << " row " << row;
        EXPECT_EQ(got.end, hi) << what << " row " << row;
    }
    // The cases are chosen so that most rows have one edge at each end.
    EXPECT_GT(exactRows, 0u) << what;
}

// Plane through a, b, c (normal (c - a) x (b - a)), turned to face away from inner.
Plane CullPlane (const Vec3 & a, const Vec3 & b, const Vec3 & c, const Vec3 & inner) {
    const double ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
    const double vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
    double       nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len, ny /= len, nz /= len;
    double d = -(nx * b.x + ny * b.y + nz * b.z);
    if (nx * inner.x + ny * inner.y + nz * inner.z + d > 0)
        nx = -nx, ny = -ny, nz = -nz, d = -d;
    return { (float)nx, (float)ny, (float)nz, (float)d };
}

// A pyramid laid out like the view's: the four sides through the apex and
// two neighbouring corners, the far plane through the corners.
struct CullPyramid {
    Vec3  points[5];
    Plane planes[5];
};

CullPyramid CullMakePyramid (const Vec3 & apex, const Vec3 & c1, const Vec3 & c2, const Vec3 & c3, const Vec3 & c4) {
    CullPyramid p;
    p.points[0] = apex;
    p.points[1] = c1;
    p.points[2] = c2;
    p.points[3] = c3;
    p.points[4] = c4;
    Vec3 inner  = { 0, 0, 0 };
    for (const Vec3 & v : p.points)
        inner = { inner.x + v.x / 5, inner.y + v.y / 5, inner.z + v.z / 5 };
    const Vec3 * q = p.points;
    p.planes[0]    = CullPlane(q[4], q[1], q[0], inner);
    p.planes[1]    = CullPlane(q[1], q[2], q[0], inner);
    p.planes[2]    = CullPlane(q[2], q[3], q[0], inner);
    p.planes[3]    = CullPlane(q[3], q[4], q[0], inner);
    p.planes[4]    = CullPlane(q[2], q[1], q[3], inner);
    return p;
}

// Every line is an outline edge: two of the points lie on it and all of them
// on its inner side.
void CullExpectOutlineLines (const Vec3 points[5], const Vec3 * lines, u32 count, const char * what) {
    for (u32 i = 0; i < count; ++i) {
        const Vec3 & l = lines[i];
        EXPECT_NEAR(l.x * l.x + l.y * l.y, 1.0, 0.01) << what;
        EXPECT_NE(l.x, 0.0f) << what;
        unsigned on = 0;
        for (unsigned k = 0; k < 5; ++k) {
            const double side = l.x * points[k].x + l.y * points[k].y + l.z;
            EXPECT_LE(side, 1e-3 * (1 + fabs(l.z))) << what << " line " << i << " point " << k;
            on += fabs(side) <= 1e-3 * (1 + fabs(l.z));
        }
        EXPECT_GE(on, 2u) << what << " line " << i;
    }
}

std::vector<GrCullSpan> CullRun (const CullPyramid & p, const Vec2 & step, const GrCullRange & range,
                                 GrCullBounds * bounds) {
    std::vector<GrCullSpan> spans(range.max - range.min, GrCullSpan { -99, -99 });
    GrCullGridPyramid(p.planes, p.points, step, range, spans.data(), bounds);
    return spans;
}

GrCullRange CullRangeAround (const Vec3 points[5], const Vec2 & step) {
    const CullBox box = CullBoxOf(points);
    return { (i32)floor(box.minY / step.y) - 3, (i32)ceil(box.maxY / step.y) + 3 };
}

void CullResetTransforms () {
    for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
        GrTransformSetIdentity(t);
}

// The view pyramid needs a device: one on the recording back-end.
class CullFixture : public ::testing::Test {
protected:
    void SetUp () override {
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        CullResetTransforms();
    }
    void TearDown () override {
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        CullResetTransforms();
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

struct CullCamera {
    const char * name;
    Vec3         eye, target, up;
    float        fov, farDist, aspect;
    Vec2         step;
};

const CullCamera kCullCameras[] = {
    { "oblique down", { 10, 20, 30 }, { 40, 60, 0 }, { 0, 0, 1 }, 1.0f, 100, 1.5f, { 4, 4 } },
    { "oblique, odd cells", { -7, 3, 18 }, { 20, -40, 2 }, { 0, 0, 1 }, 1.2f, 150, 1.333f, { 3.7f, 5.3f } },
    { "steep, eye over the far face", { 0, 0, 50 }, { 3, 7, 0 }, { 0, 0, 1 }, 0.9f, 120, 1.777f, { 2.5f, 2.5f } },
    { "looking up", { 0, 0, 0 }, { 30, -10, 20 }, { 0, 0, 1 }, 1.1f, 80, 1.5f, { 4, 3 } },
    { "rolled, near level",
      { 5, 5, 2 },
      { 100, 37, -3 },
      { 0.28604f, -0.09535f, 0.95346f },
      1.0f,
      200,
      1.6f,
      { 8, 8 } },
    { "large cells", { 100, -50, 40 }, { 160, 30, 0 }, { 0, 0, 1 }, 1.3f, 400, 1.5f, { 64, 64 } },
    { "fine cells", { 1, 1, 6 }, { -8, 5, 0 }, { 0, 0, 1 }, 0.8f, 25, 1.25f, { 0.5f, 0.75f } },
    { "negative quadrant", { -300, -200, 25 }, { -340, -260, 0 }, { 0, 0, 1 }, 1.0f, 120, 1.5f, { 16, 16 } },
};

} // namespace GrCullTest

using namespace GrCullTest;

TEST_F(CullFixture, RowsMatchTheCellsTheViewCovers) {
    for (const CullCamera & c : kCullCameras) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, c.fov, c.farDist, c.aspect, GR_PERSPECTIVE_HORIZONTAL);
        GrTransformLookAt(GR_TRANSFORM_VIEW, c.eye, c.target, c.up);
        const Plane * planes;
        const Vec3 *  points;
        GrFrustumGetPlanes(GrFrustumGetCurrent(), &planes, &points);

        const GrCullRange       range = CullRangeAround(points, c.step);
        std::vector<GrCullSpan> spans(range.max - range.min, GrCullSpan { -99, -99 });
        GrCullBounds            bounds = { -99, -99, -99, -99 };
        GrCullGrid(c.step, range, spans.data(), &bounds);
        CullCheckAgainstCells(points, c.step, range, spans, c.name);

        const CullBox box = CullBoxOf(points);
        EXPECT_EQ(bounds.firstColumn, (i32)floor(box.minX / c.step.x)) << c.name;
        EXPECT_EQ(bounds.firstRow, (i32)floor(box.minY / c.step.y)) << c.name;
        EXPECT_EQ(bounds.endColumn, (i32)ceil(box.maxX / c.step.x)) << c.name;
        EXPECT_EQ(bounds.endRow, (i32)ceil(box.maxY / c.step.y)) << c.name;

        Vec3      lines[GR_CULL_MAX_LINES];
        const u32 count = GrCullBuildLines(planes, points, lines);
        CullExpectOutlineLines(points, lines, count, c.name);
    }
}

TEST_F(CullFixture, OnlyTheBoundsWithAnEmptyRowRange) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 1.5f, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3 { 10, 20, 30 }, Vec3 { 40, 60, 0 }, Vec3 { 0, 0, 1 });
    const Plane * planes;
    const Vec3 *  points;
    GrFrustumGetPlanes(GrFrustumGetCurrent(), &planes, &points);
    const CullBox box = CullBoxOf(points);

    GrCullBounds bounds = { -99, -99, -99, -99 };
    GrCullGrid(Vec2 { 5, 5 }, GrCullRange { 7, 7 }, nullptr, &bounds);
    EXPECT_EQ(bounds.firstColumn, (i32)floor(box.minX / 5));
    EXPECT_EQ(bounds.firstRow, (i32)floor(box.minY / 5));
    EXPECT_EQ(bounds.endColumn, (i32)ceil(box.maxX / 5));
    EXPECT_EQ(bounds.endRow, (i32)ceil(box.maxY / 5));
}

// Straight down: the four sides all face up, so no edge from the apex
// outlines the footprint; the far face's rectangle does, and its edges along
// x (a = 0) are left to the first and end rows.
TEST(GrCullLines, StraightDownKeepsOnlyTheFarEdgesThatBoundX) {
    const CullPyramid p = CullMakePyramid({ 1, 2, 40 }, { -3, -1, 0 }, { 5, -1, 0 }, { 5, 5, 0 }, { -3, 5, 0 });
    for (unsigned i = 0; i < 4; ++i)
        ASSERT_GT(p.planes[i].nz, 0) << "side " << i;
    Vec3      lines[GR_CULL_MAX_LINES];
    const u32 count = GrCullBuildLines(p.planes, p.points, lines);
    ASSERT_EQ(count, 2u);
    CullExpectOutlineLines(p.points, lines, count, "straight down");
    for (u32 i = 0; i < count; ++i)
        EXPECT_NEAR(fabs(lines[i].x), 1.0, 0.01);

    // Turned a little, all four far edges bound x.
    const CullPyramid q =
        CullMakePyramid({ 1, 2, 40 }, { -3, -1.5f, 0 }, { 5, -0.5f, 0 }, { 4.5f, 5.5f, 0 }, { -2.5f, 4.5f, 0 });
    const u32 turned = GrCullBuildLines(q.planes, q.points, lines);
    EXPECT_EQ(turned, 4u);
    CullExpectOutlineLines(q.points, lines, turned, "turned");
}

struct CullPyramidCase {
    const char * name;
    Vec3         apex, c1, c2, c3, c4;
    Vec2         step;
};

// Pyramids with the awkward edges: edges seen end-on, upright faces whose
// projection is a segment, footprint edges along x.
const CullPyramidCase kCullPyramids[] = {
    { "straight down, axis-aligned",
      { 1, 2, 40 },
      { -3, -1, 0 },
      { 5, -1, 0 },
      { 5, 5, 0 },
      { -3, 5, 0 },
      { 1.3f, 1.7f } },
    { "apex above a corner",
      { 0.3f, 0.2f, 10 },
      { 0.3f, 0.2f, 0 },
      { 8.3f, 0.7f, 0 },
      { 7.9f, 6.5f, 0 },
      { -0.4f, 6.1f, 0 },
      { 1.1f, 0.9f } },
    { "level, far edges upright",
      { 0.5f, 0.5f, 0 },
      { 10.5f, 5.7f, -3 },
      { 10.5f, -4.6f, -3 },
      { 10.5f, -4.6f, 3 },
      { 10.5f, 5.7f, 3 },
      { 1.3f, 1.3f } },
    { "level, turned",
      { 0.5f, 0.5f, 0 },
      { 4.5f, 9.5f, -3 },
      { 10.5f, 1.5f, -3 },
      { 10.5f, 1.5f, 3 },
      { 4.5f, 9.5f, 3 },
      { 1.3f, 1.1f } },
    { "tilted", { 2, 3, 12 }, { 20, 9, -30 }, { 24, -6, -30 }, { 40, -2, 20 }, { 36, 15, 20 }, { 2.2f, 2.9f } },
};

TEST(GrCullLines, AwkwardPyramidsStillMatchTheCells) {
    for (const CullPyramidCase & c : kCullPyramids) {
        const CullPyramid p     = CullMakePyramid(c.apex, c.c1, c.c2, c.c3, c.c4);
        const GrCullRange range = CullRangeAround(p.points, c.step);
        GrCullBounds      bounds;
        CullCheckAgainstCells(p.points, c.step, range, CullRun(p, c.step, range, &bounds), c.name);
        Vec3      lines[GR_CULL_MAX_LINES];
        const u32 count = GrCullBuildLines(p.planes, p.points, lines);
        CullExpectOutlineLines(p.points, lines, count, c.name);
    }
}

// An edge seen end-on has no direction on the plane. Here the apex stands
// over corner 1 and the two sides that meet there lean by a rounding error
// each way, as computed planes do, so only the end-on rule keeps that edge
// from making a line.
TEST(GrCullLines, AnEdgeSeenEndOnAddsNoLine) {
    CullPyramid p = CullMakePyramid({ 0.3f, 0.2f, 10 }, { 0.3f, 0.2f, 0 }, { 8.3f, 0.7f, 0 }, { 7.9f, 6.5f, 0 },
                                    { -0.4f, 6.1f, 0 });
    ASSERT_EQ(p.planes[0].nz, 0.0f);
    ASSERT_EQ(p.planes[1].nz, 0.0f);
    p.planes[0].nz = 1e-6f;
    p.planes[1].nz = -1e-6f;
    Vec3      lines[GR_CULL_MAX_LINES];
    const u32 count = GrCullBuildLines(p.planes, p.points, lines);
    EXPECT_EQ(count, 4u);
    CullExpectOutlineLines(p.points, lines, count, "end-on");
    const Vec2        step  = { 1.1f, 0.9f };
    const GrCullRange range = CullRangeAround(p.points, step);
    GrCullBounds      bounds;
    CullCheckAgainstCells(p.points, step, range, CullRun(p, step, range, &bounds), "end-on");
}

// Looking up so far that the top rays stand straight up: the top face is
// upright and projects onto one segment. Of its three edges only the one
// spanning that segment (the far edge) gives the line; the two from the
// apex lie along it and add nothing, though the fast length makes their
// values differ a little from the far edge's.
TEST(GrCullLines, AnUprightFaceGivesOneLine) {
    const CullPyramid p = CullMakePyramid({ 0.1f, 1.3f, 0 }, { 10.1f, 5.3f, 0 }, { 10.1f, -4.7f, 0 },
                                          { 0.1f, -4.7f, 10 }, { 0.1f, 5.3f, 10 });
    ASSERT_EQ(p.planes[3].nz, 0.0f);
    Vec3      lines[GR_CULL_MAX_LINES];
    const u32 count = GrCullBuildLines(p.planes, p.points, lines);
    // x = 0.1 and x = 10.1; the edges along y are left to the rows.
    EXPECT_EQ(count, 2u);
    CullExpectOutlineLines(p.points, lines, count, "upright face");
    const Vec2        step  = { 0.7f, 0.8f };
    const GrCullRange range = CullRangeAround(p.points, step);
    GrCullBounds      bounds;
    CullCheckAgainstCells(p.points, step, range, CullRun(p, step, range, &bounds), "upright face");
}

// A row range wholly before or after the footprint: every row {0, 0}.
TEST(GrCullLines, RowsOutsideTheFootprintAreEmpty) {
    const CullPyramid p =
        CullMakePyramid({ 2, 3, 12 }, { 20, 9, -30 }, { 24, -6, -30 }, { 40, -2, 20 }, { 36, 15, 20 });
    const Vec2        step     = { 2, 2 };
    const CullBox     box      = CullBoxOf(p.points);
    const i32         below    = (i32)floor(box.minY / step.y);
    const i32         above    = (i32)ceil(box.maxY / step.y);
    const GrCullRange ranges[] = { { below - 10, below }, { above, above + 6 }, { -1000, below } };
    for (const GrCullRange & range : ranges) {
        GrCullBounds bounds;
        for (const GrCullSpan & s : CullRun(p, step, range, &bounds)) {
            EXPECT_EQ(s.first, 0);
            EXPECT_EQ(s.end, 0);
        }
    }
}

TEST(GrCullLines, BadArgumentsAssert) {
    const CullPyramid p =
        CullMakePyramid({ 2, 3, 12 }, { 20, 9, -30 }, { 24, -6, -30 }, { 40, -2, 20 }, { 36, 15, 20 });
    GrCullSpan   spans[4];
    GrCullBounds bounds;
    EXPECT_ASSERTION(GrCullGridPyramid(p.planes, p.points, Vec2 { 0, 1 }, GrCullRange { 0, 4 }, spans, &bounds),
                     "gridStep.x > 0");
    EXPECT_ASSERTION(GrCullGridPyramid(p.planes, p.points, Vec2 { 1, -1 }, GrCullRange { 0, 4 }, spans, &bounds),
                     "gridStep.y > 0");
    EXPECT_ASSERTION(GrCullGridPyramid(p.planes, p.points, Vec2 { 1, 1 }, GrCullRange { 0, 4 }, nullptr, &bounds),
                     "horzLineData || (horzLineRange.min == horzLineRange.max)");
    EXPECT_ASSERTION(GrCullGridPyramid(p.planes, p.points, Vec2 { 1, 1 }, GrCullRange { 2, 2 }, nullptr, nullptr),
                     "horzLineData || overallBounds");
}

// Planes that no pyramid has: faces turned inwards swap every line's
// inner side, so each row's ends cross; faces whose tilts alternate make
// six outline edges, one more than any pyramid's outline has.
TEST(GrCullLines, InconsistentPlanesAssert) {
    CullPyramid inward =
        CullMakePyramid({ 1, 2, 40 }, { -3, -1.5f, 0 }, { 5, -0.5f, 0 }, { 4.5f, 5.5f, 0 }, { -2.5f, 4.5f, 0 });
    for (Plane & pl : inward.planes)
        pl = { -pl.nx, -pl.ny, -pl.nz, -pl.d };
    GrCullSpan spans[3];
    EXPECT_ASSERTION(
        GrCullGridPyramid(inward.planes, inward.points, Vec2 { 1, 1 }, GrCullRange { 1, 4 }, spans, nullptr),
        "x1 + TOLERANCE >= x0");

    CullPyramid alternating = CullMakePyramid({ 0, 0, 10 }, { 9, -4, 0 }, { 11, 7, 0 }, { -6, 12, 0 }, { -13, -2, 0 });
    const float tilt[5]     = { 0.5f, -0.5f, 0.5f, -0.5f, -0.5f };
    for (unsigned i = 0; i < 5; ++i)
        alternating.planes[i].nz = tilt[i];
    Vec3 lines[GR_CULL_MAX_LINES];
    EXPECT_ASSERTION(GrCullBuildLines(alternating.planes, alternating.points, lines), "*lineCount < MAX_LINE_COUNT");
}
