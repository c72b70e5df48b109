// OsPathDir: creating and removing folders, deleting and testing files, searching folders.
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsAnsi.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <string.h>

// The absolute form of a folder path (or of a file's folder) without
// trailing separators, except the one of a root. Returns its length, or 0
// (with the system's error as the last error) when it cannot be made.
static unsigned AbsoluteFolder (wchar_t (&dest)[MAX_PATH], const wchar_t * path, bool filePath) {
    if (!PathFromString(dest, path, arrsize(dest))) {
        if (!GetLastError())
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    unsigned length = filePath ? OsPathFolderLength(dest) : StrLen(dest);
    unsigned drive  = OsPathDriveLength(dest);
    while (length > drive + 1 && OsPathIsSeparator(dest[length - 1]))
        --length;
    dest[length] = 0;
    return length;
}

//============================================================================
// Folders
//============================================================================
unsigned PathCreateDirectory (const wchar_t * path, unsigned flags) {
    ASSERT(path);
    wchar_t  full[MAX_PATH];
    unsigned length = AbsoluteFolder(full, path, (flags & PATH_CREATE_FILE_PATH) != 0);
    if (!length)
        return (flags & PATH_CREATE_SYSERROR) ? (unsigned)GetLastError() : (unsigned)PATH_CREATE_FAILED;

    if (flags & PATH_CREATE_PARENTS) {
        // Skip the drive or the server: it is never ours to create. Only the
        // last creation counts, so the parents' results are not kept.
        unsigned pos = 0;
        while (OsPathIsSeparator(full[pos]))
            ++pos;
        while (full[pos] && !OsPathIsSeparator(full[pos]))
            ++pos;
        for (++pos; pos < length; ++pos) {
            if (!OsPathIsSeparator(full[pos]))
                continue;
            wchar_t sep = full[pos];
            full[pos]   = 0;
            OsCreateDirectory(full, nullptr);
            full[pos] = sep;
        }
    }
    if (OsCreateDirectory(full, nullptr))
        return PATH_CREATED;

    DWORD error = GetLastError();
    if (flags & PATH_CREATE_SYSERROR) {
        if (error == ERROR_ALREADY_EXISTS && !(flags & PATH_CREATE_NEW)) {
            DWORD attributes = OsGetFileAttributes(full);
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return PATH_CREATED;
        }
        return error;
    }
    if (error == ERROR_ACCESS_DENIED)
        return PATH_CREATE_DENIED;
    if (error != ERROR_ALREADY_EXISTS)
        return PATH_CREATE_FAILED;
    DWORD attributes = OsGetFileAttributes(full);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PATH_CREATE_FAILED;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return (flags & PATH_CREATE_NEW) ? PATH_CREATE_FOLDER_EXISTS : PATH_CREATED;
    return PATH_CREATE_IS_FILE;
}

bool PathRemoveDirectory (const wchar_t * path, unsigned flags) {
    ASSERT(path);
    wchar_t  full[MAX_PATH];
    unsigned length = AbsoluteFolder(full, path, (flags & PATH_REMOVE_FILE_PATH) != 0);
    if (!length)
        return false;
    unsigned drive   = OsPathDriveLength(full);
    bool     removed = false;
    for (;;) {
        // A reparse point leads into some other folder, which is not ours.
        DWORD attributes = OsGetFileAttributes(full);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !OsRemoveDirectory(full))
            break;
        removed = true;
        if (!(flags & PATH_REMOVE_PARENTS))
            break;
        unsigned cut = length;
        while (cut > drive && !OsPathIsSeparator(full[cut - 1]))
            --cut;
        while (cut > drive && OsPathIsSeparator(full[cut - 1]))
            --cut;
        // Stop at the drive or the share: its root is no folder to remove.
        if (cut <= drive || cut >= length)
            break;
        length       = cut;
        full[length] = 0;
    }
    return removed;
}

//============================================================================
// Files
//============================================================================
bool OsFileDelete (const wchar_t * path) {
    ASSERT(path);
    return OsDeleteFile(path) != FALSE;
}

