// Win32GcDllLoaderTest: installing the optional libraries from the archive, the temporary fall-back, the image check, the loaders and the licence texts.
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"
#include "Game/Net/Cli/Win32/GcApiWin32ForTest.h"

#include "Game/Net/Cli/GcPlatformFixture.h"
#include "TestUtil.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A file time far in the past: a file that keeps it was not written again.
const FILETIME kDllOldTime = { 0x12345678u, 0x01c00000u };

void DllSetWriteTime (const std::wstring & path, const FILETIME & time) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

bool DllKeptOldTime (const std::wstring & path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    return CompareFileTime(&data.ftLastWriteTime, &kDllOldTime) == 0;
}

void DllWriteFile (const std::wstring & path, const std::string & bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr));
    CloseHandle(file);
}

bool DllExists (const std::wstring & path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names of the "VdA" libraries in the folder.
std::vector<std::wstring> DllTempCopies (const std::wstring & folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW          data;
    HANDLE                    find = FindFirstFileW((folder + L"\\VdA*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do
            names.push_back(data.cFileName);
        while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return names;
}

// A scratch archive, a scratch install folder and a scratch temporary
// folder (the process's TMP and TEMP point there while the test runs).
class DllTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_archive = std::make_unique<CScratchArchive>(L"DllArchive");
        m_folder  = TestScratchFolder(L"DllFolder");
        m_temp    = TestScratchFolder(L"DllTemp");
        for (const wchar_t * name : { L"TMP", L"TEMP" }) {
            wchar_t saved[MAX_PATH] = {};
            GetEnvironmentVariableW(name, saved, MAX_PATH);
            m_savedTemp.push_back(saved);
            SetEnvironmentVariableW(name, m_temp.c_str());
        }
        GcDllSetFolderForTest(m_folder.c_str());
        m_library = PlatformTestLibrary(L"VdTestTinyLib.dll");
        ASSERT_FALSE(m_library.empty()) << "the test library was not built beside the tests";
    }
    void TearDown () override {
        GcFreeGles();
        GcFreeOpenAl();
        GcDllSetFolderForTest(nullptr);
        GcDllSetAdministratorForTest(-1);
        GcDllSetCreateErrorForTest(0);
        SetEnvironmentVariableW(L"TMP", m_savedTemp[0].c_str());
        SetEnvironmentVariableW(L"TEMP", m_savedTemp[1].c_str());
        TestRemoveTree(m_temp);
        TestRemoveTree(m_folder);
        m_archive.reset();
    }

    bool Install (unsigned fileId, const wchar_t * name, bool * error) {
        wchar_t path[MAX_PATH];
        *error      = true;
        bool result = GcDllInstall(fileId, name, path, MAX_PATH, error);
        m_path      = path;
        return result;
    }
    std::wstring Target (const wchar_t * name) const { return m_folder + L"\\" + name; }

    std::unique_ptr<CScratchArchive> m_archive;
    std::wstring                             m_folder;
    std::wstring                             m_temp;
    std::vector<std::wstring>                m_savedTemp;
    std::string                              m_library;
    std::wstring                             m_path;
};

} // namespace

