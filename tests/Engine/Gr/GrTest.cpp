// GrTest: tests of the device window under the test display, the metrics and the counters' bounds.
#include "Engine/Gr/Gr.h"

#include "Base/Os/Win32/OsInstanceInt.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class GrTest : public ::testing::Test {
protected:
    void SetUp () override { GrSetHiddenForTest(true); }
    void TearDown () override {
        GrDeviceDestroy(nullptr);
        GrSetHiddenForTest(false);
        // Nothing of one test may reach the next through the thread's queue.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Pumps the thread's messages the way the main context's input poll
    // does; true once the quit message was taken.
    static bool PumpUntilQuit () {
        for (int round = 0; round < 2000; ++round) {
            bool quit = false;
            while (OsInputPoll(&quit)) {
                if (quit)
                    return true;
            }
            Sleep(1);
        }
        return false;
    }
};

TEST_F(GrTest, NoDeviceAnswersModeCountAndNoWindow) {
    EXPECT_FALSE(GrDeviceIsCreated());
    EXPECT_EQ((u32)GR_MODES, GrDeviceGetMode());
    EXPECT_EQ(nullptr, GrDeviceGetWindow());
    EXPECT_EQ(0u, GrDeviceGetMetric(nullptr, GR_METRIC_REFRESH_RATE));
}

TEST_F(GrTest, TheDeviceWindowIsOneOfOursByClassAndTitle) {
    GrDevice * device = GrDeviceCreate();
    ASSERT_NE(nullptr, device);
    EXPECT_TRUE(GrDeviceIsCreated());
    EXPECT_EQ((u32)GR_MODE_WINDOWED, GrDeviceGetMode());
    HWND window = GrDeviceGetWindow(nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(window, GrDeviceGetWindow(device));

    char className[64], title[64];
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_EQ(0, strncmp(className, "Orvane", 6)) << className;
    EXPECT_STREQ("Valdren Ascendant", title);
    // The single-instance rule's enumeration stops at it.
    EXPECT_FALSE(OsInstanceWndEnumProc(window, (LPARAM) "Valdren Ascendant"));
    EXPECT_TRUE(OsInstanceWndEnumProc(window, (LPARAM) "Another Title"));
}

TEST_F(GrTest, AUserCloseDestroysTheWindowAndPostsQuit) {
    GrDevice * device = GrDeviceCreate();
    ASSERT_NE(nullptr, device);
    HWND window = GrDeviceGetWindow(device);
    PostMessageW(window, WM_CLOSE, 0, 0);

    EXPECT_TRUE(PumpUntilQuit());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, GrDeviceGetWindow(device));
    // The device record stays until its owner lets it go.
    EXPECT_TRUE(GrDeviceIsCreated());
}

TEST_F(GrTest, DestroyingTheDeviceClosesTheWindowWithoutQuit) {
    GrDevice * device = GrDeviceCreate();
    ASSERT_NE(nullptr, device);
    HWND window = GrDeviceGetWindow(device);
    GrDeviceDestroy(device);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(GrDeviceIsCreated());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(GrTest, MetricsOfTheLeastDevice) {
    ASSERT_NE(nullptr, GrDeviceCreate());
    EXPECT_GT(GrDeviceGetMetric(nullptr, GR_METRIC_REFRESH_RATE), 1u) << "a known rate, 60 when the system names none";
    EXPECT_EQ(0u, GrDeviceGetMetric(nullptr, GR_METRIC_UNPACED_AT_REFRESH));
    u32 caps   = 1;
    u64 memory = 1;
    GrGetAdapterInfo(0, 0, 0, nullptr, &caps, &memory);
    EXPECT_EQ(caps, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS));
    EXPECT_EQ((u32)memory, GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY));
}

TEST_F(GrTest, AdapterInfoOfAnUnknownInterfaceIsEmpty) {
    wchar_t description[GR_ADAPTER_DESC_CHARS] = L"stale";
    u32     caps                               = 7;
    u64     memory                             = 7;
    EXPECT_FALSE(GrGetAdapterInfo(1, 0, 0, description, &caps, &memory));
    EXPECT_EQ(0, description[0]);
    EXPECT_EQ(0u, caps);
    EXPECT_EQ(0u, memory);
    EXPECT_FALSE(GrGetAdapterInfo(0, 1000, 0, nullptr, nullptr, nullptr));
}

TEST_F(GrTest, BoundsAreFatal) {
    EXPECT_ASSERTION(GrDeviceGetMetric(nullptr, GR_METRICS), "metric < GR_METRICS");
    EXPECT_ASSERTION(GrPerfGetCounter(GR_COUNTERS, 0), "counter < GR_COUNTERS");
    EXPECT_ASSERTION(GrPerfGetCounter(GR_COUNTER_FRAME_MS, GR_PERIODS), "period < GR_PERIODS");
    // Other tests of this program end frames, so only the frame in progress is sure to be empty.
    EXPECT_EQ(0u, GrPerfGetCounter(GR_COUNTER_FRAME_MS, GR_PERIOD_CURRENT)) << "a frame counts once it ends";
}

}  // namespace
