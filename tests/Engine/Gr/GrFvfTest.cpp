// GrFvfTest: vertex sizes, the start-up converters and cloth writers, conversions and texture-coordinate transforms.
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMatrix.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace GrFvfTest {

static GrMatrix Matrix (const float (&rows)[3][4], u32 flags) {
    GrMatrix m;
    memcpy(m.m, rows, sizeof(m.m));
    m.flags = flags;
    return m;
}

static u32 Bits (float f) {
    u32 bits;
    memcpy(&bits, &f, 4);
    return bits;
}

//============================================================================
// Sizes
//============================================================================
TEST(GrFvfSize, SumsThePresentFields) {
    struct {
        GrFvf fvf;
        u32   size;
    } const cases[] = {
        { 0x0, 0 },    { 0x1, 12 },   { 0x2, 4 },    { 0x4, 12 },    { 0x8, 4 },    { 0x5, 24 },        { 0x7, 28 },
        { 0xF, 32 },   { 0x10, 12 },  { 0x70, 36 },  { 0x80, 0 },    { 0x85, 24 },  { 0x105, 32 },      { 0xF05, 56 },
        { 0x337, 68 }, { 0x141, 32 }, { 0x8000, 8 }, { 0xFF00, 64 }, { 0x1FF, 76 }, { 0xFFFF0001, 12 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fvf);
        EXPECT_EQ(c.size, GrFvfGetVertexSize(c.fvf));
    }
    EXPECT_EQ(0u, GR_FVF_TEXCOORD_COUNT(0x5));
    EXPECT_EQ(1u, GR_FVF_TEXCOORD_COUNT(0x105));
    EXPECT_EQ(4u, GR_FVF_TEXCOORD_COUNT(0xF05));
    EXPECT_EQ(8u, GR_FVF_TEXCOORD_COUNT(0x8000));
    EXPECT_EQ(0x700u, GR_FVF_TEXCOORDS(3));
}

//============================================================================
// Start-up registrations
//============================================================================
struct GrFvfKey {
    GrFvf dest, source;
    u32   transform;
};

static const GrFvfKey kGrFvfStartUpKeys[] = {
    { 0x1, 0x5, 0 },     { 0x5, 0x1, 0 },     { 0x5, 0x7, 1 },     { 0x101, 0x105, 0 }, { 0x105, 0x101, 0 },
    { 0x105, 0x105, 1 }, { 0x101, 0x103, 1 }, { 0x105, 0x107, 1 }, { 0x301, 0x305, 0 }, { 0x305, 0x301, 0 },
    { 0x305, 0x305, 1 }, { 0x305, 0x307, 1 }, { 0x701, 0x705, 0 }, { 0x705, 0x701, 0 }, { 0x705, 0x705, 1 },
    { 0x705, 0x707, 1 }, { 0xF01, 0xF05, 0 }, { 0xF05, 0xF01, 0 }, { 0xF05, 0xF05, 1 }, { 0xF05, 0xF07, 1 },
    { 0x5, 0x105, 0 },   { 0x5, 0x305, 0 },   { 0x5, 0x705, 0 },   { 0x5, 0xF05, 0 },   { 0x5, 0x107, 1 },
    { 0x5, 0x307, 1 },   { 0x5, 0x707, 1 },   { 0x5, 0xF07, 1 },   { 0x705, 0x105, 0 }, { 0x705, 0x305, 0 },
    { 0x105, 0x305, 0 }, { 0x705, 0x105, 1 }, { 0x705, 0x305, 1 }, { 0x105, 0x305, 1 }, { 0x141, 0x135, 0 },
    { 0x341, 0x335, 0 }, { 0x341, 0x337, 1 }, { 0x343, 0x337, 0 }, { 0x741, 0x735, 0 }, { 0x741, 0x737, 1 },
    { 0x743, 0x737, 0 }, { 0xF41, 0xF37, 1 }, { 0xF43, 0xF37, 0 }, { 0xF41, 0xF35, 0 },
};

TEST(GrFvfStartUp, TheFortyFourConvertersAreRegisteredInOrder) {
    std::vector<const CGrFvfConverter *> registered;
    for (const CGrFvfConverter * c = GrFvfConverterFirst(); c; c = GrFvfConverterNext(c))
        registered.push_back(c);
    const size_t keys = sizeof(kGrFvfStartUpKeys) / sizeof(kGrFvfStartUpKeys[0]);
    ASSERT_EQ(keys, registered.size());
    for (size_t i = 0; i < keys; ++i) {
        const GrFvfKey & k = kGrFvfStartUpKeys[i];
        SCOPED_TRACE(testing::Message() << "registration " << i + 1);
        EXPECT_EQ(k.dest, registered[i]->m_destFvf);
        EXPECT_EQ(k.source, registered[i]->m_sourceFvf);
        EXPECT_EQ(k.transform, registered[i]->m_transform);
        EXPECT_EQ((k.source * 2) ^ (k.dest >> 4) ^ k.transform ^ k.dest, registered[i]->m_link.hash);
        EXPECT_EQ(registered[i], GrFvfConverterFind(k.dest, k.source, k.transform));
    }
}

TEST(GrFvfStartUp, LookupComparesTheWholeKey) {
    const CGrFvfConverter * found = GrFvfConverterFind(0x105, 0x107, 1);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(0x105u, found->m_destFvf);
    EXPECT_EQ(0x107u, found->m_sourceFvf);
    EXPECT_EQ(nullptr, GrFvfConverterFind(0x105, 0x107, 0)) << "the generic path serves it";
    EXPECT_EQ(nullptr, GrFvfConverterFind(0x107, 0x105, 1));
    EXPECT_EQ(nullptr, GrFvfConverterFind(0x1, 0x5, 1));
    EXPECT_EQ(nullptr, GrFvfConverterFind(0x1, 0x1, 0));
}

// A converter that writes nothing: only its registration is under test.
class GrFvfIdleConverter : public CGrFvfConverter {
public:
    GrFvfIdleConverter(GrFvf destFvf, GrFvf sourceFvf, u32 transform)
        : CGrFvfConverter(destFvf, sourceFvf, transform) {}
    void Convert (u8 *, u8 *, const u8 *, u32, const GrMatrix *, u32) const override {}
};

TEST(GrFvfStartUp, DroppingAGroupWithoutTransformIsFatal) {
    const char * text = "transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP)";
    EXPECT_ASSERTION((GrFvfIdleConverter(0x5, 0x7, 0)), text);
    EXPECT_ASSERTION((GrFvfIdleConverter(0x105, 0x107, 0)), text);
    EXPECT_EQ(nullptr, GrFvfConverterFind(0x5, 0x7, 0)) << "a refused converter is not registered";
}

TEST(GrClothStartUp, EightWritersOneHashForTwoAndFive) {
    struct {
        u32 sets, reversed, bytes;
    } const writers[] = {
        { 1, 0, 32 }, { 2, 0, 40 }, { 3, 0, 48 }, { 4, 0, 56 }, { 1, 1, 32 }, { 2, 1, 40 }, { 3, 1, 48 }, { 4, 1, 56 },
    };
    std::vector<const CGrClothWriter *> registered;
    for (const CGrClothWriter * w = GrClothWriterFirst(); w; w = GrClothWriterNext(w))
        registered.push_back(w);
    ASSERT_EQ(8u, registered.size());
    for (u32 i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "writer " << i + 1);
        EXPECT_EQ(writers[i].sets, registered[i]->m_texCoordSets);
        EXPECT_EQ(writers[i].reversed, registered[i]->m_reversedNormal);
        EXPECT_EQ(registered[i], GrClothWriterFind(writers[i].sets, writers[i].reversed));
        EXPECT_EQ(writers[i].bytes, GrFvfGetVertexSize(GrClothGetFvf(writers[i].sets)));
        u32 hash = writers[i].reversed ? writers[i].sets << 1 : writers[i].sets;
        EXPECT_EQ(hash, GrClothWriterHash(writers[i].sets, writers[i].reversed));
        EXPECT_EQ(hash, registered[i]->m_link.hash);
    }
    EXPECT_EQ(registered[1]->m_link.hash, registered[4]->m_link.hash);
    EXPECT_EQ(2u, GrClothWriterHash(2, 0));
    EXPECT_EQ(2u, GrClothWriterHash(1, 1));
    EXPECT_NE(GrClothWriterFind(2, 0), GrClothWriterFind(1, 1));
    EXPECT_EQ(0x705u, GrClothGetFvf(3));
    EXPECT_EQ(nullptr, GrClothWriterFind(5, 0));
}

