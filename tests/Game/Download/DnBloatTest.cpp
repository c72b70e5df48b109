// DnBloatTest: the kinds of downloaded files, their flags and the hand-over to each kind's expander.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgQtex.h"
#include "Game/Download/DnBloat.h"
#include "Game/Download/DownloadForTest.h"

#include "TestUtil.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

std::string BloatRiff (unsigned type, const char * body = "chunks") {
    std::string bytes = "ffxq";
    bytes += (char)type;
    return bytes + body;
}

struct BloatKindCase {
    const char * name;
    std::string  bytes;
    unsigned     kind;
    unsigned     flags;
};

const BloatKindCase * BloatKindCases (unsigned * count) {
    static const BloatKindCase cases[] = {
        { "three bytes", "QTE", DN_KIND_PLAIN, 0 },
        { "empty", "", DN_KIND_PLAIN, 0 },
        { "texture", "QTEX\x01\x02", DN_KIND_TEXTURE, 0 },
        { "texture magic alone", "QTEX", DN_KIND_TEXTURE, 0 },
        { "texture magic in other case", "qtex1234", DN_KIND_PLAIN, 0 },
        { "terrain texture", "QTTX\x00\x10", DN_KIND_TERRAIN_TEXTURE, 0 },
        { "chunk signature without type", "ffxq", DN_KIND_PLAIN, 0 },
        { "chunk type 0", BloatRiff(0), DN_KIND_PLAIN, 0 },
        { "chunk type 1", BloatRiff(1), DN_KIND_SERVER_MAP, 0 },
        { "chunk type 2", BloatRiff(2), DN_KIND_MODEL, 0 },
        { "chunk type 3", BloatRiff(3), DN_KIND_MAP, DN_BLOAT_INTERACTIVE | DN_BLOAT_HEAVY },
        { "chunk type 3 header only", BloatRiff(3, ""), DN_KIND_MAP, DN_BLOAT_INTERACTIVE | DN_BLOAT_HEAVY },
        { "chunk type 4", BloatRiff(4), DN_KIND_REFUSED, 0 },
        { "chunk type 5", BloatRiff(5), DN_KIND_MODEL_5, 0 },
        { "chunk type 6", BloatRiff(6), DN_KIND_REFUSED, 0 },
        { "chunk type 7", BloatRiff(7), DN_KIND_REFUSED, 0 },
        { "chunk type 8", BloatRiff(8), DN_KIND_CHUNK_8, 0 },
        { "chunk type 9", BloatRiff(9), DN_KIND_PLAIN, 0 },
    };
    *count = (unsigned)(sizeof(cases) / sizeof(cases[0]));
    return cases;
}

// What the seam saw of the last expander call, and what it answers.
struct BloatSeamState {
    int         calls;
    unsigned    kind;
    u32         fileId;
    bool        gotNewData;
    bool        gotSlice;
    int         result;
    std::string produce;       // appended to the new data
    int         unfinishedCalls;  // calls that leave the slice state set
};
BloatSeamState s_bloatSeam;

int BloatSeamExpander (unsigned kind, u32 fileId, unsigned bytes, const void * data, TArray<u8> * newData,
                       void ** slice) {
    ++s_bloatSeam.calls;
    s_bloatSeam.kind       = kind;
    s_bloatSeam.fileId     = fileId;
    s_bloatSeam.gotNewData = newData != nullptr;
    s_bloatSeam.gotSlice   = slice != nullptr;
    if (newData)
        newData->Append((const u8 *)s_bloatSeam.produce.data(), (unsigned)s_bloatSeam.produce.size());
    if (slice)
        *slice = s_bloatSeam.unfinishedCalls-- > 0 ? (void *)&s_bloatSeam : nullptr;
    return s_bloatSeam.result;
}

class DnBloatSeamTest : public ::testing::Test {
protected:
    void SetUp () override {
        s_bloatSeam        = BloatSeamState();
        s_bloatSeam.result = 1;
        DnBloatSetExpanderForTest(BloatSeamExpander);
    }
    void TearDown () override { DnBloatSetExpanderForTest(nullptr); }
};

}  // namespace

TEST(DnBloatTest, KindsAndFlagsFromTheFirstBytes) {
    unsigned              count;
    const BloatKindCase * cases = BloatKindCases(&count);
    for (unsigned i = 0; i < count; ++i) {
        const BloatKindCase & c = cases[i];
        SCOPED_TRACE(c.name);
        unsigned bytes = (unsigned)c.bytes.size();
        EXPECT_EQ(DnBloatGetKind(bytes, c.bytes.data()), c.kind);
        EXPECT_EQ(DnBloatGetKindFlags(bytes, c.bytes.data()), c.flags);
    }
}

