// PathBuildTest: the trapezoidal map build of one path map: insertion, point location, flat trapezoids and pruning.
#include "PathBuildSegments.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <vector>

using namespace IPath::IBuild;

namespace {

// The closed polygon through the points, one segment per edge.
void Loop (std::vector<PathBuildSegment> * out, std::vector<PathVec2d> points) {
    for (size_t i = 0; i < points.size(); ++i) {
        const PathVec2d & a = points[i];
        const PathVec2d & b = points[(i + 1) % points.size()];
        out->push_back(PathSeg(a.x, a.y, b.x, b.y));
    }
}

struct TrapBuild {
    CPathBuild * build;
    MsProgress   progress;

    explicit TrapBuild (const std::vector<PathBuildSegment> & segments, std::vector<PathVec2d> starts = {},
                    bool prune = true) {
        MsProgressInit(&progress, nullptr, nullptr);
        build = PathBuildCreate(0);
        if (prune)
            ok = PathBuildTrapezoids(build, segments.data(), (unsigned)segments.size(), starts.data(),
                                     (unsigned)starts.size(), &progress);
        else {
            ok = true;
            for (const PathBuildSegment & s : segments)
                ok &= PathBuildInsert(build, s);
        }
    }
    ~TrapBuild () { PathBuildDestroy(build); }

    std::vector<Trapezoid *> Trapezoids () const {
        std::vector<Trapezoid *> all;
        for (Trapezoid * t = PathBuildFirstTrapezoid(*build); t; t = t->next)
            all.push_back(t);
        return all;
    }
    unsigned Vertices () const {
        unsigned n = 0;
        for (const CVertex * v = PathBuildFirstVertex(*build); v; v = PathBuildNextVertex(*build, v))
            ++n;
        return n;
    }
    Trapezoid * Locate (double x, double y) const { return PathBuildLocate(*build, { x, y }); }

