// OsPathName: the rules a path's name obeys, apart from the file system (no system call, so native builds share them).
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"

bool PathIsRelative (const wchar_t * path) {
    ASSERT(path);
    if (!path[0])
        return true;
    if (OsPathIsSeparator(path[0]))
        return false;
    return path[1] != L':';
}

bool PathIsSafeJoinName (const wchar_t * name, bool archiveOnly) {
    ASSERT(name);
    if (!name[0] || !PathIsRelative(name))
        return false;
    if (archiveOnly)
        return ExtractArchiveFileId(name) != 0;
    // Any component of exactly "..", wherever it stands.
    const wchar_t * component = name;
    for (const wchar_t * at = name;; ++at) {
        if (*at && !OsPathIsSeparator(*at))
            continue;
        if (at - component == 2 && component[0] == L'.' && component[1] == L'.')
            return false;
        if (!*at)
            return true;
        component = at + 1;
    }
}
