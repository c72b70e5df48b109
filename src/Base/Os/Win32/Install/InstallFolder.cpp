// InstallFolder: the install folder a new installation proposes and the check of a chosen folder.
#include "Base/Os/Win32/Install/InstallInt.h"
#include "Base/Os/Win32/Install/InstallForTest.h"

#include <shlobj.h>

#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

// Room an installation needs, in units of 1,000,000 bytes (decimal megabytes,
// as the message shows them), by system family.
#define IN_FOLDER_NEED_NT  3600
#define IN_FOLDER_NEED_9X  2000
#define IN_FOLDER_UNIT     1000000ull

// The file the folder test writes to prove that the folder takes files.
static const wchar_t s_probeName[] = L"_temp$.dat";

// Install string indices of the folder choice.
enum {
    STR_INVALID_FOLDER = 4,
    STR_CREATE_FAILED  = 5,
    STR_NO_SPACE       = 13,
};

// Test seams (see InstallInt.h).
static bool            s_diskFreeSet;
static u64             s_diskFreeBytes;
static int             s_win9x = -1;
static const wchar_t * s_programFile;
static bool            s_captureMessages;
static wchar_t         s_lastMessage[2048];
static wchar_t         s_lastCaption[256];
static HWND            s_lastOwner;
static unsigned        s_messageCount;

//============================================================================
// Host facts, each with its test seam
//============================================================================
bool InFolderIsWin9x () {
    if (s_win9x >= 0)
        return s_win9x != 0;
    return (GetVersion() & 0x80000000u) != 0;
}

static u64 DiskFreeBytes (const wchar_t * folder) {
    return s_diskFreeSet ? s_diskFreeBytes : OsGetDiskFreeSpace(folder);
}

static void ProgramFile (wchar_t (&dest)[IN_PATH_CHARS]) {
    if (s_programFile)
        StrCopy(dest, s_programFile, arrsize(dest));
    else
        OsPathGetModuleFile(dest, arrsize(dest));
}

static void InFolderMessageBox (HWND owner, const wchar_t * caption, const wchar_t * text) {
    LogPrintW(LOG_ERROR, L"Install folder refused: %s", text);
    if (s_captureMessages) {
        StrCopy(s_lastMessage, text, arrsize(s_lastMessage));
        StrCopy(s_lastCaption, caption, arrsize(s_lastCaption));
        s_lastOwner = owner;
        ++s_messageCount;
        return;
    }
    if (InSettings().quiet)
        return;
    MessageBoxW(owner, text, caption, MB_OK);
}

