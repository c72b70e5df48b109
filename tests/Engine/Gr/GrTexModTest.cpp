// GrTexModTest: changes to modifiable textures: the frame budget, the order of queued work, forced completion, and results equal to the image library's own.
#include "Engine/Gr/GrTexMod.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgUnpack.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace GrTexModTestNs {

// Bytes of all levels of an image, one vector per level.
typedef std::vector<std::vector<u8>> TexModLevels;

static TexModLevels TexModSnapshot (void * const * bits, u32 format, Coord2u dims, u32 levels) {
    TexModLevels out;
    for (u32 level = 0; level < levels; ++level) {
        const u8 * p = (const u8 *)bits[level];
        out.emplace_back(p, p + ImgCalcFormatLevelSize(format, dims, level));
    }
    return out;
}

class GrTexModTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        m_liveAtStart = GrTextureGetLiveCount();
        GrTextureSetModBudget(1);
        GrTextureResetBudget();
    }
    void TearDown () override {
        for (HGrTexture handle : m_handles)
            HandleClose(handle);
        EXPECT_EQ(GrTextureGetLiveCount(), m_liveAtStart) << "texture data outlived every handle";
        GrTextureSetModBudget(1);
        GrTextureResetBudget();
        LeaveInteractive();
    }

    // A modifiable texture whose bytes follow a pattern picked by seed, so that
    // two textures differ and every byte of a level matters.
    HGrTexture Make (u32 format, Coord2u dims, u32 seed, u32 flags = GR_TEXTURE_ENABLE_MODIFICATION) {
        u32     levels = ImgCalcLevelCount(dims);
        void ** bits   = ImgMemAllocFormat(format, dims, levels, nullptr);
        for (u32 level = 0; level < levels; ++level) {
            u8 * p    = (u8 *)bits[level];
            u32 bytes = ImgCalcFormatLevelSize(format, dims, level);
            for (u32 i = 0; i < bytes; ++i)
                p[i] = (u8)(i * 7 + seed * 31 + level * 13);
        }
        HGrTexture handle = GrTextureCreate(bits, format, dims, levels, flags);
        MemFree(bits);
        m_handles.push_back(handle);
        return handle;
    }
    static CIGrTexture2dData * Data (HGrTexture handle) {
        return IGrTexture2dGetData(IGrTextureFromHandle(handle));
    }
    static TexModLevels Levels (HGrTexture handle) {
        CIGrTexture2dData * data = Data(handle);
        return TexModSnapshot(data->m_bits, data->m_format, data->m_dims, data->m_levels);
    }
    static int Errors (CTestLogCapture & log, const wchar_t * text) {
        int count = 0;
        for (const TestLogLine & line : log.Lines())
            count += line.first == LOG_ERROR && line.second.find(text) != std::wstring::npos;
        return count;
    }

    u32                     m_liveAtStart = 0;
    std::vector<HGrTexture> m_handles;
};

//============================================================================
// Budget
//============================================================================
TEST_F(GrTexModTest, SixtyAdjustsRunAtOnceAndTheNextWaitsForTheFramePass) {
    HGrTexture          handle = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 1);
    CIGrTexture2dData * data   = Data(handle);
    for (u32 i = 0; i < GR_TEXTURE_MOD_BUDGET; ++i) {
        GrTextureAdjust(handle, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
        ASSERT_EQ(data->m_modHead, nullptr) << "adjust " << i;
    }
    EXPECT_EQ(GrTextureGetModUnitsUsed(), 60u);

    // The 61st changes the pixels, so it can be told from the identity ones.
    TexModLevels before = Levels(handle);
    GrTextureAdjust(handle, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(data->m_modHead, nullptr);
    EXPECT_EQ(Levels(handle), before);

    // A frame pass without the frame end has no units left either.
    GrTextureUpdateFrame();
    EXPECT_NE(data->m_modHead, nullptr);

    GrTextureResetBudget();
    GrTextureUpdateFrame();
    EXPECT_EQ(data->m_modHead, nullptr);
    EXPECT_EQ(GrTextureGetModUnitsUsed(), 1u);
    EXPECT_NE(Levels(handle), before);
}

TEST_F(GrTexModTest, OnlyBlendedBltsFromLargeSourcesSpendTenUnits) {
    struct Case {
        u32 flags;
        u32 side;
        u32 unitsAfterSix;
        bool seventhQueued;
    };
    const Case cases[] = {
        {GR_BLT_BLEND, 128, 60, true},
        {GR_BLT_BLEND, 64, 6, false},
        {0, 128, 0, false},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " side " << c.side);
        GrTextureResetBudget();
        // A format with a blending copy of its own.
        HGrTexture dest   = Make(GR_FORMAT_RGB565, Coord2u{128, 128}, 2);
        HGrTexture source = Make(GR_FORMAT_RGB565, Coord2u{c.side, c.side}, 3);
        for (int i = 0; i < 6; ++i)
            GrTextureCopy(dest, Coord2u{0, 0}, source, c.flags);
        EXPECT_EQ(Data(dest)->m_modHead, nullptr);
        EXPECT_EQ(GrTextureGetModUnitsUsed(), c.unitsAfterSix);
        GrTextureCopy(dest, Coord2u{0, 0}, source, c.flags);
        EXPECT_EQ(Data(dest)->m_modHead != nullptr, c.seventhQueued);
        // Leave nothing queued for the next case.
        Data(dest)->Update();
    }
}

