// GrTex2dTest: 2-D textures: making them, file textures shared by name and loaded over frames, refused files, and the back-end blits.
#include "Engine/Gr/GrTex2d.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "GrTestBackend.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

namespace GrTex2dTestNs {

// A DXT1 block of one opaque 5:6:5 colour (both end colours equal, every index 0).
static void Tex2dFillDxt1 (void ** bits, u32 format, Coord2u dims, u32 levels, u16 color) {
    for (u32 level = 0; level < levels; ++level) {
        u32 bytes = ImgCalcFormatLevelSize(format, dims, level);
        u8 * p    = (u8 *)bits[level];
        for (u32 i = 0; i + 8 <= bytes; i += 8) {
            p[i + 0] = (u8)color;
            p[i + 1] = (u8)(color >> 8);
            p[i + 2] = (u8)color;
            p[i + 3] = (u8)(color >> 8);
            p[i + 4] = p[i + 5] = p[i + 6] = p[i + 7] = 0;
        }
    }
}

class GrTex2dTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        m_folder      = TestScratchFolder(L"GrTex2dTest");
        EnterInteractive();
        m_liveAtStart = GrTextureGetLiveCount();
    }
    void TearDown () override {
        for (HGrTexture handle : m_handles)
            HandleClose(handle);
        EXPECT_EQ(GrTextureGetLiveCount(), m_liveAtStart) << "texture data outlived every handle";
        LeaveInteractive();
        if (m_archive) {
            FileArchiveSetDefault(nullptr);
            HandleClose(m_archive);
        }
        TestRemoveTree(m_folder);
    }

    HGrTexture Keep (HGrTexture handle) {
        m_handles.push_back(handle);
        return handle;
    }
    static CIGrTexture2dData * Data (HGrTexture handle) {
        return IGrTexture2dGetData(IGrTextureFromHandle(handle));
    }
    std::wstring Path (const wchar_t * name) const { return m_folder + L"\\" + name; }

    // A texture file of one colour, written by the image files face.
    std::wstring WriteImage (const wchar_t * name, u32 format, Coord2u dims, u32 levels, u16 color) {
        void ** bits = ImgMemAllocFormat(format, dims, ImgCalcLevelCount(dims), nullptr);
        Tex2dFillDxt1(bits, format, dims, levels, color);
        std::wstring path = Path(name);
        EXPECT_TRUE(GrImageWriteFile(path.c_str(), bits, nullptr, format, dims, levels));
        MemFree(bits);
        return path;
    }

    // A data archive as the default one; set outside the property context as the file layer wants.
    void OpenArchive () {
        PropContextSet(m_prevContext);
        unsigned error = 99;
        m_archive      = FileArchiveOpen(Path(L"data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr);
        FileArchiveSetDefault(m_archive);
        PropContextSet(m_context);
    }
    void Store (FileId id, const std::string & bytes) {
        HFile file = FileOpenArchive(m_archive, id, 0, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
    }

    // Loader frames until done() holds, at most `limit`; file reads complete
    // on the file layer's workers, so each frame gives them a moment.
    template <class Done>
    static void RunFrames (int limit, Done && done) {
        for (int frame = 0; frame < limit && !done(); ++frame) {
            Sleep(2);
            GrTextureUpdateFrame();
        }
    }

    static int Errors (CTestLogCapture & log, const wchar_t * text) {
        int count = 0;
        for (const TestLogLine & line : log.Lines())
            count += line.first == LOG_ERROR && line.second.find(text) != std::wstring::npos;
        return count;
    }

    std::wstring            m_folder;
    HArchive                m_archive     = nullptr;
    u32                     m_liveAtStart = 0;
    std::vector<HGrTexture> m_handles;
};

//============================================================================
// Dims
//============================================================================
TEST_F(GrTex2dTest, DimsCheckAcceptsPowersOfTwoFromFour) {
    struct Case {
        Coord2u         dims;
        const wchar_t * error;
    };
    const Case cases[] = {
        {{4, 4}, nullptr},
        {{4, 1024}, nullptr},
        {{16384, 16384}, nullptr},
        {{2, 8}, L"Texture '%s' dimensions too small"},
        {{8, 2}, L"Texture '%s' dimensions too small"},
        {{0, 0}, L"Texture '%s' dimensions too small"},
        {{64, 48}, L"Texture '%s' dimensions not a power of two"},
        {{48, 64}, L"Texture '%s' dimensions not a power of two"},
        {{3, 64}, L"Texture '%s' dimensions too small"},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.dims.x << " x " << c.dims.y);
        const wchar_t * error = CIGrTexture2dData::CheckDimsError(c.dims);
        if (!c.error)
            EXPECT_EQ(error, nullptr);
        else
            EXPECT_EQ(std::wstring(error ? error : L"(none)"), std::wstring(c.error));
    }
}

//============================================================================
// Making textures from bits
//============================================================================
TEST_F(GrTex2dTest, OneLevelOf256MakesNineLevelsWithTheLowerGenerated) {
    Coord2u dims  = {256, 256};
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    for (u32 i = 0; i < 256 * 256; ++i)
        ((u32 *)block[0])[i] = 0xFF336699;
    HGrTexture handle = Keep(GrTextureCreate(block, GR_FORMAT_ARGB8888, dims, 1, 0));
    MemFree(block);

    CIGrTexture2dData * data = Data(handle);
    EXPECT_EQ(data->m_levels, 9u);
    EXPECT_NE(data->m_bits, block);
    void *  bits;
    u32     format;
    Coord2u levelDims;
    data->GetLevel(8, &bits, &format, &levelDims);
    EXPECT_EQ(format, (u32)GR_FORMAT_ARGB8888);
    EXPECT_EQ(levelDims.x, 1u);
    EXPECT_EQ(levelDims.y, 1u);
    EXPECT_EQ(*(u32 *)bits, 0xFF336699u);
    EXPECT_TRUE(data->IsReady());
}

TEST_F(GrTex2dTest, HandedOverBlockInLibraryLayoutIsTakenWithoutCopy) {
    Coord2u dims  = {32, 32};
    void ** block = ImgMemAllocFormat(GR_FORMAT_RGB565, dims, ImgCalcLevelCount(dims), nullptr);
    MemSet(block[0], 0x5A, 32 * 32 * 2);
    HGrTexture handle =
        Keep(GrTextureCreate(block, GR_FORMAT_RGB565, dims, 1, GR_TEXTURE_TRANSFER_OWNERSHIP));
    CIGrTexture2dData * data = Data(handle);
    EXPECT_EQ(data->m_bits, block);
    EXPECT_EQ(data->m_levels, 6u);
    EXPECT_FALSE(data->m_flags & GR_TEXTURE_TRANSFER_OWNERSHIP);
}

TEST_F(GrTex2dTest, FlagsAreNormalisedWhenTheDataIsBuilt) {
    struct Case {
        u32 given;
        u32 expected;
    };
    const Case cases[] = {
        {0, 0},
        {GR_TEXTURE_TRANSFER_OWNERSHIP, 0},
        {GR_TEXTURE_NO_MIP_LEVELS, GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL},
        {GR_TEXTURE_CURSOR, GR_TEXTURE_CURSOR | GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL},
        {DDI_TEXTURE_RENDER_TARGET, DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL},
        {GR_TEXTURE_ENABLE_MODIFICATION, GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_BLIT_SOURCE},
        {0x80000000u, 0x80000000u},
    };
    for (const Case & c : cases) {
        CIGrTexture2dData * data = new CIGrTexture2dData(c.given);
        EXPECT_EQ(data->m_flags, c.expected) << "given " << std::hex << c.given;
        data->AddRef();
        data->Release();
    }
}

TEST_F(GrTex2dTest, CursorOfWrongSizeIsReportedAndNeverReady) {
    CTestLogCapture log;
    Coord2u dims  = {16, 16};
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    HGrTexture handle = Keep(GrTextureCreate(block, GR_FORMAT_ARGB8888, dims, 1, GR_TEXTURE_CURSOR));
    MemFree(block);
    EXPECT_EQ(Errors(log, L"Cursor dimensions must be 32x32"), 1);
    EXPECT_FALSE(Data(handle)->IsReady());
    EXPECT_EQ(Data(handle)->GetFormat(), (u32)GR_FORMAT_DXT1);
}

TEST_F(GrTex2dTest, BadArgumentsAreFatal) {
    Coord2u dims  = {8, 8};
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    EXPECT_ASSERTION(GrTextureCreate(block, GR_FORMAT_ARGB8888, Coord2u{2, 8}, 1, 0),
                     "!CIGrTexture2dData::CheckDimsError(dims)");
    EXPECT_ASSERTION(GrTextureCreate(block, GR_FORMAT_ARGB8888, Coord2u{64, 48}, 1, 0),
                     "!CIGrTexture2dData::CheckDimsError(dims)");
    EXPECT_ASSERTION(GrTextureCreate(block, GR_FORMAT_P8, dims, 1, 0),
                     "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    EXPECT_ASSERTION(GrTextureCreate(block, GR_FORMATS, dims, 1, 0), "format < GR_FORMATS");
    EXPECT_ASSERTION(GrTextureCreate(block, GR_FORMAT_ARGB8888, dims, 0, 0), "levels");
    EXPECT_ASSERTION(GrTextureCreate(nullptr, GR_FORMAT_ARGB8888, dims, 1, 0), "bits");
    EXPECT_ASSERTION(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, dims, 3, 0),
                     "!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS)");
    EXPECT_ASSERTION(GrTextureCreateFromFile(L"x.qtex", GR_TEXTURE_TRANSFER_OWNERSHIP),
                     "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
    MemFree(block);
}

TEST_F(GrTex2dTest, EmptyTexturesAndRenderTargetsHaveTheirLevelsAndFormats) {
    struct Case {
        HGrTexture handle;
        u32        format;
        u32        levels;
        u32        flags;
    };
    Coord2u    dims = {64, 32};
    const Case cases[] = {
        {Keep(GrTextureCreateEmpty(GR_FORMAT_RGB565, dims, 3, GR_TEXTURE_FORCE_MIP_LEVELS)), GR_FORMAT_RGB565, 3,
         GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_FORCE_MIP_LEVELS},
        {Keep(GrTextureCreateEmpty(GR_FORMAT_RGB565, dims, 0, 0)), GR_FORMAT_RGB565, 7,
         GR_TEXTURE_ENABLE_MODIFICATION},
        {Keep(GrTextureCreateEmpty(GR_FORMAT_A8, dims, 0, GR_TEXTURE_NO_MIP_LEVELS)), GR_FORMAT_A8, 1,
         GR_TEXTURE_NO_MIP_LEVELS},
        {Keep(GrTextureCreateRenderTarget(dims, 0)), GR_FORMAT_XRGB8888, 1, DDI_TEXTURE_RENDER_TARGET},
        {Keep(GrTextureCreateRenderTarget(dims, 7)), GR_FORMAT_ARGB8888, 1, DDI_TEXTURE_RENDER_TARGET},
        {Keep(GrTextureCreateRenderTargetEx(dims, GR_FORMAT_R32F, 1)), GR_FORMAT_R32F, 1,
         DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_AUTO_MIP_LEVELS},
    };
    for (const Case & c : cases) {
        CIGrTexture2dData * data = Data(c.handle);
        EXPECT_EQ(data->m_format, c.format);
        EXPECT_EQ(data->m_levels, c.levels);
        EXPECT_EQ(data->m_flags & c.flags, c.flags);
        EXPECT_EQ(data->m_bits, nullptr);
        EXPECT_TRUE(data->IsReady());
    }
    // A render target reports its own dims and format; an empty texture the placeholder's.
    Coord2u levelDims;
    u32     levels, flags;
    Data(cases[3].handle)->GetLevels(&levelDims, &levels, &flags);
    EXPECT_EQ(levelDims.x, 64u);
    EXPECT_EQ(levelDims.y, 32u);
    EXPECT_EQ(Data(cases[3].handle)->GetFormat(), (u32)GR_FORMAT_XRGB8888);
    EXPECT_EQ(Data(cases[1].handle)->GetFormat(), (u32)GR_FORMAT_DXT1);

    GrTextureResizeRenderTarget(cases[3].handle, Coord2u{128, 128}, GR_FORMAT_ARGB8888);
    EXPECT_EQ(Data(cases[3].handle)->m_dims.x, 128u);
    EXPECT_EQ(Data(cases[3].handle)->m_format, (u32)GR_FORMAT_ARGB8888);
    EXPECT_ASSERTION(GrTextureResizeRenderTarget(cases[1].handle, Coord2u{8, 8}, GR_FORMAT_ARGB8888),
                     "data->GetFlags() & DDI_TEXTURE_RENDER_TARGET");
}

TEST_F(GrTex2dTest, ModBudgetIsSixtyOrUnlimited) {
    GrTextureSetModBudget(0);
    EXPECT_EQ(GrTextureGetModBudget(), 0xFFFFFFFFu);
    GrTextureSetModBudget(1);
    EXPECT_EQ(GrTextureGetModBudget(), 60u);
}

//============================================================================
// Change notices
//============================================================================
TEST_F(GrTex2dTest, DirtyRectanglesMergeUntilTheFlush) {
    HGrTexture          handle = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{256, 256}, 0, 0));
    CIGrTexture2dData * data   = Data(handle);

    // A whole-texture notice is outstanding until a back-end fetches the texture.
    EXPECT_EQ(data->m_changeSent, 1);
    data->AddDirtyRect(Rect2u{0, 0, 4, 4});
    EXPECT_FALSE(data->m_dirty.m_link.IsLinked());

    Coord2u dims;
    u32     levels, flags;
    data->GetLevels(&dims, &levels, &flags);
    EXPECT_EQ(data->m_changeSent, 0);

    struct Step {
        Rect2u add;
        Rect2u merged;
    };
    const Step steps[] = {
        {{16, 32, 48, 40}, {16, 32, 48, 40}},
        {{20, 8, 24, 36}, {16, 8, 48, 40}},
        {{100, 100, 101, 200}, {16, 8, 101, 200}},
        {{0, 0, 1, 1}, {0, 0, 101, 200}},
    };
    for (const Step & step : steps) {
        data->AddDirtyRect(step.add);
        EXPECT_TRUE(data->m_dirty.m_link.IsLinked());
        EXPECT_EQ(data->m_dirtyRect.x0, step.merged.x0);
        EXPECT_EQ(data->m_dirtyRect.y0, step.merged.y0);
        EXPECT_EQ(data->m_dirtyRect.x1, step.merged.x1);
        EXPECT_EQ(data->m_dirtyRect.y1, step.merged.y1);
    }
    GrTextureFlushDirty();
    EXPECT_FALSE(data->m_dirty.m_link.IsLinked());

    // After the flush a new rectangle starts afresh; a whole change takes it off the list.
    data->AddDirtyRect(Rect2u{8, 8, 12, 12});
    EXPECT_EQ(data->m_dirtyRect.x0, 8u);
    EXPECT_EQ(data->m_dirtyRect.x1, 12u);
    data->MarkChanged();
    EXPECT_FALSE(data->m_dirty.m_link.IsLinked());
}

