// UiTest: tests of the frame-rate limit and of the UI's start and shutdown.
#include "Game/Ui/Ui.h"
#include "Engine/Text/Text.h"

#include "Engine/Event/Event.h"
#include "Engine/Event/EventTestDrive.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Param/Param.h"
#include "Game/Pref/PrefInt.h"
#include "Engine/Gr/GrTestBackend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_uiTestRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

// The preferences without the machine: no flush timers, no servers.
const PrefServices s_quietServices = {
    [] () -> u32 { return 0; },
    [] (float, unsigned) {},
    [] (unsigned) {},
    [] (unsigned, const void *) { return true; },
    [] (unsigned, const void *) { return true; },
    [] () -> unsigned { return 0; },
    [] () { return 0; },
    [] (unsigned) -> u32 { return 0; },
    [] (u32 * caps, u64 * memory) {
        *caps   = 0;
        *memory = 0;
    },
    // The real frame system and game data serve the rest.
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

class UiTest : public ::testing::Test {
protected:
    void SetUp () override {
        GrWindowSetHiddenForTest(true);
        StartPrefs(L"-prefresetlocal");
    }
    void TearDown () override {
        UiShutdown();
        GrWindowSetHiddenForTest(false);
        PrefReset();
        PrefSetServices(nullptr);
        ParamParse(L"");
        EventSetFrameRate(60);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    static void StartPrefs (const wchar_t * options) {
        ParamParse(options);
        PrefReset();
        PrefSetServices(&s_quietServices);
        PrefInitialize();
    }
};

TEST_F(UiTest, FrameRateLimitTable) {
    enum { NO_DEVICE = 0xFFFFFFFF };
    struct Case {
        unsigned cap;
        u32      fpsLimit;      // preference "FpsLimit"
        u32      refresh;       // device metric 22, or NO_DEVICE
        u32      unpaced;       // device metric 15
        unsigned fpsOption;
        unsigned expected;
    };
    const Case cases[] = {
        { 0, 0, NO_DEVICE, 0, 0, 400 },     // no cap at all
        { 60, 0, NO_DEVICE, 0, 0, 60 },     // inactive window
        { 0, 1, NO_DEVICE, 0, 0, 30 },
        { 0, 2, NO_DEVICE, 0, 0, 60 },
        { 0, 3, NO_DEVICE, 0, 0, 60 },      // no device: refresh taken as 60
        { 60, 1, NO_DEVICE, 0, 0, 30 },     // the lower of window and preference
        { 10, 0, NO_DEVICE, 0, 0, 15 },     // clamped up
        { 500, 0, NO_DEVICE, 0, 0, 400 },   // clamped down
        { 0, 3, 144, 0, 0, 144 },
        { 0, 3, 144, 1, 0, 0 },             // at the refresh rate the device paces itself
        { 0, 0, 144, 1, 0, 0 },             // 400 is above it too
        { 60, 0, 144, 1, 0, 60 },           // below it: paced by us
        { 0, 3, 0, 1, 0, 0 },               // device names no rate: 60, reached
        { 30, 0, 0, 1, 0, 30 },
        { 0, 3, 10, 0, 0, 15 },             // a slow display still gets 15
        { 0, 3, 10, 1, 0, 0 },
        { 60, 1, 144, 1, 45, 45 },          // the option overrides everything
        { 0, 0, NO_DEVICE, 0, 1000, 1000 },
    };
    HGrDevice device = nullptr;
    for (const Case & c : cases) {
        wchar_t options[64];
        swprintf(options, 64, L"-prefresetlocal -fps=%u", c.fpsOption);
        StartPrefs(options);
        PrefSetEnum(PREF_ENUM_FPS_LIMIT, c.fpsLimit);
        ASSERT_EQ(c.fpsLimit, PrefGetEnum(PREF_ENUM_FPS_LIMIT));
        if (c.refresh != NO_DEVICE) {
            device = GrDeviceCreate(0, 0, nullptr);
            ASSERT_NE(nullptr, device);
            GrDeviceSetMode(device, GR_MODE_WINDOWED);
            // The back-end's first update names the display's own rate; the case's rate replaces it.
            GrDeviceValidate(device);
            // As the back-end sets them, in every mode whichever is current.
            for (u32 mode = 0; mode < GR_MODES; ++mode) {
                GrDdiSetModeMetric(GrDeviceGetIndex(), mode, GR_METRIC_DESKTOP_REFRESH, c.refresh, false);
                GrDdiSetModeMetric(GrDeviceGetIndex(), mode, GR_METRIC_VSYNC, c.unpaced, false);
            }
        }

        EventSetFrameRate(12345);
        unsigned rate = UiApplyFrameRateLimit(c.cap);
        EXPECT_EQ(c.expected, rate) << "cap " << c.cap << " pref " << c.fpsLimit << " refresh " << c.refresh
                                    << " unpaced " << c.unpaced << " fps " << c.fpsOption;
        EXPECT_EQ(rate, EventGetFrameRate());
        device = HandleCloseSafe(device);
    }
}

// The game's start: the device, then the frame system on the main context with the root frame;
// the UI's shutdown ends both, and the device's window goes with the context's hold on it.
TEST_F(UiTest, StartCreatesTheDeviceAndTheFramesAndShutdownEndsThem) {
    CEventDrive drive;
    HWND        window = nullptr;
    drive.Start();
    drive.InTurn([&] {
        EXPECT_TRUE(UiInitialize(nullptr, nullptr));
        EXPECT_TRUE(GrDeviceIsCreated());
        EXPECT_EQ((u32)GR_MODE_WINDOWED, GrDeviceGetMode(nullptr));
        window = (HWND)GrDeviceGetWindow(nullptr);
        EXPECT_NE(nullptr, window);
        EXPECT_FALSE(UiHasRoot());

        UiCreateRoot();
        EXPECT_TRUE(UiHasRoot());
        EXPECT_TRUE(FrameIsValid(1)) << "the root";
        FrameId child = FrameCreate(0, 0, 5, nullptr, nullptr, nullptr);
        EXPECT_EQ(FrameGetParent(child), 1u);

        UiShutdown();
        EXPECT_FALSE(UiHasRoot());
        EXPECT_FALSE(FrameIsValid(1));
        EXPECT_FALSE(FrameIsValid(child));
    });
    drive.Quit();
    EXPECT_FALSE(GrDeviceIsCreated());
    EXPECT_FALSE(IsWindow(window));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "our own shutdown is no user's close";
}

// Until the shell draws, every frame after the game start clears the whole
// window to black and presents it, so no earlier window's picture stays.
TEST_F(UiTest, GameWindowIsClearedAndPresentedEachFrame) {
    GrTestBackend::Backend backend;
    CEventDrive            drive;
    const unsigned         frames = 3;
    drive.Start();
    drive.InTurn([&] {
        ASSERT_TRUE(UiInitialize(nullptr, nullptr));
        backend.Clear();
        UiDrawFrame(16);
        EXPECT_EQ(backend.CountOf(DDI_CMD_PRESENT), 0u) << "a frame before the game start";

        UiCreateRoot();
        backend.Clear();
        for (unsigned frame = 0; frame < frames; ++frame)
            UiDrawFrame(16);
    });
    std::vector<u32> order;
    for (const DdiCommand * command : backend.AllRecords()) {
        if (command->type == DDI_CMD_CLEAR) {
            const DdiCmdClear * clear = (const DdiCmdClear *)command;
            EXPECT_TRUE(clear->flags & GR_CLEAR_COLOR);
            EXPECT_EQ(clear->color, 0xFF000000u);
        }
        if (command->type == DDI_CMD_CLEAR || command->type == DDI_CMD_PRESENT)
            order.push_back(command->type);
    }
    std::vector<u32> expected;
    for (unsigned frame = 0; frame < frames; ++frame) {
        expected.push_back(DDI_CMD_CLEAR);
        expected.push_back(DDI_CMD_PRESENT);
    }
    EXPECT_EQ(order, expected);
    drive.InTurn([] { UiShutdown(); });
    drive.Quit();
}

// Texts built during a frame are temporaries of that frame: each drawn frame
// ends them, so the next frame's builds reuse their buffers instead of
// piling up new ones.
TEST_F(UiTest, EachFrameReleasesItsTemporaryTexts) {
    GrTestBackend::Backend backend;
    CEventDrive            drive;
    drive.Start();
    drive.InTurn([&] {
        ASSERT_TRUE(UiInitialize(nullptr, nullptr));
        UiCreateRoot();
        UiDrawFrame(16);
        const wchar_t * first  = TextBuild(5);
        const wchar_t * second = TextBuild(6);
        EXPECT_NE(first, second) << "one frame's texts live side by side";
        UiDrawFrame(16);
        const wchar_t * again = TextBuild(7);
        EXPECT_TRUE(again == first || again == second) << "the frame's buffers were not released";
        EXPECT_EQ(again[0], (wchar_t)0x107);
        EXPECT_EQ(again[1], (wchar_t)0);
        UiShutdown();
    });
    drive.Quit();
}

// The agent view's actions are played each frame, also before the game
// window exists, and a procedure deferred behind them runs after them.
bool g_uiDeferredRan;
void UiTestDeferred () {
    g_uiDeferredRan = AvGetQueuedTotalForTest() == 0;
}

TEST_F(UiTest, EachFramePlaysTheAgentViewsActions) {
    CEventDrive drive;
    drive.Start();
    drive.InTurn([] {
        AvResetForTest();
        g_uiDeferredRan = false;
        AvCharCreate(3, 0x20000001);
        AvCharQueueAction0(3);
        AvCharQueueSideAction1(3);
        AvDeferCallback(UiTestDeferred);
        EXPECT_FALSE(g_uiDeferredRan);
        UiDrawFrame(16);
        EXPECT_EQ(AvGetQueuedForTest(3), 0u);
        EXPECT_TRUE(g_uiDeferredRan);
        AvResetForTest();
    });
    drive.Quit();
}

}  // namespace