//============================================================================
// Order
//============================================================================
TEST_F(GrTexModTest, BltIntoLoadingTargetReadsTheSourceBeforeTheSourcesLaterAdjust) {
    HGrTexture          a      = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 4);
    HGrTexture          b      = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 5);
    CIGrTexture2dData * dataA  = Data(a);
    CIGrTexture2dData * dataB  = Data(b);
    TexModLevels        firstA = Levels(a);

    dataB->m_ready = 0;
    GrTextureCopy(b, Coord2u{0, 0}, a, 0);
    EXPECT_EQ(dataA->m_modHead, dataB->m_modHead) << "one record in both lists";
    ASSERT_NE(dataA->m_modHead, nullptr);

    GrTextureAdjust(a, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(dataA->m_modTail, dataA->m_modHead);
    EXPECT_EQ(Levels(a), firstA) << "the adjust waits behind the blit that reads A";

    // The frame pass cannot run either while B is loading.
    GrTextureUpdateFrame();
    EXPECT_EQ(Levels(a), firstA);

    dataB->m_ready = 1;
    ProcessModifications(dataB, false);
    EXPECT_EQ(dataA->m_modHead, nullptr);
    EXPECT_EQ(dataB->m_modHead, nullptr);
    EXPECT_EQ(Levels(b), firstA) << "B got A as it was before the adjust";
    EXPECT_NE(Levels(a), firstA) << "A's adjust ran after";
}

TEST_F(GrTexModTest, AskingForTheTargetReadsTheLoadingSourceFileAndRunsTheBlt) {
    std::wstring folder = TestScratchFolder(L"GrTexModTest");
    std::wstring path   = folder + L"\\source.qtex";
    HGrTexture   model  = Make(GR_FORMAT_DXT1, Coord2u{16, 16}, 6);
    TexModLevels want   = Levels(model);
    ASSERT_TRUE(GrImageWriteFile(path.c_str(), Data(model)->m_bits, nullptr, GR_FORMAT_DXT1, Coord2u{16, 16}, 1));

    HGrTexture source = GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_BLIT_SOURCE);
    m_handles.push_back(source);
    CIGrTexture2dData * from = Data(source);
    if (!from->IsReadUnderway()) {
        TestRemoveTree(folder);
        GTEST_SKIP() << "the file layer finished the read before it could be queued";
    }
    HGrTexture          dest   = Make(GR_FORMAT_DXT1, Coord2u{16, 16}, 7);
    CIGrTexture2dData * target = Data(dest);
    target->m_changeSent       = 0;
    GrTextureCopy(dest, Coord2u{0, 0}, source, 0);
    EXPECT_NE(target->m_modHead, nullptr);
    EXPECT_EQ(target->m_changeSent, 1) << "the target is marked changed when the blit is queued";

    Coord2u dims;
    u32     levels, flags;
    target->GetLevels(&dims, &levels, &flags);
    EXPECT_TRUE(from->IsReady());
    EXPECT_EQ(target->m_modHead, nullptr);
    EXPECT_EQ(Levels(dest)[0], want[0]);
    TestRemoveTree(folder);
}