//============================================================================
// Back-end blits
//============================================================================
TEST_F(GrTex2dTest, BltOfTextureWithoutPixelsGivesTheTransparentPlaceholder) {
    HGrTexture handle = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{64, 64}, 0, 0));
    u32        dest[16];
    for (u32 & texel : dest)
        texel = 0xCDCDCDCD;
    DdiTextureBltArgs args = {IGrTextureGetId(IGrTextureFromHandle(handle)), GR_FORMAT_ARGB8888, dest, 16, 0};
    DdiTextureBlt(&args);
    // Index 3 of a three-colour block: alpha 0 over the end colours' midpoint, here white.
    for (u32 texel : dest)
        EXPECT_EQ(texel, 0x00FFFFFFu);
}

TEST_F(GrTex2dTest, BltConvertsOneLevelIntoTheDestinationFormat) {
    Coord2u dims  = {16, 16};
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    for (u32 i = 0; i < 256; ++i)
        ((u32 *)block[0])[i] = 0xFFFF0000;
    HGrTexture handle = Keep(GrTextureCreate(block, GR_FORMAT_ARGB8888, dims, 1, 0));
    MemFree(block);

    // Level 2 is 4 x 4; the pitch leaves two spare texels per row untouched.
    u16 dest[4 * 6];
    for (u16 & texel : dest)
        texel = 0x1234;
    DdiTextureBltArgs args = {IGrTextureGetId(IGrTextureFromHandle(handle)), GR_FORMAT_RGB565, dest, 12, 2};
    DdiTextureBlt(&args);
    for (u32 y = 0; y < 4; ++y) {
        for (u32 x = 0; x < 6; ++x)
            EXPECT_EQ(dest[y * 6 + x], x < 4 ? 0xF800 : 0x1234) << x << ", " << y;
    }
}

