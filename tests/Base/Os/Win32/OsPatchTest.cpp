// OsPatchTest: tests of the self-update.
// Whole-file replacement, image checks, relaunch command lines, and a real three-process update of a copy.
#include "Base/Os/Win32/OsPatchInt.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Crc.h"
#include "TestUtil.h"

namespace {

const wchar_t kChildDirVar[] = L"VD_OSPATCH_TEST_DIR";

std::vector<u8> ReadAll (const std::wstring & path) {
    std::vector<u8> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (size && !ReadFile(file, bytes.data(), size, &read, nullptr))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

void WriteAll (const std::wstring & path, const void * data, size_t bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(!bytes || WriteFile(file, data, (DWORD) bytes, &written, nullptr));
    CloseHandle(file);
}

std::vector<std::wstring> ListFolder (const std::wstring & folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L".."))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::vector<u8> OwnImage () {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return ReadAll(self);
}

class OsPatchFiles : public ::testing::Test {
protected:
    std::wstring m_dir;
    void SetUp () override {
        wchar_t full[MAX_PATH];
        std::wstring name = L"OsPatchScratch" + std::to_wstring(GetCurrentProcessId());
        GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
        m_dir = full;
        TestRemoveTree(m_dir);
        ASSERT_TRUE(CreateDirectoryW(m_dir.c_str(), nullptr));
    }
    void TearDown () override { TestRemoveTree(m_dir); }
};

TEST_F(OsPatchFiles, SmallerImageTruncatesAndReadOnlyIsCleared) {
    std::wstring path = m_dir + L"\\a.bin";
    std::vector<u8> old(200000, 0xAA);
    WriteAll(path, old.data(), old.size());
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);

    // More than one write piece, smaller than the old file.
    std::vector<u8> image(70000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (u8) (i * 7);
    ASSERT_TRUE(OsPatch(path.c_str(), image.data(), (unsigned) image.size(), 0));
    EXPECT_EQ(ReadAll(path), image);

    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(ListFolder(m_dir), std::vector<std::wstring>{L"a.bin"});

    ASSERT_TRUE(OsPatch(path.c_str(), nullptr, 0, 0));
    EXPECT_TRUE(ReadAll(path).empty());

    // The written file must not be open to everyone: a null access list
    // would let any user replace the program.
    OsFileSetOpenAccess(path.c_str());
    u8    descriptor[4096];
    DWORD needed = 0;
    if (GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor, sizeof(descriptor), &needed)) {
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl    = nullptr;
        ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
        EXPECT_FALSE(present && !dacl);
    }
}

TEST_F(OsPatchFiles, FailedReplaceKeepsTheOldFile) {
    std::wstring path = m_dir + L"\\locked.bin";
    const char old[] = "old contents";
    WriteAll(path, old, sizeof(old));

    // Held open without any sharing: neither replaceable nor movable.
    HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const char image[] = "new";
    bool written = OsPatch(path.c_str(), image, sizeof(image), 100);
    CloseHandle(lock);

    if (written) {
        // A system that lets the file be renamed away while open: the new file is whole.
        std::vector<u8> got = ReadAll(path);
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string(image, sizeof(image)));
    }
    else {
        std::vector<u8> got = ReadAll(path);
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string(old, sizeof(old)));
        EXPECT_EQ(ListFolder(m_dir), std::vector<std::wstring>{L"locked.bin"});
    }
}

