// DnArchive: the data archive and its read-only snapshot as the process's default archives.
#include "Game/Download/Download.h"
#include "Game/Download/DnDlg.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsInstance.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"

#define DN_OPEN_ATTEMPTS    10
#define DN_OPEN_RETRY_MS    500

// Embedded texts of the start-up road.
#define DN_TEXT_CANNOT_OPEN     10
#define DN_TEXT_ALREADY_RUNNING 11

static HArchive s_archive;
static HArchive s_snapshot;
static unsigned s_archiveRefCount;

void DnGetArchivePath (wchar_t * path, unsigned chars) {
    PathGetProgramFile(path, L".dat", chars);
}

static void CannotOpen (const wchar_t * path) {
    char text[520];
    StrPrintfA(text, arrsize(text), ConstTxtEmbGet(DN_TEXT_CANNOT_OPEN), path);
    DnErrorShow(text);
}

static bool OpenBoth () {
    wchar_t path[MAX_PATH];

    // The snapshot is optional; a machine without one is the usual case.
    PathGetProgramFile(path, L".snapshot", arrsize(path));
    if (OsFileExists(path)) {
        unsigned error = 0;
        s_snapshot     = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &error, nullptr);
        if (!s_snapshot)
            LogPrint(LOG_ERROR, "Download: snapshot archive %S not opened (error %u)", path, error);
    }

    DnGetArchivePath(path, arrsize(path));
    for (unsigned attempt = 1;; ++attempt) {
        unsigned error = 0;
        s_archive      = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        if (s_archive)
            break;
        // The box blames access rights; the log names the reason and the way out.
        if (error == FILE_ERROR_NOT_ARCHIVE)
            LogPrint(LOG_ERROR, "Download: %S is not an archive (error %u): move or rename it", path, error);
        else
            LogPrint(LOG_ERROR, "Download: archive %S not opened (attempt %u, error %u)", path, attempt, error);
        // A file that is not an archive stays as it is and will not become
        // one by waiting; neither will one the user may not write.
        if (error == FILE_ERROR_NOT_ARCHIVE || (attempt == 1 && !InIsAdministrator())) {
            if (error == FILE_ERROR_NOT_ARCHIVE)
                CannotOpen(path);
            return false;
        }
        if (attempt == DN_OPEN_ATTEMPTS) {
            CannotOpen(path);
            return false;
        }
        ExeSleep(DN_OPEN_RETRY_MS);
    }

    OsFileSetOpenAccess(path);
    FileArchiveSetDefault(s_archive);
    if (s_snapshot)
        FileArchivePushDefault(s_snapshot);
    return true;
}

bool DnOpenArchives (bool open) {
    ++s_archiveRefCount;
    if (!open || s_archive)
        return true;
    return OpenBoth();
}

void DnCloseArchives () {
    if (!s_archiveRefCount)
        return;
    if (--s_archiveRefCount)
        return;
    if (s_archive) {
        // Pending changes are committed before the archive goes.
        FileArchiveSetFlushMode(s_archive, 1);
        HandleClose(s_archive);
        s_archive = nullptr;
    }
    if (s_snapshot) {
        HandleClose(s_snapshot);
        s_snapshot = nullptr;
    }
}

void DnSetAutoCommit (unsigned autoCommit) {
    ASSERT(s_archive);
    ASSERT(s_archiveRefCount);
    FileArchiveSetFlushMode(s_archive, autoCommit);
}

bool DnOpenArchive () {
    ASSERT(PropIsDefault());

    if (!OsPatchFinish()) {
        ++s_archiveRefCount;
        return false;
    }

    unsigned error = 0;
    if (OsInstanceAcquire(PRODUCT_TITLE, &error)) {
        LogPrint(LOG_ERROR, "Download: another copy is running%s", error ? " (the check failed)" : "");
        DnErrorShow(ConstTxtEmbGet(DN_TEXT_ALREADY_RUNNING));
        ++s_archiveRefCount;
        return false;
    }
    return DnOpenArchives(true);
}