// An identical library stays as it is; one of another length, or of the same
// length with other bytes, is written again.
TEST_F(DllTest, OnlyALibraryThatDiffersIsWrittenAgain) {
    const std::wstring target = Target(L"OpenAL32.dll");
    std::string        longer = m_library + std::string(64, '\x5a');
    std::string        other  = longer;
    other.back()              = '\x5b';
    struct Case {
        const char *        what;
        const std::string * onDisk;
        bool                rewritten;
    } const cases[] = {
        { "identical", &m_library, false },
        { "shorter on disk", &m_library, true },
        { "same length, other bytes", &other, true },
    };
    CScratchArchive::Put(GC_DLL_FILE_OPENAL, m_library);
    bool error;
    ASSERT_TRUE(Install(GC_DLL_FILE_OPENAL, L"OpenAL32.dll", &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(m_path, target);
    EXPECT_EQ(TestReadFile(target), m_library);

    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        DllWriteFile(target, *c.onDisk);
        DllSetWriteTime(target, kDllOldTime);
        const std::string & archived = c.rewritten ? longer : m_library;
        CScratchArchive::Put(GC_DLL_FILE_OPENAL, archived);
        EXPECT_TRUE(Install(GC_DLL_FILE_OPENAL, L"OpenAL32.dll", &error));
        EXPECT_FALSE(error);
        EXPECT_EQ(DllKeptOldTime(target), !c.rewritten);
        EXPECT_EQ(TestReadFile(target), archived);
    }
}

// Access denied without administrator rights stops the start-up; any other
// failure to write beside the executable installs a temporary copy.
TEST_F(DllTest, AFolderThatCannotBeWrittenFailsOrFallsBackToTheTemporaryFolder) {
    const std::wstring target = Target(L"OpenAL32.dll");
    struct Case {
        const char * what;
        unsigned     createError;   // what creating the library beside the program meets
        bool         heldOpen;      // a sharing violation, as the system gives it
        int          administrator;
        bool         result;
        bool         error;
        bool         temporary;
    } const cases[] = {
        { "denied, no administrator", ERROR_ACCESS_DENIED, false, 0, false, true, false },
        { "denied, administrator", ERROR_ACCESS_DENIED, false, 1, true, false, true },
        { "in use", 0, true, 0, true, false, true },
        { "disk full", ERROR_DISK_FULL, false, 0, true, false, true },
    };
    CScratchArchive::Put(GC_DLL_FILE_OPENAL, m_library);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        DllWriteFile(target, "an older library");
        GcDllSetCreateErrorForTest(c.createError);
        HANDLE held = c.heldOpen ? CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
        GcDllSetAdministratorForTest(c.administrator);

        CTestLogCapture log;
        bool            error;
        EXPECT_EQ(Install(GC_DLL_FILE_OPENAL, L"OpenAL32.dll", &error), c.result);
        EXPECT_EQ(error, c.error);
        std::wstring failLine = L"Dll " + target + L" load fail err=5";
        EXPECT_EQ(log.Count(failLine.c_str()), c.error ? 1 : 0);
        EXPECT_EQ(log.Count(L"Dll OpenAL32.dll retrying in temp"), c.temporary ? 1 : 0);
        std::vector<std::wstring> copies = DllTempCopies(m_temp);
        if (c.temporary) {
            ASSERT_EQ(copies.size(), 1u) << "one library in the temporary folder";
            EXPECT_EQ(m_path, m_temp + L"\\" + copies[0]);
            EXPECT_EQ(copies[0].substr(copies[0].size() - 4), L".dll");
            EXPECT_EQ(TestReadFile(m_path), m_library);
        }
        else {
            EXPECT_TRUE(copies.empty());
        }

        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        GcDllSetCreateErrorForTest(0);
        DeleteFileW(target.c_str());
        for (const std::wstring & name : copies)
            DeleteFileW((m_temp + L"\\" + name).c_str());
    }
}