TEST(GrClothWriters, CopyPositionNormalAndSets) {
    const float positions[] = { 1, 2, 3, 4, 5, 6 };
    const float normals[]   = { 0, 0, 1, 0.5f, -0.5f, 0 };
    const float uvs[]       = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f };
    for (u32 reversed = 0; reversed < 2; ++reversed) {
        const CGrClothWriter * writer = GrClothWriterFind(3, reversed);
        ASSERT_NE(nullptr, writer);
        float out[2 * 12 + 1];
        out[24] = 99.0f;
        writer->Write(out, positions, normals, uvs, 2);
        float       s            = reversed ? -1.0f : 1.0f;
        const float expected[24] = { 1, 2, 3, 0,        0,         s,        0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f,
                                     4, 5, 6, s * 0.5f, -s * 0.5f, s * 0.0f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f };
        for (u32 i = 0; i < 24; ++i)
            EXPECT_EQ(expected[i], out[i]) << "reversed " << reversed << " float " << i;
        EXPECT_EQ(99.0f, out[24]) << "48 bytes a vertex, no more";
    }
}

//============================================================================
// Conversions
//============================================================================
// Matrix 0 moves by (10, 20, 30); matrix 1 turns a quarter about z
// ((x, y, z) -> (-y, x, z)) and moves by (1, 2, 3); matrix 2 doubles.
static const GrMatrix kGrFvfPalette[3] = {
    { { { 1, 0, 0, 10 }, { 0, 1, 0, 20 }, { 0, 0, 1, 30 } }, 0 },
    { { { 0, -1, 0, 1 }, { 1, 0, 0, 2 }, { 0, 0, 1, 3 } }, 1 },
    { { { 2, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, 2, 0 } }, 2 },
};