TEST_F(GrTex2dTest, LoadCopiesTheSourceRectangleToTheDestinationPosition) {
    Coord2u dims  = {8, 8};
    void ** block = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    for (u32 i = 0; i < 64; ++i)
        ((u32 *)block[0])[i] = 0xFF000000 | i;
    HGrTexture handle = Keep(GrTextureCreate(block, GR_FORMAT_ARGB8888, dims, 1, GR_TEXTURE_NO_MIP_LEVELS));
    MemFree(block);
    u32 id = IGrTextureGetId(IGrTextureFromHandle(handle));

    u32    dest[64] = {};
    void * destTable[1] = {dest};
    u32    pitches[1]   = {32};
    Rect2u source       = {2, 2, 6, 6};
    GrDdiTextureLoad(id, destTable, GR_FORMAT_ARGB8888, Coord2u{4, 0}, dims, pitches, &source, 1);
    for (u32 y = 0; y < 8; ++y) {
        for (u32 x = 0; x < 8; ++x) {
            u32 expected = (x >= 4 && y < 4) ? 0xFF000000 | ((y + 2) * 8 + (x - 4 + 2)) : 0;
            EXPECT_EQ(dest[y * 8 + x], expected) << x << ", " << y;
        }
    }

    // An id that is gone is no error: the back-end may still hold a rectangle for it.
    m_handles.clear();
    HandleClose(handle);
    GrDdiTextureLoad(id, destTable, GR_FORMAT_ARGB8888, Coord2u{0, 0}, dims, pitches, &source, 1);
}