TEST_F(DllTest, ATemporaryCopyIsLoadedFromThereAndSweptAwayLater) {
    const std::wstring target = Target(L"OpenAL32.dll");
    CScratchArchive::Put(GC_DLL_FILE_OPENAL, m_library);
    DllWriteFile(target, "an older library");
    HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    bool error = true;
    ASSERT_TRUE(GcLoadOpenAl(&error));
    EXPECT_FALSE(error);
    std::vector<std::wstring> copies = DllTempCopies(m_temp);
    ASSERT_EQ(copies.size(), 1u);
    HMODULE module = GetModuleHandleW((m_temp + L"\\" + copies[0]).c_str());
    ASSERT_NE(module, nullptr) << "not loaded from the temporary folder";
    typedef int (*AnswerProc)();
    AnswerProc answer = (AnswerProc)(void *)GetProcAddress(module, "TinyLibAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    GcFreeOpenAl();
    EXPECT_EQ(GetModuleHandleW((m_temp + L"\\" + copies[0]).c_str()), nullptr);
    CloseHandle(held);

    // Left-overs of earlier runs go with the next install; other files stay.
    DllWriteFile(m_temp + L"\\VdA12AB.dll", "left over");
    DllWriteFile(m_temp + L"\\VdAother.txt", "not a library");
    DllWriteFile(m_temp + L"\\Other.dll", "someone else's");
    ASSERT_TRUE(Install(GC_DLL_FILE_OPENAL, L"OpenAL32.dll", &error));
    EXPECT_EQ(m_path, target);
    EXPECT_EQ(DllTempCopies(m_temp), std::vector<std::wstring>{ L"VdAother.txt" });
    EXPECT_TRUE(DllExists(m_temp + L"\\Other.dll"));
}

// Libraries are downloaded code: only a whole x86-64 library is written.
TEST_F(DllTest, AnArchiveFileThatIsNoLibraryIsRefused) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::string cut    = m_library.substr(0, m_library.size() / 2);
    std::string i386   = m_library;
    u32         pe     = 0;
    memcpy(&pe, i386.data() + 0x3c, 4);
    i386[pe + 4] = 0x4c;   // machine 0x8664 -> 0x864c
    i386[pe + 5] = 0x01;
    struct Case {
        const char * what;
        std::string  bytes;
    } const cases[] = {
        { "text", "MZ but nothing more" },
        { "a program", TestReadFile(program) },
        { "cut short", cut },
        { "another machine", i386 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        CScratchArchive::Put(GC_DLL_FILE_OPENAL, c.bytes);
        CTestLogCapture log;
        bool            error;
        EXPECT_FALSE(Install(GC_DLL_FILE_OPENAL, L"OpenAL32.dll", &error));
        EXPECT_FALSE(error);
        EXPECT_FALSE(DllExists(Target(L"OpenAL32.dll")));
        bool logged = false;
        for (const TestLogLine & line : log.Lines())
            logged |= line.first == LOG_ERROR && line.second.find(L"OpenAL32.dll refused") != std::wstring::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(DllTest, TheLoadersLogWhatIsMissing) {
    bool error = true;
    {
        CTestLogCapture log;
        EXPECT_FALSE(GcLoadOpenAl(&error));
        EXPECT_FALSE(error);
        std::wstring line = L"Failed to load '" + Target(L"OpenAL32.dll") + L"' err=2";
        EXPECT_EQ(log.Count(line.c_str()), 1);
    }
    // The second library missing frees the first.
    CScratchArchive::Put(GC_DLL_FILE_EGL, m_library);
    {
        CTestLogCapture log;
        EXPECT_FALSE(GcLoadGles(&error));
        EXPECT_FALSE(error);
        std::wstring line = L"Failed to load GLES3 .dll '" + Target(L"libGLESv2.dll") + L"' err=2";
        EXPECT_EQ(log.Count(line.c_str()), 1);
        EXPECT_EQ(GetModuleHandleW(Target(L"libEGL.dll").c_str()), nullptr);
    }
    CScratchArchive::Put(GC_DLL_FILE_GLES, m_library + std::string(16, '\0'));
    EXPECT_TRUE(GcLoadGles(&error));
    EXPECT_NE(GetModuleHandleW(Target(L"libEGL.dll").c_str()), nullptr);
    EXPECT_NE(GetModuleHandleW(Target(L"libGLESv2.dll").c_str()), nullptr);
    GcFreeGles();
    EXPECT_EQ(GetModuleHandleW(Target(L"libEGL.dll").c_str()), nullptr);
    EXPECT_EQ(GetModuleHandleW(Target(L"libGLESv2.dll").c_str()), nullptr);
}

TEST_F(DllTest, TheLicenceTextsAreWrittenOnlyWhenTheyDiffer) {
    const std::wstring target = Target(L"THIRD-PARTY-LICENSES.md");
    GcWriteLicenseTexts();
    EXPECT_FALSE(DllExists(target)) << "written without the archive file";

    const std::string texts = "# Third-party licences\nOpenAL Soft: LGPL\n";
    CScratchArchive::Put(GC_DLL_FILE_LICENSES, texts);
    DllWriteFile(target, "# Third-party licences\nOld\n");
    DllSetWriteTime(target, kDllOldTime);
    GcWriteLicenseTexts();
    EXPECT_EQ(TestReadFile(target), texts);
    EXPECT_FALSE(DllKeptOldTime(target));

    DllSetWriteTime(target, kDllOldTime);
    GcWriteLicenseTexts();
    EXPECT_TRUE(DllKeptOldTime(target)) << "identical texts written again";
    EXPECT_EQ(TestReadFile(target), texts);
}
