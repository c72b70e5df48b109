// FrameCursorDx9Test: the cursor on the real Direct3D 9 device: the picture and hot spot the device window's cursor
// gets, and, on a device that reports no hardware cursor, the arrow drawn over the interface at the pointer.
#include "FrameTestFixture.h"
#include "FrameCaptureFile.h"
#include "FrameCursorArtFile.h"

#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameForTest.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <windows.h>

static const bool s_frameCursorDx9Registered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 DX9_CURSOR_W = 640;
const u32 DX9_CURSOR_H = 480;

// The real back-end, whose adapter is made to report no hardware cursor.
DdiResult WithoutHardwareCursor (u32 deviceIndex, u32 bytes, const void * records) {
    DdiResult result = Dx9DdiEntry(deviceIndex, bytes, records);
    const DdiCommand * command = (const DdiCommand *)records;
    if (bytes >= sizeof(DdiCmdIdentifyAdapter) && command->type == DDI_CMD_IDENTIFY_ADAPTER) {
        const DdiCmdIdentifyAdapter * identify = (const DdiCmdIdentifyAdapter *)command;
        if (identify->flags)
            *identify->flags &= ~0x40u;
    }
    return result;
}

class FrameCursorDx9Test : public FrameWindowTest {
protected:
    u32 DeviceInterface () override { return GR_INTERFACE_DX9; }
    virtual bool Software () { return false; }

    void SetUp () override {
        TestRemoveTree(L"Capture");
        ASSERT_TRUE(CreateDirectoryW(L"Capture", nullptr));
        GrSetDispatchForTest(Software() ? WithoutHardwareCursor : nullptr);
        GrWindowSetHiddenForTest(true);
        // A playback writes every drawn picture to a file (and hides the cursor, which the tests show again).
        FrameSetPlaybackForTest(true);
        FrameWindowTest::SetUp();
        FrameSetPlaybackForTest(false);
        Deliver(EVENT_WINDOW_RESIZED, DX9_CURSOR_W, DX9_CURSOR_H);
    }
    void TearDown () override {
        FrameWindowTest::TearDown();
        GrSetDispatchForTest(nullptr);
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        TestRemoveTree(L"Capture");
        DeleteFileW(L"cursor_dx9.tga");
    }

    // The pointer over the centre of the window pixel (x, y), counted from the top-left.
    void MoveTo (u32 x, u32 y) {
        EventMouseRecord record = { 5, 0, ((float)x + 0.5f) / DX9_CURSOR_W,
                                    ((float)(DX9_CURSOR_H - y) - 0.5f) / DX9_CURSOR_H, 0, 0 };
        ASSERT_TRUE(EventQueueAppend(drive.context, EVENT_MOUSE_MOVE, &record, sizeof(record)));
        drive.Turn(16);
    }

    // The newest captured picture's name.
    static std::string LastPicture () {
        std::string      last;
        WIN32_FIND_DATAA data;
        HANDLE           find = FindFirstFileA("Capture\\*.bmp", &data);
        if (find == INVALID_HANDLE_VALUE)
            return last;
        do {
            if (last.empty() || strcmp(data.cFileName, last.c_str()) > 0)
                last = data.cFileName;
        } while (FindNextFileA(find, &data));
        FindClose(find);
        return "Capture\\" + last;
    }

    // Within 8 of each channel.
    static bool Near (u32 a, u32 b) {
        for (int shift = 0; shift < 24; shift += 8) {
            int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
            if (d < -8 || d > 8)
                return false;
        }
        return true;
    }
};

// The device window's class cursor: its hot spot, and its colours as 0xRRGGBB, top row first.
struct WindowCursor {
    bool            ok = false;
    HCURSOR         handle = nullptr;
    u32             hotX = 0, hotY = 0;
    std::vector<u32> pixels;

    explicit WindowCursor (HWND hwnd) {
        handle = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
        ICONINFO info = {};
        if (!handle || !GetIconInfo(handle, &info))
            return;
        hotX = info.xHotspot;
        hotY = info.yHotspot;
        if (info.hbmColor) {
            BITMAPINFO bmi              = {};
            bmi.bmiHeader.biSize        = sizeof(bmi.bmiHeader);
            bmi.bmiHeader.biWidth       = 32;
            bmi.bmiHeader.biHeight      = -32;
            bmi.bmiHeader.biPlanes      = 1;
            bmi.bmiHeader.biBitCount    = 32;
            bmi.bmiHeader.biCompression = BI_RGB;
            pixels.resize(32 * 32);
            HDC dc = GetDC(nullptr);
            ok     = GetDIBits(dc, info.hbmColor, 0, 32, pixels.data(), &bmi, DIB_RGB_COLORS) == 32;
            ReleaseDC(nullptr, dc);
            DeleteObject(info.hbmColor);
        }
        DeleteObject(info.hbmMask);
    }
    u32 At (u32 x, u32 y) const { return pixels[y * 32 + x] & 0xFFFFFF; }
};