//============================================================================
// File textures
//============================================================================
TEST_F(GrTex2dTest, FileNamesAreSharedIgnoringCaseButNotAcrossNoMipLevels) {
    std::wstring path = WriteImage(L"Stone.qtex", GR_FORMAT_DXT1, Coord2u{16, 16}, 5, 0xF800);
    std::wstring upper = path;
    for (wchar_t & c : upper)
        c = (wchar_t)towupper(c);

    HGrTexture first  = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    HGrTexture second = Keep(GrTextureCreateFromFile(upper.c_str(), 0));
    HGrTexture noMips = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_NO_MIP_LEVELS));
    EXPECT_EQ(Data(first), Data(second));
    EXPECT_EQ(IGrTextureFromHandle(first), IGrTextureFromHandle(second)) << "read-only users share one reference";
    EXPECT_NE(Data(first), Data(noMips));

    // A modifying user gets a reference of its own over the same data.
    HGrTexture writer = Keep(GrTextureCreateFromFile(upper.c_str(), GR_TEXTURE_ENABLE_MODIFICATION));
    EXPECT_EQ(Data(writer), Data(first));
    EXPECT_NE(IGrTextureFromHandle(writer), IGrTextureFromHandle(first));
    EXPECT_TRUE(Data(first)->m_flags & GR_TEXTURE_ENABLE_MODIFICATION);

    IGrTextureUpdate(IGrTextureFromHandle(first));
    IGrTextureUpdate(IGrTextureFromHandle(noMips));
    EXPECT_EQ(Data(first)->m_format, (u32)GR_FORMAT_DXT1);
    EXPECT_EQ(Data(first)->m_levels, 5u);
    EXPECT_EQ(Data(noMips)->m_levels, 1u);
}

