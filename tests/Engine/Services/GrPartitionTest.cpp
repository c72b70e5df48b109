// GrPartitionTest: the spatial partition's cell rectangles, strip updates, queries and collection against a brute-force model.
#include "Engine/Services/GrPartition.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace GrPartitionTest {

// chunkTilesXy 2: cells of 2 x 96 world units. The grid is 8 x 6 cells with
// its corner off the origin so that no formula gets away with ignoring it.
const float kCell    = 192.0f;
const float kMinX    = -768.0f;
const float kMinY    = -384.0f;
const u32   kDimX    = 8;
const u32   kDimY    = 6;
const float kGrid[4] = { kMinX, kMinY, kMinX + kDimX * kCell, kMinY + kDimY * kCell };

struct PartObj {
    int                  id;
    CPartition::Record   record;
};

typedef std::pair<u32, u32>  PartCellXY;
typedef std::set<PartCellXY> PartCellSet;

// The cells a rectangle overlaps, tried one by one: a cell counts when the
// rectangle, clipped to the grid, is not empty and overlaps the cell's open interior.
PartCellSet PartRefCells (const float r[4]) {
    PartCellSet cells;
    float minX = std::max(r[0], kGrid[0]), minY = std::max(r[1], kGrid[1]);
    float maxX = std::min(r[2], kGrid[2]), maxY = std::min(r[3], kGrid[3]);
    if (!(minX < maxX) || !(minY < maxY))
        return cells;
    for (u32 y = 0; y < kDimY; ++y) {
        for (u32 x = 0; x < kDimX; ++x) {
            double cx0 = kMinX + (double)x * kCell, cx1 = cx0 + kCell;
            double cy1 = kGrid[3] - (double)y * kCell, cy0 = cy1 - kCell;
            if (cx0 < maxX && minX < cx1 && cy0 < maxY && minY < cy1)
                cells.insert(PartCellXY(x, y));
        }
    }
    return cells;
}

u32 PartRefPacked (const PartCellSet & cells) {
    if (cells.empty())
        return 0;
    u32 x0 = 255, y0 = 255, x1 = 0, y1 = 0;
    for (const PartCellXY & c : cells) {
        x0 = std::min(x0, c.first);
        y0 = std::min(y0, c.second);
        x1 = std::max(x1, c.first + 1);
        y1 = std::max(y1, c.second + 1);
    }
    return x0 | y0 << 8 | x1 << 16 | y1 << 24;
}

class PartFixture : public ::testing::Test {
protected:
    static const int kObjects = 24;

    void SetUp () override {
        m_part.SetRecordOffset((u32)offsetof(PartObj, record));
        m_part.Create(kGrid, 2);
        for (int i = 0; i < kObjects; ++i)
            m_objs[i].id = i;
    }
    void TearDown () override {
        for (PartObj & o : m_objs)
            m_part.RemoveObject(&o);
        m_part.Clear();
    }

    u32 Set (int i, float x0, float y0, float x1, float y1) {
        float r[4] = { x0, y0, x1, y1 };
        m_expect[i] = PartRefCells(r);
        return m_part.SetObjectRect(&m_objs[i], r);
    }

