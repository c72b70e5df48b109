// CubeMapTest: the CubeMap chunk import, the nearest-sample lookup with its grey default, and the one sample handed out for the composite model.
#include "Engine/Map/CubeMap/CubeMap.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include "CubeMapWriter.h"
#include "Engine/Gr/GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace CubeMapTestNs {

class CubeMapTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        m_liveAtStart = GrTextureCubeGetLiveCount();
    }
    void TearDown () override {
        for (CubeMapSamples * set : m_sets)
            CubeMapDestroy(set);
        EXPECT_EQ(GrTextureCubeGetLiveCount(), m_liveAtStart) << "a cube texture outlived its set";
        LeaveInteractive();
    }

    CubeMapSamples * Keep (CubeMapSamples * set) {
        if (set)
            m_sets.push_back(set);
        return set;
    }
    CubeMapSamples * Import (const std::string & chunk) {
        return Keep(CubeMapCreateFromData((unsigned)chunk.size(), chunk.data(), L""));
    }

    static CIGrTextureCubeData * Data (HGrTexture texture) {
        return IGrTextureCubeGetData(IGrTextureFromHandle(texture));
    }
    // The first bytes of face 0's level 0.
    static std::string FaceBytes (HGrTexture texture, size_t bytes = 8) {
        CIGrTextureCubeData * data = Data(texture);
        EXPECT_NE(data, nullptr);
        if (!data || !data->m_bits)
            return std::string();
        return std::string((const char *)((void **)data->m_bits[0])[0], bytes);
    }
    // Face 0 of a solid cube of the colour, as the graphics core makes it.
    static std::string SolidFace (u32 argb) {
        HGrTexture  solid = GrBuildSolidColorCubeTexture(&argb, 0);
        std::string bytes = FaceBytes(solid);
        HandleClose(solid);
        return bytes;
    }

    u32                           m_liveAtStart = 0;
    std::vector<CubeMapSamples *> m_sets;
};

TEST_F(CubeMapTest, WithoutSamplesEveryFindGivesOneGreyCube) {
    for (CubeMapSamples * set : { Keep(CubeMapCreate()), Import(CubeWChunk({})),
                                  Keep(CubeMapCreateFromData(0, nullptr, L"sky.tga")) }) {
        ASSERT_NE(set, nullptr);
        HGrTexture grey = CubeMapFindNearest(set, Vec3 { 0, 0, 0 });
        ASSERT_NE(grey, nullptr);
        EXPECT_EQ(CubeMapFindNearest(set, Vec3 { 1e6f, -5, 3 }), grey);
        EXPECT_EQ(FaceBytes(grey), SolidFace(0xFF808080));
        EXPECT_EQ(CubeMapGetFirst(set, CUBEMAP_KIND_FIRST), nullptr);
    }
}

TEST_F(CubeMapTest, TheNearestSampleWinsAndTheEarlierOfEqualDistances) {
    // Samples 1 and 2 lie at the same distance from the origin; 3 is far.
    CubeMapSamples * set = Import(CubeWChunk({ { 10, 0, 0, 0, CubeWDds(1) }, { 0, -10, 0, 0, CubeWDds(2) },
                                               { 0, 0, 1000, 0, CubeWDds(3) }, { 0, 0, -10, 0, CubeWDds(4) } }));
    ASSERT_NE(set, nullptr);
    const struct {
        Vec3 at;
        u8   seed;
    } cases[] = {
        { { 0, 0, 0 }, 1 },   // 1, 2 and 4 at 10: the first
        { { 1, -9, 0 }, 2 },
        { { 0, 0, 900 }, 3 },
        { { 0, 0, -4 }, 4 },   // z counts
        { { 5, -5, 0 }, 1 },   // 1 and 2 at equal distance again
    };
    for (const auto & c : cases) {
        HGrTexture found = CubeMapFindNearest(set, c.at);
        EXPECT_EQ(FaceBytes(found, 1), std::string(1, (char)c.seed)) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
    // A decoded sample keeps its image: 8 x 8 DXT1 with the file's two levels.
    CIGrTextureCubeData * data = Data(CubeMapFindNearest(set, Vec3 { 0, 0, 0 }));
    EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_DXT1);
    EXPECT_EQ(data->m_dims.x, 8u);
    EXPECT_EQ(FaceBytes(CubeMapFindNearest(set, Vec3 { 0, 0, 0 }), 32),
              CubeWDds(1).substr(128, 32));
}