TEST_F(OsPatchFiles, OpenFileMovesAnUnopenableFileAside) {
    std::wstring path = m_dir + L"\\x.exe";
    WriteAll(path, "abc", 3);
    // Reading a missing file fails without leaving anything behind.
    std::wstring missing = m_dir + L"\\missing.exe";
    EXPECT_EQ(OsPatchOpenFile(missing.c_str(), false, 0), INVALID_HANDLE_VALUE);

    HANDLE file = OsPatchOpenFile(path.c_str(), true, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(ReadAll(path).size(), 3u);
}

TEST(OsPatch, ImageChecks) {
    std::vector<u8> own = OwnImage();
    ASSERT_GT(own.size(), 4096u);
    unsigned size = (unsigned) own.size();
    u32      crc  = CrcUpdate(0, own.data(), own.size());
    EXPECT_TRUE(OsPatchIsExecutableImage(own.data(), size));
    EXPECT_TRUE(OsPatchCheckImage(own.data(), size, size, crc));
    EXPECT_FALSE(OsPatchCheckImage(own.data(), size, size + 1, crc));
    EXPECT_FALSE(OsPatchCheckImage(own.data(), size, size, crc ^ 1));

    u32 pe = 0;
    memcpy(&pe, own.data() + 0x3c, 4);
    u16 optionalBytes = 0;
    memcpy(&optionalBytes, own.data() + pe + 20, 2);
    size_t firstSection = pe + 24 + optionalBytes;
    struct Case {
        const char * what;
        size_t       offset;
        u8           value;
    } const cases[] = {
        {"MZ", 0, 'X'},
        {"PE signature", pe + 1, 'X'},
        {"machine i386", pe + 4, 0x4c},  // 0x8664 -> 0x864c
        {"machine i386 high", pe + 5, 0x01},
        {"PE32 optional header", pe + 25, 0x01},  // 0x20b -> 0x10b
        {"not executable", pe + 22, 0x20},        // characteristics without 0x0002
        {"a library", pe + 23, 0x20},             // characteristics with 0x2000
        {"section data past the end", firstSection + 23, 0x7f},  // the first section's raw data pointer
    };
    for (const Case & c : cases) {
        std::vector<u8> bad = own;
        bad[c.offset]       = c.value;
        EXPECT_FALSE(OsPatchIsExecutableImage(bad.data(), size)) << c.what;
        // The library check differs only in the library bit.
        EXPECT_EQ(OsPatchIsLibraryImage(bad.data(), size), !strcmp(c.what, "a library")) << c.what;
    }
    EXPECT_FALSE(OsPatchIsLibraryImage(own.data(), size)) << "a program is no library";
    // A cut download: the sections reach beyond the end.
    EXPECT_FALSE(OsPatchIsExecutableImage(own.data(), size / 2));
    EXPECT_FALSE(OsPatchIsExecutableImage(own.data(), 0x40));
    EXPECT_FALSE(OsPatchIsExecutableImage(nullptr, 0));
}

TEST_F(OsPatchFiles, InstallRefusesAnInvalidImage) {
    std::wstring target = m_dir + L"\\t.exe";
    WriteAll(target, "keep", 4);
    std::vector<u8> bad = OwnImage();
    bad[0] = 'X';
    EXPECT_FALSE(OsPatchInstall(bad.data(), (unsigned) bad.size(), target.c_str(), true));
    EXPECT_EQ(ListFolder(m_dir), std::vector<std::wstring>{L"t.exe"});
    EXPECT_EQ(ReadAll(target).size(), 4u);
}

TEST(OsPatch, CommandLines) {
    struct Case {
        const wchar_t * cmdLine;
        bool            relaunch;
        const wchar_t * expected;
    } const cases[] = {
        {L"\"C:\\a b\\X.exe\" -x 1", true, L"\"C:\\n\\Y.tmp\" -x 1 -image"},
        {L"\"C:\\a b\\X.exe\" -x 1 -image", false, L"\"C:\\n\\Y.tmp\" -x 1"},
        {L"\"C:\\a b\\X.exe\" -x 1 -image", true, L"\"C:\\n\\Y.tmp\" -x 1 -image"},
        {L"\"C:\\a b\\X.exe\" -image -x", true, L"\"C:\\n\\Y.tmp\" -x -image"},
        {L"C:\\X.exe -imagery \"two words\"", false, L"\"C:\\n\\Y.tmp\" -imagery \"two words\""},
        {L"C:\\X.exe", true, L"\"C:\\n\\Y.tmp\" -image"},
        {L"\"C:\\X.exe\"", false, L"\"C:\\n\\Y.tmp\""},
    };
    for (const Case & c : cases) {
        wchar_t out[256];
        OsPatchMakeCommandLine(out, arrsize(out), L"C:\\n\\Y.tmp", c.cmdLine, c.relaunch);
        EXPECT_STREQ(out, c.expected) << c.cmdLine;
    }
}

//============================================================================
// End to end: copies of this program play the old client, the copy and the new client
//============================================================================
std::wstring ChildDir () {
    wchar_t dir[MAX_PATH];
    DWORD   chars = GetEnvironmentVariableW(kChildDirVar, dir, MAX_PATH);
    return chars && chars < MAX_PATH ? std::wstring(dir) : std::wstring();
}

void AppendLine (const std::wstring & path, const std::wstring & line) {
    HANDLE file;
    // Another step may still be closing the log.
    for (int i = 0; (file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, 0, nullptr)) == INVALID_HANDLE_VALUE && i < 100; ++i)
        Sleep(20);
    std::wstring text = line + L"\n";
    DWORD        written = 0;
    WriteFile(file, text.data(), (DWORD) (text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

// One step of the update, run only as a started copy of this program.
TEST(OsPatchChild, Step) {
    std::wstring dir = ChildDir();
    if (dir.empty())
        GTEST_SKIP() << "runs only inside the end-to-end update";

    wchar_t self[MAX_PATH];
    OsPathGetModuleFile(self, arrsize(self));
    bool         go   = OsPatchFinish();
    std::wstring name = OsPathGetFileName(self);
    AppendLine(dir + L"\\log.txt", name + L"|" + (go ? L"1" : L"0") + L"|" + GetCommandLineW());
    if (!go)
        return;

    std::wstring marker = dir + L"\\installed";
    if (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES) {
        WriteAll(marker, "", 0);
        std::vector<u8> image = ReadAll(dir + L"\\new.bin");
        OsPatchInstall(image.data(), (unsigned) image.size(), nullptr, true);
        return;
    }
    AppendLine(dir + L"\\log.txt", L"done");
}

std::vector<std::wstring> SplitLines (const std::vector<u8> & bytes) {
    std::wstring text((const wchar_t *) bytes.data(), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    size_t start = 0, end;
    while ((end = text.find(L'\n', start)) != std::wstring::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool EndsWith (const std::wstring & text, const std::wstring & tail) {
    return text.size() >= tail.size() && !text.compare(text.size() - tail.size(), tail.size(), tail);
}

// Runs the whole update from a copy of this program as X.exe and returns the
// steps' log lines.
void RunUpdate (const std::wstring & dir, const std::wstring & args, std::vector<std::wstring> * lines) {
    std::wstring exe = dir + L"\\X.exe";
    std::wstring cmd = L"\"" + exe + L"\"" + args;

    // A third process holding the patch mutex open, without owning it: the
    // copy's wait on the mutex abandoned by the old client must still end.
    HANDLE bystander = CreateMutexW(nullptr, FALSE, L"QX-Mutex-OsPatch");
    ASSERT_NE(bystander, nullptr);

    ASSERT_TRUE(SetEnvironmentVariableW(kChildDirVar, dir.c_str()));
    STARTUPINFOW        startup = {};
    PROCESS_INFORMATION process = {};
    startup.cb                  = sizeof(startup);
    BOOL started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process);
    SetEnvironmentVariableW(kChildDirVar, nullptr);
    ASSERT_TRUE(started);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // The later steps run detached; the bound only turns a hang into a failure.
    for (int i = 0; i < 1200; ++i) {
        *lines = SplitLines(ReadAll(dir + L"\\log.txt"));
        if (!lines->empty() && lines->back() == L"done")
            break;
        Sleep(100);
    }
    CloseHandle(bystander);
}

void PrepareUpdate (const std::wstring & dir, std::vector<u8> * image) {
    *image = OwnImage();
    ASSERT_FALSE(image->empty());
    WriteAll(dir + L"\\new.bin", image->data(), image->size());

    // The old client is larger (trailing bytes after the image), so a missing
    // truncation would show.
    std::vector<u8> old = *image;
    old.resize(image->size() + 100000, 0xCC);
    WriteAll(dir + L"\\X.exe", old.data(), old.size());
}

const std::wstring kArgs = L" --gtest_filter=OsPatchChild.Step --gtest_brief=1 arg1 \"two words\"";

void ExpectFinalExe (const std::wstring & dir, const std::vector<u8> & image) {
    std::wstring exe = dir + L"\\X.exe";
    // Give the last process time to end before looking at its file.
    for (int i = 0; i < 100 && ReadAll(exe).size() != image.size(); ++i)
        Sleep(50);
    EXPECT_TRUE(ReadAll(exe) == image);
}

TEST_F(OsPatchFiles, SelfUpdateAcrossThreeProcesses) {
    std::vector<u8> image;
    PrepareUpdate(m_dir, &image);
    std::vector<std::wstring> lines;
    RunUpdate(m_dir, kArgs, &lines);

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 8), L"X.exe|1|");
    EXPECT_EQ(lines[1].substr(0, 8), L"X.tmp|0|");
    EXPECT_EQ(lines[2].substr(0, 8), L"X.exe|1|");
    EXPECT_TRUE(EndsWith(lines[0], kArgs)) << lines[0];
    EXPECT_TRUE(EndsWith(lines[1], kArgs + L" -image")) << lines[1];
    EXPECT_TRUE(EndsWith(lines[2], kArgs)) << lines[2];
    EXPECT_EQ(lines[1].find(L"-image"), lines[1].rfind(L"-image"));

    ExpectFinalExe(m_dir, image);
    EXPECT_TRUE(ReadAll(m_dir + L"\\X.tmp").empty());
    for (const std::wstring & n : ListFolder(m_dir))
        EXPECT_TRUE(n == L"X.exe" || n == L"X.tmp" || n == L"new.bin" || n == L"log.txt" || n == L"installed")
            << std::string(n.begin(), n.end());
}

TEST_F(OsPatchFiles, LockedCopyNameGoesToTheNextNumber) {
    std::vector<u8> image;
    PrepareUpdate(m_dir, &image);
    // Another file of the copy's name that can be neither replaced nor moved.
    std::wstring tmp = m_dir + L"\\X.tmp";
    WriteAll(tmp, "busy", 4);
    HANDLE lock = CreateFileW(tmp.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    std::vector<std::wstring> lines;
    RunUpdate(m_dir, kArgs, &lines);
    CloseHandle(lock);

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 8), L"X.000|0|");
    EXPECT_TRUE(EndsWith(lines[1], kArgs + L" -image")) << lines[1];
    EXPECT_EQ(lines[2].substr(0, 8), L"X.exe|1|");
    ExpectFinalExe(m_dir, image);
    std::vector<u8> busy = ReadAll(tmp);
    EXPECT_EQ(std::string(busy.begin(), busy.end()), "busy");
}

}  // namespace
