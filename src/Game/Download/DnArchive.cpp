// DnArchive: the data archive and its read-only snapshot as the process's default archives, and their install from a disc set.
#include "Game/Download/Download.h"
#include "Game/Download/DnDlg.h"
#include "Game/Download/DnInt.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsInstance.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"
#include "Game/Const/Const.h"

#define DN_OPEN_ATTEMPTS    10
#define DN_OPEN_RETRY_MS    500

// Embedded texts of the start-up road.
#define DN_TEXT_CANNOT_OPEN     10
#define DN_TEXT_ALREADY_RUNNING 11
// The embedded texts have none for a full disk (their 69 is the diagnostic
// window's button): the box says it in English.
static const char s_textDiskFull[] = "Disk Full\n\nThere is not enough free space on the disk to continue.";

// The disc set's description, beside the registered "CD" folder.
#define DN_DISC_DESCRIPTION L"..\\CDROM.ini"
// The install bar is redrawn at most this often.
#define DN_DISC_PROGRESS_MS 500

static HArchive s_archive;
static HArchive s_snapshot;
static unsigned s_archiveRefCount;
static DnDlg *  s_repairDlg;

void DnGetArchivePath (wchar_t * path, unsigned chars) {
    PathGetProgramFile(path, L".dat", chars);
}

static void CannotOpen (const wchar_t * path) {
    char text[520];
    StrPrintfA(text, arrsize(text), ConstTxtEmbGet(DN_TEXT_CANNOT_OPEN), path);
    DnGetStartupExtern().errorShow(text);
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
        s_archive      = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, DnRepairProgress);
        if (s_archive)
            break;
        // No room for a new archive's first records: waiting frees none, and
        // the box says so rather than blaming access rights.
        if (error == FILE_ERROR_DISK_FULL) {
            LogPrint(LOG_ERROR, "Download: archive %S not created: the disk is full", path);
            DnGetStartupExtern().errorShow(s_textDiskFull);
            return false;
        }
        // The box blames access rights; the log names the reason and the way out.
        if (error == FILE_ERROR_NOT_ARCHIVE)
            LogPrint(LOG_ERROR, "Download: %S is not an archive (error %u): move or rename it", path, error);
        else
            LogPrint(LOG_ERROR, "Download: archive %S not opened (attempt %u, error %u)", path, attempt, error);
        // A file that is not an archive stays as it is and will not become
        // one by waiting; neither will one the user may not write.
        if (error == FILE_ERROR_NOT_ARCHIVE || (attempt == 1 && !DnGetStartupExtern().isAdministrator())) {
            if (error == FILE_ERROR_NOT_ARCHIVE)
                CannotOpen(path);
            return false;
        }
        if (attempt == DN_OPEN_ATTEMPTS) {
            CannotOpen(path);
            return false;
        }
        DnGetStartupExtern().sleep(DN_OPEN_RETRY_MS);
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

bool DnCommitArchive () {
    // No archive open, nothing stored to lose.
    if (!s_archive)
        return true;
    if (ExeFileArchiveCommitWait(FileArchiveGetStore(s_archive)))
        return true;
    LogPrint(LOG_ERROR, "Download: the archive's changes could not be committed");
    return false;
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
        DnGetStartupExtern().errorShow(ConstTxtEmbGet(DN_TEXT_ALREADY_RUNNING));
        ++s_archiveRefCount;
        return false;
    }
    return DnOpenArchives(true);
}

HArchive DnGetArchive () {
    return s_archive;
}

HArchive DnGetSnapshot () {
    return s_snapshot;
}

//============================================================================
// Repair
//============================================================================
void DnRepairProgress (u64 done, u64 total) {
    const DnStartupExtern & ui = DnGetStartupExtern();
    if (done != total) {
        if (!s_repairDlg)
            s_repairDlg = ui.createRepair();
        if (!s_repairDlg)
            return;
        u64 bar = total ? done * DOWNLOAD_BAR_FULL / total : 0;
        ui.setBar(s_repairDlg, bar > DOWNLOAD_BAR_FULL ? DOWNLOAD_BAR_FULL : (unsigned)bar);
        ui.redraw(s_repairDlg);
        ui.pump(s_repairDlg, false);
        return;
    }
    if (!s_repairDlg)
        return;
    ui.setBar(s_repairDlg, DOWNLOAD_BAR_FULL);
    ui.redraw(s_repairDlg);
    ui.pump(s_repairDlg, false);
    ui.destroy(s_repairDlg);
    s_repairDlg = nullptr;
}

//============================================================================
// Install from a disc set
//============================================================================
namespace {

struct DiscInstall {
    DnDlg *  dlg;
    u32      lastUpdateMs;
    u64      setBytes;       // of the whole set, from the first disc
    u64      discBytes;      // of the disc being copied
    u64      bytesBefore;    // installed from the discs before it
    unsigned discs;
    int      chapter;
};

} // namespace

