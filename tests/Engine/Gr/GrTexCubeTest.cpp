// GrTexCubeTest: cube textures: making them, DDS cube files shared by name and read over sub-frames, refused files, and the back-end's face blits.
#include "Engine/Gr/GrTexCube.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTex2d.h"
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

namespace GrTexCubeTestNs {

// Opaque colours one per face, exact in RGB 565.
static const u32 CubeFaceColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

static u16 CubeTo565 (u32 argb) {
    return (u16)((((argb >> 19) & 0x1F) << 11) | (((argb >> 10) & 0x3F) << 5) | ((argb >> 3) & 0x1F));
}

static u32 CubeSide (u32 side, u32 level) {
    return side >> level ? side >> level : 1;
}

// Bytes of one DXT1 level: whole 4 x 4 blocks of 8 bytes.
static u32 CubeDxt1LevelBytes (u32 width, u32 height, u32 level) {
    return ((CubeSide(width, level) + 3) / 4) * ((CubeSide(height, level) + 3) / 4) * 8;
}

// A DDS file of DXT1 levels as the format lays it out: the 128-byte header
// (magic, header size 124, flags caps | height | width | pixel format |
// mip count | linear size, pixel format by four-character code), then each
// face's chain in turn. Byte n of face f's data is 0x40 f + 7 n + seed.
static std::string CubeDdsFile (u32 width, u32 height, u32 levels, bool cube, u8 seed = 0) {
    std::string bytes(128, '\0');
    auto put = [&](size_t offset, u32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (char)(u8)(v >> (8 * i));
    };
    memcpy(&bytes[0], "DDS ", 4);
    put(4, 124);
    put(8, 0xA1007);
    put(12, height);
    put(16, width);
    put(28, levels);
    put(76, 32);
    put(80, 0x4);
    memcpy(&bytes[84], "DXT1", 4);
    put(108, 0x401008);
    put(112, cube ? 0xFE00 : 0);
    for (u32 face = 0; face < (cube ? 6u : 1u); ++face) {
        u32 n = 0;
        for (u32 level = 0; level < levels; ++level)
            for (u32 b = 0; b < CubeDxt1LevelBytes(width, height, level); ++b, ++n)
                bytes.push_back((char)(u8)(0x40 * face + 7 * n + seed));
    }
    return bytes;
}

// Where face f's level starts in a file made by CubeDdsFile.
static size_t CubeDdsOffset (u32 width, u32 height, u32 levels, u32 face, u32 level) {
    size_t faceBytes = 0, levelStart = 0;
    for (u32 n = 0; n < levels; ++n) {
        if (n == level)
            levelStart = faceBytes;
        faceBytes += CubeDxt1LevelBytes(width, height, n);
    }
    return 128 + face * faceBytes + levelStart;
}

// The Error lines logged while it lives (reading a capture empties it).
class CubeErrorLog {
public:
    int Count (const std::wstring & text) {
        Pull();
        int count = 0;
        for (const std::wstring & line : m_errors)
            count += line.find(text) != std::wstring::npos;
        return count;
    }
    int All () {
        Pull();
        return (int)m_errors.size();
    }

private:
    void Pull () {
        for (const TestLogLine & line : m_capture.Lines())
            if (line.first == LOG_ERROR)
                m_errors.push_back(line.second);
    }
    CTestLogCapture           m_capture;
    std::vector<std::wstring> m_errors;
};

class GrTexCubeTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"GrTexCubeTest");
        EnterInteractive();
        m_liveAtStart = GrTextureCubeGetLiveCount();
    }
    void TearDown () override {
        for (HGrTexture handle : m_handles)
            HandleClose(handle);
        for (void ** block : m_blocks)
            MemFree(block);
        EXPECT_EQ(GrTextureCubeGetLiveCount(), m_liveAtStart) << "cube data outlived every handle";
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
    static CIGrTextureCubeData * Data (HGrTexture handle) {
        return IGrTextureCubeGetData(IGrTextureFromHandle(handle));
    }
    static u32 Id (HGrTexture handle) { return IGrTextureGetId(IGrTextureFromHandle(handle)); }
    std::wstring Path (const wchar_t * name) const { return m_folder + L"\\" + name; }

    // An ARGB 8888 cube block (library layout) whose face f is colour f at
    // its first `filled` levels and 0 elsewhere; freed at the end unless handed over.
    void ** MakeFaces (Coord2u dims, u32 filled, bool keep = true) {
        void ** cube = ImgMemAllocCubeFormat(GR_FORMAT_ARGB8888, dims, 0);
        for (u32 face = 0; face < 6; ++face) {
            void ** table = (void **)cube[face];
            for (u32 level = 0; level < ImgCalcLevelCount(dims); ++level) {
                u32 * p     = (u32 *)table[level];
                u32   count = CubeSide(dims.x, level) * CubeSide(dims.y, level);
                for (u32 i = 0; i < count; ++i)
                    p[i] = level < filled ? CubeFaceColors[face] : 0;
            }
        }
        if (keep)
            m_blocks.push_back(cube);
        return cube;
    }

    std::wstring WriteFile (const wchar_t * name, const std::string & bytes) {
        std::wstring path = Path(name);
        FILE *       out  = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(out, nullptr);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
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

    // Load steps until done() holds, at most `limit`; file reads complete on
    // the file layer's workers, so each step gives them a moment.
    template <class Done>
    static void RunSteps (int limit, Done && done) {
        for (int step = 0; step < limit && !done(); ++step) {
            Sleep(2);
            GrTextureCubeLoadStep();
        }
    }

    // The transparent placeholder: 4 x 4 DXT1, every face's first level the all-ones block.
    static void ExpectPlaceholder (CIGrTextureCubeData * data, u32 levels) {
        EXPECT_TRUE(data->IsReady());
        EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_DXT1);
        EXPECT_EQ(data->m_dims.x, 4u);
        EXPECT_EQ(data->m_dims.y, 4u);
        EXPECT_EQ(data->m_levels, levels);
        ASSERT_NE(data->m_bits, nullptr);
        for (u32 face = 0; face < 6; ++face) {
            const u8 * block = (const u8 *)((void **)data->m_bits[face])[0];
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(block[i], 0xFF) << "face " << face << " byte " << i;
        }
    }

    std::wstring            m_folder;
    HArchive                m_archive     = nullptr;
    u32                     m_liveAtStart = 0;
    std::vector<HGrTexture> m_handles;
    std::vector<void **>    m_blocks;
};

