// GrMatFileTest: material files and bytes: loading and its refusals, binding against the caller's textures, the stages of data shaders, and the precompiled-shader chunk check and technique choice.
#include "Engine/Gr/GrMatFile.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "GrMatFileWriter.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>
#include <string>
#include <vector>

namespace GrMatFileTest {

static const i32 kMatfNone = 0x7FFFFFFF;

static int MatfLogCount (const std::vector<TestLogLine> & lines, int severity, const std::wstring & text) {
    int count = 0;
    for (const TestLogLine & line : lines)
        count += (severity < 0 || line.first == severity) && line.second == text;
    return count;
}

static std::wstring MatfWide (const std::string & text) {
    return std::wstring(text.begin(), text.end());
}

//============================================================================
// Fixture: textures to bind against, scratch files, an archive
//============================================================================
class MatfFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"GrMatFileTest");
        EnterInteractive();
        for (HGrTexture & t : m_tex)
            t = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, 0);
    }
    void TearDown () override {
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        for (HGrTexture t : m_tex)
            HandleClose(t);
        LeaveInteractive();
        if (m_archive) {
            FileArchiveSetDefault(nullptr);
            HandleClose(m_archive);
        }
        TestRemoveTree(m_folder);
    }

    HGrMaterial Keep (HGrMaterial m) {
        m_materials.push_back(m);
        return m;
    }
    HGrMaterial FromData (const std::string & bytes, unsigned textures = 1, unsigned transforms = 0,
                          const i32 * transform = nullptr, u32 flags = 0) {
        return Keep(GrMaterialCreateFromData((u32)bytes.size(), bytes.data(), textures, m_tex, transforms, transform,
                                             flags));
    }
    std::wstring Write (const wchar_t * name, const std::string & bytes) {
        std::wstring path = m_folder + L"\\" + name;
        FILE * f = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }
    void OpenArchive () {
        PropContextSet(m_prevContext);
        unsigned error = 99;
        m_archive = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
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
    static u32 SortOrder (HGrMaterial m) {
        u32 shaderId, shaderFlags, setId, flags, sortOrder;
        GrMaterialGetDrawInfo(m, &shaderId, &shaderFlags, &setId, &flags, &sortOrder);
        return sortOrder;
    }
    static u32 ShaderId (HGrMaterial m) {
        u32 shaderId, shaderFlags, setId, flags, sortOrder;
        GrMaterialGetDrawInfo(m, &shaderId, &shaderFlags, &setId, &flags, &sortOrder);
        return shaderId;
    }
    static u32 ShaderFlags (HGrMaterial m) {
        u32 shaderId, shaderFlags, setId, flags, sortOrder;
        GrMaterialGetDrawInfo(m, &shaderId, &shaderFlags, &setId, &flags, &sortOrder);
        return shaderFlags;
    }
    static CIGrMaterialData * Data (HGrMaterial m) {
        return IGrShaderGetData(IGrMaterialFromHandle(m)->m_shader);
    }

    std::wstring             m_folder;
    HArchive                 m_archive = nullptr;
    HGrTexture               m_tex[3]  = {};
    std::vector<HGrMaterial> m_materials;
};

static std::string MatfSimple (MatfHeader h = MatfHeader()) {
    return MatfFile({{"GRMT", MatfGrmt(h)}});
}

//============================================================================
// Loading files
//============================================================================
TEST_F(MatfFixture, RefusedFilesLogTheReasonAndStayInvalid) {
    std::string good = MatfSimple();
    struct {
        const wchar_t * name;
        std::string     bytes;
        const char *    reason;
    } cases[] = {
        {L"empty.mat", "", "No or insufficient data"},
        {L"two.mat", "QM", "No or insufficient data"},
        {L"seven.mat", "QMAT\x04\0\0", "No or insufficient data"},
        {L"magic.mat", MatfFile({{"GRMT", MatfGrmt(MatfHeader())}}, 4, "QMAX"), "Incorrect signature"},
        {L"version.mat", MatfFile({{"GRMT", MatfGrmt(MatfHeader())}}, 3), "Incorrect version"},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(std::string(c.reason) + " " + std::to_string(c.bytes.size()));
        std::wstring    path = Write(c.name, c.bytes);
        CTestLogCapture log;
        HGrMaterial     m = Keep(GrMaterialLoad(path.c_str(), 1, m_tex, 0, nullptr, 0));
        EXPECT_FALSE(GrMaterialIsValid(m));
        std::wstring want = L"Failed to load material from '" + path + L"': " + MatfWide(c.reason);
        EXPECT_EQ(1, MatfLogCount(log.Lines(), LOG_ERROR, want));
    }
    // The same bytes from a good file bind.
    std::wstring path = Write(L"good.mat", good);
    EXPECT_TRUE(GrMaterialIsValid(Keep(GrMaterialLoad(path.c_str(), 1, m_tex, 0, nullptr, 0))));
}

TEST_F(MatfFixture, MissingDiskFileIsReportedByPath) {
    std::wstring    path = m_folder + L"\\absent.mat";
    CTestLogCapture log;
    HGrMaterial     m = Keep(GrMaterialLoad(path.c_str(), 1, m_tex, 0, nullptr, 0));
    EXPECT_EQ(1, MatfLogCount(log.Lines(), LOG_ERROR, L"Material '" + path + L"' file not found"));
    EXPECT_FALSE(GrMaterialIsValid(m));
}

