// MissionClockTest: the mission clock, the timed score entries and the progress bars on a clock the test moves.
#include "MissionTestFixture.h"

#include <math.h>

namespace {

u32 Clock () {
    u32 value = 0xDEAD;
    EXPECT_TRUE(MissionCliGetClock(&value));
    return value;
}

//============================================================================
// Mission clock
//============================================================================
TEST_F(MissionTest, ACountdownReadsItsRemainderThenZero) {
    u32 value = 1;
    EXPECT_FALSE(MissionCliGetClock(&value));
    EXPECT_EQ(0u, value);

    MissionCliOnClockStart(L"Time left", 0x2, 5000, 60000);
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_CLOCK_CHANGED, { 0, 1 } } }), g_missionHeard);
    EXPECT_STREQ(L"Time left", MissionCliGetContext()->clock->text);
    EXPECT_EQ(55000u, Clock());
    Advance(54999);
    EXPECT_EQ(1u, Clock());
    Advance(1);
    EXPECT_EQ(0u, Clock());
    Advance(100000);
    EXPECT_EQ(0u, Clock());
}

TEST_F(MissionTest, AClockWithoutLimitCountsUpFromTheElapsedTimeSent) {
    MissionCliOnClockStart(L"", 0x1, 7000, 0);
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_CLOCK_CHANGED, { 1, 0 } } }), g_missionHeard);
    EXPECT_EQ(7000u, Clock());
    Advance(2500);
    EXPECT_EQ(9500u, Clock());

    // Stopped, it keeps the elapsed time sent.
    MissionCliOnClockStop(8000);
    Advance(5000);
    EXPECT_EQ(8000u, Clock());
}

TEST_F(MissionTest, CorrectionsOnlyEverShrinkTheShownTime) {
    MissionCliOnClockStart(L"", 0, 10000, 0);
    g_missionHeard.clear();
    struct Case {
        u32  elapsed;
        u32  shown;
        bool broadcast;
    };
    const Case running[] = {
        { 12000, 10000, false },    // larger: the clock stays
        { 10000, 10000, false },
        { 9000, 9000, true },       // smaller: it moves back
        { 0, 0, true },
    };
    for (const Case & c : running) {
        g_missionHeard.clear();
        MissionCliOnClockCorrect(c.elapsed);
        EXPECT_EQ(c.shown, Clock()) << c.elapsed;
        EXPECT_EQ(c.broadcast, !g_missionHeard.empty()) << c.elapsed;
    }
    // Stopped, a different value is taken either way.
    MissionCliOnClockStop(3000);
    const Case stopped[] = { { 4000, 4000, true }, { 4000, 4000, false }, { 1000, 1000, true } };
    for (const Case & c : stopped) {
        g_missionHeard.clear();
        MissionCliOnClockCorrect(c.elapsed);
        EXPECT_EQ(c.shown, Clock()) << c.elapsed;
        EXPECT_EQ(c.broadcast, !g_missionHeard.empty()) << c.elapsed;
    }
}

TEST_F(MissionTest, ClockTextRestartAndRemoval) {
    // Messages for a missing clock are ignored.
    MissionCliOnClockCorrect(5);
    MissionCliOnClockStop(5);
    MissionCliOnClockText(L"x", 1);
    MissionCliOnClockRemove();
    EXPECT_TRUE(g_missionHeard.empty());

    MissionCliOnClockStart(L"One", 0x2, 0, 0);
    MissionCliOnClockText(L"Two", 1);
    EXPECT_STREQ(L"Two", MissionCliGetContext()->clock->text);
    MissionCliOnClockText(L"Three", 0);
    MissionCliOnClockStart(L"Four", 0, 0, 0);
    MissionCliOnClockRemove();
    EXPECT_EQ((std::vector<MissionHeard>{
                  { UI_MSG_MISSION_CLOCK_CHANGED, { 0, 1 } },
                  { UI_MSG_MISSION_CLOCK_CHANGED, { 1, 1 } },
                  { UI_MSG_MISSION_CLOCK_CHANGED, { 0, 1 } },
                  { UI_MSG_MISSION_CLOCK_REMOVED, {} },
                  { UI_MSG_MISSION_CLOCK_CHANGED, { 0, 0 } },
                  { UI_MSG_MISSION_CLOCK_REMOVED, {} },
              }),
              g_missionHeard);
    u32 value = 1;
    EXPECT_FALSE(MissionCliGetClock(&value));
}

//============================================================================
// Score entries
//============================================================================
void SetScore (u32 index, u32 flags, u32 limit) {
    MissionScoreRecord record = { flags, limit, L"First", 0xFF00FF00, L"Second", 0xFFFF0000, 4, 5 };
    MissionCliOnScoreSet(index, record);
}