// A file of bytes no reader takes: the entry stays, with the placeholder.
static std::wstring Tex2dWriteJunk (const std::wstring & path) {
    FILE * out = _wfopen(path.c_str(), L"wb");
    if (out) {
        fputs("not an image at all", out);
        fclose(out);
    }
    return path;
}

TEST_F(GrTex2dTest, LaterRequestsAddTheirFlagsAndKeepTheBlitSourceInMemory) {
    std::wstring path  = Tex2dWriteJunk(Path(L"flags.qtex"));
    HGrTexture   first = Keep(GrTextureCreateFromFile(path.c_str(), DDI_TEXTURE_TRANSFER_DEVICE | 0x1000000));
    IGrTextureUpdate(IGrTextureFromHandle(first));
    EXPECT_TRUE(Data(first)->m_flags & DDI_TEXTURE_TRANSFER_DEVICE);
    HGrTexture second = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_BLIT_SOURCE));
    ASSERT_EQ(Data(second), Data(first));
    EXPECT_EQ(Data(first)->m_flags, (u32)(GR_TEXTURE_BLIT_SOURCE | 0x1000000));
}

TEST_F(GrTex2dTest, MadeWritableFileTextureLeavesTheNameSharing) {
    std::wstring path   = Tex2dWriteJunk(Path(L"paint.qtex"));
    HGrTexture   writer = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION));
    IGrTextureUpdate(IGrTextureFromHandle(writer));
    CIGrTexture2dData * data = Data(writer);
    ASSERT_NE(data->m_file, nullptr);

    u32 generation = IGrTextureGetGeneration();
    IGrTextureMakeWritable(IGrTextureFromHandle(writer));
    EXPECT_EQ(Data(writer), data) << "the only owner changes its data in place";
    EXPECT_EQ(IGrTextureGetGeneration(), generation);
    EXPECT_EQ(data->m_file, nullptr);

    HGrTexture reader = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    EXPECT_NE(Data(reader), data);
}

TEST_F(GrTex2dTest, MissingDiskFileIsReportedAndShowsAnUnsharedPlaceholder) {
    CTestLogCapture log;
    std::wstring    path  = Path(L"missing.qtex");
    HGrTexture      first = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    EXPECT_EQ(Errors(log, (L"Texture '" + path + L"' file not found").c_str()), 1);
    CIGrTexture2dData * data = Data(first);
    EXPECT_EQ(data->m_file, nullptr);
    EXPECT_EQ(data->m_valid, 0u);
    EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_DXT1);
    EXPECT_EQ(data->m_levels, 3u);

    HGrTexture second = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    EXPECT_NE(Data(second), data);
}