    // Each cell's tag list names exactly the objects expected there, each
    // object's tag list exactly its cells, once each, and its record the
    // bounding rectangle of them.
    void Verify () {
        for (u32 y = 0; y < kDimY; ++y) {
            for (u32 x = 0; x < kDimX; ++x) {
                std::multiset<int> got, want;
                CPartition::Cell * cell = m_part.GetCell(x, y);
                for (CPartition::Tag * t = cell->tags.Head(); t; t = cell->tags.Next(t)) {
                    EXPECT_EQ(t->x, x);
                    EXPECT_EQ(t->y, y);
                    got.insert(((PartObj *)t->object)->id);
                }
                for (int i = 0; i < kObjects; ++i)
                    if (m_expect[i].count(PartCellXY(x, y)))
                        want.insert(i);
                EXPECT_EQ(got, want) << "cell " << x << "," << y;
            }
        }
        for (int i = 0; i < kObjects; ++i) {
            std::multiset<PartCellXY> got;
            CPartition::Record *      rec = &m_objs[i].record;
            for (CPartition::Tag * t = rec->tags.Head(); t; t = rec->tags.Next(t)) {
                EXPECT_EQ(t->object, &m_objs[i]);
                got.insert(PartCellXY(t->x, t->y));
            }
            EXPECT_EQ(got, std::multiset<PartCellXY>(m_expect[i].begin(), m_expect[i].end())) << "object " << i;
            u32 packed = rec->cells[0] | rec->cells[1] << 8 | rec->cells[2] << 16 | (u32)rec->cells[3] << 24;
            EXPECT_EQ(packed, PartRefPacked(m_expect[i])) << "object " << i;
        }
    }

    // Query and collection against a walk over every cell and object.
    void VerifyQuery (u32 x0, u32 y0, u32 x1, u32 y1) {
        u32 q[4] = { x0, y0, x1, y1 };
        m_part.Query(q);
        std::vector<PartCellXY> wantCells;
        std::set<int>           wantObjs;
        for (u32 y = y0; y < std::min(y1, kDimY); ++y) {
            for (u32 x = x0; x < std::min(x1, kDimX); ++x) {
                bool used = false;
                for (int i = 0; i < kObjects; ++i) {
                    if (m_expect[i].count(PartCellXY(x, y))) {
                        used = true;
                        wantObjs.insert(i);
                    }
                }
                if (used)
                    wantCells.push_back(PartCellXY(x, y));
            }
        }
        std::vector<PartCellXY> gotCells;
        for (CPartition::Cell * cell : m_part.GetFoundCells()) {
            u32 x = (u32)((cell->rect[0] - kMinX) / kCell);
            u32 y = (u32)((kGrid[3] - cell->rect[3]) / kCell);
            gotCells.push_back(PartCellXY(x, y));
        }
        EXPECT_EQ(gotCells, wantCells) << "query " << x0 << "," << y0 << "," << x1 << "," << y1;

        TArray<PartObj *> found;
        PartitionCollect(&m_part, &found);
        std::multiset<int> gotObjs;
        for (PartObj * o : found)
            gotObjs.insert(o->id);
        EXPECT_EQ(gotObjs, std::multiset<int>(wantObjs.begin(), wantObjs.end()));
    }

    CPartition  m_part;
    PartObj     m_objs[kObjects];
    PartCellSet m_expect[kObjects];
};

TEST_F(PartFixture, CellsCarryTheirWorldRectanglesRowZeroAtMaxY) {
    EXPECT_EQ(m_part.GetDimX(), kDimX);
    EXPECT_EQ(m_part.GetDimY(), kDimY);
    for (u32 y = 0; y < kDimY; ++y) {
        for (u32 x = 0; x < kDimX; ++x) {
            const float * r = m_part.GetCell(x, y)->rect;
            EXPECT_FLOAT_EQ(r[0], kMinX + x * kCell);
            EXPECT_FLOAT_EQ(r[1], kGrid[3] - (y + 1) * kCell);
            EXPECT_FLOAT_EQ(r[2], kMinX + (x + 1) * kCell);
            EXPECT_FLOAT_EQ(r[3], kGrid[3] - y * kCell);
        }
    }
}

