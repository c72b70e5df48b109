// PathBspTest: the path build's segment BSP: cuts at crossings and shared ends, collinear cover and clipping.
#include "PathBuildSegments.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <vector>

namespace {

PathBuildSegment BspSeg (double x0, double y0, double x1, double y1) {
    return PathSeg(x0, y0, x1, y1, PATH_SEGMENT_NO_DEF, 3);
}

struct Bsp {
    PathBsp * bsp = PathBspCreate();
    ~Bsp () { PathBspDestroy(bsp); }

    std::vector<PathBspCut> Insert (const PathBuildSegment & s, PathBuildSegment * out = nullptr) {
        PathBuildSegment   clipped;
        TArray<PathBspCut> cuts;
        EXPECT_TRUE(PathBspInsert(bsp, s, &clipped, &cuts));
        if (out)
            *out = clipped;
        return std::vector<PathBspCut>(cuts.begin(), cuts.end());
    }
};

struct Cut {
    double t;
    u32    flag;
};

struct BspCase {
    const char *             name;
    std::vector<PathBuildSegment> earlier;
    PathBuildSegment         segment;
    std::vector<Cut>         cuts;
    PathVec2d                start, end;     // the clipped segment (when cuts remain)
};

class PathBspCases : public testing::TestWithParam<BspCase> {};

TEST_P(PathBspCases, CutsAndClip) {
    const BspCase & c = GetParam();
    Bsp             bsp;
    for (const PathBuildSegment & s : c.earlier)
        bsp.Insert(s);
    PathBuildSegment              out;
    const std::vector<PathBspCut> cuts = bsp.Insert(c.segment, &out);
    ASSERT_EQ(cuts.size(), c.cuts.size());
    for (size_t i = 0; i < cuts.size(); ++i) {
        EXPECT_DOUBLE_EQ(cuts[i].t, c.cuts[i].t) << i;
        EXPECT_EQ(cuts[i].flag, c.cuts[i].flag) << i;
    }
    if (!cuts.empty()) {
        EXPECT_DOUBLE_EQ(out.start.x, c.start.x);
        EXPECT_DOUBLE_EQ(out.start.y, c.start.y);
        EXPECT_DOUBLE_EQ(out.end.x, c.end.x);
        EXPECT_DOUBLE_EQ(out.end.y, c.end.y);
        EXPECT_DOUBLE_EQ(out.vector.x, c.end.x - c.start.x);
        EXPECT_DOUBLE_EQ(out.vector.y, c.end.y - c.start.y);
        EXPECT_EQ(out.map, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, PathBspCases,
    testing::Values(
        BspCase{ "first", {}, BspSeg(0, 10, 0, -10), { { 0, 1 }, { 1, 1 } }, { 0, 10 }, { 0, -10 } },
        BspCase{ "crossing", { BspSeg(0, 10, 0, -10) }, BspSeg(-10, 0, 10, 0), { { 0, 1 }, { 0.5, 1 }, { 1, 1 } }, { -10, 0 }, { 10, 0 } },
        BspCase{ "starts inside another", { BspSeg(0, 10, 0, -10) }, BspSeg(0, 0, 10, -5), { { 0, 1 }, { 1, 1 } }, { 0, 0 }, { 10, -5 } },
        BspCase{ "shared end", { BspSeg(0, 10, 0, 0) }, BspSeg(0, 0, 10, -5), { { 0, 0 }, { 1, 1 } }, { 0, 0 }, { 10, -5 } },
        BspCase{ "ends on another's end", { BspSeg(10, 10, 10, 0) }, BspSeg(0, 5, 10, 0), { { 0, 1 }, { 1, 0 } }, { 0, 5 }, { 10, 0 } },
        BspCase{ "touches another's end inside", { BspSeg(5, 10, 5, 0) }, BspSeg(0, 0, 10, 0), { { 0, 1 }, { 0.5, 0 }, { 1, 1 } }, { 0, 0 }, { 10, 0 } },
        BspCase{ "collinear continuation", { BspSeg(0, 10, 0, 0) }, BspSeg(0, 0, 0, -10), { { 0, 0 }, { 1, 1 } }, { 0, 0 }, { 0, -10 } },
        BspCase{ "half covered", { BspSeg(0, 10, 0, 0) }, BspSeg(0, 5, 0, -5), { { 0.5, 0 }, { 1, 1 } }, { 0, 0 }, { 0, -5 } },
        BspCase{ "covered at both ends", { BspSeg(0, 10, 0, 6), BspSeg(0, -6, 0, -10) }, BspSeg(0, 8, 0, -8),
                 { { 0.125, 0 }, { 0.875, 0 } }, { 0, 6 }, { 0, -6 } },
        BspCase{ "wholly covered", { BspSeg(0, 10, 0, -10) }, BspSeg(0, 5, 0, -5), {}, {}, {} },
        BspCase{ "covered by two", { BspSeg(0, 10, 0, 0), BspSeg(0, 0, 0, -10) }, BspSeg(0, 5, 0, -5), {}, {}, {} },
        BspCase{ "parallel apart", { BspSeg(0, 10, 0, -10) }, BspSeg(1, 10, 1, -10), { { 0, 1 }, { 1, 1 } }, { 1, 10 }, { 1, -10 } },
        BspCase{ "misses beyond the end", { BspSeg(0, 10, 0, 0) }, BspSeg(-5, -1, 5, -1), { { 0, 1 }, { 1, 1 } }, { -5, -1 }, { 5, -1 } }),
    [] (const testing::TestParamInfo<BspCase> & info) {
        std::string name = info.param.name;
        for (char & ch : name)
            if (!isalnum((unsigned char)ch))
                ch = '_';
        return name;
    });

// A wholly covered segment is not stored: a later segment starting where its
// end would have been sees only the earlier segment's interior.
TEST(PathBsp, CoveredSegmentIsNotStored) {
    Bsp bsp;
    bsp.Insert(BspSeg(0, 10, 0, -10));
    EXPECT_TRUE(bsp.Insert(BspSeg(0, 5, 0, -5)).empty());
    const std::vector<PathBspCut> cuts = bsp.Insert(BspSeg(0, 5, 10, 5));
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].flag, 1u);
}

// A clipped segment is stored as clipped: its cut-away part is no end.
TEST(PathBsp, ClippedSegmentIsStoredClipped) {
    Bsp bsp;
    bsp.Insert(BspSeg(0, 10, 0, 0));
    bsp.Insert(BspSeg(0, 5, 0, -5));       // stored as (0, 0)-(0, -5)
    const std::vector<PathBspCut> cuts = bsp.Insert(BspSeg(0, 5, 10, 5));
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].flag, 1u) << "(0, 5) is inside the first segment, not an end of the clipped one";
}