//============================================================================
// Making cube textures from memory
//============================================================================
TEST_F(GrTexCubeTest, FlagsDecideTheLevelsAndMissingLevelsAreGenerated) {
    struct Case {
        u32  flags;
        u32  given;         // levels the caller provides (of the 4 of 8 x 8)
        u32  levels;        // the texture's
        u32  dataFlags;
        bool hasBits;
    };
    const Case cases[] = {
        {0, 1, 4, 0, true},
        {0, 4, 4, 0, true},
        {GR_TEXTURE_NO_MIP_LEVELS, 3, 1, GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL, true},
        {GR_TEXTURE_CURSOR, 1, 1, GR_TEXTURE_CURSOR | GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL, true},
        {GR_TEXTURE_FORCE_MIP_LEVELS, 2, 2, GR_TEXTURE_FORCE_MIP_LEVELS, true},
        {GR_TEXTURE_BLIT_SOURCE | 0x1000000, 2, 4, GR_TEXTURE_BLIT_SOURCE | 0x1000000, true},
        {DDI_TEXTURE_RENDER_TARGET, 1, 1,
         DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL, false},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " given " << c.given);
        void **               faces  = MakeFaces(Coord2u{8, 8}, c.given);
        HGrTexture            handle = Keep(GrTextureCubeCreate(faces, GR_FORMAT_ARGB8888, Coord2u{8, 8}, c.given,
                                                                c.flags));
        CIGrTextureCubeData * data   = Data(handle);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_levels, c.levels);
        EXPECT_EQ(data->GetFlags(), c.dataFlags);
        EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_ARGB8888);
        EXPECT_TRUE(data->IsReady());
        EXPECT_EQ(GrDdiTextureGetType(Id(handle)), (u32)DDI_TEXTURE_CUBE);
        ASSERT_EQ(data->m_bits != nullptr, c.hasBits);
        if (!c.hasBits)
            continue;
        EXPECT_NE(data->m_bits, faces) << "the caller's block is copied";
        // A solid face shrinks to the same colour at every level.
        for (u32 face = 0; face < 6; ++face) {
            void ** table = (void **)data->m_bits[face];
            for (u32 level = 0; level < c.levels; ++level) {
                const u32 * p = (const u32 *)table[level];
                for (u32 i = 0; i < CubeSide(8, level) * CubeSide(8, level); ++i)
                    ASSERT_EQ(p[i], CubeFaceColors[face]) << "face " << face << " level " << level << " pixel " << i;
            }
        }
    }
}

