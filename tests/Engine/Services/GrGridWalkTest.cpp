// GrGridWalkTest: the grid walker against hand-made walks and a plain walk over every grid line a segment meets.
#include "Engine/Services/GrGridWalk.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace GrGridWalkTest {

// 8 x 6 cells of 1 x 1 from (-4, -2) to (4, 4): row 0 is y 3..4, column 0 is x -4..-3.
const float kRect[4] = { -4, -2, 4, 4 };
const u32   kDims[2] = { 8, 6 };

typedef std::pair<int, int> WalkCell;   // column, row
typedef std::vector<WalkCell> WalkCells;

// Runs a begun walk to its end, checking each cell's bounds on the way.
WalkCells WalkRun (CGridWalker * walker, bool begun) {
    WalkCells cells;
    if (!begun)
        return cells;
    do {
        int   c = (int)walker->GetColumn(), r = (int)walker->GetRow();
        float b[4];
        walker->GetBounds(b);
        EXPECT_FLOAT_EQ(b[0], kRect[0] + c);
        EXPECT_FLOAT_EQ(b[1], kRect[3] - (r + 1));
        EXPECT_FLOAT_EQ(b[2], kRect[0] + c + 1);
        EXPECT_FLOAT_EQ(b[3], kRect[3] - r);
        cells.push_back(WalkCell(c, r));
        if (cells.size() > 100)
            break;
    } while (walker->Step());
    return cells;
}

WalkCells WalkLine (float ax, float ay, float bx, float by) {
    CGridWalker walker;
    walker.Init(kRect, kDims);
    float a[2] = { ax, ay }, b[2] = { bx, by };
    return WalkRun(&walker, walker.BeginLine(a, b));
}

std::string WalkText (const WalkCells & cells) {
    std::string s;
    for (const WalkCell & c : cells)
        s += "(" + std::to_string(c.first) + "," + std::to_string(c.second) + ")";
    return s;
}

TEST(GridWalk, HandCases) {
    struct Case {
        const char * name;
        float        a[2], b[2];
        WalkCells    want;
    } cases[] = {
        { "zero length inside", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { { 4, 3 } } },
        { "zero length outside", { 5, 0.5f }, { 5, 0.5f }, {} },
        // Through two cell corners: the row changes first at each.
        { "diagonal through corners", { 0.5f, 0.5f }, { 2.5f, 2.5f }, { { 4, 3 }, { 4, 2 }, { 5, 2 }, { 5, 1 }, { 6, 1 } } },
        { "diagonal down-left through a corner", { 1.5f, 1.5f }, { -0.5f, -0.5f }, { { 5, 2 }, { 5, 3 }, { 4, 3 }, { 4, 4 }, { 3, 4 } } },
        // Along a horizontal line: the row below it.
        { "along y = 1", { -1.5f, 1 }, { 1.5f, 1 }, { { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 } } },
        // Along a vertical line: the column right of it.
        { "down x = 0", { 0, 2.5f }, { 0, 0.5f }, { { 4, 1 }, { 4, 2 }, { 4, 3 } } },
        { "up x = 0 from a line", { 0, 1 }, { 0, 2.5f }, { { 4, 3 }, { 4, 2 }, { 4, 1 } } },
        // Ending exactly on a line enters the cell beyond.
        { "ends on a line", { 0.5f, 0.5f }, { 2, 0.5f }, { { 4, 3 }, { 5, 3 }, { 6, 3 } } },
        // Starting on a line and moving away from its cell crosses it at once.
        { "starts on a line moving -x", { 1, 0.5f }, { -0.5f, 0.5f }, { { 5, 3 }, { 4, 3 }, { 3, 3 } } },
        { "enters from the left", { -6, 0.5f }, { -2.5f, 0.5f }, { { 0, 3 }, { 1, 3 } } },
        { "enters from above", { -3.5f, 6 }, { -3.5f, 2.5f }, { { 0, 0 }, { 0, 1 } } },
        { "enters at a corner", { -5, -3 }, { -2.5f, -0.5f }, { { 0, 5 }, { 0, 4 }, { 1, 4 } } },
        { "misses the grid", { -6, 5 }, { 6, 7 }, {} },
        { "stops short of the grid", { -9, 0.5f }, { -5, 0.5f }, {} },
        // The grid's own far edges belong to its last row and column.
        { "along the bottom edge", { -6, -2 }, { -2.5f, -2 }, { { 0, 5 }, { 1, 5 } } },
        { "up the right edge", { 4, -3 }, { 4, -0.5f }, { { 7, 5 }, { 7, 4 } } },
        { "along the top edge", { 2.5f, 4 }, { 5, 4 }, { { 6, 0 }, { 7, 0 } } },
        { "leaves through the right", { 3.5f, 3.5f }, { 5.5f, 3.5f }, { { 7, 0 } } },
        { "leaves through the top", { 0.5f, 3.5f }, { 0.5f, 5 }, { { 4, 0 } } },
        { "crosses the whole grid", { -5, 1.5f }, { 5, 1.5f }, { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 6, 2 }, { 7, 2 } } },
    };
    for (const Case & c : cases)
        EXPECT_EQ(WalkText(WalkLine(c.a[0], c.a[1], c.b[0], c.b[1])), WalkText(c.want)) << c.name;
}

