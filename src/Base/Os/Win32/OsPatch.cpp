// OsPatch: the client replaces its own executable.
// It writes a new image beside it and starts that copy, which puts itself in place and starts the real one.
#include "Base/Os/Win32/OsPatchInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/CmdParser.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

#include <string.h>

static const unsigned kWriteChunk   = 64 * 1024;
static const unsigned kAsideNames   = 100;   // ".000" to ".099" for a file moved aside
static const unsigned kCopyNames    = 1000;  // ".000" to ".999" for the copy
static const unsigned kRetrySleepMs = 50;
static const unsigned kFinishWaitMs = 2000;
// The command line limit of CreateProcess.
static const unsigned kCmdLineChars = 32768;

static HANDLE s_mutex;

//============================================================================
// The patch mutex
//============================================================================
static void TakeMutex () {
    if (s_mutex)
        return;
    s_mutex = CreateMutexW(nullptr, TRUE, L"QX-Mutex-OsPatch");
    ASSERT(s_mutex);
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return;

    // An abandoned wait also grants ownership: the previous owner ended
    // without releasing it, which is how the old process hands over. Closing
    // and creating it again instead would spin for as long as any third
    // process holds a handle.
    DWORD result = WaitForSingleObject(s_mutex, INFINITE);
    ASSERT(result == WAIT_OBJECT_0 || result == WAIT_ABANDONED);
}

static void ReleaseMutexHandle () {
    if (!s_mutex)
        return;
    BOOL result = ReleaseMutex(s_mutex);
    ASSERT(result);
    CloseHandle(s_mutex);
    s_mutex = nullptr;
}

//============================================================================
// Files
//============================================================================
static void NumberedPath (wchar_t * dest, unsigned destChars, const wchar_t * path, unsigned number) {
    wchar_t ext[8];
    StrPrintf(ext, arrsize(ext), L".%03u", number);
    PathSetExtension(dest, path, ext, destChars);
}

// Moves the file at path to the first of its numbered names that takes it.
static bool MoveAside (const wchar_t * path, wchar_t * aside, unsigned asideChars) {
    for (unsigned i = 0; i < kAsideNames; ++i) {
        NumberedPath(aside, asideChars, path, i);
        DeleteFileW(aside);
        if (MoveFileExW(path, aside, MOVEFILE_WRITE_THROUGH))
            return true;
    }
    aside[0] = 0;
    return false;
}

static bool IsSharingError (DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

HANDLE OsPatchOpenFile (const wchar_t * path, bool forWriting, unsigned waitMs) {
    ASSERT(path);
    bool movedAside = false;
    for (;;) {
        HANDLE file = forWriting
            ? CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
            : CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        DWORD error = GetLastError();

        if (!movedAside) {
            movedAside = true;
            wchar_t aside[MAX_PATH];
            MoveAside(path, aside, arrsize(aside));
            continue;
        }
        if (error != ERROR_SHARING_VIOLATION || !waitMs)
            return INVALID_HANDLE_VALUE;
        unsigned sleepMs = waitMs < kRetrySleepMs ? waitMs : kRetrySleepMs;
        Sleep(sleepMs);
        waitMs -= sleepMs;
    }
}

// Writes the data into a new file in the folder of path, flushed to disk.
static bool WriteTempFile (const wchar_t * path, const void * data, unsigned size, wchar_t * temp, unsigned tempChars) {
    wchar_t folder[MAX_PATH];
    PathRemoveFilename(folder, path, arrsize(folder));
    if (!folder[0])
        StrCopy(folder, L".", arrsize(folder));
    ASSERT(tempChars >= MAX_PATH);
    if (!GetTempFileNameW(folder, L"vdp", 0, temp)) {
        LogPrint(LOG_ERROR, "OsPatch: write failed [%u]", (unsigned) GetLastError());
        temp[0] = 0;
        return false;
    }

    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool   ok   = file != INVALID_HANDLE_VALUE;
    if (!ok)
        LogPrint(LOG_ERROR, "OsPatch: write failed [%u]", (unsigned) GetLastError());

    const u8 * bytes = (const u8 *) data;
    for (unsigned done = 0; ok && done < size;) {
        DWORD piece   = size - done < kWriteChunk ? size - done : kWriteChunk;
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, piece, &written, nullptr) || written != piece) {
            LogPrint(LOG_ERROR, "OsPatch: write failed [%u]", (unsigned) GetLastError());
            ok = false;
        }
        done += piece;
    }
    // The move below must never put a file in place whose bytes are not yet on disk.
    if (ok && !FlushFileBuffers(file)) {
        LogPrint(LOG_ERROR, "OsPatch: write failed [%u]", (unsigned) GetLastError());
        ok = false;
    }
    if (file != INVALID_HANDLE_VALUE && !CloseHandle(file)) {
        LogPrint(LOG_ERROR, "OsPatch: close failed [%u]", (unsigned) GetLastError());
        ok = false;
    }
    if (!ok) {
        DeleteFileW(temp);
        temp[0] = 0;
    }
    return ok;
}

