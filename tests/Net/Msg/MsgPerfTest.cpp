// MsgPerfTest: byte rates over 512-ms steps, on a clock the test moves by hand.
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgForTest.h"

#include "TestUtil.h"

namespace {

u32 s_now;

u32 TestClock () {
    return s_now;
}

class MsgPerfTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_previous = MsgPerfSetClockForTest(TestClock);
        MsgPerfResetForTest();
    }
    void TearDown () override {
        MsgPerfResetForTest();
        MsgPerfSetClockForTest(m_previous);
    }
    MsgPerfClockProc m_previous = nullptr;
};

TEST_F(MsgPerfTest, ABurstInTheCurrentStepRatesZero) {
    s_now = 0x7FFF0000 + 100;
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 0u);
    MsgPerfAdd(MSG_PERF_RECV, 1000);
    MsgPerfAdd(MSG_PERF_RECV, 5000);
    s_now += 411;   // the last millisecond of the step
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 0u);
}

TEST_F(MsgPerfTest, RateIsBytesPerSecondSinceTheOldestStepInTheWindow) {
    const u32 start = 0x7FFF0000;
    s_now = start + 7;
    MsgPerfAdd(MSG_PERF_RECV, 1000);
    s_now = start + 512 + 300;
    MsgPerfAdd(MSG_PERF_RECV, 512);
    // 512 bytes since the first step, 512 ms ago.
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 1000u);
    // A quiet step stretches the time, not the bytes.
    s_now = start + 1024;
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 500u);
    // The other counter saw nothing.
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 0u);
}

TEST_F(MsgPerfTest, SilenceOfMoreThan4096MsRatesZero) {
    const u32 start = 0x7FFF0000;
    for (unsigned step = 0; step < 3; ++step) {
        s_now = start + step * 512;
        MsgPerfAdd(MSG_PERF_SEND, 2048);
    }
    // The first step is exactly 4,096 ms old: still counted.
    s_now = start + 4096;
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 4096u * 1000 / 4096);
    s_now = start + 1024 + 4096 + 511;
    // Only the last step is left in the window, and nothing came after it.
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 0u);
    s_now = start + 1024 + 4096 + 512;
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 0u);
}

TEST_F(MsgPerfTest, TheRingKeepsEightStepsAndCrossesTheClockWrap) {
    // Ten steps of 100 bytes that end past 2^32.
    const u32 start = 0u - 6 * 512;
    for (unsigned step = 0; step < 10; ++step) {
        s_now = start + step * 512;
        MsgPerfAdd(MSG_PERF_RECV, 100);
    }
    // The window reaches back to step 1, which the ring has dropped; the
    // oldest kept is step 2, seven steps back.
    EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 700u * 1000 / (7 * 512));
}

TEST_F(MsgPerfTest, OnlyTwoCounters) {
    EXPECT_ASSERTION(MsgPerfAdd(2, 1), "counter < arrsize(s_tables)");
    EXPECT_ASSERTION(MsgPerfGetRate(2), "counter < arrsize(s_tables)");
}

} // namespace