TEST_F(GrTex2dTest, UndecodableAndBadlySizedFilesShowThePlaceholder) {
    struct Case {
        const wchar_t * name;
        u32             width, height;  // 0: not an image
        i32             storedWidth;    // >= 0: the width field of the file rewritten to this
        const wchar_t * error;
    };
    const Case cases[] = {
        {L"garbage.qtex", 0, 0, -1, L"format unrecognized"},
        {L"narrow.qtex", 2, 8, -1, L"dimensions too small"},
        {L"uneven.qtex", 64, 48, -1, L"dimensions not a power of two"},
        // Sides no loader accepts: refused before any image is made for them.
        {L"zero.qtex", 16, 16, 0, L"format unrecognized"},
        {L"huge.qtex", 16, 16, 0x8000, L"format unrecognized"},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " stored " << c.storedWidth);
        CTestLogCapture log;
        std::wstring    path;
        if (c.width) {
            path = WriteImage(c.name, GR_FORMAT_DXT1, Coord2u{c.width, c.height}, 1, 0x07E0);
        }
        else {
            path = Tex2dWriteJunk(Path(c.name));
        }
        if (c.storedWidth >= 0) {
            // The width is the little-endian u16 after the magic and the format code.
            std::string bytes = TestReadFile(path);
            ASSERT_GT(bytes.size(), 12u);
            bytes[8]   = (char)(c.storedWidth & 0xFF);
            bytes[9]   = (char)(c.storedWidth >> 8);
            FILE * out = _wfopen(path.c_str(), L"wb");
            ASSERT_NE(out, nullptr);
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        HGrTexture handle = Keep(GrTextureCreateFromFile(path.c_str(), 0));
        IGrTextureUpdate(IGrTextureFromHandle(handle));
        EXPECT_EQ(Errors(log, c.error), 1);
        CIGrTexture2dData * data = Data(handle);
        EXPECT_EQ(data->m_valid, 0u);
        EXPECT_TRUE(data->IsReady());
        EXPECT_EQ(data->m_format, (u32)GR_FORMAT_DXT1);
        EXPECT_EQ(data->m_dims.x, 4u);
        EXPECT_EQ(data->m_levels, 3u);
    }
}

// A file texture is always made; whoever must not show its placeholder asks whether the picture came.
TEST_F(GrTex2dTest, PictureStateTellsAFailedFileFromOneOnItsWay) {
    CTestLogCapture log;
    struct Case {
        std::wstring path;
        u32          flags;
        u32          state;
    };
    const Case cases[] = {
        {WriteImage(L"state_good.qtex", GR_FORMAT_DXT1, Coord2u{8, 8}, 1, 0x07E0), 0, GR_TEXTURE_PICTURE_READY},
        {WriteImage(L"state_cursor.qtex", GR_FORMAT_DXT1, Coord2u{32, 32}, 1, 0x07E0), GR_TEXTURE_CURSOR,
         GR_TEXTURE_PICTURE_READY},
        // A cursor of another size is refused for good, not left waiting.
        {WriteImage(L"state_small.qtex", GR_FORMAT_DXT1, Coord2u{16, 16}, 1, 0x07E0), GR_TEXTURE_CURSOR,
         GR_TEXTURE_PICTURE_FAILED},
        {Tex2dWriteJunk(Path(L"state_junk.qtex")), 0, GR_TEXTURE_PICTURE_FAILED},
        {Path(L"state_missing.qtex"), 0, GR_TEXTURE_PICTURE_FAILED},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.path.begin(), c.path.end()));
        HGrTexture handle = Keep(GrTextureCreateFromFile(c.path.c_str(), c.flags));
        EXPECT_EQ(GrTextureGetPictureState(handle, true), c.state);
        EXPECT_EQ(GrTextureGetPictureState(handle, false), c.state);
    }
}

TEST_F(GrTex2dTest, FileWithoutMipFilterKeepsItsOwnLevels) {
    CTestLogCapture log;
    std::wstring    path   = WriteImage(L"normals.qtex", GR_FORMAT_DXTN, Coord2u{16, 16}, 1, 0x1234);
    HGrTexture      handle = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    IGrTextureUpdate(IGrTextureFromHandle(handle));
    CIGrTexture2dData * data = Data(handle);
    EXPECT_EQ(data->m_valid, 1u);
    EXPECT_EQ(data->m_format, (u32)GR_FORMAT_DXTN);
    EXPECT_EQ(data->m_levels, 1u);
    EXPECT_EQ(Errors(log, L"without a mip filter"), 1);
}

TEST_F(GrTex2dTest, DiskFileGoneAtReloadKeepsThePlaceholderAndDropsTheEntry) {
    std::wstring path   = WriteImage(L"gone.qtex", GR_FORMAT_DXT1, Coord2u{8, 8}, 4, 0x001F);
    HGrTexture   handle = Keep(GrTextureCreateFromFile(path.c_str(), DDI_TEXTURE_TRANSFER_DEVICE));
    IGrTextureUpdate(IGrTextureFromHandle(handle));
    CIGrTexture2dData * data = Data(handle);
    ASSERT_NE(data->m_bits, nullptr);
    ASSERT_NE(data->m_file, nullptr);
    EXPECT_EQ(data->m_levels, 4u);

    // The device took the pixels; asking for them again reads the file again.
    GrDdiTextureReleaseBits(data->m_id);
    EXPECT_EQ(data->m_bits, nullptr);
    EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_DXT1);
    EXPECT_FALSE(data->IsReady());
    RunFrames(5 * GR_TEXTURE_POLL_FRAMES, [data] { return data->IsReady(); });
    ASSERT_TRUE(data->IsReady());
    ASSERT_NE(data->m_bits, nullptr);
    EXPECT_EQ(data->m_levels, 4u);
    EXPECT_EQ(data->m_dims.x, 8u);

    // Once more, and now the file has gone away.
    GrDdiTextureReleaseBits(data->m_id);
    ASSERT_TRUE(DeleteFileW(path.c_str()));

    CTestLogCapture log;
    EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_DXT1);
    EXPECT_FALSE(data->IsReady());
    RunFrames(5 * GR_TEXTURE_POLL_FRAMES, [data] { return !data->m_file; });
    EXPECT_EQ(data->m_file, nullptr);
    EXPECT_EQ(Errors(log, L"file not found"), 1);
    EXPECT_EQ(data->m_valid, 0u);
    EXPECT_TRUE(data->IsReady());
    ASSERT_NE(data->m_bits, nullptr);
    EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_DXT1);
    EXPECT_EQ(data->m_dims.x, 4u);
}

