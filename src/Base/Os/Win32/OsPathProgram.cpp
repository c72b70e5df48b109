// OsPathProgram: the program's file and folder, the user's and temporary folders, the command line.
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

// The linker's symbol at the start of our own image: its address is the
// program's instance handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

static void GetModuleFullPath (HMODULE module, wchar_t * dest, unsigned destChars) {
    ASSERT(dest);
    ASSERT(destChars);
    wchar_t name[MAX_PATH];
    if (!OsGetModuleFileName(module, name, arrsize(name))) {
        LogPrint(LOG_ERROR, "GetModuleName() failed %#x", GetLastError());
        name[0] = 0;
    }
    name[arrsize(name) - 1] = 0;
    DWORD result = OsGetFullPathName(name, destChars, dest, nullptr);
    if (!result || result >= destChars) {
        LogPrint(LOG_ERROR, "GetFullPathName() failed %#x", GetLastError());
        dest[0] = 0;
    }
}

void OsPathGetModuleFile (wchar_t * dest, unsigned destChars) {
    GetModuleFullPath(nullptr, dest, destChars);
}

void OsPathGetInstanceFile (wchar_t * dest, unsigned destChars) {
    GetModuleFullPath((HMODULE)&__ImageBase, dest, destChars);
}

unsigned GetPersonalDir (wchar_t * dest, unsigned destChars) {
    ASSERT(dest);
    unsigned length = OsGetPersonalFolder(dest, destChars);
    if (!length)
        LogPrint(LOG_ERROR, "GetPersonalDir() failed %#x", GetLastError());
    return length;
}

void OsGetTempPath (wchar_t * dest, unsigned destChars) {
    ASSERT(dest);
    ASSERT(destChars);
    DWORD result = OsGetTempPathRaw(destChars, dest);
    if (!result || result >= destChars)
        StrCopy(dest, L"C:\\temp\\", destChars);
}

bool OsSetCurrentDirToProgram () {
    wchar_t folder[MAX_PATH];
    PathGetProgramDirectory(folder, arrsize(folder));
    return folder[0] && OsSetCurrentDirectory(folder);
}

//============================================================================
// The command line, captured before main
//============================================================================
// Owned only when it had to be converted from the narrow one.
static wchar_t * s_cmdLineCopy;

static const wchar_t * CaptureCommandLine () {
    const wchar_t * wide = GetCommandLineW();
    if (wide && *wide)
        return wide;
    const char * ansi = GetCommandLineA();
    ASSERT(ansi);
    ASSERT(*ansi);
    // No code page makes more wide characters than it has bytes.
    size_t chars  = (size_t)StrLenA(ansi) + 1;
    s_cmdLineCopy = (wchar_t *)MEM_ALLOC(chars * sizeof(wchar_t));
    OsStrToWide(s_cmdLineCopy, ansi, chars);
    return s_cmdLineCopy;
}

const wchar_t * OsGetCommandLine () {
    // Captured on first use as well, for static initialisers that run
    // before the capture below.
    static const wchar_t * s_cmdLine = CaptureCommandLine();
    return s_cmdLine;
}

static struct OsCmdCapture {
    OsCmdCapture () { OsGetCommandLine(); }
    ~OsCmdCapture () { MemFree(s_cmdLineCopy); }
} s_cmdCapture;
