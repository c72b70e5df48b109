// ModelTexTest: texture names of model files, the mip-level debug form of DXT textures, the white DXT texture and the quality switch.
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Model/ModelMatInt.h"
#include "TestUtil.h"

#include <string.h>

namespace {

class ModelTexFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"ModelTexTest");
        EnterInteractive();
    }
    void TearDown () override {
        ModelTexShutdown();
        LeaveInteractive();
        TestRemoveTree(m_folder);
    }

    static CIGrTexture2dData * Data (HGrTexture texture) {
        return IGrTexture2dGetData(IGrTextureFromHandle(texture));
    }
    std::wstring Model () const { return m_folder + L"\\orc.mdl"; }

    // A DXT1 file with every level's blocks {c0, c1, indices}; the even
    // blocks have the larger colour first, the odd ones second.
    void WriteDxt1 (const wchar_t * name, Coord2u dims) {
        u32     levels = ImgCalcLevelCount(dims);
        void ** bits   = ImgMemAllocFormat(GR_FORMAT_DXT1, dims, levels, nullptr);
        for (u32 level = 0; level < levels; ++level) {
            u32 w = dims.x >> level ? dims.x >> level : 1, h = dims.y >> level ? dims.y >> level : 1;
            u32 blocks = ((w + 3) / 4) * ((h + 3) / 4);
            u8 * at    = (u8 *)bits[level];
            for (u32 b = 0; b < blocks; ++b, at += 8) {
                u16 c[2] = {b % 2 ? (u16)0x1234 : (u16)0x5678, b % 2 ? (u16)0x5678 : (u16)0x1234};
                memcpy(at, c, 4);
                memset(at + 4, 0x1B, 4);
            }
        }
        std::wstring path = m_folder + L"\\" + name;
        EXPECT_TRUE(GrImageWriteFile(path.c_str(), bits, nullptr, GR_FORMAT_DXT1, dims, levels));
        MemFree(bits);
    }

    // The first two blocks' colour words of a level.
    static void Colors (const CIGrTexture2dData * data, u32 level, u16 out[4]) { memcpy(out, data->m_bits[level], 8); }
    static void Colors2 (const CIGrTexture2dData * data, u32 level, u16 out[4]) {
        memcpy(out, data->m_bits[level], 4);
        memcpy(out + 2, (const u8 *)data->m_bits[level] + 8, 4);
    }

    std::wstring m_folder;
};

TEST_F(ModelTexFixture, NamesResolveBesideTheModelAndArchivedModelsUseThemUnchanged) {
    wchar_t path[MODEL_PATH_CHARS];
    ASSERT_TRUE(ModelTexResolve(L"C:\\Models\\Orc\\orc.mdl", L"Skin\\Face.DDS", path, arrsize(path)));
    EXPECT_STREQ(L"c:\\models\\orc\\skin\\face.dds", path);

    wchar_t model[3], texture[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x1234, model));
    ASSERT_TRUE(MakeArchiveFilePath(0x5678, texture));
    ASSERT_TRUE(ModelTexResolve(model, texture, path, arrsize(path)));
    EXPECT_STREQ(texture, path);

    // Names that leave the model's folder, and disk names from an archived model.
    struct {
        const wchar_t * model;
        const wchar_t * name;
    } refused[] = {
        {L"C:\\m\\orc.mdl", L"..\\..\\boot.ini"}, {L"C:\\m\\orc.mdl", L"a\\..\\..\\b.dds"},
        {L"C:\\m\\orc.mdl", L"D:\\b.dds"},        {L"C:\\m\\orc.mdl", L"\\b.dds"},
        {model, L"skin.dds"},
    };
    for (auto & r : refused) {
        CTestLogCapture log;
        EXPECT_FALSE(ModelTexResolve(r.model, r.name, path, arrsize(path))) << (const wchar_t *)r.name;
        EXPECT_EQ(1, log.Count(L"names a texture outside its folder"));
        EXPECT_EQ(nullptr, ModelTexLoad(r.model, r.name, false, 0));
    }
}

