// Dx9ShaderCacheTest: shaders shared by bytecode, released ids, generated vertex shaders made once per key and made simpler when refused.
#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrTestShaderRecords.h"
#include "TestUtil.h"

#include <d3d9.h>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

namespace Dx9ShaderCacheTest {

typedef GrTestRecordConst CacheConst;
typedef GrTestRecord      CacheRecord;

// ps_1_1: mov r0, v0.
static const std::vector<u32> s_psCopyDiffuse = { 0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x0000FFFF };
// ps_1_1: mov r0, c0.
static const std::vector<u32> s_psConstant    = { 0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40000, 0x0000FFFF };
// ps_1_1: mov r0, t0 after texcoord t0.
static const std::vector<u32> s_psTexcoord    = { 0xFFFF0101, 0x00000040, 0xB00F0000, 0x00000001, 0x800F0000,
                                                  0xB0E40000, 0x0000FFFF };
// vs_1_1: dcl_position v0; m4x4 oPos, v0, c0.
static const std::vector<u32> s_vsTransform   = { 0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014,
                                                  0xC00F0000, 0x90E40000, 0xA0E40000, 0x0000FFFF };

// A made device behind a recording proxy, and a cache on it.
class CacheFixture : public ::testing::Test {
protected:
    void SetUp () override {
        if (!m_dev.Ok())
            GTEST_SKIP() << "no Direct3D 9 device";
        m_real = m_dev.Device();
        m_real->AddRef();
        m_proxy = new Dx9DeviceProxy(m_real);
        m_cache = Dx9ShaderCacheCreate(m_proxy, { GrGetUpcallTable(), DDI_INVALID_ID });
    }
    void TearDown () override {
        if (!m_proxy)
            return;
        Dx9ShaderCacheFree(m_cache);
        m_proxy->Release();
    }

    // The ids of a constant map, in its order.
    static std::vector<u32> Ids (const TArray<u32> * map) {
        std::vector<u32> ids;
        for (u32 i = 0; i + 1 < map->Count(); i += 2)
            ids.push_back((*map)[i]);
        return ids;
    }

    Dx9TestDevice      m_dev;
    IDirect3DDevice9 * m_real  = nullptr;
    Dx9DeviceProxy *   m_proxy = nullptr;
    DxShaderCache *    m_cache = nullptr;
};

//============================================================================
// Shaders by bytecode
//============================================================================
TEST_F(CacheFixture, ByteIdenticalPixelShadersShareAnId) {
    // Two materials' chunks: equal bytes in different places.
    CacheRecord first(s_psConstant, { { "grLightAmbient", 0 | 1 << 16 } });
    CacheRecord second(s_psConstant, { { "grLightAmbient", 0 | 1 << 16 } });
    u32 a = Dx9ShaderCacheAdd(m_cache, first.Get());
    u32 b = Dx9ShaderCacheAdd(m_cache, second.Get());
    EXPECT_EQ(a, b);

    const TArray<u32> * map    = nullptr;
    IDirect3DPixelShader9 * ps = Dx9ShaderCacheGetPixel(m_cache, a, &map);
    ASSERT_NE(nullptr, ps);
    EXPECT_EQ(1u, m_proxy->Count("CreatePixelShader"));

    // Releasing one material's reference keeps the shader for the other.
    Dx9ShaderCacheRelease(m_cache, a);
    EXPECT_EQ(ps, Dx9ShaderCacheGetPixel(m_cache, b, &map));
    EXPECT_EQ(1u, m_proxy->Count("CreatePixelShader"));
}

TEST_F(CacheFixture, RecordsDifferingInAnyPartGetTheirOwnIds) {
    CacheRecord base(s_psConstant, { { "matTint", 0 | 1 << 16 } });
    CacheRecord otherCode(s_psCopyDiffuse, { { "matTint", 0 | 1 << 16 } });
    CacheRecord otherRegister(s_psConstant, { { "matTint", 1 | 1 << 16 } });
    CacheRecord otherName(s_psConstant, { { "matTone", 0 | 1 << 16 } });
    CacheRecord noConstants(s_psConstant);
    std::vector<u32> ids;
    for (const CacheRecord * record : { &base, &otherCode, &otherRegister, &otherName, &noConstants })
        ids.push_back(Dx9ShaderCacheAdd(m_cache, record->Get()));
    for (size_t i = 0; i < ids.size(); ++i) {
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " and " << j;
    }
}

TEST_F(CacheFixture, AReleasedIdGoesToTheNextNewRecordLastReleasedFirst) {
    CacheRecord a(s_psConstant), b(s_psCopyDiffuse), c(s_psTexcoord), d(s_vsTransform);
    u32 idA = Dx9ShaderCacheAdd(m_cache, a.Get());
    u32 idB = Dx9ShaderCacheAdd(m_cache, b.Get());
    u32 idC = Dx9ShaderCacheAdd(m_cache, c.Get());
    EXPECT_EQ(0u, idA);
    EXPECT_EQ(1u, idB);
    EXPECT_EQ(2u, idC);
    Dx9ShaderCacheRelease(m_cache, idB);
    Dx9ShaderCacheRelease(m_cache, idA);
    // A vertex shader record takes the freed id as well.
    EXPECT_EQ(idA, Dx9ShaderCacheAdd(m_cache, d.Get()));
    EXPECT_EQ(idB, Dx9ShaderCacheAdd(m_cache, b.Get()));
    EXPECT_EQ(3u, Dx9ShaderCacheAdd(m_cache, a.Get()));
    // A released id is gone until reused.
    Dx9ShaderCacheRelease(m_cache, idC);
    EXPECT_ASSERTION(Dx9ShaderCacheRelease(m_cache, idC), "ptr");
}

TEST_F(CacheFixture, APixelShaderMapNamesEngineAndMaterialConstantsInIdOrder) {
    CacheRecord record(s_psConstant, { { "matCacheGlow", 2 | 1 << 16 }, { "grWorld", 4 | 3 << 16 },
                                       { "grLightAmbient", 0 | 1 << 16 } });
    u32 id = Dx9ShaderCacheAdd(m_cache, record.Get());
    const TArray<u32> * map = nullptr;
    ASSERT_NE(nullptr, Dx9ShaderCacheGetPixel(m_cache, id, &map));
    u32 glow = 54 + GrMatConstLookup("matCacheGlow", 1);
    std::vector<u32> expected = { 3, 4 | 3 << 16, 6, 0 | 1 << 16, glow, 2 | 1 << 16 };
    ASSERT_EQ(expected.size(), map->Count());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], (*map)[(u32)i]) << "word " << i;
}