TEST_F(MatfFixture, TwoLoadsOfOneNameShareTheData) {
    std::wstring path = Write(L"shared.mat", MatfSimple());
    HGrMaterial  a    = Keep(GrMaterialLoad(path.c_str(), 1, &m_tex[0], 0, nullptr, 0));
    HGrMaterial  b    = Keep(GrMaterialLoad(path.c_str(), 1, &m_tex[1], 0, nullptr, 0));
    HGrMaterial  c    = Keep(GrMaterialLoad(path.c_str(), 1, &m_tex[0], 0, nullptr, 0));
    EXPECT_EQ(Data(a), Data(b));
    // Same textures, same flags: the same material.
    EXPECT_EQ(IGrMaterialFromHandle(a), IGrMaterialFromHandle(c));
    EXPECT_NE(IGrMaterialFromHandle(a), IGrMaterialFromHandle(b));
    EXPECT_TRUE(GrMaterialIsValid(a));
    EXPECT_TRUE(GrMaterialIsValid(b));
}

TEST_F(MatfFixture, ArchiveNamesShowAsTheirIdAndArriveLater) {
    OpenArchive();
    Store(0x1234, MatfFile({{"GRMT", MatfGrmt(MatfHeader())}}, 3));
    wchar_t bad[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x1234, bad));
    {
        CTestLogCapture log;
        HGrMaterial     m = Keep(GrMaterialLoad(bad, 1, m_tex, 0, nullptr, 0));
        EXPECT_FALSE(GrMaterialIsValid(m));
        EXPECT_EQ(1, MatfLogCount(log.Lines(), LOG_ERROR, L"Failed to load material from '0x001234': Incorrect version"));
    }

    // Not stored yet: silent, and it keeps being asked for.
    wchar_t later[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x5678, later));
    CTestLogCapture log;
    HGrMaterial     m = Keep(GrMaterialLoad(later, 1, m_tex, 0, nullptr, 0));
    for (int i = 0; i < 3; ++i)
        GrMaterialPollFiles();
    for (const TestLogLine & line : log.Lines())
        EXPECT_NE(line.first, LOG_ERROR) << std::string(line.second.begin(), line.second.end());

    MatfHeader h;
    h.sortCode = 4;
    Store(0x5678, MatfSimple(h));
    for (int frame = 0; frame < 200; ++frame) {
        GrMaterialPollFiles();
        Sleep(2);
    }
    EXPECT_TRUE(GrMaterialIsValid(m));
    EXPECT_EQ(7u, SortOrder(m));
}

//============================================================================
// Chunks
//============================================================================
TEST(MatfChunks, TheWalkStopsAtAChunkPastTheEnd) {
    // Sizes chosen so that a 32-bit walk would wrap back onto the header chunk.
    std::string header = MatfGrmt(MatfHeader());
    std::string tail   = MatfFile({{"GRMT", header}});
    struct {
        const char * what;
        std::string  bytes;
        i64          at;   // offset of the chunk found, -1 none
    } cases[] = {
        {"plain", MatfFile({{"ABCD", "xy"}, {"GRMT", header}}), 18},
        {"fifteen bytes", std::string("QMAT\x04\0\0\0GRMT\0\0\0", 15), -1},
        {"empty chunk at the end", std::string("QMAT\x04\0\0\0GRMT\0\0\0\0", 16), 8},
        {"huge size", [&] {
             MatfBytes w;
             w.Tag("QMAT"); w.U32(4);
             w.Tag("ABCD"); w.U32(0xFFFFFFF8u);
             w.bytes += tail.substr(8);
             return w.bytes;
         }(), -1},
        {"second chunk wraps back to the first", [&] {
             MatfBytes w;
             w.Tag("QMAT"); w.U32(4);
             w.Tag("ABCD"); w.U32(0);
             w.Tag("EFGH"); w.U32(0xFFFFFFF0u);   // 16 + 8 + size wraps to 8
             w.bytes += tail.substr(8);
             return w.bytes;
         }(), -1},
        {"data one byte short", [&] {
             std::string b = tail;
             b.pop_back();
             return b;
         }(), -1},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(c.what);
        const void * found = IGrMatFindChunkInBytes(c.bytes.data(), (u32)c.bytes.size(), GR_MATFILE_CHUNK_GRMT);
        if (c.at < 0) {
            EXPECT_EQ(nullptr, found);
        } else {
            ASSERT_NE(nullptr, found);
            EXPECT_EQ(c.at, (const char *)found - c.bytes.data());
        }
    }
}

