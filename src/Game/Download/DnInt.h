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

// TEST SEAM ONLY: replaces the file client, the archive's auto-commit word and
// the clock for the module's tests; null restores the real ones.
void DnSetTestExtern (const DnExtern * calls);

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