//============================================================================
// Effects
//============================================================================
TEST_F(GrTexModTest, RemovingTheLastLevelLogsAndChangesNothing) {
    struct Case {
        u32     format;
        Coord2u dims;
        u32     removals;       // that succeed first
    };
    const Case cases[] = {
        {GR_FORMAT_DXT1, {4, 4}, 0},
        {GR_FORMAT_DXT5, {16, 8}, 1},
        {GR_FORMAT_ARGB8888, {8, 4}, 2},        // then the height is already 1
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.dims.x << "x" << c.dims.y);
        HGrTexture          handle = Make(c.format, c.dims, 8);
        CIGrTexture2dData * data   = Data(handle);
        for (u32 i = 0; i < c.removals; ++i) {
            TexModLevels before = Levels(handle);
            u32          levels = data->m_levels;
            GrTextureRemoveLevel(handle, 1);
            ASSERT_EQ(data->m_levels, levels - 1);
            EXPECT_EQ(data->m_dims.x, c.dims.x >> (i + 1));
            EXPECT_EQ(data->m_dims.y, c.dims.y >> (i + 1));
            TexModLevels after = Levels(handle);
            EXPECT_EQ(after, TexModLevels(before.begin() + 1, before.end())) << "the lower levels keep their pixels";
        }
        TexModLevels    before = Levels(handle);
        Coord2u         dims   = data->m_dims;
        CTestLogCapture log;
        GrTextureRemoveLevel(handle, 1);
        EXPECT_EQ(Errors(log, L"ProcessRemoveLevel(): Attempted to remove last level"), 1);
        EXPECT_EQ(data->m_dims.x, dims.x);
        EXPECT_EQ(data->m_dims.y, dims.y);
        EXPECT_EQ(Levels(handle), before);
    }
}

// A DXT5 image whose every block of level l has both alpha ends at alpha[l] and
// every index 0, so that every texel of the level has that alpha.
static void TexModFillDxt5Alpha (void ** bits, Coord2u dims, u32 levels, const u8 * alpha) {
    for (u32 level = 0; level < levels; ++level) {
        u8 * p    = (u8 *)bits[level];
        u32 bytes = ImgCalcFormatLevelSize(GR_FORMAT_DXT5, dims, level);
        memset(p, 0, bytes);
        for (u32 i = 0; i + 16 <= bytes; i += 16)
            p[i] = p[i + 1] = alpha[level];
    }
}

TEST_F(GrTexModTest, SamplingAboveTheLastLevelSamplesTheLast) {
    const Coord2u dims      = {16, 16};
    const u8      alpha[5]  = {10, 60, 110, 160, 210};
    void **       bits      = ImgMemAllocFormat(GR_FORMAT_DXT5, dims, 5, nullptr);
    TexModFillDxt5Alpha(bits, dims, 5, alpha);
    HGrTexture handle = GrTextureCreate(bits, GR_FORMAT_DXT5, dims, 5, GR_TEXTURE_ENABLE_MODIFICATION);
    MemFree(bits);
    m_handles.push_back(handle);

    const struct {
        u32 level;
        u32 alpha;
    } cases[] = {{0, 10}, {2, 110}, {4, 210}, {5, 210}, {40, 210}};
    for (const auto & c : cases)
        EXPECT_EQ(GrTextureSampleAlpha(handle, Vec2{0.5f, 0.5f}, c.level), c.alpha) << "level " << c.level;
}

