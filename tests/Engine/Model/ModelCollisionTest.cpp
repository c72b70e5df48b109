// Model collision tests: the collision data file's hull and information readers, and its opening from disk and archive.
#include "ModelFileWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

namespace {

namespace Cw = ModelFileWriter;

struct HullsRead {
    TArray<u8>    flags;
    TArray<u32>   counts;
    TArray<Plane> planes;
};

static void ReadHullBytes (const std::string & bytes, HullsRead * out) {
    ModelCollisionReadPlanes(bytes.data(), (unsigned)bytes.size(), &out->flags, &out->counts, &out->planes);
}

TEST(ModelCollision, HullKindsGiveTheirFlagBytes) {
    const struct {
        u32 kind;
        u8  flags;
    } cases[] = { { 0, 12 }, { 1, 13 }, { 2, 14 }, { 3, 4 }, { 4, 8 } };
    std::vector<Cw::Hull> hulls;
    for (const auto & c : cases)
        hulls.push_back(Cw::Hull { c.kind, { { 0, 0, 1, -(float)c.kind }, { 1, 0, 0, 2 } } });
    HullsRead read;
    ReadHullBytes(Cw::File({ Cw::HullChunk(hulls) }), &read);
    ASSERT_EQ(read.flags.Count(), 5u);
    ASSERT_EQ(read.planes.Count(), 10u);
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(read.flags[i], cases[i].flags) << "kind " << cases[i].kind;
        EXPECT_EQ(read.counts[i], 2u);
        EXPECT_EQ(read.planes[2 * i].d, -(float)cases[i].kind);
        EXPECT_EQ(read.planes[2 * i + 1].nx, 1.0f);
    }
}

// An unknown kind is the file's fault: that hull goes, the others stay.
TEST(ModelCollision, UnknownHullKindIsSkippedWithAnError) {
    ModelTestFile::LogReader log;
    HullsRead                read;
    ReadHullBytes(Cw::File({ Cw::HullChunk({ Cw::Hull { 0, { { 0, 0, 1, 0 } } },
                                             Cw::Hull { 5, { { 0, 1, 0, 0 }, { 0, 1, 0, 1 } } },
                                             Cw::Hull { 3, { { 1, 0, 0, 7 } } } }) }),
                  &read);
    ASSERT_EQ(read.flags.Count(), 2u);
    EXPECT_EQ(read.flags[0], 12);
    EXPECT_EQ(read.flags[1], 4);
    ASSERT_EQ(read.planes.Count(), 2u);
    EXPECT_EQ(read.planes[1].d, 7.0f);
    EXPECT_EQ(log.Count(LOG_ERROR, "unknown kind 5"), 1u);
}

TEST(ModelCollision, HullRunningPastTheChunkHasNoPlanes) {
    const u32 counts[] = { 3, 0x10000001u, 0xfffffffeu };
    for (u32 count : counts) {
        Cw::Hull  cut { 1, { { 0, 0, 1, 0 } } };
        cut.countOverride = count;
        HullsRead read;
        ReadHullBytes(Cw::File({ Cw::HullChunk({ Cw::Hull { 2, { { 0, 0, 1, 5 } } }, cut }) }), &read);
        ASSERT_EQ(read.flags.Count(), 2u) << count;
        EXPECT_EQ(read.flags[1], 13);
        EXPECT_EQ(read.counts[0], 1u);
        EXPECT_EQ(read.counts[1], 0u);
        EXPECT_EQ(read.planes.Count(), 1u);
    }
}

TEST(ModelCollision, ReadersRefuseWhatIsNotTheirs) {
    const std::string hulls = Cw::File({ Cw::HullChunk({ Cw::Hull { 0, { { 0, 0, 1, 0 } } } }), Cw::InfoChunk(4, 5) });
    const struct {
        const char * what;
        std::string  bytes;
    } cases[] = {
        { "another chunk file type", Cw::File({ Cw::HullChunk({ Cw::Hull { 0, { { 0, 0, 1, 0 } } } }),
                                                Cw::InfoChunk(4, 5) }, 5) },
        { "no chunk file", std::string("ffxz\x02", 5) + hulls.substr(5) },
        { "too short", hulls.substr(0, 4) },
    };
    for (const auto & c : cases) {
        HullsRead read;
        ReadHullBytes(c.bytes, &read);
        EXPECT_EQ(read.flags.Count(), 0u) << c.what;
        u32 a = 77, b = 78;
        ModelCollisionReadInfo(c.bytes.data(), (unsigned)c.bytes.size(), &a, &b, nullptr, nullptr);
        EXPECT_EQ(a, 77u) << c.what;
        EXPECT_EQ(b, 78u) << c.what;
    }
}