bool OsFileExists (const wchar_t * path) {
    ASSERT(path);
    DWORD attributes = OsGetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

//============================================================================
// File searches
//============================================================================
static bool IsDots (const wchar_t * name) {
    return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]));
}

// Joins a folder part (ending with its separator, or empty) and a name into
// dest; false when it does not fit.
static bool JoinFits (wchar_t (&dest)[MAX_PATH], const wchar_t * folder, unsigned folderChars, const wchar_t * name) {
    unsigned nameChars = StrLen(name);
    if (folderChars + nameChars >= MAX_PATH)
        return false;
    memcpy(dest, folder, folderChars * sizeof(wchar_t));
    memcpy(dest + folderChars, name, (nameChars + 1) * sizeof(wchar_t));
    return true;
}

// Opens a search; a failure other than "nothing there" is logged, and the
// error is left as the thread's last error for the caller.
static HANDLE FindOpen (const wchar_t * pattern, WIN32_FIND_DATAW * data) {
    HANDLE find = OsFindFirstFile(pattern, data);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            LogPrintW(LOG_ERROR, L"PathFindFiles(%s) failed %#x", pattern, error);
            SetLastError(error);
        }
    }
    return find;
}

static bool Admitted (const WIN32_FIND_DATAW & data, unsigned flags, u32 * kind) {
    DWORD attributes = data.dwFileAttributes;
    bool  folder     = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && IsDots(data.cFileName))
        return false;
    *kind = folder ? PATH_KIND_FOLDER : PATH_KIND_FILE;
    if (!(flags & *kind))
        return false;
    if (attributes & FILE_ATTRIBUTE_HIDDEN) {
        if (!(flags & PATH_FIND_HIDDEN))
            return false;
        *kind |= PATH_KIND_HIDDEN;
    }
    if (attributes & FILE_ATTRIBUTE_SYSTEM) {
        if (!(flags & PATH_FIND_SYSTEM))
            return false;
        *kind |= PATH_KIND_SYSTEM;
    }
    return true;
}

static void FindIn (TArray<PathFoundFile> * files, const wchar_t * pattern, unsigned flags) {
    unsigned         folderChars = OsPathFolderLength(pattern);
    WIN32_FIND_DATAW data;
    HANDLE           find = FindOpen(pattern, &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            u32           kind;
            PathFoundFile found;
            if (!Admitted(data, flags, &kind) || !JoinFits(found.path, pattern, folderChars, data.cFileName))
                continue;
            found.kind          = kind;
            found.size          = ((u64)data.nFileSizeHigh << 32) | data.nFileSizeLow;
            found.lastWriteTime = ((u64)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
            files->Add(found);
        } while (OsFindNextFile(find, &data));
        FindClose(find);
    }
    if (!(flags & PATH_FIND_RECURSE))
        return;

    // Every subfolder the flags admit, searched with the pattern's last
    // component. Paths are bounded, so even a loop of links ends.
    wchar_t all[MAX_PATH];
    if (!JoinFits(all, pattern, folderChars, L"*"))
        return;
    find = FindOpen(all, &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    const wchar_t * last = pattern + folderChars;
    do {
        u32 kind;
        if (!Admitted(data, (flags & ~PATH_FIND_FILES) | PATH_FIND_FOLDERS, &kind))
            continue;
        wchar_t sub[MAX_PATH];
        if (!JoinFits(sub, pattern, folderChars, data.cFileName))
            continue;
        unsigned subChars = StrLen(sub);
        if (subChars + 1 + StrLen(last) >= MAX_PATH)
            continue;
        sub[subChars] = L'\\';
        StrCopy(sub + subChars + 1, last, MAX_PATH - subChars - 1);
        FindIn(files, sub, flags);
    } while (OsFindNextFile(find, &data));
    FindClose(find);
}

void PathFindFiles (TArray<PathFoundFile> * files, const wchar_t * pattern, unsigned flags) {
    ASSERT(files);
    ASSERT(pattern);
    // Searches find many entries: grow by at least a good chunk at a time.
    if (files->Chunk() < 64)
        files->SetChunk(64);
    if (StrStr(pattern, L"**"))
        flags |= PATH_FIND_RECURSE;
    FindIn(files, pattern, flags);
}
