// DnApiTest: tests of the download API: priorities, batching, cancelable requests, the cinematic hold and callbacks.
#include "DnFake.h"
#include "Base/Rtl/Prop.h"
#include "Game/Const/Const.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

class DnApi : public ::testing::Test {
protected:
    void SetUp () override { DnFakeReset(); }
    void TearDown () override { DnFakeRestore(); }
};

const u32 kApiIdsA[] = { 0x2001, 0x2002 };
const u32 kApiIdsB[] = { 0x2003 };
const u32 kApiIdsC[] = { 0x2004, 0x2005, 0x2006 };
const u32 kApiIdsD[] = { 0x2007 };

std::vector<u32> ApiIds (std::initializer_list<u32> ids) {
    return std::vector<u32>(ids);
}

TEST_F(DnApi, PriorityRuleGivesTheFileClientFlagByte) {
    struct Case {
        unsigned flags;
        unsigned expected;
    };
    const Case cases[] = {
        { 0, 0x01 },
        { DOWNLOAD_FLAG_CANCELABLE, 0x01 },
        { DOWNLOAD_FLAG_UNFREEZE, 0x01 },
        { DOWNLOAD_FLAG_HIGH_PRIORITY, 0x02 },
        { DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE, 0x00 },
        { DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE_EXTRA, 0x00 },
        // High wins over low.
        { DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE, 0x02 },
        { DOWNLOAD_FLAG_NO_DEPENDS, 0x21 },
        { DOWNLOAD_FLAG_WHOLE_TABLE, 0x41 },
        { DOWNLOAD_FLAG_NO_DEPENDS | DOWNLOAD_FLAG_WHOLE_TABLE | DOWNLOAD_FLAG_HIGH_PRIORITY, 0x62 },
        { DOWNLOAD_FLAG_NO_DEPENDS | DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE, 0x20 },
    };
    for (const Case & c : cases) {
        g_dnFake.requests.clear();
        DownloadRequest(arrsize(kApiIdsA), kApiIdsA, c.flags);
        ASSERT_EQ(1u, g_dnFake.requests.size()) << std::hex << c.flags;
        EXPECT_EQ(c.expected, g_dnFake.requests[0].flags) << std::hex << c.flags;
        EXPECT_EQ(c.expected, DownloadGetRequestFlags(c.flags)) << std::hex << c.flags;
        EXPECT_EQ(ApiIds({ 0x2001, 0x2002 }), g_dnFake.requests[0].baseIds);
    }
}

TEST_F(DnApi, ModesSetTheFileClientModeWordAndModeFiveIsFatal) {
    const u32 words[DOWNLOAD_MODES] = { 0x00000001, 0x40000002, 0x40000002, 0x00000001, 0xC0000002 };
    for (unsigned mode = 0; mode < DOWNLOAD_MODES; ++mode) {
        g_dnFake.modes.clear();
        DownloadSetMode(mode);
        ASSERT_EQ(1u, g_dnFake.modes.size()) << mode;
        EXPECT_EQ(words[mode], g_dnFake.modes[0]) << mode;
    }

    // The refused mode changes nothing: the batch of the mode before stays.
    DownloadSetMode(2);
    DownloadRequest(arrsize(kApiIdsA), kApiIdsA, 0);
    g_dnFake.modes.clear();
    EXPECT_ASSERTION(DownloadSetMode(5), "No valid case for switch variable 'mode'");
    EXPECT_TRUE(g_dnFake.modes.empty());
    EXPECT_TRUE(g_dnFake.requests.empty());
}

