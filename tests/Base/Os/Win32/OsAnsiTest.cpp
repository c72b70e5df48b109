// OsAnsiTest: tests of every wrapper in its wide and narrow form, disk space and error texts.
#include "Base/Os/Win32/OsAnsi.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <shlobj.h>

#include <string>

namespace {

typedef std::wstring WStr;


// Whether the ANSI code page holds the text without loss.
bool AnsiHolds (const wchar_t * text) {
    char probe[MAX_PATH];
    BOOL lossy = FALSE;
    return WideCharToMultiByte(CP_ACP, 0, text, -1, probe, sizeof(probe), nullptr, &lossy) > 0 && !lossy;
}

// Runs each test with the wide calls (false) and with the narrow fall-backs (true).
class OsAnsiBoth : public ::testing::TestWithParam<bool> {
protected:
    void SetUp () override {
        wchar_t current[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, current);
        wchar_t name[64];
        swprintf(name, 64, L"\\OsAnsiTest.%lu", GetCurrentProcessId());
        m_root = WStr(current) + name;
        TestRemoveTree(m_root);
        ASSERT_TRUE(CreateDirectoryW(m_root.c_str(), nullptr));
        OsAnsiForceNarrow(GetParam());
    }
    void TearDown () override {
        OsAnsiForceNarrow(false);
        TestRemoveTree(m_root);
    }

    WStr Path (const wchar_t * relative) const { return m_root + L"\\" + relative; }