TEST(ModelCollision, InformationChunksAreTakenWhenAccepted) {
    const std::vector<std::vector<u32>> two = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    const struct {
        const char *          what;
        std::vector<Cw::Chunk> chunks;
        u32                   a, b;
        u32                   countA, countB;
    } cases[] = {
        { "all", { Cw::InfoChunk(4, 5), Cw::ListChunk(4004, 2, two), Cw::ListChunk(4007, 1, two) }, 4, 5, 2, 2 },
        { "versions", { Cw::InfoChunk(4, 5, 2), Cw::ListChunk(4004, 1, two), Cw::ListChunk(4007, 2, two) }, 0, 0, 0,
          0 },
        { "empty lists", { Cw::ListChunk(4004, 2, {}), Cw::ListChunk(4007, 1, {}) }, 0, 0, 0, 0 },
        { "short info", { Cw::Chunk { 4012, std::string("\x01\0\0\0\x05\0\0\0", 8) } }, 0, 0, 0, 0 },
        { "counts past the chunk", { Cw::ListChunk(4004, 2, two, 3), Cw::ListChunk(4007, 1, two, 3) }, 0, 0, 0, 0 },
        // 16 times the count wraps to 16 in 32 bits: the one record given is no proof.
        { "counts that wrap", { Cw::ListChunk(4004, 2, { two[0] }, 0x10000001u),
                                Cw::ListChunk(4007, 1, { two[0] }, 0x10000001u) }, 0, 0, 0, 0 },
    };
    for (const auto & c : cases) {
        const std::string             bytes = Cw::File(c.chunks);
        u32                           a = 77, b = 78;
        TArray<ModelCollisionRecord>  listA, listB;
        ModelCollisionReadInfo(bytes.data(), (unsigned)bytes.size(), &a, &b, &listA, &listB);
        EXPECT_EQ(a, c.a) << c.what;
        EXPECT_EQ(b, c.b) << c.what;
        ASSERT_EQ(listA.Count(), c.countA) << c.what;
        ASSERT_EQ(listB.Count(), c.countB) << c.what;
        for (u32 i = 0; i < c.countA; ++i)
            EXPECT_EQ(listA[i].words[3], two[i][3]) << c.what;
        for (u32 i = 0; i < c.countB; ++i)
            EXPECT_EQ(listB[i].words[0], two[i][0]) << c.what;
    }
}

//============================================================================
// Opening the collision data
//============================================================================
class ModelCollisionOpen : public ::testing::Test {
protected:
    void SetUp () override {
        m_folder = TestScratchFolder(L"ModelCollisionOpen");
        s_expansions = 0;
        ModelSetExpanderForTest(CountingExpander);
    }
    void TearDown () override {
        ModelSetExpanderForTest(nullptr);
        FileArchiveSetDefault(nullptr);
        if (m_archive)
            HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }
    // Writes the collision stream from a stored form that is the collision data itself.
    static int CountingExpander (u32 fileId, unsigned bytes, const void * data, void **) {
        ++s_expansions;
        HFile file = FileOpenArchive(nullptr, fileId, 11, FILE_OPEN_WRITE, nullptr);
        if (!file)
            return 0;
        FileWrite(file, data, bytes);
        HandleClose(file);
        return 1;
    }
    void OpenArchive () {
        unsigned error = 99;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
    }
    static void Put (FileId id, unsigned stream, const std::string & bytes) {
        HFile file = FileOpenArchive(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(file);
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
    }
    static u32 HullCount (HFile file) {
        TArray<u8>    flags;
        TArray<u32>   counts;
        TArray<Plane> planes;
        ModelGetCollisionPlanes(file, &flags, &counts, &planes);
        return flags.Count();
    }

    static inline int s_expansions;
    std::wstring      m_folder;
    HArchive          m_archive = nullptr;
};

TEST_F(ModelCollisionOpen, ArchivedModelWithoutItsCollisionStreamIsExpandedOnce) {
    OpenArchive();
    const FileId id = 0x1234;
    Put(id, 0, Cw::File({ Cw::HullChunk({ Cw::Hull { 4, Cw::CubePlanes(1) } }) }));
    wchar_t path[3];
    ASSERT_TRUE(MakeArchiveFilePath(id, path));
    for (int round = 0; round < 2; ++round) {
        unsigned error = 99;
        HFile    file  = ModelLoadCollision(path, &error);
        ASSERT_TRUE(file) << round;
        EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
        EXPECT_EQ(HullCount(file), 1u);
        HandleClose(file);
        EXPECT_EQ(s_expansions, 1) << round;
    }
}

TEST_F(ModelCollisionOpen, DiskFileOpensAndAMissingOneIsLogged) {
    const std::wstring path  = m_folder + L"\\prop.col";
    const std::string  bytes = Cw::File({ Cw::HullChunk({ Cw::Hull { 0, Cw::CubePlanes(2) },
                                                           Cw::Hull { 1, Cw::CubePlanes(1) } }) });
    FILE * out = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(out);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    HFile file = ModelLoadCollision(path.c_str(), nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(HullCount(file), 2u);
    HandleClose(file);

    ModelTestFile::LogReader log;
    unsigned                 error = 0;
    EXPECT_EQ(ModelLoadCollision((m_folder + L"\\absent.col").c_str(), &error), nullptr);
    EXPECT_NE(error, (unsigned)FILE_SUCCESS);
    EXPECT_EQ(log.Count(LOG_ERROR, "could not be opened"), 1u);
    // Nothing in the archive either: the stored form is missing too.
    OpenArchive();
    wchar_t archived[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x999, archived));
    EXPECT_EQ(ModelLoadCollision(archived, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_NOT_FOUND);
    EXPECT_EQ(s_expansions, 0);
    EXPECT_EQ(log.Count(LOG_ERROR, "could not be opened"), 1u);
    // A null file reads nothing.
    EXPECT_EQ(HullCount(nullptr), 0u);
}

} // namespace
