// GrTexTest: texture references, duplication and copy on write, the format fallbacks and the texture upcalls.
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace GrTexTestNs {

// Textures are made on the interactive context's thread only.
class GrTexTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        m_liveAtStart = GrTextureGetLiveCount();
    }
    void TearDown () override {
        for (HGrTexture handle : m_handles)
            HandleClose(handle);
        EXPECT_EQ(GrTextureGetLiveCount(), m_liveAtStart) << "texture data outlived every handle";
        LeaveInteractive();
    }

    HGrTexture Keep (HGrTexture handle) {
        m_handles.push_back(handle);
        return handle;
    }

    // A 16 x 16 ARGB 8888 texture of one colour, with all its levels.
    HGrTexture MakeSolid (u32 color, u32 flags) {
        Coord2u dims  = {16, 16};
        void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
        u32 *   texel = (u32 *)block[0];
        for (u32 i = 0; i < 16 * 16; ++i)
            texel[i] = color;
        HGrTexture handle = GrTextureCreate(block, GR_FORMAT_ARGB8888, dims, 1, flags);
        MemFree(block);
        return Keep(handle);
    }

    static u32 FirstTexel (CIGrTexture * texture) {
        CIGrTexture2dData * data = IGrTexture2dGetData(texture);
        return *(const u32 *)data->m_bits[0];
    }

    u32                     m_liveAtStart = 0;
    std::vector<HGrTexture> m_handles;
};

//============================================================================
// Format fallbacks: every row of the table, walked as a back-end walks it.
//============================================================================
struct FallbackRow {
    u32              format;
    std::vector<u32> after;
};

TEST_F(GrTexTest, FallbacksWalkEachRowThenAnswerNone) {
    enum : u32 {
        A8888 = GR_FORMAT_ARGB8888, X8888 = GR_FORMAT_XRGB8888, A4444 = GR_FORMAT_ARGB4444,
        A1555 = GR_FORMAT_ARGB1555, R888 = GR_FORMAT_RGB888, R565 = GR_FORMAT_RGB565, R555 = GR_FORMAT_RGB555,
        AL88 = GR_FORMAT_AL88, B8888 = GR_FORMAT_ABGR8888, B888 = GR_FORMAT_BGR888,
    };
    const std::vector<u32> opaque = {R565, R555, A1555, A4444, R888, X8888, A8888, B888, B8888};
    const std::vector<u32> alpha  = {A4444, A8888, B8888};
    const FallbackRow rows[] = {
        {GR_FORMAT_ARGB8888, {A4444, B8888}},
        {GR_FORMAT_XRGB8888, {R565, R555, A1555, A4444, R888, A8888, B888, B8888}},
        {GR_FORMAT_ARGB4444, {A8888, B8888}},
        {GR_FORMAT_ARGB1555, alpha},
        {GR_FORMAT_RGB888, {A8888, R565, R555, A1555, A4444, B888, B8888}},
        {GR_FORMAT_RGB565, {R555, A1555, A4444, R888, X8888, A8888, B888, B8888}},
        {GR_FORMAT_RGB555, {A1555, R565, A4444, R888, X8888, A8888, B888, B8888}},
        {GR_FORMAT_R32F, opaque},
        {GR_FORMAT_AL88, alpha},
        {GR_FORMAT_AL44, {AL88, A4444, A8888, B8888}},
        {GR_FORMAT_AL8, {AL88, A4444, A8888, B8888}},
        {GR_FORMAT_L8, {AL88, R565, R555, A1555, A4444, R888, X8888, A8888, B888, B8888}},
        {GR_FORMAT_A8, alpha},
        {GR_FORMAT_P8, {A1555, A4444, A8888, B8888}},
        {GR_FORMAT_VU88, {GR_FORMAT_UV88}},
        {GR_FORMAT_DXT1, {GR_FORMAT_DXT3, A1555, A4444, A8888, B8888}},
        {GR_FORMAT_DXT2, alpha},
        {GR_FORMAT_DXT3, alpha},
        {GR_FORMAT_DXT4, alpha},
        {GR_FORMAT_DXT5, alpha},
        {GR_FORMAT_DXTA, {GR_FORMAT_DXT5, A4444, A8888, B8888}},
        {GR_FORMAT_DXTL, opaque},
        {GR_FORMAT_DXTN, {R565, R555, A1555, A4444, R888, X8888, A8888, B8888}},
        {GR_FORMAT_INTZ, opaque},
        {GR_FORMAT_ABGR8888, {A4444, A8888}},
        {GR_FORMAT_BGR888, {R565, R555, A1555, A4444, R888, X8888, A8888, B8888}},
        {GR_FORMAT_UV88, {}},
    };
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), (size_t)GR_FORMATS);
    for (const FallbackRow & row : rows) {
        SCOPED_TRACE(testing::Message() << "format " << row.format);
        EXPECT_EQ(IGrTextureGetFallbackFormat(row.format, 0), row.format);
        for (size_t i = 0; i < row.after.size(); ++i)
            EXPECT_EQ(IGrTextureGetFallbackFormat(row.format, (u32)i + 1), row.after[i]) << "choice " << i + 1;
        EXPECT_EQ(IGrTextureGetFallbackFormat(row.format, (u32)row.after.size() + 1), (u32)GR_FORMATS);
        EXPECT_EQ(IGrTextureGetFallbackFormat(row.format, 1000), (u32)GR_FORMATS);
    }
}

