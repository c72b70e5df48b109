// OsPath: paths on Windows.
// Absolute forms, splitting and joining, folders, file searches, relative paths, the program's and user's folders.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Paths are wide strings of at most MAX_PATH characters with the terminator.
// '/' and '\' are both taken as separators; '\' is the one written.
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Each part of a split path holds at most this many characters with the terminator.
#define PATH_PART_CHARS 256

//============================================================================
// Absolute and relative paths
//============================================================================
// Absolute form relative to the current folder; dest may be src. False with
// an empty result when the system cannot resolve it or it does not fit.
bool PathFromString (wchar_t * dest, const wchar_t * src, unsigned destChars);

// Absolute form relative to the base folder. The process's current folder
// is switched to the base for the call and restored afterwards, so callers
// on other threads must not rely on the current folder meanwhile. False with
// an empty result when the base folder cannot be entered.
bool PathMakeAbsolute (wchar_t * dest, const wchar_t * path, unsigned destChars, const wchar_t * base);

// True for an empty path and for one that names neither a root nor a drive.
bool PathIsRelative (const wchar_t * path);

// Whether a name read from outside data may be joined to a folder: it must be
// relative (PathIsRelative, and not empty) with no ".." component; with
// archiveOnly (the naming file is itself an archive file) it must name an
// archive file. Logs nothing: the caller names the file that was refused.
bool PathIsSafeJoinName (const wchar_t * name, bool archiveOnly);

// The path from the folder `from` (or the folder of the file `from`) to `to`:
// "..\c\f.txt", ".\c\f.txt"; empty when they share no leading component
// (different drives).
void OsPathMakeRelative (wchar_t * dest, const wchar_t * from, bool fromIsFolder, const wchar_t * to, unsigned destChars);

//============================================================================
// Splitting and joining
//============================================================================
// Each output is optional and holds PATH_PART_CHARS characters: the drive
// ("C:" or "\\server\share"), the folder up to and including the last
// separator, the name up to the last '.', the extension from that '.' on.
void OsPathSplit (const wchar_t * path, wchar_t * drive, wchar_t * dir, wchar_t * name, wchar_t * ext);

// Joins the parts (each optional, none of them dest) into dest, writing '\'
// for '/': the drive (without a final separator), the folder with a final
// separator, the name, and the extension with its '.'; cut to fit.
void OsPathMake (wchar_t * dest, unsigned destChars, const wchar_t * drive, const wchar_t * dir,
                 const wchar_t * name, const wchar_t * ext);

// The part after the last '/', '\' or ':' (beyond the drive of a server path).
const wchar_t * OsPathGetFileName (const wchar_t * path);
wchar_t *       OsPathGetFileName (wchar_t * path);
// The last '.' of that part, or the end of the path.
const wchar_t * OsPathGetExtension (const wchar_t * path);
wchar_t *       OsPathGetExtension (wchar_t * path);

// Characters of the drive part ("C:" 2, "\\server\share" 14, none 0).
// Both '\\' and '/' separate the parts of a path.
inline bool OsPathIsSeparator (wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

unsigned OsPathDriveLength (const wchar_t * path);
// Characters of the drive and folder parts: up to and including the last
// separator after the drive, or the drive alone.
unsigned OsPathFolderLength (const wchar_t * path);

//============================================================================
// Folders and files
//============================================================================
enum {
    PATH_CREATE_PARENTS   = 1,  // create the missing parent folders as well
    PATH_CREATE_NEW       = 2,  // a folder that exists already is a failure
    PATH_CREATE_SYSERROR  = 4,  // return the system's error numbers
    PATH_CREATE_FILE_PATH = 8,  // the path names a file: create its folder
};

// Results of PathCreateDirectory without PATH_CREATE_SYSERROR.
enum {
    PATH_CREATED              = 0,
    PATH_CREATE_FAILED        = 1,
    PATH_CREATE_DENIED        = 2,
    PATH_CREATE_IS_FILE       = 3,  // a file of that name is in the way
    PATH_CREATE_FOLDER_EXISTS = 4,  // only with PATH_CREATE_NEW
};

unsigned PathCreateDirectory (const wchar_t * path, unsigned flags);

enum {
    PATH_REMOVE_PARENTS   = 1,  // also remove the parent folders that become empty
    PATH_REMOVE_FILE_PATH = 8,  // the path names a file: start at its folder
};

// True when the named folder was removed. Never removes a drive or share root.
bool PathRemoveDirectory (const wchar_t * path, unsigned flags);

bool OsFileDelete (const wchar_t * path);
// True for an existing file that is not a folder.
bool OsFileExists (const wchar_t * path);

//============================================================================
// File searches
//============================================================================
enum {
    PATH_FIND_FILES   = 1,
    PATH_FIND_FOLDERS = 2,  // other than "." and ".."
    PATH_FIND_HIDDEN  = 4,
    PATH_FIND_SYSTEM  = 8,
    PATH_FIND_RECURSE = 16, // a pattern containing "**" recurses as well
};

// Kind flags of a found entry.
enum {
    PATH_KIND_FILE   = 1,
    PATH_KIND_FOLDER = 2,
    PATH_KIND_HIDDEN = 4,
    PATH_KIND_SYSTEM = 8,
};

struct PathFoundFile {
    u32     kind;
    u64     size;
    u64     lastWriteTime;  // Windows file time
    wchar_t path[MAX_PATH]; // the pattern's folder joined with the entry's name
};

// Appends the entries that match the pattern and the flags. Recursion
// searches every admitted subfolder of the pattern's folder with the
// pattern's last component. Entries whose full path would not fit in
// MAX_PATH are left out.
void PathFindFiles (TArray<PathFoundFile> * files, const wchar_t * pattern, unsigned flags);

//============================================================================
// The program's own files and folders
//============================================================================
// Full path of the running program's file; empty (and logged) on failure.
void OsPathGetModuleFile (wchar_t * dest, unsigned destChars);
// Full path of the module of the program's own instance handle.
void OsPathGetInstanceFile (wchar_t * dest, unsigned destChars);

// The user's documents folder, created when missing; destChars is at least
// MAX_PATH. Returns its length, or 0 with an empty string (logged).
unsigned GetPersonalDir (wchar_t * dest, unsigned destChars);

// The system's folder for temporary files, or "C:\temp\" when it cannot be
// had in full.
void OsGetTempPath (wchar_t * dest, unsigned destChars);

// The program's folder becomes the current folder: the first step of
// start-up, so that relative data paths work however the program was started.
bool OsSetCurrentDirToProgram ();

// The wide command line captured before main.
const wchar_t * OsGetCommandLine ();