TEST_F(PartFixture, RectToCellsTable) {
    struct Case {
        float rect[4];
        u32   cells[4];
    } cases[] = {
        // Exactly on cell lines: half-open, so the far lines add no cell.
        { { kMinX + kCell, kGrid[3] - 2 * kCell, kMinX + 3 * kCell, kGrid[3] - kCell }, { 1, 1, 3, 2 } },
        // A hair past the lines takes the neighbours.
        { { kMinX + kCell - 1, kGrid[3] - 2 * kCell - 1, kMinX + 3 * kCell + 1, kGrid[3] - kCell + 1 }, { 0, 0, 4, 3 } },
        // Larger than the grid: clipped to it.
        { { -1e6f, -1e6f, 1e6f, 1e6f }, { 0, 0, kDimX, kDimY } },
        // Inside one cell.
        { { kMinX + 10, kMinY + 10, kMinX + 20, kMinY + 20 }, { 0, kDimY - 1, 1, kDimY } },
        // Outside, touching the grid's edge, zero width, inverted.
        { { kGrid[2] + 1, 0, kGrid[2] + 50, 50 }, { 0, 0, 0, 0 } },
        { { kGrid[2], 0, kGrid[2] + 50, 50 }, { 0, 0, 0, 0 } },
        { { 0, 0, 0, 50 }, { 0, 0, 0, 0 } },
        { { 50, 0, 0, 50 }, { 0, 0, 0, 0 } },
    };
    for (const Case & c : cases) {
        u32 got[4] = { 9, 9, 9, 9 };
        m_part.RectToCells(got, c.rect);
        EXPECT_EQ(std::vector<u32>(got, got + 4), std::vector<u32>(c.cells, c.cells + 4))
            << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3];
    }
}

TEST_F(PartFixture, OutsideRectangleLeavesEveryCellAndReturnsZero) {
    u32 packed = Set(0, 0, 0, 300, 300);
    EXPECT_EQ(packed, PartRefPacked(m_expect[0]));
    EXPECT_NE(packed, 0u);
    EXPECT_EQ(Set(0, kGrid[2] + 10, 0, kGrid[2] + 300, 300), 0u);
    Verify();
    EXPECT_TRUE(m_objs[0].record.tags.Empty());
}

TEST_F(PartFixture, SameRectangleTwiceKeepsEveryTag) {
    Set(0, -500, -200, 100, 300);
    std::vector<CPartition::Tag *> before;
    for (CPartition::Tag * t = m_objs[0].record.tags.Head(); t; t = m_objs[0].record.tags.Next(t))
        before.push_back(t);
    // A different rectangle covering the same cells changes nothing either.
    Set(0, -499, -199, 99, 299);
    std::vector<CPartition::Tag *> after;
    for (CPartition::Tag * t = m_objs[0].record.tags.Head(); t; t = m_objs[0].record.tags.Next(t))
        after.push_back(t);
    EXPECT_EQ(before, after);
    Verify();
}

