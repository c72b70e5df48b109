// OsAnsi: wide system calls with ANSI fall-backs; free disk space; error texts.
#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <shlobj.h>

//============================================================================
// The narrow switch
//============================================================================
// Zero until the initialiser below runs, which is also the right answer on
// every system that has wide calls, so wrappers called from earlier static
// initialisers still work.
static bool s_narrow;

static struct NarrowSwitchInit {
    NarrowSwitchInit () { s_narrow = (GetVersion() & 0x80000000) != 0; }
} s_narrowSwitchInit;

bool OsAnsiIsNarrow () {
    return s_narrow;
}

void OsAnsiForceNarrow (bool narrow) {
    s_narrow = narrow;
}

//============================================================================
// Conversion helpers of the narrow forms
//============================================================================
namespace {

// A path in the ANSI code page. A null path stays null; one that does not
// fit in MAX_PATH bytes is refused rather than cut, since a cut path names
// some other file.
class CNarrowPath {
public:
    explicit CNarrowPath (const wchar_t * path) : m_ok(true), m_null(!path) {
        m_text[0] = 0;
        if (path && OsStrToNarrow(m_text, path, arrsize(m_text)) >= MAX_PATH) {
            m_ok = false;
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        }
    }
    bool         Ok () const { return m_ok; }
    const char * Get () const { return m_null ? nullptr : m_text; }
private:
    // One byte beyond MAX_PATH so that a path that is cut can be told from
    // one that fits exactly.
    char m_text[MAX_PATH + 1];
    bool m_ok;
    bool m_null;
};

} // namespace

// Converts the narrow result of a path query with the wide call's rules: the
// length without the terminator when it fits, otherwise the size needed
// (with the terminator) and the destination untouched.
static DWORD NarrowResultToWide (const char * text, wchar_t * dest, DWORD chars) {
    int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed <= 0)
        return 0;
    if ((DWORD)needed > chars)
        return (DWORD)needed;
    MultiByteToWideChar(CP_ACP, 0, text, -1, dest, needed);
    return (DWORD)needed - 1;
}

static void FindDataToWide (const WIN32_FIND_DATAA & narrow, WIN32_FIND_DATAW * wide) {
    wide->dwFileAttributes = narrow.dwFileAttributes;
    wide->ftCreationTime   = narrow.ftCreationTime;
    wide->ftLastAccessTime = narrow.ftLastAccessTime;
    wide->ftLastWriteTime  = narrow.ftLastWriteTime;
    wide->nFileSizeHigh    = narrow.nFileSizeHigh;
    wide->nFileSizeLow     = narrow.nFileSizeLow;
    wide->dwReserved0      = narrow.dwReserved0;
    wide->dwReserved1      = narrow.dwReserved1;
    OsStrToWide(wide->cFileName, narrow.cFileName, arrsize(wide->cFileName));
    OsStrToWide(wide->cAlternateFileName, narrow.cAlternateFileName, arrsize(wide->cAlternateFileName));
}

//============================================================================
// Files and folders
//============================================================================
BOOL OsCreateDirectory (const wchar_t * path, SECURITY_ATTRIBUTES * security) {
    if (!s_narrow)
        return CreateDirectoryW(path, security);
    CNarrowPath narrow(path);
    return narrow.Ok() ? CreateDirectoryA(narrow.Get(), security) : FALSE;
}

HANDLE OsCreateFile (const wchar_t * path, DWORD access, DWORD share, SECURITY_ATTRIBUTES * security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (!s_narrow)
        return CreateFileW(path, access, share, security, disposition, flags, templateFile);
    CNarrowPath narrow(path);
    if (!narrow.Ok())
        return INVALID_HANDLE_VALUE;
    return CreateFileA(narrow.Get(), access, share, security, disposition, flags, templateFile);
}

BOOL OsRemoveDirectory (const wchar_t * path) {
    if (!s_narrow)
        return RemoveDirectoryW(path);
    CNarrowPath narrow(path);
    return narrow.Ok() ? RemoveDirectoryA(narrow.Get()) : FALSE;
}

BOOL OsDeleteFile (const wchar_t * path) {
    if (!s_narrow)
        return DeleteFileW(path);
    CNarrowPath narrow(path);
    return narrow.Ok() ? DeleteFileA(narrow.Get()) : FALSE;
}

HANDLE OsFindFirstFile (const wchar_t * pattern, WIN32_FIND_DATAW * data) {
    if (!s_narrow)
        return FindFirstFileW(pattern, data);
    CNarrowPath narrow(pattern);
    if (!narrow.Ok())
        return INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(narrow.Get(), &found);
    if (find != INVALID_HANDLE_VALUE)
        FindDataToWide(found, data);
    return find;
}