TEST_F(GrTexCubeTest, HandedOverBlockIsTakenInLibraryLayoutElseCopied) {
    // The library's own layout of the whole chain: taken as it is.
    void **    own     = MakeFaces(Coord2u{8, 8}, 4, false);
    HGrTexture adopted = Keep(GrTextureCubeCreate(own, GR_FORMAT_ARGB8888, Coord2u{8, 8}, 4,
                                                  GR_TEXTURE_TRANSFER_OWNERSHIP));
    EXPECT_EQ(Data(adopted)->m_bits, own);
    EXPECT_EQ(Data(adopted)->GetFlags(), 0u) << "the hand-over flag is not kept";

    // A 16 x 16 block told to be 8 x 8: copied (the first 64 pixels of each face), and freed.
    void **    other  = MakeFaces(Coord2u{16, 16}, 5, false);
    HGrTexture copied = Keep(GrTextureCubeCreate(other, GR_FORMAT_ARGB8888, Coord2u{8, 8}, 1,
                                                 GR_TEXTURE_TRANSFER_OWNERSHIP));
    CIGrTextureCubeData * data = Data(copied);
    ASSERT_NE(data->m_bits, nullptr);
    EXPECT_NE(data->m_bits, other);
    EXPECT_EQ(data->m_levels, 4u);
    for (u32 face = 0; face < 6; ++face)
        EXPECT_EQ(((u32 *)((void **)data->m_bits[face])[3])[0], CubeFaceColors[face]) << face;
}

TEST_F(GrTexCubeTest, BadArgumentsAreFatal) {
    void ** faces = MakeFaces(Coord2u{8, 8}, 1);
    struct Case {
        void **      bits;
        u32          format;
        Coord2u      dims;
        u32          levels;
        u32          flags;
        const char * text;
    };
    const Case cases[] = {
        {nullptr, GR_FORMAT_ARGB8888, {8, 8}, 1, 0, "bits"},
        {faces, GR_FORMATS, {8, 8}, 1, 0, "format < GR_FORMATS"},
        {faces, GR_FORMAT_P8, {8, 8}, 1, 0, "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)"},
        {faces, GR_FORMAT_ARGB8888, {2, 2}, 1, 0, "!CIGrTextureCubeData::CheckDimsError(dims)"},
        {faces, GR_FORMAT_ARGB8888, {8, 2}, 1, 0, "!CIGrTextureCubeData::CheckDimsError(dims)"},
        {faces, GR_FORMAT_ARGB8888, {8, 12}, 1, 0, "!CIGrTextureCubeData::CheckDimsError(dims)"},
        {faces, GR_FORMAT_ARGB8888, {8, 8}, 0, 0, "levels"},
        {faces, GR_FORMAT_ARGB8888, {8, 8}, 1, GR_TEXTURE_ENABLE_MODIFICATION,
         "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)"},
    };
    for (const Case & c : cases)
        EXPECT_ASSERTION(GrTextureCubeCreate(c.bits, c.format, c.dims, c.levels, c.flags), c.text);

    std::wstring name = Path(L"sky.dds");
    struct FileCase {
        const wchar_t * name;
        u32             flags;
        const char *    text;
    };
    const FileCase fileCases[] = {
        {nullptr, 0, "filename"},
        {name.c_str(), GR_TEXTURE_CURSOR, "!(flags & GR_TEXTURE_CURSOR)"},
        {name.c_str(), GR_TEXTURE_TRANSFER_OWNERSHIP, "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)"},
        {name.c_str(), GR_TEXTURE_ENABLE_MODIFICATION, "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)"},
    };
    for (const FileCase & c : fileCases)
        EXPECT_ASSERTION(GrTextureCubeCreateFromFile(c.name, c.flags), c.text);
}