bool OsPatch (const wchar_t * path, const void * data, unsigned size, unsigned waitMs) {
    ASSERT(path);
    ASSERT(data || !size);

    wchar_t temp[MAX_PATH];
    if (!WriteTempFile(path, data, size, temp, arrsize(temp)))
        return false;

    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);

    // Replace in one move, so the path holds either the old or the new file
    // and never a part of one.
    wchar_t aside[MAX_PATH] = {};
    for (;;) {
        if (MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();

        // A running executable cannot be replaced but can be renamed.
        if (!aside[0] && OsFileExists(path) && MoveAside(path, aside, arrsize(aside)))
            continue;
        if (!IsSharingError(error) || !waitMs)
            break;
        unsigned sleepMs = waitMs < kRetrySleepMs ? waitMs : kRetrySleepMs;
        Sleep(sleepMs);
        waitMs -= sleepMs;
    }

    LogPrint(LOG_ERROR, "OsPatch: write failed [%u]", (unsigned) GetLastError());
    DeleteFileW(temp);
    if (aside[0] && !OsFileExists(path))
        MoveFileExW(aside, path, MOVEFILE_WRITE_THROUGH);
    return false;
}

void OsFileSetOpenAccess (const wchar_t * path) {
    // Deliberately leaves the access list alone: a file written by OsPatch is
    // created in its folder and inherits the folder's list. Opening it to
    // everyone would let any user replace the program that others run.
    ASSERT(path);
}

//============================================================================
// Starting programs
//============================================================================
// Removes every stand-alone image switch from the arguments.
static void RemoveImageSwitch (wchar_t * args) {
    const unsigned switchChars = arrsize(OS_PATCH_IMAGE_SWITCH) - 1;
    wchar_t *      at          = args;
    while ((at = wcsstr(at, OS_PATCH_IMAGE_SWITCH)) != nullptr) {
        wchar_t next = at[switchChars];
        if (next && next != L' ' && next != L'\t') {
            at += switchChars;
            continue;
        }
        memmove(at, at + switchChars, (wcslen(at + switchChars) + 1) * sizeof(wchar_t));
    }
}

void OsPatchMakeCommandLine (wchar_t * dest, unsigned destChars, const wchar_t * program, const wchar_t * cmdLine,
                             bool relaunch) {
    ASSERT(dest);
    ASSERT(destChars);
    ASSERT(program);
    ASSERT(cmdLine);

    // Skip the program name: a quoted one up to its closing quote, else up
    // to the first blank; the arguments are the rest from the blank on.
    const wchar_t * args = cmdLine;
    if (*args == L'"') {
        args = wcschr(args + 1, L'"');
        args = args ? args + 1 : cmdLine + wcslen(cmdLine);
    }
    args = wcschr(args, L' ');
    if (!args)
        args = L"";

    TArray<wchar_t> rest;
    rest.SetCount((unsigned) wcslen(args) + 1);
    memcpy(rest.Data(), args, rest.Bytes());
    RemoveImageSwitch(rest.Data());

    StrPrintf(dest, destChars, L"\"%s\"%s%s", program, rest.Data(), relaunch ? OS_PATCH_IMAGE_SWITCH : L"");
}