struct GrFvfGroupedVertex { // 0x107
    float pos[3];
    u8    group[4];
    float normal[3];
    float uv[2];
};
struct GrFvfPlainVertex { // 0x105
    float pos[3];
    float normal[3];
    float uv[2];
};

TEST(GrFvfConvert, GroupsPickTheirMatrix) {
    const GrFvfGroupedVertex source[3] = {
        { { 1, 2, 3 }, { 0, 7, 7, 7 }, { 0, 0, 1 }, { 0.25f, 0.5f } },
        { { 1, 2, 3 }, { 1, 0, 0, 0 }, { 1, 0, 0 }, { 0.75f, 1.0f } },
        { { -1, 0, 4 }, { 2, 0, 0, 0 }, { 0, 1, 0 }, { 2.0f, 3.0f } },
    };
    const GrFvfPlainVertex expected[3] = {
        { { 11, 22, 33 }, { 0, 0, 1 }, { 0.25f, 0.5f } },
        { { -1, 3, 6 }, { 0, 1, 0 }, { 0.75f, 1.0f } },
        { { -2, 0, 8 }, { 0, 2, 0 }, { 2.0f, 3.0f } },
    };
    // Through the registered converter, and with first vertex 1.
    GrFvfPlainVertex out[4];
    memset(out, 0xCD, sizeof(out));
    ConvertFvf(out, 1, 0x105, source, 0x107, 3, kGrFvfPalette, true);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(0, memcmp(&expected[i], &out[i + 1], sizeof(GrFvfPlainVertex))) << "vertex " << i;
    EXPECT_EQ(0xCDCDCDCDu, Bits(out[0].pos[0])) << "vertex 0 untouched";

    // Without asking: the group still has to be applied.
    memset(out, 0xCD, sizeof(out));
    GrFvfConvert(out, 0x105, source, 0x107, 3, kGrFvfPalette);
    EXPECT_EQ(0, memcmp(expected, out, sizeof(expected)));
}

TEST(GrFvfConvert, HandWrittenCases) {
    // 0x5 from 0x7 (registered, transform) and 0x5 from 0x1 (zero normal).
    const float grouped[] = { 1, 2, 3, 0, 1, 0, 0 }; // group word 0 as a float's bits
    float       out[6];
    ConvertFvf(out, 0, 0x5, grouped, 0x7, 1, kGrFvfPalette, false);
    const float expected1[6] = { 11, 22, 33, 1, 0, 0 };
    EXPECT_EQ(0, memcmp(expected1, out, sizeof(out)));

    const float position[] = { 5, 6, 7 };
    memset(out, 0xCD, sizeof(out));
    GrFvfConvert(out, 0x5, position, 0x1, 1, nullptr);
    const float expected2[6] = { 5, 6, 7, 0, 0, 0 };
    EXPECT_EQ(0, memcmp(expected2, out, sizeof(out)));

    // 0x705 from 0x105: sets 1 and 2 are zero.
    const float withUv[] = { 1, 2, 3, 4, 5, 6, 0.5f, 0.25f };
    float       wide[12];
    memset(wide, 0xCD, sizeof(wide));
    GrFvfConvert(wide, 0x705, withUv, 0x105, 1, nullptr);
    const float expected3[12] = { 1, 2, 3, 4, 5, 6, 0.5f, 0.25f, 0, 0, 0, 0 };
    EXPECT_EQ(0, memcmp(expected3, wide, sizeof(wide)));

    // Bit 0x80 neither adds bytes nor changes what is written.
    memset(out, 0xCD, sizeof(out));
    GrFvfConvert(out, 0x85, position, 0x81, 1, nullptr);
    EXPECT_EQ(0, memcmp(expected2, out, sizeof(out)));
}

