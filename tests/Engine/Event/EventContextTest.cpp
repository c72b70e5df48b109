// EventContextTest: tests of event contexts and the scheduler.
#include "EventTestDrive.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Os/Win32/OsDataDir.h"
#include "Base/Os/Win32/OsTime.h"
#include "Engine/Event/EventInt.h"
#include "TestUtil.h"

#include <atomic>
#include <string.h>

namespace {

std::vector<std::string> g_order;
std::vector<u32>         g_elapsed;
std::vector<u64>         g_updateTicks;     // performance counter at each frame update
// The scheduler's start of each paced frame: the handler is reached a varying
// time after it (more on a loaded machine), so the pacing rule is checked on
// these, not on the handler's own ticks.
std::vector<u64>         g_frameStarts;
std::vector<u64>         g_updateEnds;
unsigned                 g_destroyCalls;
unsigned                 g_slowTurn;        // the frame update of this number sleeps

void OnUpdateRecord (const EventInfo * info, const void * data) {
    g_order.push_back("update");
    u32 elapsed;
    memcpy(&elapsed, data, sizeof(elapsed));
    EXPECT_EQ(info->bytes, 4u);
    g_elapsed.push_back(elapsed);
}

void OnUpdateTime (const EventInfo * info, const void * data) {
    g_updateTicks.push_back(OsTimeGetPerformanceCounter());
    g_frameStarts.push_back(EventContextGetActive()->frameStart);
    if (g_slowTurn && g_updateTicks.size() == g_slowTurn)
        Sleep(30);
    g_updateEnds.push_back(OsTimeGetPerformanceCounter());
}

void OnPost (const EventInfo * info, const void * data) {
    g_order.push_back("post");
}

void OnKey (const EventInfo * info, const void * data) {
    g_order.push_back("key");
}

void OnTimer (const EventInfo * info, const void * data) {
    g_order.push_back("timer");
}

void OnTimersRan (const EventInfo * info, const void * data) {
    g_order.push_back("timers-ran");
}

void OnQuit (const EventInfo * info, const void * data) {
    EXPECT_EQ(info->bytes, 0u);
    g_order.push_back("quit");
}

void OnDestroy () {
    ++g_destroyCalls;
}

double TicksToMs (u64 ticks) {
    return (double)OsTimeTicksToUs(ticks) / 1000.0;
}

class EventContextTest : public EventDriveTest {
protected:
    void SetUp () override {
        g_order.clear();
        g_elapsed.clear();
        g_updateTicks.clear();
        g_frameStarts.clear();
        g_updateEnds.clear();
        g_destroyCalls = 0;
        g_slowTurn     = 0;
    }

    // Runs the context on the machine clock as the bound worker until `frames`
    // frame updates have come; returns the measured frames per second.
    // Counts in m_dueCallsWithoutFrame the calls that came when the frame
    // was already due on both of the scheduler's clocks, a period and 2 ms
    // after the last frame's start and after the time the call that ran it
    // was given, and still started no frame. A load that keeps the worker
    // away only makes calls later, so more of them due: it can never make
    // a due call that rightly ran nothing.
    double MeasureFrameRate (unsigned framesPerSecond, unsigned frames) {
        drive.Start([] { EventSetHandler(EVENT_UPDATE, OnUpdateTime, 0); });
        EventSetFrameRate(framesPerSecond);
        const u64 periodUs    = 1000000 / framesPerSecond;
        const u32 periodMs    = (u32)((periodUs + 999) / 1000);
        u32       lastTurnNow = 0;
        m_dueCallsWithoutFrame = 0;
        m_dueCalls             = 0;
        while (g_updateTicks.size() < frames + 1) {
            const size_t before = g_frameStarts.size();
            const u32    now    = TimeGetSystemMs();
            const bool   due    = before && now - lastTurnNow >= periodMs + 2 &&
                             OsTimeTicksToUs(OsTimeGetPerformanceCounter() - g_frameStarts.back()) >= periodUs + 2000;
            EventSchedulerIdleProc(now, EVENT_TEST_WORKER);
            m_dueCalls += due;
            if (g_frameStarts.size() > before)
                lastTurnNow = now;
            else if (due)
                ++m_dueCallsWithoutFrame;
        }
        drive.now = TimeGetSystemMs();
        return frames * 1000.0 / TicksToMs(g_updateTicks[frames] - g_updateTicks[0]);
    }

    unsigned m_dueCallsWithoutFrame = 0;
    unsigned m_dueCalls             = 0;
};

} // namespace

