// EventTestDrive: runs the main event context turn by turn from the test thread.
#pragma once

#include "Engine/Event/Event.h"
#include "Engine/Event/EventForTest.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Time.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

// The worker number the test thread turns the main context as. No worker
// thread of the executive has it (they count from 1, at most 32), and the
// driven context is bound to it from its creation: a worker that runs the
// idle procedures (after a socket completion, or woken when the context was
// added) must neither take turns behind the test's back, with the machine's
// clock in place of the test's, nor bind the context to itself first, which
// would leave the test no turn at all.
#define EVENT_TEST_WORKER 1000

// A child that runs the executive must end even when ExeRun never returns.
inline void EventTestExitIfHung () {
    std::thread([] {
        Sleep(30000);
        _exit(3);
    }).detach();
}

// In a child scenario: reports a broken expectation on the standard error
// (the parent's death-test output) and ends with exit code 2.
#define SCENARIO_CHECK(cond)                                                        \
    do {                                                                            \
        if (!(cond)) {                                                              \
            fprintf(stderr, "scenario check failed: %s (line %d)\n", #cond, __LINE__); \
            fflush(stderr);                                                         \
            _exit(2);                                                               \
        }                                                                           \
    } while (0)

class CEventDrive {
public:
    // Creates the main context unpaced and runs its start turn; onStart runs
    // inside the start handler.
    void Start (std::function<void()> onStart = {}, unsigned bytes = 0, const void * data = nullptr) {
        s_onStart = std::move(onStart);
        s_pending = nullptr;
        EventSetFrameRate(0);
        EventSetInputPoll(DrivePoll);
        EventBindMainForTest(EVENT_TEST_WORKER);
        EventStartMain(DriveOnStart, bytes, data);
        EventBindMainForTest(0);
        context = EventContextGetMain();
        ASSERT_NE(context, nullptr);
        now = TimeGetSystemMs();
        Turn(0);
    }

    // One scheduler call as worker 1 after moving the clock on; unpaced, that
    // is exactly one turn.
    u32 Turn (u32 advanceMs = 1) {
        now += advanceMs;
        return EventSchedulerIdleProc(now, EVENT_TEST_WORKER);
    }

    // Runs fn at the start of the next turn, with the context current.
    void InTurn (std::function<void()> fn, u32 advanceMs = 1) {
        s_pending = std::move(fn);
        Turn(advanceMs);
        s_pending = nullptr;
    }

    // Quits and runs the last turn: the engine must be gone afterwards.
    void Quit () {
        // Unpaced, so that the quit turn does not wait for its frame.
        EventSetFrameRate(0);
        EventQuit();
        // Quitting makes the context due on the machine clock.
        u32 real = TimeGetSystemMs();
        if ((i32)(real - now) > 0)
            now = real;
        Turn(1);
        Finish();
    }

    // Checks that the context and the scheduler are gone and resets the hooks.
    void Finish () {
        EXPECT_EQ(EventContextGetMain(), nullptr);
        EXPECT_EQ(ExeIdleProcCount(), 0u);
        EventSetInputPoll(nullptr);
        EventSetInputKeep(nullptr);
        EventSetFrameRate(0);
        s_pollHook = nullptr;
        context    = nullptr;
    }

    bool Alive () const { return EventContextGetMain() != nullptr; }

    // Called at every turn's input poll after a pending InTurn function.
    static inline std::function<void(EventContext *)> s_pollHook;

    // What the start handler received.
    static inline EventInfo       s_startInfo;
    static inline std::vector<u8> s_startPayload;

    u32            now     = 0;
    EventContext * context = nullptr;

private:
    static void DriveOnStart (const EventInfo * info, const void * data) {
        s_startInfo = *info;
        s_startPayload.assign((const u8 *)data, (const u8 *)data + info->bytes);
        if (s_onStart)
            s_onStart();
    }

    static void DrivePoll (EventContext * context) {
        if (s_pending) {
            std::function<void()> fn = std::move(s_pending);
            s_pending                = nullptr;
            fn();
        }
        if (s_pollHook)
            s_pollHook(context);
    }

    static inline std::function<void()> s_onStart;
    static inline std::function<void()> s_pending;
};

// A fixture whose main context is ended after each test when the test left it running.
class EventDriveTest : public ::testing::Test {
protected:
    void TearDown () override {
        if (drive.Alive())
            drive.Quit();
        else
            drive.Finish();
    }

    CEventDrive drive;
};
