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

// Counted opening and closing of the archives: the first open request with
// the flag opens them; the last close commits and closes them.
bool DnOpenArchives (bool open);
void DnCloseArchives ();
// The archive file's path (program folder + product tag + ".dat").
void DnGetArchivePath (wchar_t * path, unsigned chars);

//============================================================================
// The download module
//============================================================================
void DownloadEnable (bool enable);
// Stops the download module and closes the archives it opened.
void DownloadShutdown ();

// The start-up check of the normal path: true when the game may start now.
bool DownloadCheck (bool notInstalled, bool image, bool update, unsigned flags, bool fqdn);

// Results of DownloadStep (the headless path).
enum {
    DOWNLOAD_STEP_CONNECTING  = 0,
    DOWNLOAD_STEP_EXECUTABLE  = 1,      // fetching the executable
    DOWNLOAD_STEP_MANIFEST    = 2,      // fetching the start-up files
    DOWNLOAD_STEP_PATCHED     = 3,      // the executable was replaced: the program ends
    DOWNLOAD_STEP_DONE        = 4,      // the game may start
    DOWNLOAD_STEP_FAILED      = 5,
};
void     DownloadStart (bool image, unsigned flags);
unsigned DownloadStep ();

// The progress figures: a counter that changes with every new figure, the
// percentage, the stage and three counts (the third: files remaining).
void DownloadPoll (u32 * counter, u32 * percent, u32 * stage, u32 * count1, u32 * count2, u32 * filesRemaining);
void DownloadTrackStart (unsigned kind, unsigned flags);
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

// The error window of the start-up road: one embedded text, shown to the user.
void DownloadShowError (const char * text);
