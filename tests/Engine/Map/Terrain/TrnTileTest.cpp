// TrnTileTest: tile texture files (plain ones bloated once, bloated ones read, broken ones white), the cell image, colours and the atlas layout.
#include "Engine/Map/Terrain/TrnTile.h"

#include "../../Gr/GrTestBackend.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnTexBlock.h"
#include "TestUtil.h"
#include "TrnTileWriter.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Texel i of a DXT3 block as (RGB 5:6:5 << 4 | alpha nibble), the palette
// taken at the end points' precision as four colours.
u32 TexelOf (const TrnWBlock & b, unsigned i) {
    const u32 alpha = (b.alpha[i / 2] >> (4 * (i % 2))) & 15;
    const u32 index = (b.indices >> (2 * i)) & 3;
    u32       ch[2][3] = { { (u32)b.c0 >> 11, ((u32)b.c0 >> 5) & 63, (u32)b.c0 & 31 },
                           { (u32)b.c1 >> 11, ((u32)b.c1 >> 5) & 63, (u32)b.c1 & 31 } };
    u32       out[3];
    for (unsigned c = 0; c < 3; ++c) {
        const u32 p[4] = { ch[0][c], ch[1][c], (2 * ch[0][c] + ch[1][c] + 1) / 3, (ch[0][c] + 2 * ch[1][c] + 1) / 3 };
        out[c]         = p[index];
    }
    return (out[0] << 11 | out[1] << 5 | out[2]) << 4 | alpha;
}

