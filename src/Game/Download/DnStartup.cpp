// DnStartup: the start-up check of the normal path: the file client driven under the download window until the game may start.
#include "Game/Download/DnDlg.h"
#include "Game/Download/DnInt.h"
#include "Game/Download/DownloadForTest.h"
#include "Game/Download/Download.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"

// Splash states.
enum {
    SPLASH_BUILD      = 0,
    SPLASH_PROGRAM    = 1,
    SPLASH_FETCHED    = 2,   // waiting for the window to allow the install
    SPLASH_SET_UP     = 3,
    SPLASH_MANIFEST   = 4,
    SPLASH_DONE       = 5,
    SPLASH_FAILED     = 6,
};

// File-client request flags of the start-up files: high priority.
#define DN_STARTUP_REQUEST_FLAGS 2u
#define DN_SPLASH_PASS_MS        10u
// The update window's full size in logical units; below it (in pixels at the
// primary monitor's scale) the small window is used.
#define DN_UPDATE_WIDTH  1280
#define DN_UPDATE_HEIGHT 800

static DnDlg *  s_dlg;
static bool     s_fcStarted;
static bool     s_checkFailed;
static wchar_t  s_installFolder[MAX_PATH];

//============================================================================
// What the road reaches outside the module
//============================================================================
static void RealSleep (unsigned ms) {
    ExeSleep(ms);
}

static const DnStartupExtern s_realStartup = {
    FcInitialize,
    FcShutdown,
    FcGetBuild,
    FcRequestProgram,
    FcGetReceivedProgram,
    InIsAdministrator,
    RealSleep,
    OsGetScreenSize,
    OsPatchInstall,
    InInstallToFolder,
    DnDlgCreateInstall,
    DnDlgCreateUpdate,
    DnDlgUpdate,
    DnDlgAllowsInstall,
    DnDlgShowInstallError,
    DnDlgCreateRepair,
    DnDlgCreateDisc,
    DnDlgSetBar,
    DnDlgSetPercent,
    DnDlgAskForDisc,
    DnDlgRedraw,
    DnDlgPump,
    DnDlgDestroy,
    DnErrorShow,
};
static DnStartupExtern s_startup = s_realStartup;

const DnStartupExtern & DnGetStartupExtern () {
    return s_startup;
}

void DnSetTestStartupExtern (const DnStartupExtern * calls) {
    s_startup = s_realStartup;
    if (!calls)
        return;
    // Entry by entry: a test replaces only what it watches.
    const void * const * from = (const void * const *)calls;
    void **              to   = (void **)&s_startup;
    for (unsigned i = 0; i < sizeof(DnStartupExtern) / sizeof(void *); ++i) {
        if (from[i])
            to[i] = const_cast<void *>(from[i]);
    }
}

//============================================================================
// Shared with the headless path
//============================================================================
void DnStartFileClient (bool fqdn) {
    ASSERT(!PropIsDefault());
    ASSERT_TEXT(PropIsInteractive(), "PropIsInteractive()");
    s_startup.fcInitialize(DnGetArchive(), DnGetSnapshot(), fqdn);
    s_fcStarted = true;
    // Flushes any batch, sets batching mode 0 and the file client's mode word 1.
    DownloadSetMode(0);
}

bool DnInstallProgram (unsigned build, const wchar_t * target, bool toFolder, bool relaunch) {
    unsigned error = 0;
    HFile    file  = FileOpenId(build, FILE_OPEN_READ, &error);
    if (!file) {
        LogPrint(LOG_ERROR, "Download: executable %#x missing after its download (error %u)", build, error);
        return false;
    }
    unsigned     bytes = 0;
    const void * image = FileRead(file, &bytes);

    // What the archive gives back must be what arrived and passed the
    // server's checksum, and an executable for this machine. The protocol
    // carries no signature, so this is all that can be checked.
    unsigned expectedBytes = 0;
    u32      expectedCrc   = 0;
    bool     ok            = s_startup.fcGetReceivedProgram(build, &expectedBytes, &expectedCrc);
    if (!ok)
        LogPrint(LOG_ERROR, "Download: executable %#x did not arrive in this run; refused", build);
    else if (!(ok = OsPatchCheckImage(image, bytes, expectedBytes, expectedCrc)))
        LogPrint(LOG_ERROR, "Download: executable %#x (%u bytes) fails its check; refused", build, bytes);

    if (ok) {
        ok = toFolder ? s_startup.installToFolder(image, bytes, target, relaunch)
                      : s_startup.patchInstall(image, bytes, target, relaunch);
        if (!ok)
            LogPrint(LOG_ERROR, "Download: executable %#x not installed at %S", build, target);
    }
    FileReadRelease(file, image);
    HandleClose(file);
    // A refused copy goes, so that the next start fetches it again.
    if (!ok && !toFolder)
        FileArchiveRemove(nullptr, build);
    return ok;
}

