// OsPathTest: tests of paths: splitting, joining and relative paths, folders and searches.
// The string rules by table; folders, searches and the program's folders on real files.
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::wstring WStr;

//============================================================================
// Real files: a fresh folder under the working folder for each test.
//============================================================================

bool IsFolder (const WStr & path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists (const WStr & path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile (const WStr & path, const char * bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes, (DWORD)strlen(bytes), &written, nullptr);
    CloseHandle(file);
}

WStr CurrentDir () {
    return TestCurrentFolder().c_str();
}

class OsPathFiles : public ::testing::Test {
protected:
    void SetUp () override {
        wchar_t name[64];
        swprintf(name, 64, L"OsPathTest.%lu", GetCurrentProcessId());
        m_root = CurrentDir() + L"\\" + name;
        TestRemoveTree(m_root);
        ASSERT_TRUE(CreateDirectoryW(m_root.c_str(), nullptr));
        // Keeps the root from being emptied, so no parent climb leaves it.
        WriteFile(m_root + L"\\keep.txt", "keep");
    }
    void TearDown () override { TestRemoveTree(m_root); }

    WStr Path (const wchar_t * relative) const { return m_root + L"\\" + relative; }

    WStr m_root;
};


} // namespace

//============================================================================
// Splitting and joining
//============================================================================
TEST(OsPath, SplitTable) {
    struct Case {
        const wchar_t * path;
        const wchar_t * drive;
        const wchar_t * dir;
        const wchar_t * name;
        const wchar_t * ext;
    };
    const Case cases[] = {
        { L"C:\\games\\data\\file.tar.gz", L"C:", L"\\games\\data\\", L"file.tar", L".gz" },
        { L"\\\\server\\share\\x.txt", L"\\\\server\\share", L"\\", L"x", L".txt" },
        { L"//server/share/dir/x", L"//server/share", L"/dir/", L"x", L"" },
        { L"C:/games/data/file.txt", L"C:", L"/games/data/", L"file", L".txt" },
        { L"dir.b\\name", L"", L"dir.b\\", L"name", L"" },
        { L"C:x.txt", L"C:", L"", L"x", L".txt" },
        { L"name", L"", L"", L"name", L"" },
        { L"a\\b.", L"", L"a\\", L"b", L"." },
        { L".profile", L"", L"", L"", L".profile" },
        { L"\\\\server", L"\\\\server", L"", L"", L"" },
        // A server without a share, and no server: the drive never ends with a separator.
        { L"\\\\server\\", L"\\\\server", L"\\", L"", L"" },
        { L"\\\\server\\\\x", L"\\\\server", L"\\\\", L"x", L"" },
        { L"\\\\", L"", L"\\\\", L"", L"" },
        { L"\\\\\\x", L"", L"\\\\\\", L"x", L"" },
        { L"", L"", L"", L"", L"" },
    };
    for (const Case & c : cases) {
        wchar_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS], name[PATH_PART_CHARS], ext[PATH_PART_CHARS];
        OsPathSplit(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(OsPath, SplitPartsAreOptionalAndCut) {
    wchar_t name[PATH_PART_CHARS];
    OsPathSplit(L"C:\\dir\\file.txt", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, L"file");

    WStr    longName(300, L'n');
    wchar_t ext[PATH_PART_CHARS];
    name[PATH_PART_CHARS - 1] = L'x';
    OsPathSplit((L"C:\\" + longName + L".txt").c_str(), nullptr, nullptr, name, ext);
    EXPECT_EQ(WStr(name), WStr(PATH_PART_CHARS - 1, L'n'));
    EXPECT_STREQ(ext, L".txt");
}

TEST(OsPath, MakeTable) {
    struct Case {
        const wchar_t * drive;
        const wchar_t * dir;
        const wchar_t * name;
        const wchar_t * ext;
        const wchar_t * result;
    };
    const Case cases[] = {
        { L"C:", L"\\games\\data\\", L"file.tar", L".gz", L"C:\\games\\data\\file.tar.gz" },
        { L"C:", L"/games/data", L"file", L"gz", L"C:\\games\\data\\file.gz" },
        { L"\\\\srv\\share", L"\\x\\", L"y", nullptr, L"\\\\srv\\share\\x\\y" },
        { nullptr, L"dir", L"\\name", nullptr, L"dir\\name" },
        { nullptr, L"dir\\", L"sub/name", nullptr, L"dir\\sub\\name" },
        { nullptr, nullptr, L"\\rooted", nullptr, L"\\rooted" },
        { nullptr, nullptr, L"name", L"txt", L"name.txt" },
        { L"C:", nullptr, L"x", L"", L"C:x" },
        { L"", L"", L"", L"", L"" },
        { nullptr, nullptr, nullptr, nullptr, L"" },
    };
    for (const Case & c : cases) {
        wchar_t dest[MAX_PATH];
        OsPathMake(dest, MAX_PATH, c.drive, c.dir, c.name, c.ext);
        EXPECT_STREQ(dest, c.result);
    }
}

TEST(OsPath, MakeCutsToTheDestination) {
    wchar_t dest[8];
    OsPathMake(dest, 8, L"C:", L"\\games\\", L"file", L".txt");
    EXPECT_STREQ(dest, L"C:\\game");
    OsPathMake(dest, 1, L"C:", L"\\games\\", L"file", L".txt");
    EXPECT_STREQ(dest, L"");
}

TEST(OsPath, MakeRefusesBadInputs) {
    wchar_t dest[MAX_PATH] = L"dir";
    EXPECT_ASSERTION(OsPathMake(dest, MAX_PATH, nullptr, dest, L"x", nullptr), "dest != dir");
    EXPECT_ASSERTION(OsPathMake(dest, MAX_PATH, L"C:\\", L"dir", L"x", nullptr), "!IsSep");
}

TEST(OsPath, FileNameAndExtension) {
    struct Case {
        const wchar_t * path;
        const wchar_t * name;
        const wchar_t * ext;
    };
    const Case cases[] = {
        { L"C:\\a\\b.txt", L"b.txt", L".txt" },
        { L"dir.b\\name", L"name", L"" },
        { L"a/b/c.d.e", L"c.d.e", L".e" },
        { L"C:x", L"x", L"" },
        { L"\\\\server\\share", L"", L"" },
        { L"\\\\server\\share.x\\f", L"f", L"" },
        { L"file.", L"file.", L"." },
        { L"", L"", L"" },
    };
    for (const Case & c : cases) {
        EXPECT_STREQ(OsPathGetFileName(c.path), c.name) << c.path;
        EXPECT_STREQ(OsPathGetExtension(c.path), c.ext) << c.path;
    }
    // The extension of a path without one is its end, not some other text.
    const wchar_t * path = L"dir.b\\name";
    EXPECT_EQ(OsPathGetExtension(path), path + wcslen(path));
}

TEST(OsPath, IsRelativeTable) {
    struct Case {
        const wchar_t * path;
        bool            relative;
    };
    const Case cases[] = {
        { L"", true },     { L"ab", true },    { L".\\a", true },  { L"..\\a", true },
        { L"\\x", false }, { L"/x", false },   { L"C:x", false },  { L"x:", false },
        { L"C:\\x", false }, { L"\\\\srv\\share", false },
    };
    for (const Case & c : cases)
        EXPECT_EQ(PathIsRelative(c.path), c.relative) << c.path;
}

TEST(OsPath, SafeJoinNameTable) {
    wchar_t archived[3];
    ASSERT_TRUE(MakeArchiveFilePath(0x1234, archived));
    struct Case {
        const wchar_t * name;
        bool            archiveOnly;
        bool            safe;
    };
    const Case cases[] = {
        { L"a\\b.tex", false, true },   { L"..b\\c", false, true },  { L"a..\\b", false, true },
        { L"a\\.\\b", false, true },  { L"", false, false },       { L"..", false, false },
        { L"..\\a", false, false },    { L"a/../b", false, false },  { L"a\\..", false, false },
        { L"\\a", false, false },      { L"C:a", false, false },     { L"C:\\a", false, false },
        { L"\\\\srv\\a", false, false }, { L"a\\b.tex", true, false }, { archived, true, true },
        { archived, false, true },
    };
    for (const Case & c : cases)
        EXPECT_EQ(PathIsSafeJoinName(c.name, c.archiveOnly), c.safe) << (void *)c.name << " " << c.archiveOnly;
}

TEST(OsPath, MakeRelativeTable) {
    struct Case {
        const wchar_t * from;
        bool            fromIsFolder;
        const wchar_t * to;
        const wchar_t * result;
    };
    const Case cases[] = {
        { L"C:\\a\\b\\", true, L"C:\\a\\c\\f.txt", L"..\\c\\f.txt" },
        { L"C:\\a\\", true, L"C:\\a\\c\\f.txt", L".\\c\\f.txt" },
        { L"C:\\x\\", true, L"D:\\y", L"" },
        { L"C:\\a\\b\\c\\", true, L"C:\\a\\f.txt", L"..\\..\\f.txt" },
        { L"C:\\a\\b\\c", true, L"C:\\a\\f.txt", L"..\\..\\f.txt" },
        { L"c:\\A\\b\\", true, L"C:\\a\\B\\f.txt", L".\\f.txt" },
        { L"C:\\a\\b\\", true, L"C:\\a\\b\\", L"." },
        // Only whole components are common: "ab" is not "a".
        { L"C:\\ab\\", true, L"C:\\a\\f", L"..\\a\\f" },
        // From a file: its folder is where the path starts.
        { L"C:\\a\\b\\x.txt", false, L"C:\\a\\y.txt", L"..\\y.txt" },
        { L"C:\\a\\b\\x.txt", false, L"C:\\a\\b\\x.txt", L".\\x.txt" },
        { L"C:/a/b/", true, L"C:/a/c/f.txt", L"..\\c\\f.txt" },
        { L"a\\b\\", true, L"c\\d", L"" },
        // Both just a drive: the drive counts with its root.
        { L"C:", true, L"C:", L"." },
        { L"C:\\", true, L"C:\\x", L".\\x" },
    };
    for (const Case & c : cases) {
        wchar_t dest[MAX_PATH];
        wcscpy(dest, L"garbage");
        OsPathMakeRelative(dest, c.from, c.fromIsFolder, c.to, MAX_PATH);
        EXPECT_STREQ(dest, c.result) << c.from << L" -> " << c.to;
    }
}

TEST(OsPath, MakeRelativeCutsToTheDestination) {
    wchar_t dest[6];
    OsPathMakeRelative(dest, L"C:\\a\\b\\", true, L"C:\\a\\c\\f.txt", 6);
    EXPECT_STREQ(dest, L"..\\c\\");
}

//============================================================================
// Absolute paths
//============================================================================
TEST(OsPath, FromStringResolvesAgainstTheCurrentFolder) {
    wchar_t dest[MAX_PATH];
    EXPECT_TRUE(PathFromString(dest, L"sub\\..\\x.txt", MAX_PATH));
    EXPECT_EQ(WStr(dest), CurrentDir() + L"\\x.txt");

    // The source may be the destination.
    wcscpy(dest, L"y/z.txt");
    EXPECT_TRUE(PathFromString(dest, dest, MAX_PATH));
    EXPECT_EQ(WStr(dest), CurrentDir() + L"\\y\\z.txt");
}

TEST(OsPath, FromStringFailsEmptyWhenTooSmall) {
    wchar_t dest[8];
    wcscpy(dest, L"garbage");
    EXPECT_FALSE(PathFromString(dest, L"C:\\a\\long\\path.txt", 8));
    EXPECT_STREQ(dest, L"");
}

TEST_F(OsPathFiles, MakeAbsoluteUsesTheBaseAndRestoresTheCurrentFolder) {
    WStr    before = CurrentDir();
    wchar_t dest[MAX_PATH];
    EXPECT_TRUE(PathMakeAbsolute(dest, L"x\\..\\f.txt", MAX_PATH, m_root.c_str()));
    EXPECT_EQ(WStr(dest), m_root + L"\\f.txt");
    EXPECT_EQ(CurrentDir(), before);

    wcscpy(dest, L"garbage");
    EXPECT_FALSE(PathMakeAbsolute(dest, L"f.txt", MAX_PATH, Path(L"missing").c_str()));
    EXPECT_STREQ(dest, L"");
    EXPECT_EQ(CurrentDir(), before);
}

//============================================================================
// Folders and files
//============================================================================
TEST_F(OsPathFiles, CreateDirectoryWithParentsMakesEveryLevel) {
    WStr path = Path(L"a\\b\\c");
    EXPECT_EQ(PathCreateDirectory(path.c_str(), PATH_CREATE_PARENTS), 0u);
    EXPECT_TRUE(IsFolder(Path(L"a")));
    EXPECT_TRUE(IsFolder(Path(L"a\\b")));
    EXPECT_TRUE(IsFolder(path));

    // Existing already: success, unless a new folder was asked for.
    EXPECT_EQ(PathCreateDirectory(path.c_str(), PATH_CREATE_PARENTS), 0u);
    EXPECT_EQ(PathCreateDirectory(path.c_str(), PATH_CREATE_PARENTS | PATH_CREATE_NEW), 4u);
    EXPECT_EQ(PathCreateDirectory(path.c_str(), PATH_CREATE_SYSERROR), 0u);
    EXPECT_EQ(PathCreateDirectory(path.c_str(), PATH_CREATE_SYSERROR | PATH_CREATE_NEW), (unsigned)ERROR_ALREADY_EXISTS);
}

TEST_F(OsPathFiles, CreateDirectoryResults) {
    // A missing parent without flag 1.
    EXPECT_EQ(PathCreateDirectory(Path(L"x\\y").c_str(), 0), 1u);
    EXPECT_EQ(PathCreateDirectory(Path(L"x\\y").c_str(), PATH_CREATE_SYSERROR), (unsigned)ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(Exists(Path(L"x")));

    // A file in the way.
    EXPECT_EQ(PathCreateDirectory(Path(L"keep.txt").c_str(), 0), 3u);
    EXPECT_EQ(PathCreateDirectory(Path(L"keep.txt").c_str(), PATH_CREATE_NEW), 3u);
    EXPECT_EQ(PathCreateDirectory(Path(L"keep.txt").c_str(), PATH_CREATE_SYSERROR), (unsigned)ERROR_ALREADY_EXISTS);

    // A trailing separator and forward slashes name the same folder once.
    EXPECT_EQ(PathCreateDirectory(Path(L"t/u\\").c_str(), PATH_CREATE_PARENTS | PATH_CREATE_NEW), 0u);
    EXPECT_TRUE(IsFolder(Path(L"t\\u")));
}

TEST_F(OsPathFiles, CreateDirectoryForAFile) {
    WStr file = Path(L"f\\g\\file.txt");
    EXPECT_EQ(PathCreateDirectory(file.c_str(), PATH_CREATE_PARENTS | PATH_CREATE_FILE_PATH | PATH_CREATE_NEW), 0u);
    EXPECT_TRUE(IsFolder(Path(L"f\\g")));
    EXPECT_FALSE(Exists(file));
}

TEST_F(OsPathFiles, RemoveDirectory) {
    ASSERT_EQ(PathCreateDirectory(Path(L"a\\b\\c").c_str(), PATH_CREATE_PARENTS), 0u);
    // Without flag 1 only the folder itself goes.
    EXPECT_TRUE(PathRemoveDirectory(Path(L"a\\b\\c").c_str(), 0));
    EXPECT_FALSE(Exists(Path(L"a\\b\\c")));
    EXPECT_TRUE(IsFolder(Path(L"a\\b")));

    // With flag 1 the parents that become empty go too, up to the first
    // folder that still holds something (the root holds keep.txt).
    ASSERT_EQ(PathCreateDirectory(Path(L"a\\b\\c").c_str(), PATH_CREATE_PARENTS), 0u);
    ASSERT_EQ(PathCreateDirectory(Path(L"a\\other").c_str(), 0), 0u);
    EXPECT_TRUE(PathRemoveDirectory(Path(L"a\\b\\c\\").c_str(), PATH_REMOVE_PARENTS));
    EXPECT_FALSE(Exists(Path(L"a\\b")));
    EXPECT_TRUE(IsFolder(Path(L"a\\other")));

    EXPECT_TRUE(PathRemoveDirectory(Path(L"a\\other\\file.txt").c_str(), PATH_REMOVE_PARENTS | PATH_REMOVE_FILE_PATH));
    EXPECT_FALSE(Exists(Path(L"a")));
    EXPECT_TRUE(IsFolder(m_root));
}

TEST_F(OsPathFiles, RemoveDirectoryLeavesWhatItCannotRemove) {
    ASSERT_EQ(PathCreateDirectory(Path(L"full").c_str(), 0), 0u);
    WriteFile(Path(L"full\\x.txt"), "x");
    EXPECT_FALSE(PathRemoveDirectory(Path(L"full").c_str(), PATH_REMOVE_PARENTS));
    EXPECT_TRUE(IsFolder(Path(L"full")));
    EXPECT_FALSE(PathRemoveDirectory(Path(L"full\\x.txt").c_str(), 0));
    EXPECT_FALSE(PathRemoveDirectory(Path(L"missing").c_str(), 0));
}

TEST_F(OsPathFiles, FileExistsAndDelete) {
    EXPECT_TRUE(OsFileExists(Path(L"keep.txt").c_str()));
    EXPECT_FALSE(OsFileExists(m_root.c_str()));
    EXPECT_FALSE(OsFileExists(Path(L"missing.txt").c_str()));

    WriteFile(Path(L"gone.txt"), "x");
    EXPECT_TRUE(OsFileDelete(Path(L"gone.txt").c_str()));
    EXPECT_FALSE(OsFileExists(Path(L"gone.txt").c_str()));
    EXPECT_FALSE(OsFileDelete(Path(L"gone.txt").c_str()));
}

//============================================================================
// File searches
//============================================================================
namespace {

class OsPathFind : public OsPathFiles {
protected:
    void SetUp () override {
        OsPathFiles::SetUp();
        for (const wchar_t * dir : { L"tree", L"tree\\sub", L"tree\\sub\\deeper", L"tree\\sub2", L"tree\\hiddendir" })
            ASSERT_TRUE(CreateDirectoryW(Path(dir).c_str(), nullptr));
        WriteFile(Path(L"tree\\a.txt"), "abc");
        WriteFile(Path(L"tree\\b.dat"), "12345");
        WriteFile(Path(L"tree\\hid.txt"), "h");
        WriteFile(Path(L"tree\\sub\\c.txt"), "c");
        WriteFile(Path(L"tree\\sub\\deeper\\d.txt"), "d");
        WriteFile(Path(L"tree\\hiddendir\\e.txt"), "e");
        SetFileAttributesW(Path(L"tree\\hid.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW(Path(L"tree\\hiddendir").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
        m_hidden = (GetFileAttributesW(Path(L"tree\\hid.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN) &&
                   (GetFileAttributesW(Path(L"tree\\hiddendir").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    }

    // The found paths relative to the root, sorted, with their kinds.
    std::vector<WStr> Find (const wchar_t * pattern, unsigned flags) {
        TArray<PathFoundFile> files;
        PathFindFiles(&files, Path(pattern).c_str(), flags);
        std::vector<WStr> found;
        for (const PathFoundFile & file : files) {
            WStr path = file.path;
            EXPECT_EQ(path.compare(0, m_root.size() + 1, m_root + L"\\"), 0) << path;
            found.push_back(path.substr(m_root.size() + 1) + L":" + std::to_wstring(file.kind));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    bool m_hidden = false;
};

typedef std::vector<WStr> Names;

} // namespace

TEST_F(OsPathFind, FilesAndFolders) {
    EXPECT_EQ(Find(L"tree\\*", PATH_FIND_FILES), (Names{ L"tree\\a.txt:1", L"tree\\b.dat:1" }));
    EXPECT_EQ(Find(L"tree\\*", PATH_FIND_FOLDERS), (Names{ L"tree\\sub2:2", L"tree\\sub:2" }));
    EXPECT_EQ(Find(L"tree\\*.txt", PATH_FIND_FILES | PATH_FIND_FOLDERS), (Names{ L"tree\\a.txt:1" }));
}

TEST_F(OsPathFind, HiddenEntriesOnlyWhenAsked) {
    if (!m_hidden)
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    EXPECT_EQ(Find(L"tree\\*.txt", PATH_FIND_FILES | PATH_FIND_HIDDEN), (Names{ L"tree\\a.txt:1", L"tree\\hid.txt:5" }));
    EXPECT_EQ(Find(L"tree\\*", PATH_FIND_FOLDERS | PATH_FIND_HIDDEN),
              (Names{ L"tree\\hiddendir:6", L"tree\\sub2:2", L"tree\\sub:2" }));
    // Recursion enters a hidden folder only when hidden entries are admitted.
    EXPECT_EQ(Find(L"tree\\e.txt", PATH_FIND_FILES | PATH_FIND_RECURSE), Names{});
    EXPECT_EQ(Find(L"tree\\e.txt", PATH_FIND_FILES | PATH_FIND_RECURSE | PATH_FIND_HIDDEN),
              (Names{ L"tree\\hiddendir\\e.txt:1" }));
}

TEST_F(OsPathFind, Recursion) {
    const Names all = { L"tree\\a.txt:1", L"tree\\sub\\c.txt:1", L"tree\\sub\\deeper\\d.txt:1" };
    EXPECT_EQ(Find(L"tree\\*.txt", PATH_FIND_FILES | PATH_FIND_RECURSE), all);
    // "**" in the pattern recurses without the flag.
    EXPECT_EQ(Find(L"tree\\**.txt", PATH_FIND_FILES), all);
    EXPECT_EQ(Find(L"tree\\*", PATH_FIND_FOLDERS | PATH_FIND_RECURSE),
              (Names{ L"tree\\sub2:2", L"tree\\sub:2", L"tree\\sub\\deeper:2" }));
}

TEST_F(OsPathFind, RecordsCarrySizeAndTime) {
    TArray<PathFoundFile> files(4);
    PathFoundFile         marker = {};
    files.Add(marker);
    PathFindFiles(&files, Path(L"tree\\b.dat").c_str(), PATH_FIND_FILES);
    // Appended after what the array held; searches grow it by big steps.
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_GE(files.Chunk(), 64u);
    EXPECT_EQ(files[1].size, 5u);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(Path(L"tree\\b.dat").c_str(), GetFileExInfoStandard, &data));
    u64 written = ((u64)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(files[1].lastWriteTime, written);
    EXPECT_EQ(WStr(files[1].path), Path(L"tree\\b.dat"));
}

TEST_F(OsPathFind, NothingFoundIsQuietOtherFailuresAreLogged) {
    CTestLogCapture log;
    EXPECT_EQ(Find(L"tree\\*.none", PATH_FIND_FILES), Names{});
    EXPECT_EQ(Find(L"missing\\*", PATH_FIND_FILES), Names{});
    EXPECT_TRUE(log.Lines().empty());

    // A file taken for a folder is an error of its own.
    WStr                  pattern = Path(L"tree\\a.txt\\*");
    TArray<PathFoundFile> files;
    SetLastError(0);
    PathFindFiles(&files, pattern.c_str(), PATH_FIND_FILES);
    DWORD error = GetLastError();
    EXPECT_EQ(files.Count(), 0u);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        GTEST_SKIP() << "this system reports a file taken for a folder as not found";
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    wchar_t expected[MAX_PATH * 2];
    swprintf(expected, arrsize(expected), L"PathFindFiles(%ls) failed %#x", pattern.c_str(), (unsigned)error);
    EXPECT_EQ(lines[0].second, WStr(expected));
}

//============================================================================
// The program's own files and folders
//============================================================================
TEST(OsPath, ModuleAndInstanceFile) {
    wchar_t module[MAX_PATH], instance[MAX_PATH], system[MAX_PATH];
    OsPathGetModuleFile(module, MAX_PATH);
    OsPathGetInstanceFile(instance, MAX_PATH);
    GetModuleFileNameW(nullptr, system, MAX_PATH);
    EXPECT_EQ(_wcsicmp(module, system), 0) << module;
    EXPECT_EQ(_wcsicmp(instance, system), 0) << instance;
    EXPECT_FALSE(PathIsRelative(module));

    // Too small for the path: empty, and logged.
    CTestLogCapture log;
    wchar_t     small[4];
    OsPathGetModuleFile(small, 4);
    EXPECT_STREQ(small, L"");
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second.rfind(L"GetFullPathName() failed ", 0), 0u) << lines[0].second;
}

TEST(OsPath, SetCurrentDirToProgram) {
    WStr before = CurrentDir();
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    *wcsrchr(program, L'\\') = 0;
    EXPECT_TRUE(OsSetCurrentDirToProgram());
    EXPECT_EQ(_wcsicmp(CurrentDir().c_str(), program), 0) << CurrentDir();
    SetCurrentDirectoryW(before.c_str());
}

TEST(OsPath, TempPath) {
    wchar_t temp[MAX_PATH];
    OsGetTempPath(temp, MAX_PATH);
    size_t length = wcslen(temp);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(temp[length - 1], L'\\');
    EXPECT_TRUE(IsFolder(temp));
    // When the system's folder does not fit, the fall-back does, cut.
    wchar_t small[5];
    OsGetTempPath(small, 5);
    EXPECT_STREQ(small, L"C:\\t");
}

TEST(OsPath, PersonalDir) {
    wchar_t dir[MAX_PATH];
    CTestLogCapture log;
    unsigned length = GetPersonalDir(dir, MAX_PATH);
    EXPECT_EQ(length, wcslen(dir));
    ASSERT_GT(length, 0u);
    EXPECT_TRUE(IsFolder(dir));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_ASSERTION(GetPersonalDir(dir, MAX_PATH - 1), "chars>=MAX_PATH");
}

TEST(OsPath, CommandLineIsTheProcesses) {
    const wchar_t * line = OsGetCommandLine();
    ASSERT_TRUE(line);
    EXPECT_STREQ(line, GetCommandLineW());
    EXPECT_EQ(OsGetCommandLine(), line);
}
