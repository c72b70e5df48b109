// FileTest: tests of the file handles over disk files and archive streams.
// Archive paths, opening rules, default and pushed archives, whole-file reads, text marks, writes, CRC-32.
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Mem.h"
#include "TestUtil.h"

#include <string>
#include <windows.h>

namespace {

typedef std::string Bytes;

class FileTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_root = TestScratchFolder(L"FileTestScratch");
    }
    void TearDown () override { TestRemoveTree(m_root); }

    std::wstring Path (const wchar_t * name) const { return m_root + L"\\" + name; }

    void WriteFixture (const wchar_t * name, const Bytes & bytes) const {
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, bytes.size());
    }

    Bytes ReadDisk (const wchar_t * name) const {
        Bytes  bytes;
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "<missing>";
        char  buffer[4096];
        DWORD got;
        while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got)
            bytes.append(buffer, got);
        CloseHandle(file);
        return bytes;
    }

    // The whole content through FileRead, with the two zero bytes checked.
    Bytes ReadAll (HFile file) {
        unsigned     bytes = 0xDEAD;
        const char * data  = (const char *)FileRead(file, &bytes);
        EXPECT_NE(data, nullptr);
        EXPECT_EQ(data[bytes], 0);
        EXPECT_EQ(data[bytes + 1], 0);
        Bytes content(data, bytes);
        FileReadRelease(file, data);
        return content;
    }

    std::wstring m_root;
};

} // namespace

//============================================================================
// Archive paths
//============================================================================
TEST(FileArchivePath, EncodesIdsAndStreams) {
    struct Case { FileId id; unsigned stream; wchar_t c0, c1, c2; } cases[] = {
        { 1,                0, 256,    256,    0 },
        { 65280,            0, 0xFFFF, 256,    0 },
        { 65281,            0, 256,    257,    0 },
        { 1,                2, 256,    256,    258 },
        { 175192,           255, (wchar_t)((175192 - 1) % 65280 + 256), (wchar_t)((175192 - 1) / 65280 + 256), 511 },
        { FILE_ID_PATH_MAX, 0, 0xFFFF, 0xFFFF, 0 },
    };
    for (const Case & c : cases) {
        wchar_t path[4] = { 1, 1, 1, 1 };
        MakeArchiveFilePathVariant(c.id, c.stream, path);
        EXPECT_EQ(path[0], c.c0) << c.id;
        EXPECT_EQ(path[1], c.c1) << c.id;
        EXPECT_EQ(path[2], c.c2) << c.id;
        EXPECT_EQ(path[3], 0) << c.id;
        EXPECT_EQ(ExtractArchiveFileId(path), c.id);
        if (!c.stream) {
            wchar_t plain[3] = { 1, 1, 1 };
            MakeArchiveFilePath(c.id, plain);
            EXPECT_EQ(std::wstring(plain), std::wstring(path));
        }
    }
}

// Messages show an archive file by its id: its path's characters are no text.
TEST(FileArchivePath, DisplayNamesShowIdsOrCopyThePath) {
    wchar_t archived[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x1234, archived));
    wchar_t largest[3];
    ASSERT_TRUE(MakeArchiveFilePath(FILE_ID_PATH_MAX, largest));
    struct Case { const wchar_t * path; const wchar_t * shown; } cases[] = {
        { archived, L"0x001234" },
        { largest, L"0xfe010000" },
        { L"Art\\Cursor.tga", L"Art\\Cursor.tga" },
        { L"", L"" },
    };
    for (const Case & c : cases) {
        wchar_t * shown = FileDisplayName(c.path);
        EXPECT_EQ(std::wstring(shown), std::wstring(c.shown));
        EXPECT_NE(shown, c.path) << "a copy the caller frees";
        MemFree(shown);
    }
}

TEST(FileArchivePath, IdsBeyondTheCharactersAreRefused) {
    wchar_t path[3] = { 1, 1, 1 };
    EXPECT_FALSE(MakeArchiveFilePath(FILE_ID_PATH_MAX + 1, path));
    EXPECT_EQ(path[0], 0);
    EXPECT_FALSE(MakeArchiveFilePath(0xFFFFFFFFu, path));
    wchar_t variant[4] = { 1, 1, 1, 1 };
    EXPECT_FALSE(MakeArchiveFilePathVariant(FILE_ID_PATH_MAX + 0x100, 3, variant));
    EXPECT_EQ(variant[0], 0);
    EXPECT_TRUE(MakeArchiveFilePath(FILE_ID_PATH_MAX, path));

    unsigned stream = 99;
    wchar_t  withStream[4];
    MakeArchiveFilePathVariant(77, 9, withStream);
    EXPECT_EQ(ExtractArchiveFileId(withStream, &stream), 77u);
    EXPECT_EQ(stream, 9u);
}

