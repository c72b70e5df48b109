// PathTest: tests of composing paths from their parts, in place and cut, and the program's folder.
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

#include <string.h>
#include <wchar.h>

namespace {

typedef void (*PathProc)(wchar_t * dst, const wchar_t * src, unsigned dstChars);
typedef void (*PathExtProc)(wchar_t * dst, const wchar_t * src, const wchar_t * ext, unsigned dstChars);

struct Case {
    const wchar_t * src;
    const wchar_t * result;
};

// Each case out of place, then in place (the destination holding the source).
void CheckTable (PathProc proc, const Case * cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        wchar_t dst[MAX_PATH];
        proc(dst, cases[i].src, MAX_PATH);
        EXPECT_STREQ(dst, cases[i].result) << cases[i].src;
        wcscpy(dst, cases[i].src);
        proc(dst, dst, MAX_PATH);
        EXPECT_STREQ(dst, cases[i].result) << cases[i].src << L" in place";
    }
}

struct ExtCase {
    const wchar_t * src;
    const wchar_t * ext;
    const wchar_t * result;
};

void CheckExtTable (PathExtProc proc, const ExtCase * cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        wchar_t dst[MAX_PATH];
        proc(dst, cases[i].src, cases[i].ext, MAX_PATH);
        EXPECT_STREQ(dst, cases[i].result) << cases[i].src;
        wcscpy(dst, cases[i].src);
        proc(dst, dst, cases[i].ext, MAX_PATH);
        EXPECT_STREQ(dst, cases[i].result) << cases[i].src << L" in place";
    }
}

} // namespace

TEST(Path, AddFilename) {
    struct {
        const wchar_t * folder;
        const wchar_t * name;
        const wchar_t * result;
    } const cases[] = {
        { L"C:\\games", L"x.txt", L"C:\\games\\x.txt" },
        { L"C:\\games\\", L"x.txt", L"C:\\games\\x.txt" },
        { L"C:/games/", L"sub/x.txt", L"C:\\games\\sub\\x.txt" },
        { L"C:\\games", L"\\x.txt", L"C:\\games\\x.txt" },
        { L"", L"x.txt", L"x.txt" },
        { L"C:\\games", L"", L"C:\\games\\" },
    };
    for (const auto & c : cases) {
        wchar_t dst[MAX_PATH];
        PathAddFilename(dst, c.folder, c.name, MAX_PATH);
        EXPECT_STREQ(dst, c.result) << c.folder << L" + " << c.name;
    }
}

TEST(Path, AddFilenameIntoEitherInput) {
    wchar_t folder[MAX_PATH] = L"C:\\games";
    PathAddFilename(folder, folder, L"x.txt", MAX_PATH);
    EXPECT_STREQ(folder, L"C:\\games\\x.txt");

    wchar_t name[MAX_PATH] = L"x.txt";
    PathAddFilename(name, L"C:\\games", name, MAX_PATH);
    EXPECT_STREQ(name, L"C:\\games\\x.txt");

    wchar_t both[MAX_PATH] = L"ab";
    PathAddFilename(both, both, both, MAX_PATH);
    EXPECT_STREQ(both, L"ab\\ab");
}

TEST(Path, AddFilenameCutsToTheDestination) {
    wchar_t dst[8];
    PathAddFilename(dst, L"C:\\games", L"x.txt", 8);
    EXPECT_STREQ(dst, L"C:\\game");
}

TEST(Path, RemoveFilename) {
    const Case cases[] = {
        { L"C:\\games\\data\\file.tar.gz", L"C:\\games\\data\\" },
        { L"C:/games/file.txt", L"C:\\games\\" },
        { L"\\\\srv\\share\\x.txt", L"\\\\srv\\share\\" },
        { L"\\\\srv\\", L"\\\\srv\\" },
        { L"\\\\", L"\\\\" },
        { L"C:x.txt", L"C:" },
        { L"file.txt", L"" },
    };
    CheckTable(PathRemoveFilename, cases, arrsize(cases));
}

TEST(Path, GetFilename) {
    const Case cases[] = {
        { L"C:\\games\\data\\file.tar.gz", L"file.tar.gz" },
        { L"dir.b\\name", L"name" },
        { L"C:\\games\\", L"" },
        { L"x", L"x" },
    };
    CheckTable(PathGetFilename, cases, arrsize(cases));
}

TEST(Path, NormalizeDropsTheExtension) {
    const Case cases[] = {
        { L"C:\\games\\file.tar.gz", L"C:\\games\\file.tar" },
        { L"C:\\games\\file", L"C:\\games\\file" },
        { L"dir.b\\name", L"dir.b\\name" },
        { L"C:/a/f.txt", L"C:\\a\\f" },
    };
    CheckTable(PathNormalize, cases, arrsize(cases));
}

TEST(Path, SetExtension) {
    const ExtCase cases[] = {
        { L"C:\\a\\f.txt", L".log", L"C:\\a\\f.log" },
        { L"f.txt", L"log", L"f.log" },
        { L"f", L".log", L"f.log" },
        { L"f.txt", nullptr, L"f" },
        { L"dir.b\\f", L".log", L"dir.b\\f.log" },
    };
    CheckExtTable(PathSetExtension, cases, arrsize(cases));
}

TEST(Path, SetDefaultExtensionKeepsAnExistingOne) {
    const ExtCase cases[] = {
        { L"C:\\a\\f.txt", L".log", L"C:\\a\\f.txt" },
        { L"C:\\a\\f", L".log", L"C:\\a\\f.log" },
        { L"f", L"log", L"f.log" },
        { L"dir.b\\f", L".log", L"dir.b\\f.log" },
    };
    CheckExtTable(PathSetDefaultExtension, cases, arrsize(cases));
}

TEST(Path, ProgramDirectory) {
    wchar_t program[MAX_PATH], dir[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    wcsrchr(program, L'\\')[1] = 0;
    PathGetProgramDirectory(dir, MAX_PATH);
    EXPECT_EQ(_wcsicmp(dir, program), 0) << dir << L" vs " << program;
}

TEST(Path, ProgramFileIsTheTagBesideTheProgram) {
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    PathGetProgramDirectory(dir, MAX_PATH);
    PathGetProgramFile(file, L".dat", MAX_PATH);
    EXPECT_EQ(std::wstring(file), std::wstring(dir) + ProductGetTag() + L".dat");
}

TEST(Path, Preconditions) {
    wchar_t dst[MAX_PATH];
    EXPECT_ASSERTION(PathNormalize(nullptr, L"x", MAX_PATH), "dst");
    EXPECT_ASSERTION(PathGetFilename(dst, nullptr, MAX_PATH), "src");
    EXPECT_ASSERTION(PathRemoveFilename(dst, L"x", 0), "dstChars");
    EXPECT_ASSERTION(PathSetExtension(dst, L"x", dst, MAX_PATH), "dst != ext");
    EXPECT_ASSERTION(PathSetDefaultExtension(dst, L"x", dst, MAX_PATH), "dst != ext");
}
