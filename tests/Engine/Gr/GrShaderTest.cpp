// GrShaderTest: material shaders: sharing, stage records per kind, derived flags, the pass upcall.
#include "Engine/Gr/GrShader.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrProgram.h"

#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>

namespace GrShaderTest {

static const i32 kNone = 0x7FFFFFFF;

static void ShaderExpectRecord (const GrStageRecord & got, const GrStageRecord & want) {
    EXPECT_EQ(want.texArg, got.texArg);
    EXPECT_EQ(want.colorOp, got.colorOp);
    EXPECT_EQ(want.alphaOp, got.alphaOp);
    EXPECT_EQ(want.texFlags, got.texFlags);
    EXPECT_EQ(want.texLayer, got.texLayer);
    EXPECT_EQ(want.texArray, got.texArray);
    EXPECT_EQ(want.texTransform, got.texTransform);
    EXPECT_EQ(want.pixelProgram, got.pixelProgram);
    EXPECT_EQ(want.vertexProgram, got.vertexProgram);
}

// Two passes: stages (texArray -1, 0) then one stage (texArray 1); every
// stage asks to keep 0x1000, which only generated coordinates may.
static CIGrShader * ShaderTwoPasses (i32 secondBufferOp) {
    const unsigned stages[]  = {2, 1};
    const i32      buffer[]  = {0, secondBufferOp};
    const u32      args[]    = {0x3, 0x3, 0x3};
    const i32      colorOp[] = {0, 13, 0};
    const i32      alphaOp[] = {0, 16, 0};
    const u32      flags[]   = {0x1000, 0x1000 | 0x80000, 0x1000};
    const i32      index[]   = {0, 1, 2};
    const i32      array[]   = {-1, 0, 1};
    return IGrShaderCreatePasses(0, 0, 2, stages, buffer, args, colorOp, alphaOp, flags, index, array, nullptr);
}

TEST(GrShaderPasses, RecordsOfTwoPassesAndTheDefaultOnShortCapacity) {
    CIGrShader * shader = ShaderTwoPasses(3);
    u32 id = IGrShaderGetId(shader);
    GrStageRecord out[4];
    u32 counts[2] = {4, 4};
    u32 flags = 0, mask = 5, last = 9;
    ASSERT_EQ(1u, GrDdiGetShaderPassData(id, 0, counts, out, &flags, &mask, &last));
    ASSERT_EQ(3u, counts[0]);
    EXPECT_EQ(0u, last);
    EXPECT_EQ(0u, mask);
    ShaderExpectRecord(out[0], {0x3, 0, 0, 0x1000 | 0x1000000, 0, -1, -1, -1, -1});
    ShaderExpectRecord(out[1], {0x3, 13, 16, 0x80000, 1, 0, -1, -1, -1});
    ShaderExpectRecord(out[2], {(u32)kNone, 0, 24, 0x80000, -1, kNone, kNone, -1, -1});

    ASSERT_EQ(1u, GrDdiGetShaderPassData(id, 1, counts, out, &flags, &mask, &last));
    ASSERT_EQ(2u, counts[1]);
    EXPECT_EQ(1u, last);
    ShaderExpectRecord(out[0], {0x3, 0, 0, 0, 2, 1, -1, -1, -1});
    ShaderExpectRecord(out[1], {(u32)kNone, 3, 24, 0, -1, kNone, kNone, -1, -1});

    counts[0] = 2;
    EXPECT_EQ(0u, GrDdiGetShaderPassData(id, 0, counts, out, &flags, &mask, &last));
    EXPECT_EQ(2u, counts[0]);
    ShaderExpectRecord(out[0], {16, 0, 16, 0, -1, -1, -1, -1, -1});
    ShaderExpectRecord(out[1], {0, 0, 24, 0, -1, -1, -1, -1, -1});

    EXPECT_EQ(2u, IGrShaderGetTexArrayRange(shader));
    EXPECT_EQ(0u, GrDdiShaderIsBinary(id));
    IGrShaderRelease(shader);
}

TEST(GrShaderPasses, BufferOpsAndTranslucency) {
    struct {
        i32 secondBuffer;
        i32 storedAs;
    } cases[] = {{17, 1}, {18, 2}, {19, 4}, {20, 5}, {21, 7}, {22, 8}, {3, 3}, {13, 13}};
    for (auto & c : cases) {
        SCOPED_TRACE(c.secondBuffer);
        CIGrShader * shader = ShaderTwoPasses(c.secondBuffer);
        GrStageRecord out[4];
        u32 counts[2] = {3, 4};
        u32 flags, mask, last;
        ASSERT_EQ(1u, GrDdiGetShaderPassData(IGrShaderGetId(shader), 1, counts, out, &flags, &mask, &last));
        EXPECT_EQ(c.storedAs, out[1].colorOp);
        // The first pass replaces the frame: opaque whatever follows.
        EXPECT_EQ(0u, flags & (GR_SHADER_TRANSLUCENT | GR_SHADER_NOT_REPLACING | GR_SHADER_SORTED_BLEND));
        IGrShaderRelease(shader);
    }

    // A single pass blending with 21 is translucent, and not by add or modulate.
    const unsigned stages[]  = {1};
    const i32      buffer[]  = {21};
    const u32      args[]    = {0x3};
    const i32      ops[]     = {0};
    CIGrShader * blend = IGrShaderCreatePasses(0, 0, 1, stages, buffer, args, ops, ops, nullptr, nullptr, nullptr, nullptr);
    u32 f = IGrShaderGetFlags(blend);
    EXPECT_EQ(GR_SHADER_TRANSLUCENT | GR_SHADER_SORTED_BLEND | GR_SHADER_NOT_REPLACING,
        f & (GR_SHADER_TRANSLUCENT | GR_SHADER_SORTED_BLEND | GR_SHADER_NOT_REPLACING));
    // A stage that keeps alpha opaque makes the same blend opaque.
    const u32 opaque[] = {0x40000};
    CIGrShader * kept = IGrShaderCreatePasses(0, 0, 1, stages, buffer, args, ops, ops, opaque, nullptr, nullptr, nullptr);
    EXPECT_EQ(0u, IGrShaderGetFlags(kept) & GR_SHADER_TRANSLUCENT);
    // Additive passes blend without sorting.
    const i32 add[] = {3};
    CIGrShader * adds = IGrShaderCreatePasses(0, 0, 1, stages, add, args, ops, ops, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GR_SHADER_TRANSLUCENT, IGrShaderGetFlags(adds) & (GR_SHADER_TRANSLUCENT | GR_SHADER_SORTED_BLEND));
    IGrShaderRelease(blend);
    IGrShaderRelease(kept);
    IGrShaderRelease(adds);
}

TEST(GrShaderPasses, CoordinateSetsMustHaveNoGaps) {
    const unsigned stages[]  = {1};
    const i32      buffer[]  = {0};
    const u32      args[]    = {0x3};
    const i32      ops[]     = {0};
    const i32      array[]   = {1};
    EXPECT_ASSERTION(IGrShaderCreatePasses(0, 0, 1, stages, buffer, args, ops, ops, nullptr, nullptr, array, nullptr),
        "(1u << m_texArrayRange) - 1 == texArrayBits");
}

TEST(GrShaderLayers, EqualCreationsShareOneShader) {
    const i32 ops[]   = {0, 13};
    const i32 array[] = {0, 1};
    const u32 flags[] = {0, 0};
    const i32 other[] = {0, 3};
    CIGrShader * a = IGrShaderCreateLayers(0x4, 0, 2, ops, array, nullptr, flags);
    CIGrShader * b = IGrShaderCreateLayers(0x4, 0, 2, ops, array, nullptr, nullptr);
    CIGrShader * c = IGrShaderCreateLayers(0x8, 0, 2, ops, array, nullptr, flags);
    CIGrShader * d = IGrShaderCreateLayers(0x4, 0, 2, other, array, nullptr, flags);
    EXPECT_EQ(a, b) << "absent flags are zeros";
    EXPECT_NE(a, c) << "the cull mode is part of the identity";
    EXPECT_NE(a, d);
    EXPECT_NE(IGrShaderGetId(a), IGrShaderGetId(c));
    u32 id = IGrShaderGetId(a);
    IGrShaderRelease(a);
    EXPECT_TRUE(IdMgrIsValid(GrIdGetMgr(DDI_ID_SHADER), id)) << "b still holds it";
    IGrShaderRelease(b);
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_SHADER), id));
    IGrShaderRelease(c);
    IGrShaderRelease(d);
}