// The back-ends fill their buffers through upcalls 14 and 15.
TEST(GrFvfConvert, ReachableThroughTheUpcallTable) {
    typedef void (*Copy)(void *, u32, GrFvf, const void *, GrFvf, u32, const GrMatrix *, bool);
    typedef void (*Convert)(void *, GrFvf, const void *, GrFvf, u32, const GrMatrix *);
    const GrUpcallTable * table    = GrGetUpcallTable();
    const float           source[] = { 1, 2, 3, 0, 0, 1, 0.5f, 0.25f };
    float                 out[2][5];
    memset(out, 0xCD, sizeof(out));
    ((Copy)table->entry[GR_UPCALL_FVF_COPY_VERTICES])(out, 1, 0x101, source, 0x105, 1, kGrFvfPalette, true);
    const float moved[5] = { 11, 22, 33, 0.5f, 0.25f };
    EXPECT_EQ(0, memcmp(moved, out[1], sizeof(moved)));
    ((Convert)table->entry[GR_UPCALL_FVF_CONVERT])(out, 0x101, source, 0x105, 1, nullptr);
    const float kept[5] = { 1, 2, 3, 0.5f, 0.25f };
    EXPECT_EQ(0, memcmp(kept, out[0], sizeof(kept)));
}

TEST(GrFvfConvert, EqualFormatsAreAPlainCopy) {
    // 0x1FF has every field up to one set (76 bytes): no converter lists it.
    u8 source[2 * 76], dest[2 * 76 + 4];
    for (u32 i = 0; i < sizeof(source); ++i)
        source[i] = (u8)(i * 37 + 11);
    memset(dest, 0xEE, sizeof(dest));
    GrFvfConvert(dest, 0x1FF, source, 0x1FF, 2, nullptr);
    EXPECT_EQ(0, memcmp(source, dest, sizeof(source)));
    EXPECT_EQ(0xEE, dest[sizeof(source)]);
}

TEST(GrFvfConvert, TransformIntoAGroupedFormatIsFatal) {
    float in[7] = {}, out[7];
    EXPECT_ASSERTION(ConvertFvf(out, 0, 0x7, in, 0x7, 1, kGrFvfPalette, true),
                     "!transform || !(destFvf & GR_FVF_GROUP)");
}

// The packed byte of a component: the top eight mantissa bits of 1.5 + 0.49999952 v.
TEST(GrFvfConvert, TangentFramePacking) {
    // Hand values: -1 -> 0, 0 -> 128, 1 -> 255, 0.5 -> 191, -0.5 -> 64, 0.25 -> 159.
    struct {
        float v;
        u32   byte;
    } const bytes[] = { { -1.0f, 0 }, { 0.0f, 128 }, { 1.0f, 255 }, { 0.5f, 191 }, { -0.5f, 64 }, { 0.25f, 159 } };
    for (const auto & b : bytes) {
        // P N T B UV1 -> P F UV1 (registered) with the value in every component.
        float source[3 + 9 + 2] = { 1, 2, 3, b.v, b.v, b.v, b.v, b.v, b.v, b.v, b.v, b.v, 7, 8 };
        u8    out[32];
        GrFvfConvert(out, 0x141, source, 0x135, 1, nullptr);
        u32 frame[3];
        memcpy(frame, out + 12, 12);
        u32 word = (b.byte << 16) | (b.byte << 8) | b.byte;
        EXPECT_EQ(word, frame[0]) << b.v;
        EXPECT_EQ(word, frame[1]) << b.v;
        EXPECT_EQ(word, frame[2]) << b.v;
        // In memory: z, y, x, then 0 (blue, green, red, alpha).
        EXPECT_EQ(0, out[15]);
    }

    float source[3 + 9 + 2] = { 1, 2, 3, 0, 0, 1, 1, 0, 0, 0, -1, 0, 7, 8 };
    u8    out[32];
    GrFvfConvert(out, 0x141, source, 0x135, 1, nullptr);
    u32 frame[3];
    memcpy(frame, out + 12, 12);
    EXPECT_EQ(0x008080FFu, frame[0]);
    EXPECT_EQ(0x00FF8080u, frame[1]);
    EXPECT_EQ(0x00800080u, frame[2]);
    float uv[2];
    memcpy(uv, out + 24, 8);
    EXPECT_EQ(7.0f, uv[0]);
    EXPECT_EQ(8.0f, uv[1]);
}