TEST_F(GrTexCubeTest, DimsCheckAcceptsPowersOfTwoFromFour) {
    struct Case {
        Coord2u         dims;
        const wchar_t * error;
    };
    const Case cases[] = {
        {{4, 4}, nullptr},
        {{4, 2048}, nullptr},
        {{2, 2}, L"Cube texture '%s' dimensions too small"},
        {{16, 3}, L"Cube texture '%s' dimensions too small"},
        {{0, 0}, L"Cube texture '%s' dimensions too small"},
        {{24, 32}, L"Cube texture '%s' dimensions not a power of two"},
        {{32, 24}, L"Cube texture '%s' dimensions not a power of two"},
    };
    for (const Case & c : cases) {
        const wchar_t * error = CIGrTextureCubeData::CheckDimsError(c.dims);
        if (!c.error)
            EXPECT_EQ(error, nullptr) << c.dims.x << " x " << c.dims.y;
        else
            EXPECT_STREQ(error, c.error) << c.dims.x << " x " << c.dims.y;
    }
}

// Cube data is read only: every handle shares one reference, and nothing copies it.
TEST_F(GrTexCubeTest, HandlesShareTheOneReadOnlyReference) {
    HGrTexture handle = Keep(GrTextureCubeCreate(MakeFaces(Coord2u{4, 4}, 1), GR_FORMAT_ARGB8888, Coord2u{4, 4},
                                                 1, 0));
    HGrTexture second = Keep(GrTextureDuplicate(handle));
    EXPECT_NE(second, handle);
    EXPECT_EQ(IGrTextureFromHandle(second), IGrTextureFromHandle(handle));
    EXPECT_STREQ(handle->typeName, "HGrTextureCube");
    EXPECT_STREQ(second->typeName, "HGrTextureCube");
    CIGrTextureCubeData * data = Data(handle);
    EXPECT_EQ(data->m_readOnlyTexture, IGrTextureFromHandle(handle));
    EXPECT_EQ(data->m_ownerCount, 1u);
    EXPECT_FALSE(data->PrepareModify());
    EXPECT_FALSE(data->Save(Path(L"cube.dds").c_str()));
    EXPECT_ASSERTION(data->Duplicate(0), "0");
    EXPECT_EQ(IGrTextureGetType(IGrTextureFromHandle(handle)), (u32)DDI_TEXTURE_CUBE);
    EXPECT_EQ(IGrTexture2dGetData(IGrTextureFromHandle(handle)), nullptr);
}

//============================================================================
// Files
//============================================================================
TEST_F(GrTexCubeTest, FilesAreSharedPerNameIgnoringCaseAndPerMipSetting) {
    std::string  file  = CubeDdsFile(8, 8, 4, true, 3);
    std::wstring path  = WriteFile(L"Sky.dds", file);
    std::wstring upper = path;
    for (wchar_t & c : upper)
        c = (wchar_t)towupper(c);

    HGrTexture first  = Keep(GrTextureCubeCreateFromFile(path.c_str(), 0));
    HGrTexture second = Keep(GrTextureCubeCreateFromFile(upper.c_str(), 0x1000000));
    HGrTexture noMips = Keep(GrTextureCubeCreateFromFile(path.c_str(), GR_TEXTURE_NO_MIP_LEVELS));
    EXPECT_EQ(Data(first), Data(second));
    EXPECT_EQ(IGrTextureFromHandle(first), IGrTextureFromHandle(second)) << "one reference for every handle";
    EXPECT_NE(Data(first), Data(noMips));
    EXPECT_EQ(Data(first)->GetFlags(), 0x1000000u) << "later requests add their flags";

    // A back-end that needs the levels finishes the read at once.
    u32 dims[2] = {0, 0}, levels = 0, flags = 0;
    GrDdiTextureGetLevels(Id(first), dims, &levels, &flags);
    EXPECT_EQ(dims[0], 8u);
    EXPECT_EQ(dims[1], 8u);
    EXPECT_EQ(levels, 4u);
    GrDdiTextureGetLevels(Id(noMips), dims, &levels, &flags);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(flags, (u32)(GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL));

    CIGrTextureCubeData * data = Data(first);
    EXPECT_TRUE(data->IsReady());
    EXPECT_EQ(data->GetFormat(), (u32)GR_FORMAT_DXT1);
    ASSERT_NE(data->m_file, nullptr);
    EXPECT_FALSE(data->m_file->IsPending());
    for (u32 face = 0; face < 6; ++face)
        for (u32 level = 0; level < 4; ++level)
            EXPECT_EQ(memcmp(((void **)data->m_bits[face])[level], &file[CubeDdsOffset(8, 8, 4, face, level)],
                             CubeDxt1LevelBytes(8, 8, level)),
                      0)
                << "face " << face << " level " << level;

    // The entry leaves the table with its data: a later request reads the file anew.
    HandleClose(first);
    HandleClose(second);
    m_handles.erase(m_handles.begin(), m_handles.begin() + 2);
    HGrTexture again = Keep(GrTextureCubeCreateFromFile(path.c_str(), 0));
    EXPECT_EQ(Data(again)->GetFlags(), 0u);
}