TEST(PathBsp, RefusesSegmentsItCannotPlace) {
    Bsp              bsp;
    PathBuildSegment out;
    const PathBuildSegment bad[] = { BspSeg(1, 1, 1, 1), BspSeg(NAN, 0, 1, 1), BspSeg(0, 0, INFINITY, 1) };
    for (const PathBuildSegment & s : bad) {
        TArray<PathBspCut> cuts;
        EXPECT_FALSE(PathBspInsert(bsp.bsp, s, &out, &cuts));
        EXPECT_EQ(cuts.Count(), 0u);
    }
    // Nothing of them was stored: the first real segment is the root.
    EXPECT_EQ(bsp.Insert(BspSeg(0, 10, 0, -10)).size(), 2u);
}

// Random segments on a small integer grid, so that shared ends, collinear
// overlaps and crossings at ends all occur: every proper crossing of a new
// segment with a stored one is a cut with flag 1, unless it lies where an
// earlier collinear segment covers the new one; cuts ascend within [0, 1].
TEST(PathBsp, RandomSegmentsAreCutAtEveryCrossing) {
    std::mt19937                    rng(1234);
    std::uniform_int_distribution<> coord(0, 8);
    for (int round = 0; round < 40; ++round) {
        Bsp                           bsp;
        std::vector<PathBuildSegment> stored;
        for (int i = 0; i < 40; ++i) {
            PathBuildSegment s = BspSeg(coord(rng), coord(rng), coord(rng), coord(rng));
            if (s.vector.x == 0 && s.vector.y == 0)
                continue;
            const std::vector<PathBspCut> cuts = bsp.Insert(s);
            for (size_t k = 1; k < cuts.size(); ++k)
                ASSERT_LT(cuts[k - 1].t, cuts[k].t);
            for (const PathBspCut & cut : cuts) {
                ASSERT_GE(cut.t, 0.0);
                ASSERT_LE(cut.t, 1.0);
            }
            for (const PathBuildSegment & e : stored) {
                const double denom = s.vector.x * e.vector.y - s.vector.y * e.vector.x;
                if (denom == 0)
                    continue;
                const double t = (e.vector.x * (s.start.y - e.start.y) - e.vector.y * (s.start.x - e.start.x)) / denom;
                const double u = (s.vector.x * (s.start.y - e.start.y) - s.vector.y * (s.start.x - e.start.x)) / denom;
                if (!(t > 1e-9 && t < 1 - 1e-9 && u > 1e-9 && u < 1 - 1e-9))
                    continue;
                if (!cuts.empty() && (t < cuts.front().t || t > cuts.back().t))
                    continue;       // clipped away: an earlier collinear segment lies there
                bool found = false;
                for (const PathBspCut & cut : cuts)
                    found |= fabs(cut.t - t) < 1e-9;
                bool covered = false;
                for (const PathBuildSegment & o : stored) {
                    const bool collinear = o.vector.x * s.vector.y == o.vector.y * s.vector.x
                                           && (o.start.y - s.start.y) * s.vector.x == s.vector.y * (o.start.x - s.start.x);
                    covered |= collinear;
                }
                ASSERT_TRUE(found || covered) << "round " << round << " segment " << i << " misses the crossing at t=" << t;
            }
            if (!cuts.empty()) {
                PathBuildSegment clipped = s;
                clipped.start  = { s.start.x + cuts.front().t * s.vector.x, s.start.y + cuts.front().t * s.vector.y };
                clipped.end    = { s.start.x + cuts.back().t * s.vector.x, s.start.y + cuts.back().t * s.vector.y };
                clipped.vector = { clipped.end.x - clipped.start.x, clipped.end.y - clipped.start.y };
                stored.push_back(clipped);
            }
        }
    }
}

} // namespace