TEST_F(GrTex2dTest, ArchiveFileNotYetStoredStaysPendingSilentlyThenLoads) {
    OpenArchive();
    std::wstring image = WriteImage(L"later.qtex", GR_FORMAT_DXT1, Coord2u{32, 16}, 1, 0xFFE0);
    std::string  bytes = TestReadFile(image);
    ASSERT_FALSE(bytes.empty());

    wchar_t name[3];
    MakeArchiveFilePath(0x1234, name);
    CTestLogCapture log;
    HGrTexture      handle = Keep(GrTextureCreateFromFile(name, 0));
    CIGrTexture2dData * data = Data(handle);
    ASSERT_NE(data->m_file, nullptr);

    // Polled every ten frames of the loader, the first time ten frames after creation.
    u32 created = GrTextureGetLoadFrame();
    EXPECT_EQ(data->m_file->m_lastTry, created);
    for (u32 frame = 1; frame <= 25; ++frame) {
        GrTextureUpdateFrame();
        u32 expected = created + (frame / 10) * 10;
        EXPECT_EQ(data->m_file->m_lastTry, expected) << "frame " << frame;
    }
    EXPECT_TRUE(data->m_file->IsPending());
    EXPECT_FALSE(data->IsReady());
    for (const TestLogLine & line : log.Lines())
        EXPECT_NE(line.first, LOG_ERROR) << std::string(line.second.begin(), line.second.end());

    Store(0x1234, bytes);
    RunFrames(5 * GR_TEXTURE_POLL_FRAMES, [data] { return !data->m_file->IsPending(); });
    EXPECT_FALSE(data->m_file->IsPending());
    EXPECT_TRUE(data->IsReady());
    EXPECT_EQ(data->m_format, (u32)GR_FORMAT_DXT1);
    EXPECT_EQ(data->m_dims.x, 32u);
    EXPECT_EQ(data->m_dims.y, 16u);
    EXPECT_EQ(data->m_levels, 6u);
}

TEST_F(GrTex2dTest, LargeFileEndsTheFramesLoadingPass) {
    OpenArchive();
    // Two files above the budget: whichever is read first, the other waits for a later frame.
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 2654435761u >> 13);
    const FileId ids[2] = {0x2001, 0x2002};
    HGrTexture   handles[2];
    for (int i = 0; i < 2; ++i) {
        wchar_t name[3];
        MakeArchiveFilePath(ids[i], name);
        handles[i] = Keep(GrTextureCreateFromFile(name, 0));
        ASSERT_NE(Data(handles[i])->m_file, nullptr);
    }
    for (FileId id : ids)
        Store(id, big);

    int readFrame[2] = {-1, -1};
    for (int frame = 0; frame < 6 * GR_TEXTURE_POLL_FRAMES; ++frame) {
        Sleep(2);
        GrTextureUpdateFrame();
        for (int i = 0; i < 2; ++i) {
            if (readFrame[i] < 0 && !Data(handles[i])->m_file->IsPending())
                readFrame[i] = frame;
        }
    }
    ASSERT_GE(readFrame[0], 0);
    ASSERT_GE(readFrame[1], 0);
    EXPECT_NE(readFrame[0], readFrame[1]);
}

//============================================================================
// Through a device: what reaches the back-end, and what it pulls back.
//============================================================================
class GrTex2dDeviceTest : public GrTex2dTest {
protected:
    void SetUp () override {
        GrTex2dTest::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDeviceValidate(m_device));
        m_index = GrDeviceLookup(m_device)->m_id;
        ASSERT_NE(m_backend.upcalls, nullptr);
    }
    void TearDown () override {
        m_backend.script = nullptr;
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTex2dTest::TearDown();
    }

    // The back-end builds its copy of the texture, as on first use.
    CIGrTexture2dData * Build (HGrTexture handle) {
        CIGrTexture2dData * data = Data(handle);
        typedef void (*GetLevels)(u32, u32 *, u32 *, u32 *);
        u32 dims[2], levels, flags;
        ((GetLevels)m_backend.upcalls->entry[GR_UPCALL_TEXTURE_GET_LEVELS])(data->m_id, dims, &levels, &flags);
        typedef void (*SetBit)(u32, u32, u32);
        ((SetBit)m_backend.upcalls->entry[GR_UPCALL_ID_SET_DEVICE_BIT])(m_index, DDI_ID_TEXTURE, data->m_id);
        return data;
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
    u32                    m_index  = 0;
};