BOOL OsFindNextFile (HANDLE find, WIN32_FIND_DATAW * data) {
    if (!s_narrow)
        return FindNextFileW(find, data);
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(find, &found))
        return FALSE;
    FindDataToWide(found, data);
    return TRUE;
}

DWORD OsGetCurrentDirectory (DWORD chars, wchar_t * dest) {
    if (!s_narrow)
        return GetCurrentDirectoryW(chars, dest);
    char narrow[MAX_PATH];
    DWORD result = GetCurrentDirectoryA(arrsize(narrow), narrow);
    if (!result || result >= arrsize(narrow))
        return result;
    return NarrowResultToWide(narrow, dest, chars);
}

BOOL OsSetCurrentDirectory (const wchar_t * path) {
    ASSERT(path);
    if (!s_narrow)
        return SetCurrentDirectoryW(path);
    CNarrowPath narrow(path);
    return narrow.Ok() ? SetCurrentDirectoryA(narrow.Get()) : FALSE;
}

DWORD OsGetFileAttributes (const wchar_t * path) {
    if (!s_narrow)
        return GetFileAttributesW(path);
    CNarrowPath narrow(path);
    return narrow.Ok() ? GetFileAttributesA(narrow.Get()) : INVALID_FILE_ATTRIBUTES;
}

bool OsFileSetAttributes (const wchar_t * path, u32 attributes) {
    if (!s_narrow)
        return SetFileAttributesW(path, attributes) != FALSE;
    CNarrowPath narrow(path);
    return narrow.Ok() && SetFileAttributesA(narrow.Get(), attributes);
}

DWORD OsGetFullPathName (const wchar_t * path, DWORD chars, wchar_t * dest, wchar_t ** filePart) {
    if (!s_narrow)
        return GetFullPathNameW(path, chars, dest, filePart);
    CNarrowPath narrow(path);
    if (!narrow.Ok())
        return 0;
    char   full[MAX_PATH];
    char * namePart = nullptr;
    DWORD  result   = GetFullPathNameA(narrow.Get(), arrsize(full), full, &namePart);
    if (!result || result >= arrsize(full))
        return result;
    result = NarrowResultToWide(full, dest, chars);
    if (result && result < chars && filePart) {
        // The name starts after as many wide characters as the narrow bytes
        // before it make, which differ in double-byte code pages.
        if (namePart && *namePart)
            *filePart = dest + MultiByteToWideChar(CP_ACP, 0, full, (int)(namePart - full), nullptr, 0);
        else
            *filePart = nullptr;
    }
    return result;
}

DWORD OsGetModuleFileName (HMODULE module, wchar_t * dest, DWORD chars) {
    if (!s_narrow)
        return GetModuleFileNameW(module, dest, chars);
    char  narrow[MAX_PATH];
    DWORD result = GetModuleFileNameA(module, narrow, arrsize(narrow));
    if (!result)
        return 0;
    // Older systems leave a cut name unterminated.
    narrow[arrsize(narrow) - 1] = 0;
    return (DWORD)OsStrToWide(dest, narrow, chars);
}

BOOL OsMoveFile (const wchar_t * from, const wchar_t * to) {
    if (!s_narrow)
        return MoveFileW(from, to);
    CNarrowPath narrowFrom(from);
    CNarrowPath narrowTo(to);
    if (!narrowFrom.Ok() || !narrowTo.Ok())
        return FALSE;
    return MoveFileA(narrowFrom.Get(), narrowTo.Get());
}

DWORD OsGetTempPathRaw (DWORD chars, wchar_t * dest) {
    if (!s_narrow)
        return GetTempPathW(chars, dest);
    char  narrow[MAX_PATH];
    DWORD result = GetTempPathA(arrsize(narrow), narrow);
    if (!result || result >= arrsize(narrow))
        return result;
    return NarrowResultToWide(narrow, dest, chars);
}

unsigned OsGetPersonalFolder (wchar_t * dest, unsigned chars) {
    ASSERT_TEXT(chars >= MAX_PATH, "chars>=MAX_PATH");
    const int folder = CSIDL_PERSONAL | CSIDL_FLAG_CREATE;
    HRESULT   result;
    if (!s_narrow) {
        result = SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, dest);
    }
    else {
        char narrow[MAX_PATH];
        result = SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, narrow);
        if (SUCCEEDED(result))
            OsStrToWide(dest, narrow, chars);
    }
    if (FAILED(result)) {
        dest[0] = 0;
        // The caller logs the failure; the shell reports it only as a result.
        SetLastError((DWORD)result);
        return 0;
    }
    return StrLen(dest);
}