TEST_F(MatfFixture, TheStagesCallGivesTheAskedChunk) {
    MatfDx9s d;
    MatfBuildDx9s(d, {{'h', 0, 0}});
    std::string file = MatfFile({{"GRMT", MatfGrmt(MatfHeader())}, {"DX9S", d.w.bytes}});
    HGrMaterial m    = FromData(file);
    u32 flags, mask, count;
    const i32 * list;
    const u8 * chunk = (const u8 *)GrDdiGetShaderStages(ShaderId(m), GR_MATFILE_CHUNK_DX9S, &flags, &mask, &count, &list);
    ASSERT_NE(nullptr, chunk);
    EXPECT_EQ(0, memcmp(chunk, "DX9S", 4));
    EXPECT_EQ(d.w.bytes.size(), IGrMatChunkSize(chunk));
    EXPECT_EQ(0, memcmp(IGrMatChunkData(chunk), d.w.bytes.data(), d.w.bytes.size()));
    EXPECT_EQ(nullptr, GrDdiGetShaderStages(ShaderId(m), GR_MATFILE_CHUNK_GRSN, &flags, &mask, &count, &list));
    EXPECT_EQ(1u, GrDdiShaderIsBinary(ShaderId(m)));
}

//============================================================================
// Binding
//============================================================================
TEST_F(MatfFixture, SortCodesMapThroughTheTable) {
    const u32 expected[] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9, 2, 2};
    const u32 codes[]    = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 255};
    for (size_t i = 0; i < sizeof(codes) / sizeof(codes[0]); ++i) {
        SCOPED_TRACE(codes[i]);
        MatfHeader h;
        h.sortCode    = codes[i];
        HGrMaterial m = FromData(MatfSimple(h));
        EXPECT_TRUE(GrMaterialIsValid(m));
        EXPECT_EQ(expected[i], SortOrder(m));
    }
}

TEST_F(MatfFixture, TextureCountFailsOnlyWhenTooFew) {
    MatfHeader h;
    h.textures = 2;
    struct {
        unsigned supplied;
        bool     valid;
        int      logged;
    } cases[] = {{3, true, 1}, {2, true, 0}, {1, false, 1}};
    for (auto & c : cases) {
        SCOPED_TRACE(c.supplied);
        CTestLogCapture log;
        HGrMaterial     m = FromData(MatfSimple(h), c.supplied);
        EXPECT_EQ(c.valid, GrMaterialIsValid(m));
        std::wstring text = L"Material expected 2 textures but got " + std::to_wstring(c.supplied) + L".";
        // Too few refuses the material, an Error; spare ones are only noted.
        EXPECT_EQ(c.logged, MatfLogCount(log.Lines(), c.valid ? LOG_DEBUG : LOG_ERROR, text));
    }
}

TEST_F(MatfFixture, HeaderShorterThanItsFieldsFails) {
    std::string header = MatfGrmt(MatfHeader());
    for (size_t size : {0u, 15u, 16u, 23u, 24u, 30u}) {
        SCOPED_TRACE(size);
        std::string data = header;
        data.resize(size, '\0');
        HGrMaterial m = FromData(MatfFile({{"GRMT", data}}));
        EXPECT_EQ(size >= 24, GrMaterialIsValid(m));
    }
    EXPECT_FALSE(GrMaterialIsValid(FromData(MatfFile({{"GRSN", header}}))));
}

TEST_F(MatfFixture, RangesOfNineOrMoreFail) {
    struct {
        u32          arrayRange;
        u32          transformRange;
        bool         valid;
        const char * text;
    } cases[] = {
        {8, 0, true, nullptr},
        {9, 0, false, "Material texArrayRange 9 invalid."},
        {1, 9, false, "Material texTransformRange 9 invalid."},
    };
    const i32 transforms[9] = {};
    for (auto & c : cases) {
        SCOPED_TRACE(c.arrayRange * 100 + c.transformRange);
        MatfHeader h;
        h.texArrayRange     = c.arrayRange;
        h.texTransformRange = c.transformRange;
        CTestLogCapture log;
        HGrMaterial     m = FromData(MatfSimple(h), 1, c.transformRange, transforms);
        EXPECT_EQ(c.valid, GrMaterialIsValid(m));
        if (c.text) {
            EXPECT_EQ(1, MatfLogCount(log.Lines(), LOG_ERROR, MatfWide(c.text)));
        } else {
            EXPECT_EQ(c.arrayRange, GrMaterialGetTexArrayRange(m));
        }
    }
}

TEST_F(MatfFixture, TransformsAndTextureTypesAgainstTheCaller) {
    MatfHeader h;
    h.texTransformRange = 2;
    h.typeMask          = 0x1;
    std::wstring path = Write(L"types.mat", MatfSimple(h));
    const i32    transforms[3] = {4, 0, 2};
    struct {
        unsigned count;
        bool     valid;
    } cases[] = {{1, false}, {2, true}, {3, true}};
    for (auto & c : cases) {
        SCOPED_TRACE(c.count);
        CTestLogCapture log;
        HGrMaterial     m = Keep(GrMaterialLoad(path.c_str(), 1, m_tex, c.count, transforms, 0));
        EXPECT_EQ(c.valid, GrMaterialIsValid(m));
        std::vector<TestLogLine> lines = log.Lines();
        std::wstring text = L"Material " + path + L" expected 2 texture transform indices but got " +
                            std::to_wstring(c.count) + L".";
        EXPECT_EQ(c.count != 2, MatfLogCount(lines, c.valid ? LOG_DEBUG : LOG_ERROR, text) == 1);
        if (c.count == 1) {
            EXPECT_EQ(1, MatfLogCount(lines, -1, L"Material '" + path + L"' texture types 0x1 don't match collage 0x0!"));
        }
        if (c.count == 3) {
            EXPECT_EQ(5u, GrMaterialGetTexTransformRange(m));
        }
    }
    CTestLogCapture log;
    EXPECT_TRUE(GrMaterialIsValid(FromData(MatfSimple(h), 1, 2, transforms)));
    EXPECT_EQ(1, MatfLogCount(log.Lines(), -1, L"Embedded material texture types 0x1 don't match collage 0x0!"));
    // Too few from memory is refused too, with an Error of its own.
    CTestLogCapture refused;
    EXPECT_FALSE(GrMaterialIsValid(FromData(MatfSimple(h), 1, 1, transforms)));
    EXPECT_EQ(1, MatfLogCount(refused.Lines(), LOG_ERROR,
                              L"Embedded material expected 2 texture transform indices but got 1."));
}