TEST_F(DnApi, BatchingJoinsRequestsUntilOtherFlagsFlushThem) {
    DownloadSetMode(2);
    const unsigned flags = DOWNLOAD_FLAG_CANCELABLE;
    DownloadRequest(arrsize(kApiIdsA), kApiIdsA, flags);
    DownloadRequest(arrsize(kApiIdsB), kApiIdsB, flags);
    DownloadRequest(arrsize(kApiIdsC), kApiIdsC, flags);
    DownloadRequest(0, nullptr, DOWNLOAD_FLAG_HIGH_PRIORITY);
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_FALSE(DownloadIsActive());

    // Other flags: the three go out as one request, the fourth opens a batch.
    DownloadRequest(arrsize(kApiIdsD), kApiIdsD, DOWNLOAD_FLAG_HIGH_PRIORITY);
    ASSERT_EQ(1u, g_dnFake.requests.size());
    EXPECT_EQ(ApiIds({ 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006 }), g_dnFake.requests[0].baseIds);
    EXPECT_EQ(0x01u, g_dnFake.requests[0].flags);
    EXPECT_TRUE(DownloadIsActive());

    // Setting a mode sends the open batch before the mode changes.
    DownloadSetMode(0);
    ASSERT_EQ(2u, g_dnFake.requests.size());
    EXPECT_EQ(ApiIds({ 0x2007 }), g_dnFake.requests[1].baseIds);
    EXPECT_EQ(0x02u, g_dnFake.requests[1].flags);

    // Without batching a request goes out at once.
    DownloadRequest(arrsize(kApiIdsB), kApiIdsB, flags);
    EXPECT_EQ(3u, g_dnFake.requests.size());

    // Only the cancelable requests were kept: cancelling all cancels those.
    DownloadCancelAll();
    EXPECT_EQ(std::vector<unsigned>({ g_dnFake.requests[0].sequence, g_dnFake.requests[2].sequence }),
              g_dnFake.canceled);
    g_dnFake.canceled.clear();
    DownloadCancelAll();
    EXPECT_TRUE(g_dnFake.canceled.empty());
}

TEST_F(DnApi, CancelAllSkipsFinishedRequestsAndSendsTheBatchFirst) {
    DownloadRequest(arrsize(kApiIdsA), kApiIdsA, DOWNLOAD_FLAG_CANCELABLE);
    DownloadRequest(arrsize(kApiIdsB), kApiIdsB, DOWNLOAD_FLAG_CANCELABLE_EXTRA);
    g_dnFake.requestStates[g_dnFake.requests[0].sequence] = FILECLI_STATE_DONE;
    DownloadSetMode(1);
    DownloadRequest(arrsize(kApiIdsC), kApiIdsC, DOWNLOAD_FLAG_CANCELABLE);
    DownloadCancelAll();
    ASSERT_EQ(3u, g_dnFake.requests.size());
    EXPECT_EQ(std::vector<unsigned>({ g_dnFake.requests[2].sequence, g_dnFake.requests[1].sequence }),
              g_dnFake.canceled);
}

TEST_F(DnApi, MisuseIsFatal) {
    struct Case {
        unsigned     flags;
        bool         loadingScreen;
        bool         enabled;
        const char * text;
    };
    const Case cases[] = {
        { DOWNLOAD_FLAG_LOW_PRIORITY, false, true, "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || (flags & (" },
        { DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_HIGH_PRIORITY, false, true,
          "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || (flags & (" },
        { DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE, true, true,
          "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive()" },
        { DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE_EXTRA, true, true,
          "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive()" },
        { 0, false, false, "count && DownloadIsEnabled()" },
    };
    for (const Case & c : cases) {
        DownloadEnable(c.enabled);
        DownloadTrackStart(false, c.loadingScreen);
        EXPECT_EQ(c.loadingScreen, DownloadTrackQuery());
        EXPECT_ASSERTION(DownloadRequest(arrsize(kApiIdsA), kApiIdsA, c.flags), c.text);
        DownloadTrackEnd();
    }
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_FALSE(DownloadIsActive());

    // Pumping sends requests from the game's own context only.
    DownloadEnable(true);
    g_dnFake.pumps = 0;
    DownloadPump();
    EXPECT_EQ(1u, g_dnFake.pumps);
    PropContext * previous = PropContextGet();
    PropContext * worker   = PropContextCreate(PROP_FLAG_NO_CREATE);
    PropContextSet(worker);
    EXPECT_ASSERTION(DownloadPump(), "PropIsInteractive()");
    PropContextSet(previous);
    PropContextDestroy(worker);
    EXPECT_EQ(1u, g_dnFake.pumps);
}