TEST(GridWalk, ZeroLengthStepsNoFurther) {
    CGridWalker walker;
    walker.Init(kRect, kDims);
    float a[2] = { -2.25f, 3.75f };
    ASSERT_TRUE(walker.BeginLine(a, a));
    EXPECT_EQ(walker.GetColumn(), 1u);
    EXPECT_EQ(walker.GetRow(), 0u);
    EXPECT_EQ(walker.GetRemaining(), 0.0f);
    EXPECT_FALSE(walker.Step());
}

TEST(GridWalk, EntryPointAndRemainingDistance) {
    CGridWalker walker;
    walker.Init(kRect, kDims);
    // 3-4-5 triangle: enters x = -4 after 5 of its 10 units, at y = -1.
    float a[2] = { -8, -4 }, b[2] = { 0, 2 };
    ASSERT_TRUE(walker.BeginLine(a, b));
    EXPECT_FLOAT_EQ(walker.GetX(), -4);
    EXPECT_FLOAT_EQ(walker.GetY(), -1);
    EXPECT_NEAR(walker.GetRemaining(), 5, 1e-5);
    EXPECT_EQ(walker.GetColumn(), 0u);
    EXPECT_EQ(walker.GetRow(), 5u);
}

// The plain walk: every vertical and horizontal grid line the segment meets,
// as an exact fraction of the way along it, in order; at a tie the row
// changes first. Points on lines belong to the +x column and the lower row.
// Coordinates are multiples of 1/4 so the fractions are exact in integers.
struct WalkEvent {
    long long num, den;   // fraction num / den of the segment, den > 0
    bool      isY;
};

WalkCells WalkPlainExact (float ax, float ay, float bx, float by) {
    long long AX = llround(ax * 4), AY = llround(ay * 4), BX = llround(bx * 4), BY = llround(by * 4);
    long long DX = BX - AX, DY = BY - AY;
    int       col = (int)floor((ax - kRect[0]) / 1.0);
    int       row = (int)floor((kRect[3] - ay) / 1.0);
    std::vector<WalkEvent> events;
    for (int k = -4; k <= 4; ++k) {
        long long L = 4LL * k;
        if ((DX > 0 && L > AX && L <= BX) || (DX < 0 && L <= AX && L >= BX))
            events.push_back({ (L - AX) * (DX > 0 ? 1 : -1), DX > 0 ? DX : -DX, false });
    }
    for (int k = -2; k <= 4; ++k) {
        long long L = 4LL * k;
        if ((DY > 0 && L >= AY && L <= BY) || (DY < 0 && L < AY && L >= BY))
            events.push_back({ (L - AY) * (DY > 0 ? 1 : -1), DY > 0 ? DY : -DY, true });
    }
    std::sort(events.begin(), events.end(), [](const WalkEvent & p, const WalkEvent & q) {
        long long l = p.num * q.den, r = q.num * p.den;
        if (l != r)
            return l < r;
        return p.isY && !q.isY;
    });
    WalkCells cells;
    auto inside = [&]() { return col >= 0 && col < (int)kDims[0] && row >= 0 && row < (int)kDims[1]; };
    if (!inside())
        return cells;
    cells.push_back(WalkCell(col, row));
    for (const WalkEvent & e : events) {
        if (e.isY)
            row += DY > 0 ? -1 : 1;
        else
            col += DX > 0 ? 1 : -1;
        if (!inside())
            break;
        cells.push_back(WalkCell(col, row));
    }
    return cells;
}

