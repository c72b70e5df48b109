// ModelQmetTest: the material effects file's head as its loader checks it, where its textures are read from (archive ids or names under the art root), its colours as solid textures, and texture array indices.
#include "Engine/Model/ModelQmetWriter.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Model/ModelMatInt.h"
#include "Engine/Model/Qmet/Qmet.h"
#include "TestUtil.h"

#include <stdint.h>
#include <stdio.h>

namespace {

class ModelQmetFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"ModelQmetTest");
        EnterInteractive();
    }
    void TearDown () override {
        SetEnvironmentVariableW(L"ArtRoot", nullptr);
        ModelEffectTableClear(MODEL_EFFECT_TABLE_1);
        LeaveInteractive();
        TestRemoveTree(m_folder);
    }

    std::wstring Write (const std::string & bytes, const wchar_t * name = nullptr) {
        std::wstring path = m_folder + L"\\" + (name ? name : L"fx" + std::to_wstring(m_files++) + L".qmet");
        FILE *       file = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(file);
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return path;
    }
    bool Load (const std::string & bytes) {
        return ModelEffectsInitialize(MODEL_EFFECT_TABLE_1, Write(bytes).c_str());
    }
    ModelEffectTable * Table () { return ModelEffectTableGet(MODEL_EFFECT_TABLE_1); }

    // The smallest file the head check accepts: magic, version, and the
    // offset at 8, then filler up to `bytes`.
    static std::string Head (u32 version, u32 inside, size_t bytes) {
        std::string head(bytes, '\0');
        memcpy(&head[0], "QMET", 4);
        memcpy(&head[4], &version, 4);
        memcpy(&head[8], &inside, 4);
        return head;
    }

    std::wstring m_folder;
    int          m_files = 0;
};

TEST_F(ModelQmetFixture, TheHeadIsCheckedAndTheWholeFileAppended) {
    struct {
        const char * what;
        std::string  bytes;
        bool         loads;
    } cases[] = {
        {"12 bytes", Head(1, 4, 12), false},
        {"13 bytes", Head(1, 12, 13), true},
        {"offset at 8 equal to the length", Head(1, 40, 40), false},
        {"offset at 8 past the length", Head(1, 0x80000000, 40), false},
        {"offset at 8 on the last byte", Head(1, 39, 40), true},
        {"version 2", Head(2, 12, 40), false},
        {"version 0", Head(0, 12, 40), false},
        {"other magic", "QMEX" + Head(1, 12, 40).substr(4), false},
    };
    for (const auto & c : cases) {
        std::wstring path = Write(c.bytes);
        TArray<u8>   buffer;
        const u8 *   data = nullptr;
        EXPECT_EQ(c.loads, ModelEffectsRead(path.c_str(), &buffer, &data)) << c.what;
        if (c.loads) {
            ASSERT_EQ(c.bytes.size(), buffer.Count()) << c.what;
            EXPECT_EQ(buffer.Data(), data) << c.what;
            EXPECT_EQ(0, memcmp(c.bytes.data(), data, c.bytes.size())) << c.what;
        }
        else {
            EXPECT_EQ(0u, buffer.Count()) << c.what;
            EXPECT_EQ(nullptr, data) << c.what;
        }
    }
    // Every argument is needed, and a file that is not there fails.
    std::wstring good = Write(Head(1, 12, 16));
    TArray<u8>   buffer;
    const u8 *   data = nullptr;
    EXPECT_FALSE(ModelEffectsRead(nullptr, &buffer, &data));
    EXPECT_FALSE(ModelEffectsRead(good.c_str(), nullptr, &data));
    EXPECT_FALSE(ModelEffectsRead(good.c_str(), &buffer, nullptr));
    EXPECT_FALSE(ModelEffectsRead((m_folder + L"\\none.qmet").c_str(), &buffer, &data));
    EXPECT_EQ(0u, buffer.Count());
    EXPECT_TRUE(ModelEffectsRead(good.c_str(), &buffer, &data));
}

// With flag bit 0 the texture table holds archive file ids; the name table
// is not read.
TEST_F(ModelQmetFixture, FlagBitZeroReadsArchiveIds) {
    QmetTable t;
    t.flags  = 1;
    t.keys   = {{3, 0, {{0, 1, 0, 0, 0}}}};
    t.texIds = {206255, 0x1234};
    ASSERT_TRUE(Load(QmetWrite(t)));
    EXPECT_TRUE(ModelEffectTableIsArchive(Table()));
    wchar_t path[MODEL_PATH_CHARS], expected[3];
    for (u32 i = 0; i < 2; ++i) {
        ASSERT_TRUE(ModelEffectTexturePath(Table(), i, path, arrsize(path)));
        ASSERT_TRUE(MakeArchiveFilePath(t.texIds[i], expected));
        EXPECT_STREQ(expected, path);
        EXPECT_EQ(t.texIds[i], ExtractArchiveFileId(path));
    }
    ASSERT_EQ(2u, Table()->textures.Count());

    // An id of 0 names no file.
    t.texIds = {0};
    ASSERT_TRUE(Load(QmetWrite(t)));
    CTestLogCapture log;
    EXPECT_FALSE(ModelEffectTexturePath(Table(), 0, path, arrsize(path)));
    EXPECT_EQ(1, log.Count(L"names no archive file"));
}