TEST_F(GrTex2dDeviceTest, DirtyRectanglesMergeIntoOneUpdatePerFlush) {
    HGrTexture          handle = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{128, 128}, 0, 0));
    CIGrTexture2dData * data   = Build(handle);
    m_backend.Clear();

    data->AddDirtyRect(Rect2u{10, 20, 30, 40});
    data->AddDirtyRect(Rect2u{50, 5, 60, 25});
    data->AddDirtyRect(Rect2u{12, 22, 14, 24});
    ASSERT_TRUE(GrDeviceFlush(m_device));
    ASSERT_EQ(m_backend.CountOf(DDI_CMD_UPDATE_TEXTURE), 1u);
    const DdiCommand * update = m_backend.Last(DDI_CMD_UPDATE_TEXTURE);
    EXPECT_EQ(GrTestBackend::Word(update, offsetof(DdiCmdUpdateTexture, textureId)), data->m_id);
    EXPECT_EQ(GrTestBackend::Word(update, offsetof(DdiCmdUpdateTexture, left)), 10u);
    EXPECT_EQ(GrTestBackend::Word(update, offsetof(DdiCmdUpdateTexture, top)), 5u);
    EXPECT_EQ(GrTestBackend::Word(update, offsetof(DdiCmdUpdateTexture, right)), 60u);
    EXPECT_EQ(GrTestBackend::Word(update, offsetof(DdiCmdUpdateTexture, bottom)), 40u);

    // Nothing changed since: the next flush carries no update.
    m_backend.Clear();
    ASSERT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ(m_backend.CountOf(DDI_CMD_UPDATE_TEXTURE), 0u);
}

TEST_F(GrTex2dDeviceTest, WholeChangeIsSentOnceUntilTheBackEndFetchesAgain) {
    HGrTexture          handle = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{64, 64}, 0, 0));
    CIGrTexture2dData * data   = Build(handle);
    m_backend.Clear();

    auto destroys = [this, data] {
        size_t count = 0;
        for (const DdiCommand * command : m_backend.AllRecords())
            count += command->type == DDI_CMD_DESTROY_OBJECT
                     && GrTestBackend::Word(command, offsetof(DdiCmdDestroyObject, kind)) == DDI_ID_TEXTURE
                     && GrTestBackend::Word(command, offsetof(DdiCmdDestroyObject, id)) == data->m_id;
        return count;
    };
    data->MarkChanged();
    data->AddDirtyRect(Rect2u{0, 0, 8, 8});     // the whole change covers it
    data->MarkChanged();
    ASSERT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ(destroys(), 1u);
    EXPECT_EQ(m_backend.CountOf(DDI_CMD_UPDATE_TEXTURE), 0u);

    // Fetched again: the next whole change is sent again.
    m_backend.Clear();
    Build(handle);
    data->MarkChanged();
    ASSERT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ(destroys(), 1u);
}

TEST_F(GrTex2dDeviceTest, UpcallTableReachesTheTextureServices) {
    HGrTexture handle = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{64, 64}, 0, 0));
    u32        id     = Data(handle)->m_id;
    const GrUpcallTable * table = m_backend.upcalls;

    typedef bool (*GetFormat)(u32, u32, u32 *, u32 *);
    typedef u32 (*GetType)(u32);
    typedef bool (*Exists)(u32);
    typedef void (*Blt)(const DdiTextureBltArgs *);
    u32 format = 99, bits = 99;
    EXPECT_TRUE(((GetFormat)table->entry[GR_UPCALL_TEXTURE_GET_FORMAT])(id, 0, &format, &bits));
    EXPECT_EQ(format, (u32)GR_FORMAT_DXT1);
    EXPECT_EQ(((GetType)table->entry[GR_UPCALL_TEXTURE_GET_VALUE2])(id), (u32)DDI_TEXTURE_2D);
    EXPECT_TRUE(((Exists)table->entry[GR_UPCALL_TEXTURE_IS_LIVE])(id));
    u32               dest[16] = {};
    DdiTextureBltArgs args     = {id, GR_FORMAT_ARGB8888, dest, 16, 0};
    ((Blt)table->entry[GR_UPCALL_TEXTURE_BLT])(&args);
    EXPECT_EQ(dest[15], 0x00FFFFFFu);
}

} // namespace GrTex2dTestNs
