// InstallForTest: the Install module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Os/Win32/Install/InstallInt.h"

//============================================================================
// InstallInt.h -- the install folder choice. The product never calls
// these; tests reset what they set.
//============================================================================
// Every disk reports this many free bytes (set false: ask the disk).
void InFolderSetDiskFreeForTest (bool set, u64 bytes);
// 1: the Windows 9x family's rules, 0: the NT family's, -1: the system's own.
void InFolderSetWin9xForTest (int win9x);
// The program's own file as a full path (null: the running program's).
void InFolderSetProgramFileForTest (const wchar_t * path);
// Message boxes of the folder check are recorded instead of shown; also
// clears the record.
void InFolderCaptureMessagesForTest (bool capture);
// The last recorded box (each output optional); returns how many were recorded.
unsigned InFolderGetMessageForTest (const wchar_t ** caption, const wchar_t ** text, HWND * owner);
// Stands in for the system's folder dialog: its COM result and, on
// success, the chosen folder (null: the system's dialog).
typedef HRESULT (*InFolderSystemDialogProc)(unsigned chars, wchar_t * folder);
void InFolderSetSystemDialogForTest (InFolderSystemDialogProc proc);
// Called once the dialog of our own is set up, from inside its start; the
// test drives it from there by messages (null: none).
typedef void (*InFolderDialogHook)(HWND dialog, void * param);
void InFolderSetDialogHookForTest (InFolderDialogHook hook, void * param);

//============================================================================
// TEST SEAMS ONLY -- the rights to install. The product never calls this and
// asks the system; tests reset what they set.
//============================================================================
// Each member stands in for the system call it names; a null member (or a
// null seam) leaves that call to the system.
struct InAccessSeam {
    DWORD (*getVersion)();
    BOOL (*checkTokenMembership)(HANDLE token, PSID group, PBOOL member);
    BOOL (*shellExecute)(SHELLEXECUTEINFOW * cmd);
    int (*messageBox)(HWND owner, const wchar_t * text, const wchar_t * caption, UINT type);
    const wchar_t * programFile;   // the running program's file
    const wchar_t * commandLine;   // the command line captured before main
};
void InSetAccessSeamForTest (const InAccessSeam * seam);

//============================================================================
// TEST SEAM ONLY -- the user data folder. The product never calls this;
// tests reset what they set.
//============================================================================
// InGetUserDataPath gives this folder (null: the system's).
void InSetUserDataPathForTest (const wchar_t * path);
