// AccountStoreSeam: the template store's folders for the account client's fuzz target: the messages never reach
// them, and no folder here holds a template.
#include "Base/Os/Win32/OsPath.h"

const wchar_t * OsPathGetExtension (const wchar_t * path) {
    const wchar_t * name = path;
    for (const wchar_t * at = path; *at; ++at) {
        if (*at == L'\\' || *at == L'/' || *at == L':')
            name = at + 1;
    }
    const wchar_t * dot = nullptr;
    for (; *name; ++name) {
        if (*name == L'.')
            dot = name;
    }
    return dot ? dot : name;
}

wchar_t * OsPathGetExtension (wchar_t * path) {
    return const_cast<wchar_t *>(OsPathGetExtension(const_cast<const wchar_t *>(path)));
}

void PathFindFiles (TArray<PathFoundFile> *, const wchar_t *, unsigned) {
}

unsigned PathCreateDirectory (const wchar_t *, unsigned) {
    return PATH_CREATE_FAILED;
}

bool OsFileExists (const wchar_t *) {
    return false;
}