//============================================================================
// Windows
//============================================================================
int OsGetWindowText (HWND window, wchar_t * dest, int chars) {
    ASSERT(chars > 0);
    if (!s_narrow)
        return GetWindowTextW(window, dest, chars);
    // Three bytes per character hold any multi-byte character.
    size_t bytes  = (size_t)chars * 3;
    int    asked  = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (int)bytes;
    char * narrow = (char *)MEM_ALLOC((size_t)asked);
    narrow[0]     = 0;
    int result    = GetWindowTextA(window, narrow, asked);
    if (result > 0)
        result = (int)OsStrToWide(dest, narrow, (size_t)chars);
    else
        dest[0] = 0;
    MemFree(narrow);
    return result;
}

BOOL OsSetWindowText (HWND window, const wchar_t * text) {
    if (!s_narrow)
        return SetWindowTextW(window, text);
    if (!text)
        return SetWindowTextA(window, nullptr);
    size_t bytes  = ((size_t)StrLen(text) + 1) * 3;
    char * narrow = (char *)MEM_ALLOC(bytes);
    OsStrToNarrow(narrow, text, bytes);
    BOOL result = SetWindowTextA(window, narrow);
    MemFree(narrow);
    return result;
}

//============================================================================
// Free disk space
//============================================================================
unsigned OsDiskSpacePath (wchar_t (&dest)[MAX_PATH], const wchar_t * path) {
    ASSERT(path);
    StrCopy(dest, path, arrsize(dest));
    unsigned length = StrLen(dest);
    bool     folder = length && OsPathIsSeparator(dest[length - 1]);
    if (!folder && length + 1 < arrsize(dest)) {
        dest[length++] = L'\\';
        dest[length]   = 0;
    }
    return length;
}

typedef BOOL (WINAPI * FDiskFreeExW)(const wchar_t *, ULARGE_INTEGER *, ULARGE_INTEGER *, ULARGE_INTEGER *);
typedef BOOL (WINAPI * FDiskFreeExA)(const char *, ULARGE_INTEGER *, ULARGE_INTEGER *, ULARGE_INTEGER *);

u64 OsGetDiskFreeSpace (const wchar_t * path) {
    wchar_t root[MAX_PATH];
    OsDiskSpacePath(root, path);
    CNarrowPath narrow(s_narrow ? root : nullptr);
    if (!narrow.Ok())
        return 0;

    // The extended query came after the first systems we run on; the plain
    // one cannot count beyond 2 GB on some of them.
    ULARGE_INTEGER callerFree, total, totalFree;
    BOOL           done   = FALSE;
    HMODULE        kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel && !s_narrow) {
        FARPROC proc = GetProcAddress(kernel, "GetDiskFreeSpaceExW");
        if (proc)
            done = ((FDiskFreeExW)(void (*)())proc)(root, &callerFree, &total, &totalFree);
    }
    else if (kernel) {
        FARPROC proc = GetProcAddress(kernel, "GetDiskFreeSpaceExA");
        if (proc)
            done = ((FDiskFreeExA)(void (*)())proc)(narrow.Get(), &callerFree, &total, &totalFree);
    }
    if (done)
        return callerFree.QuadPart < totalFree.QuadPart ? callerFree.QuadPart : totalFree.QuadPart;

    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!s_narrow)
        done = GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters);
    else
        done = GetDiskFreeSpaceA(narrow.Get(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters);
    if (!done)
        return 0;
    return (u64)sectorsPerCluster * bytesPerSector * freeClusters;
}

//============================================================================
// Error texts
//============================================================================
unsigned OsGetErrorText (DWORD error, unsigned chars, wchar_t * dest) {
    ASSERT(dest);
    ASSERT(chars);
    // The system's buffer: a message cut to a fixed narrow buffer would fail
    // as a whole instead of being cut.
    char * text  = nullptr;
    DWORD  bytes = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (char *)&text, 0, nullptr);
    unsigned written = 0;
    if (bytes && text) {
        // Log lines and message boxes show the text as one line.
        for (char * ch = text; *ch; ++ch) {
            if (*ch == '\r' || *ch == '\n')
                *ch = ' ';
        }
        written = (unsigned)OsStrToWide(dest, text, chars);
    }
    else {
        dest[0] = 0;
    }
    if (text)
        LocalFree(text);
    return written;
}