TEST_F(CacheFixture, ARefusedPixelShaderIsNullAndLoggedOnce) {
    CacheRecord record(s_psCopyDiffuse);
    u32 id = Dx9ShaderCacheAdd(m_cache, record.Get());
    m_proxy->Inject("CreatePixelShader", D3DERR_INVALIDCALL, -1);
    CTestLogCapture log;
    const TArray<u32> * map = nullptr;
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetPixel(m_cache, id, &map));
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetPixel(m_cache, id, &map));
    EXPECT_EQ(1u, m_proxy->Count("CreatePixelShader"));
    EXPECT_EQ(1, log.Count(L"Failed to create pixel shader"));
}

TEST_F(CacheFixture, WrongIdsAssert) {
    CacheRecord vertex(s_vsTransform), pixel(s_psConstant);
    u32 vs = Dx9ShaderCacheAdd(m_cache, vertex.Get());
    u32 ps = Dx9ShaderCacheAdd(m_cache, pixel.Get());
    const TArray<u32> * map = nullptr;
    EXPECT_ASSERTION(Dx9ShaderCacheGetPixel(m_cache, vs, &map), "ptr->isPixelShader");
    EXPECT_ASSERTION(Dx9ShaderCacheGetPixel(m_cache, 9, &map), "pixelShaderId < m_shaderData.Count()");
    EXPECT_ASSERTION(Dx9ShaderCacheGetVertex(m_cache, &map, ps, 0, 0, 0, nullptr, 0), "!vsData->isPixelShader");
    CacheRecord empty({});
    EXPECT_ASSERTION(Dx9ShaderCacheAdd(m_cache, empty.Get()), "shader && shader->tokenCount");
}