TEST_F(MatfFixture, HeaderAndMaterialFlagsReachTheShader) {
    struct {
        u32 fileFlags;
        u32 materialFlags;
        u32 shaderFlags;
    } cases[] = {
        {0x1, 0, 0x4000},
        {0x2, 0, 0x80000},
        {0x4, 0, 0x80000},
        {0x8, 0, 0x300000},
        {0x10, 0, 0x40000000},
        {0x20, 0, 0x20000},
        {0x40, 0, 0x100000},
        {0x80, 0, 0x4000000},
        {0x100, 0, 0x400000},
        {0x200, 0, 0},
        {0, 0x80, 0x10},
        {0, 0x1, 0x2},
        {0, 0x20, 0x80},
        {0, 0x40, 0x100},
        {0, 0x4000, 0x1000},
        {0, 0x2, 0},
        {0x81, 0x81, 0x4000000 | 0x4000 | 0x10 | 0x2},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(c.fileFlags * 0x10000 + c.materialFlags);
        MatfHeader h;
        h.flags       = c.fileFlags;
        HGrMaterial m = FromData(MatfSimple(h), 1, 0, nullptr, c.materialFlags);
        EXPECT_EQ(c.shaderFlags, ShaderFlags(m));
    }
    std::string bytes = MatfSimple();
    for (u32 bad : {0x8u, 0x10u, 0x400u, 0x8000u, 0x10000u, 0x100000u, 0x200000u, 0x400000u}) {
        SCOPED_TRACE(bad);
        EXPECT_ASSERTION(GrMaterialCreateFromData((u32)bytes.size(), bytes.data(), 1, m_tex, 0, nullptr, bad),
                         "!(materialFlags & invalidFlags)");
    }
}

TEST_F(MatfFixture, TextureMasksPerQualityLevel) {
    MatfHeader h;
    h.textures = 3;
    const u32 masks[4] = {0x1, 0x3, 0x5, 0x7};
    memcpy(h.masks, masks, sizeof(masks));
    HGrMaterial m = FromData(MatfSimple(h), 3);
    ASSERT_TRUE(GrMaterialIsValid(m));
    for (u32 q = 0; q < 4; ++q)
        EXPECT_EQ(masks[q], IGrShaderGetTextureMask(IGrMaterialFromHandle(m)->m_shader, q));
    EXPECT_EQ(masks[1], IGrMaterialDataGetTextureMask(Data(m), 1));
}

//============================================================================
// Stages of data shaders
//============================================================================
static void MatfExpectRecord (const GrStageRecord & got, const GrStageRecord & want) {
    EXPECT_EQ(want.texArg, got.texArg);
    EXPECT_EQ(want.colorOp, got.colorOp);
    EXPECT_EQ(want.alphaOp, got.alphaOp);
    EXPECT_EQ(want.texFlags, got.texFlags);
    EXPECT_EQ(want.texLayer, got.texLayer);
    EXPECT_EQ(want.texArray, got.texArray);
    EXPECT_EQ(want.texTransform, got.texTransform);
    EXPECT_EQ(want.pixelProgram, got.pixelProgram);
    EXPECT_EQ(want.vertexProgram, got.vertexProgram);
}

// Every pass of a shader, as a back-end with room for `room` records asks.
static std::vector<std::vector<GrStageRecord>> MatfPasses (u32 shaderId, u32 room, u32 * ok) {
    std::vector<std::vector<GrStageRecord>> passes;
    u32 counts[8];
    *ok = 1;
    for (u32 pass = 0; pass < 8; ++pass) {
        GrStageRecord out[8];
        counts[pass] = room;
        u32 flags, mask, last = 0;
        *ok &= GrDdiGetShaderPassData(shaderId, pass, counts, out, &flags, &mask, &last);
        passes.emplace_back(out, out + counts[pass]);
        if (last || !*ok)
            break;
    }
    return passes;
}