TEST_F(CubeMapTest, OnlyKindOneHandsOutAFlaggedFirstSample) {
    CubeMapSamples * flagged = Import(CubeWChunk({ { 0, 0, 0, 0x3, CubeWDds() }, { 9, 9, 9, 1, CubeWDds() } }));
    CubeMapSamples * plain   = Import(CubeWChunk({ { 0, 0, 0, 0x2, CubeWDds() }, { 9, 9, 9, 1, CubeWDds() } }));
    ASSERT_NE(flagged, nullptr);
    ASSERT_NE(plain, nullptr);
    for (u32 kind : { 0u, 2u, 3u })
        EXPECT_EQ(CubeMapGetFirst(flagged, kind), nullptr) << kind;
    EXPECT_EQ(CubeMapGetFirst(plain, CUBEMAP_KIND_FIRST), nullptr);
    EXPECT_EQ(CubeMapGetFirst(nullptr, CUBEMAP_KIND_FIRST), nullptr);

    HGrTexture first = CubeMapGetFirst(flagged, CUBEMAP_KIND_FIRST);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(IGrTextureFromHandle(first), IGrTextureFromHandle(CubeMapFindNearest(flagged, Vec3 { 0, 0, 0 })));
    // The caller's reference outlives the set.
    const u32 live = GrTextureCubeGetLiveCount();
    CubeMapDestroy(flagged);
    m_sets.erase(m_sets.begin());
    EXPECT_EQ(GrTextureCubeGetLiveCount(), live - 1);
    EXPECT_NE(Data(first), nullptr);
    HandleClose(first);
}

TEST_F(CubeMapTest, AnUndecodableImageAddsAWhiteSampleAndOneLogLine) {
    std::string notCube = CubeWDds(0, 0x3C00);   // four faces
    CTestLogCapture log;
    CubeMapSamples * set = Import(CubeWChunk({ { 0, 0, 0, 0, "garbage" }, { 100, 0, 0, 0, CubeWDds(5) },
                                               { 200, 0, 0, 0, notCube }, { 300, 0, 0, 0, "" } }));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(log.Count(L"Failed to load cubeMap sample cube texture data."), 3);
    const std::string white = SolidFace(0xFFFFFFFF);
    for (float x : { 0.0f, 200.0f, 300.0f })
        EXPECT_EQ(FaceBytes(CubeMapFindNearest(set, Vec3 { x, 0, 0 })), white) << x;
    EXPECT_EQ(FaceBytes(CubeMapFindNearest(set, Vec3 { 100, 0, 0 }), 1), std::string(1, (char)5));
}

TEST_F(CubeMapTest, DamagedChunksAreRefusedWithTheTexturesMadeSoFar) {
    const std::vector<CubeWSample> two = { { 1, 2, 3, 1, CubeWDds(1) }, { 4, 5, 6, 0, CubeWDds(2) } };
    const std::string whole = CubeWChunk(two);
    std::string       sizePastEnd = whole;
    sizePastEnd[11 + 20 + CubeWDds().size() + 3] = (char)0x7F;   // the second sample's size, high byte
    std::string wrongTag = whole;
    wrongTag[8] = 1;
    const struct {
        const char * what;
        std::string  chunk;
    } cases[] = {
        { "empty", "" },
        { "short header", whole.substr(0, 6) },
        { "signature", CubeWChunk(two, -1, 0x45425544) },
        { "version", CubeWChunk(two, -1, 0x45425543, 1) },
        { "no list tag", whole.substr(0, 8) },
        { "list tag", wrongTag },
        { "no count", whole.substr(0, 10) },
        { "cut in a head", whole.substr(0, 11 + 19) },
        { "cut in the second image", whole.substr(0, whole.size() - 5) },
        { "size past the end", sizePastEnd },
        { "no end tag", CubeWChunk(two, -1, 0x45425543, 2, false) },
        { "count past the bytes", CubeWChunk(two, 65535) },
        { "count short of the samples", CubeWChunk(two, 1) },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Import(c.chunk), nullptr) << c.what;
    EXPECT_EQ(GrTextureCubeGetLiveCount(), m_liveAtStart);
}

}  // namespace CubeMapTestNs
