// FrameTimerTest: one-shot frame timers against the raw time of the render passes, and handlers that change them.
#include "FrameTestFixture.h"

#include <math.h>

namespace {

struct TimerFired {
    std::string frame;
    i32         code;
    float       elapsed;
};

class FrameTimerTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        s_fired.clear();
        s_prepared = 0;
        s_onFire   = nullptr;
        // Class 0 reports its timers; class 1 hears broadcast 81, which only a drawn frame sends.
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_TIMER) {
                const FrameMsgTimer * msg = (const FrameMsgTimer *)data;
                s_fired.push_back({FrameScriptName(hdr->frameId), msg->code, msg->elapsed});
                if (s_onFire)
                    s_onFire(hdr->frameId, msg->code);
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameScripts().quiet[1] = true;
        FrameScripts().on[1]    = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_PREPARE)
                ++s_prepared;
            return FrameCallNext(hdr, data, result);
        };
    }
    void TearDown () override {
        s_onFire = nullptr;
        FrameSystemTest::TearDown();
    }

    static std::string Fired () {
        std::string out;
        for (const TimerFired & fired : s_fired)
            out += (out.empty() ? "" : " ") + fired.frame + ":" + std::to_string(fired.code);
        return out;
    }

    static inline std::vector<TimerFired>                  s_fired;
    static inline unsigned                                 s_prepared;
    static inline std::function<void(FrameId frame, i32 code)> s_onFire;
};

// The turn that sets the timer lasts 1 ms; the turns after it last as long as the case says.
TEST_F(FrameTimerTest, ATimerFiresInThePassWhoseRawTimeReachesItsInterval) {
    struct Case {
        const char *     name;
        float            seconds;
        std::vector<u32> turnsMs;
        int              firesAfter;    // -1: in the setting turn, else after that many further turns
        float            elapsed;
    };
    const Case cases[] = {
        { "zero fires in the next pass", 0.0f, {500}, -1, 0.001f },
        { "two seconds in half-second frames", 2.0f, {500, 500, 500, 500, 500}, 4, 2.001f },
        { "two seconds reached exactly", 2.0f, {999, 1000, 1000}, 2, 2.0f },
        { "a stall passes at once", 2.0f, {16, 3000, 16}, 2, 3.017f },
    };
    for (const Case & c : cases) {
        s_fired.clear();
        FrameId frame = 0;
        In([&] {
            frame = Make("t");
            FrameSetTimer(frame, 5, c.seconds);
        });
        int firedAt = s_fired.empty() ? -2 : -1;
        for (size_t i = 0; i < c.turnsMs.size() && firedAt == -2; ++i) {
            drive.Turn(c.turnsMs[i]);
            if (!s_fired.empty())
                firedAt = (int)i + 1;
        }
        ASSERT_EQ(s_fired.size(), 1u) << c.name;
        EXPECT_EQ(firedAt, c.firesAfter) << c.name;
        EXPECT_EQ(s_fired[0].code, 5) << c.name;
        EXPECT_NEAR(s_fired[0].elapsed, c.elapsed, 1e-4) << c.name;
        EXPECT_GE(s_fired[0].elapsed, c.seconds) << c.name;
        // One-shot: nothing more.
        drive.Turn(5000);
        EXPECT_EQ(s_fired.size(), 1u) << c.name;
        In([&] { FrameDestroy(frame); });
    }
}

TEST_F(FrameTimerTest, TimersOfOneCodeAllFireAndOneKillRemovesThemAll) {
    struct Case {
        const char * name;
        bool         kill;
        const char * fired;
    };
    const Case cases[] = {
        { "both fire, in the order set", false, "t:7 t:7 t:8" },
        { "the kill takes both", true, "t:8" },
    };
    for (const Case & c : cases) {
        s_fired.clear();
        FrameId frame = 0;
        In([&] {
            frame = Make("t");
            FrameSetTimer(frame, 7, 0.5f);
            FrameSetTimer(frame, 7, 0.2f);
            FrameSetTimer(frame, 8, 0.6f);
            if (c.kill)
                FrameKillTimer(frame, 7);
            // A code without timers is no error.
            FrameKillTimer(frame, 9);
        });
        drive.Turn(1000);
        EXPECT_EQ(Fired(), c.fired) << c.name;
        In([&] { FrameDestroy(frame); });
    }
}

