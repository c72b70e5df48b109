// Download: the start-up road of the game data.
// Opening the data archive, the start-up download and the download module's life.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// The data archive at start-up
//============================================================================
// With no property context current: completes a pending self-update,
// applies the single-instance rule and opens the data archive (and its
// read-only snapshot, when present) as the default archives. False when the
// program must not go on; the user has then been told why.
bool DnOpenArchive ();
// Called before the download module shows an error window, so that the
// program can open its log first: what the window says is logged, and on a
// display nobody watches the log is the only place it shows.
void DnSetBeforeErrorWindow (void (*proc)());

// Counted opening and closing of the archives: the first open request with
// the flag opens them; the last close commits and closes them.
bool DnOpenArchives (bool open);
void DnCloseArchives ();
// The archive file's path (program folder + product tag + ".dat").
void DnGetArchivePath (wchar_t * path, unsigned chars);
// The default archive's auto-commit word: 1 commits every change at once,
// 0 collects changes; every call commits what is pending. Fatal with no
// archive open.
void DnSetAutoCommit (unsigned autoCommit);
// Commits every pending change of the archive and waits until it is on the
// medium; false (logged) when the commit failed. True with no archive open.
bool DnCommitArchive ();

//============================================================================
// The download module
//============================================================================
// The module's on switch; start-up turns it on before anything is requested.
void DownloadEnable (bool enable);
bool DownloadIsEnabled ();
// Stops the download module and closes the archives it opened.
void DownloadShutdown ();

// The start-up check of the normal path, under the download window: fetches
// a newer executable and installs it (the program then ends), sets up the
// archive from a disc set when asked, and fetches the start-up files (every
// file of the table with image). True when the game may start now; false when
// the program must end (a replaced executable, an image fetched, a failure
// the user has seen, or the user closed the window). installMode: the program
// is not installed, so the executable is always fetched and installed in the
// chosen folder; relaunch goes to the self-update.
bool DownloadCheck (bool installMode, bool image, bool update, unsigned relaunch, bool fqdn);
// True once the start-up check has ended on a failure (a failed connection
// or download, shown in the window until the user closed it, or an
// executable or archive that could not be written): the program then ends
// with the download failure's exit code.
bool DownloadCheckFailed ();

// Results of DownloadStep (the headless path).
enum {
    DOWNLOAD_STEP_CONNECTING  = 0,
    DOWNLOAD_STEP_EXECUTABLE  = 1,      // fetching the executable
    DOWNLOAD_STEP_MANIFEST    = 2,      // fetching the start-up files
    DOWNLOAD_STEP_PATCHED     = 3,      // the executable was replaced: the program ends
    DOWNLOAD_STEP_DONE        = 4,      // the game may start
    DOWNLOAD_STEP_FAILED      = 5,
};
// The headless path: DownloadStart once (fqdn nonzero: the servers' fully
// qualified names), then DownloadStep every 10 ms until it returns 3, 4 or 5.
void     DownloadStart (bool image, unsigned fqdn);
unsigned DownloadStep ();

//============================================================================
// Requests of the game
//============================================================================
// Flags of DownloadRequest.
enum {
    DOWNLOAD_FLAG_CANCELABLE       = 0x00001,  // kept, so that it can be canceled or held
    DOWNLOAD_FLAG_UNFREEZE         = 0x00002,  // the progress bar may move from now on
    DOWNLOAD_FLAG_NO_DEPENDS       = 0x00004,  // the files alone, not what they depend on
    DOWNLOAD_FLAG_LOW_PRIORITY     = 0x00008,  // needs a cancelable flag and no loading screen
    DOWNLOAD_FLAG_HIGH_PRIORITY    = 0x00010,
    DOWNLOAD_FLAG_WHOLE_TABLE      = 0x00020,  // every file the dependency table lists
    DOWNLOAD_FLAG_CANCELABLE_EXTRA = 0x10000,  // kept apart: replaced by DownloadUpdateRequests
};
// DownloadSetMode takes 0 (no batching: every request goes out at once) to
// DOWNLOAD_MODES - 1, following the interface state.
#define DOWNLOAD_MODES 5
typedef void (*DownloadCallback)();

// The file-client flag byte the download flags ask for.
unsigned DownloadGetRequestFlags (unsigned flags);
void     DownloadRequest (unsigned count, const u32 * baseIds, unsigned flags);
void     DownloadBatchFlush ();
void     DownloadCancelAll ();
void     DownloadSetMode (unsigned mode);
// True from a request until every requested file has been received.
bool     DownloadIsActive ();
// Holds the cancelable requests back while a cinematic plays.
void     DownloadSetCinematicHold (bool hold);
// complete: run when the file client has finished everything; else when
// every requested file has been received. Runs at once with nothing active.
void     DownloadAddCallback (DownloadCallback proc, bool complete);
void     DownloadRemoveCallback (DownloadCallback proc);
// Every frame in the interactive context: sends what is batched and lets
// the archive writer store what arrived.
void     DownloadPump ();
void     DownloadPumpArchive ();
// Bytes received since tracking started (0 unless connected or done); the
// file client's state.
unsigned DownloadGetStatus (u32 * bytes);
// Replaces the prefetch requests of the interface states.
void     DownloadUpdateRequests ();
void     DownloadUpdateRequestsLoading ();

//============================================================================
// Progress
//============================================================================
// Phases of DownloadPoll.
enum {
    DOWNLOAD_PHASE_CONNECTING    = 0,
    DOWNLOAD_PHASE_DOWNLOADING   = 2,
    DOWNLOAD_PHASE_DECOMPRESSING = 3,
    DOWNLOAD_PHASE_LOADING       = 4,
    DOWNLOAD_PHASE_FAILED        = 5,
};
#define DOWNLOAD_BAR_FULL 4096

// The progress figures: a signature that changes whenever anything shown
// changes, the percentage, the phase, the bytes received since tracking
// started, the rate in bytes per second, the files remaining (-1 when not
// known) and the bar (0 to DOWNLOAD_BAR_FULL). Every pointer may be null.
void DownloadPoll (u32 * signature, u32 * percent, u32 * phase, u32 * bytes, u32 * rate, u32 * filesRemaining,
                   u32 * bar = nullptr);
// frozen: the bar stays until a request with DOWNLOAD_FLAG_UNFREEZE.
void DownloadTrackStart (bool frozen, bool loadingScreen);
void DownloadTrackEnd ();
// True while the loading screen is up.
bool DownloadTrackQuery ();
// The game has started: requests of the game go to the file client from now on.
void DownloadGameStarted ();

//============================================================================
// Windows of the start-up road
//============================================================================
// Install-check choices.
enum {
    DOWNLOAD_SPLASH_RUN       = 0,
    DOWNLOAD_SPLASH_REINSTALL = 1,
    DOWNLOAD_SPLASH_UNINSTALL = 2,
    DOWNLOAD_SPLASH_CLOSED    = 3,
};
// Shows the install-check window for the registered install path; the user's choice.
unsigned DownloadSplashCreate (const wchar_t * installPath, bool uninstall, unsigned flags);