// Each kind reaches its own expander with what that expander takes; the
// kinds stored as received reach none.
TEST_F(DnBloatSeamTest, EachKindReachesItsExpander) {
    struct {
        std::string bytes;
        unsigned    kind;  // DN_KIND_PLAIN: no expander
        bool        newData;
        bool        slice;
    } cases[] = {
        { "QTE", DN_KIND_PLAIN, false, false },
        { "QTEX....", DN_KIND_TEXTURE, true, true },
        { BloatRiff(3), DN_KIND_MAP, false, false },
        { BloatRiff(2), DN_KIND_MODEL, false, true },
        { BloatRiff(5), DN_KIND_MODEL_5, false, true },
        { "QTTX....", DN_KIND_TERRAIN_TEXTURE, true, false },
        { BloatRiff(8), DN_KIND_PLAIN, false, false },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.bytes);
        s_bloatSeam.calls = 0;
        TArray<u8> newData;
        void *     slice  = nullptr;
        bool       failed = true;
        DnBloatExpand(0x4321, (unsigned)c.bytes.size(), c.bytes.data(), &failed, &newData, &slice);
        EXPECT_FALSE(failed);
        if (c.kind == DN_KIND_PLAIN) {
            EXPECT_EQ(s_bloatSeam.calls, 0);
            continue;
        }
        ASSERT_EQ(s_bloatSeam.calls, 1);
        EXPECT_EQ(s_bloatSeam.kind, c.kind);
        EXPECT_EQ(s_bloatSeam.fileId, 0x4321u);
        EXPECT_EQ(s_bloatSeam.gotNewData, c.newData);
        EXPECT_EQ(s_bloatSeam.gotSlice, c.slice);
    }

}

// A server-side map and the chunk file types no download carries reach no
// expander: each fails as a damaged download does, with an Error, and the
// program goes on.
TEST_F(DnBloatSeamTest, FilesNoClientStoresFailTheirExpansion) {
    const struct {
        unsigned     type;
        const char * text;
    } cases[] = {
        { 1, "Server map: file 0x77 is refused" },
        { 4, "Invalid riff type: file 0x77 is refused" },
        { 6, "Invalid riff type: file 0x77 is refused" },
        { 7, "Invalid riff type: file 0x77 is refused" },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.type);
        const std::string file = BloatRiff(c.type);
        CTestLogCapture   log;
        TArray<u8>        newData;
        void *            slice  = nullptr;
        bool              failed = false;
        DnBloatExpand(0x77, (unsigned)file.size(), file.data(), &failed, &newData, &slice);
        EXPECT_TRUE(failed);
        EXPECT_EQ(newData.Count(), 0u);
        EXPECT_EQ(slice, nullptr);
        EXPECT_EQ(s_bloatSeam.calls, 0);
        const std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_NE(lines[0].second.find(std::wstring(c.text, c.text + strlen(c.text))), std::wstring::npos)
            << std::string(lines[0].second.begin(), lines[0].second.end());
    }
}

// The produced bytes are kept either way; only output that does not begin
// with the received bytes is reported.
TEST_F(DnBloatSeamTest, OutputNotStartingWithTheReceivedBytesIsLogged) {
    const std::string received = "QTEX-levels";
    struct {
        const char * name;
        std::string  produce;
        bool         logged;
    } cases[] = {
        { "nothing", "", false },
        { "the same bytes", received, false },
        { "the received bytes and more", received + "+mips", false },
        { "shorter", "QTEX", true },
        { "other bytes", "QTEX-LEVELS+mips", true },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.name);
        s_bloatSeam.produce = c.produce;
        CTestLogCapture log;
        TArray<u8>      newData;
        bool            failed = true;
        DnBloatExpand(0x2a5, (unsigned)received.size(), received.data(), &failed, &newData, nullptr);
        EXPECT_FALSE(failed);
        EXPECT_EQ(std::string((const char *)newData.Data(), newData.Count()), c.produce);
        int mismatches = 0;
        for (const TestLogLine & line : log.Lines()) {
            if (line.second.find(L"Bloating mismatch") == std::wstring::npos)
                continue;
            ++mismatches;
            EXPECT_EQ(line.first, LOG_ERROR);
            EXPECT_NE(line.second.find(L"Bloating mismatch 0x2a5 type 1"), std::wstring::npos) << line.second.c_str();
        }
        EXPECT_EQ(mismatches, c.logged ? 1 : 0);
    }
}