    bool ok;
};

double SideOf (const PathBuildSegment & s, double x, double y) {
    return (y - s.start.y) * s.vector.x - (x - s.start.x) * s.vector.y;
}

// The point lies in the trapezoid (within a tolerance on its boundary).
bool Contains (const Trapezoid & t, double x, double y, double tol = 1e-6) {
    if (y > t.top.y + tol || y < t.bottom.y - tol)
        return false;
    if (t.left && SideOf(*t.left, x, y) < -tol * 100)
        return false;
    return !t.right || SideOf(*t.right, x, y) <= tol * 100;
}

// Every neighbour link has its back link.
void ExpectLinksSymmetric (const TrapBuild & b) {
    for (Trapezoid * t : b.Trapezoids()) {
        for (Trapezoid * a : t->above) {
            if (a) {
                EXPECT_TRUE(a->below[0] == t || a->below[1] == t) << "trapezoid " << t->id << " above " << a->id;
            }
        }
        for (Trapezoid * d : t->below) {
            if (d) {
                EXPECT_TRUE(d->above[0] == t || d->above[1] == t) << "trapezoid " << t->id << " below " << d->id;
            }
        }
    }
}

TEST(PathBuild, ClosedSquareKeepsOnlyItsInside) {
    std::vector<PathBuildSegment> square;
    Loop(&square, { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    TrapBuild b(square, { { 5, 5 } });
    ASSERT_TRUE(b.ok);
    const std::vector<Trapezoid *> all = b.Trapezoids();
    ASSERT_EQ(all.size(), 1u);
    const Trapezoid & t = *all[0];
    EXPECT_EQ(t.top.y, 10);
    EXPECT_EQ(t.bottom.y, 0);
    EXPECT_EQ(t.topLeftX, 0);
    EXPECT_EQ(t.topRightX, 10);
    ASSERT_TRUE(t.left && t.right);
    EXPECT_EQ(b.Locate(5, 5), &t);
    EXPECT_EQ(b.Locate(-5, 5), nullptr);
    EXPECT_EQ(b.Locate(5, 15), nullptr);
    EXPECT_EQ(b.Locate(15, -3), nullptr);
    EXPECT_EQ(b.Vertices(), 4u);
    ExpectLinksSymmetric(b);
}

TEST(PathBuild, SharedEndPointMakesOneVertexAndNoSplit) {
    TrapBuild b({ PathSeg(0, 10, 5, 0), PathSeg(5, 0, 10, -10) }, {}, false);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.Vertices(), 3u);
    // The four Y and X splits of the first segment, then the second adds one
    // split at its end only: its start is already a top vertex.
    unsigned withTopAtJoin = 0;
    for (Trapezoid * t : b.Trapezoids())
        withTopAtJoin += t->top.x == 5 && t->top.y == 0;
    EXPECT_EQ(withTopAtJoin, 2u) << "left and right of the second segment";
    ExpectLinksSymmetric(b);
}

TEST(PathBuild, HorizontalSegmentTakesTheVerticesX) {
    TrapBuild b({ PathSeg(10, 5, 0, 5) }, {}, false);
    ASSERT_TRUE(b.ok);
    bool seen = false;
    for (Trapezoid * t : b.Trapezoids()) {
        // The sides the horizontal piece bounds take the vertices' own x.
        if (t->left && t->left->start.y == t->left->end.y) {
            seen = true;
            EXPECT_EQ(t->topLeftX, t->top.x);
            EXPECT_EQ(t->bottomLeftX, t->bottom.x);
        }
        if (t->right && t->right->start.y == t->right->end.y) {
            seen = true;
            EXPECT_EQ(t->topRightX, t->top.x);
            EXPECT_EQ(t->bottomRightX, t->bottom.x);
        }
    }
    EXPECT_TRUE(seen);
}

// A horizontal edge in a closed outline leaves a flat trapezoid between its
// two vertices; it goes unless a bounding segment is a portal.
TEST(PathBuild, FlatTrapezoidGoesUnlessPortal) {
    for (u16 def : { (u16)PATH_SEGMENT_NO_DEF, (u16)3 }) {
        std::vector<PathBuildSegment> box;
        Loop(&box, { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
        box[2].def = def;       // the top edge
        TrapBuild b(box, {}, false);
        ASSERT_TRUE(b.ok);
        unsigned flat = 0;
        for (Trapezoid * t : b.Trapezoids())
            flat += t->top.y == t->bottom.y;
        ASSERT_GT(flat, 0u);
        const bool removed = PathBuildRemoveFlat(b.build);
        unsigned   left    = 0;
        for (Trapezoid * t : b.Trapezoids())
            left += t->top.y == t->bottom.y && !t->above[1] && !t->below[1];
        if (def == PATH_SEGMENT_NO_DEF) {
            EXPECT_TRUE(removed);
            unsigned stillFlat = 0;
            for (Trapezoid * t : b.Trapezoids())
                stillFlat += t->top.y == t->bottom.y && !t->above[1] && !t->below[1]
                             && (!t->left || t->left->def == PATH_SEGMENT_NO_DEF)
                             && (!t->right || t->right->def == PATH_SEGMENT_NO_DEF);
            EXPECT_EQ(stillFlat, 0u);
            EXPECT_FALSE(PathBuildRemoveFlat(b.build));
        } else {
            bool portalFlat = false;
            for (Trapezoid * t : b.Trapezoids())
                portalFlat |= t->top.y == t->bottom.y && ((t->left && t->left->def == 3) || (t->right && t->right->def == 3));
            EXPECT_TRUE(portalFlat);
        }
        // Location still works everywhere away from the edges.
        EXPECT_TRUE(Contains(*b.Locate(5, 5), 5, 5));
        EXPECT_TRUE(Contains(*b.Locate(5, 15), 5, 15));
        ExpectLinksSymmetric(b);
    }
}

TEST(PathBuild, PointOnSegmentGoesLeftAndYLineGoesAboveFromItsX) {
    TrapBuild b({ PathSeg(0, 10, 0, -10) }, {}, false);
    ASSERT_TRUE(b.ok);
    Trapezoid * on   = b.Locate(0, 0);
    Trapezoid * left = b.Locate(-1, 0);
    ASSERT_TRUE(on && left);
    EXPECT_EQ(on, left);
    EXPECT_NE(on, b.Locate(1, 0));
    // On the Y line of the top vertex (0, 10): from x = 0 on it is above.
    Trapezoid * above = b.Locate(0, 11);
    EXPECT_EQ(b.Locate(0, 10), above);
    EXPECT_EQ(b.Locate(3, 10), above);
    EXPECT_NE(b.Locate(-3, 10), above);
}

TEST(PathBuild, NoReachedStartPointFailsTheBuild) {
    std::vector<PathBuildSegment> square;
    Loop(&square, { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    TrapBuild none(square, {});
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(PathBuildFailed(*none.build));
}

TEST(PathBuild, SegmentWithoutLengthFailsTheBuild) {
    TrapBuild b({ PathSeg(0, 10, 0, 0), PathSeg(3, 3, 3, 3) }, { { 1, 1 } });
    EXPECT_FALSE(b.ok);
}

//----------------------------------------------------------------------------
// Random polygons with holes: every point locates to a trapezoid exactly when
// an independent point-in-polygon test says it is inside, and that
// trapezoid contains it.
//----------------------------------------------------------------------------
struct Polygon {
    std::vector<PathVec2d> points;
};

// Even-odd crossing count over every ring.
bool Inside (const std::vector<Polygon> & rings, double x, double y) {
    bool in = false;
    for (const Polygon & ring : rings) {
        const size_t n = ring.points.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const PathVec2d & a = ring.points[i];
            const PathVec2d & b = ring.points[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
    }
    return in;
}

// A star-shaped ring around a centre, radii within [rMin, rMax].
Polygon Star (std::mt19937 & rng, double cx, double cy, double rMin, double rMax, int corners) {
    std::uniform_real_distribution<double> r(rMin, rMax);
    Polygon                                p;
    for (int i = 0; i < corners; ++i) {
        const double a = 6.283185307179586 * i / corners;
        const double d = r(rng);
        // Coordinates on a 1/64 grid, as outlines of the map's height grid are.
        p.points.push_back({ round((cx + d * cos(a)) * 64) / 64, round((cy + d * sin(a)) * 64) / 64 });
    }
    return p;
}

double DistanceToEdges (const std::vector<Polygon> & rings, double x, double y) {
    double best = INFINITY;
    for (const Polygon & ring : rings) {
        const size_t n = ring.points.size();
        for (size_t i = 0; i < n; ++i) {
            const PathVec2d & a  = ring.points[i];
            const PathVec2d & b  = ring.points[(i + 1) % n];
            const double      dx = b.x - a.x, dy = b.y - a.y;
            double            t  = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
            t                    = t < 0 ? 0 : t > 1 ? 1 : t;
            best                 = fmin(best, hypot(a.x + t * dx - x, a.y + t * dy - y));
        }
    }
    return best;
}

TEST(PathBuild, RandomPolygonsWithHolesLocateAsPointInPolygon) {
    std::mt19937 rng(77);
    for (int round = 0; round < 20; ++round) {
        // An outer ring with two holes that stay apart from it and each other.
        std::vector<Polygon> rings;
        rings.push_back(Star(rng, 0, 0, 80, 100, 9 + round % 7));
        rings.push_back(Star(rng, -30, 0, 8, 18, 5 + round % 4));
        rings.push_back(Star(rng, 30, 5, 8, 18, 6 + round % 3));
        std::vector<PathBuildSegment> segments;
        for (const Polygon & ring : rings)
            Loop(&segments, ring.points);
        std::shuffle(segments.begin(), segments.end(), rng);

        TrapBuild b(segments, { { 0, 40 } });
        ASSERT_TRUE(b.ok) << "round " << round;
        ExpectLinksSymmetric(b);

        std::uniform_real_distribution<double> coord(-110, 110);
        for (int i = 0; i < 400; ++i) {
            const double x = coord(rng), y = coord(rng);
            if (DistanceToEdges(rings, x, y) < 0.05)
                continue;
            Trapezoid * t = b.Locate(x, y);
            ASSERT_EQ(t != nullptr, Inside(rings, x, y)) << "round " << round << " (" << x << ", " << y << ")";
            if (t) {
                ASSERT_TRUE(Contains(*t, x, y)) << "round " << round << " (" << x << ", " << y << ") in " << t->id;
            }
        }
    }
}

} // namespace

namespace {

// Crossing, touching and collinear segments on a grid inside a frame: the
// build succeeds, its links stay symmetric, and every point away from the
// segments locates into a trapezoid that contains it (the frame's inside is
// reached from the start point, whichever face it lies in). The grid step is
// far above the build's tolerance, so no crossings fall within it of each
// other.
TEST(PathBuild, CrossingSegmentsOnAGrid) {
    const double                    step = 100;
    std::mt19937                    rng(5);
    std::uniform_int_distribution<> coord(1, 19);
    for (int round = 0; round < 40; ++round) {
        std::vector<PathBuildSegment> segments;
        Loop(&segments, { { 0, 0 }, { 20 * step, 0 }, { 20 * step, 20 * step }, { 0, 20 * step } });
        for (int i = 0; i < 40; ++i) {
            PathBuildSegment s = PathSeg(coord(rng) * step, coord(rng) * step, coord(rng) * step, coord(rng) * step);
            if (s.vector.x != 0 || s.vector.y != 0)
                segments.push_back(s);
        }
        TrapBuild b(segments, {}, false);
        ASSERT_TRUE(b.ok) << "round " << round;
        ExpectLinksSymmetric(b);
        std::uniform_real_distribution<double> at(1, 20 * step - 1);
        for (int i = 0; i < 200; ++i) {
            const double x = at(rng), y = at(rng);
            Trapezoid *  t = b.Locate(x, y);
            ASSERT_TRUE(t);
            ASSERT_TRUE(Contains(*t, x, y, 1e-3)) << "round " << round << " (" << x << ", " << y << ")";
        }
    }
}

// A segment running along an earlier one and past it, with a third crossing
// where they overlap: the overlapping stretch is in the map once.
TEST(PathBuild, OverlapIsInsertedOnce) {
    TrapBuild b({ PathSeg(1000, 1200, 600, 800), PathSeg(1400, 500, 200, 1800), PathSeg(1200, 1400, 100, 300) }, {},
                false);
    ASSERT_TRUE(b.ok);
    ExpectLinksSymmetric(b);
    for (Trapezoid * t : b.Trapezoids()) {
        if (t->left && t->right && t->top.y > t->bottom.y) {
            EXPECT_GT(t->topRightX - t->topLeftX + t->bottomRightX - t->bottomLeftX, 1.0) << "trapezoid " << t->id << " has no width";
        }
    }
}

} // namespace