// The overlap of the old and new cells keeps its tags, so another object
// sharing one of those cells stays after the moved object in its list.
TEST_F(PartFixture, StripUpdatesKeepTheOverlap) {
    struct Case {
        const char * name;
        float        from[4];
        float        to[4];
    } cases[] = {
        { "one cell right", { -700, -300, -200, 300 }, { -700 + kCell, -300, -200 + kCell, 300 } },
        { "one cell down", { -700, -300, -200, 300 }, { -700, -300 - kCell, -200, 300 - kCell } },
        { "one cell diagonally", { -700, -300, -200, 300 }, { -700 - kCell, -300 + kCell, -200 - kCell, 300 + kCell } },
        { "shrink x both sides, grow y both sides", { -700, -100, 200, 100 }, { -500, -300, 0, 300 } },
        { "grow all round", { -300, -100, 0, 100 }, { -700, -300, 300, 500 } },
        { "shrink all round", { -700, -300, 300, 500 }, { -300, -100, 0, 100 } },
        { "overlap one corner", { -700, -300, -100, 300 }, { -300, 100, 300, 700 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        m_part.RemoveObject(&m_objs[0]);
        m_part.RemoveObject(&m_objs[1]);
        m_expect[0].clear();
        Set(0, c.from[0], c.from[1], c.from[2], c.from[3]);
        Set(1, -1000, -1000, 1000, 1000);   // every cell, behind object 0
        PartCellSet oldCells = m_expect[0];
        std::map<PartCellXY, CPartition::Tag *> oldTags;
        for (CPartition::Tag * t = m_objs[0].record.tags.Head(); t; t = m_objs[0].record.tags.Next(t))
            oldTags[PartCellXY(t->x, t->y)] = t;
        Set(0, c.to[0], c.to[1], c.to[2], c.to[3]);
        Verify();
        for (CPartition::Tag * t = m_objs[0].record.tags.Head(); t; t = m_objs[0].record.tags.Next(t)) {
            PartCellXY xy(t->x, t->y);
            if (oldCells.count(xy)) {
                EXPECT_EQ(t, oldTags[xy]) << "cell " << xy.first << "," << xy.second;
                CPartition::Cell * cell = m_part.GetCell(xy.first, xy.second);
                EXPECT_EQ(cell->tags.Head(), t);
            }
        }
        m_part.RemoveObject(&m_objs[0]);
        m_part.RemoveObject(&m_objs[1]);
        m_expect[0].clear();
        m_expect[1].clear();
    }
}

TEST_F(PartFixture, CircleEntersItsSquare) {
    float cx = -100, cy = 50, r = 250;
    float sq[4] = { cx - r, cy - r, cx + r, cy + r };
    m_expect[3] = PartRefCells(sq);
    EXPECT_EQ(m_part.SetObjectCircle(&m_objs[3], cx, cy, r), PartRefPacked(m_expect[3]));
    Verify();
}

TEST_F(PartFixture, EmptyOrClippedQueriesFindNothing) {
    Set(0, -1000, -1000, 1000, 1000);
    u32 queries[][4] = { { 2, 2, 2, 5 }, { 3, 1, 3, 1 }, { 5, 4, 2, 6 }, { kDimX, 0, kDimX + 4, kDimY }, { 0, kDimY, kDimX, 200 } };
    for (const auto & q : queries) {
        m_part.Query(q);
        EXPECT_EQ(m_part.GetFoundCells().Count(), 0u) << q[0] << "," << q[1] << "," << q[2] << "," << q[3];
    }
}

TEST_F(PartFixture, RandomMovesMatchBruteForce) {
    std::mt19937 rng(2417);
    std::uniform_real_distribution<float> pos(kMinX - 400, kGrid[2] + 400);
    std::uniform_real_distribution<float> size(0, 3.5f * kCell);
    std::uniform_int_distribution<int>    pick(0, kObjects - 1);
    std::uniform_int_distribution<int>    op(0, 9);
    std::uniform_int_distribution<int>    line(-2, 10);
    std::uniform_int_distribution<int>    cell(0, 10);
    for (int step = 0; step < 600; ++step) {
        int i = pick(rng);
        int k = op(rng);
        if (k < 4) {
            float x = pos(rng), y = pos(rng) * 0.75f;
            u32   packed = Set(i, x, y, x + size(rng), y + size(rng));
            EXPECT_EQ(packed, PartRefPacked(m_expect[i]));
        }
        else if (k < 6) {
            // Edges exactly on cell lines.
            float x0 = kMinX + line(rng) * kCell, y0 = kMinY + line(rng) * kCell;
            u32   packed = Set(i, x0, y0, x0 + (1 + cell(rng) % 3) * kCell, y0 + (1 + cell(rng) % 3) * kCell);
            EXPECT_EQ(packed, PartRefPacked(m_expect[i]));
        }
        else if (k < 8) {
            // Shift the object by one cell, keeping its size in cells.
            u32 packed = PartRefPacked(m_expect[i]);
            if (!packed)
                continue;
            float dx = (float)((int)(rng() % 3) - 1) * kCell, dy = (float)((int)(rng() % 3) - 1) * kCell;
            float x0 = kMinX + (packed & 0xFF) * kCell + 1 + dx;
            float x1 = kMinX + ((packed >> 16) & 0xFF) * kCell - 1 + dx;
            float y1 = kGrid[3] - ((packed >> 8) & 0xFF) * kCell - 1 + dy;
            float y0 = kGrid[3] - (packed >> 24) * kCell + 1 + dy;
            Set(i, x0, y0, x1, y1);
        }
        else if (k == 8) {
            float cx = pos(rng), cy = pos(rng) * 0.75f, r = size(rng) * 0.5f;
            float sq[4] = { cx - r, cy - r, cx + r, cy + r };
            m_expect[i] = PartRefCells(sq);
            EXPECT_EQ(m_part.SetObjectCircle(&m_objs[i], cx, cy, r), PartRefPacked(m_expect[i]));
        }
        else {
            m_part.RemoveObject(&m_objs[i]);
            m_expect[i].clear();
        }
        Verify();
        u32 a = cell(rng), b = cell(rng), c = cell(rng), d = cell(rng);
        VerifyQuery(std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d) + 1);
        if (HasFailure())
            return;
    }
}

TEST_F(PartFixture, QueryCollectsAnObjectOnceAcrossItsCells) {
    Set(0, -1000, -1000, 1000, 1000);
    Set(1, -700, -300, -200, 300);
    VerifyQuery(0, 0, kDimX, kDimY);
    // A second query collects them again: the stamp moved on.
    VerifyQuery(0, 0, kDimX, kDimY);
}

TEST_F(PartFixture, RemoveCellsResetsTheRecordWhenNothingIsLeft) {
    Set(0, -700, -300, -200, 300);
    u32 packed = PartRefPacked(m_expect[0]);
    // Removing a strip keeps the record; removing the rest resets it.
    m_part.RemoveCells(&m_objs[0], PartitionPackCells(packed & 0xFF, (packed >> 8) & 0xFF, (packed & 0xFF) + 1, packed >> 24));
    EXPECT_FALSE(m_objs[0].record.tags.Empty());
    EXPECT_EQ(m_objs[0].record.cells[2], (packed >> 16) & 0xFF);
    m_part.RemoveCells(&m_objs[0], packed);
    EXPECT_TRUE(m_objs[0].record.tags.Empty());
    const u8 zero[4] = { 0, 0, 0, 0 };
    EXPECT_EQ(memcmp(m_objs[0].record.cells, zero, 4), 0);
    m_expect[0].clear();
    Verify();
}

TEST_F(PartFixture, CreatingAgainAndDestroyReleaseEveryObject) {
    for (int i = 0; i < 5; ++i)
        Set(i, -700 + 100 * i, -300, -200 + 100 * i, 300);
    // A smaller grid: 4 x 3 cells of 4 tiles.
    const float grid2[4] = { 0, 0, 4 * 384.0f, 3 * 384.0f };
    m_part.Create(grid2, 4);
    EXPECT_EQ(m_part.GetDimX(), 4u);
    EXPECT_EQ(m_part.GetDimY(), 3u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(m_objs[i].record.tags.Empty());
        EXPECT_EQ(m_objs[i].record.cells[2], 0);
    }
    float r[4] = { 400, 400, 800, 800 };
    EXPECT_EQ(m_part.SetObjectRect(&m_objs[0], r), PartitionPackCells(1, 0, 3, 2));
    m_part.Destroy();
    EXPECT_TRUE(m_objs[0].record.tags.Empty());
    EXPECT_EQ(m_objs[0].record.cells[3], 0);
    for (int i = 0; i < kObjects; ++i)
        m_expect[i].clear();
}

// The world rectangle need not be whole cells: dims round, and an object
// reaching into the leftover strip stays inside the last cell.
TEST(PartRounding, DimsRoundAndRectanglesStayInsideThem) {
    CPartition part;
    PartObj    obj;
    obj.id = 0;
    part.SetRecordOffset((u32)offsetof(PartObj, record));
    const float grid[4] = { 0, 0, 2.4f * kCell, 2.6f * kCell };
    part.Create(grid, 2);
    EXPECT_EQ(part.GetDimX(), 2u);
    EXPECT_EQ(part.GetDimY(), 3u);
    float r[4] = { 1.5f * kCell, 0.5f * kCell, 2.3f * kCell, 2.5f * kCell };
    u32   cells[4];
    part.RectToCells(cells, r);
    EXPECT_EQ(cells[0], 1u);
    EXPECT_EQ(cells[2], 2u);
    EXPECT_EQ(part.SetObjectRect(&obj, r), PartitionPackCells(cells[0], cells[1], cells[2], cells[3]));
    part.RemoveObject(&obj);
    part.Clear();
}

TEST(PartAssert, CreateAndUseChecks) {
    struct Case {
        float        rect[4];
        u32          chunk;
        const char * text;
    } cases[] = {
        { { 0, 0, 1000, 1000 }, 3, "MathIsPow2(chunkTilesXy)" },
        { { 0, 0, 1000, 1000 }, 1, "chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY" },
        { { 0, 0, 1000, 1000 }, 64, "chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS))" },
        { { 0, 0, 256 * 192.0f, 192.0f }, 2, "m_dims.x < 256" },
        { { 0, 0, 192.0f, 256 * 192.0f }, 2, "m_dims.y < 256" },
    };
    for (const Case & c : cases) {
        CPartition part;
        EXPECT_ASSERTION(part.Create(c.rect, c.chunk), c.text);
    }
    // 255 cells a side is the largest grid, and 32 tiles the largest cell.
    CPartition big;
    const float bigRect[4] = { 0, 0, 255 * 192.0f, 255 * 192.0f };
    big.Create(bigRect, 2);
    EXPECT_EQ(big.GetDimX(), 255u);
    const float coarse[4] = { 0, 0, 3072.0f, 3072.0f };
    big.Create(coarse, 32);
    EXPECT_EQ(big.GetDimX(), 1u);

    CPartition fresh;
    PartObj    obj;
    fresh.SetRecordOffset((u32)offsetof(PartObj, record));
    float r[4]  = { 0, 0, 10, 10 };
    u32   q[4]  = { 0, 0, 1, 1 };
    EXPECT_ASSERTION(fresh.SetObjectRect(&obj, r), "m_created");
    EXPECT_ASSERTION(fresh.Query(q), "m_created");
}

TEST(PartCellRange, Table) {
    struct Case {
        int cells[4];
        int origin[2];
        u32 level;
        int want[4];
    } cases[] = {
        // Blocks of 16 cells: the window starts 12 blocks before the origin's block.
        { { 35, 20, 40, 25 }, { 2, 1 }, 0, { 195, 196, 200, 201 } },
        // Blocks of 1 cell.
        { { 35, 20, 40, 25 }, { 2, 1 }, 4, { 45, 31, 50, 36 } },
        // Blocks of 4 cells; x0 = 37: 1 + 4 * (9 - 3 + 12).
        { { 37, 6, 41, 9 }, { 3, 0 }, 2, { 73, 54, 77, 57 } },
        // Far left of the window: raised to 0, the far edge keeps the width.
        { { 35, 20, 40, 25 }, { 50, 1 }, 4, { 0, 31, 5, 36 } },
        // Negative cells: the block is the floor, the offset inside it non-negative.
        { { -5, -1, -2, 1 }, { 0, 0 }, 2, { 43, 47, 46, 49 } },
    };
    for (const Case & c : cases) {
        int got[4] = { c.cells[0], c.cells[1], c.cells[2], c.cells[3] };
        CPartitionCellRange(got, c.origin, c.level);
        EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(c.want, c.want + 4)) << "level " << c.level;
    }
}

} // namespace GrPartitionTest
