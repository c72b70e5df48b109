// SmallDiskTest: the file layer's writes on a real file system that fills up under them.
// The suites run only under tests/SmallDisk/with_small_disk.py, which mounts a small file system for the
// program and names it in VD_SMALL_DISK; a file of the test's own fills it to the free space each case asks for.
#include "Base/Rtl/File.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "SmallDisk/SmallDiskUtil.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Writes a filler file until no more than `leave` bytes are free (none left
// when leave is 0); false when the disk could not be filled so.
bool SmallDiskFill (const std::wstring & path, u64 leave) {
    std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string block = SmallDiskNoise(64 * 1024, 7);
    for (;;) {
        u64 free = SmallDiskFree(folder);
        if (free <= leave)
            break;
        u64   excess = free - leave;
        DWORD chunk  = excess < block.size() ? (DWORD)excess : (DWORD)block.size();
        DWORD done   = 0;
        if (!WriteFile(file, block.data(), chunk, &done, nullptr) || !done)
            break;
    }
    CloseHandle(file);
    return SmallDiskFree(folder) <= leave;
}

class SmallDiskArchiveTest : public ::testing::Test {
protected:
    void SetUp () override {
        wchar_t root[MAX_PATH] = {};
        // Not a skip: the entry that runs these suites always names the disk.
        ASSERT_TRUE(GetEnvironmentVariableW(L"VD_SMALL_DISK", root, MAX_PATH))
            << "VD_SMALL_DISK names no disk: run through tests/SmallDisk/with_small_disk.py";
        const char * name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder          = std::wstring(root) + L"\\" + std::wstring(name, name + strlen(name));
        TestRemoveTree(m_folder);
        ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr));
        FileClearWriteFailure();
    }
    void TearDown () override {
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
        FileClearWriteFailure();
    }

    std::wstring Path (const wchar_t * name) const { return m_folder + L"\\" + name; }

    void Write (ExeFileArchive * archive, FileId id, const std::string & bytes) {
        ExeFileStream * opened = nullptr;
        ExeFileWrite(archive, id, 0, bytes.data(), (unsigned)bytes.size(), 0, &opened);
        ExeFileClose(archive, id, 0, &opened);
    }

    std::string Read (ExeFileArchive * archive, FileId id) {
        ExeFileStream * opened = nullptr;
        if (!ExeFileOpen(archive, id, 0, FILE_OPEN_READ, &opened))
            return "<absent>";
        unsigned     bytes = 0;
        const char * data  = (const char *)ExeFileRead(archive, id, 0, &bytes, opened);
        std::string  content(data, bytes);
        ExeFileReadRelease(data);
        ExeFileClose(archive, id, 0, &opened);
        return content;
    }

    std::wstring m_folder;
};

} // namespace

// The file system writes what fits of a write larger than the space left and
// reports the shorter length; a write refused outright reports the full
// disk. Either is a failed write the program hears of, never the end of the
// process: the commit stays undone, and what was committed before is all
// there once space is freed.
TEST_F(SmallDiskArchiveTest, ArchiveWritesThatFindTheDiskFullFailAndKeepWhatWasCommitted) {
    struct Case {
        const char * name;
        u64          leave;     // bytes free when the large stream is written
    };
    const Case cases[] = {
        { "written in part", 300 * 1024 },
        { "refused", 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        FileClearWriteFailure();
        const std::string committed = SmallDiskNoise(20 * 1024, 1);
        const std::string large     = SmallDiskNoise(1024 * 1024, 2);
        unsigned          error     = 99;
        ExeFileArchive *  archive   = ExeFileArchiveOpen(Path(L"full.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_NE(archive, nullptr) << error;
        Write(archive, 1, committed);
        ASSERT_TRUE(ExeFileArchiveCommitWait(archive));
        ASSERT_EQ(FileGetWriteFailure(), (unsigned)FILE_SUCCESS);

        ASSERT_TRUE(SmallDiskFill(Path(L"filler"), c.leave));
        Write(archive, 2, large);
        EXPECT_FALSE(ExeFileArchiveCommitWait(archive));
        EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);
        // Read back before the close, the stream whose bytes never all
        // reached the disk reads as damaged (empty), never past the file's end.
        std::string back = Read(archive, 2);
        EXPECT_TRUE(back.empty() || back == "<absent>") << back.size();
        // Closed while the disk is still full.
        ExeFileArchiveRelease(archive);

        ASSERT_TRUE(DeleteFileW(Path(L"filler").c_str()));
        archive = ExeFileArchiveOpen(Path(L"full.arc").c_str(), FILE_OPEN_READ, &error, nullptr);
        ASSERT_NE(archive, nullptr) << error;
        EXPECT_TRUE(Read(archive, 1) == committed);
        EXPECT_EQ(Read(archive, 2), "<absent>");
        ExeFileArchiveRelease(archive);
        ASSERT_TRUE(DeleteFileW(Path(L"full.arc").c_str()));
    }
}

// A plain file's write that finds too little room fails the same way.
TEST_F(SmallDiskArchiveTest, PlainFileWriteThatFindsTheDiskFullFails) {
    ASSERT_TRUE(SmallDiskFill(Path(L"filler"), 300 * 1024));
    const std::string large = SmallDiskNoise(1024 * 1024, 3);
    unsigned          error = 99;
    ExeFileDisk *     file  = ExeFileDiskOpen(Path(L"plain.bin").c_str(), FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr) << error;
    ExeFileDiskWrite(file, large.data(), (unsigned)large.size(), true);
    // The release waits for the write.
    ExeFileDiskRelease(file);
    EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);
}

// An archive made on a disk with no room for its first records is refused
// with the reason, so that the program can say the disk is full rather than
// blame the file.
TEST_F(SmallDiskArchiveTest, ArchiveCreatedOnAFullDiskIsRefusedAsTheDiskFull) {
    ASSERT_TRUE(SmallDiskFill(Path(L"filler"), 0));
    unsigned         error   = 99;
    ExeFileArchive * archive = ExeFileArchiveOpen(Path(L"new.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    EXPECT_EQ(archive, nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_DISK_FULL);
    if (archive)
        ExeFileArchiveRelease(archive);
    EXPECT_EQ(FileGetWriteFailure(), (unsigned)FILE_ERROR_DISK_FULL);
}