TEST(MatfStageMaps, OpCodesAndFlagWords) {
    const i32 ops[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6, 0, 0};
    for (u32 code = 0; code < 18; ++code)
        EXPECT_EQ(ops[code], IGrMatFileMapOp(code == 17 ? 0xFFFFFFFFu : code)) << code;

    struct {
        u32 file;
        u32 stage;
    } cases[] = {
        {0x3, 0},                      // two op arguments cancel, then nothing is left
        {0x4, 0},                      // an argument without an op argument
        {0x1 | 0x4, 0x1 | 0x8},
        {0x200000 | 0x8, 0x4 | 0x10},
        {0x2 | 0x10, 0x2 | 0x20},
        {0x1 | 0x4 | 0x10, 0},         // both colour arguments cancel
        {0x1 | 0x8 | 0x20, 0},         // both alpha arguments cancel
        {0x1 | 0x4 | 0x8, 0x1 | 0x8 | 0x10},
        {0x2 | 0x20 | 0x40, 0x2 | 0x40 | 0x80},  // file 0x40 is no argument
        {0x80, 0x100},
        {0x100, 0x200},
        {0x200 | 0x400 | 0x800, 0x400 | 0x800 | 0x1000},
        {0x1000 | 0x2000 | 0x4000, 0x2000 | 0x4000 | 0x8000},
        {0x10000 | 0x20000 | 0x100000, 0x20000 | 0x40000},
        {0x1 | 0x4 | 0x10000 | 0x20000 | 0x100000, 0x1 | 0x8 | 0x20000 | 0x40000 | 0x200000},
        {0x8000 | 0x40000 | 0x80000 | 0x400000 | 0x800000, 0},
        {0x100000, 0},                 // no texture, yet no op argument: it keeps its texture
        {0x100000 | 0x3 | 0x4, 0},
        {0x100000 | 0x1 | 0x4, 0x200000 | 0x1 | 0x8},
    };
    for (auto & c : cases)
        EXPECT_EQ(c.stage, IGrMatFileMapStageFlags(c.file)) << std::hex << c.file;
}

TEST_F(MatfFixture, FileOpsPlanAsTheirStageOps) {
    // Codes 15, 6, 20 must plan exactly as a layers material with ops 6, 7, 0.
    const i32 array[3]     = {0, 1, 2};
    const i32 mappedOps[3] = {6, 7, 0};
    MatfHeader h;
    h.textures = 3;
    std::string bytes = MatfFile({{"GRMT", MatfGrmt(h)},
                                  {"GRSN", MatfGrsn({{15, 0, -1, 0, 0}, {6, 1, -1, 0, 1}, {20, 2, -1, 0, 2}})}});
    HGrMaterial  m      = FromData(bytes, 3);
    CIGrShader * layers = IGrShaderCreateLayers(0, 0, 3, mappedOps, array, nullptr, nullptr);
    for (u32 room : {7u, 2u}) {
        SCOPED_TRACE(room);
        u32  okData, okLayers;
        auto got  = MatfPasses(ShaderId(m), room, &okData);
        auto want = MatfPasses(IGrShaderGetId(layers), room, &okLayers);
        EXPECT_EQ(okLayers, okData);
        ASSERT_EQ(want.size(), got.size());
        for (size_t p = 0; p < want.size(); ++p) {
            ASSERT_EQ(want[p].size(), got[p].size());
            for (size_t r = 0; r < want[p].size(); ++r)
                MatfExpectRecord(got[p][r], want[p][r]);
        }
    }
    IGrShaderRelease(layers);

    // Alone, each code is the frame blend that ends the pass.
    const u32 codes[] = {15, 6, 20};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(codes[i]);
        HGrMaterial one = FromData(MatfFile({{"GRMT", MatfGrmt(MatfHeader())}, {"GRSN", MatfGrsn({{codes[i], 0, -1, 0, 0}})}}));
        u32  ok;
        auto passes = MatfPasses(ShaderId(one), 7, &ok);
        ASSERT_EQ(1u, ok);
        EXPECT_EQ(mappedOps[i], passes[0].back().colorOp);
        EXPECT_EQ(GR_TEXOPS, passes[0].back().alphaOp);
    }
}

TEST_F(MatfFixture, LayerWithoutTextureNorOpArgumentPlansAsATexture) {
    // Once found by fuzzing: the stage planner asserts on such a layer.
    MatfHeader h;
    h.textures = 2;
    const u32 fileFlags[] = {0x100000, 0x100000 | 0x3 | 0x4};
    for (u32 flags : fileFlags) {
        SCOPED_TRACE(flags);
        std::string bytes = MatfFile({{"GRMT", MatfGrmt(h)}, {"GRSN", MatfGrsn({{0, 0, -1, 0, 0}, {13, 0, -1, flags, 1}})}});
        HGrMaterial  m      = FromData(bytes, 2);
        const i32    ops[2] = {0, 14};   // file code 13
        CIGrShader * layers = IGrShaderCreateLayers(0, 0, 2, ops, nullptr, nullptr, nullptr);
        u32  okData, okLayers;
        auto got  = MatfPasses(ShaderId(m), 7, &okData);
        auto want = MatfPasses(IGrShaderGetId(layers), 7, &okLayers);
        EXPECT_EQ(1u, okData);
        ASSERT_EQ(want.size(), got.size());
        for (size_t p = 0; p < want.size(); ++p) {
            ASSERT_EQ(want[p].size(), got[p].size());
            for (size_t r = 0; r < want[p].size(); ++r)
                MatfExpectRecord(got[p][r], want[p][r]);
        }
        IGrShaderRelease(layers);
    }
}

