// OsAnsi: the platform's wide file and window calls, with narrow fall-backs where they are missing.
// Also free disk space and error texts.
#pragma once

#include "Base/Rtl/Types.h"

#include <windows.h>

//============================================================================
// The narrow switch: set before main when the system's version word has its
// top bit set (the family without wide calls) and read by every wrapper.
//============================================================================
bool OsAnsiIsNarrow ();
// Lets tests run the narrow forms on a system that has the wide ones; the
// product never calls it.
void OsAnsiForceNarrow (bool narrow);

//============================================================================
// Wrappers: the arguments and results of the system calls they are named
// after, with wide strings. Under the narrow switch the strings go through
// the ANSI code page (paths in 260 bytes; a path that does not fit fails
// with ERROR_FILENAME_EXCED_RANGE rather than naming some other file), and
// a query that fails leaves its destination as it was.
//============================================================================
BOOL   OsCreateDirectory (const wchar_t * path, SECURITY_ATTRIBUTES * security);
HANDLE OsCreateFile (const wchar_t * path, DWORD access, DWORD share, SECURITY_ATTRIBUTES * security,
                     DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL   OsRemoveDirectory (const wchar_t * path);
BOOL   OsDeleteFile (const wchar_t * path);
HANDLE OsFindFirstFile (const wchar_t * pattern, WIN32_FIND_DATAW * data);
BOOL   OsFindNextFile (HANDLE find, WIN32_FIND_DATAW * data);
DWORD  OsGetCurrentDirectory (DWORD chars, wchar_t * dest);
BOOL   OsSetCurrentDirectory (const wchar_t * path);
DWORD  OsGetFileAttributes (const wchar_t * path);
DWORD  OsGetFullPathName (const wchar_t * path, DWORD chars, wchar_t * dest, wchar_t ** filePart);
DWORD  OsGetModuleFileName (HMODULE module, wchar_t * dest, DWORD chars);
BOOL   OsMoveFile (const wchar_t * from, const wchar_t * to);
DWORD  OsGetTempPathRaw (DWORD chars, wchar_t * dest);
int    OsGetWindowText (HWND window, wchar_t * dest, int chars);
BOOL   OsSetWindowText (HWND window, const wchar_t * text);

// The user's documents folder, created when missing. The destination holds
// at least MAX_PATH characters. Returns the length, or 0 with an empty
// string (and the failure code as the thread's last error).
unsigned OsGetPersonalFolder (wchar_t * dest, unsigned chars);

// Sets a file's attribute bits (the self-updater clears read-only ones).
bool OsFileSetAttributes (const wchar_t * path, u32 attributes);

//============================================================================
// Disk space and error texts
//============================================================================
// Free bytes on the disk of the path: the smaller of the caller's quota and
// the disk's free space; 0 when the disk cannot be asked.
u64 OsGetDiskFreeSpace (const wchar_t * path);

// The path as the free-space query wants it: a folder, so a separator is
// appended unless there is one. Returns the length written.
unsigned OsDiskSpacePath (wchar_t (&dest)[MAX_PATH], const wchar_t * path);

// The system's message for an error as one line (line breaks become
// spaces), cut to the destination; empty for an unknown error. Returns the
// characters written.
unsigned OsGetErrorText (DWORD error, unsigned chars, wchar_t * dest);
