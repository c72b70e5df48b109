// DnTrackTest: tests of the download progress tracker: the bar, its pace, the rate, the phases and the signature.
#include "DnFake.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct TrackFigures {
    u32 signature;
    u32 percent;
    u32 phase;
    u32 bytes;
    u32 rate;
    u32 files;
    u32 bar;
};

TrackFigures TrackPoll () {
    TrackFigures f;
    DownloadPoll(&f.signature, &f.percent, &f.phase, &f.bytes, &f.rate, &f.files, &f.bar);
    return f;
}

class DnTrack : public ::testing::Test {
protected:
    void SetUp () override { DnFakeReset(); }
    void TearDown () override { DnFakeRestore(); }
};

// Nothing transferred yet: each of the 10 files counts as 15,360 bytes, plus
// 131,072 for the files not started, so the whole estimate is 284,672 bytes
// and each of the 4,095 steps below full is worth about 69.5 of them.
TEST_F(DnTrack, TenFilesWithNoneReceivedAssumeTheGuessedSize) {
    DownloadTrackStart(false, false);
    struct Case {
        u32 received;
        u32 bar;
    };
    const Case cases[] = { { 0, 0 }, { 13900, 198 }, { 20000, 285 } };
    for (const Case & c : cases) {
        g_dnFake.nowMs += 1000;
        g_dnFake.progress.totalFileCount = 10;
        g_dnFake.progress.fileSize       = 15360;
        g_dnFake.progress.fileBytes      = c.received;
        g_dnFake.progress.totalBytes     = c.received;
        TrackFigures f                   = TrackPoll();
        EXPECT_EQ(c.bar, f.bar) << c.received;
        EXPECT_EQ(c.bar * 100 / 4096, f.percent) << c.received;
        EXPECT_EQ(c.received, f.bytes);
        EXPECT_EQ(10u, f.files);
        EXPECT_EQ((u32)DOWNLOAD_PHASE_DOWNLOADING, f.phase);
    }
}

// 200 files all received and being stored: the bar follows the files
// stored. 100 of them ending within 10 ms move it by one file's share only;
// the same 100 at a steady pace move it by half.
TEST_F(DnTrack, ABurstOfTinyFilesDoesNotMakeTheBarJump) {
    for (bool burst : { true, false }) {
        DnFakeReset();
        g_dnFake.progress.totalFileCount = 200;
        g_dnFake.progress.downloadIndex  = 200;
        DownloadTrackStart(false, false);
        g_dnFake.progress.totalBytes = 200 * 1000;
        g_dnFake.nowMs += 50;
        EXPECT_EQ(20u, TrackPoll().bar);  // one file's share, rounded

        u32 bar = 0;
        for (u32 stored = 1; stored <= 100; ++stored) {
            g_dnFake.nowMs += burst ? (stored % 10 == 0 ? 1 : 0) : 20;
            g_dnFake.progress.bloatIndex = stored;
            bar                          = TrackPoll().bar;
        }
        if (burst) {
            EXPECT_EQ(41u, bar);
            // From there, files at a steady pace each add one share of the
            // 100 still counted.
            for (u32 stored = 101; stored <= 110; ++stored) {
                g_dnFake.nowMs += 100;
                g_dnFake.progress.bloatIndex = stored;
                u32 next                     = TrackPoll().bar;
                EXPECT_GE(next, bar);
                EXPECT_LE(next, bar + 42);
                bar = next;
            }
            EXPECT_EQ(451u, bar);
        }
        else
            EXPECT_EQ(2068u, bar);
    }
}