TEST_F(MatfFixture, LayersBreakingThePlannersRulesDrawTheDefaultPass) {
    // Once found by fuzzing: a colour-modified layer reversed against the
    // load below it, then a layer whose op cannot follow at stage 1.
    const i32 ops[4]   = {0, 14, 0, 0};
    const u32 flags[4] = {0x61800, 0x9, 0, 0xC71C};
    unsigned      counts[2] = {7, 7};
    GrStageRecord records[7];
    u32           last;
    EXPECT_ASSERTION(GrStagePlanPass(4, ops, flags, 0, counts, records, &last), "CheckLoadOp(colorOp)");
    counts[0] = 7;
    EXPECT_FALSE(GrStagePlanFilePass(4, ops, flags, 0, counts, records, &last));

    // The same layers as file codes and file flag words.
    MatfHeader h;
    h.textures = 1;
    std::string bytes = MatfFile({{"GRMT", MatfGrmt(h)},
                                  {"GRSN", MatfGrsn({{0, 0, -1, 0x638c00, 0}, {13, 0, -1, 0x5, 0},
                                                     {0x4c0000, 0, -1, 0, 0}, {0x82, 0, -1, 0x64638c, 0}})}});
    CTestLogCapture log;
    HGrMaterial m = FromData(bytes);
    EXPECT_TRUE(GrMaterialIsValid(m));
    u32  ok;
    auto passes = MatfPasses(ShaderId(m), 7, &ok);
    EXPECT_EQ(0u, ok);
    ASSERT_EQ(2u, passes[0].size());
    MatfExpectRecord(passes[0][0], {16, 0, 16, 0, -1, -1, -1, -1, -1});
    MatfExpectRecord(passes[0][1], {0, 0, 24, 0, -1, -1, -1, -1, -1});
    EXPECT_EQ(1, MatfLogCount(log.Lines(), -1,
                              L"Material stages break the planner's rules; the material draws its default pass."));

    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(flags[i], IGrMatFileMapStageFlags(i == 0 ? 0x638c00 : i == 1 ? 0x5 : i == 2 ? 0 : 0x64638c));
}

TEST_F(MatfFixture, StageIndicesComeFromTheFile) {
    // Texture indices reversed against the layers, coordinate sets past -3
    // read as -2, transforms through the caller's list.
    MatfHeader h;
    h.textures          = 2;
    h.texTransformRange = 2;
    std::string bytes = MatfFile({{"GRMT", MatfGrmt(h)},
                                  {"GRSN", MatfGrsn({{0, -7, 1, 0x800, 1}, {13, -3, -1, 0, 0}})}});
    const i32   list[2] = {5, 9};
    HGrMaterial m       = FromData(bytes, 2, 2, list);
    ASSERT_TRUE(GrMaterialIsValid(m));
    u32  ok;
    auto passes = MatfPasses(ShaderId(m), 7, &ok);
    ASSERT_EQ(1u, ok);
    ASSERT_EQ(1u, passes.size());
    ASSERT_EQ(3u, passes[0].size());
    EXPECT_EQ(1, passes[0][0].texLayer);
    EXPECT_EQ(-2, passes[0][0].texArray);
    EXPECT_EQ(9, passes[0][0].texTransform);
    EXPECT_EQ(0, passes[0][1].texLayer);
    EXPECT_EQ(-3, passes[0][1].texArray);
    EXPECT_EQ(-1, passes[0][1].texTransform);
    EXPECT_EQ(-1, passes[0][2].texLayer);
    EXPECT_EQ(kMatfNone, passes[0][2].texArray);
    EXPECT_EQ(-1, passes[0][2].texTransform);
}

TEST_F(MatfFixture, MalformedStagesGiveTheDefaultPass) {
    MatfHeader h;
    h.textures = 1;
    std::string good = MatfGrsn({{0, 0, -1, 0, 0}, {13, 0, -1, 0, 0}});
    struct {
        const char * what;
        std::string  grsn;
    } cases[] = {
        {"no chunk", ""},
        {"short head", good.substr(0, 20)},
        {"no layers", [&] { MatfBytes w; w.bytes = good; w.Put(0, 0); return w.bytes; }()},
        {"layers beyond the chunk", [&] { MatfBytes w; w.bytes = good; w.Put(0, 0x40000000); return w.bytes; }()},
        {"offset before the chunk", [&] { MatfBytes w; w.bytes = good; w.Put(8, (u32)-12); return w.bytes; }()},
        {"array running past the end", [&] { MatfBytes w; w.bytes = good; w.Put(20, w.Get(20) + 4); return w.bytes; }()},
        {"offset far past the end", [&] { MatfBytes w; w.bytes = good; w.Put(16, 0x7FFFFFF0); return w.bytes; }()},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MatfChunk> chunks = {{"GRMT", MatfGrmt(h)}};
        if (!c.grsn.empty())
            chunks.push_back({"GRSN", c.grsn});
        HGrMaterial m = FromData(MatfFile(chunks));
        EXPECT_TRUE(GrMaterialIsValid(m));
        u32  ok;
        auto passes = MatfPasses(ShaderId(m), 7, &ok);
        EXPECT_EQ(0u, ok);
        ASSERT_EQ(2u, passes[0].size());
        MatfExpectRecord(passes[0][0], {16, 0, 16, 0, -1, -1, -1, -1, -1});
        MatfExpectRecord(passes[0][1], {0, 0, 24, 0, -1, -1, -1, -1, -1});
    }
}