class TrnTileTest : public ::testing::Test {
protected:
    void SetUp () override {
        TrnTexCreate(&m_state);
        m_root = TestScratchFolder(L"TrnTileScratch");
    }
    void TearDown () override {
        TrnTexDestroy(&m_state);
        if (m_archive) {
            FileArchiveSetDefault(nullptr);
            HandleClose(m_archive);
        }
        TestRemoveTree(m_root);
    }
    void OpenArchive () {
        unsigned error = 99;
        m_archive = FileArchiveOpen((m_root + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(m_archive, nullptr) << error;
        FileArchiveSetDefault(m_archive);
    }
    static void WriteFile (const wchar_t * path, const std::string & bytes) {
        HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
    }
    static std::string ReadFile (const wchar_t * path) {
        HFile file = FileOpen(path, FILE_OPEN_READ, nullptr);
        if (!file)
            return "<missing>";
        unsigned     bytes = 0;
        const void * data  = FileRead(file, &bytes);
        std::string  out((const char *)data, bytes);
        FileReadRelease(file, data);
        HandleClose(file);
        return out;
    }
    std::wstring Disk (const wchar_t * name) { return m_root + L"\\" + name; }
    // One record read from the bytes, as the set reads a file.
    TrnTileTexture * Load (const std::string & bytes) {
        const std::wstring path = Disk(L"one.dds");
        WriteFile(path.c_str(), bytes);
        HFile            file   = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        TrnTileTexture * record = TrnTileTextureCreate(path.c_str(), file);
        HandleCloseSafe(file);
        return record;
    }
    static bool AllWhite (void * const * bits, unsigned blocks) {
        const TrnWBlock * b = (const TrnWBlock *)bits[0];
        for (unsigned i = 0; i < blocks; ++i)
            for (unsigned t = 0; t < 16; ++t)
                if (TexelOf(b[i], t) != (0xFFFFu << 4 | 15))
                    return false;
        return true;
    }

    TrnTexState  m_state;
    std::wstring m_root;
    HArchive     m_archive = nullptr;
};

// A plain texture of uniform 16 x 16-texel squares, so that its 64 x 64
// level holds uniform blocks: each opaque or clear by a pattern.
std::string PatternTile () {
    return TrnWPlainTile([](unsigned x, unsigned y) {
        const unsigned bx = x / 4, by = y / 4;
        const u16      color = (u16)((bx * 2) << 11 | (by * 4) << 5 | ((bx + by) & 31));
        return TrnWUniform(color, (bx * 3 + by * 5) % 3 != 0);
    });
}

// The recording back-end's device on an interactive context of its own,
// both undone when it goes (the context last).
struct OwnInteractiveContext {
    PropContext * prev = PropContextGet();
    PropContext * own  = PropContextCreate(PROP_FLAG_INTERACTIVE);
    OwnInteractiveContext () {
        PropContextSet(own);
        TimeContextSet(TIME_EPOCH_2001, 1);
    }
    ~OwnInteractiveContext () {
        PropContextSet(prev);
        PropContextDestroy(own);
    }
};
struct RecordingDevice {
    OwnInteractiveContext  context;
    GrTestBackend::Backend backend;
    HGrDevice              device = nullptr;
    RecordingDevice () {
        GrDeviceResetForTest();
        device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        GrTextureSetModBudget(0);
    }
    ~RecordingDevice () {
        if (device)
            HandleClose(device);
        GrDeviceResetForTest();
    }
};

} // namespace

TEST_F(TrnTileTest, AnEmptyListGivesOneSolidWhiteRecordAndNoColours) {
    TrnTileSetLoad(&m_state, 0, nullptr);
    ASSERT_EQ(m_state.tileSet.records.Count(), 1u);
    EXPECT_STREQ(m_state.tileSet.records[0]->name, L"SolidWhite");
    EXPECT_EQ(m_state.tileSet.records[0]->color, 0xFFFF);
    EXPECT_EQ(m_state.tileColors.Count(), 0u);
    EXPECT_TRUE(AllWhite(m_state.tileSet.records[0]->loRes, 1024));
}

TEST_F(TrnTileTest, APlainArchiveFileIsBloatedOnceAndRewrittenWithItsTrailer) {
    OpenArchive();
    wchar_t path[3];
    MakeArchiveFilePath(5, path);
    WriteFile(path, TrnWPlainTile([](unsigned, unsigned) { return TrnWUniform(0xF800, true); }));
    CTestLogCapture log;
    const wchar_t * names[] = { path };
    TrnTileSetLoad(&m_state, 1, names);
    EXPECT_EQ(log.Count(L"Bloating terrain texture: '"), 1);
    EXPECT_EQ(log.Count(L"failed to load"), 0);
    ASSERT_EQ(m_state.tileColors.Count(), 1u);
    EXPECT_EQ(m_state.tileColors[0], 0xF800);

    const std::string stored = ReadFile(path);
    ASSERT_GT(stored.size(), 12u);
    u32 trailer[3];
    memcpy(trailer, stored.data() + stored.size() - 12, 12);
    EXPECT_LT(trailer[0], stored.size() - 12);
    EXPECT_EQ(trailer[1], 0u);
    EXPECT_EQ(trailer[2], 0x51545458u);
    EXPECT_EQ(stored.compare(trailer[0], 4, "ffxq"), 0);
    EXPECT_EQ(stored.compare(0, 4, "QTTX"), 0);

    TrnTexState again;
    TrnTexCreate(&again);
    TrnTileSetLoad(&again, 1, names);
    EXPECT_EQ(log.Count(L"Bloating terrain texture: '"), 1);
    EXPECT_EQ(again.tileColors[0], 0xF800);
    TrnTexDestroy(&again);
}

TEST_F(TrnTileTest, ADiskPathNamedByMapDataIsReadButNeverWritten) {
    const std::wstring path  = Disk(L"plain.dds");
    const std::string  plain = TrnWPlainTile([](unsigned, unsigned) { return TrnWUniform(0x07E0, true); });
    WriteFile(path.c_str(), plain);
    CTestLogCapture log;
    const wchar_t * names[] = { path.c_str() };
    TrnTileSetLoad(&m_state, 1, names);
    EXPECT_EQ(m_state.tileColors[0], 0x07E0);
    EXPECT_EQ(ReadFile(path.c_str()), plain);
    EXPECT_EQ(log.Count(L"Bloating terrain texture"), 1);
}

TEST_F(TrnTileTest, BrokenFilesDrawWhiteWithTheMessage) {
    TrnWBloated shortColor;
    shortColor.color = "abc";
    TrnWBloated farOffset;
    farOffset.offsetDelta = 100000;
    TrnWBloated pastTrailer;
    pastTrailer.offsetDelta = 1;
    TrnWBloated smallCells;
    smallCells.cells = TrnWDds(64, 64, 4, std::vector<TrnWBlock>(TrnWChainBlocks(64, 4), TrnWUniform(0, true)));
    TrnWBloated dxt1Cells;
    dxt1Cells.cells = TrnWDds(128, 128, 4, std::vector<TrnWBlock>(TrnWChainBlocks(128, 4), TrnWUniform(0, true)),
                              "DXT5");
    TrnWBloated fewCellLevels;
    fewCellLevels.cells = TrnWDds(128, 128, 2, std::vector<TrnWBlock>(TrnWChainBlocks(128, 2), TrnWUniform(0, true)));
    TrnWBloated smallImage;
    smallImage.image = TrnWDds(128, 128, 8, std::vector<TrnWBlock>(TrnWChainBlocks(128, 8), TrnWUniform(0, true)));
    TrnWBloated notRiff;
    notRiff.riffType = 0;
    struct Case {
        const char * what;
        std::string  bytes;
    } cases[] = {
        { "fewer than 12 bytes", "DDS 12345" },
        { "no image", std::string(4000, 'x') },
        { "plain of 128 x 128", TrnWDds(128, 128, 1, std::vector<TrnWBlock>(1024, TrnWUniform(0, true))) },
        { "plain of DXT5", TrnWDds(256, 256, 1, std::vector<TrnWBlock>(4096, TrnWUniform(0, true)), "DXT5") },
        { "colour of 3 bytes", shortColor.Bytes() },
        { "offset past the end", farOffset.Bytes() },
        { "offset into the trailer", pastTrailer.Bytes() },
        { "cells of 64 x 64", smallCells.Bytes() },
        { "cells of DXT5", dxt1Cells.Bytes() },
        { "cells of 2 levels", fewCellLevels.Bytes() },
        { "image of 128 x 128", smallImage.Bytes() },
        { "no chunk file", notRiff.Bytes() },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        CTestLogCapture  log;
        TrnTileTexture * record = Load(c.bytes);
        EXPECT_EQ(record->color, 0xFFFF);
        EXPECT_TRUE(AllWhite(record->loRes, 1024));
        EXPECT_TRUE(AllWhite(record->hiRes, 4096));
        EXPECT_EQ(log.Count(L"failed to load.Solid texture substituted."), 1);
        delete record;
    }
}

TEST_F(TrnTileTest, AMissingFileDrawsWhite) {
    CTestLogCapture  log;
    TrnTileTexture * record = TrnTileTextureCreate(L"nowhere.dds", nullptr);
    EXPECT_EQ(record->color, 0xFFFF);
    EXPECT_EQ(log.Count(L"Terrain texture 'nowhere.dds' failed to load.Solid texture substituted."), 1);
    delete record;
}

TEST_F(TrnTileTest, AWellFormedBloatedFileIsReadAsItStands) {
    TrnWBloated      good;
    CTestLogCapture  log;
    TrnTileTexture * record = Load(good.Bytes());
    EXPECT_EQ(record->color, 0x001F);
    EXPECT_EQ(log.Count(L"Bloating"), 0);
    EXPECT_EQ(log.Count(L"failed"), 0);
    delete record;
}

// Cell 12 is quadrant 0 of the 64 x 64 level, cell 3 the same turned by
// 180 degrees, and every cell is its first piece with the second over it.
TEST_F(TrnTileTest, EveryCellIsComposedFromTheCellTable) {
    TArray<u8> bloated;
    const std::string plain = PatternTile();
    ASSERT_TRUE(TrnTexFileBloat((unsigned)plain.size(), plain.data(), &bloated));
    TrnTileTexture * record = Load(std::string((const char *)bloated.Data(), bloated.Count()));
    ASSERT_NE(record->color, 0xFFFF);
    const TrnWBlock * level2 = (const TrnWBlock *)record->hiRes[2];    // 16 x 16 blocks
    const TrnWBlock * cells  = (const TrnWBlock *)record->loRes[0];    // 16 cells of 8 x 8 blocks

    // Texel (x, y) of a piece, 0..31 each.
    auto piece = [&](u32 code, unsigned x, unsigned y) {
        const unsigned q = code & 3;
        if (code & 0x8000)
            x = 31 - x, y = 31 - y;
        x += 32 * (q % 2), y += 32 * (q / 2);
        return TexelOf(level2[(y / 4) * 16 + x / 4], (y % 4) * 4 + x % 4);
    };
    const u32 table[16][2] = {
        { 0x8000, 0 }, { 0x8003, ~0u }, { 1, ~0u }, { 0x8000, ~0u }, { 0x8001, ~0u }, { 2, ~0u },
        { 0x8001, 1 }, { 2, 1 }, { 3, ~0u }, { 0x8003, 3 }, { 0x8002, ~0u }, { 0x8000, 3 },
        { 0, ~0u }, { 0, 0x8003 }, { 0, 1 }, { 0x8002, 2 },
    };
    unsigned opaqueOver = 0, clearOver = 0;
    for (unsigned m = 0; m < 16; ++m) {
        SCOPED_TRACE(m);
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 32; ++x) {
                u32 want = piece(table[m][0], x, y);
                if (table[m][1] != ~0u) {
                    const u32 over = piece(table[m][1], x, y);
                    (over & 15) == 15 ? ++opaqueOver : ++clearOver;
                    if ((over & 15) == 15)
                        want = over;
                }
                const u32 got = TexelOf(cells[m * 64 + (y / 4) * 8 + x / 4], (y % 4) * 4 + x % 4);
                ASSERT_EQ(got, want) << x << ", " << y;
            }
    }
    // The pattern reaches both sides of the blend.
    EXPECT_GT(opaqueOver, 1000u);
    EXPECT_GT(clearOver, 1000u);
    delete record;
}

