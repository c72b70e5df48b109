// Win32GcDllLoader: the optional libraries the client installs from its archive and loads, and the licence texts.
// The libraries travel in the archive like any other file and are written
// beside the executable before their first use. They are downloaded code and
// the file-server protocol carries no signature: only an image that passes
// the self-update's check for a library of this machine is written or loaded.
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"
#include "Game/Net/Cli/Win32/GcApiWin32ForTest.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

#include <windows.h>

// Prefix of the temporary copies: the left-overs of earlier runs are found by it.
#define DLL_TEMP_PREFIX     L"VdA"
#define DLL_LICENSES_NAME   L"THIRD-PARTY-LICENSES.md"
// The left-over sweep removes at most this many files per install.
#define DLL_LEFTOVERS_MAX   1000
// Archive reads: whole, shared with other readers.
#define DLL_ARCHIVE_FLAGS   (FILE_OPEN_READ | FILE_OPEN_SHARE_READ)

static wchar_t s_folderForTest[MAX_PATH];
static int     s_administratorForTest = -1;
static DWORD   s_createErrorForTest;

static HMODULE s_egl;
static HMODULE s_gles;
static HMODULE s_openAl;

//============================================================================
// Helpers
//============================================================================
static void GetFolder (wchar_t * folder, unsigned chars) {
    if (s_folderForTest[0])
        StrCopy(folder, s_folderForTest, chars);
    else
        PathGetProgramDirectory(folder, chars);
}

static bool IsAdministrator () {
    if (s_administratorForTest >= 0)
        return s_administratorForTest != 0;
    return InIsAdministrator();
}

// The archive file's bytes; false without it. Release with ReleaseArchiveFile.
struct DllArchiveData {
    HFile        file  = nullptr;
    const void * data  = nullptr;
    unsigned     bytes = 0;
};
static bool ReadArchiveFile (unsigned fileId, DllArchiveData * out) {
    unsigned error = 0;
    out->file      = FileOpenId(fileId, DLL_ARCHIVE_FLAGS, &error);
    if (!out->file)
        return false;
    out->data = FileRead(out->file, &out->bytes);
    if (!out->data) {
        HandleClose(out->file);
        out->file = nullptr;
        return false;
    }
    return true;
}
static void ReleaseArchiveFile (DllArchiveData * in) {
    if (!in->file)
        return;
    FileReadRelease(in->file, in->data);
    HandleClose(in->file);
    in->file = nullptr;
}

// Whether the file holds exactly these bytes. Read in pieces so that no
// allocation is sized by the length found on disk.
static bool FileHolds (const wchar_t * path, const void * data, unsigned bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool          same = false;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && (u64)size.QuadPart == bytes) {
        same             = true;
        const u8 * want  = (const u8 *)data;
        unsigned   done  = 0;
        u8         chunk[16384];
        while (same && done < bytes) {
            DWORD ask  = bytes - done < sizeof(chunk) ? bytes - done : (DWORD)sizeof(chunk);
            DWORD read = 0;
            if (!ReadFile(file, chunk, ask, &read, nullptr) || read != ask || memcmp(chunk, want + done, ask))
                same = false;
            done += read;
        }
    }
    CloseHandle(file);
    return same;
}

// Writes all bytes, in as many writes as the system takes; true when all went.
static bool WriteAll (HANDLE file, const void * data, unsigned bytes) {
    const u8 * at = (const u8 *)data;
    while (bytes) {
        DWORD written = 0;
        if (!WriteFile(file, at, bytes, &written, nullptr) || !written)
            return false;
        at += written;
        bytes -= written;
    }
    return true;
}

static HANDLE CreateForWrite (const wchar_t * path) {
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Deletes the temporary copies earlier runs left; one still loaded by a
// running client cannot be deleted and stays.
static void DeleteLeftovers (const wchar_t * tempFolder) {
    wchar_t pattern[MAX_PATH];
    StrPrintf(pattern, arrsize(pattern), L"%s\\%s*.dll", tempFolder, DLL_TEMP_PREFIX);
    // Names are gathered first: deleting while the search runs may skip some.
    wchar_t (*names)[MAX_PATH] = (wchar_t (*)[MAX_PATH])MEM_ALLOC(sizeof(wchar_t[MAX_PATH]) * DLL_LEFTOVERS_MAX);
    unsigned         count = 0;
    WIN32_FIND_DATAW found;
    HANDLE           find = FindFirstFileW(pattern, &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                StrPrintf(names[count++], MAX_PATH, L"%s\\%s", tempFolder, found.cFileName);
        } while (count < DLL_LEFTOVERS_MAX && FindNextFileW(find, &found));
        FindClose(find);
    }
    for (unsigned i = 0; i < count; ++i)
        DeleteFileW(names[i]);
    MemFree(names);
}

// The temporary folder without its closing separator.
static void GetTempFolder (wchar_t * folder, unsigned chars) {
    OsGetTempPath(folder, chars);
    unsigned length = StrLen(folder);
    while (length > 1 && (folder[length - 1] == L'\\' || folder[length - 1] == L'/'))
        folder[--length] = 0;
}