TEST_F(GrTexCubeTest, FileOfOneLevelGetsTheRestGenerated) {
    std::string  file = CubeDdsFile(16, 8, 1, true);
    std::wstring path = WriteFile(L"one.dds", file);
    HGrTexture   handle = Keep(GrTextureCubeCreateFromFile(path.c_str(), 0));
    u32          dims[2], levels, flags;
    GrDdiTextureGetLevels(Id(handle), dims, &levels, &flags);
    EXPECT_EQ(dims[0], 16u);
    EXPECT_EQ(dims[1], 8u);
    EXPECT_EQ(levels, 5u);
    CIGrTextureCubeData * data = Data(handle);
    for (u32 face = 0; face < 6; ++face) {
        void ** table = (void **)data->m_bits[face];
        EXPECT_EQ(memcmp(table[0], &file[CubeDdsOffset(16, 8, 1, face, 0)], 64), 0) << face;
        for (u32 level = 1; level < 5; ++level)
            EXPECT_NE(table[level], nullptr) << face << " " << level;
    }
}

TEST_F(GrTexCubeTest, MissingFileLogsOnceAndShowsTheTransparentPlaceholder) {
    struct Case {
        u32 flags;
        u32 levels;
    };
    const Case cases[] = {{0, 3}, {GR_TEXTURE_NO_MIP_LEVELS, 1}};
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        CubeErrorLog log;
        std::wstring    path   = Path(L"missing.dds");
        HGrTexture      handle = Keep(GrTextureCubeCreateFromFile(path.c_str(), c.flags));
        EXPECT_EQ(log.Count(L"Cube texture '" + path + L"' file not found"), 1);
        EXPECT_EQ(log.All(), 1);
        CIGrTextureCubeData * data = Data(handle);
        EXPECT_EQ(data->m_file, nullptr) << "nothing is left to retry";
        ExpectPlaceholder(data, c.levels);

        // Later steps and a back-end's fetch say nothing more.
        for (u32 step = 0; step < 2 * GR_TEXTURE_CUBE_POLL_FRAMES; ++step)
            GrTextureCubeLoadStep();
        u32 dims[2], levels, flags;
        GrDdiTextureGetLevels(Id(handle), dims, &levels, &flags);
        EXPECT_EQ(dims[0], 4u);
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(log.All(), 1);
    }
}

TEST_F(GrTexCubeTest, UnreadableAndBadlySizedFilesShowThePlaceholder) {
    struct Case {
        const wchar_t * name;
        std::string     bytes;
        const wchar_t * error;
    };
    const Case cases[] = {
        {L"small.dds", CubeDdsFile(2, 2, 1, true), L"dimensions too small"},
        {L"narrow.dds", CubeDdsFile(16, 2, 1, true), L"dimensions too small"},
        {L"odd.dds", CubeDdsFile(12, 12, 1, true), L"dimensions not a power of two"},
        {L"flat.dds", CubeDdsFile(8, 8, 1, false), L"format unrecognized"},
        {L"junk.dds", std::string("not an image at all"), L"format unrecognized"},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        CubeErrorLog log;
        std::wstring    path   = WriteFile(c.name, c.bytes);
        HGrTexture      handle = Keep(GrTextureCubeCreateFromFile(path.c_str(), 0));
        u32             dims[2], levels, flags;
        GrDdiTextureGetLevels(Id(handle), dims, &levels, &flags);
        EXPECT_EQ(log.Count(L"Cube texture '" + path + L"' " + c.error), 1);
        EXPECT_EQ(log.All(), 1);
        CIGrTextureCubeData * data = Data(handle);
        ExpectPlaceholder(data, 3);
        EXPECT_EQ(dims[0], 4u);
        EXPECT_EQ(levels, 3u);
        // The entry stays: the name keeps naming this data.
        EXPECT_NE(data->m_file, nullptr);
        EXPECT_EQ(Data(Keep(GrTextureCubeCreateFromFile(path.c_str(), 0))), data);
    }
}