TEST(GrFvfConvert, FrameCasesOfTheGenericPath) {
    // Without a bitangent there is nothing to pack: three zero words.
    float source[3 + 6 + 2] = { 1, 2, 3, 0, 0, 1, 1, 0, 0, 7, 8 };
    u8    out[32];
    memset(out, 0xCD, sizeof(out));
    GrFvfConvert(out, 0x141, source, 0x115, 1, nullptr);
    const u32 zero[3] = { 0, 0, 0 };
    EXPECT_EQ(0, memcmp(zero, out + 12, 12));

    // A frame on both sides is carried unchanged through a transform.
    struct {
        float pos[3];
        u32   frame[3];
        float uv[2];
    } in = { { 1, 2, 3 }, { 0x11223344, 0x55667788, 0x99AABBCC }, { 0.5f, 0.5f } }, moved;
    ConvertFvf(&moved, 0, 0x141, &in, 0x141, 1, &kGrFvfPalette[1], true);
    EXPECT_EQ(-1.0f, moved.pos[0]);
    EXPECT_EQ(3.0f, moved.pos[1]);
    EXPECT_EQ(6.0f, moved.pos[2]);
    EXPECT_EQ(0, memcmp(in.frame, moved.frame, 12));
    EXPECT_EQ(0.5f, moved.uv[0]);
}

// An independent reading of the byte layouts, for the formats the start-up
// converters use (no diffuse): what a converted vertex must hold.
static void GrFvfReference (u8 * dest, GrFvf destFvf, const u8 * source, GrFvf sourceFvf, u32 count,
                            const GrMatrix * palette, bool transform) {
    for (u32 v = 0; v < count; ++v) {
        const u8 * in  = source + (size_t)v * GrFvfGetVertexSize(sourceFvf);
        u8 *       out = dest + (size_t)v * GrFvfGetVertexSize(destFvf);
        float      pos[3], vec[3][3] = {};
        u32        group = 0;
        u32        at    = 12;
        memcpy(pos, in, 12);
        if (sourceFvf & GR_FVF_GROUP) {
            memcpy(&group, in + 12, 4);
            at += 4;
        }
        const u32 vecBits[3] = { GR_FVF_NORMAL, GR_FVF_TANGENT, GR_FVF_BITANGENT };
        for (u32 k = 0; k < 3; ++k) {
            if (sourceFvf & vecBits[k]) {
                memcpy(vec[k], in + at, 12);
                at += 12;
            }
        }
        const u8 * sets = in + at;
        if (transform) {
            const float(*m)[4] = palette[(sourceFvf & GR_FVF_GROUP) ? (group & 0xFF) : 0].m;
            float p[3], d[3][3];
            for (u32 r = 0; r < 3; ++r) {
                p[r] = m[r][0] * pos[0] + m[r][1] * pos[1] + m[r][2] * pos[2] + m[r][3];
                for (u32 k = 0; k < 3; ++k)
                    d[k][r] = m[r][0] * vec[k][0] + m[r][1] * vec[k][1] + m[r][2] * vec[k][2];
            }
            memcpy(pos, p, 12);
            memcpy(vec, d, sizeof(d));
        }
        memcpy(out, pos, 12);
        out += 12;
        if (destFvf & GR_FVF_GROUP) {
            memcpy(out, &group, 4);
            out += 4;
        }
        for (u32 k = 0; k < 3; ++k) {
            if (destFvf & vecBits[k]) {
                memcpy(out, vec[k], 12);
                out += 12;
            }
        }
        if (destFvf & GR_FVF_TANGENT_FRAME) {
            for (u32 k = 0; k < 3; ++k) {
                // (v + 1) / 2 scaled to 256 steps, as an integer 0-255.
                u32 word = 0;
                for (u32 c = 0; c < 3; ++c) {
                    // The single-precision 1.5 + 0.49999952 v lies in [1, 2): its
                    // top eight mantissa bits are its fraction in 256 steps.
                    float biased = 1.5f + 0.49999952f * vec[k][c];
                    word         = (word << 8) | (u32)((biased - 1.0f) * 256.0f);
                }
                memcpy(out, &word, 4);
                out += 4;
            }
        }
        u32 sourceSets = GR_FVF_TEXCOORD_COUNT(sourceFvf), destSets = GR_FVF_TEXCOORD_COUNT(destFvf);
        for (u32 set = 0; set < destSets; ++set, out += 8) {
            if (set < sourceSets)
                memcpy(out, sets + 8 * set, 8);
            else
                memset(out, 0, 8);
        }
    }
}

