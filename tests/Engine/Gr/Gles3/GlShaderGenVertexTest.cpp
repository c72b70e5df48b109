// GlShaderGenVertexTest: the OpenGL ES build of generated vertex shaders reads the graphics core's vertex format and
// writes what the Direct3D 9 build writes for the format the Direct3D back-end derives from it.
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrFvf.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <vector>

namespace GlGenVertexTest {

static const u32 kPos = GR_FVF_POSITION, kSkin = GR_FVF_POSITION | GR_FVF_GROUP, kTc0 = GR_FVF_TEXCOORD0;

static u32 GlGenKey (u32 dirs, u32 points, u32 haze, u32 switches) {
    return dirs | points << 3 | haze << 6 | switches;
}

struct GlGenCase {
    u32              key;
    u32              grFvf;
    std::vector<u32> texGen;
    unsigned         bones;
};

static std::vector<u32> GlGenVec (const TArray<u32> & a) {
    return std::vector<u32>(a.Data(), a.Data() + a.Count());
}

TEST(GlGenVertex, SameTokensAndMapAsTheDirect3DBuildOfTheDerivedFormat) {
    const u32 d = SHADER_KEY_DIFFUSE, u = SHADER_KEY_DUAL_LIGHTING, f = SHADER_KEY_FACING, w = SHADER_KEY_WRAP,
              h = SHADER_KEY_HALF;
    const GlGenCase cases[] = {
        { GlGenKey(0, 0, 2, 0), kPos, {}, 0 },
        { GlGenKey(0, 0, 0, 0), kPos | kTc0, { 0 }, 0 },
        { GlGenKey(1, 0, 1, d), kPos | GR_FVF_NORMAL | kTc0, { 0 }, 0 },
        { GlGenKey(2, 3, 0, d | u), kSkin | GR_FVF_NORMAL | kTc0 | kTc0 << 1, { 0, 1 }, 4 },
        { GlGenKey(1, 1, 1, d | f | w | h), kSkin | GR_FVF_TANGENT_FRAME | kTc0, { 0x1A, 0x2B, 13 }, 2 },
        { GlGenKey(1, 0, 0, d), kPos | GR_FVF_TANGENT_FRAME | kTc0, { 0x18, 0x19, 0x1A }, 0 },
        { GlGenKey(3, 0, 2, u | f), kPos | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT | kTc0, { 0x18 }, 0 },
        { GlGenKey(0, 2, 0, d), kPos | GR_FVF_NORMAL | GR_FVF_DIFFUSE, {}, 0 },
        { GlGenKey(1, 0, 0, d), kPos | GR_FVF_NORMAL | GR_FVF_TANGENT, { 0x18 }, 0 },
        { GlGenKey(1, 0, 0, d), kPos | GR_FVF_NORMAL | GR_FVF_BITANGENT, { 0x18 }, 0 },
        // Sets with gaps: the count runs to the highest set present.
        { GlGenKey(0, 0, 0, 0), kPos | kTc0 << 2, { 2 }, 0 },
        { GlGenKey(0, 0, 1, 0), kPos | kTc0 | GR_FVF_TEXCOORD0 << 7, { 7, 0 }, 0 },
        { GlGenKey(2, 0, 0, d), kPos | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(8), { 0x8000 | 5, 0x3B, 0x20000 | 0x0A }, 0 },
    };
    for (const GlGenCase & c : cases) {
        TArray<u32> glTokens, glMap, dxTokens, dxMap;
        // The map is appended to: both start with the same word to show it is kept.
        glMap.Add(0xABCD);
        dxMap.Add(0xABCD);
        const bool glOk = GlShaderGenVertexBuild(&glTokens, &glMap, c.key, c.grFvf, (unsigned)c.texGen.size(),
                                                 c.texGen.data(), c.bones);
        const bool dxOk = Dx9ShaderGenBuild(&dxTokens, &dxMap, c.key, Dx9FvfFromGrFvf(c.grFvf),
                                            (unsigned)c.texGen.size(), c.texGen.data(), c.bones);
        EXPECT_TRUE(glOk) << "fvf 0x" << std::hex << c.grFvf << " key 0x" << c.key;
        EXPECT_EQ(glOk, dxOk);
        EXPECT_EQ(GlGenVec(glTokens), GlGenVec(dxTokens)) << "fvf 0x" << std::hex << c.grFvf << " key 0x" << c.key;
        EXPECT_EQ(GlGenVec(glMap), GlGenVec(dxMap)) << "fvf 0x" << std::hex << c.grFvf << " key 0x" << c.key;
    }
}

// The declarations read straight from the token layout: dcl (31), the usage
// token, then the input register with a full mask. Literal definitions (def,
// 81, with a register and four floats) come first, right after the version.
struct GlGenDecl {
    u32 usage;
    u32 index;
    u32 reg; // the register token, or in the expectations the register number
};

static std::vector<GlGenDecl> GlGenDeclarations (const TArray<u32> & tokens) {
    std::vector<GlGenDecl> out;
    unsigned               i = 1;
    while (i < tokens.Count() && tokens[i] == 81)
        i += 6;
    for (; i + 2 < tokens.Count() && tokens[i] == 31; i += 3)
        out.push_back({ tokens[i + 1] & 0x1F, (tokens[i + 1] >> 16) & 0xF, tokens[i + 2] });
    return out;
}

TEST(GlGenVertex, InputsFollowTheCoreFormatBits) {
    enum { POS = 0, BLEND = 2, NORMAL = 3, TEX = 5, TANGENT = 6, BINORMAL = 7, COLOR = 10 };
    const struct {
        u32                    grFvf;
        std::vector<GlGenDecl> decls;
    } cases[] = {
        { kPos, { { POS, 0, 0 } } },
        { kSkin | GR_FVF_DIFFUSE, { { POS, 0, 0 }, { BLEND, 0, 1 }, { COLOR, 0, 5 } } },
        { kPos | GR_FVF_TANGENT_FRAME,
          { { POS, 0, 0 }, { NORMAL, 0, 2 }, { TANGENT, 0, 3 }, { BINORMAL, 0, 4 } } },
        { kPos | GR_FVF_BITANGENT, { { POS, 0, 0 }, { BINORMAL, 0, 4 } } },
        { kPos | kTc0 << 1, { { POS, 0, 0 }, { TEX, 0, 7 }, { TEX, 1, 8 } } },
        { kPos | kTc0 << 2 | kTc0, { { POS, 0, 0 }, { TEX, 0, 7 }, { TEX, 1, 8 }, { TEX, 2, 9 } } },
    };
    for (const auto & c : cases) {
        TArray<u32> tokens, map;
        ASSERT_TRUE(GlShaderGenVertexBuild(&tokens, &map, GlGenKey(0, 0, 2, 0), c.grFvf, 0, nullptr, 2));
        ASSERT_GT(tokens.Count(), 0u);
        EXPECT_EQ(tokens[0], 0xFFFE0101u);
        std::vector<GlGenDecl> got = GlGenDeclarations(tokens);
        ASSERT_EQ(got.size(), c.decls.size()) << "fvf 0x" << std::hex << c.grFvf;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].usage, c.decls[i].usage) << "fvf 0x" << std::hex << c.grFvf << " decl " << i;
            EXPECT_EQ(got[i].index, c.decls[i].index) << "fvf 0x" << std::hex << c.grFvf << " decl " << i;
            // input register type 1, full write mask
            EXPECT_EQ(got[i].reg, 0x900F0000u | c.decls[i].reg) << "fvf 0x" << std::hex << c.grFvf << " decl " << i;
        }
    }
}