// Projection (file 0x800) stays only on generated coordinates, which are marked as such, as on the layers a
// program makes.
TEST_F(MatfFixture, ProjectionOnlyOverGeneratedCoordinates) {
    MatfHeader h;
    h.textures = 2;
    std::string bytes = MatfFile({{"GRMT", MatfGrmt(h)}, {"GRSN", MatfGrsn({{0, -1, -1, 0x800, 0}, {3, 1, -1, 0x800, 1}})}});
    HGrMaterial m = FromData(bytes, 2);
    u32  ok;
    auto passes = MatfPasses(ShaderId(m), 7, &ok);
    ASSERT_EQ(1u, ok);
    ASSERT_EQ(3u, passes[0].size());
    EXPECT_EQ(-1, passes[0][0].texArray);
    EXPECT_EQ(0x1000u | 0x1000000u, passes[0][0].texFlags & (0x1000u | 0x1000000u));
    EXPECT_EQ(1, passes[0][1].texArray);
    EXPECT_EQ(0u, passes[0][1].texFlags & (0x1000u | 0x1000000u));
}

TEST_F(MatfFixture, IndicesBeyondTheirCountsReadAsNone) {
    MatfHeader h;
    h.textures          = 1;
    h.texTransformRange = 1;
    std::string bytes = MatfFile({{"GRMT", MatfGrmt(h)}, {"GRSN", MatfGrsn({{0, 0, 1, 0x800, 1}, {13, 0, 0, 0x800, 0}})}});
    const i32   list[1] = {3};
    CTestLogCapture log;
    HGrMaterial m = FromData(bytes, 1, 1, list);
    u32  ok;
    auto passes = MatfPasses(ShaderId(m), 7, &ok);
    ASSERT_EQ(1u, ok);
    ASSERT_EQ(3u, passes[0].size());
    EXPECT_EQ(-1, passes[0][0].texLayer);
    EXPECT_EQ(-1, passes[0][0].texTransform);
    EXPECT_EQ(0, passes[0][1].texLayer);
    EXPECT_EQ(3, passes[0][1].texTransform);
    std::vector<TestLogLine> lines = log.Lines();
    EXPECT_EQ(1, MatfLogCount(lines, -1, L"Material stage texture index 1 invalid."));
    EXPECT_EQ(1, MatfLogCount(lines, -1, L"Material stage transform index 1 invalid."));
}