//============================================================================
// Install
//============================================================================
bool GcDllInstall (unsigned fileId, const wchar_t * fileName, wchar_t * path, unsigned pathChars, bool * error) {
    ASSERT(fileName);
    ASSERT(path && pathChars);
    ASSERT(error);
    *error = false;

    wchar_t tempFolder[MAX_PATH];
    GetTempFolder(tempFolder, arrsize(tempFolder));
    DeleteLeftovers(tempFolder);

    wchar_t folder[MAX_PATH];
    wchar_t target[MAX_PATH];
    GetFolder(folder, arrsize(folder));
    PathAddFilename(target, folder, fileName, arrsize(target));
    StrCopy(path, target, pathChars);

    DllArchiveData image;
    if (!ReadArchiveFile(fileId, &image))
        return false;
    if (!OsPatchIsLibraryImage(image.data, image.bytes)) {
        LogPrint(LOG_ERROR, "Dll %S refused: archive file %u is no library for this machine", fileName, fileId);
        ReleaseArchiveFile(&image);
        return false;
    }
    if (FileHolds(target, image.data, image.bytes)) {
        ReleaseArchiveFile(&image);
        return true;
    }

    bool   temporary = false;
    HANDLE file      = s_createErrorForTest ? INVALID_HANDLE_VALUE : CreateForWrite(target);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = s_createErrorForTest ? s_createErrorForTest : GetLastError();
        if (code == ERROR_ACCESS_DENIED && !IsAdministrator()) {
            *error = true;
            LogPrint(LOG_ERROR, "Dll %S load fail err=%u", target, (unsigned)code);
            ReleaseArchiveFile(&image);
            return false;
        }
        LogPrint(LOG_ERROR, "Dll %S retrying in temp", fileName);
        // The system's unique name reserves the file; the copy takes the
        // library extension so that the sweep of later runs finds it.
        wchar_t reserved[MAX_PATH];
        wchar_t copy[MAX_PATH];
        if (GetTempFileNameW(tempFolder, DLL_TEMP_PREFIX, 0, reserved)) {
            PathSetExtension(copy, reserved, L".dll", arrsize(copy));
            DeleteFileW(reserved);
            StrCopy(path, copy, pathChars);
            // The copy keeps the access list it inherits from the user's
            // temporary folder: opened to everyone, any user could replace
            // the code before it is loaded.
            file      = CreateFileW(copy, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
            temporary = true;
        }
        if (file == INVALID_HANDLE_VALUE) {
            LogPrint(LOG_ERROR, "Dll %S: no temporary copy could be made (err=%u)", fileName, (unsigned)GetLastError());
            ReleaseArchiveFile(&image);
            return false;
        }
    }

    // A copy reopened over a longer file must not keep that file's tail.
    bool written = WriteAll(file, image.data, image.bytes) && SetEndOfFile(file);
    CloseHandle(file);
    ReleaseArchiveFile(&image);
    if (!written) {
        // A cut library must not be loaded.
        LogPrint(LOG_ERROR, "Dll %S: writing %S failed", fileName, path);
        DeleteFileW(path);
        return false;
    }
    if (temporary)
        LogPrint(LOG_DEBUG, "Dll %S installed as %S", fileName, path);
    return true;
}

void GcWriteLicenseTexts () {
    DllArchiveData texts;
    if (!ReadArchiveFile(GC_DLL_FILE_LICENSES, &texts))
        return;
    wchar_t folder[MAX_PATH];
    wchar_t target[MAX_PATH];
    GetFolder(folder, arrsize(folder));
    PathAddFilename(target, folder, DLL_LICENSES_NAME, arrsize(target));
    if (!FileHolds(target, texts.data, texts.bytes)) {
        HANDLE file = CreateForWrite(target);
        if (file != INVALID_HANDLE_VALUE) {
            WriteAll(file, texts.data, texts.bytes);
            CloseHandle(file);
        }
    }
    ReleaseArchiveFile(&texts);
}

//============================================================================
// Loaders
//============================================================================
// Installs and loads one library; null when either fails (logged with the
// format, which takes the path and the system error).
static HMODULE InstallAndLoad (unsigned fileId, const wchar_t * fileName, const char * failFormat, bool * error) {
    wchar_t path[MAX_PATH];
    if (!GcDllInstall(fileId, fileName, path, arrsize(path), error)) {
        LogPrint(LOG_ERROR, failFormat, path, (unsigned)ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = LoadLibraryW(path);
    if (!module)
        LogPrint(LOG_ERROR, failFormat, path, (unsigned)GetLastError());
    return module;
}

bool GcLoadGles (bool * error) {
    ASSERT(error);
    *error = false;
    static const char kFail[] = "Failed to load GLES3 .dll '%S' err=%u";
    s_egl = InstallAndLoad(GC_DLL_FILE_EGL, L"libEGL.dll", kFail, error);
    if (!s_egl)
        return false;
    s_gles = InstallAndLoad(GC_DLL_FILE_GLES, L"libGLESv2.dll", kFail, error);
    if (!s_gles) {
        FreeLibrary(s_egl);
        s_egl = nullptr;
        return false;
    }
    return true;
}

void GcFreeGles () {
    if (s_gles)
        FreeLibrary(s_gles);
    if (s_egl)
        FreeLibrary(s_egl);
    s_gles = nullptr;
    s_egl  = nullptr;
}

bool GcLoadOpenAl (bool * error) {
    ASSERT(error);
    *error   = false;
    s_openAl = InstallAndLoad(GC_DLL_FILE_OPENAL, L"OpenAL32.dll", "Failed to load '%S' err=%u", error);
    return s_openAl != nullptr;
}

void GcFreeOpenAl () {
    if (s_openAl)
        FreeLibrary(s_openAl);
    s_openAl = nullptr;
}

//============================================================================
// Test seams
//============================================================================
void GcDllSetFolderForTest (const wchar_t * folder) {
    if (folder)
        StrCopy(s_folderForTest, folder, arrsize(s_folderForTest));
    else
        s_folderForTest[0] = 0;
}

void GcDllSetAdministratorForTest (int administrator) {
    s_administratorForTest = administrator;
}

void GcDllSetCreateErrorForTest (unsigned code) {
    s_createErrorForTest = code;
}
