// Model vertex format tests: the model word and its graphics word, interleaving of streams, texture-coordinate welding and the default view distance.
#include "TestUtil.h"

#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelInt.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

struct VfWordCase {
    u32 modelWord;
    u32 grWord;
    u32 vertexSize;
};

TEST(ModelVertexFormatTest, ModelWordConvertsToGraphicsWord) {
    const VfWordCase cases[] = {
        { 0x0035, 0x0305, 40 },     // position, normal, sets 0 and 1
        { 0x3017, 0x0137, 60 },     // position, group, normal, set 0, tangent, bitangent
        { 0xC035, 0x0305, 40 },     // the two top bits are not carried
        { 0x4000, 0x0000, 0 },
        { 0x8001, 0x0001, 12 },
        { 0x0FF1, 0xFF01, 12 + 64 }, // every texture set
        { 0x000F, 0x000F, 32 },     // the low four bits stay
    };
    for (const VfWordCase & c : cases) {
        GrFvf gr = MdlFvfToGrFvf(c.modelWord);
        EXPECT_EQ(c.grWord, gr) << std::hex << c.modelWord;
        EXPECT_EQ(c.vertexSize, GrFvfGetVertexSize(gr)) << std::hex << c.modelWord;
    }
}

TEST(ModelVertexFormatTest, MakeAddsGroupOnlyForSeveralGroupsOrTheFlag) {
    struct Case {
        bool tangent, bitangent, groupFlag;
        u32  sets, groups;
        u32  word, size;
    };
    const Case cases[] = {
        { false, false, false, 1, 1, 0x0015, 32 },
        { false, false, false, 1, 2, 0x0017, 36 },
        { false, false, true, 1, 1, 0x0017, 36 },
        { true, true, false, 2, 1, 0x3035, 64 },
        { false, false, false, 0, 1, 0x0005, 24 },
    };
    for (const Case & c : cases) {
        u32 size = 0;
        u32 word = MdlFvfMake(true, c.tangent, c.bitangent, c.groupFlag, c.sets, c.groups, &size);
        EXPECT_EQ(c.word, word);
        EXPECT_EQ(c.size, size);
        EXPECT_EQ(GrFvfGetVertexSize(MdlFvfToGrFvf(word)), size);
    }
    // Eight sets fill the texture bits; a ninth is refused, not carried into
    // the tangent bit.
    u32 size = 0;
    EXPECT_EQ(0x0FF5u, MdlFvfMake(true, false, false, false, 8, 1, &size));
    EXPECT_EQ(24u + 64u, size);
    EXPECT_EQ(0u, MdlFvfMake(true, false, false, false, 9, 1, &size));
    EXPECT_EQ(0u, size);
}

// Five vertices whose stream values name the stream and the vertex.
struct VfStreams {
    float positions[5][3];
    float normals[5][3];
    float tangents[5][3];
    float bitangents[5][3];
    float tex0[5][2];
    float tex1[5][2];
    VfStreams () {
        for (int v = 0; v < 5; ++v) {
            for (int k = 0; k < 3; ++k) {
                positions[v][k]  = 100.0f + v * 10 + k;
                normals[v][k]    = 200.0f + v * 10 + k;
                tangents[v][k]   = 300.0f + v * 10 + k;
                bitangents[v][k] = 400.0f + v * 10 + k;
            }
            for (int k = 0; k < 2; ++k) {
                tex0[v][k] = 500.0f + v * 10 + k;
                tex1[v][k] = 600.0f + v * 10 + k;
            }
        }
    }
};

static float VfFloatAt (const std::vector<u8> & buffer, size_t at) {
    float f;
    memcpy(&f, buffer.data() + at, 4);
    return f;
}
static u32 VfWordAt (const std::vector<u8> & buffer, size_t at) {
    u32 w;
    memcpy(&w, buffer.data() + at, 4);
    return w;
}

TEST(ModelVertexFormatTest, InterleavePlacesEveryElementAtItsOffset) {
    VfStreams s;
    const GrFvf fvf    = MdlFvfToGrFvf(0x3037);   // position, group, normal, sets 0 and 1, tangent, bitangent
    const u32   stride = GrFvfGetVertexSize(fvf);
    ASSERT_EQ(68u, stride);
    std::vector<u8>    buffer(stride * 5, 0xEE);
    const void * const sets[] = { s.tex0, s.tex1 };
    const u32          groups[] = { 2, 0, 3 };
    ASSERT_TRUE(MdlFvfInterleave(buffer.data(), fvf, stride, 5, s.positions, s.normals, s.tangents, s.bitangents, sets,
                                 3, groups));
    const u32 expectGroup[5] = { 0, 0, 2, 2, 2 };
    for (u32 v = 0; v < 5; ++v) {
        size_t base = (size_t)v * stride;
        for (u32 k = 0; k < 3; ++k) {
            EXPECT_EQ(s.positions[v][k], VfFloatAt(buffer, base + 0 + 4 * k));
            EXPECT_EQ(s.normals[v][k], VfFloatAt(buffer, base + 16 + 4 * k));
            EXPECT_EQ(s.tangents[v][k], VfFloatAt(buffer, base + 28 + 4 * k));
            EXPECT_EQ(s.bitangents[v][k], VfFloatAt(buffer, base + 40 + 4 * k));
        }
        for (u32 k = 0; k < 2; ++k) {
            EXPECT_EQ(s.tex0[v][k], VfFloatAt(buffer, base + 52 + 4 * k));
            EXPECT_EQ(s.tex1[v][k], VfFloatAt(buffer, base + 60 + 4 * k));
        }
        EXPECT_EQ(expectGroup[v], VfWordAt(buffer, base + 12)) << v;
    }
}

