// DnTrack: the download progress tracker: a smooth bar, the phase, the bytes, the rate and the files remaining.
#include "Game/Download/DnInt.h"
#include "Game/Download/Download.h"

#include "Base/Rtl/Assert.h"

// Tracker state word.
enum {
    TRACK_FROZEN         = 0x1,
    TRACK_LOADING_SCREEN = 0x2,
};

// Before the first file has been transferred the bar assumes this size per
// file, and blends it out over the first 32 files.
#define TRACK_GUESS_FILE_BYTES  15360u
#define TRACK_BLEND_FILES       32u
#define TRACK_BLEND_SHIFT       5
// Added to what remains while a file has not started, for its set-up.
#define TRACK_UNSTARTED_BYTES   131072u
// One pace unit: a file finishing faster than this moves the bar no faster.
#define TRACK_PACE_MS           10u
#define TRACK_BAR_LAST_STEP     (DOWNLOAD_BAR_FULL - 1)
// Collected archive changes are committed this often.
#define TRACK_COMMIT_MS         5000u
#define TRACK_RATE_SAMPLES      8u
#define TRACK_PHASE_SHIFT       22
#define TRACK_BAR_SIGNATURE     819200u
#define TRACK_BAR_SIGNATURE_LOW 0x1FFFFFFu

struct TrackSample {
    u32 bytes;  // received since tracking started; 0 marks an empty entry
    u32 timeMs;
};

static u32         s_state;
static FcProgress  s_baseline;
static u32         s_lastBloatIndex;
static u32         s_lastBloatMs;
static u32         s_skipped;
static u32         s_credited;
static u32         s_bar;
static u32         s_lastCommitMs;
static TrackSample s_samples[TRACK_RATE_SAMPLES];
static u32         s_newest;
static u32         s_write;

void DnTrackBegin (bool frozen, bool loadingScreen) {
    const DnExtern & ext = DnGetExtern();
    // Storing many small files would commit the archive's directory after
    // each one; the poll commits the collected changes every few seconds.
    ext.setAutoCommit(0);
    s_state = (frozen ? TRACK_FROZEN : 0) | (loadingScreen ? TRACK_LOADING_SCREEN : 0);
    ext.pump();
    ext.getProgress(&s_baseline);

    u32 now          = ext.timeMs();
    s_lastBloatIndex = s_baseline.bloatIndex;
    s_lastBloatMs    = now;
    s_skipped        = 0;
    s_credited       = 0;
    s_bar            = 0;
    s_lastCommitMs   = now;
    for (TrackSample & sample : s_samples)
        sample = {};
    s_newest = TRACK_RATE_SAMPLES - 1;
    s_write  = 0;
}

void DownloadTrackEnd () {
    DnGetExtern().setAutoCommit(1);
    s_state = 0;
}

bool ITrackIsLoadingScreenActive () {
    return (s_state & TRACK_LOADING_SCREEN) != 0;
}

bool DownloadTrackQuery () {
    return ITrackIsLoadingScreenActive();
}

void DnTrackClearFrozen () {
    s_state &= ~(u32)TRACK_FROZEN;
}

static u32 TrackBytesSinceStart (const FcProgress & progress) {
    return progress.totalBytes - s_baseline.totalBytes;
}

u32 DnTrackStatus (unsigned state, const FcProgress & progress) {
    if (state == FILECLI_STATE_CONNECTED || state == FILECLI_STATE_DONE)
        return TrackBytesSinceStart(progress);
    return 0;
}

// The bar moves by bytes received against an estimate of the bytes still to
// come, but never ahead of the files stored, and never backwards.
static void TrackUpdateBar (const FcProgress & p, u32 now) {
    if ((s_state & TRACK_FROZEN) || p.waiting)
        return;
    if (p.bloatIndex == p.totalFileCount)
        s_bar = DOWNLOAD_BAR_FULL;
    if (s_bar == DOWNLOAD_BAR_FULL)
        return;

    // Average size of the files transferred so far, trusted more as more
    // files arrive.
    u32 transferred = (p.downloadIndex - s_baseline.downloadIndex) - (p.noTransferCount - s_baseline.noTransferCount);
    u32 average     = TRACK_GUESS_FILE_BYTES;
    if (transferred) {
        average = (p.totalBytes - s_baseline.totalBytes - p.fileBytes) / transferred;
        if (transferred < TRACK_BLEND_FILES)
            average = (transferred * (average - TRACK_GUESS_FILE_BYTES) + TRACK_BLEND_FILES * TRACK_GUESS_FILE_BYTES)
                      >> TRACK_BLEND_SHIFT;
    }

    u32 downloadingFile = (p.downloadIndex != p.totalFileCount && p.fileSize != 0) ? 1u : 0u;
    ASSERT_TEXT(p.downloadIndex + downloadingFile <= p.totalFileCount,
                "progress.downloadIndex + downloadingFile <= progress.totalFileCount");
    u32 unstarted = p.totalFileCount - downloadingFile - p.downloadIndex;
    u32 remaining = (p.fileSize - p.fileBytes) + unstarted * average;
    if (unstarted)
        remaining += TRACK_UNSTARTED_BYTES;

    // Files finishing faster than the pace count as skipped: the bar's
    // ceiling then ignores them instead of leaping.
    u32 paceUnits = (now - s_lastBloatMs) / TRACK_PACE_MS;
    u32 finished  = p.bloatIndex - s_lastBloatIndex;
    if (paceUnits < finished)
        s_skipped += finished - paceUnits;
    s_lastBloatIndex = p.bloatIndex;
    s_lastBloatMs    = now;

    u32 files   = p.totalFileCount - s_skipped - s_baseline.bloatIndex;
    u32 ceiling = DOWNLOAD_BAR_FULL;
    if (files)
        ceiling = ((p.bloatIndex - s_skipped - s_baseline.bloatIndex + 1) * DOWNLOAD_BAR_FULL + files / 2) / files;

    u32 received = TrackBytesSinceStart(p);
    while (s_bar != TRACK_BAR_LAST_STEP) {
        u32 credit = received - s_credited;
        u32 step   = (credit + remaining - s_bar + (TRACK_BAR_LAST_STEP - 1)) / (TRACK_BAR_LAST_STEP - s_bar);
        if (credit < step || s_bar >= ceiling)
            break;
        s_credited += step;
        ++s_bar;
    }
}