TEST_F(GrTexTest, FormatUpcallAnswersOwnFormatThenFalsePastTheRow) {
    HGrTexture    handle = MakeSolid(0xFF112233, 0);
    u32           id     = IGrTextureGetId(IGrTextureFromHandle(handle));
    u32           format = 99, bits = 99;

    EXPECT_TRUE(GrDdiTextureGetFormat(id, 0, &format, &bits));
    EXPECT_EQ(format, (u32)GR_FORMAT_ARGB8888);
    EXPECT_EQ(bits, 32u);
    EXPECT_TRUE(GrDdiTextureGetFormat(id, 1, &format, &bits));
    EXPECT_EQ(format, (u32)GR_FORMAT_ARGB4444);
    EXPECT_EQ(bits, 16u);
    EXPECT_FALSE(GrDdiTextureGetFormat(id, 3, &format, &bits));
    EXPECT_EQ(format, (u32)GR_FORMATS);
    EXPECT_EQ(bits, 0u);
}

//============================================================================
// A texture without content answers the placeholder: DXT1, 4 x 4, 1 level.
//============================================================================
TEST_F(GrTexTest, NoContentAnswersPlaceholderThroughTheUpcalls) {
    HGrTexture handle = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{64, 32}, 0, 0));
    u32        id     = IGrTextureGetId(IGrTextureFromHandle(handle));

    u32 format = 99, bits = 99;
    EXPECT_TRUE(GrDdiTextureGetFormat(id, 0, &format, &bits));
    EXPECT_EQ(format, (u32)GR_FORMAT_DXT1);
    EXPECT_EQ(bits, 4u);

    u32 dims[2] = {0, 0}, levels = 0, flags = 0;
    GrDdiTextureGetLevels(id, dims, &levels, &flags);
    EXPECT_EQ(dims[0], 4u);
    EXPECT_EQ(dims[1], 4u);
    EXPECT_EQ(levels, 1u);
    EXPECT_TRUE(flags & GR_TEXTURE_ENABLE_MODIFICATION);
    EXPECT_EQ(GrDdiTextureGetType(id), (u32)DDI_TEXTURE_2D);
}

TEST_F(GrTexTest, IdExistsWhileTheDataLives) {
    HGrTexture handle = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 0, 0);
    u32        id     = IGrTextureGetId(IGrTextureFromHandle(handle));
    EXPECT_TRUE(GrDdiIdExists(id));
    HandleClose(handle);
    EXPECT_FALSE(GrDdiIdExists(id));
}

