// CompositeApiTest: the data file's load from the archive, a missing or corrupt one, the controlled player's composite and the item picture of a piece without geometry.
#include "CompositeDataWriter.h"
#include "../Net/Cli/GcScratchArchive.h"
#include "../../Engine/Gr/GrTestBackend.h"
#include "../../Engine/Gr/GrTestContext.h"
#include "TestUtil.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Model/ModelFileInt.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CompositeInt.h"
#include "Game/Item/ItemCli.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Cw = CompositeDataWriter;

namespace {

class CompositeApiTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        // The default archive changes outside any property context.
        m_archive = std::make_unique<CScratchArchive>(L"CompositeApi");
        GrTestContext::Fixture::SetUp();
        // The game modules linked here give the context a clock: it starts now.
        TimeContextSet(TIME_EPOCH_2001 + 1000 * TIME_FILETIME_PER_SECOND, 5000);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
    }
    void TearDown () override {
        CompositeReleaseAll();
        CompositeDataFree();
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
        m_archive.reset();
    }

    static int Errors (CTestLogCapture & log, const wchar_t * start) {
        int count = 0;
        for (const TestLogLine & line : log.Lines())
            count += line.first == LOG_ERROR && line.second.find(start) == 0;
        return count;
    }

    // The textures' device is the recording back-end's.
    GrTestBackend::Backend           m_backend;
    std::unique_ptr<CScratchArchive> m_archive;
    HGrDevice                        m_device = nullptr;
};