// Random rotations-with-scale and moves; components of vertices in [-1, 1]
// (the frame's range) with group bytes inside the palette and noise in the
// group word's other bytes.
TEST(GrFvfConvert, EveryConverterMatchesTheFieldByFieldPathAndTheLayouts) {
    const u32 paletteSize = 6;
    GrMatrix  palette[paletteSize];
    srand(1234);
    auto unit = [] { return (float)(rand() % 2001 - 1000) / 1000.0f; };
    // Rotation entries within a third keep transformed directions in [-1, 1].
    for (GrMatrix & m : palette) {
        for (auto & row : m.m) {
            for (u32 c = 0; c < 3; ++c)
                row[c] = unit() / 3.0f;
            row[3] = unit() * 100.0f;
        }
        m.flags = 1;
    }
    for (const GrFvfKey & k : kGrFvfStartUpKeys) {
        SCOPED_TRACE(testing::Message() << std::hex << k.dest << " from " << k.source << " transform " << k.transform);
        const u32          count      = 64;
        u32                sourceSize = GrFvfGetVertexSize(k.source), destSize = GrFvfGetVertexSize(k.dest);
        std::vector<float> source(count * sourceSize / 4);
        for (float & f : source)
            f = unit();
        if (k.source & GR_FVF_GROUP) {
            for (u32 v = 0; v < count; ++v) {
                u32 group = (u32)(rand() % paletteSize) | ((u32)rand() << 8); // only the first byte counts
                memcpy((u8 *)source.data() + v * sourceSize + 12, &group, 4);
            }
        }
        const CGrFvfConverter * converter = GrFvfConverterFind(k.dest, k.source, k.transform);
        ASSERT_NE(nullptr, converter);
        std::vector<u8> fast(count * destSize + 1, 0xCD), generic(count * destSize, 0x5A),
            reference(count * destSize, 0x33), viaConvert(count * destSize, 0x77);
        converter->Convert(fast.data(), fast.data() + count * destSize, (const u8 *)source.data(), count, palette,
                           paletteSize);
        EXPECT_EQ(0xCD, fast.back()) << "wrote past the end";
        fast.pop_back();
        GrFvfConvertGenericForTest(generic.data(), k.dest, source.data(), k.source, count, palette, paletteSize,
                                   k.transform != 0);
        EXPECT_EQ(fast, generic);
        GrFvfReference(reference.data(), k.dest, (const u8 *)source.data(), k.source, count, palette, k.transform != 0);
        EXPECT_EQ(reference, fast);
        // What ConvertFvf picks for the key (a dropped group transforms anyway).
        ConvertFvfPalette(viaConvert.data(), 0, k.dest, source.data(), k.source, count, palette, paletteSize,
                          k.transform != 0);
        EXPECT_EQ(fast, viaConvert);
    }
}

// A group byte past the palette never reads past it: it takes the last matrix,
// on the registered paths and on the field-by-field one alike.
TEST(GrFvfConvert, GroupsPastThePaletteTakeItsLastMatrix) {
    // Two matrices in use, then one the conversions must not reach.
    GrMatrix palette[3] = { kGrFvfPalette[0], kGrFvfPalette[1], {} };
    for (auto & row : palette[2].m)
        for (float & f : row)
            f = 1e30f;
    struct {
        GrFvf dest, source;
    } const cases[] = {
        { 0x105, 0x107 }, // registered
        { 0x341, 0x337 }, // registered, packs the frame
        { 0xD, 0xF },     // field by field (a diffuse colour)
    };
    const u8 groups[] = { 0, 1, 2, 255 };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dest << " from " << c.source);
        u32                sourceSize = GrFvfGetVertexSize(c.source), destSize = GrFvfGetVertexSize(c.dest);
        const u32          count = sizeof(groups);
        std::vector<float> source(count * sourceSize / 4, 0.5f);
        for (u32 v = 0; v < count; ++v) {
            source[v * sourceSize / 4] = (float)v;
            u32 word                   = groups[v];
            memcpy((u8 *)source.data() + v * sourceSize + 12, &word, 4);
        }
        std::vector<float> clamped(source);
        for (u32 v = 0; v < count; ++v) {
            u32 word = groups[v] < 2 ? groups[v] : 1;
            memcpy((u8 *)clamped.data() + v * sourceSize + 12, &word, 4);
        }
        std::vector<u8> out(count * destSize), expected(count * destSize, 0x11);
        ConvertFvfPalette(out.data(), 0, c.dest, source.data(), c.source, count, palette, 2, true);
        if (c.dest == 0xD) {
            // Position, normal, then the diffuse colour, which the reference does not cover.
            for (u32 v = 0; v < count; ++v) {
                float position[3], normal[3];
                memcpy(position, &out[v * destSize], 12);
                memcpy(normal, &out[v * destSize + 12], 12);
                const GrMatrix & m = palette[groups[v] < 2 ? groups[v] : 1];
                for (u32 r = 0; r < 3; ++r) {
                    EXPECT_EQ(m.m[r][0] * (float)v + m.m[r][1] * 0.5f + m.m[r][2] * 0.5f + m.m[r][3], position[r]);
                    EXPECT_EQ(m.m[r][0] * 0.5f + m.m[r][1] * 0.5f + m.m[r][2] * 0.5f, normal[r]);
                }
            }
            continue;
        }
        GrFvfReference(expected.data(), c.dest, (const u8 *)clamped.data(), c.source, count, palette, true);
        EXPECT_EQ(expected, out);
    }
}

