// Main: the program's start-up and shutdown sequences and the handlers of the main event context.
#pragma once

#include "Base/Rtl/Types.h"

struct EventInfo;
struct LogQueue;

//============================================================================
// Start-up and shutdown (main thread)
//============================================================================
void MainStartup ();
// True once the start-up table ran its registrations (before main): the
// components' property slots, their game-channel tables and constant tables.
bool MainRegisterHasRun ();
// Prepares every service in its fixed order and creates the main event
// context; on an early stop it asks the executive to quit instead.
void MainInitialize ();
// Closes what start-up opened, after the executive stopped running.
void MainShutdown ();

// The process's exit code: 0 for a normal end, an early stop that was asked
// for or found another copy running; one of these when start-up failed, so
// that a launcher or script can tell.
enum {
    MAIN_EXIT_OK       = 0,
    MAIN_EXIT_ARCHIVE  = 1,     // the data archive could not be opened
    MAIN_EXIT_NETWORK  = 2,     // the network client did not start
    MAIN_EXIT_DEVICE   = 3,     // the graphics device could not be created
    MAIN_EXIT_DOWNLOAD = 4,     // the start-up download failed
    MAIN_EXIT_DISK     = 5,     // the game's data could not be written (the disk full)
};
void MainSetExitCode (int code);
int  MainGetExitCode ();

// The install-location check: true when start-up goes on, false when an
// update, an install or an uninstall took over.
bool MainInstCheck (unsigned flags);
// Hands the install layer its texts and the product's install GUID.
void MainSetInstallStrings ();

// Where the main log queue is kept (null while the program does not run);
// the UI reads the log through it.
LogQueue ** MainGetLogQueue ();

//============================================================================
// The main event context
//============================================================================
// The start handler given to EventStartMain.
void MainOnStart (const EventInfo * info, const void * data);
void MainStartGame ();
// The sound device (and variable) of the first sound option given.
void MainChooseSoundDevice ();
// The download poll of the headless start (a timer procedure).
void MainPollDownload (const EventInfo * info, const void * data);
// True once a write of the game's data failed (the disk full, say): the
// first call tells the user with a message box, logs the Error, sets
// MAIN_EXIT_DISK and asks the executive to quit.
bool MainStopOnWriteFailure ();
void MainSetActive (u32 active);
u32  MainIsActive ();