TEST_F(DnBloatSeamTest, FailureAndSlicedExpansion) {
    const std::string model = BloatRiff(2);
    TArray<u8>        newData;
    bool              failed = false;

    s_bloatSeam.result = 0;
    DnBloatExpand(7, (unsigned)model.size(), model.data(), &failed, &newData, nullptr);
    EXPECT_TRUE(failed);

    // A terrain texture the writer refuses is stored as received.
    const std::string terrain = "QTTX1234";
    DnBloatExpand(7, (unsigned)terrain.size(), terrain.data(), &failed, &newData, nullptr);
    EXPECT_FALSE(failed);

    // Unfinished slices report neither failure nor mismatch; the texture's
    // output grows over the calls and is judged once the state clears (it
    // falls short of the received bytes until the last slice).
    const std::string texture = "QTEXQTEXQTEX";
    s_bloatSeam.result          = 1;
    s_bloatSeam.produce         = "QTEX";
    s_bloatSeam.unfinishedCalls = 2;
    void *          slice       = nullptr;
    CTestLogCapture log;
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        failed = true;
        DnBloatExpand(9, (unsigned)texture.size(), texture.data(), &failed, &newData, &slice);
        EXPECT_FALSE(failed);
        EXPECT_EQ(slice != nullptr, call < 3);
        EXPECT_EQ(newData.Count(), 4u * call);
        EXPECT_EQ(log.Count(L"Bloating mismatch"), 0);
    }
    EXPECT_EQ(std::string((const char *)newData.Data(), newData.Count()), texture);

    // A failure at the last slice is a failure.
    s_bloatSeam.result          = 0;
    s_bloatSeam.unfinishedCalls = 1;
    DnBloatExpand(9, (unsigned)model.size(), model.data(), &failed, &newData, &slice);
    EXPECT_FALSE(failed);
    DnBloatExpand(9, (unsigned)model.size(), model.data(), &failed, &newData, &slice);
    EXPECT_TRUE(failed);
    EXPECT_EQ(slice, nullptr);
}

// Until the model expander exists, models are stored as received.
TEST(DnBloatTest, PresentExpandersSucceedWithNothingProduced) {
    for (const std::string & bytes : { BloatRiff(2), BloatRiff(5), std::string("QTTX1234") }) {
        SCOPED_TRACE(bytes);
        CTestLogCapture log;
        TArray<u8>      newData;
        void *          slice  = nullptr;
        bool            failed = true;
        DnBloatExpand(0x77, (unsigned)bytes.size(), bytes.data(), &failed, &newData, &slice);
        EXPECT_FALSE(failed);
        EXPECT_EQ(slice, nullptr);
        EXPECT_EQ(newData.Count(), 0u);
        EXPECT_EQ(log.Count(L"Bloating mismatch"), 0);
    }
}

// The map expander refuses a map file that holds no map.
TEST(DnBloatTest, MapWithoutChunksFails) {
    const std::string bytes  = BloatRiff(3);
    TArray<u8>        newData;
    bool              failed = false;
    CTestLogCapture   log;
    DnBloatExpand(0x77, (unsigned)bytes.size(), bytes.data(), &failed, &newData, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(newData.Count(), 0u);
    EXPECT_EQ(log.Count(L"Map '0x000077' missing chunk 'Header Stripped Data'"), 1);
}

// Textures go to the image library's expander: a good one grows its mip
// chain behind the received bytes, a damaged one fails with an error.
TEST(DnBloatTest, TexturesAreExpandedIntoTheirMipChain) {
    void ** image = ImgMemAllocFormat(GR_FORMAT_DXT1, { 8, 8 }, 1, nullptr);
    for (u32 b = 0; b < 4; ++b) {
        ((u32 *)image[0])[2 * b]     = 0x001F07E0;     // c0 green above c1 blue
        ((u32 *)image[0])[2 * b + 1] = 0x1B1B1B1B * (b + 1);
    }
    TArray<u8> file;
    ASSERT_TRUE(ImgQtexWrite(image, GR_FORMAT_DXT1, { 8, 8 }, 1, QTEX_MAGIC, &file));
    MemFree(image);

    CTestLogCapture log;
    TArray<u8>      newData;
    void *          slice  = nullptr;
    bool            failed = true;
    do
        DnBloatExpand(0x78, file.Count(), file.Data(), &failed, &newData, &slice);
    while (slice);
    EXPECT_FALSE(failed);
    ASSERT_GT(newData.Count(), file.Count());
    EXPECT_EQ(memcmp(newData.Data(), file.Data(), file.Count()), 0);
    unsigned format;
    Coord2u  dims;
    u32      levels;
    ASSERT_TRUE(ImgQtexProbe(newData.Data(), newData.Count(), &format, &dims, &levels));
    EXPECT_EQ(levels, 4u);
    EXPECT_EQ(log.Count(L"Bloating mismatch"), 0);

    const std::string damaged = "QTEX1234";
    DnBloatExpand(0x79, (unsigned)damaged.size(), damaged.data(), &failed, &newData, &slice);
    EXPECT_TRUE(failed);
    EXPECT_EQ(slice, nullptr);
    EXPECT_EQ(log.Count(L"Texture file refused"), 1);
}

namespace {

// A map that bloats on arrival says so once; one that fails says nothing here
// (the map's own bloat logs why).
TEST_F(DnBloatSeamTest, AMapBloatedOnArrivalIsLogged) {
    const std::string map = BloatRiff(3);
    for (int result : { 1, 0 }) {
        SCOPED_TRACE(result);
        s_bloatSeam.result = result;
        CTestLogCapture log;
        TArray<u8>      newData;
        bool            failed = false;
        DnBloatExpand(0x30100, (unsigned)map.size(), map.data(), &failed, &newData, nullptr);
        EXPECT_EQ(failed, result == 0);
        EXPECT_EQ(log.Count(L"Map 0x30100 bloated on arrival"), result);
    }
}

} // namespace
