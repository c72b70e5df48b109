// ModelPreloadTest: models preloaded from their expanded streams once these can be read, and the cache's eviction of the least recently asked-for.
#include "ModelFileWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include <set>

namespace ModelPreloadTest {

using ModelTestFile::File;

// Ids whose stream 2 cannot be read yet.
static std::set<FileId> & Blocked () {
    static std::set<FileId> s_ids;
    return s_ids;
}

class ModelPreloadFixture : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        // The default archive changes outside any property context.
        m_folder       = TestScratchFolder(L"ModelPreload");
        unsigned error = 0;
        m_archive      = FileArchiveOpen((m_folder + L"\\data.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
        ModelTestFile::Fixture::SetUp();
        Blocked().clear();
        ModelSetPreloadReadyForTest(Ready);
    }
    void TearDown () override {
        // The cache's models go before the fixture counts the live ones.
        ModelPreloadShutdown();
        ModelSetPreloadReadyForTest(nullptr);
        ModelTestFile::Fixture::TearDown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        TestRemoveTree(m_folder);
    }
    static bool Ready (FileId id) { return !Blocked().count(id); }
    // An expanded stream for the id, and its model served by its archive path.
    void Put (FileId id) {
        HFile file = FileOpenArchive(nullptr, id, 2, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(file);
        const std::string bytes = ModelFileWriter::File({});
        EXPECT_TRUE(FileWrite(file, bytes.data(), (unsigned)bytes.size()));
        HandleClose(file);
        m_paths.push_back(Path(id));
        m_served.emplace_back(new File(m_paths.back().c_str(), 1, 1));
        Serve(*m_served.back());
    }
    static std::wstring Path (FileId id) {
        wchar_t path[3];
        EXPECT_TRUE(MakeArchiveFilePath(id, path));
        return std::wstring(path, 2);
    }

    std::wstring                       m_folder;
    HArchive                           m_archive = nullptr;
    std::vector<std::wstring>          m_paths;
    std::vector<std::unique_ptr<File>> m_served;
};

TEST_F(ModelPreloadFixture, ANameWithoutAnArchiveIdNeedsNoWaiting) {
    EXPECT_EQ(ModelPreload(L"props\\barrel.mdl"), 1);
    EXPECT_EQ(ModelPreloadGetCountForTest(), 0u);
    // Nor does an id whose expanded stream is not in the archive.
    EXPECT_EQ(ModelPreload(Path(0x4444).c_str()), 1);
    EXPECT_EQ(ModelPreloadGetCountForTest(), 0u);
}

TEST_F(ModelPreloadFixture, APendingModelIsMadeOnceItsFileCanBeRead) {
    Put(0x100);
    Put(0x101);
    Blocked() = { 0x100, 0x101 };
    EXPECT_EQ(ModelPreload(Path(0x100).c_str()), 0);
    EXPECT_EQ(ModelPreload(Path(0x101).c_str()), 0);
    EXPECT_EQ(ModelGetLiveCountForTest(), 0u);
    EXPECT_EQ(ModelPreloadGetCountForTest(), 2u);
    Blocked().clear();
    EXPECT_EQ(ModelPreload(Path(0x100).c_str()), 1);
    EXPECT_EQ(ModelGetLiveCountForTest(), 1u);
    EXPECT_TRUE(ModelFileIsLoaded(CModelFile::KIND_GEOMETRY, Path(0x100).c_str()));
    // The clock's step finishes the other.
    ModelAdvanceTime(0.01f);
    EXPECT_EQ(ModelGetLiveCountForTest(), 2u);
    EXPECT_EQ(ModelPreloadGetCountForTest(), 2u);
    // A loaded header needs no entry.
    Put(0x102);
    Create(Path(0x102).c_str());
    EXPECT_EQ(ModelPreload(Path(0x102).c_str()), 1);
    EXPECT_FALSE(ModelPreloadHasForTest(0x102));
}

// 33 resident entries lose the oldest on the next step; asking again makes
// an entry the newest.
TEST_F(ModelPreloadFixture, PastTheCacheSizeTheOldestResidentGoes) {
    for (FileId id = 0x200; id < 0x200 + 33; ++id) {
        Put(id);
        EXPECT_EQ(ModelPreload(Path(id).c_str()), 1);
    }
    EXPECT_EQ(ModelPreloadGetCountForTest(), 33u) << "the step has not run yet";
    EXPECT_EQ(ModelPreload(Path(0x200).c_str()), 1);
    ModelAdvanceTime(0.01f);
    EXPECT_EQ(ModelPreloadGetCountForTest(), 32u);
    EXPECT_EQ(ModelGetLiveCountForTest(), 32u);
    EXPECT_TRUE(ModelPreloadHasForTest(0x200));
    EXPECT_FALSE(ModelPreloadHasForTest(0x201));
    EXPECT_TRUE(ModelPreloadHasForTest(0x202));
}

TEST_F(ModelPreloadFixture, APendingOldestIsSparedAndTheNextOldestGoes) {
    Put(0x300);
    Blocked() = { 0x300 };
    EXPECT_EQ(ModelPreload(Path(0x300).c_str()), 0);
    for (FileId id = 0x301; id < 0x301 + 32; ++id) {
        Put(id);
        EXPECT_EQ(ModelPreload(Path(id).c_str()), 1);
    }
    ModelAdvanceTime(0.01f);
    EXPECT_EQ(ModelPreloadGetCountForTest(), 32u);
    EXPECT_EQ(ModelGetLiveCountForTest(), 31u);
    EXPECT_TRUE(ModelPreloadHasForTest(0x300));
    EXPECT_FALSE(ModelPreloadHasForTest(0x301));
    EXPECT_TRUE(ModelPreloadHasForTest(0x302));
    EXPECT_EQ(ModelPreload(Path(0x300).c_str()), 0);
    // Two pending entries: the oldest resident goes again, never a pending one.
    Blocked() = { 0x300, 0x400 };
    Put(0x400);
    EXPECT_EQ(ModelPreload(Path(0x400).c_str()), 0);
    ModelAdvanceTime(0.01f);
    EXPECT_EQ(ModelPreloadGetCountForTest(), 32u);
    EXPECT_TRUE(ModelPreloadHasForTest(0x400));
}

} // namespace ModelPreloadTest