TEST_F(GrTexModTest, SamplingWaitsForQueuedWork) {
    const Coord2u dims     = {8, 8};
    const u8      first[4] = {20, 20, 20, 20};
    const u8      later[4] = {200, 200, 200, 200};
    void **       bits     = ImgMemAllocFormat(GR_FORMAT_DXT5, dims, 4, nullptr);
    TexModFillDxt5Alpha(bits, dims, 4, first);
    HGrTexture dest = GrTextureCreate(bits, GR_FORMAT_DXT5, dims, 4, GR_TEXTURE_ENABLE_MODIFICATION);
    TexModFillDxt5Alpha(bits, dims, 4, later);
    HGrTexture source = GrTextureCreate(bits, GR_FORMAT_DXT5, dims, 4, GR_TEXTURE_ENABLE_MODIFICATION);
    MemFree(bits);
    m_handles.push_back(dest);
    m_handles.push_back(source);

    // Spend the frame so that the copy has to queue.
    HGrTexture spend = Make(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 16);
    while (GrTextureGetModUnitsUsed() < GR_TEXTURE_MOD_BUDGET)
        GrTextureAdjust(spend, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    GrTextureCopy(dest, Coord2u{0, 0}, source, 0);
    ASSERT_NE(Data(dest)->m_modHead, nullptr);
    EXPECT_EQ(GrTextureSampleAlpha(dest, Vec2{0.25f, 0.75f}, 0), 200u);
    EXPECT_EQ(Data(dest)->m_modHead, nullptr);
}

// Each change made through the queue gives the bytes that the same image
// library calls give made directly on a copy of the pixels.
TEST_F(GrTexModTest, AdjustGivesTheLibrarysMatrixResult) {
    struct Case {
        float p[5];
    };
    const Case cases[] = {
        {{0.1f, 1.2f, 0.0f, 1.0f, 1.0f}},
        {{0.0f, 1.0f, 30.0f, 0.8f, 1.1f}},
        {{-0.2f, 0.9f, 90.0f, 1.0f, 1.0f}},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << " " << c.p[1] << " " << c.p[2] << " " << c.p[3] << " " << c.p[4]);
        HGrTexture          handle = Make(GR_FORMAT_ARGB8888, Coord2u{16, 8}, 9);
        CIGrTexture2dData * data   = Data(handle);
        void ** expect = ImgMemAllocFormat(GR_FORMAT_ARGB8888, data->m_dims, data->m_levels, nullptr);
        u32     passes = 0;
        ImgBlt(expect, nullptr, GR_FORMAT_ARGB8888, nullptr, data->m_bits, nullptr, GR_FORMAT_ARGB8888, nullptr,
               data->m_dims, data->m_levels, 0, &passes);
        ImgAdjMatrix matrix;
        ImgAdjMatrixIdentity(&matrix);
        ImgAdjBrightnessContrast2(c.p[0], c.p[1], &matrix);
        ImgAdjHueRotate(c.p[2], c.p[3], c.p[4], &matrix);
        ImgAdjApplyMatrix(expect, GR_FORMAT_ARGB8888, data->m_dims, data->m_levels, &matrix);

        GrTextureAdjust(handle, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4]);
        EXPECT_EQ(Levels(handle), TexModSnapshot(expect, GR_FORMAT_ARGB8888, data->m_dims, data->m_levels));
        MemFree(expect);
    }
}