TEST_F(MissionTest, PauseAndResumeContinueFromTheElapsedTimeSent) {
    SetScore(3, MISSION_SCORE_FLAG_TIMED, 0);
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_SCORE_SET, { 3 } } }), g_missionHeard);
    Advance(1200);
    EXPECT_EQ(1200u, MissionCliGetScoreValue(3));
    MissionCliOnScorePause(3, 3000);
    Advance(10000);
    EXPECT_EQ(3000u, MissionCliGetScoreValue(3));
    MissionCliOnScoreResume(3);
    EXPECT_EQ(3000u, MissionCliGetScoreValue(3));
    Advance(500);
    EXPECT_EQ(3500u, MissionCliGetScoreValue(3));
    // A second resume while running changes nothing.
    MissionCliOnScoreResume(3);
    EXPECT_EQ(3500u, MissionCliGetScoreValue(3));

    // Counting down.
    SetScore(4, MISSION_SCORE_FLAG_TIMED, 2000);
    Advance(1500);
    EXPECT_EQ(500u, MissionCliGetScoreValue(4));
    Advance(600);
    EXPECT_EQ(0u, MissionCliGetScoreValue(4));
}

TEST_F(MissionTest, UntimedAndMissingScoreEntriesReadZero) {
    SetScore(0, 0, 0);
    Advance(1000);
    EXPECT_EQ(0u, MissionCliGetScoreValue(0));
    MissionCliOnScorePause(0, 3000);
    MissionCliOnScoreResume(0);
    EXPECT_EQ(0u, MissionCliGetScoreValue(0));
    EXPECT_EQ(0u, MissionCliGetContext()->scores[0]->flags);
    EXPECT_EQ(0u, MissionCliGetScoreValue(1));
    EXPECT_EQ(0u, MissionCliGetScoreValue(1000));

    g_missionHeard.clear();
    MissionCliOnScoreRemove(0);
    MissionCliOnScoreRemove(200);
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_SCORE_REMOVED, { 0 } },
                                          { UI_MSG_MISSION_SCORE_REMOVED, { 200 } } }),
              g_missionHeard);
    EXPECT_EQ(nullptr, MissionCliGetContext()->scores[0]);

    CTestLogCapture log;
    SetScore(MISSION_SCORE_ENTRIES, MISSION_SCORE_FLAG_TIMED, 0);
    EXPECT_EQ(1, log.Count(L"MissionCliOnScoreSet (index 256)"));
    EXPECT_EQ(1u, MissionCliGetContext()->scores.Count());
}

//============================================================================
// Progress bars
//============================================================================
MissionProgressData Bar (unsigned id) {
    MissionProgressData data;
    EXPECT_TRUE(MissionCliProgressGet(id, &data)) << id;
    return data;
}

TEST_F(MissionTest, BarsTickTowardsTheirRateAndStayWithinZeroAndOne) {
    MissionCliOnProgressCreate(1, L"Up", L"", 0xFE, 0.5f, 0.9f, 7, 8);
    MissionCliOnProgressCreate(2, L"", L"Down", 3, -2.0f, 0.9f, 0, 0);
    MissionCliOnProgressCreate(3, L"", L"", 3, 0.25f, 0.5f, 0, 0);
    EXPECT_EQ((std::vector<MissionHeard>{ { UI_MSG_MISSION_PROGRESS_CREATED, { 1 } },
                                          { UI_MSG_MISSION_PROGRESS_CREATED, { 2 } },
                                          { UI_MSG_MISSION_PROGRESS_CREATED, { 3 } } }),
              g_missionHeard);
    MissionProgressData one = Bar(1);
    EXPECT_EQ(-2, one.value);
    EXPECT_STREQ(L"Up", one.codedContentText);
    EXPECT_EQ(nullptr, one.text2);
    EXPECT_EQ(7u, one.a);
    EXPECT_EQ(nullptr, Bar(2).codedContentText);

    MissionCliProgressTick(1.0f);
    EXPECT_EQ(1.0f, Bar(1).fraction);
    EXPECT_EQ(0.0f, Bar(2).fraction);
    EXPECT_EQ(0.75f, Bar(3).fraction);
    MissionCliProgressTick(0.5f);
    EXPECT_EQ(0.875f, Bar(3).fraction);

    MissionCliOnProgressUpdate(2, 0x80, 0.0f, 0.25f, 1, 2);
    EXPECT_EQ(-128, Bar(2).value);
    EXPECT_EQ(0.25f, Bar(2).fraction);
    MissionCliOnProgressTexts(2, L"Now", L"");
    EXPECT_STREQ(L"Now", Bar(2).codedContentText);
    EXPECT_EQ(nullptr, Bar(2).text2);

    MissionProgressData none;
    memset(&none, 0xCC, sizeof(none));
    EXPECT_FALSE(MissionCliProgressGet(4, &none));
    EXPECT_EQ(0u, none.id);
    EXPECT_EQ(nullptr, none.codedContentText);
    EXPECT_EQ(0.0f, none.fraction);
}