// Random figures as the file client could report them: the bar never goes
// back, never shows full before every file is stored, and is full once they
// are. The baseline lies just below the wrap of the byte counter.
TEST_F(DnTrack, RandomProgressKeepsTheBarsPromises) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        DnFakeReset();
        std::mt19937 random(seed);
        auto         below = [&random](u32 n) { return n ? (u32)(random() % n) : 0u; };

        FcProgress & p  = g_dnFake.progress;
        p.totalFileCount = 5 + below(300);
        p.downloadIndex  = below(p.totalFileCount / 2);
        p.noTransferCount = below(p.downloadIndex + 1);
        p.bloatIndex     = below(p.downloadIndex + 1);
        p.totalBytes     = 0xFFFFFFFFu - below(1u << 20);
        bool frozen      = seed % 4 == 0;
        DownloadTrackStart(frozen, seed % 3 == 0);

        u32 bar     = 0;
        u32 percent = 0;
        for (unsigned poll = 0; poll < 3000 && p.bloatIndex < p.totalFileCount; ++poll) {
            g_dnFake.nowMs += below(4) == 0 ? below(400) : below(12);
            switch (below(6)) {
                case 0:
                case 1: {  // bytes of the current file
                    u32 chunk = below(20000);
                    p.totalBytes += chunk;
                    if (p.downloadIndex < p.totalFileCount) {
                        if (!p.fileSize)
                            p.fileSize = 1 + below(200000);
                        p.fileBytes = p.fileBytes + chunk < p.fileSize ? p.fileBytes + chunk : p.fileSize;
                    }
                    break;
                }
                case 2:  // a file received, perhaps one found in the archive
                    if (p.downloadIndex < p.totalFileCount) {
                        ++p.downloadIndex;
                        if (below(5) == 0)
                            ++p.noTransferCount;
                        p.fileBytes = p.fileSize = 0;
                    }
                    break;
                case 3:
                case 4: {  // files stored, sometimes many at once
                    u32 n = below(3) == 0 ? below(40) : 1;
                    for (; n && p.bloatIndex < p.downloadIndex; --n)
                        ++p.bloatIndex;
                    break;
                }
                case 5:
                    p.waiting = below(8) == 0;
                    if (frozen && below(50) == 0) {
                        const u32 id = 0x2000;
                        DownloadRequest(1, &id, DOWNLOAD_FLAG_UNFREEZE);
                        frozen = false;
                    }
                    break;
            }
            TrackFigures f = TrackPoll();
            ASSERT_GE(f.bar, bar) << "seed " << seed << " poll " << poll;
            ASSERT_GE(f.percent, percent);
            if (p.bloatIndex < p.totalFileCount) {
                ASSERT_LT(f.bar, (u32)DOWNLOAD_BAR_FULL) << "seed " << seed << " poll " << poll;
            }
            if (frozen) {
                ASSERT_EQ(0u, f.bar);
            }
            ASSERT_EQ(f.bar * 100 / 4096, f.percent);
            bar     = f.bar;
            percent = f.percent;
        }
        // Let the rest arrive and be stored.
        p.downloadIndex = p.bloatIndex = p.totalFileCount;
        p.fileBytes = p.fileSize = 0;
        p.waiting                = 0;
        if (frozen) {
            const u32 id = 0x2000;
            DownloadRequest(1, &id, DOWNLOAD_FLAG_UNFREEZE);
        }
        g_dnFake.nowMs += 100;
        TrackFigures f = TrackPoll();
        EXPECT_EQ((u32)DOWNLOAD_BAR_FULL, f.bar) << "seed " << seed;
        EXPECT_EQ(100u, f.percent);
        EXPECT_EQ((u32)DOWNLOAD_PHASE_LOADING, f.phase);
    }
}

// Samples 100 ms apart of 10,000 bytes each: 100,000 bytes per second. A
// silence up to twice that gap changes nothing; a longer one counts its
// excess against the rate.
TEST_F(DnTrack, ASilentIntervalLowersTheRate) {
    DownloadTrackStart(false, false);
    g_dnFake.progress.totalFileCount = 1;
    g_dnFake.progress.fileSize       = 1000000;
    for (int sample = 0; sample < 12; ++sample) {
        g_dnFake.nowMs += 100;
        g_dnFake.progress.totalBytes += 10000;
        g_dnFake.progress.fileBytes += 10000;
        TrackPoll();
    }
    u32 last = g_dnFake.nowMs;
    struct Case {
        u32 silenceMs;
        u32 rate;
    };
    const Case cases[] = { { 0, 100000 }, { 150, 100000 }, { 200, 100000 }, { 500, 70000 }, { 1200, 41176 } };
    for (const Case & c : cases) {
        g_dnFake.nowMs = last + c.silenceMs;
        EXPECT_EQ(c.rate, TrackPoll().rate) << c.silenceMs;
    }

    // New bytes end the silence, which now lies between two samples:
    // 70,000 bytes over 6 x 100 + 1,300 ms.
    g_dnFake.nowMs += 100;
    g_dnFake.progress.totalBytes += 10000;
    g_dnFake.progress.fileBytes += 10000;
    EXPECT_EQ(36842u, TrackPoll().rate);
}