TEST_F(TrnTileTest, TheColourIsTheFirstTexelOfTheSmallestLevelNarrowed) {
    struct Case {
        u16 c0, c1;
        u32 index;
        u16 want;
    } cases[] = {
        { 0xF800, 0x0000, 0, 0xF800 },
        { 0xF800, 0x001F, 2, 0xA80A },     // red 170, blue 85
        { 0xF800, 0x001F, 3, 0x5015 },     // red 85, blue 170
        { 0x07E0, 0x0000, 2, 0x0540 },     // green 168 of 6 bits: 42
        { 0x0000, 0xFFFF, 1, 0xFFFF },
    };
    void ** bits = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{ 256, 256 }, 9, nullptr);
    for (const Case & c : cases) {
        TrnWBlock b = TrnWUniform(c.c0, true);
        b.c1        = c.c1;
        b.indices   = c.index | 0xFFFFFFFCu;
        memcpy(bits[8], &b, sizeof(b));
        EXPECT_EQ(TrnTexFileColor(bits), c.want) << c.c0 << " " << c.c1 << " " << c.index;
    }
    GrImageFree(bits);
}

TEST_F(TrnTileTest, MoreThanSixtyThreePathsLoadTheFirstSixtyThreeLoggedOnce) {
    std::vector<std::wstring>     paths;
    std::vector<const wchar_t *>  names;
    for (unsigned i = 0; i < 64; ++i)
        paths.push_back(Disk((L"missing" + std::to_wstring(i) + L".dds").c_str()));
    for (const std::wstring & p : paths)
        names.push_back(p.c_str());
    CTestLogCapture log;
    TrnTileSetLoad(&m_state, 64, names.data());
    EXPECT_EQ(m_state.tileSet.records.Count(), 63u);
    EXPECT_EQ(m_state.tileColors.Count(), 63u);
    EXPECT_EQ(log.Count(L"the first 63 are loaded"), 1);
    // A tile index without a record draws the solid white record.
    EXPECT_EQ(TrnTileSetGet(&m_state.tileSet, 63)->color, 0xFFFF);
    EXPECT_TRUE(AllWhite(TrnTileSetGet(&m_state.tileSet, 200)->loRes, 1024));
}