//============================================================================
// Duplication and copy on write
//============================================================================
TEST_F(GrTexTest, DuplicateOfReadOnlyTextureSharesTheReference) {
    HGrTexture    first  = MakeSolid(0xFF0000FF, 0);
    HGrTexture    second = Keep(GrTextureDuplicate(first));
    EXPECT_NE(first, second);
    EXPECT_EQ(IGrTextureFromHandle(first), IGrTextureFromHandle(second));

    // The reference outlives the first handle.
    HandleClose(first);
    m_handles.erase(m_handles.begin());
    EXPECT_EQ(FirstTexel(IGrTextureFromHandle(second)), 0xFF0000FFu);
}

TEST_F(GrTexTest, ModifiedDuplicateGetsItsOwnCopyAndRaisesTheGeneration) {
    HGrTexture    first   = MakeSolid(0xFF00FF00, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture    second  = Keep(GrTextureDuplicate(first));
    CIGrTexture * refA    = IGrTextureFromHandle(first);
    CIGrTexture * refB    = IGrTextureFromHandle(second);
    ASSERT_NE(refA, refB);
    ASSERT_EQ(refA->m_data, refB->m_data);
    CIGrTextureData * shared = refA->m_data;
    u32 oldId                = IGrTextureGetId(refA);

    u32 generation = IGrTextureGetGeneration();
    IGrTextureMakeWritable(refB);
    EXPECT_EQ(IGrTextureGetGeneration(), generation + 1);
    EXPECT_EQ(refA->m_data, shared);
    EXPECT_NE(refB->m_data, shared);
    EXPECT_NE(IGrTextureGetId(refB), oldId);
    EXPECT_EQ(FirstTexel(refB), 0xFF00FF00u);
    EXPECT_EQ(refB->m_data->GetFlags(), shared->GetFlags());

    // Each is now the only owner of its data: no further copies.
    IGrTextureMakeWritable(refA);
    IGrTextureMakeWritable(refB);
    EXPECT_EQ(IGrTextureGetGeneration(), generation + 1);
    EXPECT_EQ(refA->m_data, shared);

    // Changing one copy leaves the other's pixels alone.
    *(u32 *)IGrTexture2dGetData(refB)->m_bits[0] = 0xFFFFFFFF;
    EXPECT_EQ(FirstTexel(refA), 0xFF00FF00u);
}

TEST_F(GrTexTest, ReleaseCallbackHearsTheLastClose) {
    struct Heard {
        CIGrTexture * texture = nullptr;
        void *        userData = nullptr;
        int           calls = 0;
    };
    static Heard s_heard;
    s_heard = Heard();

    HGrTexture    handle = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 0, 0);
    HGrTexture    copy   = GrTextureDuplicate(handle);
    CIGrTexture * ref    = IGrTextureFromHandle(handle);
    IGrTextureSetReleaseCallback(ref, [](CIGrTexture * texture, void * userData) {
        s_heard.texture  = texture;
        s_heard.userData = userData;
        ++s_heard.calls;
    }, &s_heard);

    HandleClose(copy);      // another reference: not this one's callback
    EXPECT_EQ(s_heard.calls, 0);
    IGrTextureAddRef(ref);
    HandleClose(handle);
    EXPECT_EQ(s_heard.calls, 0);
    IGrTextureRelease(ref);
    EXPECT_EQ(s_heard.calls, 1);
    EXPECT_EQ(s_heard.texture, ref);
    EXPECT_EQ(s_heard.userData, &s_heard);
}

TEST_F(GrTexTest, SecondOwnerOfUnmodifiableDataIsFatal) {
    HGrTexture        handle = MakeSolid(0xFF000000, 0);
    CIGrTextureData * data   = IGrTextureFromHandle(handle)->m_data;
    // The half-made reference would be left behind: in a child process.
    EXPECT_ASSERTION_DEATH(GrTextureRefCreate(data, false), "!m_ownerCount");
}

TEST_F(GrTexTest, UpcallOnIdNotInUseIsFatal) {
    HGrTexture handle = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 0, 0);
    u32        id     = IGrTextureGetId(IGrTextureFromHandle(handle));
    HandleClose(handle);
    EXPECT_ASSERTION(GrDdiTextureGetType(id), "ptr");
}

} // namespace GrTexTestNs
