// DnInt: what the download API and the progress tracker call of each other.
#pragma once

#include "Base/Rtl/Types.h"
#include "Net/FileCli/FileCli.h"

//============================================================================
// What the download module reaches outside itself
//============================================================================
struct DnExtern {
    unsigned (*request)(const u32 * baseIds, unsigned count, unsigned flags);
    void (*cancel)(unsigned sequence);
    unsigned (*getRequestState)(unsigned sequence);
    unsigned (*getProgress)(FcProgress * progress);
    bool (*pump)();
    void (*setMode)(u32 mode);
    void (*setAutoCommit)(unsigned autoCommit);
    u32 (*timeMs)();
};
const DnExtern & DnGetExtern ();

//============================================================================
// Progress tracker (DnTrack), called by the download API
//============================================================================
// The tracker's own start, after the API has flushed its batch.
void DnTrackBegin (bool frozen, bool loadingScreen);
bool ITrackIsLoadingScreenActive ();
void DnTrackClearFrozen ();
// Bytes received since tracking started for states 2 and 3, else 0.
u32  DnTrackStatus (unsigned state, const FcProgress & progress);
void DnTrackPoll (unsigned state, const FcProgress & progress, u32 * signature, u32 * percent, u32 * bar,
                  u32 * phase, u32 * bytes, u32 * rate, u32 * filesRemaining);

//============================================================================
// The start-up road (DnArchive, DnStartup, DnHeadless)
//============================================================================
struct DnDlg;

// What the start-up road reaches outside the module beside DnExtern: the
// file client's start-up calls, the rights and timing of the machine, the
// two ways of installing an executable and the download windows.
struct DnStartupExtern {
    void     (*fcInitialize)(HArchive primary, HArchive snapshot, bool fqdn);
    void     (*fcShutdown)();
    unsigned (*fcGetBuild)(unsigned * build);
    unsigned (*fcRequestProgram)();
    bool     (*fcGetReceivedProgram)(u32 fileId, unsigned * bytes, u32 * crc);

    bool (*isAdministrator)();
    void (*sleep)(unsigned ms);
    void (*getScreenSize)(int * width, int * height);
    bool (*patchInstall)(const void * image, unsigned size, const wchar_t * target, bool relaunch);
    bool (*installToFolder)(const void * image, unsigned size, const wchar_t * target, bool relaunch);

    DnDlg * (*createInstall)(wchar_t * installFolder, unsigned chars);
    DnDlg * (*createUpdate)(bool small);
    bool    (*update)(DnDlg * dlg, unsigned state, const FcProgress & progress);
    bool    (*allowsInstall)(const DnDlg * dlg);
    void    (*showInstallError)(DnDlg * dlg);
    DnDlg * (*createRepair)();
    DnDlg * (*createDisc)();
    void    (*setBar)(DnDlg * dlg, unsigned value);
    void    (*setPercent)(DnDlg * dlg, unsigned percent);
    bool    (*askForDisc)(DnDlg * dlg, unsigned disc);
    void    (*redraw)(DnDlg * dlg);
    bool    (*pump)(DnDlg * dlg, bool wait);
    void    (*destroy)(DnDlg * dlg);
    void    (*errorShow)(const char * text);
};
const DnStartupExtern & DnGetStartupExtern ();

// The open archive and snapshot (either may be null).
HArchive DnGetArchive ();
HArchive DnGetSnapshot ();

// Installs the set from the registered install discs, when there is one:
// true when done or when no set is registered, false when the user canceled.
bool DnInstallFromDiscs ();
// The progress procedure of the archive's opening: it drives the repair window.
void DnRepairProgress (u64 done, u64 total);

// Starts the file client for the start-up road over the open archives.
void DnStartFileClient (bool fqdn);
// Reads the executable stored under the build's file id, checks it against
// what arrived from the server and hands it on: to InInstallToFolder when
// toFolder is set, else to OsPatchInstall. False, with an Error line, when
// the file is missing or refused, or the installer refuses it.
bool DnInstallProgram (unsigned build, const wchar_t * target, bool toFolder, bool relaunch);
// Requests the start-up files (manifest 0) at high priority, every file of
// the dependency table with the image flag; the request's sequence.
unsigned DnRequestStartupFiles (bool image);
// Restarts the progress tracker for a request just made (the executable's
// or the start-up files').
void DnTrackRequestMade ();
// The window and file client of the splash path, at program end.
void DnStartupShutdown ();
void DnStartupGameStarted ();