// With flag bit 0 clear the names are read under the folder "ArtRoot" names:
// the texture written there loads, one named outside it is never opened.
TEST_F(ModelQmetFixture, NamesAreReadUnderTheArtRootOnly) {
    const std::wstring root = m_folder + L"\\art\\";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"fx").c_str(), nullptr);
    const Coord2u dims  = {8, 8};
    void **       bits  = ImgMemAllocFormat(GR_FORMAT_DXT1, dims, 1, nullptr);
    const std::wstring image = root + L"fx\\glow.qtex";
    ASSERT_TRUE(GrImageWriteFile(image.c_str(), bits, nullptr, GR_FORMAT_DXT1, dims, 1));
    ASSERT_TRUE(GrImageWriteFile((m_folder + L"\\secret.qtex").c_str(), bits, nullptr, GR_FORMAT_DXT1, dims, 1));
    MemFree(bits);
    ASSERT_TRUE(SetEnvironmentVariableW(L"ArtRoot", root.c_str()));

    QmetTable t;
    t.keys     = {{3, 0, {{0, 1, 0, 0, 0}}}};
    t.texPaths = {u"fx\\glow.qtex", u"fx\\missing.qtex", u"..\\secret.qtex", u"fx\\..\\..\\secret.qtex",
                  u"/secret.qtex", u"\\secret.qtex"};
    // The absolute form of the file beside the art root.
    std::wstring absolute = m_folder + L"\\secret.qtex";
    t.texPaths.push_back(std::u16string(absolute.begin(), absolute.end()));
    CTestLogCapture log;
    ASSERT_TRUE(Load(QmetWrite(t)));
    EXPECT_STREQ(root.c_str(), ModelEffectsArtRoot());
    wchar_t path[MODEL_PATH_CHARS];
    ASSERT_TRUE(ModelEffectTexturePath(Table(), 0, path, arrsize(path)));
    EXPECT_STREQ(image.c_str(), path);

    auto & textures = Table()->textures;
    ASSERT_EQ(7u, textures.Count());
    EXPECT_EQ(GR_TEXTURE_PICTURE_READY, GrTextureGetPictureState(textures[0], true));
    EXPECT_EQ(GR_TEXTURE_PICTURE_FAILED, GrTextureGetPictureState(textures[1], true));
    for (u32 i = 2; i < 7; ++i)
        EXPECT_FALSE(textures[i]) << i;
    EXPECT_EQ(5, log.Count(L"outside the art root"));

    // Without the variable the default folder comes back.
    SetEnvironmentVariableW(L"ArtRoot", nullptr);
    ASSERT_TRUE(Load(QmetWrite(t)));
    EXPECT_STREQ(L"C:\\art\\", ModelEffectsArtRoot());
}

// Each colour becomes a 4 x 4 texture of that colour, in table order.
TEST_F(ModelQmetFixture, ColourTableEntriesBecomeSolidTextures) {
    QmetTable t;
    t.keys   = {{3, 0, {{0, 0, 1, 0, 0}}}};
    t.colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    ASSERT_TRUE(Load(QmetWrite(t)));
    auto & colours = Table()->colors;
    ASSERT_EQ(4u, colours.Count());
    for (u32 i = 0; i < 4; ++i) {
        ASSERT_TRUE(colours[i]) << i;
        CIGrTexture2dData * data = IGrTexture2dGetData(IGrTextureFromHandle(colours[i]));
        ASSERT_TRUE(data) << i;
        EXPECT_EQ(4u, data->m_dims.x);
        EXPECT_EQ(4u, data->m_dims.y);
        unsigned alphaEnc, colorMode;
        ASSERT_TRUE(ImgDxtGetCoding(data->m_format, &alphaEnc, &colorMode)) << i;
        u32 pixels[16];
        ImgDxtDecodeBlock(pixels, data->m_bits[0], alphaEnc, colorMode);
        for (u32 p = 0; p < 16; ++p)
            for (u32 shift = 0; shift < 32; shift += 8) {
                const int want = (int)(t.colors[i] >> shift & 0xff), got = (int)(pixels[p] >> shift & 0xff);
                EXPECT_NEAR(want, got, 8) << i << " pixel " << p << " shift " << shift;
            }
    }
    // A layer of colour kind draws that colour's texture.
    HGrTexture textures[16];
    i32        ops[16], a[16], b[16];
    u32        flags[16], count = 0;
    ASSERT_EQ(1, ModelEffectLookupLayers(Table(), 3, &count, textures, ops, flags, a, b, 0, nullptr, nullptr));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(colours[1], textures[0]);
}

// Texture array indices 0 and up, and the special -1 to -3, stay; one below
// refuses the file.
TEST_F(ModelQmetFixture, TextureArrayIndicesBelowTheSpecialOnesRefuseTheFile) {
    struct {
        i32  value;
        bool loads;
    } cases[] = {{0, true}, {5, true}, {-1, true}, {-3, true}, {-4, false}, {INT32_MIN, false}};
    for (const auto & c : cases) {
        QmetTable t;
        t.colors = {0xFFFFFFFF};
        t.keys   = {{3, 0, {{1, 0, 0, 0, 0}, {1, 0, 0, 0, c.value}}}};
        CTestLogCapture log;
        EXPECT_EQ(c.loads, Load(QmetWrite(t))) << c.value;
        EXPECT_EQ(c.loads ? 0 : 1, log.Count(L"texture array index")) << c.value;
        if (!c.loads)
            continue;
        HGrTexture textures[16];
        i32        ops[16], a[16], b[16];
        u32        flags[16], count = 0;
        ASSERT_EQ(1, ModelEffectLookupLayers(Table(), 3, &count, textures, ops, flags, a, b, 0, nullptr, nullptr));
        ASSERT_EQ(2u, count);
        EXPECT_EQ(c.value, a[1]);
    }
}

} // namespace
