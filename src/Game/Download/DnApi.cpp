// DnApi: the download module's life and its start-up calls.
// LEAST STAND-IN: no file servers are reached; the download module checks the build, fetches the start-up
// files and serves the game's requests.
#include "Game/Download/Download.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"

static bool s_started;
static u32  s_progressCounter;

void DownloadEnable (bool enable) {
    // Nothing to enable before the file client exists.
}

void DownloadShutdown () {
    s_started = false;
    DnCloseArchives();
}

bool DownloadCheck (bool notInstalled, bool image, bool update, unsigned flags, bool fqdn) {
    ASSERT(!PropIsDefault());
    // Without file servers there is nothing to compare the build with and
    // nothing to fetch; the game starts with what the archive holds.
    LogPrint(LOG_DEBUG, "Download: start-up check (install %u, image %u, update %u): no file servers, archive kept as it is",
             notInstalled ? 0u : 1u, image ? 1u : 0u, update ? 1u : 0u);
    return true;
}

void DownloadStart (bool image, unsigned flags) {
    ASSERT(!PropIsDefault());
    s_started = true;
    ++s_progressCounter;
}

unsigned DownloadStep () {
    ASSERT(!PropIsDefault());
    return s_started ? DOWNLOAD_STEP_DONE : DOWNLOAD_STEP_FAILED;
}

void DownloadPoll (u32 * counter, u32 * percent, u32 * stage, u32 * count1, u32 * count2, u32 * filesRemaining) {
    if (counter)
        *counter = s_progressCounter;
    if (percent)
        *percent = s_started ? 100 : 0;
    if (stage)
        *stage = 0;
    if (count1)
        *count1 = 0;
    if (count2)
        *count2 = 0;
    if (filesRemaining)
        *filesRemaining = 0;
}

void DownloadTrackStart (unsigned kind, unsigned flags) {
}

void DownloadGameStarted () {
    // Later requests of the game would go to the file client from here.
}