TEST(GrFvfConvert, TransformWithoutAPaletteIsFatal) {
    float in[7] = {}, out[6];
    EXPECT_ASSERTION(ConvertFvfPalette(out, 0, 0x5, in, 0x7, 1, kGrFvfPalette, 0, false), "matrices && matrixCount");
    EXPECT_ASSERTION(ConvertFvfPalette(out, 0, 0x5, in, 0x5, 1, nullptr, 1, true), "matrices && matrixCount");
}

TEST(GrFvfGroups, HighestGroupByteOverAllVertices) {
    struct {
        GrFvf            fvf;
        std::vector<u32> words;
        u32              highest;
    } const cases[] = {
        { 0x7, { 3, 9, 2 }, 9 },                        // not the last vertex's
        { 0x7, { 0x105, 0x0FF02 }, 5 },                 // only the first byte counts
        { 0x3, { 255, 0 }, 255 },       { 0x7, {}, 0 }, // no vertices
        { 0x5, { 7, 7 }, 0 },                           // no group
        { 0x2, { 4, 12, 1 }, 12 },                      // no position: the group comes first
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fvf << " " << c.highest);
        u32             size = GrFvfGetVertexSize(c.fvf);
        std::vector<u8> vertices(size * c.words.size() + 1, 0x77);
        for (size_t v = 0; v < c.words.size(); ++v)
            memcpy(&vertices[v * size + ((c.fvf & GR_FVF_POSITION) ? 12 : 0)], &c.words[v], 4);
        EXPECT_EQ(c.highest, GrFvfHighestGroup(vertices.data(), c.fvf, (u32)c.words.size()));
    }
}

// Bit 0x80 on either side adds no bytes and changes no byte written.
TEST(GrFvfConvert, UnusedBitChangesNothing) {
    struct {
        GrFvf dest, source;
        bool  transform;
    } const cases[] = {
        { 0x105, 0x107, true }, { 0x5, 0x1, false }, { 0x141, 0x135, false },
        { 0x705, 0x105, true }, { 0x1D, 0xF, true }, { 0x105, 0x105, false },
    };
    srand(99);
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dest << " from " << c.source);
        const u32 count = 4;
        EXPECT_EQ(GrFvfGetVertexSize(c.dest), GrFvfGetVertexSize(c.dest | 0x80));
        u32                sourceSize = GrFvfGetVertexSize(c.source), destSize = GrFvfGetVertexSize(c.dest);
        std::vector<float> source(count * sourceSize / 4);
        for (float & f : source)
            f = (float)(rand() % 200 - 100) / 100.0f;
        if (c.source & GR_FVF_GROUP)
            for (u32 v = 0; v < count; ++v)
                ((u32 *)source.data())[v * sourceSize / 4 + 3] = v % 3;
        std::vector<u8> plain(count * destSize, 0xAB);
        ConvertFvf(plain.data(), 0, c.dest, source.data(), c.source, count, kGrFvfPalette, c.transform);
        const GrFvf marks[3][2] = { { 0x80, 0 }, { 0, 0x80 }, { 0x80, 0x80 } };
        for (const auto & mark : marks) {
            std::vector<u8> marked(count * destSize, 0x54);
            ConvertFvf(marked.data(), 0, c.dest | mark[0], source.data(), c.source | mark[1], count, kGrFvfPalette,
                       c.transform);
            EXPECT_EQ(plain, marked) << "marks " << mark[0] << " " << mark[1];
        }
    }
}