//============================================================================
// Precompiled shader chunks
//============================================================================
TEST(MatfDx9s, AWholeChunkPassesAndEachBreakFails) {
    typedef void (*Break)(MatfDx9s & d);
    struct {
        const char * what;
        Break        apply;
    } cases[] = {
        {"intact", [](MatfDx9s &) {}},
        {"sampler table past the end", [](MatfDx9s & d) { d.w.Put(0, 0x1000); }},
        {"sampler table before the chunk", [](MatfDx9s & d) { d.w.Put(4, (u32)-8); }},
        {"sampler words past the end", [](MatfDx9s & d) { d.w.Put(d.samplerRec + 4, 0x400); }},
        {"sampler values beyond its words", [](MatfDx9s & d) { d.w.Put(d.samplerRec + 4, 2); }},
        {"shader record size past the end", [](MatfDx9s & d) { d.w.Put(d.shaderRec + 4, 0x10000); }},
        {"no tokens", [](MatfDx9s & d) { d.w.Put(d.shaderRec + 8, 0); }},
        {"shader record shorter than its fields", [](MatfDx9s & d) { d.w.Put(d.shaderRec + 4, 19); }},
        {"token stream outside its record", [](MatfDx9s & d) { d.w.Link(d.shaderRec + 12, d.passRec); }},
        {"constant name outside its record", [](MatfDx9s & d) { d.w.Link(d.nameField, d.techRec + 28 + 4); }},
        {"token stream past the end", [](MatfDx9s & d) { d.w.Put(d.shaderRec + 8, 0x1000); }},
        {"constant descriptor below one register", [](MatfDx9s & d) { d.w.Put(d.descriptor, 0xFFFF); }},
        {"constants beyond their tables", [](MatfDx9s & d) { d.w.Put(d.shaderRec + 16, 0x1000); }},
        {"constant name without terminator", [](MatfDx9s & d) { d.w.Link(d.nameField, d.trailer); }},
        {"technique tag", [](MatfDx9s & d) { d.w.Put(d.techRec, 0x48434555); }},
        {"technique table past the end", [](MatfDx9s & d) { d.w.Put(16, 0x1000); }},
        {"technique name outside", [](MatfDx9s & d) { d.w.Put(d.techRec + 8, 0x100000); }},
        {"pass count past the end", [](MatfDx9s & d) { d.w.Put(d.techRec + 16, 0x1000); }},
        {"pass tag", [](MatfDx9s & d) { d.w.Put(d.passRec, 0); }},
        {"render states beyond their words", [](MatfDx9s & d) { d.w.Put(d.stateBlock, 0x3); }},
        {"render state words past the end", [](MatfDx9s & d) { d.w.Put(d.passRec + 8, 0x1000); }},
        {"sampler index beyond the blocks", [](MatfDx9s & d) { d.w.Put(d.passRec + 16, 2); }},
        {"pixel shader beyond the shaders", [](MatfDx9s & d) { d.w.Put(d.passRec + 24, 1); }},
        {"eight coordinate entries", [](MatfDx9s & d) { d.w.Put(d.passRec + 32, 8); }},
        {"coordinate entries past the end", [](MatfDx9s & d) { d.w.Put(d.passRec + 40, 0x1000); }},
        {"render state without a default", [](MatfDx9s & d) { d.w.Put(d.stateBlock, 0x80); }},
        {"render block longer than its masks", [](MatfDx9s & d) { d.w.Put(d.passRec + 8, 4); }},
        {"sampler state without a default", [](MatfDx9s & d) { d.w.Put(d.samplerRec + 12, 0xA); }},
        {"eight stages", [](MatfDx9s & d) { d.w.Put(d.passRec + 16, 8); }},
        {"pixel shader index naming a vertex program", [](MatfDx9s & d) { d.w.Put(d.tokens, 0xFFFE0101); }},
        {"vertex shader index naming a pixel program", [](MatfDx9s & d) { d.w.Put(d.passRec + 28, 0); }},
        {"bytecode of no kind", [](MatfDx9s & d) { d.w.Put(d.tokens, 0x12340200); }},
        {"bytecode without its end token", [](MatfDx9s & d) { d.w.Put(d.tokens + 4, 0x12345678); }},
        {"pixel constant past c7", [](MatfDx9s & d) { d.w.Put(d.descriptor, 0x10008); }},
        {"pixel constants running past c7", [](MatfDx9s & d) { d.w.Put(d.descriptor, 0x20007); }},
        {"constant name not an identifier", [](MatfDx9s & d) {
             d.w.bytes[d.nameField + (i32)d.w.Get(d.nameField)] = '0';
         }},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(c.what);
        MatfDx9s d;
        MatfBuildDx9s(d, {{'l', 0, 0}, {'h', 0, 0}});
        c.apply(d);
        bool        intact = !strcmp(c.what, "intact");
        std::string chunk  = MatfDx9sChunk(d.w);
        CTestLogCapture log;
        EXPECT_EQ(intact, IGrMatDx9sValidate(chunk.data(), 77));
        EXPECT_EQ(intact ? 0 : 1, MatfLogCount(log.Lines(), LOG_ERROR, L"Invalid shader data for 77."));
    }
}

TEST(MatfDx9s, TechniqueChoice) {
    struct {
        std::vector<MatfTech> techs;
        u32                   quality;
        u32                   cap0, cap1;
        int                   chosen;
        bool                  logs;
    } cases[] = {
        {{{'l', 0, 0}, {'h', 0, 0}}, 3, 0, 0, 0, false},
        {{{'h', 0, 0}, {'l', 0, 0}}, 3, 0, 0, 0, false},
        {{{'h', 0, 0}, {'l', 0, 0}}, 2, 0, 0, 1, false},
        {{{'h', 0, 0}, {'m', 0, 0}}, 2, 0, 0, 1, false},
        {{{'h', 0, 0}, {'m', 0, 0}}, 1, 0, 0, 1, false},   // none qualifies: the last usable
        {{{'m', 0, 0}, {'h', 0, 0}}, 1, 0, 0, 1, false},
        {{{'h', 0, 0}, {'l', 0, 0}}, 0, 0, 0, -1, false},
        {{{'h', 0x300, 0}, {'l', 0, 0}}, 3, 0x200, 0, 1, false},
        {{{'h', 0, 0x300}, {'l', 0, 0x300}}, 3, 0x300, 0x2FF, -1, false},
        {{{'h', 0x300, 0x300}, {'m', 0x300, 0x200}}, 3, 0x300, 0x300, 0, false},
        {{{'m', 0x300, 0x200}, {'h', 0x400, 0}}, 3, 0x300, 0x300, 0, false},
        {{{'x', 0, 0}, {'h', 0, 0}}, 3, 0, 0, 0, true},
        {{{'h', 0x400, 0}, {'Q', 0, 0}}, 3, 0, 0, 1, true},
        {{}, 3, 0, 0, -1, false},
    };
    int index = 0;
    for (auto & c : cases) {
        SCOPED_TRACE(index++);
        MatfDx9s d;
        MatfBuildDx9s(d, c.techs);
        std::string chunk = MatfDx9sChunk(d.w);
        ASSERT_TRUE(IGrMatDx9sValidate(chunk.data(), 5));
        CTestLogCapture log;
        EXPECT_EQ(c.chosen, IGrMatDx9sChooseTechnique(chunk.data(), 5, c.quality, c.cap0, c.cap1));
        EXPECT_EQ(c.logs ? 1 : 0, MatfLogCount(log.Lines(), LOG_ERROR, L"Invalid shader technique name for 5."));
    }
}

} // namespace GrMatFileTest