bool OsPatchLaunch (const wchar_t * program, bool relaunch) {
    ASSERT(program);
    TArray<wchar_t> cmdLine;
    cmdLine.SetCount(kCmdLineChars);
    OsPatchMakeCommandLine(cmdLine.Data(), kCmdLineChars, program, OsGetCommandLine(), relaunch);

    STARTUPINFOW        startup = {};
    PROCESS_INFORMATION process = {};
    startup.cb                  = sizeof(startup);
    if (CreateProcessW(program, cmdLine.Data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }

    // The command line may carry the password: the log gets it masked.
    DWORD           createError = GetLastError();
    TArray<wchar_t> shown;
    shown.SetCount(kCmdLineChars);
    CmdMaskSecret(shown.Data(), kCmdLineChars, cmdLine.Data(), CMD_SECRET_OPTION);
    LogPrintW(LOG_ERROR, L"CreateProcess(%s) failed [%u]", shown.Data(), (unsigned) createError);
    char narrow[kCmdLineChars];
    WideCharToMultiByte(CP_ACP, 0, cmdLine.Data(), -1, narrow, sizeof(narrow), nullptr, nullptr);
    narrow[sizeof(narrow) - 1] = 0;
    UINT result = WinExec(narrow, SW_SHOW);
    SecureZeroMemory(narrow, sizeof(narrow));
    if (result < 32) {
        LogPrintW(LOG_ERROR, L"WinExec(%s) failed [%u, %u]", shown.Data(), result, (unsigned) GetLastError());
        return false;
    }
    return true;
}

bool OsPatchRestart () {
    wchar_t self[MAX_PATH];
    OsPathGetModuleFile(self, arrsize(self));
    return OsPatchLaunch(self, false);
}

//============================================================================
// The update
//============================================================================
static void FatalPath (const char * format, const wchar_t * path) {
    char text[MAX_PATH * 4];
    StrPrintfA(text, arrsize(text), format, path);
    FATAL(text);
}

bool OsPatchInstall (const void * image, unsigned size, const wchar_t * target, bool relaunch) {
    ASSERT(image || !size);
    // Refused before anything is touched: a damaged image must neither take
    // the executable's place nor be started.
    if (size && !OsPatchIsExecutableImage(image, size)) {
        LogPrint(LOG_ERROR, "OsPatch: image refused");
        return false;
    }

    TakeMutex();

    wchar_t path[MAX_PATH];
    if (target && OsFileExists(target))
        StrCopy(path, target, arrsize(path));
    else
        OsPathGetModuleFile(path, arrsize(path));

    if (size) {
        wchar_t copy[MAX_PATH];
        PathSetExtension(copy, path, L".tmp", arrsize(copy));
        for (unsigned next = 0; !OsPatch(copy, image, size, 0); ++next) {
            if (!OsFileExists(copy) || next >= kCopyNames)
                FatalPath("Unable to write patch file '%S'", copy);
            NumberedPath(copy, arrsize(copy), path, next);
        }
        StrCopy(path, copy, arrsize(path));
    }

    if (!OsPatchLaunch(path, relaunch))
        FatalPath("Unable to execute patch file '%S'", path);
    return true;
}

bool OsPatchFinish () {
    TakeMutex();

    wchar_t self[MAX_PATH];
    OsPathGetModuleFile(self, arrsize(self));

    if (StrCmpI(OsPathGetExtension(self), L".exe")) {
        wchar_t real[MAX_PATH];
        PathSetExtension(real, self, L".exe", arrsize(real));

        HANDLE file = OsPatchOpenFile(self, false, 0);
        if (file != INVALID_HANDLE_VALUE) {
            LARGE_INTEGER fileSize = {};
            TArray<u8>    image;
            bool          complete = false;
            if (GetFileSizeEx(file, &fileSize) && fileSize.QuadPart > 0 && fileSize.QuadPart < 0x7fffffff) {
                image.SetCount((unsigned) fileSize.QuadPart);
                DWORD read = 0;
                complete   = ReadFile(file, image.Data(), image.Count(), &read, nullptr) && read == image.Count();
            }
            CloseHandle(file);
            if (complete && OsPatch(real, image.Data(), image.Count(), kFinishWaitMs) && OsPatchLaunch(real, false))
                return false;
        }
    }
    else {
        wchar_t leftover[MAX_PATH];
        PathSetExtension(leftover, self, L".tmp", arrsize(leftover));
        // Only the copy's own leftover is emptied; a missing one is not created.
        if (OsFileExists(leftover))
            OsPatch(leftover, nullptr, 0, 0);
        for (unsigned i = 0; i < kAsideNames; ++i) {
            NumberedPath(leftover, arrsize(leftover), self, i);
            if (!DeleteFileW(leftover))
                break;
        }
    }

    ReleaseMutexHandle();
    return true;
}