TEST_F(FrameCursorDx9Test, TheDeviceWindowGetsThePictureOnShow) {
    ASSERT_EQ(GrDeviceGetInterface(m_device), (u32)GR_INTERFACE_DX9);
    HWND hwnd = nullptr;
    In([&] {
        hwnd = (HWND)GrDeviceGetWindow(nullptr);
        FrameShowCursor(true);
    });
    ASSERT_NE(hwnd, nullptr);
    drive.Turn(16);
    {
        // The built-in arrow: its tip is the hot spot.
        WindowCursor arrow(hwnd);
        ASSERT_TRUE(arrow.ok);
        EXPECT_EQ(arrow.hotX, 0u);
        EXPECT_EQ(arrow.hotY, 0u);
        EXPECT_TRUE(Near(arrow.At(0, 0), 0x000000)) << std::hex << arrow.At(0, 0);
        EXPECT_TRUE(Near(arrow.At(2, 6), 0xFFFFFF)) << std::hex << arrow.At(2, 6);
    }

    // A frame's art from a file, put on show at once.
    WriteArt(L"cursor_dx9.tga", 0xFFE02010u);
    In([&] { FrameSetCursorArtEx(Make("a"), L"cursor_dx9.tga", Coord2u { 4, 6 }); });
    HCURSOR red = nullptr;
    for (int turn = 0; turn < 4 * GR_TEXTURE_POLL_FRAMES && !red; ++turn) {
        drive.Turn(16);
        WindowCursor cursor(hwnd);
        if (cursor.ok && cursor.hotX == 4 && Near(cursor.At(10, 10), 0xE02010))
            red = cursor.handle;
    }
    ASSERT_NE(red, nullptr);
    WindowCursor shown(hwnd);
    EXPECT_EQ(shown.hotY, 6u);

    // Hidden, the window's own blank cursor is back.
    In([] { FrameShowCursor(false); });
    drive.Turn(16);
    EXPECT_NE((HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR), red);
}

class FrameSoftwareCursorDx9Test : public FrameCursorDx9Test {
protected:
    bool Software () override { return true; }
};

TEST_F(FrameSoftwareCursorDx9Test, TheArrowIsDrawnOverTheInterfaceWithItsTipAtThePointer) {
    const u32 background = 0x2060A0;
    In([&] {
        FrameShowCursor(true);
        FrameScripts().quiet[0] = true;
        FrameScripts().on[0]    = [background] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
                u32         argb     = 0xFF000000u | background;
                HGrMaterial material = GrBuildSolidColorMaterial(&argb, FRAME_MATERIAL_FLAGS, 0);
                const FrameRectF & client = FrameLookup(hdr->frameId)->rect.m_client;
                FrameSetLayerModel(hdr->frameId, FrameRectF { 0, 0, client.x1 - client.x0, client.y1 - client.y0 },
                                   material, FrameUv { 1, 1 }, FrameUv { 0, 0 }, 0, nullptr);
                HandleClose(material);
            }
            return FrameCallNext(hdr, data, result);
        };
        // The interface: one quad over the whole root, which takes no pointer.
        FrameId quad = Make("quad");
        FrameSetRect(quad, Vec2 { 0, 0 }, Vec2 { FrameGetRootWidth(), FrameGetRootHeight() });
        FrameSetMouseFlags(quad, 0, ~0u);
    });
    // The device's rasterisation may put an edge half a pixel either way: the tip is looked for within a pixel, the
    // fill and the clear texels where a pixel's shift changes nothing.
    const u32 points[][2] = { { 320, 240 }, { 101, 377 } };
    for (const auto & at : points) {
        SCOPED_TRACE(testing::Message() << at[0] << ", " << at[1]);
        MoveTo(at[0], at[1]);
        drive.Turn(16);
        FrameCaptureFile picture(LastPicture().c_str());
        ASSERT_TRUE(picture.ok) << LastPicture();
        u32  x = at[0], y = at[1];
        bool tip = false;
        for (u32 dy = 0; dy < 2; ++dy)
            for (u32 dx = 0; dx < 2; ++dx)
                tip = tip || (picture.At(x + dx, y + dy) & 0xC0C0C0) == 0;
        EXPECT_TRUE(tip) << "no black tip at the pointer";
        EXPECT_TRUE(Near(picture.At(x + 3, y + 9), 0xFFFFFF)) << std::hex << picture.At(x + 3, y + 9);
        const i32 clear[][2] = { { -2, 0 }, { 0, -2 }, { 12, 3 }, { 20, 20 } };
        for (const auto & c : clear) {
            u32 got = picture.At(x + c[0], y + c[1]);
            EXPECT_TRUE(Near(got, background)) << c[0] << ", " << c[1] << ": " << std::hex << got;
        }
    }

    // Hidden, it is not drawn.
    In([] { FrameShowCursor(false); });
    drive.Turn(16);
    FrameCaptureFile hidden(LastPicture().c_str());
    ASSERT_TRUE(hidden.ok);
    EXPECT_TRUE(Near(hidden.At(101 + 3, 377 + 9), background));
}

} // namespace
