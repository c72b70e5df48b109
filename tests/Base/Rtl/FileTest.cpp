// Tests of the file handles over disk files: archive paths, opening rules, whole-file reads, text conversion and writes.
#include "Base/Rtl/File.h"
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

TEST_F(FileTest, ExclusiveOpenMeetsSharingViolation) {
    WriteFixture(L"busy.bin", "abc");
    unsigned error = 99;
    HFile    first = FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_WRITE, &error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error, (unsigned)FILE_SUCCESS);

    EXPECT_EQ(FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_SHARING);
    HandleClose(first);

    // Two shared readers get along.
    HFile a = FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &error);
    HFile b = FileOpen(Path(L"busy.bin").c_str(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &error);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ReadAll(b), "abc");
    HandleClose(a);
    HandleClose(b);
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
    EXPECT_TRUE(FileIsReady(file));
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
        { "little-endian", Bytes("\xFF\xFE" "a\0b\0", 6),     L"\xFEFF" L"ab" },
        { "big-endian",    Bytes("\xFE\xFF\0a\0b", 6),        L"\xFEFF" L"ab" },
        { "narrow",        Bytes("key=1"),                    L"\xFEFF" L"key=1" },
        { "empty",         Bytes(""),                         L"\xFEFF" },
        { "one byte",      Bytes("z"),                        L"\xFEFF" L"z" },
        { "lone mark",     Bytes("\xFF\xFE", 2),              L"\xFEFF" },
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
    EXPECT_ASSERTION({
        HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
        unsigned bytes;
        FileRead(file, &bytes);
    }, "obj->m_flags & FILE_OPEN_READ");
    EXPECT_ASSERTION({
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        FileWrite(file, "y", 1);
    }, "obj->m_flags & FILE_OPEN_WRITE");
    EXPECT_ASSERTION({
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        unsigned bytes;
        FileRead(file, &bytes);
        HandleClose(file);
    }, "!m_lockCount");
    EXPECT_ASSERTION({
        wchar_t archivePath[3];
        MakeArchiveFilePath(0, archivePath);
    }, "fileId");
}