    WStr m_root;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(WideAndNarrow, OsAnsiBoth, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> & info) { return info.param ? "Narrow" : "Wide"; });

TEST(OsAnsi, WideCallsOnThisSystem) {
    EXPECT_FALSE(OsAnsiIsNarrow());
}

TEST_P(OsAnsiBoth, FileLifeCycle) {
    // A name beyond ASCII where the code page holds it, so the narrow form
    // really converts.
    const wchar_t * fileName = AnsiHolds(L"caf\u00e9.txt") ? L"caf\u00e9.txt" : L"cafe.txt";
    WStr            folder   = Path(L"dir");
    WStr            file     = folder + L"\\" + fileName;
    WStr            moved    = folder + L"\\moved.txt";

    ASSERT_TRUE(OsCreateDirectory(folder.c_str(), nullptr));
    EXPECT_FALSE(OsCreateDirectory(folder.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(OsGetFileAttributes(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    HANDLE handle = OsCreateFile(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, "0123456", 7, &written, nullptr);
    CloseHandle(handle);
    // The wide name is the one that was meant.
    EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);

    WIN32_FIND_DATAW data;
    memset(&data, 0xCC, sizeof(data));
    HANDLE find = OsFindFirstFile((folder + L"\\*.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, fileName);
    EXPECT_EQ(data.nFileSizeLow, 7u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &attributes));
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, attributes.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, attributes.ftLastWriteTime.dwHighDateTime);
    EXPECT_FALSE(OsFindNextFile(find, &data));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    FindClose(find);

    EXPECT_TRUE(OsFileSetAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(OsGetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(OsFileSetAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(OsGetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(OsMoveFile(file.c_str(), moved.c_str()));
    EXPECT_EQ(OsGetFileAttributes(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(OsRemoveDirectory(folder.c_str()));
    EXPECT_TRUE(OsDeleteFile(moved.c_str()));
    EXPECT_FALSE(OsDeleteFile(moved.c_str()));
    EXPECT_TRUE(OsRemoveDirectory(folder.c_str()));
    EXPECT_EQ(OsGetFileAttributes(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_P(OsAnsiBoth, FullPathAndItsNamePart) {
    const wchar_t * name = AnsiHolds(L"\u00e9\u00e8.txt") ? L"\u00e9\u00e8.txt" : L"ee.txt";
    WStr            path = Path(L"sub\\..\\") + name;
    wchar_t         full[MAX_PATH];
    wchar_t *       namePart = nullptr;
    DWORD           length   = OsGetFullPathName(path.c_str(), MAX_PATH, full, &namePart);
    WStr            expected = Path(name);
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(WStr(full), expected);
    ASSERT_TRUE(namePart);
    EXPECT_STREQ(namePart, name);

    // Too small: the size needed, and the destination untouched in the
    // narrow form (the wide one makes no promise).
    wchar_t small[4] = L"abc";
    EXPECT_GT(OsGetFullPathName(path.c_str(), 4, small, nullptr), 4u);
    if (GetParam()) {
        EXPECT_STREQ(small, L"abc");
    }
}

TEST_P(OsAnsiBoth, CurrentFolder) {
    wchar_t before[MAX_PATH];
    DWORD   length = OsGetCurrentDirectory(MAX_PATH, before);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, wcslen(before));
    wchar_t system[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, system);
    EXPECT_STREQ(before, system);

    EXPECT_TRUE(OsSetCurrentDirectory(m_root.c_str()));
    wchar_t now[MAX_PATH];
    OsGetCurrentDirectory(MAX_PATH, now);
    EXPECT_EQ(WStr(now), m_root);
    EXPECT_FALSE(OsSetCurrentDirectory(Path(L"missing").c_str()));
    EXPECT_TRUE(OsSetCurrentDirectory(before));

    wchar_t small[2];
    EXPECT_GT(OsGetCurrentDirectory(2, small), 2u);
}

TEST_P(OsAnsiBoth, ModuleTempAndPersonalFolders) {
    wchar_t module[MAX_PATH], system[MAX_PATH];
    EXPECT_EQ(OsGetModuleFileName(nullptr, module, MAX_PATH), GetModuleFileNameW(nullptr, system, MAX_PATH));
    EXPECT_STREQ(module, system);

    wchar_t temp[MAX_PATH];
    EXPECT_EQ(OsGetTempPathRaw(MAX_PATH, temp), GetTempPathW(MAX_PATH, system));
    EXPECT_STREQ(temp, system);

    wchar_t personal[MAX_PATH];
    unsigned length = OsGetPersonalFolder(personal, MAX_PATH);
    EXPECT_EQ(length, wcslen(personal));
    ASSERT_GT(length, 0u);
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, system)));
    EXPECT_STREQ(personal, system);
}

TEST_P(OsAnsiBoth, NarrowPathThatDoesNotFitIsRefused) {
    WStr tooLong = m_root + L"\\" + WStr(300, L'x');
    EXPECT_EQ(OsGetFileAttributes(tooLong.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(OsCreateDirectory(tooLong.c_str(), nullptr));
    if (GetParam()) {
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILENAME_EXCED_RANGE);
    }
}

TEST_P(OsAnsiBoth, WindowText) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    const wchar_t * text = AnsiHolds(L"Valdren \u00e9t\u00e9") ? L"Valdren \u00e9t\u00e9" : L"Valdren ete";
    EXPECT_TRUE(OsSetWindowText(window, text));
    wchar_t system[64];
    GetWindowTextW(window, system, 64);
    EXPECT_STREQ(system, text);

    wchar_t read[64];
    EXPECT_EQ(OsGetWindowText(window, read, 64), (int)wcslen(text));
    EXPECT_STREQ(read, text);
    // Cut to the destination.
    wchar_t small[4];
    EXPECT_EQ(OsGetWindowText(window, small, 4), 3);
    EXPECT_STREQ(small, L"Val");

    EXPECT_TRUE(OsSetWindowText(window, L""));
    EXPECT_EQ(OsGetWindowText(window, read, 64), 0);
    EXPECT_STREQ(read, L"");
    DestroyWindow(window);
}

TEST(OsAnsi, WindowTextNeedsRoom) {
    wchar_t text[4];
    EXPECT_ASSERTION(OsGetWindowText(nullptr, text, 0), "chars > 0");
}

TEST(OsAnsi, PersonalFolderNeedsAFullPath) {
    wchar_t text[MAX_PATH];
    EXPECT_ASSERTION(OsGetPersonalFolder(text, MAX_PATH - 1), "chars>=MAX_PATH");
}

//============================================================================
// Free disk space
//============================================================================
TEST(OsAnsi, DiskSpacePathTable) {
    struct Case {
        const wchar_t * path;
        const wchar_t * asked;
    };
    const Case cases[] = {
        { L"C:", L"C:\\" },
        { L"C:\\games\\", L"C:\\games\\" },
        { L"C:/games/", L"C:/games/" },
        { L"C:\\games", L"C:\\games\\" },
        { L"\\\\srv\\share", L"\\\\srv\\share\\" },
        { L"", L"\\" },
    };
    for (const Case & c : cases) {
        wchar_t asked[MAX_PATH];
        EXPECT_EQ(OsDiskSpacePath(asked, c.path), wcslen(c.asked));
        EXPECT_STREQ(asked, c.asked) << c.path;
    }
    // No room for the separator: the path as far as it fits.
    WStr    full(MAX_PATH - 1, L'x');
    wchar_t asked[MAX_PATH];
    EXPECT_EQ(OsDiskSpacePath(asked, full.c_str()), (unsigned)MAX_PATH - 1);
    EXPECT_EQ(WStr(asked), full);
}

TEST_P(OsAnsiBoth, DiskFreeSpace) {
    u64 bytes = OsGetDiskFreeSpace(L"C:");
    EXPECT_GT(bytes, 0u);
    ULARGE_INTEGER caller, total, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &caller, &total, &totalFree));
    EXPECT_LE(bytes, total.QuadPart);
    EXPECT_GT(OsGetDiskFreeSpace(m_root.c_str()), 0u);

    // A drive that does not exist has no free space.
    DWORD drives = GetLogicalDrives();
    for (int letter = 25; letter >= 3; --letter) {
        if (drives & (1u << letter))
            continue;
        wchar_t drive[3] = { (wchar_t)(L'A' + letter), L':', 0 };
        EXPECT_EQ(OsGetDiskFreeSpace(drive), 0u) << drive;
        break;
    }
}

//============================================================================
// Error texts
//============================================================================
namespace {

// The system's own text of an error with its line breaks made spaces.
WStr OneLine (DWORD error) {
    wchar_t text[2048];
    DWORD   length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                    MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 2048, nullptr);
    WStr    line(text, length);
    for (wchar_t & ch : line) {
        if (ch == L'\r' || ch == L'\n')
            ch = L' ';
    }
    return line;
}

} // namespace

TEST(OsAnsi, ErrorTextIsOneLine) {
    wchar_t text[256];
    unsigned length = OsGetErrorText(ERROR_FILE_NOT_FOUND, 256, text);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, wcslen(text));
    EXPECT_FALSE(wcschr(text, L'\r'));
    EXPECT_FALSE(wcschr(text, L'\n'));
    if (AnsiHolds(OneLine(ERROR_FILE_NOT_FOUND).c_str())) {
        EXPECT_EQ(WStr(text), OneLine(ERROR_FILE_NOT_FOUND));
    }

    // A message with a break inside it comes out as one line with a space
    // where the break was.
    for (DWORD error = 1; error < 16000; ++error) {
        wchar_t raw[2048];
        DWORD   rawLength = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), raw, 2048, nullptr);
        WStr    body(raw, rawLength);
        size_t  inner = body.find_first_of(L"\r\n");
        if (inner == WStr::npos || body.find_first_not_of(L"\r\n ", inner) == WStr::npos || !AnsiHolds(raw))
            continue;
        wchar_t line[2048];
        OsGetErrorText(error, 2048, line);
        EXPECT_EQ(WStr(line), OneLine(error)) << error;
        return;
    }
    GTEST_LOG_(INFO) << "no message of this system spans two lines";
}

TEST(OsAnsi, ErrorTextCutAndUnknown) {
    wchar_t full[256], cut[6];
    OsGetErrorText(ERROR_ACCESS_DENIED, 256, full);
    ASSERT_GT(wcslen(full), 5u);
    EXPECT_EQ(OsGetErrorText(ERROR_ACCESS_DENIED, 6, cut), 5u);
    EXPECT_EQ(WStr(cut), WStr(full).substr(0, 5));

    wchar_t unknown[16] = L"garbage";
    EXPECT_EQ(OsGetErrorText(0x2FFFFFFF, 16, unknown), 0u);
    EXPECT_STREQ(unknown, L"");
}