//============================================================================
// The folder test
//============================================================================
static bool IsFolder (const wchar_t * path) {
    DWORD attributes = OsGetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Cuts the last component and the separators before it; false when nothing
// but the drive is left.
static bool CutLastComponent (wchar_t * path) {
    unsigned drive = OsPathDriveLength(path);
    unsigned len   = StrLen(path);
    while (len > drive && OsPathIsSeparator(path[len - 1]))
        --len;
    while (len > drive && !OsPathIsSeparator(path[len - 1]))
        --len;
    while (len > drive && OsPathIsSeparator(path[len - 1]))
        --len;
    bool cut  = len < StrLen(path) && len > drive;
    path[len] = 0;
    return cut;
}

namespace {
// What the folder test did, so that its traces can be taken back.
struct FolderProbe {
    wchar_t  full[IN_PATH_CHARS];  // the full path; empty when it could not be made
    unsigned keepChars;            // the folders up to this length were there before
};
}

// The folder test: 0 when the folder can be made and takes a file, else the
// system's error (3 for an empty name). The folders it had to make are noted
// so that TakeBack removes exactly those.
static unsigned TestFolder (const wchar_t * folder, FolderProbe * probe) {
    probe->full[0]   = 0;
    probe->keepChars = 0;
    if (!folder[0])
        return ERROR_PATH_NOT_FOUND;

    SetLastError(ERROR_SUCCESS);
    if (!PathFromString(probe->full, folder, arrsize(probe->full))) {
        DWORD error = GetLastError();
        return error ? (unsigned)error : (unsigned)ERROR_FILENAME_EXCED_RANGE;
    }
    // The probe's path must fit as well, or the test would pass a folder the
    // installation cannot use.
    if (StrLen(probe->full) + 1 + arrsize(s_probeName) > arrsize(probe->full)) {
        probe->full[0] = 0;
        return ERROR_FILENAME_EXCED_RANGE;
    }

    // The deepest folder that exists already bounds what the test may remove.
    wchar_t existing[IN_PATH_CHARS];
    StrCopy(existing, probe->full, arrsize(existing));
    while (!IsFolder(existing) && CutLastComponent(existing)) {}
    probe->keepChars = IsFolder(existing) ? StrLen(existing) : OsPathDriveLength(probe->full);

    unsigned error = PathCreateDirectory(probe->full, PATH_CREATE_PARENTS | PATH_CREATE_SYSERROR);
    if (error)
        return error;

    wchar_t file[IN_PATH_CHARS];
    PathAddFilename(file, probe->full, s_probeName, arrsize(file));
    HANDLE handle = OsCreateFile(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return (unsigned)GetLastError();
    CloseHandle(handle);
    return 0;
}

// Removes the folders that the test made, deepest first; a folder that holds
// anything, and every folder that was there before, stays.
static void TakeBack (const FolderProbe & probe) {
    if (!probe.full[0])
        return;
    wchar_t path[IN_PATH_CHARS];
    StrCopy(path, probe.full, arrsize(path));
    while (StrLen(path) > probe.keepChars) {
        if (!PathRemoveDirectory(path, 0) || !CutLastComponent(path))
            break;
    }
}

//============================================================================
// The default folder
//============================================================================
// The drive and folder of a file, without the final separator unless it is
// a drive's root.
static void FolderOfFile (wchar_t * dest, unsigned chars, const wchar_t * file) {
    PathRemoveFilename(dest, file, chars);
    unsigned len = StrLen(dest);
    while (len > 1 && OsPathIsSeparator(dest[len - 1]) && dest[len - 2] != L':')
        dest[--len] = 0;
}

// The candidate base + "\" + title, when it passes the folder test.
static bool TryCandidate (const wchar_t * base, unsigned chars, wchar_t * folder) {
    if (!base[0])
        return false;
    wchar_t candidate[IN_PATH_CHARS];
    PathAddFilename(candidate, base, IInStrGetLocalizedGameName(), arrsize(candidate));
    FolderProbe probe;
    unsigned    error = TestFolder(candidate, &probe);
    TakeBack(probe);
    if (error || StrLen(probe.full) >= chars)
        return false;
    StrCopy(folder, probe.full, chars);
    return true;
}

void InGetDefaultInstallFolder (unsigned chars, wchar_t * folder) {
    ASSERT(chars);
    wchar_t * directory = folder;
    ASSERT(directory);
    ASSERT(*IInStrGetLocalizedGameName());

    wchar_t path[IN_PATH_CHARS];
    InGetInstallPath(arrsize(path), path);
    if (path[0]) {
        FolderOfFile(folder, chars, path);
        return;
    }

    // The set-up programs are started from the folder they install into.
    ProgramFile(path);
    const wchar_t * name = OsPathGetFileName(path);
    if (!StrCmp(name, L"VdSetup.exe") || !StrCmp(name, L"VdSetupFull.exe")) {
        FolderOfFile(folder, chars, path);
        return;
    }

    wchar_t base[IN_PATH_CHARS];
    if (InGetShellFolder(CSIDL_PROGRAM_FILES, false, arrsize(base), base) && TryCandidate(base, chars, folder))
        return;
    if (InGetShellFolder(CSIDL_PERSONAL, false, arrsize(base), base) && TryCandidate(base, chars, folder))
        return;
    HKEY key = OsRegOpenKey(InSettings().machineRoot, L"Software\\Microsoft\\Windows\\CurrentVersion", KEY_READ);
    OsRegGetString(key, L"ProgramFilesDir", arrsize(base), base);
    OsRegCloseKey(key);
    if (TryCandidate(base, chars, folder))
        return;

    PathAddFilename(folder, L"C:\\", IInStrGetLocalizedGameName(), chars);
}

//============================================================================
// The check of a chosen folder
//============================================================================
// The space message is a text of the program's own, but it is filled from a
// table: only %u and %% may stand in it, or it is shown unfilled.
static bool IsUnsignedFormat (const wchar_t * format, unsigned arguments) {
    unsigned used = 0;
    for (const wchar_t * at = format; *at; ++at) {
        if (*at != L'%')
            continue;
        if (at[1] == L'%') {
            ++at;
            continue;
        }
        if (at[1] != L'u' || ++used > arguments)
            return false;
        ++at;
    }
    return true;
}

bool InValidateFolder (OsWindowHandle owner, unsigned chars, wchar_t * folder) {
    ASSERT(folder);
    ASSERT(chars);
    wchar_t     message[2048];
    FolderProbe probe;
    message[0]     = 0;
    unsigned error = TestFolder(folder, &probe);
    if (!error && StrLen(probe.full) >= chars)
        error = ERROR_FILENAME_EXCED_RANGE;

    if (error) {
        wchar_t systemText[1024];
        OsGetErrorText(error, arrsize(systemText), systemText);
        StrPrintf(message, arrsize(message), L"%S %s (%u)",
                  InStringGet(error == ERROR_PATH_NOT_FOUND ? STR_INVALID_FOLDER : STR_CREATE_FAILED), systemText,
                  error);
    }
    else {
        StrCopy(folder, probe.full, chars);
        u64      units = DiskFreeBytes(probe.full) / IN_FOLDER_UNIT;
        unsigned free  = units > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned)units;
        unsigned need  = InFolderIsWin9x() ? IN_FOLDER_NEED_9X : IN_FOLDER_NEED_NT;
        if (free < need) {
            wchar_t format[1024];
            InStringGetWide(STR_NO_SPACE, arrsize(format), format);
            if (IsUnsignedFormat(format, 2))
                StrPrintf(message, arrsize(message), format, need, free);
            else
                StrCopy(message, format, arrsize(message));
        }
    }

    TakeBack(probe);
    if (!message[0])
        return true;
    wchar_t caption[256];
    InStringGetWide(STR_INVALID_FOLDER, arrsize(caption), caption);
    InFolderMessageBox(owner ? owner : OsGetAppWindow(), caption, message);
    return false;
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
void InFolderSetDiskFreeForTest (bool set, u64 bytes) {
    s_diskFreeSet   = set;
    s_diskFreeBytes = bytes;
}
void InFolderSetWin9xForTest (int win9x) {
    s_win9x = win9x;
}
void InFolderSetProgramFileForTest (const wchar_t * path) {
    s_programFile = path;
}
void InFolderCaptureMessagesForTest (bool capture) {
    s_captureMessages = capture;
    s_lastMessage[0]  = 0;
    s_lastCaption[0]  = 0;
    s_lastOwner       = nullptr;
    s_messageCount    = 0;
}
unsigned InFolderGetMessageForTest (const wchar_t ** caption, const wchar_t ** text, HWND * owner) {
    if (caption)
        *caption = s_lastCaption;
    if (text)
        *text = s_lastMessage;
    if (owner)
        *owner = s_lastOwner;
    return s_messageCount;
}