//============================================================================
// Start and turns
//============================================================================
TEST_F(EventContextTest, StartEventCarriesHeaderAndDataAndSetsTheGameClock) {
    u8 data[1144];
    for (unsigned i = 0; i < sizeof(data); ++i)
        data[i] = (u8)(i * 13);
    u64 before = ExeTimeGetFileTime();
    u32 startClock = 0, startTime = 0, startFlags = 0;
    drive.Start(
        [&] {
            EventContext * context = EventContextGetActive();
            startClock             = EventContextGetClock(context);
            startTime              = TimeGetMs();
            startFlags             = EventContextGetFlags(context);
            EXPECT_EQ(context, EventContextGetMain());
            EXPECT_FALSE(EventIsPlayback());
            EventSetHandler(EVENT_UPDATE, OnUpdateRecord, 0);
        },
        sizeof(data), data);

    EXPECT_EQ(CEventDrive::s_startInfo.mode, (u32)EVENT_MODE_LIVE);
    EXPECT_EQ(CEventDrive::s_startInfo.id, (u32)EVENT_START);
    ASSERT_EQ(CEventDrive::s_startPayload.size(), sizeof(EventStartHeader) + sizeof(data));
    EventStartHeader header;
    memcpy(&header, CEventDrive::s_startPayload.data(), sizeof(header));
    EXPECT_GE(header.fileTime, before);
    EXPECT_LE(header.fileTime, ExeTimeGetFileTime());
    EXPECT_EQ(header.bytes, sizeof(data));
    EXPECT_EQ(0, memcmp(CEventDrive::s_startPayload.data() + sizeof(header), data, sizeof(data)));
    EXPECT_EQ(startClock, header.createMs);
    EXPECT_EQ(startTime, header.createMs);
    EXPECT_EQ(startFlags, (u32)(EVENT_FLAG_INTERACTIVE | EVENT_FLAG_STARTED | 0x200));
    // The start turn has no frame update.
    EXPECT_TRUE(g_elapsed.empty());

    drive.Turn(40);
    drive.Turn(0);
    drive.Turn(1000000);
    // Elapsed from the previous turn, at most ten minutes; the clock starts at creation.
    EXPECT_EQ(g_elapsed, (std::vector<u32>{ 40, 0, 600000 }));
    EXPECT_EQ(EventContextGetClock(drive.context), header.createMs + 40 + 600000);
}

TEST_F(EventContextTest, LiveTurnPollsThenUpdatesThenDeliversThenRunsTimers) {
    drive.Start([] {
        EventSetHandler(EVENT_UPDATE, OnUpdateRecord, 1);
        EventSetHandler(EVENT_POST, OnPost, 0);
        EventSetHandler(EVENT_KEY_DOWN, OnKey, 0);
        EventSetHandler(EVENT_TIMERS_RAN, OnTimersRan, 0);
        EventSetTimer(0.0f, OnTimer, 0);
    });
    CEventDrive::s_pollHook = [](EventContext * context) {
        g_order.push_back("poll");
        u32 key[3] = { 10, 0, 0 };
        EventQueueAppend(context, EVENT_KEY_DOWN, key, sizeof(key));
    };
    EventPost(drive.context, 0, 1, nullptr, 0);
    drive.Turn();
    EXPECT_EQ(g_order, (std::vector<std::string>{ "poll", "update", "post", "key", "timer", "timers-ran" }));
}

TEST_F(EventContextTest, EngineQuitTurnPollsAndDeliversOnlyTheQuit) {
    drive.Start([] {
        EventSetHandler(EVENT_UPDATE, OnUpdateRecord, 0);
        EventSetHandler(EVENT_POST, OnPost, 0);
        EventSetHandler(EVENT_TIMERS_RAN, OnTimersRan, 0);
        EventSetHandler(EVENT_QUIT, OnQuit, 0);
        EventSetTimer(0.0f, OnTimer, 0);
    });
    EventSetDestroyCallback(OnDestroy);
    CEventDrive::s_pollHook = [](EventContext *) { g_order.push_back("poll"); };
    EventPost(drive.context, 0, 1, nullptr, 0);
    drive.Quit();
    EXPECT_EQ(g_order, (std::vector<std::string>{ "poll", "quit" }));
    EXPECT_EQ(g_destroyCalls, 1u);
}

