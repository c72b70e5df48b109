// Main: the start-up sequence before the main event context, and the shutdown sequence.
#include "Game/Main/Main.h"

#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsDataDir.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsInstance.h"
#include "Base/Os/Win32/OsLocale.h"
#include "Base/Os/Win32/OsParent.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Language.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Game/Const/Const.h"
#include "Game/Download/Download.h"
#include "Game/Main/MainLogin.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Net/DiagLib/Diag.h"
#include "Game/Net/Cli/NetGameClient.h"

// Embedded texts handed on at start-up.
#define MAIN_TEXT_CRASH_FIRST   42      // ten crash-dialog texts
#define MAIN_TEXT_CRASH_COUNT   10
#define MAIN_TEXT_INSTALL_FIRST 27      // IN_STRING_COUNT install texts

// The product's install GUID, under which the Game Explorer knows it.
static const Guid s_installGuid = {
    0x5a3c0f4e, 0x2b71, 0x4d8a, { 0x9e, 0x16, 0x7c, 0x43, 0xa2, 0x58, 0xd1, 0x0b }
};

static LogQueue * s_logQueue;
static unsigned   s_logFile;
static bool       s_downloadStarted;
static int        s_exitCode;

LogQueue ** MainGetLogQueue () {
    return &s_logQueue;
}

void MainSetInstallStrings () {
    const char * strings[IN_STRING_COUNT];
    for (unsigned i = 0; i < IN_STRING_COUNT; ++i)
        strings[i] = ConstTxtEmbGet(MAIN_TEXT_INSTALL_FIRST + i);
    InSetRegistryFolder(strings, s_installGuid);
}

bool MainInstCheck (unsigned flags) {
    wchar_t installPath[MAX_PATH];
    InGetInstallPath(arrsize(installPath), installPath);
    if (!installPath[0])
        return true;

    // Beside a snapshot the program is a copy that was set up on purpose.
    wchar_t path[MAX_PATH];
    PathGetProgramFile(path, L".snapshot", arrsize(path));
    if (OsFileExists(path)) {
        NetGameClientSetInstallFlag(1);
        return true;
    }

    bool    uninstall = ParamGetFlag(PARAM_UNINSTALL) != 0;
    wchar_t modulePath[MAX_PATH];
    OsPathGetModuleFile(modulePath, arrsize(modulePath));
    const wchar_t * extension = OsPathGetExtension(modulePath);
    if (!extension || StrCmpI(extension, L".exe"))
        return true;

    if (!uninstall) {
        if (!StrCmpI(modulePath, installPath)) {
            NetGameClientSetInstallFlag(1);
            return true;
        }
        PathGetProgramFile(path, L".dat", arrsize(path));
        if (OsFileExists(path)) {
            NetGameClientSetInstallFlag(1);
            return true;
        }
    }

    // An uninstall, or a run from a foreign folder with no archive beside it.
    if (!InIsAdministrator())
        return false;

    unsigned inst = DownloadSplashCreate(installPath, uninstall, flags);
    switch (inst) {
        case DOWNLOAD_SPLASH_RUN: {
            if (!OsFileExists(installPath))
                return true;
            // The self-updater's launcher takes over from here.
            OsPatchInstall(nullptr, 0, installPath, flags != 0);
            return false;
        }
        case DOWNLOAD_SPLASH_REINSTALL:
            NetGameClientSetInstallFlag(0);
            return true;
        case DOWNLOAD_SPLASH_UNINSTALL:
            InUninstall();
            return false;
        case DOWNLOAD_SPLASH_CLOSED:
            return false;
        DEFAULT_FATAL(inst);
    }
}

void MainSetExitCode (int code) {
    s_exitCode = code;
}

int MainGetExitCode () {
    return s_exitCode;
}

// Lines logged since start-up began are held until here. The log file opens
// only where no other copy can be running with it (this copy holds the
// single-instance rule, or takes a road that never reaches the archive); even
// then a log another process holds is refused, never truncated.
static void OpenLogFile () {
    if (ParamGetFlag(PARAM_LOG) && !s_logFile) {
        wchar_t folder[MAX_PATH];
        wchar_t path[MAX_PATH];
        PathGetProgramDirectory(folder, arrsize(folder));
        PathAddFilename(path, folder, ProductGetTag(), arrsize(path));
        PathSetDefaultExtension(path, path, L".log", arrsize(path));
        s_logFile = LogFileOpen(path);
        if (!s_logFile)
            LogPrint(LOG_ERROR, "Main: log file %S not opened (another program may be writing it)", path);
    }
    LogHoldEnd();
}

