// Model cloth tests: stored cloth records expanded into constraint edges, soft locks and a reduced level, and the reachability check of a level.
#include "Engine/Model/ModelBloatInt.h"
#include "ModelPackedWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

namespace {

namespace Pw = ModelPackedWriter;

// The expanded record read back from its layout.
struct ClothOut {
    uint32_t                 groups, transforms, material, vertexCount, indexCount, lockCount, bones;
    uint8_t                  flags, sets;
    uint32_t                 softCount, e0, e1, v1, i1;
    std::vector<uint32_t>    vertexGroups;
    std::vector<float>       vertices;
    std::vector<uint16_t>    indices, edges0, edges1, reduced, corners;
    std::vector<float>       softs, lengths0, lengths1, weights;
    size_t                   bytes;
};

template <typename T>
static std::vector<T> Take (const uint8_t *& p, size_t count) {
    std::vector<T> v(count);
    if (count)
        memcpy(v.data(), p, count * sizeof(T));
    p += count * sizeof(T);
    return v;
}

static uint32_t At32 (const uint8_t * p) {
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

static uint16_t At16 (const uint8_t * p) {
    uint16_t w;
    memcpy(&w, p, 2);
    return w;
}

static ClothOut ReadCloth (const uint8_t * r) {
    ClothOut c;
    c.groups      = At32(r);
    c.transforms  = At32(r + 4);
    c.material    = At32(r + 8);
    c.flags       = r[12];
    c.sets        = r[19];
    c.vertexCount = At16(r + 20);
    c.indexCount  = At32(r + 22);
    c.lockCount   = At32(r + 26);
    c.bones       = At32(r + 30);
    c.softCount   = At16(r + 34);
    c.e0          = At16(r + 36);
    c.e1          = At16(r + 38);
    c.v1          = At16(r + 40);
    c.i1          = At32(r + 42);
    const uint8_t * p = r + 46;
    p += 4 * (c.groups + c.transforms);
    c.vertexGroups = Take<uint32_t>(p, (c.flags & 0x40) ? c.vertexCount : c.lockCount);
    c.vertices     = Take<float>(p, c.vertexCount * (3 + 2 * c.sets));
    c.indices      = Take<uint16_t>(p, c.indexCount);
    p += 36 * c.bones;
    c.softs    = Take<float>(p, c.softCount);
    c.edges0   = Take<uint16_t>(p, 2 * c.e0);
    c.lengths0 = Take<float>(p, c.e0);
    c.edges1   = Take<uint16_t>(p, 2 * c.e1);
    c.lengths1 = Take<float>(p, c.e1);
    c.reduced  = Take<uint16_t>(p, c.i1);
    const uint32_t d = (c.flags & 0x02) ? 0 : c.vertexCount - c.v1;
    c.weights = Take<float>(p, 3 * d);
    c.corners = Take<uint16_t>(p, 3 * d);
    c.bytes   = (size_t)(p - r);
    return c;
}

static bool Expand (const std::vector<Pw::Cloth> & cloths, TArray<u8> * out) {
    std::string records;
    for (const Pw::Cloth & c : cloths)
        records += Pw::ClothRecord(c);
    return MdlClothExpand((u32)cloths.size(), records.data(), (unsigned)records.size(), out);
}

static ClothOut ExpandOne (const Pw::Cloth & cloth) {
    TArray<u8> out;
    EXPECT_TRUE(Expand({ cloth }, &out));
    if (out.Count() < MDL_CLOTH_EXPANDED_HEAD)
        return ClothOut {};
    ClothOut c = ReadCloth(out.Data());
    EXPECT_EQ(c.bytes, (size_t)out.Count());
    return c;
}

// Triangle (0, 1, 2) hanging from vertices 0 and 1.
static Pw::Cloth HangingTriangle () {
    Pw::Cloth c;
    c.vertices = { 0, 0, 0, 2, 0, 0, 0, 0, 3 };
    c.indices  = { 0, 1, 2 };
    c.locked   = 2;
    return c;
}

TEST(ModelCloth, AllLockedClothHasNoEdgesAndNoReducedLevel) {
    Pw::Cloth c = HangingTriangle();
    c.locked    = 3;
    ClothOut o  = ExpandOne(c);
    EXPECT_EQ(o.flags & 0x02, 0x02);
    EXPECT_EQ(o.e0, 0u);
    EXPECT_EQ(o.e1, 0u);
    EXPECT_EQ(o.v1, 0u);
    EXPECT_EQ(o.i1, 0u);
    EXPECT_TRUE(o.weights.empty());
}

TEST(ModelCloth, FreeTriangleGetsItsTwoFreeEdgesInOrder) {
    for (uint8_t flags : { (uint8_t)0x02, (uint8_t)0x00 }) {
        Pw::Cloth c = HangingTriangle();
        c.flags     = flags;
        ClothOut o  = ExpandOne(c);
        ASSERT_EQ(o.e0, 2u) << (int)flags;
        EXPECT_EQ(o.edges0, (std::vector<uint16_t> { 1, 2, 0, 2 })) << (int)flags;
        EXPECT_FLOAT_EQ(o.lengths0[0], sqrtf(13.0f));
        EXPECT_FLOAT_EQ(o.lengths0[1], 3.0f);
        EXPECT_EQ(o.indices, (std::vector<uint16_t> { 0, 1, 2 }));
    }
}

TEST(ModelCloth, BendFlagAddsTheEdgeAcrossASharedEdge) {
    Pw::Cloth c;
    c.vertices = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5f };
    c.indices  = { 0, 1, 2, 2, 1, 3 };
    c.locked   = 1;
    c.flags    = 0x02;
    for (uint8_t bend : { (uint8_t)0, (uint8_t)1 }) {
        c.bend     = bend;
        ClothOut o = ExpandOne(c);
        const std::vector<uint16_t> plain { 0, 1, 1, 2, 0, 2, 1, 3, 2, 3 };
        const std::vector<uint16_t> bent { 0, 1, 1, 2, 0, 2, 0, 3, 1, 3, 2, 3 };
        EXPECT_EQ(o.edges0, bend ? bent : plain) << (int)bend;
    }
}

TEST(ModelCloth, SoftLocksFillTheFreeVertices) {
    Pw::Cloth c = HangingTriangle();
    c.flags     = 0x02;
    ClothOut none = ExpandOne(c);
    EXPECT_EQ(none.softCount, 0u);
    EXPECT_TRUE(none.softs.empty());

    c.vertices = { 0, 0, 0, 2, 0, 0, 0, 0, 3, 2, 0, 3 };
    c.indices  = { 0, 1, 2, 2, 1, 3 };
    c.softs    = { { 3, 255 } };
    ClothOut o = ExpandOne(c);
    ASSERT_EQ(o.softCount, 2u);
    EXPECT_EQ(o.softs[0], 0.0f);
    EXPECT_EQ(o.softs[1], 1.0f);
}

// Records that would write outside their arrays or read past their bytes.
TEST(ModelCloth, UnsoundRecordsAreRefused) {
    struct Case {
        const char * what;
        Pw::Cloth    cloth;
    };
    std::vector<Case> cases;
    Pw::Cloth         c = HangingTriangle();
    c.softs             = { { 1, 10 } };
    cases.push_back({ "soft lock on a locked vertex", c });
    c       = HangingTriangle();
    c.softs = { { 3, 10 } };
    cases.push_back({ "soft lock past the vertices", c });
    c         = HangingTriangle();
    c.indices = { 0, 1, 3 };
    cases.push_back({ "index past the vertices", c });
    c         = HangingTriangle();
    c.indices = { 0, 1 };
    cases.push_back({ "index count not of triangles", c });
    c          = HangingTriangle();
    c.vertices = { 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    c.flags    = 0x02;
    cases.push_back({ "rest length zero", c });
    c                 = HangingTriangle();
    c.groupTransforms = { 2 };
    cases.push_back({ "group names more transforms than there are", c });
    c              = HangingTriangle();
    c.vertexGroups = { 0, 4 };
    cases.push_back({ "vertex group past the groups", c });
    c          = HangingTriangle();
    c.vertices = { 0, 0, 0, 2, 0, 0, 0, 0, 3, 5, 5, 5 };
    cases.push_back({ "free vertex on no triangle", c });
    c         = HangingTriangle();
    c.indices = { 0, 2, 2 };
    cases.push_back({ "triangle on two vertices", c });
    c             = HangingTriangle();
    c.vertices[4] = 3e33f;
    cases.push_back({ "position far out of range", c });
    c             = HangingTriangle();
    c.vertices[8] = NAN;
    cases.push_back({ "position not a number", c });
    c         = HangingTriangle();
    c.indices = {};
    cases.push_back({ "free vertex and no triangles", c });
    for (const Case & k : cases) {
        ModelTestFile::LogReader log;
        TArray<u8>               out;
        EXPECT_FALSE(Expand({ k.cloth }, &out)) << k.what;
        EXPECT_GE(log.Count(LOG_ERROR, "cloth 0 refused"), 1u) << k.what;
    }

    // A record cut short of its own counts.
    const std::string record = Pw::ClothRecord(HangingTriangle());
    for (size_t cut : { (size_t)10, record.size() - 1 }) {
        TArray<u8> out;
        EXPECT_FALSE(MdlClothExpand(1, record.data(), (unsigned)cut, &out)) << cut;
    }
    TArray<u8> out;
    EXPECT_FALSE(MdlClothExpand(2, record.data(), (unsigned)record.size(), &out));
    const std::string longer = record + "x";
    ModelTestFile::LogReader log;
    EXPECT_FALSE(MdlClothExpand(1, longer.data(), (unsigned)longer.size(), &out));
    EXPECT_EQ(log.Count(LOG_ERROR, "bytes after the last record"), 1u);
}

// Edge counts are 16-bit in the expanded head: a sheet with more edges
// than that is refused, not cut.
TEST(ModelCloth, MoreEdgesThanTheHeadCountsAreRefused) {
    for (int n : { 180, 190 }) {   // over 96,000 edges, under 65,536 vertices
        Pw::Cloth c;
        c.flags = 0x02;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                c.vertices.insert(c.vertices.end(), { (float)x, 0.0f, (float)y });
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                const uint16_t a = (uint16_t)(y * n + x), b = (uint16_t)(a + 1), d = (uint16_t)(a + n),
                               e = (uint16_t)(a + n + 1);
                c.indices.insert(c.indices.end(), { a, b, d, b, e, d });
            }
        c.locked = (uint16_t)n;
        ModelTestFile::LogReader log;
        TArray<u8>               out;
        EXPECT_FALSE(Expand({ c }, &out)) << n;
        EXPECT_EQ(log.Count(LOG_ERROR, "cloth 0 refused (edge count)"), 1u) << n;
    }
    Pw::Cloth small;
    small.flags = 0x02;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            small.vertices.insert(small.vertices.end(), { (float)x, 0.0f, (float)y });
    for (int y = 0; y + 1 < 100; ++y)
        for (int x = 0; x + 1 < 100; ++x) {
            const uint16_t a = (uint16_t)(y * 100 + x);
            small.indices.insert(small.indices.end(), { a, (uint16_t)(a + 1), (uint16_t)(a + 100), (uint16_t)(a + 1),
                                                        (uint16_t)(a + 101), (uint16_t)(a + 100) });
        }
    small.locked = 100;
    EXPECT_EQ(ExpandOne(small).e0, 3u * 99 * 99 + 2 * 99 - 99) << "all but the locked row's edges";
}

TEST(ModelCloth, ValidationFindsTheFirstUnreachedEdge) {
    const u16 two[] = { 0, 1, 2, 3, 4, 5 };
    {
        ModelTestFile::LogReader log;
        EXPECT_FALSE(MdlClothValidate(6, 6, two, 1));
        EXPECT_EQ(log.Count(LOG_ERROR, "Cloth edge (3, 4) is not connected to a locked vertex."), 1u);
    }
    EXPECT_TRUE(MdlClothValidate(6, 6, two, 4));
    const struct {
        const char * what;
        u32          vertices, indices, locks;
    } quiet[] = { { "no indices", 6, 0, 1 }, { "not triangles", 6, 5, 1 }, { "no locks", 6, 6, 0 },
                  { "a locked vertex unused", 7, 6, 7 }, { "an index past the vertices", 5, 6, 5 } };
    for (const auto & q : quiet) {
        ModelTestFile::LogReader log;
        EXPECT_FALSE(MdlClothValidate(q.vertices, q.indices, two, q.locks)) << q.what;
        EXPECT_EQ(log.Count(LOG_ERROR, "Cloth edge"), 0u) << q.what;
    }
}

TEST(ModelCloth, UnreachableReducedLevelIsDroppedWithOneLine) {
    Pw::Cloth c;
    c.vertices = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0 };
    c.indices  = { 0, 1, 2, 3, 4, 5 };
    c.locked   = 1;
    ModelTestFile::LogReader log;
    ClothOut                 o = ExpandOne(c);
    EXPECT_EQ(o.flags & 0x02, 0x02);
    EXPECT_EQ(o.e1, 0u);
    EXPECT_EQ(o.v1, 0u);
    EXPECT_EQ(o.i1, 0u);
    EXPECT_TRUE(o.weights.empty());
    EXPECT_EQ(o.e0, 6u);
    EXPECT_EQ(log.Count(LOG_ERROR, "is not connected to a locked vertex."), 1u);
}