TEST_F(FrameTimerTest, AHandlerThatKillsOrDestroysStopsOnlyWhatItEnds) {
    enum Action { KILL_OTHER, DESTROY_OWN, DESTROY_OTHER_FRAME };
    struct Case {
        const char * name;
        Action       action;
        const char * fired;
    };
    // a has timers 1 and 2, b has 3 and 4; all are due in one pass. The handler acts at a's timer 1.
    const Case cases[] = {
        { "killing the frame's other timer", KILL_OTHER, "a:1 b:3 b:4" },
        { "destroying its own frame", DESTROY_OWN, "a:1 b:3 b:4" },
        { "destroying the frame after it", DESTROY_OTHER_FRAME, "a:1 a:2" },
    };
    for (const Case & c : cases) {
        s_fired.clear();
        static FrameId s_a, s_b;
        static Action  s_action;
        s_action = c.action;
        In([&] {
            s_a = Make("a");
            s_b = Make("b");
            FrameSetTimer(s_a, 1, 0.1f);
            FrameSetTimer(s_a, 2, 0.1f);
            FrameSetTimer(s_b, 3, 0.1f);
            FrameSetTimer(s_b, 4, 0.1f);
        });
        s_onFire = [] (FrameId frame, i32 code) {
            if (frame != s_a || code != 1)
                return;
            switch (s_action) {
                case KILL_OTHER: FrameKillTimer(s_a, 2); break;
                case DESTROY_OWN: FrameDestroy(s_a); break;
                case DESTROY_OTHER_FRAME: FrameDestroy(s_b); break;
            }
        };
        drive.Turn(200);
        s_onFire = nullptr;
        EXPECT_EQ(Fired(), c.fired) << c.name;
        drive.Turn(200);
        EXPECT_EQ(Fired(), c.fired) << c.name << ": nothing left over";
        In([&] {
            FrameDestroy(s_a);
            FrameDestroy(s_b);
        });
    }
}

TEST_F(FrameTimerTest, ATimerSetByAHandlerCountsFromThePassThatSetIt) {
    // Set behind the walk's place, it is advanced in the same pass: 0.3 s there and 0.3 s in the next.
    In([] {
        FrameId frame = Make("t");
        FrameSetTimer(frame, 1, 0.3f);
    });
    s_onFire = [] (FrameId frame, i32 code) {
        if (code == 1)
            FrameSetTimer(frame, 2, 0.5f);
    };
    drive.Turn(300);
    EXPECT_EQ(Fired(), "t:1");
    drive.Turn(300);
    ASSERT_EQ(Fired(), "t:1 t:2");
    EXPECT_NEAR(s_fired[1].elapsed, 0.6f, 1e-4);
}

TEST_F(FrameTimerTest, AHandlerReArmingItsTimerForLessThanThePassFiresOncePerPass) {
    In([] {
        FrameId frame = Make("t");
        FrameSetTimer(frame, 1, 0.1f);
    });
    s_onFire = [] (FrameId frame, i32 code) { FrameSetTimer(frame, code, 0.1f); };
    drive.Turn(300);
    EXPECT_EQ(Fired(), "t:1");
    drive.Turn(300);
    ASSERT_EQ(Fired(), "t:1 t:1");
    EXPECT_NEAR(s_fired[1].elapsed, 0.6f, 1e-4) << "this pass's time and the last's";
}

TEST_F(FrameTimerTest, TimersRunWhileNothingIsDrawn) {
    // No display size has arrived: the metrics are invalid and no frame is drawn.
    In([] {
        FrameId frame = Make("t");
        FrameId ear   = Make("ear", 0, 1);
        FrameRegister(ear, FRAME_MSG_PREPARE);
        FrameSetTimer(frame, 4, 0.05f);
    });
    drive.Turn(30);
    drive.Turn(30);
    EXPECT_EQ(Fired(), "t:4");
    EXPECT_EQ(s_prepared, 0u);
}

TEST_F(FrameTimerTest, BadArgumentsAssert) {
    struct Case {
        const char *          name;
        std::function<void()> call;
        const char *          text;
    };
    static FrameId s_frame;
    const Case     cases[] = {
        { "set on no frame", [] { FrameSetTimer(0, 1, 1.0f); }, "frameId" },
        { "kill on no frame", [] { FrameKillTimer(0, 1); }, "frameId" },
        { "negative seconds", [] { FrameSetTimer(s_frame, 1, -0.5f); }, "seconds >= 0" },
        { "not a number", [] { FrameSetTimer(s_frame, 1, NAN); }, "seconds >= 0" },
        { "infinite seconds", [] { FrameSetTimer(s_frame, 1, INFINITY); },
          "seconds < (float)((double)((float)(1e+300 * 1e+300)))" },
    };
    In([&] {
        s_frame = Make("t");
        for (const Case & c : cases)
            EXPECT_ASSERTION(c.call(), c.text);
        // Nothing was set by the refused calls.
        FrameKillTimer(s_frame, 1);
    });
    drive.Turn(2000);
    EXPECT_EQ(Fired(), "");
}

} // namespace