TEST_F(GrTexCubeTest, ArchiveFileNotYetStoredStaysPendingSilentlyThenLoads) {
    OpenArchive();
    wchar_t name[3];
    MakeArchiveFilePath(0x4321, name);
    CubeErrorLog          log;
    HGrTexture            handle = Keep(GrTextureCubeCreateFromFile(name, 0));
    CIGrTextureCubeData * data   = Data(handle);
    ASSERT_NE(data->m_file, nullptr);
    EXPECT_FALSE(data->IsReady());

    // Without pixels the back-ends see the 4 x 4 DXT1 stand-in of one level.
    u32 dims[2], levels, flags, format, bitsPerPixel;
    GrDdiTextureGetLevels(Id(handle), dims, &levels, &flags);
    EXPECT_EQ(dims[0], 4u);
    EXPECT_EQ(dims[1], 4u);
    EXPECT_EQ(levels, 1u);
    EXPECT_TRUE(GrDdiTextureGetFormat(Id(handle), 0, &format, &bitsPerPixel));
    EXPECT_EQ(format, (u32)GR_FORMAT_DXT1);
    EXPECT_TRUE(GrDdiTextureGetFormat(Id(handle), 1, &format, &bitsPerPixel));
    EXPECT_EQ(format, (u32)GR_FORMAT_DXT3);

    // Tried every ten sub-frames, the first time ten after creation.
    u32 created = GrTextureCubeGetSubFrame();
    EXPECT_EQ(data->m_file->m_lastTry, created);
    for (u32 step = 1; step <= 25; ++step) {
        GrTextureCubeLoadStep();
        EXPECT_EQ(data->m_file->m_lastTry, created + (step / 10) * 10) << "step " << step;
    }
    EXPECT_TRUE(data->m_file->IsPending());
    EXPECT_FALSE(data->IsReady());
    EXPECT_EQ(log.All(), 0);

    std::string file = CubeDdsFile(32, 32, 6, true, 9);
    Store(0x4321, file);
    RunSteps(5 * GR_TEXTURE_CUBE_POLL_FRAMES, [data] { return !data->m_file->IsPending(); });
    EXPECT_FALSE(data->m_file->IsPending());
    EXPECT_TRUE(data->IsReady());
    EXPECT_EQ(data->m_dims.x, 32u);
    EXPECT_EQ(data->m_levels, 6u);
    EXPECT_EQ(memcmp(((void **)data->m_bits[5])[0], &file[CubeDdsOffset(32, 32, 6, 5, 0)], 512), 0);
    EXPECT_EQ(log.All(), 0);
}

TEST_F(GrTexCubeTest, ArchiveErrorsNameTheFileId) {
    OpenArchive();
    Store(0x5A5A, CubeDdsFile(2, 2, 1, true));
    wchar_t name[3];
    MakeArchiveFilePath(0x5A5A, name);
    CubeErrorLog log;
    HGrTexture      handle = Keep(GrTextureCubeCreateFromFile(name, 0));
    RunSteps(5 * GR_TEXTURE_CUBE_POLL_FRAMES, [handle] { return Data(handle)->IsReady(); });
    EXPECT_EQ(log.Count(L"Cube texture '0x005a5a' dimensions too small"), 1);
    ExpectPlaceholder(Data(handle), 3);
}