TEST_F(MissionTest, ARemovedBarCanStillBeReadWhileItsRemovalIsBroadcast) {
    MissionCliOnProgressCreate(5, L"Going", L"", 1, 0.0f, 0.5f, 0, 0);
    MissionCliOnProgressCreate(6, L"Staying", L"", 1, 0.1f, 0.5f, 0, 0);
    std::vector<std::wstring> readDuringRemoval;
    g_missionOnHeard = [&](u32 msgId, const void *) {
        MissionProgressData data;
        if (msgId == UI_MSG_MISSION_PROGRESS_REMOVED && MissionCliProgressGet(5, &data))
            readDuringRemoval.push_back(data.codedContentText);
    };
    MissionCliOnProgressRemove(5);
    EXPECT_EQ(std::vector<std::wstring>{ L"Going" }, readDuringRemoval);
    MissionProgressData data;
    EXPECT_FALSE(MissionCliProgressGet(5, &data));
    // The bar left the ticking list too; its id is free again.
    MissionCliProgressTick(1.0f);
    EXPECT_FLOAT_EQ(0.6f, Bar(6).fraction);
    MissionCliOnProgressCreate(5, L"Again", L"", 1, 0.0f, 0.5f, 0, 0);
    EXPECT_STREQ(L"Again", Bar(5).codedContentText);
}

TEST_F(MissionTest, BarMessagesNoBarTakesAreRefused) {
    MissionCliOnProgressCreate(31, L"Last", L"", 1, 0.0f, 0.5f, 0, 0);
    g_missionHeard.clear();
    struct Case {
        std::function<void()> send;
        const wchar_t *        logged;
    };
    const Case cases[] = {
        { [] { MissionCliOnProgressCreate(32, L"", L"", 0, 0.0f, 0.0f, 0, 0); }, L"MissionCliOnProgressCreate (bar 32)" },
        { [] { MissionCliOnProgressCreate(31, L"", L"", 0, 0.0f, 0.0f, 0, 0); }, L"MissionCliOnProgressCreate (bar 31)" },
        { [] { MissionCliOnProgressCreate(1, L"", L"", 0, NAN, 0.0f, 0, 0); }, L"MissionCliOnProgressCreate (bar 1)" },
        { [] { MissionCliOnProgressCreate(2, L"", L"", 0, 0.0f, INFINITY, 0, 0); }, L"MissionCliOnProgressCreate (bar 2)" },
        { [] { MissionCliOnProgressRemove(0); }, L"MissionCliOnProgressRemove (bar 0)" },
        { [] { MissionCliOnProgressRemove(255); }, L"MissionCliOnProgressRemove (bar 255)" },
        { [] { MissionCliOnProgressUpdate(3, 0, 0.0f, 0.0f, 0, 0); }, L"MissionCliOnProgressUpdate (bar 3)" },
        { [] { MissionCliOnProgressUpdate(31, 0, NAN, 0.0f, 0, 0); }, L"MissionCliOnProgressUpdate (bar 31)" },
        { [] { MissionCliOnProgressTexts(40, L"", L""); }, L"MissionCliOnProgressTexts (bar 40)" },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        c.send();
        EXPECT_EQ(1, log.Count(c.logged)) << std::wstring(c.logged);
    }
    EXPECT_TRUE(g_missionHeard.empty());
    EXPECT_EQ(1u, MissionCliGetContext()->barList.Count());
    EXPECT_EQ(0.5f, Bar(31).fraction);
    EXPECT_STREQ(L"Last", Bar(31).codedContentText);
}

TEST_F(MissionTest, TheGameResetFreesScoresAndBars) {
    SetScore(2, MISSION_SCORE_FLAG_TIMED, 0);
    MissionCliOnProgressCreate(4, L"Bar", L"", 1, 0.0f, 0.5f, 0, 0);
    g_missionHeard.clear();
    MissionCliContextReset(MissionCliGetContext());
    EXPECT_TRUE(g_missionHeard.empty());
    EXPECT_EQ(0u, MissionCliGetScoreValue(2));
    MissionProgressData data;
    EXPECT_FALSE(MissionCliProgressGet(4, &data));
    MissionCliOnProgressCreate(4, L"Bar", L"", 1, 0.0f, 0.5f, 0, 0);
    EXPECT_TRUE(MissionCliProgressGet(4, &data));
}

}  // namespace