//============================================================================
// The splash path
//============================================================================
static void DestroyWindow () {
    if (!s_dlg)
        return;
    s_startup.destroy(s_dlg);
    s_dlg = nullptr;
}

static bool IsSmallScreen () {
    int width = 0, height = 0;
    s_startup.getScreenSize(&width, &height);
    float scale = OsGetDpiScale();
    // Products rounded up: a screen exactly the scaled size is large enough.
    int needWidth  = (int)(DN_UPDATE_WIDTH * scale + 0.999f);
    int needHeight = (int)(DN_UPDATE_HEIGHT * scale + 0.999f);
    return width < needWidth || height < needHeight;
}

// Replacing the executable needs a writable program folder. False only
// when it is not and the user cannot get the rights for it.
static bool ProbeProgramFolder () {
    wchar_t module[MAX_PATH];
    wchar_t probe[MAX_PATH];
    OsPathGetModuleFile(module, arrsize(module));
    static const wchar_t * const extensions[] = { L".tmp", L".000" };
    unsigned error = 0;
    for (const wchar_t * extension : extensions) {
        PathSetExtension(probe, module, extension, arrsize(probe));
        HFile file = FileOpen(probe, FILE_OPEN_WRITE, &error);
        if (file) {
            HandleClose(file);
            OsFileSetOpenAccess(probe);
            return true;
        }
    }
    LogPrint(LOG_ERROR, "Download: program folder not writable (%S, error %u)", probe, error);
    return !(error == FILE_ERROR_ACCESS && !s_startup.isAdministrator());
}

static bool InstallProgram (unsigned build, bool installMode, unsigned relaunch) {
    wchar_t target[MAX_PATH];
    PathAddFilename(target, s_installFolder, ProductGetTag(), arrsize(target));
    PathSetExtension(target, target, L".exe", arrsize(target));
    return DnInstallProgram(build, target, installMode, relaunch != 0);
}

unsigned DnRequestStartupFiles (bool image) {
    unsigned    count = 0;
    const u32 * ids   = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
    unsigned    flags = DN_STARTUP_REQUEST_FLAGS | (image ? (unsigned)FC_REQUEST_WHOLE_TABLE : 0u);
    unsigned    sequence = DnGetExtern().request(ids, count, flags);
    DnTrackRequestMade();
    return sequence;
}

void DnTrackRequestMade () {
    // The bar fills by what this request moves: its baseline is taken now,
    // after the request, with nothing of it done yet.
    DnTrackBegin(false, false);
}

bool DownloadCheckFailed () {
    return s_checkFailed;
}