TEST_F(GrTexCubeTest, LargeFileEndsTheSubFramesLoadingPass) {
    OpenArchive();
    // Two files above the budget: whichever is read first, the other waits for a later sub-frame.
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 2654435761u >> 13);
    const FileId ids[2] = {0x3001, 0x3002};
    HGrTexture   handles[2];
    for (int i = 0; i < 2; ++i) {
        wchar_t name[3];
        MakeArchiveFilePath(ids[i], name);
        handles[i] = Keep(GrTextureCubeCreateFromFile(name, 0));
    }
    for (FileId id : ids)
        Store(id, big);

    CubeErrorLog log;
    int readStep[2] = {-1, -1};
    for (int step = 0; step < 6 * GR_TEXTURE_CUBE_POLL_FRAMES; ++step) {
        Sleep(2);
        GrTextureCubeLoadStep();
        for (int i = 0; i < 2; ++i)
            if (readStep[i] < 0 && Data(handles[i])->IsReady())
                readStep[i] = step;
    }
    ASSERT_GE(readStep[0], 0);
    ASSERT_GE(readStep[1], 0);
    EXPECT_NE(readStep[0], readStep[1]);
    EXPECT_EQ(log.Count(L"format unrecognized"), 2);
}

//============================================================================
// Face blits for the back-ends
//============================================================================
TEST_F(GrTexCubeTest, BltConvertsOneFaceLevelIntoTheDestination) {
    HGrTexture handle = Keep(GrTextureCubeCreate(MakeFaces(Coord2u{8, 8}, 1), GR_FORMAT_ARGB8888, Coord2u{8, 8},
                                                 1, 0));
    struct Case {
        u32 face, level, format;
    };
    const Case cases[] = {
        {0, 0, GR_FORMAT_ARGB8888}, {3, 1, GR_FORMAT_ARGB8888}, {5, 3, GR_FORMAT_ARGB8888},
        {1, 0, GR_FORMAT_RGB565},   {4, 2, GR_FORMAT_RGB565},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " level " << c.level << " format " << c.format);
        // A destination of 8 x 8 pixels with a sentinel wherever the level does not reach.
        const u32 side     = CubeSide(8, c.level);
        const u32 texel    = c.format == GR_FORMAT_RGB565 ? 2 : 4;
        const u32 pitch    = 8 * texel;
        std::vector<u8> dest(8 * pitch, 0xCD);
        DdiTextureCubeBltArgs args = {Id(handle), c.face, c.format, dest.data(), pitch, c.level};
        DdiTextureCubeBlt(&args);
        for (u32 y = 0; y < 8; ++y) {
            for (u32 x = 0; x < 8; ++x) {
                const u8 * p = &dest[y * pitch + x * texel];
                u32 got = texel == 2 ? (u32)(p[0] | p[1] << 8) : (u32)(p[0] | p[1] << 8 | p[2] << 16 | (u32)p[3] << 24);
                u32 want;
                if (x >= side || y >= side)
                    want = texel == 2 ? 0xCDCDu : 0xCDCDCDCDu;
                else
                    want = texel == 2 ? CubeTo565(CubeFaceColors[c.face]) : CubeFaceColors[c.face];
                ASSERT_EQ(got, want) << x << ", " << y;
            }
        }
    }
}

TEST_F(GrTexCubeTest, BltWithoutPixelsGivesTheTransparentBlockShrunkByTheLevel) {
    OpenArchive();
    wchar_t name[3];
    MakeArchiveFilePath(0x6000, name);
    HGrTexture handle = Keep(GrTextureCubeCreateFromFile(name, 0));
    ASSERT_EQ(Data(handle)->m_bits, nullptr);
    const u32 sides[] = {4, 2, 1, 1, 1};
    for (u32 level = 0; level < 5; ++level) {
        u32                   dest[16];
        DdiTextureCubeBltArgs args = {Id(handle), level % 6, GR_FORMAT_ARGB8888, dest, 16, level};
        for (u32 & p : dest)
            p = 0xCDCDCDCD;
        DdiTextureCubeBlt(&args);
        for (u32 i = 0; i < 16; ++i) {
            bool inside = i % 4 < sides[level] && i / 4 < sides[level];
            if (inside)
                EXPECT_EQ(dest[i] >> 24, 0u) << "level " << level << " pixel " << i << " is transparent";
            else
                EXPECT_EQ(dest[i], 0xCDCDCDCDu) << "level " << level << " pixel " << i << " is left alone";
        }
    }
}