TEST_F(DnTrack, PhasesAndTheChangeSignature) {
    struct Case {
        unsigned state;
        u32      downloadIndex;
        u32      bloatIndex;
        bool     frozen;
        u32      phase;
        u32      files;
        u32      signature;  // with 5,000 bytes and no rate
    };
    const u32 none = 0xFFFFFFFFu;
    const Case cases[] = {
        { FILECLI_STATE_LOOKUP, 0, 0, false, 0, none, none },
        { FILECLI_STATE_KNOWN, 0, 0, false, 0, none, none },
        { FILECLI_STATE_CONNECTED, 1, 0, false, 2, 3, (2u << 22) + 5000 + 3 },
        { FILECLI_STATE_CONNECTED, 4, 1, false, 3, 0, (3u << 22) + 5000 },
        { FILECLI_STATE_DONE, 4, 4, false, 4, 0, (4u << 22) + 0xC8000000u + 5000 },
        { FILECLI_STATE_DONE, 4, 4, true, 0, none, 5000 + none },
        { FILECLI_STATE_CONNECT_FAILURE, 1, 0, false, 5, none, (5u << 22) + none },
    };
    for (const Case & c : cases) {
        g_dnFake.progress                = {};
        g_dnFake.progress.totalFileCount = 4;
        DownloadTrackStart(c.frozen, false);
        g_dnFake.nowMs += 1000;
        g_dnFake.progress.downloadIndex = c.downloadIndex;
        g_dnFake.progress.bloatIndex    = c.bloatIndex;
        g_dnFake.progress.totalBytes    = 5000;
        // A huge file keeps the bar below one per cent until all is stored.
        g_dnFake.progress.fileSize = 0x10000000;
        g_dnFake.clientState       = c.state;
        TrackFigures f                  = TrackPoll();
        EXPECT_EQ(c.phase, f.phase) << c.state << " " << c.bloatIndex;
        EXPECT_EQ(c.files, f.files) << c.state << " " << c.bloatIndex;
        EXPECT_EQ(c.signature, f.signature) << c.state << " " << c.bloatIndex;
        bool connected = c.state == FILECLI_STATE_CONNECTED || c.state == FILECLI_STATE_DONE;
        EXPECT_EQ(connected ? 5000u : 0u, f.bytes);
        u32 status = 1;
        DownloadGetStatus(&status);
        EXPECT_EQ(connected ? 5000u : 0u, status);
        // Nothing new: the same signature, so the windows need not redraw.
        EXPECT_EQ(f.signature, TrackPoll().signature);
        DownloadTrackEnd();
    }

    g_dnFake.clientState = 5;
    EXPECT_ASSERTION(TrackPoll(), "No valid case for switch variable 'state'");
}

TEST_F(DnTrack, ArchiveChangesAreCommittedInBatchesWhileTracking) {
    DownloadTrackStart(false, false);
    EXPECT_EQ(std::vector<unsigned>({ 0 }), g_dnFake.autoCommits);
    const u32 start = g_dnFake.nowMs;
    for (u32 ms : { 1000u, 4999u }) {
        g_dnFake.nowMs = start + ms;
        TrackPoll();
    }
    EXPECT_EQ(1u, g_dnFake.autoCommits.size());
    g_dnFake.nowMs = start + 5000;  // past the wrap of the clock
    TrackPoll();
    g_dnFake.nowMs += 4000;
    TrackPoll();
    EXPECT_EQ(std::vector<unsigned>({ 0, 0 }), g_dnFake.autoCommits);
    DownloadTrackEnd();
    EXPECT_EQ(std::vector<unsigned>({ 0, 0, 1 }), g_dnFake.autoCommits);
}

}  // namespace