bool DownloadCheck (bool installMode, bool image, bool update, unsigned relaunch, bool fqdn) {
    ASSERT_TEXT(!PropIsDefault(), "!PropIsDefault()");
    ASSERT_TEXT(PropIsInteractive(), "PropIsInteractive()");
    const DnExtern & ext = DnGetExtern();
    s_checkFailed        = false;
    DnStartFileClient(fqdn);
    // Until something is requested there is nothing to fill the bar with:
    // with no file counted, every file counts as done.
    DnTrackBegin(true, false);

    // A snapshot beside the program means a set-up copy, never a new install.
    if (DnGetSnapshot())
        installMode = false;
    if (installMode && !s_startup.isAdministrator()) {
        LogPrint(LOG_ERROR, "Download: installing needs administrator rights");
        return false;
    }
    InGetDefaultInstallFolder(arrsize(s_installFolder), s_installFolder);
    LogPrint(LOG_DEBUG, "Download: start-up check (install %u, image %u, update %u)", installMode ? 1u : 0u,
             image ? 1u : 0u, update ? 1u : 0u);

    const unsigned own      = ConstGetBuildNumber();
    unsigned       state    = SPLASH_BUILD;
    unsigned       build    = 0;
    unsigned       sequence = 0;
    bool           asked    = false;
    bool           triedDlg = false;
    for (;;) {
        unsigned   next  = state;
        unsigned   shown = (unsigned)-1;
        FcProgress progress {};

        // A write of the archive that failed (the disk full) leaves the files
        // it carried unstored, and asking for them again fills the disk anew:
        // the check ends, and the caller tells the user why.
        if (FileGetWriteFailure()) {
            LogPrint(LOG_ERROR, "Download: a write of the archive failed; the start-up check ends");
            DestroyWindow();
            s_checkFailed = true;
            return false;
        }

        switch (state) {
            case SPLASH_BUILD: {
                ext.pump();
                unsigned buildState = s_startup.fcGetBuild(&build);
                unsigned progState  = ext.getProgress(&progress);
                // The progress may be ahead of the build: ask once more and wait.
                if (progState >= FILECLI_STATE_DONE && buildState < FILECLI_STATE_DONE)
                    buildState = s_startup.fcGetBuild(&build);
                shown = buildState;
                if (buildState >= FILECLI_STATE_CONNECT_FAILURE)
                    next = SPLASH_FAILED;
                else if (buildState == FILECLI_STATE_DONE) {
                    if (build != own && !ProbeProgramFolder()) {
                        DestroyWindow();
                        return false;
                    }
                    next = (!installMode && build == own) ? SPLASH_SET_UP : SPLASH_PROGRAM;
                    LogPrint(LOG_DEBUG, "Download: server build %u, own build %u", build, own);
                }
                break;
            }

            case SPLASH_PROGRAM:
            case SPLASH_MANIFEST:
                if (!asked) {
                    if (state == SPLASH_PROGRAM) {
                        sequence = s_startup.fcRequestProgram();
                        DnTrackRequestMade();
                    }
                    else
                        sequence = DnRequestStartupFiles(image);
                    asked = true;
                }
                ext.pump();
                shown = ext.getRequestState(sequence);
                if (ext.getProgress(&progress) > FILECLI_STATE_CONNECTED && shown < FILECLI_STATE_DONE)
                    shown = ext.getRequestState(sequence);
                if (shown >= FILECLI_STATE_CONNECT_FAILURE)
                    next = SPLASH_FAILED;
                else if (shown == FILECLI_STATE_DONE)
                    next = state == SPLASH_PROGRAM ? SPLASH_FETCHED : SPLASH_DONE;
                break;

            case SPLASH_SET_UP:
                if (update || installMode) {
                    DestroyWindow();
                    triedDlg = false;
                    if (!DnInstallFromDiscs()) {
                        LogPrint(LOG_DEBUG, "Download: archive set-up canceled");
                        return false;
                    }
                }
                next = SPLASH_MANIFEST;
                break;

            case SPLASH_FAILED:
                // The window keeps showing the failure, whatever the client says now.
                shown = FILECLI_STATE_CONNECT_FAILURE;
                ext.getProgress(&progress);
                break;

            default:
                break;
        }
        if (shown == (unsigned)-1) {
            ext.pump();
            shown = ext.getRequestState(sequence);
            ext.getProgress(&progress);
        }

        if (!s_dlg && !triedDlg) {
            triedDlg = true;
            s_dlg    = installMode ? s_startup.createInstall(s_installFolder, arrsize(s_installFolder))
                                   : s_startup.createUpdate(IsSmallScreen());
        }
        ASSERT_TEXT(shown != (unsigned)-1, "state != (EFileCliState)-1");
        if (s_dlg && !s_startup.update(s_dlg, shown, progress)) {
            LogPrint(LOG_DEBUG, "Download: window closed; start-up ends");
            DestroyWindow();
            return false;
        }

        if (state == SPLASH_FETCHED && (!s_dlg || s_startup.allowsInstall(s_dlg))) {
            if (InstallProgram(build, installMode, relaunch)) {
                LogPrint(LOG_DEBUG, "Download: executable %#x installed; it takes over", build);
                return false;
            }
            if (!installMode) {
                s_checkFailed = true;
                return false;
            }
            if (s_dlg)
                s_startup.showInstallError(s_dlg);
            next = SPLASH_FAILED;
        }
        if (state == SPLASH_DONE) {
            if (s_dlg)
                s_startup.redraw(s_dlg);
            // What the check reports as stored is on the medium before the
            // game starts: an end of the program from here on loses none of it.
            DownloadTrackEnd();
            if (!DnCommitArchive()) {
                s_checkFailed = true;
                return false;
            }
            return !image;
        }
        if (next != state) {
            if (next == SPLASH_FAILED) {
                LogPrint(LOG_ERROR, "Download: start-up download failed (step %u)", state);
                s_checkFailed = true;
            }
            state    = next;
            sequence = 0;
            asked    = false;
        }
        // The failure stays on screen until the user closes the window;
        // with no window there is no one to tell.
        if (state == SPLASH_FAILED && !s_dlg)
            return false;
        s_startup.sleep(DN_SPLASH_PASS_MS);
    }
}

void DnStartupGameStarted () {
    DestroyWindow();
}

void DnStartupShutdown () {
    DestroyWindow();
    if (s_fcStarted) {
        s_fcStarted = false;
        s_startup.fcShutdown();
    }
}
