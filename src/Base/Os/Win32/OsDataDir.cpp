// OsDataDir: the program's data folder, set once at start-up and the program's folder before that.
#include "Base/Os/Win32/OsDataDir.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

#include <atomic>
#include <windows.h>

enum {
    DATA_DIR_UNSET,
    DATA_DIR_SETTING,
    DATA_DIR_SET,
};

// No lock: the crash reporter asks for the folder, and a lock held by a
// thread that just crashed must not stop it.
static std::atomic<int> s_state;
static wchar_t          s_folder[MAX_PATH];

// True when this caller won the right to write the folder.
static bool BeginSet () {
    int expected = DATA_DIR_UNSET;
    return s_state.compare_exchange_strong(expected, DATA_DIR_SETTING);
}

static void EndSet () {
    s_state.store(DATA_DIR_SET);
}

void OsSetDataDirectory (const wchar_t * path) {
    ASSERT(path);
    if (!BeginSet())
        return;
    StrCopy(s_folder, path, arrsize(s_folder) - 1);
    unsigned length = StrLen(s_folder);
    if (length && !OsPathIsSeparator(s_folder[length - 1])) {
        s_folder[length]     = L'\\';
        s_folder[length + 1] = 0;
    }
    EndSet();
    PathCreateDirectory(s_folder, PATH_CREATE_PARENTS);
}

void OsGetDataDirectory (unsigned chars, wchar_t * out) {
    ASSERT(out);
    if (BeginSet()) {
        PathGetProgramDirectory(s_folder, arrsize(s_folder));
        EndSet();
    }
    // Another thread is writing the folder: it takes no longer than a copy.
    while (s_state.load() != DATA_DIR_SET)
        Sleep(0);
    StrCopy(out, s_folder, chars);
}
