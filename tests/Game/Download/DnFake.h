// DnFake: a file client, archive and clock that the download module's tests script and watch.
#pragma once

#include "Game/Download/DnInt.h"
#include "Game/Download/DownloadForTest.h"
#include "Game/Download/Download.h"

#include <map>
#include <vector>

struct DnFakeRequest {
    std::vector<u32> baseIds;
    unsigned         flags;
    unsigned         sequence;
};

struct DnFakeState {
    std::vector<DnFakeRequest>   requests;
    std::vector<unsigned>        canceled;
    std::map<unsigned, unsigned> requestStates;  // absent: running (connected)
    std::vector<u32>             modes;
    std::vector<unsigned>        autoCommits;
    FcProgress                   progress;
    unsigned                     clientState;
    unsigned                     nextSequence;
    unsigned                     pumps;
    u32                          nowMs;
};

inline DnFakeState g_dnFake;

inline unsigned DnFakeRequestProc (const u32 * baseIds, unsigned count, unsigned flags) {
    unsigned sequence = g_dnFake.nextSequence++;
    g_dnFake.requests.push_back({ std::vector<u32>(baseIds, baseIds + count), flags, sequence });
    return sequence;
}
inline void DnFakeCancelProc (unsigned sequence) {
    g_dnFake.canceled.push_back(sequence);
}
inline unsigned DnFakeGetRequestStateProc (unsigned sequence) {
    auto it = g_dnFake.requestStates.find(sequence);
    return it == g_dnFake.requestStates.end() ? (unsigned)FILECLI_STATE_CONNECTED : it->second;
}
inline unsigned DnFakeGetProgressProc (FcProgress * progress) {
    *progress = g_dnFake.progress;
    return g_dnFake.clientState;
}
inline bool DnFakePumpProc () {
    ++g_dnFake.pumps;
    return false;
}
inline void DnFakeSetModeProc (u32 mode) {
    g_dnFake.modes.push_back(mode);
}
inline void DnFakeSetAutoCommitProc (unsigned autoCommit) {
    g_dnFake.autoCommits.push_back(autoCommit);
}
inline u32 DnFakeTimeProc () {
    return g_dnFake.nowMs;
}

inline const DnExtern g_dnFakeExtern = {
    DnFakeRequestProc, DnFakeCancelProc,  DnFakeGetRequestStateProc, DnFakeGetProgressProc,
    DnFakePumpProc,    DnFakeSetModeProc, DnFakeSetAutoCommitProc,   DnFakeTimeProc,
};

// Resets the fake and the module; the clock starts just below a wrap, as
// the executive's does.
inline void DnFakeReset () {
    g_dnFake              = {};
    g_dnFake.clientState  = FILECLI_STATE_CONNECTED;
    g_dnFake.nextSequence = 1;
    g_dnFake.nowMs        = 0xFFFFF000u;
    DnSetTestExtern(&g_dnFakeExtern);
    DownloadShutdown();
    DownloadEnable(true);
    DownloadTrackEnd();
    DownloadSetMode(0);
    g_dnFake.autoCommits.clear();
    g_dnFake.modes.clear();
}

inline void DnFakeRestore () {
    DownloadShutdown();
    DownloadTrackEnd();
    DnSetTestExtern(nullptr);
}