TEST(GrShaderLayers, TranslucencyOfABlendLayer) {
    const i32 ops[] = {7, 7};
    struct {
        u32 flags1;
        u32 want;
    } cases[] = {
        {0x40000, GR_SHADER_NOT_REPLACING},
        {0, GR_SHADER_NOT_REPLACING | GR_SHADER_TRANSLUCENT | GR_SHADER_SORTED_BLEND},
    };
    for (auto & c : cases) {
        const u32 flags[] = {0x40000, c.flags1};
        CIGrShader * shader = IGrShaderCreateLayers(0, 0, 2, ops, nullptr, nullptr, flags);
        EXPECT_EQ(c.want, IGrShaderGetFlags(shader));
        IGrShaderRelease(shader);
    }
    // Modulate layers alone are translucent but need no sorting; the
    // flag 0x40000 means nothing on a modulate layer.
    const i32 mod[] = {13, 13};
    const u32 opaque[] = {0x40000, 0x40000};
    CIGrShader * m = IGrShaderCreateLayers(0, 0, 2, mod, nullptr, nullptr, opaque);
    EXPECT_EQ(GR_SHADER_NOT_REPLACING | GR_SHADER_TRANSLUCENT, IGrShaderGetFlags(m));
    IGrShaderRelease(m);
}