TEST_F(EventContextTest, QueuedQuitEndsTheContextAfterTheEventsBeforeIt) {
    drive.Start([] {
        EventSetHandler(EVENT_POST, OnPost, 0);
        EventSetHandler(EVENT_QUIT, OnQuit, 0);
        EventSetHandler(EVENT_TIMERS_RAN, OnTimersRan, 0);
    });
    EventSetDestroyCallback(OnDestroy);
    drive.InTurn([] {
        EventPost(EventContextGetActive(), 0, 1, nullptr, 0);
        EventContextPostQuit();
    });
    EXPECT_EQ(g_order, (std::vector<std::string>{ "post", "quit" }));
    EXPECT_FALSE(drive.Alive());
    EXPECT_EQ(g_destroyCalls, 1u);
    EXPECT_EQ(ExeIdleProcCount(), 0u);
}

TEST_F(EventContextTest, EngineCanStartAgainAfterItsContextEnded) {
    for (int life = 0; life < 2; ++life) {
        g_elapsed.clear();
        drive.Start([] { EventSetHandler(EVENT_UPDATE, OnUpdateRecord, 0); });
        drive.Turn(5);
        EXPECT_EQ(g_elapsed.size(), 1u);
        drive.Quit();
    }
}

//============================================================================
// Crash information
//============================================================================
TEST_F(EventContextTest, CrashTextNamesMapFlagsAndElapsedTime) {
    char text[64];
    EXPECT_FALSE(EventGetCrashText(text, arrsize(text)));
    EXPECT_STREQ(text, "");

    drive.Start();
    EventStartHeader header;
    memcpy(&header, CEventDrive::s_startPayload.data(), sizeof(header));
    std::string seen;
    u32 target = header.createMs + (1 * 3600 + 2 * 60 + 3) * 1000 + 999;
    drive.InTurn([&] {
        EventContextSetWord(4000000000u);
        char inTurn[64];
        EXPECT_TRUE(EventGetCrashText(inTurn, arrsize(inTurn)));
        seen = inTurn;
    }, target - drive.now);
    EXPECT_EQ(seen, "MapId: 4000000000\r\nFlags: 0x41\r\nElapsedTime: 01:02:03\r\n");
}

// A fault in a turn reaches the crash reporter with the context's section.
// The full report is written into a scratch data folder (the child sets it;
// it can be set only once), the minidump blocked by a folder of its name.
TEST(EventCrashInfo, FaultInATurnReachesTheCrashReporter) {
    std::wstring folder = TestCurrentFolder() + L"\\EventCrash";
    std::wstring log    = folder + L"\\Orvane.log";
    if (!::testing::internal::InDeathTestChild()) {
        TestRemoveTree(folder);
        CreateDirectoryW(folder.c_str(), nullptr);
        CreateDirectoryW((folder + L"\\Crash.dmp").c_str(), nullptr);
    }
    EXPECT_EXIT(
        {
            OsSetDataDirectory((folder + L"\\").c_str());
            EdSetDumpDirectory((folder + L"\\").c_str());
            EdSetReportModeForTest(ED_REPORT_FULL);
            CEventDrive drive;
            drive.Start([] {
                EventSetHandler(EVENT_UPDATE, [](const EventInfo *, const void *) {
                    EventContextSetWord(77);
                    int * volatile bad = (int *)(uintptr_t)16;
                    *bad               = 1;
                }, 0);
            });
            drive.Turn();
            _exit(0);
        },
        [](int code) { return code != 0; }, "Exception: c0000005");
    std::string report = TestReadFile(log);
    size_t      crash  = report.find("Exception: c0000005");
    size_t      game   = report.find("*--> Game Context <--*\r\nMapId: 77\r\nFlags: 0x");
    EXPECT_NE(crash, std::string::npos);
    EXPECT_NE(game, std::string::npos);
    // Reported once, although the exception passes on to the process's filter.
    EXPECT_EQ(report.find("Exception: c0000005", crash + 1), std::string::npos);
    TestRemoveTree(folder);
}