TEST_F(GrTexCubeTest, BltOfWrongKindOrLevelIsFatal) {
    HGrTexture cube   = Keep(GrTextureCubeCreate(MakeFaces(Coord2u{8, 8}, 1), GR_FORMAT_ARGB8888, Coord2u{8, 8},
                                                 1, 0));
    HGrTexture target = Keep(GrTextureCubeCreate(MakeFaces(Coord2u{8, 8}, 1), GR_FORMAT_ARGB8888, Coord2u{8, 8},
                                                 1, DDI_TEXTURE_RENDER_TARGET));
    HGrTexture flat   = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 0, 0);
    u32        dest[64];
    struct Case {
        u32          id, face, level;
        const char * text;
    };
    const Case cases[] = {
        {Id(flat), 0, 0, "data.GetType() == DDI_TEXTURE_CUBE"},
        {Id(target), 0, 0, "!(m_flags & DDI_TEXTURE_RENDER_TARGET)"},
        {Id(cube), 0, 4, "level < m_levels"},
        {Id(cube), 6, 0, "args->face < GR_TEXTURE_CUBE_FACES"},
    };
    for (const Case & c : cases) {
        DdiTextureCubeBltArgs args = {c.id, c.face, GR_FORMAT_ARGB8888, dest, 32, c.level};
        EXPECT_ASSERTION(DdiTextureCubeBlt(&args), c.text);
    }
    HandleClose(flat);
}

//============================================================================
// Through a device
//============================================================================
class GrTexCubeDeviceTest : public GrTexCubeTest {
protected:
    void SetUp () override {
        GrTexCubeTest::SetUp();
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
        GrTexCubeTest::TearDown();
    }

    size_t Destroys (u32 id) const {
        size_t count = 0;
        for (const DdiCommand * command : m_backend.AllRecords())
            count += command->type == DDI_CMD_DESTROY_OBJECT
                     && GrTestBackend::Word(command, offsetof(DdiCmdDestroyObject, kind)) == DDI_ID_TEXTURE
                     && GrTestBackend::Word(command, offsetof(DdiCmdDestroyObject, id)) == id;
        return count;
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
    u32                    m_index  = 0;
};

// Each flush opens a sub-frame, and each sub-frame gives the reader a step;
// pixels that arrive make the back-end drop the stand-in it built, once.
TEST_F(GrTexCubeDeviceTest, ArrivingPixelsReplaceTheBackEndsCopyOnce) {
    OpenArchive();
    wchar_t name[3];
    MakeArchiveFilePath(0x7000, name);
    HGrTexture handle = Keep(GrTextureCubeCreateFromFile(name, 0));
    u32        id     = Id(handle);

    // The back-end builds its stand-in through the upcall table.
    typedef void (*GetLevels)(u32, u32 *, u32 *, u32 *);
    typedef void (*SetBit)(u32, u32, u32);
    u32 dims[2], levels, flags;
    ((GetLevels)m_backend.upcalls->entry[GR_UPCALL_TEXTURE_GET_LEVELS])(id, dims, &levels, &flags);
    ((SetBit)m_backend.upcalls->entry[GR_UPCALL_ID_SET_DEVICE_BIT])(m_index, DDI_ID_TEXTURE, id);
    m_backend.Clear();

    u32 subFrame = GrTextureCubeGetSubFrame();
    ASSERT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ(GrTextureCubeGetSubFrame(), subFrame + 1);
    EXPECT_EQ(Destroys(id), 0u);

    Store(0x7000, CubeDdsFile(8, 8, 4, true));
    for (int flush = 0; flush < 5 * GR_TEXTURE_CUBE_POLL_FRAMES && !Data(handle)->IsReady(); ++flush) {
        Sleep(2);
        ASSERT_TRUE(GrDeviceFlush(m_device));
    }
    ASSERT_TRUE(Data(handle)->IsReady());
    ASSERT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ(Destroys(id), 1u);

    // Through the table the back-end now reads the file's faces.
    typedef void (*Blt)(const DdiTextureCubeBltArgs *);
    u32                   dest[16];
    DdiTextureCubeBltArgs args = {id, 2, GR_FORMAT_ARGB8888, dest, 16, 3};
    ((Blt)m_backend.upcalls->entry[GR_UPCALL_TEXTURE_CUBE_BLT])(&args);
    ((GetLevels)m_backend.upcalls->entry[GR_UPCALL_TEXTURE_GET_LEVELS])(id, dims, &levels, &flags);
    EXPECT_EQ(dims[0], 8u);
    EXPECT_EQ(levels, 4u);
}

} // namespace GrTexCubeTestNs