TEST_F(GrTexModTest, BltAndCopyGiveTheLibrarysConversion) {
    struct Case {
        Coord2u destDims;
        Coord2u sourceDims;
        Coord2u destPos;
        Rect2u  rect;
        u32     srcLevel;
        bool    whole;          // converted level by level, else as a rectangle
    };
    const Case cases[] = {
        {{16, 16}, {16, 16}, {0, 0}, {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0, true},
        {{8, 8}, {16, 16}, {0, 0}, {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0, false},
        {{16, 16}, {32, 32}, {0, 0}, {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, 1, true},
        {{16, 16}, {16, 16}, {4, 8}, {0, 4, 8, 12}, 0, false},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "dest " << c.destDims.x << " source " << c.sourceDims.x << " level "
                                        << c.srcLevel);
        HGrTexture          dest   = Make(GR_FORMAT_ARGB8888, c.destDims, 10);
        HGrTexture          source = Make(GR_FORMAT_RGB565, c.sourceDims, 11);
        CIGrTexture2dData * to     = Data(dest);
        CIGrTexture2dData * from   = Data(source);

        void ** expect = ImgMemAllocFormat(GR_FORMAT_ARGB8888, to->m_dims, to->m_levels, nullptr);
        u32     passes = 0;
        ImgBlt(expect, nullptr, GR_FORMAT_ARGB8888, nullptr, to->m_bits, nullptr, GR_FORMAT_ARGB8888, nullptr,
               to->m_dims, to->m_levels, 0, &passes);
        Coord2u s = {c.sourceDims.x >> c.srcLevel, c.sourceDims.y >> c.srcLevel};
        if (c.whole) {
            u32 levels = from->m_levels - c.srcLevel;
            ASSERT_EQ(levels, to->m_levels);
            ImgBlt(expect, nullptr, GR_FORMAT_ARGB8888, nullptr, from->m_bits + c.srcLevel, nullptr,
                   GR_FORMAT_RGB565, nullptr, s, levels, 0, &passes);
        }
        else {
            // The clip written out for these cases: the source rectangle never passes either texture.
            u32    right  = c.rect.x1 < s.x ? c.rect.x1 : s.x;
            u32    bottom = c.rect.y1 < s.y ? c.rect.y1 : s.y;
            right         = right < c.rect.x0 + c.destDims.x - c.destPos.x ? right : c.rect.x0 + c.destDims.x - c.destPos.x;
            bottom        = bottom < c.rect.y0 + c.destDims.y - c.destPos.y ? bottom : c.rect.y0 + c.destDims.y - c.destPos.y;
            Rect2u clip   = {c.rect.x0, c.rect.y0, right, bottom};
            ImgBltRect(expect, nullptr, GR_FORMAT_ARGB8888, c.destPos, to->m_dims, nullptr, from->m_bits + c.srcLevel,
                       nullptr, GR_FORMAT_RGB565, clip, s, nullptr, to->m_levels, 0, &passes);
        }

        GrTextureBlt(dest, c.destPos, source, c.rect, c.srcLevel, 0);
        EXPECT_EQ(Levels(dest), TexModSnapshot(expect, GR_FORMAT_ARGB8888, to->m_dims, to->m_levels));
        MemFree(expect);
    }
}

TEST_F(GrTexModTest, BltOutsideTheTexturesLogsAndChangesNothing) {
    struct Case {
        Rect2u      rect;
        u32         srcLevel;
        const wchar_t * message;
    };
    const Case cases[] = {
        {{20, 0, 30, 8}, 0, L"ProcessBlt(): Rectangle entirely outside bounds"},
        {{0, 0, 8, 8}, 9, L"ProcessBlt(): Level offset beyond available level data"},
    };
    HGrTexture dest   = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 12);
    HGrTexture source = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 13);
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcLevel);
        TexModLevels    before = Levels(dest);
        CTestLogCapture log;
        GrTextureBlt(dest, Coord2u{0, 0}, source, c.rect, c.srcLevel, 0);
        EXPECT_EQ(Errors(log, c.message), 1);
        EXPECT_EQ(Levels(dest), before);
    }
}

TEST_F(GrTexModTest, MisuseIsFatal) {
    HGrTexture fixed  = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 14, 0);
    HGrTexture target = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 15);
    EXPECT_ASSERTION(GrTextureAdjust(fixed, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f),
                     "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    EXPECT_ASSERTION(GrTextureCopy(fixed, Coord2u{0, 0}, target, 0),
                     "destData.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    EXPECT_ASSERTION(GrTextureCopy(target, Coord2u{0, 0}, target, 0), "target != source");
    EXPECT_EQ(Data(target)->m_modHead, nullptr);
}

// The copy of the pixels the library's own calls give, to change on the side.
static void ** TexModCopyOf (CIGrTexture2dData * data) {
    void ** bits   = ImgMemAllocFormat(data->m_format, data->m_dims, data->m_levels, nullptr);
    u32     passes = 0;
    ImgBlt(bits, nullptr, data->m_format, nullptr, data->m_bits, nullptr, data->m_format, nullptr, data->m_dims,
           data->m_levels, 0, &passes);
    return bits;
}

static void TexModAdjustDirect (CIGrTexture2dData * like, void ** bits, float offset) {
    ImgAdjMatrix matrix;
    ImgAdjMatrixIdentity(&matrix);
    ImgAdjBrightnessContrast2(offset, 1.0f, &matrix);
    ImgAdjApplyMatrix(bits, like->m_format, like->m_dims, like->m_levels, &matrix);
}