TEST(GrShaderLayers, EffectOpsAboveLayerZeroAreFatal) {
    const i32 ops[] = {0, 16};
    EXPECT_ASSERTION(IGrShaderCreateLayers(0, 0, 2, ops, nullptr, nullptr, nullptr), "texOp[layer] < GR_TEXOP_FIRST_EFFECT");
    const i32 first[] = {16, 0};
    CIGrShader * ok = IGrShaderCreateLayers(0, 0, 2, first, nullptr, nullptr, nullptr);
    IGrShaderRelease(ok);
}

TEST(GrShaderLayers, FlagRulesAreChecked) {
    const i32 ops[] = {0};
    struct {
        u32          flags;
        const char * text;
    } cases[] = {
        {0x200000 | 0x8, "!(flags & GR_TEXFLAG_TEXTURE_IDENTITY) || (flags & GR_TEXFLAG_OP_ARG_MASK)"},
        {0x2, "!(flags & GR_TEXFLAG_OP_ARG_MASK) || (flags & GR_TEXFLAG_ARG_COLOR_MASK) || (flags & GR_TEXFLAG_ARG_ALPHA_MASK)"},
        {0x8, "!(flags & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)) || (flags & GR_TEXFLAG_OP_ARG_MASK)"},
        {0x2 | 0x28, "!(flags & GR_TEXFLAG_ARG_COLOR_MASK) || ((flags & GR_TEXFLAG_ARG_COLOR_MASK) == MathLowBitValue(flags & GR_TEXFLAG_ARG_COLOR_MASK))"},
        {0x2 | 0x50, "!(flags & GR_TEXFLAG_ARG_ALPHA_MASK) || ((flags & GR_TEXFLAG_ARG_ALPHA_MASK) == MathLowBitValue(flags & GR_TEXFLAG_ARG_ALPHA_MASK))"},
        {0x100000 | 0x2 | 0x8, "!(flags & GR_TEXFLAG_DXTL) || !(flags & GR_TEXFLAG_OP_ARG_MASK)"},
    };
    for (auto & c : cases) {
        const u32 flags[] = {c.flags};
        EXPECT_ASSERTION(IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, flags), c.text);
    }
    const i32 two[] = {0, 0};
    const u32 mixed[] = {0x100000, 0x1 | 0x8};
    EXPECT_ASSERTION(IGrShaderCreateLayers(0, 0, 2, two, nullptr, nullptr, mixed), "!anyDxtl || !anyConstant");
}

TEST(GrShaderLayers, PassDataComesFromThePlanner) {
    // Load, then a layer modulated by the constant colour through its own
    // stage, with a transform on layer 1 and generated coordinates on layer 0.
    const i32 ops[]       = {0, 13};
    const i32 array[]     = {-1, 0};
    const i32 transform[] = {4, 2};
    const u32 flags[]     = {0x1000, 0x800};
    CIGrShader * shader = IGrShaderCreateLayers(0, 3, 2, ops, array, transform, flags);
    GrStageRecord out[6];
    u32 counts[1] = {6};
    u32 f, mask, last;
    ASSERT_EQ(1u, GrDdiGetShaderPassData(IGrShaderGetId(shader), 0, counts, out, &f, &mask, &last));
    EXPECT_EQ(3u, mask);
    EXPECT_EQ(1u, last);
    ASSERT_EQ(3u, counts[0]);
    ShaderExpectRecord(out[0], {0x1, 0, 16, 0x1000 | 0x1000000, 0, -1, -1, -1, -1});
    ShaderExpectRecord(out[1], {0x1, 13, 16, 0x800, 1, 0, 2, -1, -1});
    ShaderExpectRecord(out[2], {(u32)kNone, 0, 24, 0, -1, kNone, -1, -1, -1});
    EXPECT_EQ(1u, IGrShaderGetTexArrayRange(shader));
    EXPECT_EQ(3u, IGrShaderGetTransformRange(shader));

    // Beyond the last pass: the default records.
    counts[0] = 3;
    u32 more[2] = {3, 6};
    EXPECT_EQ(0u, GrDdiGetShaderPassData(IGrShaderGetId(shader), 1, more, out, &f, &mask, &last));
    EXPECT_EQ(2u, more[1]);
    IGrShaderRelease(shader);
}