// The copy that holds the single-instance rule owns the log file: before it
// shows a window, what is held goes to the file, so that the window's text is
// there while it waits. A copy that does not hold it keeps its hands off the
// other copy's log.
static void OpenLogBeforeWindow () {
    if (OsInstanceIsHeld())
        OpenLogFile();
}

// The early stops all end here: no context exists, so the executive quits at once.
static void StopStartup (const char * why) {
    LogPrint(LOG_DEBUG, "Main: start-up stopped (%s)", why);
    EventQuit();
}

void MainInitialize () {
    // The parent learns which process to ask to close before anything can
    // stop the start-up (a box waiting, a log that does not open).
    OsParentTellStart();
    // What start-up logs before it knows whether to open the log file (the
    // command line's problems first) is held for that file.
    LogHoldBegin();
    OsSetCurrentDirToProgram();
    OsSetLanguage(OsGetLanguage());
    for (unsigned i = 0; i < MAIN_TEXT_CRASH_COUNT; ++i)
        EdSetText(i, ConstTxtEmbGet(MAIN_TEXT_CRASH_FIRST + i));
    EdSetCrashDialog(EdShowCrashDialog);
    ExeWatchdogSet(1, 0);
    ParamInitialize();
    s_logQueue = LogQueueCreate(0);
    LogPrint(LOG_DEBUG, "Main: %S build %u starting", ProductGetName(), ProgramGetBuild());

    if (ParamGetFlag(PARAM_EXIT)) {
        OpenLogFile();
        StopStartup("exit option");
        return;
    }

    MainSetInstallStrings();
    wchar_t userData[MAX_PATH];
    InGetUserDataPath(userData, arrsize(userData));
    OsSetDataDirectory(userData);
    EdSetDumpDirectory(userData);
    LogPrint(LOG_DEBUG, "Main: install texts and user data folder set");

    if (ParamGetFlag(PARAM_DIAG)) {
        OpenLogFile();
        wchar_t logPath[MAX_PATH];
        PathAddFilename(logPath, userData, DiagGetLogFileName(), arrsize(logPath));
        DiagRun(logPath);
        StopStartup("network diagnostic tool");
        return;
    }

    if (!MainInstCheck(0)) {
        OpenLogFile();
        StopStartup("install check");
        return;
    }
    LogPrint(LOG_DEBUG, "Main: install check passed (installed %u)", NetGameClientGetInstallFlag());

    const wchar_t * authServer = ParamGetString(PARAM_AUTHSRV);
    if (authServer[0])
        GcSetAuthServerAddress(authServer);

    s_downloadStarted = true;
    DownloadEnable(true);
    DnSetBeforeErrorWindow(OpenLogBeforeWindow);
    if (!DnOpenArchive()) {
        if (OsInstanceIsHeld()) {
            // The only copy failed to open its archive: a failure to report,
            // as a full disk when that was the cause.
            OpenLogFile();
            MainSetExitCode(FileGetWriteFailure() == FILE_ERROR_DISK_FULL ? MAIN_EXIT_DISK : MAIN_EXIT_ARCHIVE);
        }
        else {
            // Another copy runs (or an update took over): its log stays its own.
            LogHoldEnd();
        }
        StopStartup("data archive");
        return;
    }
    OpenLogFile();
    LogPrint(LOG_DEBUG, "Main: data archive open");

    PrefInitialize();
    LoginParams params;
    MainCliBuildLoginParams(&params);
    // The block now holds the only copy of the password the program needs.
    ParamWipeString(PARAM_PASSWORD);
    LogPrint(LOG_DEBUG, "Main: preferences read; starting the main context");

    EventInputInitialize();
    EventStartMain(MainOnStart, sizeof(params), &params);
    MainCliWipeLoginParams(&params);
}

void MainStartup () {
    // Also what links the start-up table into the program.
    ASSERT(MainRegisterHasRun());
    MainInitialize();
}

void MainShutdown () {
    if (s_downloadStarted) {
        s_downloadStarted = false;
        DownloadShutdown();
        LogPrint(LOG_DEBUG, "Main: download stopped");
    }

    LogPrint(LOG_DEBUG, "Main: shut down");
    LogQueueDestroy(s_logQueue);
    s_logQueue = nullptr;
    if (s_logFile) {
        LogFileClose(s_logFile);
        s_logFile = 0;
    }

    if (ParamGetFlag(PARAM_MCE))
        OsLaunchMediaCenterShell(true);
    OsRunElevated();
    // Last: the parent's sign of a normal end, which holds when the log
    // could not be written (a full disk).
    OsParentTellShutdown();
}