TEST_F(DnApi, CinematicHoldCancelsAndReleaseSubmitsAgain) {
    DownloadRequest(arrsize(kApiIdsA), kApiIdsA, DOWNLOAD_FLAG_CANCELABLE);
    DownloadRequest(arrsize(kApiIdsB), kApiIdsB, DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_HIGH_PRIORITY);
    DownloadRequest(arrsize(kApiIdsC), kApiIdsC, DOWNLOAD_FLAG_CANCELABLE);
    DownloadRequest(arrsize(kApiIdsD), kApiIdsD, 0);
    unsigned seqA = g_dnFake.requests[0].sequence;
    unsigned seqB = g_dnFake.requests[1].sequence;
    unsigned seqC = g_dnFake.requests[2].sequence;
    g_dnFake.requestStates[seqC] = FILECLI_STATE_DONE;

    DownloadSetCinematicHold(true);
    EXPECT_EQ(std::vector<unsigned>({ seqA, seqB }), g_dnFake.canceled);

    // During the hold cancelable requests wait; others go out. A low-priority
    // request under the loading screen waits too, and goes out on release
    // once the screen has gone.
    DownloadTrackStart(false, true);
    g_dnFake.requests.clear();
    DownloadRequest(arrsize(kApiIdsC), kApiIdsC, DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_LOW_PRIORITY);
    DownloadRequest(arrsize(kApiIdsD), kApiIdsD, DOWNLOAD_FLAG_HIGH_PRIORITY);
    ASSERT_EQ(1u, g_dnFake.requests.size());
    EXPECT_EQ(ApiIds({ 0x2007 }), g_dnFake.requests[0].baseIds);
    DownloadTrackEnd();

    // A second hold cancels nothing again.
    g_dnFake.canceled.clear();
    DownloadSetCinematicHold(true);
    EXPECT_TRUE(g_dnFake.canceled.empty());

    // The file client finishing everything meanwhile does not drop what the
    // hold keeps.
    g_dnFake.clientState = FILECLI_STATE_DONE;
    DownloadPoll(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_dnFake.clientState = FILECLI_STATE_CONNECTED;

    g_dnFake.requests.clear();
    DownloadSetCinematicHold(false);
    ASSERT_EQ(3u, g_dnFake.requests.size());
    EXPECT_EQ(ApiIds({ 0x2001, 0x2002 }), g_dnFake.requests[0].baseIds);
    EXPECT_EQ(0x01u, g_dnFake.requests[0].flags);
    EXPECT_EQ(ApiIds({ 0x2003 }), g_dnFake.requests[1].baseIds);
    EXPECT_EQ(0x02u, g_dnFake.requests[1].flags);
    EXPECT_EQ(ApiIds({ 0x2004, 0x2005, 0x2006 }), g_dnFake.requests[2].baseIds);
    EXPECT_EQ(0x00u, g_dnFake.requests[2].flags);

    // The new sequences are the ones kept: cancelling all cancels them.
    DownloadSetCinematicHold(false);
    EXPECT_EQ(3u, g_dnFake.requests.size());
    DownloadCancelAll();
    std::vector<unsigned> resubmitted;
    for (const DnFakeRequest & request : g_dnFake.requests)
        resubmitted.push_back(request.sequence);
    EXPECT_EQ(resubmitted, g_dnFake.canceled);
    for (unsigned old : { seqA, seqB, seqC })
        EXPECT_EQ(resubmitted.end(), std::find(resubmitted.begin(), resubmitted.end(), old));
}

unsigned g_apiReceivedRuns;
unsigned g_apiCompleteRuns;
unsigned g_apiOtherRuns;
void ApiOnReceived () {
    ++g_apiReceivedRuns;
}
void ApiOnComplete () {
    ++g_apiCompleteRuns;
}
void ApiOnOther () {
    ++g_apiOtherRuns;
}

TEST_F(DnApi, CallbacksRunOnceWhenTheirMomentComes) {
    g_apiReceivedRuns = g_apiCompleteRuns = g_apiOtherRuns = 0;

    // Nothing active: run at once, not kept.
    DownloadAddCallback(ApiOnOther, true);
    EXPECT_EQ(1u, g_apiOtherRuns);

    DownloadRequest(arrsize(kApiIdsA), kApiIdsA, DOWNLOAD_FLAG_CANCELABLE);
    ASSERT_TRUE(DownloadIsActive());
    DownloadAddCallback(ApiOnReceived, false);
    DownloadAddCallback(ApiOnReceived, false);
    DownloadAddCallback(ApiOnComplete, true);
    DownloadAddCallback(ApiOnComplete, true);
    DownloadAddCallback(ApiOnOther, false);
    DownloadRemoveCallback(ApiOnOther);
    EXPECT_EQ(0u, g_apiReceivedRuns + g_apiCompleteRuns);
    EXPECT_EQ(1u, g_apiOtherRuns);

    // Files still to come: nothing runs.
    g_dnFake.progress.totalFileCount = 2;
    g_dnFake.progress.downloadIndex  = 1;
    DownloadPoll(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(0u, g_apiReceivedRuns + g_apiCompleteRuns);
    EXPECT_TRUE(DownloadIsActive());

    // All received, the file client still storing: only the received ones.
    g_dnFake.progress.downloadIndex = 2;
    DownloadPoll(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(1u, g_apiReceivedRuns);
    EXPECT_EQ(0u, g_apiCompleteRuns);
    EXPECT_FALSE(DownloadIsActive());

    g_dnFake.clientState = FILECLI_STATE_DONE;
    u32 bytes            = 1;
    EXPECT_EQ((unsigned)FILECLI_STATE_DONE, DownloadGetStatus(&bytes));
    EXPECT_EQ(1u, g_apiReceivedRuns);
    EXPECT_EQ(1u, g_apiCompleteRuns);
    EXPECT_EQ(1u, g_apiOtherRuns);

    // Everything done freed the kept requests: there is nothing to cancel.
    DownloadPoll(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    DownloadCancelAll();
    EXPECT_TRUE(g_dnFake.canceled.empty());
    EXPECT_EQ(1u, g_apiCompleteRuns);
}

TEST_F(DnApi, UpdateRequestsReplaceThePrefetchOfTheInterfaceStates) {
    unsigned    count1 = 0, count2 = 0;
    const u32 * ids1   = ConstManifestGet(CONST_MANIFEST_PREFETCH, &count1);
    const u32 * ids2   = ConstManifestGet(CONST_MANIFEST_EXTRA, &count2);

    DownloadRequest(arrsize(kApiIdsA), kApiIdsA, DOWNLOAD_FLAG_CANCELABLE);
    DownloadUpdateRequests();
    ASSERT_EQ(3u, g_dnFake.requests.size());
    EXPECT_EQ(std::vector<u32>(ids1, ids1 + count1), g_dnFake.requests[1].baseIds);
    EXPECT_EQ(0x01u, g_dnFake.requests[1].flags);
    EXPECT_EQ(std::vector<u32>(ids2, ids2 + count2), g_dnFake.requests[2].baseIds);
    EXPECT_EQ(0x00u, g_dnFake.requests[2].flags);
    EXPECT_TRUE(g_dnFake.canceled.empty());

    // The loading screen's form cancels the extra requests and asks for
    // the first list at normal priority, kept nowhere.
    DownloadUpdateRequestsLoading();
    EXPECT_EQ(std::vector<unsigned>({ g_dnFake.requests[1].sequence, g_dnFake.requests[2].sequence }),
              g_dnFake.canceled);
    ASSERT_EQ(4u, g_dnFake.requests.size());
    EXPECT_EQ(std::vector<u32>(ids1, ids1 + count1), g_dnFake.requests[3].baseIds);
    EXPECT_EQ(0x01u, g_dnFake.requests[3].flags);

    g_dnFake.canceled.clear();
    DownloadUpdateRequestsLoading();
    EXPECT_TRUE(g_dnFake.canceled.empty());
    DownloadCancelAll();
    EXPECT_EQ(std::vector<unsigned>({ g_dnFake.requests[0].sequence }), g_dnFake.canceled);
}

}  // namespace