TEST_F(TrnTileTest, ANameListedTwiceSharesItsRecord) {
    const std::wstring path = Disk(L"twice.dds");
    WriteFile(path.c_str(), TrnWPlainTile([](unsigned, unsigned) { return TrnWUniform(0x001F, true); }));
    const wchar_t * names[] = { path.c_str(), L"other.dds", path.c_str() };
    TrnTileSetLoad(&m_state, 3, names);
    EXPECT_EQ(m_state.tileSet.records[0], m_state.tileSet.records[2]);
    EXPECT_EQ(m_state.tileColors[2], 0x001F);
    EXPECT_EQ(m_state.tileColors[1], 0xFFFF);
}

TEST(TrnTexAtlasLayout, SlotsQuadrantsAndTheBlankSlot) {
    struct Case {
        unsigned count, across, down;
    } cases[] = { { 1, 2, 1 }, { 2, 2, 2 }, { 3, 2, 2 }, { 4, 4, 2 }, { 15, 4, 4 }, { 16, 8, 4 }, { 63, 8, 8 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.count);
        TrnTexAtlas atlas;
        TrnTexAtlasInit(&atlas);
        TrnTexAtlasReset(&atlas, c.count);
        EXPECT_EQ(atlas.m_tileDims.x, c.across);
        EXPECT_EQ(atlas.m_tileDims.y, c.down);
        const float W = 256.0f * (float)c.across, H = 256.0f * (float)c.down;
        EXPECT_FLOAT_EQ(atlas.quadU, 0.5f / (float)c.across - 17.0f / W);
        EXPECT_FLOAT_EQ(atlas.quadV, 0.5f / (float)c.down - 17.0f / H);
        EXPECT_FLOAT_EQ(atlas.quadOrigin[0][0], 8.5f / W);
        EXPECT_FLOAT_EQ(atlas.quadOrigin[0][1], 8.5f / H);
        EXPECT_FLOAT_EQ(atlas.quadOrigin[3][0], 0.5f / (float)c.across + 8.5f / W);
        EXPECT_FLOAT_EQ(atlas.quadOrigin[3][1], 0.5f / (float)c.down + 8.5f / H);
        EXPECT_FLOAT_EQ(atlas.blankCentreU, 0.5f / (float)c.across);
        EXPECT_FLOAT_EQ(atlas.blankCentreV, 0.5f / (float)c.down);
        // The blank slot took the first: the next tile goes beside it.
        EXPECT_EQ(atlas.m_advTilePos.x, 1u);
        EXPECT_FLOAT_EQ(atlas.nextU, 1.0f / (float)c.across);
        TrnTexAtlasClear(&atlas);
    }
}