// A flat hanging sheet: its reduced level covers the plane, so every vertex
// it drops lies on a reduced triangle and is reproduced exactly.
TEST(ModelCloth, ReducedSheetKeepsItsInvariantsAndReproducesDroppedVertices) {
    Pw::Cloth c;
    const int n = 6;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            c.vertices.insert(c.vertices.end(), { (float)x, 0.0f, (float)y });
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const uint16_t a = (uint16_t)(y * n + x), b = (uint16_t)(a + 1), d = (uint16_t)(a + n),
                           e = (uint16_t)(a + n + 1);
            c.indices.insert(c.indices.end(), { a, b, d, b, e, d });
        }
    c.locked       = n;
    c.flags        = 0x40;
    c.vertexGroups.assign(n * n, 0);
    ClothOut o = ExpandOne(c);
    ASSERT_EQ(o.flags & 0x02, 0) << "the sheet hangs whole from its top row";
    ASSERT_GT(o.v1, 0u);
    ASSERT_LT(o.v1, o.vertexCount);
    EXPECT_LT(o.i1, o.indexCount);
    for (int v = 0; v < n; ++v)
        EXPECT_EQ(o.vertices[3 * v], (float)v) << "locked vertices keep their places";
    for (uint16_t i : o.indices)
        EXPECT_LT(i, o.vertexCount);
    for (uint16_t i : o.reduced)
        EXPECT_LT(i, o.v1);
    for (float l : o.lengths0)
        EXPECT_GT(l, 0.001f);
    ASSERT_EQ(o.weights.size(), 3 * (size_t)(o.vertexCount - o.v1));
    for (uint32_t t = 0; t < o.vertexCount - o.v1; ++t) {
        const uint32_t v = o.v1 + t;
        for (int k = 0; k < 3; ++k) {
            float p = 0;
            for (int j = 0; j < 3; ++j) {
                EXPECT_LT(o.corners[3 * t + j], o.v1);
                p += o.weights[3 * t + j] * o.vertices[3 * o.corners[3 * t + j] + k];
            }
            EXPECT_NEAR(p, o.vertices[3 * v + k], 1e-4f) << "vertex " << v;
        }
    }
}

}  // namespace