TEST(GridWalk, QuarterGridSegmentsMatchThePlainWalk) {
    std::mt19937                       rng(31);
    std::uniform_int_distribution<int> qx(-16, 15), qy(-7, 15), len(-12, 12);
    int                                corners = 0;
    for (int n = 0; n < 3000; ++n) {
        // Start inside the grid (the plain walk has no entry rule), end anywhere.
        float ax = qx(rng) / 4.0f, ay = qy(rng) / 4.0f;
        float bx = ax + len(rng) / 4.0f, by = ay + len(rng) / 4.0f;
        if (n % 5 == 0)
            by = ay;   // along x
        else if (n % 5 == 1)
            bx = ax;   // along y
        else if (n % 5 == 2) {
            // 45 degrees, through corners whenever the start is on one.
            float d = len(rng) / 4.0f;
            bx      = ax + d;
            by      = ay + (rng() & 1 ? d : -d);
            corners += ax == floorf(ax) && ay == floorf(ay);
        }
        WalkCells want = WalkPlainExact(ax, ay, bx, by);
        WalkCells got  = WalkLine(ax, ay, bx, by);
        ASSERT_EQ(WalkText(got), WalkText(want)) << ax << "," << ay << " -> " << bx << "," << by;
    }
    EXPECT_GT(corners, 20);
}

// Random float segments from anywhere: the plain walk starts in the
// (possibly outside) cell of the start point and keeps the cells inside the
// grid. Lines and corners are not hit exactly, so ties do not arise.
WalkCells WalkPlainFloat (double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    int    col = (int)floor(ax - kRect[0]);
    int    row = (int)floor(kRect[3] - ay);
    std::vector<std::pair<double, bool>> events;
    for (int k = -40; k <= 40; ++k) {
        if (dx != 0) {
            double s = (k - ax) / dx;
            if (s > 0 && s <= 1)
                events.push_back({ s, false });
        }
        if (dy != 0) {
            double s = (k - ay) / dy;
            if (s > 0 && s <= 1)
                events.push_back({ s, true });
        }
    }
    std::sort(events.begin(), events.end());
    WalkCells cells;
    auto inside = [&]() { return col >= 0 && col < (int)kDims[0] && row >= 0 && row < (int)kDims[1]; };
    if (inside())
        cells.push_back(WalkCell(col, row));
    for (const auto & e : events) {
        if (e.second)
            row += dy > 0 ? -1 : 1;
        else
            col += dx > 0 ? 1 : -1;
        if (inside())
            cells.push_back(WalkCell(col, row));
        else if (!cells.empty())
            break;
    }
    return cells;
}

TEST(GridWalk, RandomSegmentsMatchThePlainWalk) {
    std::mt19937                          rng(8);
    std::uniform_real_distribution<float> x(-7, 7), y(-5, 7);
    int                                   entering = 0;
    for (int n = 0; n < 4000; ++n) {
        float ax = x(rng), ay = y(rng), bx = x(rng), by = y(rng);
        WalkCells want = WalkPlainFloat(ax, ay, bx, by);
        WalkCells got  = WalkLine(ax, ay, bx, by);
        ASSERT_EQ(WalkText(got), WalkText(want)) << ax << "," << ay << " -> " << bx << "," << by;
        entering += !want.empty() && !(ax >= kRect[0] && ax < kRect[2] && ay >= kRect[1] && ay < kRect[3]);
    }
    EXPECT_GT(entering, 200);
}