TEST(FileArchivePath, OrdinaryPathsAreNoArchivePaths) {
    const wchar_t * paths[] = {
        L"",
        L"a",
        L"C:\\file.txt",
        L"\x0100",                      // one character only
        L"\x0041\x0100\x0100",          // first below 256
        L"\x0100\x00FF",                // second below 256
        L"\x0100\x0100\x0041",          // third below 256
        L"\x0100\x0100\x0101\x0041",    // four characters
    };
    for (const wchar_t * path : paths)
        EXPECT_EQ(ExtractArchiveFileId(path), 0u) << (int)path[0];
}

//============================================================================
// Opening
//============================================================================
TEST_F(FileTest, OpenReportsWhyItFailed) {
    unsigned error = 99;
    EXPECT_EQ(FileOpen(Path(L"missing.bin").c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_NOT_FOUND);

    error = 99;
    EXPECT_EQ(FileOpen(Path(L"no\\such\\folder.bin").c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_PATH);

    // No archive is open to take an archive path.
    wchar_t archivePath[3];
    MakeArchiveFilePath(42, archivePath);
    error = 99;
    EXPECT_EQ(FileOpen(archivePath, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ARGUMENT);

    // The out-parameter is optional.
    EXPECT_EQ(FileOpen(Path(L"missing.bin").c_str(), FILE_OPEN_READ, nullptr), nullptr);
}

TEST_F(FileTest, OpensOfOnePathShareOneFile) {
    WriteFixture(L"busy.bin", "abc");
    unsigned error = 99;
    HFile    first = FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_WRITE, &error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
    // A reader here shares the writer's file and sees what it wrote.
    HFile second = FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ReadAll(second), "abc");
    EXPECT_TRUE(FileWrite(first, "xyz!", 4));
    EXPECT_EQ(ReadAll(second), "xyz!");
    HandleClose(first);
    HandleClose(second);
    EXPECT_EQ(ReadDisk(L"busy.bin"), "xyz!");

    // Another program's exclusive hold is a sharing violation.
    HANDLE other = CreateFileW(Path(L"busy.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    CloseHandle(other);

    // Two shared readers get along.
    HFile a = FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &error);
    HFile b = FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &error);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ReadAll(b), "xyz!");
    // The file is shared read-only: no writer joins it.
    EXPECT_EQ(FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_WRITE, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    HandleClose(a);
    HandleClose(b);
}

TEST_F(FileTest, DeleteRefusesAnOpenFile) {
    WriteFixture(L"del.bin", "x");
    HFile    file  = FileOpen(Path(L"del.bin").c_str(), FILE_OPEN_READ, nullptr);
    unsigned error = 99;
    EXPECT_FALSE(FileDelete(Path(L"del.bin").c_str(), &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    HandleClose(file);
    EXPECT_TRUE(FileDelete(L"FileTestScratch\\del.bin", &error));
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
    EXPECT_EQ(ReadDisk(L"del.bin"), "<missing>");
    EXPECT_FALSE(FileDelete(Path(L"del.bin").c_str(), &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ACCESS);
}

TEST_F(FileTest, ReadingFallsBackToSharedAccess) {
    WriteFixture(L"shared.bin", "data");
    // Someone else reads the file and lets others read it too.
    HANDLE other = CreateFileW(Path(L"shared.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);

    unsigned error = 99;
    HFile    file  = FileOpen(Path(L"shared.bin").c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
    EXPECT_EQ(ReadAll(file), "data");
    HandleClose(file);

    EXPECT_EQ(FileOpen(Path(L"shared.bin").c_str(), FILE_OPEN_WRITE, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    CloseHandle(other);
}

TEST_F(FileTest, RelativePathsAreTakenFromTheCurrentFolder) {
    WriteFixture(L"relative.bin", "rel");
    HFile file = FileOpen(L"FileTestScratch\\relative.bin", FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "rel");
    EXPECT_TRUE(FileGetSize(file));
    EXPECT_NE(FileGetWriteTime(file), 0u);
    HandleClose(file);
}

//============================================================================
// Reading
//============================================================================
TEST_F(FileTest, ReadGivesWholeContentIncludingZeroBytes) {
    Bytes content("\x00\x01\x02\xFF\x00tail", 9);
    WriteFixture(L"binary.bin", content);
    HFile file = FileOpen(Path(L"binary.bin").c_str(), FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), content);

    // Two readers at once, released in either order.
    unsigned     bytes1, bytes2;
    const void * one = FileRead(file, &bytes1);
    const void * two = FileRead(file, &bytes2);
    EXPECT_EQ(one, two);
    FileReadRelease(file, one);
    FileReadRelease(file, two);
    HandleClose(file);

    WriteFixture(L"empty.bin", "");
    file = FileOpen(Path(L"empty.bin").c_str(), FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "");
    HandleClose(file);
}

TEST_F(FileTest, ReadTextConvertsToLittleEndianWithMark) {
    struct Case { const char * name; Bytes fixture; std::wstring text; } cases[] = {
        { "little-endian",     Bytes("\xFF\xFE" "a\0b\0", 6),     L"\xFEFF" L"ab" },
        { "little-endian odd", Bytes("\xFF\xFE" "a\0b", 5),       L"\xFEFF" L"a" },
        { "big-endian",        Bytes("\xFE\xFF\0a\0b", 6),        L"\xFEFF" L"ab" },
        { "big-endian odd",    Bytes("\xFE\xFF\0a\0", 5),         L"\xFEFF" L"a" },
        { "narrow",            Bytes("key=1"),                    L"\xFEFF" L"key=1" },
        { "empty",             Bytes(""),                         L"\xFEFF" },
        { "one byte",          Bytes("z"),                        L"\xFEFF" L"z" },
        { "lone mark",         Bytes("\xFF\xFE", 2),              L"\xFEFF" },
    };
    for (const Case & c : cases) {
        WriteFixture(L"text.bin", c.fixture);
        HFile file = FileOpen(Path(L"text.bin").c_str(), FILE_OPEN_READ, nullptr);
        ASSERT_NE(file, nullptr) << c.name;
        unsigned        chars = 0xDEAD;
        const wchar_t * text  = FileReadText(file, &chars);
        EXPECT_EQ(std::wstring(text, chars), c.text) << c.name;
        EXPECT_EQ(text[chars], 0) << c.name;
        FileReadRelease(file, text);
        HandleClose(file);
    }
}

//============================================================================
// Writing
//============================================================================
TEST_F(FileTest, WriteCreatesReplacesAndCutsTheFile) {
    HFile file = FileOpen(Path(L"out.bin").c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileWrite(file, "a longer first content", 22));
    // Only a file opened for reading has content to wait for.
    EXPECT_ASSERTION(FileGetSize(file), "m_flags & FILE_OPEN_READ");
    EXPECT_ASSERTION(FileGetSize(nullptr), "filePtr");
    HandleClose(file);
    EXPECT_EQ(ReadDisk(L"out.bin"), "a longer first content");

    // A shorter content leaves nothing of the old one behind.
    file = FileOpen(Path(L"out.bin").c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileWrite(file, "first write, replaced", 21));
    EXPECT_TRUE(FileWrite(file, "short", 5));
    HandleClose(file);
    EXPECT_EQ(ReadDisk(L"out.bin"), "short");

    file = FileOpen(Path(L"out.bin").c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileWrite(file, "", 0));
    HandleClose(file);
    EXPECT_EQ(ReadDisk(L"out.bin"), "");
}

TEST_F(FileTest, ReadersKeepTheContentTheyWereGiven) {
    WriteFixture(L"both.bin", "before");
    HFile file = FileOpen(Path(L"both.bin").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    unsigned     bytes;
    const char * old = (const char *)FileRead(file, &bytes);
    EXPECT_TRUE(FileWrite(file, "after!!", 7));
    EXPECT_EQ(Bytes(old, bytes), "before");
    EXPECT_EQ(ReadAll(file), "after!!");
    FileReadRelease(file, old);
    HandleClose(file);
    EXPECT_EQ(ReadDisk(L"both.bin"), "after!!");
}

//============================================================================
// Misuse
//============================================================================
TEST_F(FileTest, MisuseIsAnAssertion) {
    WriteFixture(L"misuse.bin", "x");
    std::wstring path = Path(L"misuse.bin");
    EXPECT_ASSERTION_DEATH({
        HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
        unsigned bytes;
        FileRead(file, &bytes);
    }, "obj->m_flags & FILE_OPEN_READ");
    EXPECT_ASSERTION_DEATH({
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        FileWrite(file, "y", 1);
    }, "obj->m_flags & FILE_OPEN_WRITE");
    EXPECT_ASSERTION_DEATH({
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        unsigned bytes;
        FileRead(file, &bytes);
        HandleClose(file);
    }, "!m_lockCount");
    EXPECT_ASSERTION({
        wchar_t archivePath[3];
        MakeArchiveFilePath(0, archivePath);
    }, "fileId");
    EXPECT_ASSERTION(FileOpenId(0, FILE_OPEN_READ, nullptr), "fileId");
}

//============================================================================
// Archive files through HFile
//============================================================================
namespace {

class FileArchiveTest : public FileTest {
protected:
    void TearDown () override {
        FileArchiveSetDefault(nullptr);
        for (HArchive archive : m_archives)
            HandleClose(archive);
        FileTest::TearDown();
    }

    HArchive Open (const wchar_t * name, unsigned flags) {
        unsigned error   = 99;
        HArchive archive = FileArchiveOpen(Path(name).c_str(), flags, &error, nullptr);
        EXPECT_NE(archive, nullptr);
        EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
        if (archive)
            m_archives.push_back(archive);
        return archive;
    }
    void Close (HArchive archive) {
        for (size_t i = 0; i < m_archives.size(); ++i)
            if (m_archives[i] == archive)
                m_archives.erase(m_archives.begin() + i);
        HandleClose(archive);
    }

    void Put (HArchive archive, FileId id, const Bytes & content, unsigned stream = 0) {
        HFile file = FileOpenArchive(archive, id, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(FileWrite(file, content.data(), (unsigned)content.size()));
        HandleClose(file);
    }

    // The content of stream 0 of the id from the default or pushed archives.
    Bytes Get (FileId id, unsigned flags = FILE_OPEN_READ) {
        unsigned error = 99;
        HFile    file  = FileOpenId(id, flags, &error);
        if (!file)
            return "<error " + std::to_string(error) + ">";
        Bytes content = ReadAll(file);
        HandleClose(file);
        return content;
    }

    std::vector<HArchive> m_archives;
};

} // namespace

TEST_F(FileArchiveTest, ArchiveFilesOpenByIdAndByPath) {
    HArchive archive = Open(L"data.arc", FILE_OPEN_WRITE);
    ASSERT_NE(archive, nullptr);
    FileArchiveSetDefault(archive);
    ASSERT_NE(FileArchiveGetStore(archive), nullptr);

    unsigned error = 99;
    HFile    file  = FileOpenId(5, FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
    EXPECT_TRUE(FileWrite(file, "five", 4));
    HandleClose(file);

    wchar_t path[3];
    MakeArchiveFilePath(5, path);
    file = FileOpen(path, FILE_OPEN_READ, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "five");
    EXPECT_TRUE(FileGetSize(file));
    EXPECT_NE(FileGetWriteTime(file), 0u);
    HandleClose(file);

    // A stream other than 0, written and read through its path.
    wchar_t streamPath[4];
    MakeArchiveFilePathVariant(5, 2, streamPath);
    file = FileOpen(streamPath, FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_TRUE(FileWrite(file, "\xFE\xFF\0t\0x", 6));
    unsigned        chars;
    const wchar_t * text = FileReadText(file, &chars);
    EXPECT_EQ(std::wstring(text, chars), L"\xFEFF" L"tx");
    FileReadRelease(file, text);
    HandleClose(file);

    EXPECT_TRUE(FileArchiveFileExists(nullptr, 5, 0));
    EXPECT_TRUE(FileArchiveFileExists(archive, 5, 2));
    EXPECT_FALSE(FileArchiveFileExists(nullptr, 5, 1));
    EXPECT_TRUE(FileArchivePathExists(nullptr, streamPath));
    EXPECT_FALSE(FileArchivePathExists(nullptr, L"C:\\x"));
    EXPECT_EQ(Get(6), "<error 2>");

    EXPECT_TRUE(FileDelete(path, &error));
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);
    EXPECT_FALSE(FileDelete(path, &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_NOT_FOUND);
    EXPECT_FALSE(FileArchiveFileExists(nullptr, 5, 2));

    // The default goes with its last handle.
    Close(archive);
    EXPECT_EQ(Get(5), "<error 1>");
    EXPECT_FALSE(FileDelete(path, &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ARGUMENT);
}

TEST_F(FileArchiveTest, PushedArchivesServeReadersMostRecentFirst) {
    // Two fall-backs, made and then opened read-only.
    {
        HArchive a = Open(L"a.arc", FILE_OPEN_WRITE);
        Put(a, 3, "A-3");
        Put(a, 2, "A-2");
        EXPECT_TRUE(ExeFileArchiveLink(FileArchiveGetStore(a), 30, 3));
        Close(a);
        HArchive b = Open(L"b.arc", FILE_OPEN_WRITE);
        Put(b, 3, "B-3");
        Close(b);
    }
    HArchive base = Open(L"base.arc", FILE_OPEN_WRITE);
    Put(base, 1, "base-1");
    HArchive a = Open(L"a.arc", FILE_OPEN_READ);
    HArchive b = Open(L"b.arc", FILE_OPEN_READ);
    FileArchiveSetDefault(base);
    FileArchivePushDefault(a);
    FileArchivePushDefault(b);

    EXPECT_EQ(Get(1), "base-1");
    EXPECT_EQ(Get(3), "B-3");
    EXPECT_EQ(Get(2), "A-2");
    // A writer gets the default's stream, never a fall-back's.
    EXPECT_EQ(Get(2, FILE_OPEN_READ | FILE_OPEN_WRITE), "");
    EXPECT_EQ(Get(2), "A-2");
    EXPECT_TRUE(FileArchiveFileExists(nullptr, 2, 0));
    EXPECT_FALSE(FileArchiveFileExists(base, 2, 0));

    // Link ranges look through the fall-backs in the order they were pushed.
    FileId lowest = 0, highest = 0;
    EXPECT_TRUE(FileArchiveGetLinkRange(nullptr, 3, &lowest, &highest));
    EXPECT_EQ(lowest, 3u);
    EXPECT_EQ(highest, 30u);
    EXPECT_FALSE(FileArchiveGetLinkRange(nullptr, 99, &lowest, &highest));
    EXPECT_EQ(lowest, 0u);

    // A read-only archive refuses writers and removals.
    unsigned error = 99;
    EXPECT_EQ(FileOpenArchive(a, 2, 0, FILE_OPEN_WRITE, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ACCESS);
    EXPECT_FALSE(FileArchiveRemove(a, 2));
    EXPECT_TRUE(FileArchiveRemove(nullptr, 1));
    EXPECT_EQ(Get(1), "<error 2>");

    // A closed fall-back leaves the stack.
    Close(b);
    EXPECT_EQ(Get(3), "A-3");
    FileArchiveSetFlushMode(nullptr, 1);
}

TEST_F(FileArchiveTest, OpeningAnArchiveReportsWhyItFailed) {
    unsigned error = 99;
    wchar_t  archivePath[3];
    MakeArchiveFilePath(9, archivePath);
    EXPECT_EQ(FileArchiveOpen(archivePath, FILE_OPEN_WRITE, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ARGUMENT);
    EXPECT_EQ(FileArchiveOpen(Path(L"no\\such\\folder.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_PATH);
    EXPECT_EQ(FileArchiveOpen(Path(L"missing.arc").c_str(), 0, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_NOT_FOUND);
    WriteFixture(L"text.arc", "not an archive at all, but longer than a header");
    EXPECT_EQ(FileArchiveOpen(Path(L"text.arc").c_str(), 0, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_NOT_ARCHIVE);
    EXPECT_EQ(FileArchiveOpen(Path(L"text.arc").c_str(), FILE_OPEN_WRITE, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_NOT_ARCHIVE);
    // Untouched.
    EXPECT_EQ(ReadDisk(L"text.arc"), "not an archive at all, but longer than a header");
}

TEST(FileCrc, CheckValueAndContinuation) {
    EXPECT_EQ(CrcUpdate(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CrcUpdate(CrcUpdate(0, "1234", 4), "56789", 5), 0xCBF43926u);
    EXPECT_EQ(CrcUpdate(0, "", 0), 0u);
    // Every length around the sixteen-byte steps and every alignment.
    std::string data;
    for (int i = 0; i < 100; ++i)
        data += (char)(i * 37 + 11);
    for (size_t start = 0; start < 9; ++start) {
        for (size_t length = 0; start + length <= data.size(); ++length) {
            u32 crc = 0xFFFFFFFF;
            for (size_t i = 0; i < length; ++i) {
                crc ^= (u8)data[start + i];
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
            }
            ASSERT_EQ(CrcUpdate(0, data.data() + start, length), ~crc) << start << " " << length;
        }
    }
}