// A packed frame is expanded by x2 - 1 before use; separate vectors are read as they are.
TEST(GlGenVertex, PackedFrameIsExpandedAndSeparateVectorsAreNot) {
    const u32 mad = 4, key = GlGenKey(1, 0, 2, SHADER_KEY_DIFFUSE);
    const u32 frames[] = { GR_FVF_TANGENT_FRAME, GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT };
    unsigned  expandsSeen[2];
    for (int n = 0; n < 2; ++n) {
        TArray<u32> tokens, map;
        const u32   texGen[] = { 0x1A }; // the light direction in tangent space reads all three vectors
        ASSERT_TRUE(GlShaderGenVertexBuild(&tokens, &map, key, kPos | frames[n] | kTc0, 1, texGen, 0));
        unsigned expands = 0;
        for (unsigned i = 0; i + 2 < tokens.Count(); ++i)
            // mad with an input register v2-v4 as first source
            if (tokens[i] == mad && (tokens[i + 2] & 0x700007FF) >= 0x10000002 &&
                (tokens[i + 2] & 0x700007FF) <= 0x10000004)
                ++expands;
        expandsSeen[n] = expands;
    }
    EXPECT_EQ(expandsSeen[0], 3u);
    EXPECT_EQ(expandsSeen[1], 0u);
}

} // namespace GlGenVertexTest