//============================================================================
// Precompiled vertex shaders
//============================================================================
TEST_F(CacheFixture, APrecompiledVertexShaderIsMadeOncePerIdWhateverTheKey) {
    CacheRecord record(s_vsTransform, { { "grWorldViewProj", 0 | 4 << 16 } });
    u32 id = Dx9ShaderCacheAdd(m_cache, record.Get());
    const TArray<u32> * map = nullptr;
    IDirect3DVertexShader9 * vs = Dx9ShaderCacheGetVertex(m_cache, &map, id, 0x1A, 0x12, 0, nullptr, 0);
    ASSERT_NE(nullptr, vs);
    EXPECT_EQ(std::vector<u32>({ 5 }), Ids(map));
    EXPECT_EQ(vs, Dx9ShaderCacheGetVertex(m_cache, &map, id, 0x3F, 0x2, 1, &id, 4));
    EXPECT_EQ(1u, m_proxy->Count("CreateVertexShader"));

    // The last reference takes the vertex shaders made from it along; the id's next record is made anew.
    Dx9ShaderCacheRelease(m_cache, id);
    CacheRecord other(s_vsTransform, { { "grViewProj", 0 | 4 << 16 } });
    ASSERT_EQ(id, Dx9ShaderCacheAdd(m_cache, other.Get()));
    ASSERT_NE(nullptr, Dx9ShaderCacheGetVertex(m_cache, &map, id, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(std::vector<u32>({ 2 }), Ids(map));
    EXPECT_EQ(2u, m_proxy->Count("CreateVertexShader"));
}

TEST_F(CacheFixture, ARefusedPrecompiledVertexShaderIsNullWithAnErrorLine) {
    CacheRecord record(s_vsTransform);
    u32 id = Dx9ShaderCacheAdd(m_cache, record.Get());
    m_proxy->Inject("CreateVertexShader", D3DERR_INVALIDCALL);
    CTestLogCapture log;
    const TArray<u32> * map = nullptr;
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetVertex(m_cache, &map, id, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(1, log.Count(L"Failed to create precompiled vertex shader"));
    // The refusal is kept: not asked again at every draw.
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetVertex(m_cache, &map, id, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(1u, m_proxy->Count("CreateVertexShader"));
}

//============================================================================
// Generated vertex shaders
//============================================================================
enum : u32 {
    CACHE_FVF_LIT    = D3DFVF_XYZ | D3DFVF_NORMAL,
    CACHE_KEY_LIT    = 0x100,                       // lit colour to the first output
};

// The light key of point lights, directional lights and a haze mode.
static u32 CacheKey (u32 points, u32 dirs, u32 haze) {
    return CACHE_KEY_LIT | haze << 6 | points << 3 | dirs;
}

// What a generated shader's map tells of the key it was built from: lights by the colours read, haze by
// its parameters.
struct CacheMapShape {
    u32  points;
    u32  dirs;
    bool haze;
};

static CacheMapShape ShapeOf (const TArray<u32> * map) {
    CacheMapShape shape = {};
    for (u32 i = 0; i + 1 < map->Count(); i += 2) {
        u32 id = (*map)[i];
        shape.dirs += id >= 7 && id <= 14;          // grLightDirDiffuse0-7
        shape.points += id >= 23 && id <= 30;       // grLightPtDiffuse0-7
        shape.haze |= id == 52;                     // grHazeParams
    }
    return shape;
}

TEST_F(CacheFixture, AGeneratedKeyIsBuiltOnce) {
    const TArray<u32> * map = nullptr;
    u32 texGen[2] = { 0, 1 };
    IDirect3DVertexShader9 * vs = Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, CacheKey(1, 1, 0),
                                                          CACHE_FVF_LIT | D3DFVF_TEX2, 2, texGen, 0);
    ASSERT_NE(nullptr, vs);
    EXPECT_EQ(vs, Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, CacheKey(1, 1, 0), CACHE_FVF_LIT | D3DFVF_TEX2,
                                          2, texGen, 0));
    EXPECT_EQ(1u, m_proxy->Count("CreateVertexShader"));

    // Every word of the key counts, the used generation words included, and only those.
    struct { u32 key, fvf, count, word1; } others[] = {
        { CacheKey(1, 2, 0), CACHE_FVF_LIT | D3DFVF_TEX2, 2, 1 },
        { CacheKey(1, 1, 2), CACHE_FVF_LIT | D3DFVF_TEX2, 2, 1 },
        { CacheKey(1, 1, 0), CACHE_FVF_LIT | D3DFVF_TEX1, 2, 1 },
        { CacheKey(1, 1, 0), CACHE_FVF_LIT | D3DFVF_TEX2, 1, 1 },
        { CacheKey(1, 1, 0), CACHE_FVF_LIT | D3DFVF_TEX2, 2, 0 },
    };
    unsigned made = 1;
    for (auto & other : others) {
        u32 words[2] = { 0, other.word1 };
        EXPECT_NE(vs, Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, other.key, other.fvf, other.count, words, 0));
        EXPECT_EQ(++made, m_proxy->Count("CreateVertexShader"));
    }
    // A word past the count is not part of the key.
    u32 tail[2] = { 0, 7 };
    Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, CacheKey(1, 1, 0), CACHE_FVF_LIT | D3DFVF_TEX2, 1, tail, 0);
    EXPECT_EQ(made, m_proxy->Count("CreateVertexShader"));
}