TEST(TrnTexFileBloatTest, TheDownloadBloatsPlainTexturesAndRefusesOthers) {
    const std::string plain = TrnWPlainTile([](unsigned, unsigned) { return TrnWUniform(0x1234, true); });
    TArray<u8>        out;
    ASSERT_TRUE(MapBloatTerrainTexture((unsigned)plain.size(), plain.data(), &out));
    ASSERT_GT(out.Count(), 12u);
    u32 tag;
    memcpy(&tag, out.Data() + out.Count() - 4, 4);
    EXPECT_EQ(tag, 0x51545458u);
    const std::string bad = TrnWDds(64, 64, 1, std::vector<TrnWBlock>(256, TrnWUniform(0, true)));
    EXPECT_FALSE(MapBloatTerrainTexture((unsigned)bad.size(), bad.data(), &out));
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_FALSE(MapBloatTerrainTexture(0, nullptr, &out));
}

// The atlas on the recording back-end: the texture of its layout, the blank
// slot first, the tile textures after it.
TEST(TrnTexAtlasDevice, TheBlankSlotIsClearGreyAndTilesFollowIt) {
    RecordingDevice recording;
    ASSERT_NE(recording.device, nullptr);
    {

        TrnTexAtlas atlas;
        TrnTexAtlasInit(&atlas);
        TrnTexAtlasReset(&atlas, 1);
        ASSERT_NE(atlas.texture, nullptr);
        TrnTileTexture * white = TrnTileTextureCreateSolid();
        TrnTexAtlasPlace(&atlas, white);
        EXPECT_EQ(white->hiRes, nullptr);      // handed to the atlas
        EXPECT_FLOAT_EQ(white->atlasU, 0.5f);

        const CIGrTexture2dData * data = IGrTexture2dGetData(IGrTextureFromHandle(atlas.texture));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_format, (u32)GR_FORMAT_DXT3);
        EXPECT_EQ(data->m_dims.x, 512u);
        EXPECT_EQ(data->m_dims.y, 256u);
        EXPECT_EQ(data->m_levels, 6u);
        ASSERT_NE(data->m_bits, nullptr);
        const TrnWBlock * level0 = (const TrnWBlock *)data->m_bits[0];
        for (unsigned y : { 0u, 33u, 63u })
            for (unsigned x : { 0u, 40u, 63u }) {
                const TrnWBlock & blank = level0[y * 128 + x];
                EXPECT_EQ(blank.c0, 0x8410) << x << ", " << y;
                EXPECT_EQ(blank.c1, 0x8410);
                EXPECT_EQ(blank.indices, 0u);
                EXPECT_EQ(blank.alpha[0] | blank.alpha[7], 0);
                const TrnWBlock & tile = level0[y * 128 + 64 + x];
                EXPECT_EQ(TexelOf(tile, 5), 0xFFFFu << 4 | 15) << x << ", " << y;
            }
        TrnTexAtlasClear(&atlas);
        delete white;
    }
}