TEST(GridWalk, RectWalksStayInTheirCells) {
    struct Case {
        const char * name;
        float        rect[4];
        float        a[2], dir[2];
        WalkCells    want;
    } cases[] = {
        // Limits: columns 1..5, rows 1..4.
        { "ray across", { -2.5f, -0.5f, 1.5f, 2.5f }, { -1.5f, 1.5f }, { 1, 0 }, { { 2, 2 }, { 3, 2 }, { 4, 2 }, { 5, 2 } } },
        { "ray down", { -2.5f, -0.5f, 1.5f, 2.5f }, { 0.5f, 2.25f }, { 0, -3 }, { { 4, 1 }, { 4, 2 }, { 4, 3 }, { 4, 4 } } },
        { "start left of the cells", { -2.5f, -0.5f, 1.5f, 2.5f }, { -3.5f, 1.5f }, { 1, 0 }, {} },
        { "start outside the grid, outside the cells", { -2.5f, -0.5f, 1.5f, 2.5f }, { -6, 1.5f }, { 1, 0 }, {} },
        // A rectangle reaching beyond the grid is cut to it.
        { "ray down the first column", { -10, -10, -3.5f, 10 }, { -3.8f, 3.5f }, { 0, -1 }, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 } } },
        { "enters the grid inside the cells", { -10, -10, 10, 10 }, { -6, 0.5f }, { 2, 0 }, { { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 }, { 6, 3 }, { 7, 3 } } },
        { "rectangle beside the grid", { 5, 0, 9, 2 }, { 3.5f, 0.5f }, { 1, 0 }, {} },
        { "zero direction", { -10, -10, 10, 10 }, { 0.5f, 0.5f }, { 0, 0 }, { { 4, 3 } } },
    };
    for (const Case & c : cases) {
        CGridWalker walker;
        walker.Init(kRect, kDims);
        WalkCells got = WalkRun(&walker, walker.BeginRect(c.a, c.dir, c.rect));
        EXPECT_EQ(WalkText(got), WalkText(c.want)) << c.name;
    }
}

TEST(GridWalk, RandomRaysMatchThePlainWalkCutToTheirCells) {
    std::mt19937                          rng(12);
    std::uniform_real_distribution<float> x(-7, 7), y(-5, 7), d(-1, 1);
    // Limits of {-2.5, -1.5, 2.5, 3.2}: columns 1..6, rows 0..5 (half-open).
    const float rect[4] = { -2.5f, -1.5f, 2.5f, 3.2f };
    const int   lim[4]  = { 1, 0, 7, 6 };
    for (int n = 0; n < 3000; ++n) {
        float ax = x(rng), ay = y(rng), dx = d(rng), dy = d(rng);
        // Long enough to leave the grid: the ray's cells are the segment's.
        float len = sqrtf(dx * dx + dy * dy);
        if (len < 1e-3f)
            continue;
        WalkCells all = WalkPlainFloat(ax, ay, ax + dx * (100 / len), ay + dy * (100 / len));
        WalkCells want;
        auto      in = [&](const WalkCell & c) { return c.first >= lim[0] && c.first < lim[2] && c.second >= lim[1] && c.second < lim[3]; };
        if (!all.empty() && in(all[0]))
            for (size_t i = 0; i < all.size() && in(all[i]); ++i)
                want.push_back(all[i]);
        CGridWalker walker;
        walker.Init(kRect, kDims);
        float     a[2] = { ax, ay }, dir[2] = { dx, dy };
        WalkCells got  = WalkRun(&walker, walker.BeginRect(a, dir, rect));
        ASSERT_EQ(WalkText(got), WalkText(want)) << ax << "," << ay << " dir " << dx << "," << dy;
    }
}

} // namespace GrGridWalkTest