// Bytes per second over the kept samples; a silence longer than twice the
// usual gap between samples counts against the rate.
static u32 TrackUpdateRate (u32 received, u32 now) {
    if (s_samples[s_newest].bytes < received) {
        s_samples[s_write] = { received, now };
        s_newest           = s_write;
        s_write            = (s_write + 1) % TRACK_RATE_SAMPLES;
    }

    u32 bytes = 0;
    u32 time  = 0;
    u32 pairs = 0;
    for (u32 i = s_write; i != s_newest; i = (i + 1) % TRACK_RATE_SAMPLES) {
        const TrackSample & sample = s_samples[i];
        const TrackSample & next   = s_samples[(i + 1) % TRACK_RATE_SAMPLES];
        if (!sample.bytes)
            continue;
        time += next.timeMs - sample.timeMs;
        bytes += next.bytes - sample.bytes;
        ++pairs;
    }
    if (pairs) {
        u32 usual   = 2 * (time / pairs);
        u32 silence = now - s_samples[s_newest].timeMs;
        if (silence > usual)
            time += silence - usual;
    }
    if (!time)
        return 0;
    return (bytes * 1000 + time / 2) / time;
}

void DnTrackPoll (unsigned state, const FcProgress & progress, u32 * signature, u32 * percent, u32 * bar,
                  u32 * phase, u32 * bytes, u32 * rate, u32 * filesRemaining) {
    u32 now        = DnGetExtern().timeMs();
    u32 outBytes   = 0;
    u32 outRate    = 0;
    u32 outFiles   = (u32)-1;
    u32 outPhase   = DOWNLOAD_PHASE_CONNECTING;

    if (now - s_lastCommitMs >= TRACK_COMMIT_MS) {
        DnGetExtern().setAutoCommit(0);
        s_lastCommitMs = now;
    }

    TrackUpdateBar(progress, now);
    u32 received = TrackBytesSinceStart(progress);
    u32 current  = TrackUpdateRate(received, now);

    switch (state) {
        case FILECLI_STATE_LOOKUP:
        case FILECLI_STATE_KNOWN:
            break;

        case FILECLI_STATE_CONNECTED:
        case FILECLI_STATE_DONE:
            outBytes = received;
            outRate  = current;
            if (progress.downloadIndex < progress.totalFileCount)
                outPhase = DOWNLOAD_PHASE_DOWNLOADING;
            else if (progress.bloatIndex < progress.totalFileCount)
                outPhase = DOWNLOAD_PHASE_DECOMPRESSING;
            else if (s_bar == DOWNLOAD_BAR_FULL)
                outPhase = DOWNLOAD_PHASE_LOADING;
            if (!(s_state & TRACK_FROZEN) && !progress.waiting)
                outFiles = progress.totalFileCount - progress.downloadIndex;
            break;

        case FILECLI_STATE_CONNECT_FAILURE:
            outPhase = DOWNLOAD_PHASE_FAILED;
            break;

        DEFAULT_FATAL(state);
    }

    if (signature)
        *signature = ((u32)outPhase << TRACK_PHASE_SHIFT) + ((s_bar * TRACK_BAR_SIGNATURE) & ~TRACK_BAR_SIGNATURE_LOW)
                     + outBytes + outRate + outFiles;
    if (percent)
        *percent = s_bar * 100 / DOWNLOAD_BAR_FULL;
    if (bar)
        *bar = s_bar;
    if (phase)
        *phase = outPhase;
    if (bytes)
        *bytes = outBytes;
    if (rate)
        *rate = outRate;
    if (filesRemaining)
        *filesRemaining = outFiles;
}