TEST_F(CacheFixture, RefusedShadersLoseAPointLightThenADirectionalOneThenTheHaze) {
    struct RefusalCase {
        int           refusals;
        CacheMapShape made;
    };
    static const RefusalCase cases[] = {
        { 0, { 3, 2, true } }, { 1, { 2, 2, true } }, { 2, { 1, 2, true } }, { 3, { 0, 2, true } },
        { 4, { 0, 1, true } }, { 5, { 0, 0, true } }, { 6, { 0, 0, false } },
    };
    for (const RefusalCase & c : cases) {
        DxShaderCache * cache = Dx9ShaderCacheCreate(m_proxy, { GrGetUpcallTable(), DDI_INVALID_ID });
        m_proxy->calls.clear();
        if (c.refusals)
            m_proxy->Inject("CreateVertexShader", D3DERR_INVALIDCALL, c.refusals);
        CTestLogCapture log;
        const TArray<u32> * map = nullptr;
        EXPECT_NE(nullptr, Dx9ShaderCacheGetVertex(cache, &map, 0xFFFFFFFF, CacheKey(3, 2, 0), CACHE_FVF_LIT, 0,
                                                   nullptr, 0)) << c.refusals << " refusals";
        CacheMapShape shape = ShapeOf(map);
        EXPECT_EQ(c.made.points, shape.points) << c.refusals << " refusals";
        EXPECT_EQ(c.made.dirs, shape.dirs) << c.refusals << " refusals";
        EXPECT_EQ(c.made.haze, shape.haze) << c.refusals << " refusals";
        EXPECT_EQ((unsigned)c.refusals + 1, m_proxy->Count("CreateVertexShader"));
        EXPECT_EQ(c.refusals, log.Count(L"Failed to create vertex shader, reducing complexity."));
        m_proxy->ClearInjections();
        Dx9ShaderCacheFree(cache);
    }
}

TEST_F(CacheFixture, AKeyTheDeviceAlwaysRefusesStaysNullAndIsNotBuiltAgain) {
    m_proxy->Inject("CreateVertexShader", D3DERR_INVALIDCALL, -1);
    CTestLogCapture log;
    const TArray<u32> * map = nullptr;
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, CacheKey(3, 2, 1), CACHE_FVF_LIT, 0,
                                               nullptr, 0));
    // 3 points, 2, 1, 0; then 2 directionals, 1, 0; then without haze.
    EXPECT_EQ(7u, m_proxy->Count("CreateVertexShader"));
    EXPECT_EQ(7, log.Count(L"Failed to create vertex shader, reducing complexity."));
    EXPECT_EQ(1, log.Count(L"its items are not drawn"));
    EXPECT_EQ(0u, map->Count());
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, CacheKey(3, 2, 1), CACHE_FVF_LIT, 0,
                                               nullptr, 0));
    EXPECT_EQ(7u, m_proxy->Count("CreateVertexShader"));
}

TEST_F(CacheFixture, AKeyWhoseConstantsDoNotFitIsMadeSimplerLikeARefusal) {
    // Seven lights of each kind and seven transformed coordinates ask for more than c0-c52.
    u32 texGen[7];
    for (u32 i = 0; i < 7; ++i)
        texGen[i] = i | 0x10000;
    CTestLogCapture log;
    const TArray<u32> * map = nullptr;
    IDirect3DVertexShader9 * vs = Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, CacheKey(7, 7, 1) | 0x200,
                                                          CACHE_FVF_LIT | D3DFVF_TEX7, 7, texGen, 0);
    EXPECT_NE(nullptr, vs);
    EXPECT_LE(1, log.Count(L"Failed to create vertex shader, reducing complexity."));
    // Only the accepted build's constants are in the map, all inside c0-c52, once each.
    std::vector<u32> ids = Ids(map);
    for (size_t i = 0; i < ids.size(); ++i) {
        u32 reg = (*map)[(u32)(2 * i + 1)];
        EXPECT_LE((reg & 0xFFFF) + (reg >> 16), 53u) << "constant " << ids[i];
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
    EXPECT_GT(7u, ShapeOf(map).points);
}

TEST_F(CacheFixture, EightGenerationWordsAssert) {
    u32 texGen[8] = {};
    const TArray<u32> * map = nullptr;
    EXPECT_ASSERTION(Dx9ShaderCacheGetVertex(m_cache, &map, 0xFFFFFFFF, 0x80, D3DFVF_XYZ, 8, texGen, 0),
                     "texGenCount < arrsize(key.texGen)");
}

}  // namespace Dx9ShaderCacheTest