TEST(GrShaderLayers, ConstantColourFirstStageTakesTheSecondArgument) {
    const i32 ops[]   = {0};
    const u32 flags[] = {0x2 | 0x8};    // modulate by the constant colour
    CIGrShader * shader = IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, flags);
    EXPECT_EQ(GR_SHADER_CONSTANT_ARG, IGrShaderGetFlags(shader) & GR_SHADER_CONSTANT_ARG);
    GrStageRecord out[4];
    u32 counts[1] = {4};
    u32 f, mask, last;
    ASSERT_EQ(1u, GrDdiGetShaderPassData(IGrShaderGetId(shader), 0, counts, out, &f, &mask, &last));
    ASSERT_EQ(2u, counts[0]);
    EXPECT_EQ(13, out[0].colorOp);
    EXPECT_EQ(0x1u | 0x100u, out[0].texArg);
    IGrShaderRelease(shader);
}

class GrShaderProgramFixture : public GrTestContext::Fixture {};

TEST_F(GrShaderProgramFixture, RecordsHoldTheProgramIds) {
    static const u32 pixelBytes[]  = {0xFFFF0101, 0x11, 0xFFFF};
    static const u32 vertexBytes[] = {0xFFFE0101, 0x22, 0xFFFF};
    HGrMaterialProgram ph = GrMaterialProgramCreate(0, sizeof(pixelBytes), pixelBytes, 0, nullptr);
    HGrMaterialProgram vh = GrMaterialProgramCreate(1, sizeof(vertexBytes), vertexBytes, 0, nullptr);
    CIGrMaterialProgram * pixel[]  = {IGrMaterialProgramFromHandle(ph), IGrMaterialProgramFromHandle(ph)};
    CIGrMaterialProgram * vertex[] = {IGrMaterialProgramFromHandle(vh), nullptr};
    i32 pid = (i32)IGrMaterialProgramGetId(pixel[0]);
    i32 vid = (i32)IGrMaterialProgramGetId(vertex[0]);
    const unsigned textures[] = {1, 1};
    const i32      blend[]    = {7, 3};
    const u32      flags[]    = {0, 0x800};
    const i32      array[]    = {-1, 0};
    const i32      xform[]    = {5, 1};
    CIGrShader * a = IGrShaderCreateWithProgram(0x100, 0, 2, textures, blend, pixel, vertex, flags, array, xform);
    CIGrShader * b = IGrShaderCreateWithProgram(0x100, 0, 2, textures, blend, pixel, vertex, flags, array, xform);
    EXPECT_EQ(a, b);
    EXPECT_EQ(0x100u | GR_SHADER_PROGRAM | GR_SHADER_VERTEX_PROGRAM | GR_SHADER_TRANSLUCENT | GR_SHADER_SORTED_BLEND,
        IGrShaderGetFlags(a));

    GrStageRecord out[4];
    u32 counts[2] = {2, 2};
    u32 f, mask, last;
    ASSERT_EQ(1u, GrDdiGetShaderPassData(IGrShaderGetId(a), 0, counts, out, &f, &mask, &last));
    ShaderExpectRecord(out[0], {3, 0, 16, 0x1000000, 0, -1, -1, -1, -1});
    ShaderExpectRecord(out[1], {(u32)kNone, 7, 24, 0, -1, kNone, kNone, pid, vid});
    ASSERT_EQ(1u, GrDdiGetShaderPassData(IGrShaderGetId(a), 1, counts, out, &f, &mask, &last));
    EXPECT_EQ(1u, last);
    ShaderExpectRecord(out[0], {3, 0, 16, 0x800, 1, 0, 1, -1, -1});
    ShaderExpectRecord(out[1], {(u32)kNone, 3, 24, 0, -1, kNone, kNone, pid, -1});

    // The shader keeps its programs alive after their handles close.
    GrMaterialProgramClose(ph);
    GrMaterialProgramClose(vh);
    EXPECT_TRUE(IdMgrIsValid(GrIdGetMgr(DDI_ID_PIXEL_PROGRAM), (u32)pid));
    IGrShaderRelease(a);
    IGrShaderRelease(b);
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_PIXEL_PROGRAM), (u32)pid));
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_VERTEX_PROGRAM), (u32)vid));
}

TEST(GrShaderUpcalls, StagesAreOnlyForDataShaders) {
    const i32 ops[] = {0};
    CIGrShader * shader = IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, nullptr);
    u32 f, mask, count;
    const i32 * xform;
    EXPECT_EQ(0u, GrDdiShaderIsBinary(IGrShaderGetId(shader)));
    EXPECT_ASSERTION(GrDdiGetShaderStages(IGrShaderGetId(shader), 0x53395844, &f, &mask, &count, &xform), "shader->IsBinary()");
    IGrShaderRelease(shader);
}

} // namespace GrShaderTest