TEST_F(ModelTexFixture, DebugFormColoursLevelsOneToSixAndKeepsTheBlockMode) {
    WriteDxt1(L"square.dds", {256, 256});
    WriteDxt1(L"wide.dds", {256, 64});
    HGrTexture square = MdlTex(Model().c_str(), L"square.dds");
    HGrTexture wide   = MdlTex(Model().c_str(), L"wide.dds");
    ASSERT_TRUE(square && wide);
    CIGrTexture2dData * data = Data(square);
    ASSERT_EQ((u32)GR_FORMAT_DXT1, data->m_format);
    EXPECT_EQ(9u, data->m_levels);
    EXPECT_EQ(7u, Data(wide)->m_levels);

    u16 c[4];
    Colors(data, 0, c);
    EXPECT_EQ(0x5678, c[0]);
    EXPECT_EQ(0x1234, c[1]);
    struct {
        u32 level;
        u16 first, second;
    } want[] = {{1, 0xF800, 0xF000}, {2, 0x07E0, 0x07D0}, {3, 0x001F, 0x001E}, {5, 0x001F, 0x001E},
                {6, 0x001F, 0x001E}};
    for (auto & w : want) {
        Colors2(data, w.level, c);
        EXPECT_EQ(w.first, c[0]) << w.level;
        EXPECT_EQ(w.second, c[1]) << w.level;
        // The second block had the smaller colour first: it keeps that order
        // (level 6, 4 x 4, has one block).
        if (w.level < 6) {
            EXPECT_EQ(w.second, c[2]) << w.level;
            EXPECT_EQ(w.first, c[3]) << w.level;
        }
        EXPECT_EQ(0x1B1B1B1Bu, *(const u32 *)((const u8 *)data->m_bits[w.level] + 4));
    }
    for (u32 level : {7u, 8u}) {
        Colors(data, level, c);
        EXPECT_EQ(0x5678, c[0]) << level;
        EXPECT_EQ(0x1234, c[1]) << level;
    }
    HandleClose(square);
    HandleClose(wide);
}

TEST_F(ModelTexFixture, OddSizesAndMissingFilesGiveWhite) {
    Coord2u dims = {100, 64};
    void ** bits = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    memset(bits[0], 0x40, 100 * 64 * 4);
    std::wstring path = m_folder + L"\\odd.tga";
    ASSERT_TRUE(GrImageWriteFile(path.c_str(), bits, nullptr, GR_FORMAT_ARGB8888, dims, 1));
    MemFree(bits);

    CTestLogCapture log;
    HGrTexture      odd = MdlTex(Model().c_str(), L"odd.tga");
    EXPECT_EQ(1, log.Count(L"MdlTex: Invalid texture dimensions for '"));
    HGrTexture missing = MdlTex(Model().c_str(), L"none.dds");
    EXPECT_EQ(1, log.Count(L"MdlTex: can't load texture '"));
    HGrTexture white = ModelMtlPlaceholder(2);
    ASSERT_TRUE(odd && missing && white);
    EXPECT_EQ(Data(white), Data(odd));
    EXPECT_EQ(Data(white), Data(missing));
    HandleClose(odd);
    HandleClose(missing);
}

TEST_F(ModelTexFixture, WhiteDxtHoldsOneWhiteBlockOnThreeLevels) {
    HGrTexture texture = ModelTexCreateWhiteDxt(0);
    ASSERT_TRUE(texture);
    CIGrTexture2dData * data = Data(texture);
    EXPECT_EQ((u32)GR_FORMAT_DXT1, data->m_format);
    EXPECT_EQ(3u, data->m_levels);
    EXPECT_EQ(4u, data->m_dims.x);
    const u8 block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA};
    for (u32 level = 0; level < 3; ++level)
        EXPECT_EQ(0, memcmp(block, data->m_bits[level], 8)) << level;
    HandleClose(texture);
}

} // namespace