TEST_F(GrTexModTest, UnpackGivesTheLibrarysResult) {
    // The lower half is the one with a registered unpacker for this format.
    HGrTexture          handle = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 17);
    CIGrTexture2dData * data   = Data(handle);
    void **             expect = TexModCopyOf(data);
    ImgUnpack(expect, GR_FORMAT_ARGB8888, data->m_dims, data->m_levels, true);
    GrTextureUnpack(handle, 1);
    EXPECT_EQ(Levels(handle), TexModSnapshot(expect, GR_FORMAT_ARGB8888, data->m_dims, data->m_levels));
    EXPECT_EQ(GrTextureGetModUnitsUsed(), 1u);
    MemFree(expect);
}

TEST_F(GrTexModTest, ChangingASharedTextureCopiesItAfterWhatWasQueuedBefore) {
    HGrTexture          a     = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 18);
    CIGrTexture2dData * first = Data(a);
    void **             wantA = TexModCopyOf(first);
    TexModAdjustDirect(first, wantA, 0.25f);
    void ** wantB = TexModCopyOf(first);
    TexModAdjustDirect(first, wantB, 0.25f);
    TexModAdjustDirect(first, wantB, -0.125f);

    HGrTexture spend = Make(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 19);
    while (GrTextureGetModUnitsUsed() < GR_TEXTURE_MOD_BUDGET)
        GrTextureAdjust(spend, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);

    // The adjust queued before the handles share the data reaches both; the
    // second handle's own adjust reaches only the copy it gets.
    GrTextureAdjust(a, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f);
    HGrTexture b = GrTextureDuplicate(a);
    m_handles.push_back(b);
    GrTextureAdjust(b, -0.125f, 1.0f, 0.0f, 1.0f, 1.0f);
    CIGrTexture2dData * second = Data(b);
    ASSERT_NE(second, first) << "the second handle got data of its own";
    EXPECT_FALSE(second->IsReady());

    GrTextureResetBudget();
    GrTextureUpdateFrame();
    EXPECT_EQ(first->m_modHead, nullptr);
    EXPECT_EQ(second->m_modHead, nullptr);
    EXPECT_EQ(Levels(a), TexModSnapshot(wantA, first->m_format, first->m_dims, first->m_levels));
    EXPECT_EQ(Levels(b), TexModSnapshot(wantB, first->m_format, first->m_dims, first->m_levels));
    MemFree(wantA);
    MemFree(wantB);
}

TEST_F(GrTexModTest, WorkNobodyWillSeeIsDroppedAndASourceLivesUntilRead) {
    HGrTexture spend = Make(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 20);
    while (GrTextureGetModUnitsUsed() < GR_TEXTURE_MOD_BUDGET)
        GrTextureAdjust(spend, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);

    // A target whose handle closes takes its queued work with it.
    u32        live  = GrTextureGetLiveCount();
    HGrTexture alone = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 0, 0);
    GrTextureAdjust(alone, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(Data(alone)->m_modHead, nullptr);
    HandleClose(alone);
    EXPECT_EQ(GrTextureGetLiveCount(), live);

    // A source whose handle closes stays until the target has read it.
    HGrTexture from = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 21);
    m_handles.pop_back();
    HGrTexture   into = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 22);
    TexModLevels want = Levels(from);
    Data(into)->m_ready = 0;
    GrTextureCopy(into, Coord2u{0, 0}, from, 0);
    u32 liveWithSource = GrTextureGetLiveCount();
    HandleClose(from);
    EXPECT_EQ(GrTextureGetLiveCount(), liveWithSource) << "the queued blit holds the source";
    ASSERT_NE(Data(into)->m_modHead, nullptr);

    Data(into)->m_ready = 1;
    ProcessModifications(Data(into), true);
    EXPECT_EQ(Levels(into), want);
    EXPECT_EQ(GrTextureGetLiveCount(), liveWithSource - 1);
}