// A tile of one colour keeps it exactly in every level of its image and of
// its cells, and as its tile colour: the levels below the file's own are
// filtered and compressed again, and a colour such as red 6 (49 of 255) once
// came back as a third of a level lower.
TEST_F(TrnTileTest, AUniformTileKeepsItsColourInEveryLevelAndCell) {
    const u16 colors[] = {
        6 << 11 | 40 << 5 | 8,      // red 6
        13 << 11 | 7 << 5 | 3,
        1 << 11 | 62 << 5 | 30,
        0x8410,
        0xC508,
        0x051F,
        0xFFFF,
        0x0000,
    };
    for (u16 color : colors) {
        SCOPED_TRACE(testing::Message() << std::hex << color);
        TArray<u8>        bloated;
        const std::string plain = TrnWPlainTile([color](unsigned, unsigned) { return TrnWUniform(color, true); });
        ASSERT_TRUE(TrnTexFileBloat((unsigned)plain.size(), plain.data(), &bloated));
        TrnTileTexture * record = Load(std::string((const char *)bloated.Data(), bloated.Count()));
        EXPECT_EQ(record->color, color);
        const u32 want = (u32)color << 4 | 15;
        for (unsigned level = 0; level < 9; ++level) {
            const unsigned    side   = (64u >> level) ? (64u >> level) : 1;
            const TrnWBlock * blocks = (const TrnWBlock *)record->hiRes[level];
            for (unsigned b = 0; b < side * side; ++b)
                for (unsigned t = 0; t < 16; ++t)
                    ASSERT_EQ(TexelOf(blocks[b], t), want) << "image level " << level << " block " << b;
        }
        for (unsigned level = 0; level < 4; ++level) {
            const unsigned    count  = 16 * (8u >> level) * (8u >> level);
            const TrnWBlock * blocks = (const TrnWBlock *)record->loRes[level];
            for (unsigned b = 0; b < count; ++b)
                for (unsigned t = 0; t < 16; ++t)
                    ASSERT_EQ(TexelOf(blocks[b], t), want) << "cell level " << level << " block " << b;
        }
        delete record;
    }
}