TEST_F(CompositeApiTest, TheDataFileIsReadFromTheArchive) {
    Cw::File file;
    file.tables = 1;
    file.List(0, 2, 12, { 1 });
    file.Add(0).Add(Cw::Word(12, 2, 0, 0x001), { 0x900 });
    CScratchArchive::Put(COMPOSITE_FILE_ID, file.Bytes());
    CTestLogCapture log;
    ASSERT_TRUE(CompositeLoadData());
    EXPECT_EQ(Errors(log, L"CompositeLoadData"), 0);
    u32 count = 0;
    ASSERT_TRUE(CompositeDataGetChoices(12, 0, 2, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(CompositeGetItemKind(1), 12u);
}

TEST_F(CompositeApiTest, AMissingFileFailsWithAnError) {
    CTestLogCapture log;
    EXPECT_FALSE(CompositeLoadData());
    EXPECT_EQ(Errors(log, L"CompositeLoadData: Failed to open composite data file"), 1);
}

// The next start must fetch the file again rather than fail on the same bytes.
TEST_F(CompositeApiTest, ACorruptFileIsRemovedFromTheArchiveAndLeavesNothingLoaded) {
    // A first good load, then the file turns bad: the old catalogue goes too.
    CScratchArchive::Put(COMPOSITE_FILE_ID, Cw::File().Add(0).Add(Cw::Word(14, 0, 0, 0)).Bytes());
    ASSERT_TRUE(CompositeLoadData());
    ASSERT_EQ(CompositeGetItemKind(1), 14u);

    const std::string corrupt[] = {
        Cw::File().Add(0).Add(Cw::Word(14, 0, 0, 0x003), { 0x10 }).Bytes(),
        Cw::File().Add(0).Add(Cw::Word(21, 0, 0, 0)).Bytes(),
        std::string(),
    };
    for (const std::string & bytes : corrupt) {
        CScratchArchive::Put(COMPOSITE_FILE_ID, bytes);
        CTestLogCapture log;
        EXPECT_FALSE(CompositeLoadData());
        EXPECT_EQ(Errors(log, L"CompositeLoadData: Failed to parse composite data file (corrupt)"), 1);
        EXPECT_EQ(CScratchArchive::Get(COMPOSITE_FILE_ID, 0), "<none>");
        EXPECT_EQ(CompositeGetItemKind(1), (u32)COMPOSITE_KINDS);
    }
}

TEST_F(CompositeApiTest, APictureWithoutGeometryIsWhiteAndLoggedOnce) {
    const struct {
        u32 fileId, flags;
    } cases[] = {
        { 0, 0 },
        { 77, ITEM_FLAG_COMPOSITE },    // no controlled player's composite to wear it
    };
    for (const auto & c : cases) {
        CTestLogCapture log;
        HGrTexture      texture = LoadUiTextureByFlags(c.fileId, c.flags);
        const std::wstring text = L"LoadUiTexture(): Composite " + std::to_wstring(c.fileId) + L" does not have geometry.";
        EXPECT_EQ(Errors(log, text.c_str()), 1) << c.fileId;
        ASSERT_TRUE(texture);
        CIGrTexture2dData * data = (CIGrTexture2dData *)IGrTextureFromHandle(texture)->m_data;
        void *              bits = nullptr;
        u32                 format = 0;
        Coord2u             dims   = {};
        data->GetLevel(0, &bits, &format, &dims);
        EXPECT_EQ(format, (u32)GR_FORMAT_DXT1);
        EXPECT_EQ(dims.x, 4u);
        EXPECT_EQ(dims.y, 4u);
        ASSERT_TRUE(bits);
        unsigned alphaEnc = 0, colorMode = 0;
        ASSERT_TRUE(ImgDxtGetCoding(format, &alphaEnc, &colorMode));
        u32 pixels[16];
        ImgDxtDecodeBlock(pixels, bits, alphaEnc, colorMode);
        for (u32 pixel : pixels)
            EXPECT_EQ(pixel, 0xFFFFFFFFu);
        HandleClose(texture);
    }
}

// A DDS picture of 16 x 16 pixels of one colour (ARGB), DXT1 as the game's pictures are.
static std::string Picture (u32 argb) {
    u8 blocks[16][8];
    for (auto & block : blocks)
        ImgDxtSolidColorBlock(block, argb, false);
    const void * levels[1] = { blocks };
    TArray<u8>   out;
    EXPECT_TRUE(ImgDdsWrite(levels, nullptr, GR_FORMAT_DXT1, { 16, 16 }, 1, &out));
    return std::string((const char *)out.Data(), out.Count());
}

static bool IsTintedPicture (HGrTexture texture) {
    CIGrTexture2dData * data = (CIGrTexture2dData *)IGrTextureFromHandle(texture)->m_data;
    return data->m_format == GR_FORMAT_DXT3 && data->m_dims.x == 64 && data->m_dims.y == 64;
}

// A model file's picture is tinted only when it has a mask and a colour is
// given; one without a picture shows the fall-back picture.
TEST_F(CompositeApiTest, APictureIsTintedUnderItsMaskOnlyWhenAColourIsGiven) {
    const u32         masked = 0x4100, plain = 0x4101, bare = 0x4102;
    const std::string picture = Picture(0xFF806040), mask = Picture(0xFFFFFFFF);
    CScratchArchive::Put(masked, MDL_STREAM_UI_IMAGE, picture.data(), (unsigned)picture.size());
    CScratchArchive::Put(masked, MDL_STREAM_UI_IMAGE2, mask.data(), (unsigned)mask.size());
    CScratchArchive::Put(plain, MDL_STREAM_UI_IMAGE, picture.data(), (unsigned)picture.size());
    const struct {
        u32  fileId, color;
        bool tinted;
        int  missing;
    } cases[] = {
        { masked, 0x21, true, 0 },
        { masked, 0, false, 0 },      // a dye word of 0: no colour
        { plain, 0x21, false, 0 },    // nothing to tint under
        { bare, 0, false, 1 },        // the fall-back picture, untinted
    };
    for (const auto & c : cases) {
        unsigned handlesBefore = 0;
        HandleGetCounts(&handlesBefore, nullptr);
        CTestLogCapture log;
        HGrTexture      texture = LoadUiTextureColored(c.fileId, 0, c.color, 0);
        ASSERT_TRUE(texture) << c.fileId;
        EXPECT_EQ(IsTintedPicture(texture), c.tinted) << c.fileId << " " << c.color;
        EXPECT_EQ(Errors(log, L"LoadUiTexture(): Model (fileId = 0x"), c.missing) << c.fileId;
        HandleClose(texture);
        unsigned handlesAfter = 0;
        HandleGetCounts(&handlesAfter, nullptr);
        EXPECT_EQ(handlesAfter, handlesBefore) << c.fileId << ": every texture but the picture is let go";
    }
}

// A composite object as far as the handle table sees it.
struct TestComposite : CRefObj {
    static int s_live;
    TestComposite () { ++s_live; }
    ~TestComposite () override { --s_live; }
};
int TestComposite::s_live;

TEST_F(CompositeApiTest, TheControlledCompositeIsHeldUntilReleasedOrReplaced) {
    TestComposite::s_live = 0;
    HCompositePlayer a = HandleCreate(new TestComposite, COMPOSITE_HANDLE_TYPE_PLAYER, COMPOSITE_HANDLE_KEY, nullptr,
                                      nullptr);
    HCompositePlayer b = HandleCreate(new TestComposite, COMPOSITE_HANDLE_TYPE_PLAYER, COMPOSITE_HANDLE_KEY, nullptr,
                                      nullptr);
    CompositeSetControlled(a);
    HandleClose(a);
    EXPECT_EQ(TestComposite::s_live, 2) << "the module keeps its own handle";
    CompositeSetControlled(b);
    EXPECT_EQ(TestComposite::s_live, 1) << "the previous one is let go";
    CompositeSetControlled(b);
    EXPECT_EQ(TestComposite::s_live, 1);
    HandleClose(b);
    EXPECT_EQ(TestComposite::s_live, 1);
    CompositeReleaseAll();
    EXPECT_EQ(TestComposite::s_live, 0);
    CompositeReleaseAll();
    CompositeSetControlled(nullptr);
}

} // namespace
