// GrDevWindowTest: the device window as the shell sees it through the device: class and title, close, metrics, adapter.
#include "Base/Os/Win32/OsInstanceInt.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_grDevWindowTestRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace GrDevWindowTest {

class GrDevWindow : public ::testing::Test {
protected:
    void SetUp () override { GrWindowSetHiddenForTest(true); }
    void TearDown () override {
        device = HandleCloseSafe(device);
        GrWindowSetHiddenForTest(false);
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

    HGrDevice device = nullptr;
};

TEST_F(GrDevWindow, TheDeviceWindowIsOneOfOursByClassAndTitle) {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_NE(nullptr, device);
    EXPECT_TRUE(GrDeviceIsCreated());
    EXPECT_EQ((u32)GR_INTERFACE_DX9, GrDeviceGetInterface(device)) << "the default back-end";
    HWND window = (HWND)GrDeviceGetWindow(nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(window, (HWND)GrDeviceGetWindow(device));
    // The shell names the window; reading the mode sends the change.
    GrDeviceSetTitle(device, L"Valdren Ascendant");
    GrDeviceGetMode(device);

    char className[64], title[64];
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_EQ(0, strncmp(className, "Orvane", 6)) << className;
    EXPECT_STREQ("Valdren Ascendant", title);
    // The single-instance rule's enumeration stops at it.
    EXPECT_FALSE(OsInstanceWndEnumProc(window, (LPARAM) "Valdren Ascendant"));
    EXPECT_TRUE(OsInstanceWndEnumProc(window, (LPARAM) "Another Title"));
}

TEST_F(GrDevWindow, AUserCloseEndsTheProgramOnceTheGameReadsIt) {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_NE(nullptr, device);
    HWND window = (HWND)GrDeviceGetWindow(device);
    PostMessageW(window, WM_CLOSE, 0, 0);

    // The request alone leaves the window open.
    bool quit = false;
    while (OsInputPoll(&quit) && !quit) {
    }
    EXPECT_FALSE(quit);
    EXPECT_TRUE(IsWindow(window));
    // The main context reads its input: the close is carried out.
    OsInputRecord record;
    while (OsInputTranslateMessage(&record)) {
    }
    EXPECT_TRUE(PumpUntilQuit());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, GrDeviceGetWindow(device));
    // The device stays until its owner lets it go.
    EXPECT_TRUE(GrDeviceIsCreated());
}

TEST_F(GrDevWindow, DestroyingTheDeviceClosesTheWindowWithoutQuit) {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_NE(nullptr, device);
    HWND window = (HWND)GrDeviceGetWindow(device);
    device      = HandleCloseSafe(device);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(GrDeviceIsCreated());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(GrDevWindow, AWindowThatCannotBeMadeFailsTheDevice) {
    GrWindowFailCreateForTest(true);
    device = GrDeviceCreate(0, 0, nullptr);
    GrWindowFailCreateForTest(false);
    EXPECT_EQ(nullptr, device);
    EXPECT_FALSE(GrDeviceIsCreated());
}

TEST_F(GrDevWindow, TheBackEndNamesTheDesktopRefreshRate) {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_NE(nullptr, device);
    // A device has no mode, and so no metrics to read, until one is set.
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    EXPECT_GT(GrDeviceGetMetric(nullptr, GR_METRIC_DESKTOP_REFRESH), 1u) << "a known rate, 60 when the system names none";
}

TEST_F(GrDevWindow, AdapterInfoOfThePrimaryDisplay) {
    wchar_t description[128] = L"stale";
    u32     flags = 7, data = 7;
    EXPECT_TRUE(GrGetAdapterInfo(GR_INTERFACE_DX9, 0, 128, description, &flags, &data));
    // A Direct3D 9 hardware adapter: never the reference device the default choice passes over.
    EXPECT_EQ(0x8000000u, flags & (0x8000000u | 0x80000u));
    EXPECT_NE(0u, data) << "its video memory";
    EXPECT_NE(0, wcscmp(L"stale", description));
    EXPECT_FALSE(GrGetAdapterInfo(GR_INTERFACE_DX9, 1000, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ((u32)GR_INTERFACE_DX9, GrChooseInterface());
}

}  // namespace GrDevWindowTest