// What the near and the distant chunks draw of uniform tiles, on the
// recording back-end: every atlas level of each tile's slot, and the
// distant texture's blocks chosen from the cells and halved, hold the
// tile's exact colour.
TEST_F(TrnTileTest, UniformTilesReachTheAtlasAndTheDistantBlocksExactly) {
    RecordingDevice recording;
    ASSERT_NE(recording.device, nullptr);
    {

        const u16                    colors[3] = { 6 << 11 | 40 << 5 | 8, 13 << 11 | 7 << 5 | 3, 0x8410 };
        std::vector<std::wstring>    paths;
        std::vector<const wchar_t *> names;
        for (unsigned t = 0; t < 3; ++t) {
            paths.push_back(Disk((L"flat" + std::to_wstring(t) + L".dds").c_str()));
            const u16 color = colors[t];
            WriteFile(paths.back().c_str(),
                      TrnWPlainTile([color](unsigned, unsigned) { return TrnWUniform(color, true); }));
        }
        for (const std::wstring & p : paths)
            names.push_back(p.c_str());
        TrnTileSetLoad(&m_state, 3, names.data());
        EXPECT_EQ(m_state.tileSet.records.Count(), 3u);

        // Slots of 256 texels, 2 x 2 of them, the blank one first. Mismatches
        // are counted, not asserted, so that the tile set is always cleared
        // while the device lives.
        unsigned                  atlasWrong = 0, blendWrong = 0;
        const TrnTexAtlas &       atlas      = m_state.tileSet.atlas;
        const CIGrTexture2dData * data       = IGrTexture2dGetData(IGrTextureFromHandle(atlas.texture));
        EXPECT_TRUE(data && data->m_levels == 6 && atlas.m_tileDims.x == 2 && data->m_dims.x == 512);
        for (unsigned level = 0; data && level < data->m_levels; ++level) {
            const unsigned    slot   = 64u >> level;      // blocks per slot side
            const unsigned    pitch  = atlas.m_tileDims.x * slot;
            const TrnWBlock * blocks = (const TrnWBlock *)data->m_bits[level];
            for (unsigned t = 0; t < 3; ++t) {
                const unsigned sx = (t + 1) % atlas.m_tileDims.x, sy = (t + 1) / atlas.m_tileDims.x;
                for (unsigned y = 0; y < slot; ++y)
                    for (unsigned x = 0; x < slot; ++x)
                        for (unsigned i = 0; i < 16; ++i)
                            if (TexelOf(blocks[(sy * slot + y) * pitch + sx * slot + x], i) != ((u32)colors[t] << 4 | 15)
                                && !atlasWrong++)
                                ADD_FAILURE() << "atlas: tile " << t << " level " << level << " block " << x << ", " << y;
            }
        }

        for (unsigned t = 0; t < 3 && t < m_state.tileSet.records.Count(); ++t) {
            const TrnTileTexture * record = m_state.tileSet.records[t];
            for (unsigned level = 0; level < 4; ++level) {
                const u8 * cell = (const u8 *)record->loRes[level];
                TrnDxt1Block chosen[4];
                for (TrnDxt1Block & b : chosen)
                    TrnTexBlockChoose(&b, cell, g_trnTexClearBlock, g_trnTexClearBlock);
                TrnDxt1Block halved;
                TrnTexBlockReduce(&halved, chosen, 2);
                for (const TrnDxt1Block & b : { chosen[0], halved }) {
                    TrnTexel texels[16];
                    TrnTexBlockDecode(texels, b.c0, b.c1, b.indices);
                    for (const TrnTexel & x : texels)
                        if ((u16)(x.r << 11 | x.g << 5 | x.b) != colors[t] && !blendWrong++)
                            ADD_FAILURE() << "distant blocks: tile " << t << " level " << level;
                }
            }
        }
        EXPECT_EQ(atlasWrong, 0u);
        EXPECT_EQ(blendWrong, 0u);
        // The atlas texture goes before the device.
        TrnTileSetClear(&m_state.tileSet);
    }
}