// Reads disc n's description into the install record; false (logged) when
// it cannot be read or is not disc n of this set. A description is outside
// data: sizes and counts that make no sense are a wrong disc too.
static bool DiscLoadDescription (const wchar_t * cdFolder, unsigned n, DiscInstall * install) {
    wchar_t path[MAX_PATH];
    PathAddFilename(path, cdFolder, DN_DISC_DESCRIPTION, arrsize(path));
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        HandleClose(profile);
        LogPrint(LOG_DEBUG, "Download: no disc description at %S", path);
        return false;
    }
    unsigned discBytes = ProfileGetUnsigned(profile, L"CDROM", L"Bytes", 1, 0);
    unsigned setBytes  = ProfileGetUnsigned(profile, L"CDROM", L"Bytes", 1, 1);
    unsigned number    = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 0);
    unsigned discs     = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 1);
    int      chapter   = ProfileGetInt(profile, L"CDROM", L"Chapter", 0, 0);
    HandleClose(profile);

    if (n == 1) {
        if (!setBytes || !discs) {
            LogPrint(LOG_ERROR, "Download: disc description %S names a set of %u bytes on %u discs", path, setBytes,
                     discs);
            return false;
        }
        install->setBytes = setBytes;
        install->discs    = discs;
        install->chapter  = chapter;
    }
    if (number != n || chapter != install->chapter) {
        LogPrint(LOG_DEBUG, "Download: disc %u of chapter %d inserted, disc %u of chapter %d wanted", number, chapter,
                 n, install->chapter);
        return false;
    }
    if (install->bytesBefore >= install->setBytes) {
        LogPrint(LOG_ERROR, "Download: disc %u starts at byte %llu of a set of %llu bytes", n,
                 (unsigned long long)install->bytesBefore, (unsigned long long)install->setBytes);
        return false;
    }
    install->discBytes = discBytes;
    return true;
}

static void DiscArchivePath (const wchar_t * cdFolder, unsigned n, wchar_t * path, unsigned chars) {
    wchar_t name[64];
    if (n == 1)
        StrPrintf(name, arrsize(name), L"%s.dat", ProductGetTag());
    else
        StrPrintf(name, arrsize(name), L"%s%u.dat", ProductGetTag(), n);
    PathAddFilename(path, cdFolder, name, chars);
}

static bool DiscCopyProgress (void * param, u64 done, u64 total) {
    DiscInstall *           install = (DiscInstall *)param;
    const DnStartupExtern & ui      = DnGetStartupExtern();
    u32                     now     = DnGetExtern().timeMs();
    // The end of a disc is always shown: it is the figure the user waits for.
    if (done != total && (int)(now - install->lastUpdateMs) < DN_DISC_PROGRESS_MS)
        return true;
    install->lastUpdateMs = now;
    double part    = total ? (double)done / (double)total : 1.0;
    double set     = (double)install->setBytes;
    double percent = (part * ((double)install->discBytes / set) + (double)install->bytesBefore / set) * 100.0;
    if (percent > 100.0)
        percent = 100.0;
    if (!install->dlg)
        return true;
    ui.setPercent(install->dlg, (unsigned)(percent + 0.5));
    ui.redraw(install->dlg);
    return ui.pump(install->dlg, false);
}

static bool DiscAsk (DiscInstall * install, unsigned n) {
    if (!install->dlg)
        return false;
    return DnGetStartupExtern().askForDisc(install->dlg, n);
}

bool DnInstallFromDiscs () {
    wchar_t cdFolder[MAX_PATH];
    InGetCdValue(arrsize(cdFolder), cdFolder);
    if (!cdFolder[0])
        return true;
    ASSERT(s_archive);
    LogPrint(LOG_DEBUG, "Download: installing from the disc set at %S", cdFolder);

    const DnStartupExtern & ui      = DnGetStartupExtern();
    DiscInstall             install = {};
    install.dlg                     = ui.createDisc();
    install.lastUpdateMs            = DnGetExtern().timeMs() - DN_DISC_PROGRESS_MS;

    bool canceled = false;
    for (unsigned n = 1; !canceled; ++n) {
        while (!DiscLoadDescription(cdFolder, n, &install)) {
            if (!DiscAsk(&install, n)) {
                canceled = true;
                break;
            }
        }
        if (canceled)
            break;

        wchar_t  path[MAX_PATH];
        HArchive disc = nullptr;
        DiscArchivePath(cdFolder, n, path, arrsize(path));
        for (;;) {
            unsigned error = 0;
            disc           = FileArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &error, nullptr);
            if (disc)
                break;
            LogPrint(LOG_ERROR, "Download: disc archive %S not opened (error %u)", path, error);
            if (!DiscAsk(&install, n)) {
                canceled = true;
                break;
            }
        }
        if (canceled)
            break;

        TArray<ArcCopyRecord> records;
        ExeFileArchiveListFiles(FileArchiveGetStore(disc), &records);
        ExeFileArchiveCopyFiles(FileArchiveGetStore(disc), FileArchiveGetStore(s_archive), &records,
                                DiscCopyProgress, &install, &canceled);
        HandleClose(disc);
        if (canceled || n >= install.discs)
            break;
        install.bytesBefore += install.discBytes;
    }

    if (!canceled)
        InSetChapter(install.chapter);
    if (install.dlg)
        ui.destroy(install.dlg);
    LogPrint(canceled ? LOG_ERROR : LOG_DEBUG, "Download: disc install %s", canceled ? "canceled" : "done");
    return !canceled;
}