TEST(ModelVertexFormatTest, GroupRunsAreCutAtTheBufferEnd) {
    VfStreams s;
    const GrFvf fvf    = GR_FVF_POSITION | GR_FVF_GROUP;
    const u32   stride = 16;
    std::vector<u8> buffer(stride * 6, 0xEE);   // one vertex more than is written
    const u32       groups[] = { 1, 10, 7 };
    ASSERT_TRUE(MdlFvfInterleave(buffer.data(), fvf, stride, 5, s.positions, nullptr, nullptr, nullptr, nullptr, 3,
                                 groups));
    const u32 expectGroup[5] = { 0, 1, 1, 1, 1 };
    for (u32 v = 0; v < 5; ++v)
        EXPECT_EQ(expectGroup[v], VfWordAt(buffer, v * stride + 12)) << v;
    for (u32 at = 5 * stride; at < 6 * stride; ++at)
        EXPECT_EQ(0xEE, buffer[at]) << at;
}

TEST(ModelVertexFormatTest, ElementPastTheStrideRejectsTheGeosetUntouched) {
    VfStreams s;
    const void * const sets[] = { s.tex0, s.tex1 };
    const u32          groups[] = { 5 };
    struct Case {
        GrFvf fvf;
        u32   stride;
    };
    const Case cases[] = {
        { GR_FVF_POSITION, 8 },
        { GR_FVF_POSITION | GR_FVF_NORMAL, 20 },
        { GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(2), 36 },
        { GR_FVF_POSITION | GR_FVF_TANGENT | GR_FVF_BITANGENT, 32 },
        { GR_FVF_POSITION | GR_FVF_GROUP, 15 },
    };
    for (const Case & c : cases) {
        std::vector<u8> buffer(c.stride * 5 + 64, 0xEE);
        EXPECT_FALSE(MdlFvfInterleave(buffer.data(), c.fvf, c.stride, 5, s.positions, s.normals, s.tangents,
                                      s.bitangents, sets, 1, groups))
            << std::hex << c.fvf;
        for (u8 b : buffer)
            ASSERT_EQ(0xEE, b) << std::hex << c.fvf;
    }
}

TEST(ModelVertexFormatTest, TexCoordsAgreeWithinOneIn256) {
    struct Case {
        float a[4];
        float b[4];
        bool  equal;
    };
    const Case cases[] = {
        { { 0.5f, 0.25f, 1, 1 }, { 0.503f, 0.2499f, 1, 1 }, true },
        { { 0.5f, 0.25f, 1, 1 }, { 0.505f, 0.25f, 1, 1 }, false },
        { { 0.5f, 0.25f, 1, 1 }, { 0.5f, 0.245f, 1, 1 }, false },
        { { 0.5f, 0.25f, 1, 1 }, { 0.5f, 0.25f, 1, 1.01f }, false },   // the second set counts too
        { { 0, 0, 0, 0 }, { 0.00390625f, -0.00390625f, 0, 0 }, true },
    };
    // Position and normal differ on purpose: only texture coordinates count.
    const GrFvf fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(2);
    for (const Case & c : cases) {
        u8 a[40] = {}, b[40] = {};
        memset(b, 0x3F, 24);
        memcpy(a + 24, c.a, 16);
        memcpy(b + 24, c.b, 16);
        EXPECT_EQ(c.equal, MdlFvfTexCoordsEqual(fvf, 40, a, b)) << c.b[0] << " " << c.b[1];
    }
    u8 vertex[24] = {};
    EXPECT_ASSERTION(MdlFvfTexCoordsEqual(GR_FVF_POSITION | GR_FVF_NORMAL, 24, vertex, vertex),
                     "GR_FVF_TEXCOORDS(8) & grFvf");
}

TEST(ModelVertexFormatTest, DefaultViewDistanceIsClamped) {
    struct Case {
        float radius, height, distance;
    };
    const Case cases[] = {
        { 10, 100, 3000 },
        { 2000, 100, 16000 },
        { 300, 500, (float)(600.0 * 5.2083335 / 0.767327) },   // twice the radius is the size
        { 100, 1000, (float)(1000.0 * 5.2083335 / 0.767327) },
    };
    for (const Case & c : cases) {
        ModelSkeletonData skel = {};
        skel.m_bounds[0]   = Vec3 { c.radius, c.height, 7.0f };
        EXPECT_EQ(c.distance, MdlSkeletonDefaultViewDistance(&skel)) << c.radius << " " << c.height;
    }
}

} // namespace