TEST_F(GrTexModTest, FramePassSetsAsideWorkThatCannotRunAndServesTheRest) {
    HGrTexture spend = Make(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 23);
    while (GrTextureGetModUnitsUsed() < GR_TEXTURE_MOD_BUDGET)
        GrTextureAdjust(spend, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);

    // Queued first, but its target is loading: the pass must get past it.
    HGrTexture          stuck     = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 24);
    HGrTexture          open      = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 25);
    CIGrTexture2dData * stuckData = Data(stuck);
    CIGrTexture2dData * openData  = Data(open);
    stuckData->m_ready            = 0;
    GrTextureAdjust(stuck, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f);
    GrTextureAdjust(open, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f);

    GrTextureResetBudget();
    GrTextureUpdateFrame();
    EXPECT_EQ(openData->m_modHead, nullptr);
    EXPECT_NE(stuckData->m_modHead, nullptr);

    stuckData->m_ready = 1;
    GrTextureUpdateFrame();
    EXPECT_EQ(stuckData->m_modHead, nullptr);
    EXPECT_EQ(GrTextureGetModUnitsUsed(), 2u);
}

TEST_F(GrTexModTest, LiftedBudgetNeverQueues) {
    GrTextureSetModBudget(0);
    HGrTexture          handle = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 26);
    CIGrTexture2dData * data   = Data(handle);
    for (u32 i = 0; i < 3 * GR_TEXTURE_MOD_BUDGET; ++i)
        GrTextureAdjust(handle, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(data->m_modHead, nullptr);
    EXPECT_EQ(GrTextureGetModUnitsUsed(), 3u * GR_TEXTURE_MOD_BUDGET);
}

TEST_F(GrTexModTest, BltWaitsForWorkQueuedEarlierOnItsTarget) {
    HGrTexture spend = Make(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 27);
    while (GrTextureGetModUnitsUsed() < GR_TEXTURE_MOD_BUDGET)
        GrTextureAdjust(spend, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);

    HGrTexture          a      = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 28);
    HGrTexture          b      = Make(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 29);
    CIGrTexture2dData * dataA  = Data(a);
    CIGrTexture2dData * dataB  = Data(b);
    TexModLevels        pixels = Levels(a);
    TexModLevels        firstB = Levels(b);
    GrTextureAdjust(b, 0.25f, 1.0f, 0.0f, 1.0f, 1.0f);
    GrTextureCopy(b, Coord2u{0, 0}, a, 0);

    // From A's side the blit heads the list, but B's adjust comes first.
    ProcessModifications(dataA, true);
    EXPECT_NE(dataA->m_modHead, nullptr);
    EXPECT_EQ(Levels(b), firstB);

    ProcessModifications(dataB, true);
    EXPECT_EQ(dataA->m_modHead, nullptr);
    EXPECT_EQ(dataB->m_modHead, nullptr);
    EXPECT_EQ(Levels(b), pixels) << "the whole copy came last and covers the adjust";
}

TEST_F(GrTexModTest, BltMarksOnlyTheRectangleItWrote) {
    struct Case {
        Coord2u pos;
        Rect2u  rect;
        u32     srcLevel;
        Rect2u  dirty;
    };
    const Case cases[] = {
        {{4, 8}, {0, 4, 8, 12}, 0, {4, 8, 12, 16}},
        {{12, 0}, {0, 0, 16, 16}, 0, {12, 0, 16, 16}},      // clipped by the target's right edge
        {{0, 0}, {0, 0, 4, 4}, 1, {0, 0, 16, 16}},          // a lower source level dirties everything
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " level " << c.srcLevel);
        HGrTexture          dest   = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 30);
        HGrTexture          source = Make(GR_FORMAT_ARGB8888, Coord2u{16, 16}, 31);
        CIGrTexture2dData * data   = Data(dest);
        // As after a back-end fetched the texture: later changes go out as rectangles.
        data->m_changeSent = 0;
        GrTextureBlt(dest, c.pos, source, c.rect, c.srcLevel, 0);
        EXPECT_EQ(data->m_dirtyRect.x0, c.dirty.x0);
        EXPECT_EQ(data->m_dirtyRect.y0, c.dirty.y0);
        EXPECT_EQ(data->m_dirtyRect.x1, c.dirty.x1);
        EXPECT_EQ(data->m_dirtyRect.y1, c.dirty.y1);
        GrTextureFlushDirty();
    }
}

} // namespace GrTexModTestNs