TEST(EventCrashInfo, BreakpointInATurnIsSteppedOver) {
    EXPECT_EXIT(
        {
            static bool s_after;
            CEventDrive drive;
            drive.Start([] {
                EventSetHandler(EVENT_UPDATE, [](const EventInfo *, const void *) {
                    asm volatile("int3\n\tnop");
                    s_after = true;
                }, 0);
            });
            drive.Turn();
            _exit(s_after ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

//============================================================================
// Scheduler
//============================================================================
TEST_F(EventContextTest, UnpacedContextRunsOnEveryCallAndTheWorkerNeverWaits) {
    drive.Start([] { EventSetHandler(EVENT_UPDATE, OnUpdateRecord, 0); });
    for (int call = 0; call < 5; ++call)
        EXPECT_EQ(drive.Turn(0), 0u);
    EXPECT_EQ(g_elapsed.size(), 5u);
}

TEST_F(EventContextTest, OnlyTheBoundWorkerRunsTheInteractiveContext) {
    drive.Start([] { EventSetHandler(EVENT_UPDATE, OnUpdateRecord, 0); });
    // Bound to worker 1 by the start turn: another worker retries in a millisecond.
    EXPECT_EQ(EventSchedulerIdleProc(drive.now + 1, 2), 1u);
    EXPECT_TRUE(g_elapsed.empty());
    drive.Turn();
    EXPECT_EQ(g_elapsed.size(), 1u);
}

TEST_F(EventContextTest, PacedContextIsNotRunBeforeItsFrame) {
    drive.Start([] { EventSetHandler(EVENT_UPDATE, OnUpdateTime, 0); });
    EventSetFrameRate(20);
    // The bound worker waits in place but never reports a wait.
    while (g_updateTicks.size() < 2)
        EXPECT_EQ(EventSchedulerIdleProc(TimeGetSystemMs(), EVENT_TEST_WORKER), 0u);
    EXPECT_EQ(EventSchedulerIdleProc(TimeGetSystemMs(), EVENT_TEST_WORKER), 0u);
    EXPECT_EQ(g_updateTicks.size(), 2u);
    EXPECT_GE(TicksToMs(g_updateTicks[1] - g_updateTicks[0]), 45.0);
    drive.now = TimeGetSystemMs();
}

TEST_F(EventContextTest, OverrunningTurnIsFollowedAtOnceWithoutCatchUp) {
    g_slowTurn = 3;
    MeasureFrameRate(100, 8);
    // Turn 3 takes 30 ms of a 10-ms period: turn 4 starts as soon as the
    // worker is back, and the frames after it keep their period.
    EXPECT_LT(TicksToMs(g_updateTicks[3] - g_updateEnds[2]), 5.0);
    for (unsigned frame = 5; frame < 8; ++frame)
        EXPECT_GT(TicksToMs(g_updateTicks[frame] - g_updateTicks[frame - 1]), 8.0) << frame;
}

// The rates come from the frame-rate rules. Pacing holds its rule (note 5)
// strictly: no turn starts before one period after the last one's start, so
// the rate never exceeds the rule's; and a call of the worker that comes
// once the period is over starts the frame, so pacing never holds the rate
// below the rule's. How close a loaded machine comes to the rate is no
// behaviour to test: the idle benchmark prints the figures.
struct PacingCase {
    EventFrameLimit limit;
    unsigned        rate;
    unsigned        frames;
};

class EventPacingTest : public EventContextTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(EventPacingTest, RateFromTheRulesIsPaced) {
    const PacingCase & c = GetParam();
    ASSERT_EQ(EventCalcFrameRate(&c.limit), c.rate);
    double measured = MeasureFrameRate(c.rate, c.frames);
    double period   = 1000.0 / c.rate;
    for (unsigned frame = 1; frame <= c.frames; ++frame)
        EXPECT_GE(TicksToMs(g_frameStarts[frame] - g_frameStarts[frame - 1]), period * 0.95) << frame;
    EXPECT_LE(measured, c.rate * 1.02);
    // Nor slower than the rule: a call that finds the period over starts
    // the frame.
    EXPECT_EQ(m_dueCallsWithoutFrame, 0u) << "of " << m_dueCalls << " calls that found the frame due";
}

INSTANTIATE_TEST_SUITE_P(Rules, EventPacingTest,
                         ::testing::Values(PacingCase { { 60, 0, false, 0, 0 }, 60, 60 },   // inactive application
                                           PacingCase { { 0, 0, false, 0, 0 }, 400, 300 },  // active, no cap
                                           PacingCase { { 0, 3, true, 10, 0 }, 15, 15 }));  // cap below 15 raised

// A rate the caller sets outside the cap rules (the UI's `fps` option) is
// paced as set: no turn before its period, and not at the rules' 400 frames
// a second. As with the rules' rates, how far below the rate a loaded
// machine falls is no behaviour to test.
TEST_F(EventContextTest, RateSetOutsideTheCapRulesIsPacedAsSet) {
    const unsigned rate     = 100;
    const unsigned frames   = 100;
    double         measured = MeasureFrameRate(rate, frames);
    EXPECT_EQ(EventGetFrameRate(), rate);
    for (unsigned frame = 1; frame <= frames; ++frame)
        EXPECT_GE(TicksToMs(g_frameStarts[frame] - g_frameStarts[frame - 1]), 1000.0 / rate * 0.95) << frame;
    EXPECT_LE(measured, rate * 1.02);
    EXPECT_EQ(m_dueCallsWithoutFrame, 0u) << "of " << m_dueCalls << " calls that found the frame due";
}

TEST(EventFrameRate, CapRules) {
    struct Case {
        EventFrameLimit limit;
        unsigned        rate;
    };
    const Case cases[] = {
        { { 60, 0, false, 0, 0 }, 60 },         // inactive
        { { 0, 0, false, 0, 0 }, 400 },         // active, no preference
        { { 0, 1, false, 0, 0 }, 30 },
        { { 0, 2, false, 0, 0 }, 60 },
        { { 60, 1, false, 0, 0 }, 30 },         // the lower of window cap and preference
        { { 0, 3, false, 144, 0 }, 60 },        // no device: refresh taken as 60
        { { 0, 3, true, 144, 0 }, 144 },
        { { 0, 3, true, 0, 0 }, 60 },           // device without a refresh rate
        { { 60, 3, true, 144, 0 }, 60 },
        { { 0, 3, true, 10, 0 }, 15 },          // clamped up
        { { 5, 0, false, 0, 0 }, 15 },
        { { 500, 0, false, 0, 0 }, 400 },       // clamped down
        { { 0, 7, false, 0, 0 }, 400 },         // unknown preference value: no cap
        { { 0, 3, true, 144, 1 }, 0 },          // at the refresh rate the device may unpace
        { { 0, 0, true, 144, 1 }, 0 },
        { { 60, 0, true, 144, 1 }, 60 },        // below it stays paced
        { { 0, 0, false, 0, 1 }, 400 },         // only with a device
    };
    for (const Case & c : cases) {
        EXPECT_EQ(EventCalcFrameRate(&c.limit), c.rate)
            << c.limit.cap << " " << c.limit.fpsLimit << " " << c.limit.hasDevice << " " << c.limit.refreshRate
            << " " << c.limit.unpacedAtRefresh;
    }
}

TEST(EventFrameRate, PeriodFollowsTheRate) {
    EventSetFrameRate(60);
    EXPECT_EQ(EventGetFrameRate(), 60u);
    EventSetFrameRate(0);
    EXPECT_EQ(EventGetFrameRate(), 0u);
}

//============================================================================
// Under the executive
//============================================================================
namespace {

// The whole program's shape: the main context created before ExeRun, paced
// at 60 frames per second on one worker, fed by posting threads, and ended
// by EventQuit from its own frame update.
struct RunState {
    std::atomic<unsigned> updates{ 0 };
    std::atomic<unsigned> posts{ 0 };
    std::atomic<unsigned> quits{ 0 };
    std::atomic<unsigned> afterQuit{ 0 };
    std::atomic<bool>     orderBroken{ false };
    std::atomic<bool>     otherThread{ false };
    std::atomic<bool>     quitting{ false };
    DWORD                 turnThread = 0;
    u32                   nextCode[2] = {};
    u64                   firstTick = 0, lastTick = 0;
    unsigned              startBytes = 0;
    unsigned              destroyed = 0;
};
RunState * g_run;

const unsigned RUN_FRAMES = 90;
const unsigned RUN_POSTS  = 2000;

void RunOnUpdate (const EventInfo *, const void *) {
    if (g_run->quitting)
        ++g_run->afterQuit;
    DWORD self = GetCurrentThreadId();
    if (!g_run->turnThread)
        g_run->turnThread = self;
    else if (g_run->turnThread != self)
        g_run->otherThread = true;
    unsigned frame = ++g_run->updates;
    u64 tick = OsTimeGetPerformanceCounter();
    if (frame == 1)
        g_run->firstTick = tick;
    g_run->lastTick = tick;
    if (frame == RUN_FRAMES) {
        g_run->quitting = true;
        EventQuit();
    }
}

void RunOnPost (const EventInfo *, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.target > 1 || header.code != g_run->nextCode[header.target]++)
        g_run->orderBroken = true;
    ++g_run->posts;
}

void RunOnQuit (const EventInfo *, const void *) {
    ++g_run->quits;
}

void RunOnStart (const EventInfo * info, const void *) {
    g_run->startBytes = info->bytes;
    EventSetHandler(EVENT_UPDATE, RunOnUpdate, 1);
    EventSetHandler(EVENT_POST, RunOnPost, 0);
    EventSetHandler(EVENT_QUIT, RunOnQuit, 0);
    EventSetFrameRate(60);
}

} // namespace

TEST(EventRun, MainContextRunsPacedOnOneWorkerAndItsEndStopsTheExecutive) {
    EXPECT_EXIT(
        {
            EventTestExitIfHung();
            g_run = new RunState;
            u8 login[1144] = {};
            EventStartMain(RunOnStart, sizeof(login), login);
            EventSetDestroyCallback([] { ++g_run->destroyed; });
            EventContext * context = EventContextGetMain();
            std::vector<std::thread> posters;
            for (u32 t = 0; t < 2; ++t) {
                posters.emplace_back([context, t] {
                    for (u32 i = 0; i < RUN_POSTS; ++i) {
                        EventPost(context, t, i, nullptr, 0);
                        if (i % 100 == 99)
                            Sleep(1);
                    }
                });
            }
            ExeRun();
            for (std::thread & poster : posters)
                poster.join();

            SCENARIO_CHECK(g_run->startBytes == sizeof(EventStartHeader) + sizeof(login));
            SCENARIO_CHECK(g_run->updates == RUN_FRAMES);
            SCENARIO_CHECK(g_run->afterQuit == 0);
            SCENARIO_CHECK(g_run->quits == 1);
            SCENARIO_CHECK(g_run->destroyed == 1);
            SCENARIO_CHECK(!g_run->otherThread);
            SCENARIO_CHECK(g_run->turnThread != GetCurrentThreadId());
            SCENARIO_CHECK(g_run->posts == 2 * RUN_POSTS);
            SCENARIO_CHECK(!g_run->orderBroken);
            double seconds = OsTimeTicksToUs(g_run->lastTick - g_run->firstTick) / 1e6;
            double rate    = (RUN_FRAMES - 1) / seconds;
            // Paced, never faster than its rate. How far a loaded machine falls behind it is no fault of the
            // pacing, so the rate has no lower bound here.
            if (rate > 61.5)
                fprintf(stderr, "measured %.1f frames per second\n", rate);
            SCENARIO_CHECK(rate <= 61.5);
            SCENARIO_CHECK(EventContextGetMain() == nullptr);
            SCENARIO_CHECK(ExeIdleProcCount() == 0);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EventRun, QuitFromAnotherThreadEndsTheRunWithinAFrame) {
    EXPECT_EXIT(
        {
            EventTestExitIfHung();
            g_run = new RunState;
            EventStartMain(RunOnStart, 0, nullptr);
            u64 quitTick = 0;
            std::thread quitter([&] {
                while (g_run->updates < 10)
                    Sleep(1);
                quitTick = OsTimeGetPerformanceCounter();
                EventQuit();
            });
            ExeRun();
            u64 endTick = OsTimeGetPerformanceCounter();
            quitter.join();
            SCENARIO_CHECK(g_run->quits == 1);
            double ms = OsTimeTicksToUs(endTick - quitTick) / 1000.0;
            if (ms > 50.0)
                fprintf(stderr, "quit took %.1f ms\n", ms);
            SCENARIO_CHECK(ms <= 50.0);
            SCENARIO_CHECK(ExeIdleProcCount() == 0);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EventRun, QuitWithoutAContextStopsTheExecutiveAtOnce) {
    EXPECT_EXIT(
        {
            EventTestExitIfHung();
            ExeInitOnce();
            EventQuit();
            ExeRun();
            SCENARIO_CHECK(ExeIdleProcCount() == 0);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

//============================================================================
// Assertions
//============================================================================
TEST_F(EventContextTest, Assertions) {
    EXPECT_ASSERTION(EventStartMain(nullptr, 0, nullptr), "createHandler");
    EXPECT_ASSERTION(EventContextGetActive(), "PropContextGet()");
    EXPECT_ASSERTION(EventIsPlayback(), "context");
    EXPECT_ASSERTION(EventContextSetWord(1), "context");
    EXPECT_ASSERTION(EventContextPostQuit(), "context");
    drive.Start();
    EXPECT_ASSERTION(EventSchedulerIdleProc(drive.now, 0), "threadId");
    EXPECT_ASSERTION_DEATH(drive.InTurn([] { EventStartMain(OnPost, 0, nullptr); }), "!PropContextGet()");
}