TEST(GrFvfMake, GroupOnlyForSeveralMatrices) {
    struct {
        bool  normal;
        u32   sets, groups;
        GrFvf fvf;
        u32   size;
    } const cases[] = {
        { false, 0, 0, 0x1, 12 },   { true, 1, 1, 0x105, 32 },  { true, 2, 2, 0x307, 44 },
        { false, 4, 3, 0xF03, 48 }, { true, 8, 0, 0xFF05, 88 },
    };
    for (const auto & c : cases) {
        GrFvf fvf  = 0;
        u32   size = 0;
        GrFvfMake(c.normal, c.sets, c.groups, &fvf, &size);
        EXPECT_EQ(c.fvf, fvf);
        EXPECT_EQ(c.size, size);
    }
}

TEST(GrFvfDepths, TheWholeGroupWordPicksThePlane) {
    // Plane 0: z; plane 1: x + 1; plane 256: -y.
    float planes[257][4] = {};
    planes[0][2]         = 1;
    planes[1][0]         = 1;
    planes[1][3]         = 1;
    planes[256][1]       = -1;
    struct {
        float pos[3];
        u32   group;
    } const grouped[3] = { { { 1, 2, 3 }, 0 }, { { 1, 2, 3 }, 1 }, { { 1, 2, 3 }, 256 } };
    float out[3];
    GrFvfComputeDepths(out, grouped, 0x3, 3, planes);
    EXPECT_EQ(3.0f, out[0]);
    EXPECT_EQ(2.0f, out[1]);
    EXPECT_EQ(-2.0f, out[2]) << "group 256 is plane 256, not plane 0";

    const float plain[2][6] = { { 4, 5, 6, 0, 0, 1 }, { 7, 8, 9, 0, 0, 1 } };
    GrFvfComputeDepths(out, plain, 0x5, 2, planes);
    EXPECT_EQ(6.0f, out[0]);
    EXPECT_EQ(9.0f, out[1]);
}

//============================================================================
// Texture-coordinate transforms
//============================================================================
TEST(GrFvfTexCoords, ByTheMatrixFlags) {
    struct {
        float rows[3][4];
        u32   flags;
        float u, v;
    } const cases[] = {
        // Translation only, even with other terms present.
        { { { 5, 9, 0, 0.5f }, { 9, 5, 0, -1 }, { 0, 0, 1, 0 } }, 0, 0.25f + 0.5f, 0.75f - 1 },
        // Scale alone: the diagonal and translation.
        { { { 2, 9, 0, 0.5f }, { 9, 3, 0, 1 }, { 0, 0, 1, 0 } }, 2, 2 * 0.25f + 0.5f, 3 * 0.75f + 1 },
        // Anything else: the full 2 x 2 form.
        { { { 2, 1, 0, 0.5f }, { -1, 3, 0, 1 }, { 0, 0, 1, 0 } },
          3,
          2 * 0.25f + 1 * 0.75f + 0.5f,
          -1 * 0.25f + 3 * 0.75f + 1 },
        // Flags 0 and no translation: nothing at all.
        { { { 5, 9, 0, 0 }, { 9, 5, 0, 0 }, { 0, 0, 1, 7 } }, 0, 0.25f, 0.75f },
    };
    for (const auto & c : cases) {
        // P N UV3; set 1 of vertices 1 and 2 of three.
        float vertices[3][12];
        for (u32 v = 0; v < 3; ++v) {
            for (u32 i = 0; i < 12; ++i)
                vertices[v][i] = (float)(v * 100 + i);
            vertices[v][8] = 0.25f;
            vertices[v][9] = 0.75f;
        }
        float before[3][12];
        memcpy(before, vertices, sizeof(before));
        GrMatrix m = Matrix(c.rows, c.flags);
        GrFvfTransformTexCoords(vertices, 1, 0x705, 1, 2, &m);
        for (u32 v = 0; v < 3; ++v) {
            for (u32 i = 0; i < 12; ++i) {
                float want = before[v][i];
                if (v >= 1 && i == 8)
                    want = c.u;
                if (v >= 1 && i == 9)
                    want = c.v;
                EXPECT_EQ(want, vertices[v][i]) << "flags " << c.flags << " vertex " << v << " float " << i;
            }
        }
    }
}

TEST(GrFvfTexCoords, SetBeyondTheFormatIsFatal) {
    float        vertices[8] = {};
    GrMatrix     m           = Matrix({ { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 0 } }, 0);
    const char * text        = "texCoord < GR_FVF_TEXCOORD_COUNT(destFvf)";
    EXPECT_ASSERTION(GrFvfTransformTexCoords(vertices, 0, 0x105, 1, 1, &m), text);
    EXPECT_ASSERTION(GrFvfTransformTexCoords(vertices, 0, 0x5, 0, 1, &m), text);
}

} // namespace GrFvfTest
