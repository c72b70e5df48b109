// FrameCursorTest: which picture the device is given as the pointer moves over frames with and without cursor art,
// the counted visibility, bad art files, and the drag frame that follows the pointer.
#include "FrameRouteTestFixture.h"
#include "FrameCursorArtFile.h"

#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include <windows.h>

namespace {

std::string Narrow (const wchar_t * text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

// The device reports a hardware cursor, so every picture on show reaches it as a cursor record.
class FrameCursorTest : public FrameRouteTest {
protected:
    void SetUp () override {
        m_backend.script = [this] (u32 device, const DdiCommand * command) {
            DdiResult result = m_backend.Default(device, command);
            if (command->type == DDI_CMD_IDENTIFY_ADAPTER) {
                const DdiCmdIdentifyAdapter * identify = (const DdiCmdIdentifyAdapter *)command;
                if (identify->flags)
                    *identify->flags |= HardwareCursor() ? 0x40 : 0;
            }
            return result;
        };
        FrameRouteTest::SetUp();
        // Nothing but the test's frames is under the pointer.
        In([] { FrameSetMouseFlags(1, 0, ~0u); });
        m_backend.Clear();
    }
    void TearDown () override {
        FrameRouteTest::TearDown();
        for (const std::wstring & path : m_files)
            DeleteFileW(path.c_str());
    }
    virtual bool HardwareCursor () { return true; }

    std::wstring Art (const wchar_t * name, u32 argb, Coord2u dims = Coord2u { 32, 32 }) {
        WriteArt(name, argb, dims);
        m_files.push_back(name);
        return name;
    }

    // The cursor record the last turns sent, or null when the device was given nothing new.
    const DdiCommand * Sent () {
        const DdiCommand * sent = m_backend.Last(DDI_CMD_SET_CURSOR);
        return sent;
    }
    // "x,y" of the last picture sent, "none" for the cursor taken away, "" for nothing sent; the record list is
    // emptied.
    std::string TakeSent () {
        const DdiCommand * sent = Sent();
        std::string        out;
        if (sent) {
            if (GrTestBackend::Word(sent, 8) == DDI_INVALID_ID)
                out = "none";
            else
                out = std::to_string((i32)GrTestBackend::Word(sent, 12)) + "," +
                      std::to_string((i32)GrTestBackend::Word(sent, 16));
        }
        m_backend.Clear();
        return out;
    }
    // A pixel of the last picture sent.
    u32 SentPixel (u32 x, u32 y) {
        const DdiCommand * sent = Sent();
        EXPECT_NE(sent, nullptr);
        if (!sent)
            return 0;
        CIGrTexture2dData * data =
            static_cast<CIGrTexture2dData *>(GrIdDeref(DDI_ID_TEXTURE, GrTestBackend::Word(sent, 8)));
        data->Update();
        EXPECT_EQ(data->m_format, (u32)GR_FORMAT_ARGB8888);
        EXPECT_NE(data->m_bits, nullptr);
        return data->m_bits ? ((const u32 *)data->m_bits[0])[y * 32 + x] : 0;
    }

    std::vector<std::wstring> m_files;
};

TEST_F(FrameCursorTest, TheFrameUnderThePointerChoosesThePicture) {
    Art(L"cursor_red.tga", 0xFFFF0000u);
    Art(L"cursor_blue.tga", 0xFF0000FFu);
    In([&] {
        FrameSetSystemCursor(3, L"cursor_red.tga", Coord2u { 7, 9 });
        FrameSetSystemCursor(2, L"cursor_blue.tga", Coord2u { 5, 6 });
        FrameSetCursor(Place("withArt", 0, 0, 0, 100, 100), 3);
        Place("without", 0, 200, 0, 100, 100);
        // The current system cursor shows where no frame is.
        FrameCursorSelectSystem(2);
        FrameLayoutProcess();
    });
    drive.Turn(16);
    EXPECT_EQ(TakeSent(), "5,6");

    struct Step {
        float       x, y;
        const char * sent;
        u32         px, py, argb;   // a pixel of the picture sent
    };
    const Step steps[] = {
        { 50, 50, "7,9", 20, 20, 0xFFFF0000u },     // system cursor 3, copied with its hot spot
        { 250, 50, "0,0", 0, 0, 0xFF000000u },      // the arrow's black tip
        { 250, 60, "", 0, 0, 0 },                   // the same frame: nothing new
        { 500, 500, "5,6", 20, 20, 0xFF0000FFu },   // no frame: the current system cursor
    };
    for (const Step & step : steps) {
        SCOPED_TRACE(testing::Message() << step.x << ", " << step.y);
        Move(step.x, step.y);
        drive.Turn(16);
        if (*step.sent) {
            EXPECT_EQ(SentPixel(step.px, step.py), step.argb);
        }
        EXPECT_EQ(TakeSent(), step.sent);
    }
}

TEST_F(FrameCursorTest, AnotherFramesArtChangesNothingOnShow) {
    Art(L"cursor_green.tga", 0xFF00FF00u);
    FrameId hovered = 0, other = 0;
    In([&] {
        hovered = Place("hovered", 0, 0, 0, 100, 100);
        other   = Place("other", 0, 200, 0, 100, 100);
        FrameSetCursor(hovered, 4);
        FrameLayoutProcess();
    });
    Move(50, 50);
    drive.Turn(16);
    EXPECT_EQ(TakeSent(), "0,0");
    In([&] {
        void **    bits    = ImgMemAllocFormat(GR_FORMAT_ARGB8888, Coord2u { 32, 32 }, 1, nullptr);
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, Coord2u { 32, 32 }, 1, 0);
        MemFree(bits);
        FrameSetCursorTexture(other, texture);
        HandleClose(texture);
        FrameSetCursor(other, 3);
        FrameSetCursorArt(other, L"cursor_green.tga");
        FrameClearCursor(other);
        FrameSetCursorArt(other, L"cursor_green.tga");
    });
    drive.Turn(16);
    EXPECT_EQ(TakeSent(), "");
    // The hovered frame's own change shows at once.
    In([&] { FrameSetCursorArt(hovered, L"cursor_green.tga"); });
    drive.Turn(16);
    EXPECT_EQ(SentPixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(TakeSent(), "0,0");
    // Its art gone, the arrow.
    In([&] { FrameClearCursor(hovered); });
    drive.Turn(16);
    EXPECT_EQ(SentPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(TakeSent(), "0,0");
}

TEST_F(FrameCursorTest, HidesAndShowsAreCounted) {
    FrameId listener = 0;
    std::vector<uintptr_t> heard;
    In([&] {
        listener = Place("listener", 0, 0, 0, 10, 10);
        FrameRegister(listener, FRAME_MSG_CURSOR_SHOW);
    });
    Answer(listener, FRAME_MSG_CURSOR_SHOW, [&] (const FrameMsgHdr *, void * data, void *) {
        heard.push_back((uintptr_t)data);
        return 0;
    });
    drive.Turn(16);
    m_backend.Clear();
    In([] {
        FrameShowCursor(false);
        FrameShowCursor(false);
        FrameShowCursor(true);
        EXPECT_FALSE(FrameIsCursorShown());
    });
    drive.Turn(16);
    EXPECT_EQ(m_backend.CountOf(DDI_CMD_SET_CURSOR), 1u);
    EXPECT_EQ(TakeSent(), "none");
    EXPECT_EQ(heard, std::vector<uintptr_t>({ 0 }));
    // The event engine's word counts the same way.
    u32 show = 1;
    ASSERT_TRUE(EventQueueAppend(drive.context, EVENT_RELATIVE_MOUSE, &show, sizeof(show)));
    drive.Turn(16);
    In([] { EXPECT_TRUE(FrameIsCursorShown()); });
    EXPECT_EQ(TakeSent(), "0,0");
    EXPECT_EQ(heard, std::vector<uintptr_t>({ 0, 1 }));
    CTestLogCapture log;
    ASSERT_TRUE(EventQueueAppend(drive.context, EVENT_RELATIVE_MOUSE, &show, 0));
    drive.Turn(16);
    EXPECT_EQ(log.Count(L"Frame: cursor show event of 0 bytes refused"), 1);
    In([] { EXPECT_TRUE(FrameIsCursorShown()); });
}

// Touch hides the pointer once, however many presses; the mouse's next press brings it back.
TEST_F(FrameCursorTest, TouchHidesThePointerUntilTheMouseIsUsed) {
    In([] {
        FrameMouseSetPointerMode(FRAME_POINTER_TOUCH);
        for (int i = 0; i < 3; ++i) {
            FrameMouseSourceDown(FRAME_POINTER_TOUCH, 0, 0.5f, 0.5f);
            FrameMouseSourceUp(FRAME_POINTER_TOUCH, 0, 0.5f, 0.5f);
        }
        EXPECT_FALSE(FrameIsCursorShown());
        FrameMouseSetPointerMode(FRAME_POINTER_MOUSE);
    });
    Press(500, 500);
    Release(500, 500);
    In([] { EXPECT_TRUE(FrameIsCursorShown()); });
    // Once shown, the mouse does not count it up again.
    Press(500, 500);
    Release(500, 500);
    In([] {
        FrameShowCursor(false);
        EXPECT_FALSE(FrameIsCursorShown());
        FrameShowCursor(true);
    });
}

// A file the core cannot make into a cursor picture would show as a clear placeholder: no pointer at all.
TEST_F(FrameCursorTest, ArtThatCannotBeLoadedShowsTheArrowLoggedOnce) {
    Art(L"cursor_small.tga", 0xFFFF0000u, Coord2u { 16, 16 });
    Art(L"cursor_junk.tga", 0);
    {
        FILE * junk = _wfopen(L"cursor_junk.tga", L"wb");
        ASSERT_NE(junk, nullptr);
        fputs("not an image at all", junk);
        fclose(junk);
    }
    const wchar_t * const bad[] = { L"cursor_missing.tga", L"cursor_small.tga", L"cursor_junk.tga" };
    FrameId a = 0;
    In([&] {
        a = Place("a", 0, 0, 0, 100, 100);
        FrameLayoutProcess();
    });
    for (const wchar_t * name : bad) {
        SCOPED_TRACE(testing::Message() << Narrow(name));
        CTestLogCapture log;
        In([&] { FrameSetCursorArtEx(a, name, Coord2u { 1, 2 }); });
        drive.Turn(16);
        // Twice more, for another frame and again: the file is named once.
        In([&] {
            FrameSetCursorArt(Place("b", 0, 300, 300, 10, 10), name);
            FrameSetCursorArtEx(a, name, Coord2u { 1, 2 });
        });
        drive.Turn(16);
        ASSERT_NE(Sent(), nullptr);
        EXPECT_EQ(SentPixel(0, 0), 0xFF000000u);
        EXPECT_EQ(SentPixel(2, 6), 0xFFFFFFFFu);
        EXPECT_EQ(TakeSent(), "1,2");
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(L"cannot be loaded") != std::wstring::npos &&
                      line.second.find(name) != std::wstring::npos;
        EXPECT_EQ(errors, 1);
    }
}

TEST_F(FrameCursorTest, TheDragFrameFollowsThePointerAndIsAlone) {
    FrameId under = 0, drag = 0;
    In([&] {
        under = Place("under", 0, 0, 0, 600, 400);
        FrameLayoutProcess();
    });
    Move(100, 100);
    In([&] {
        drag = FrameCreateDragFrame(0, s_frameScriptProcs[1], nullptr, Vec2 { 40, 30 }, Vec2 { 10, 5 });
        ASSERT_TRUE(FrameIsValid(drag));
        EXPECT_EQ(FrameGetParent(drag), 1u);
        EXPECT_EQ(FrameGetChildCode(drag), FRAME_CODE_DRAG);
        EXPECT_EQ(FrameGetMouseFlags(drag), 0u);
        EXPECT_ASSERTION(FrameCreateDragFrame(0, s_frameScriptProcs[1], nullptr, Vec2 { 1, 1 }, Vec2 {}),
                         "frameProc && !s_dragFrame");
    });
    const Vec2 points[] = { { 300, 200 }, { 120, 350 } };
    for (const Vec2 & p : points) {
        Move(p.x, p.y);
        In([&] {
            FrameLayoutProcess();
            const FrameRectF & outer = FrameLookup(drag)->rect.m_outer;
            // The pointer goes through whole window pixels.
            float tolerance = 1.5f * m_rootW / WINDOW_W;
            EXPECT_NEAR(outer.x0, p.x - 10, tolerance);
            EXPECT_NEAR(outer.y0, p.y - 5, tolerance);
            EXPECT_NEAR(outer.x1 - outer.x0, 40, 0.01f);
            EXPECT_NEAR(outer.y1 - outer.y0, 30, 0.01f);
            // The frame it carries is never under the pointer.
            EXPECT_EQ(FrameGetMouseFocus(), under);
        });
    }
    In([&] {
        FrameDestroyDragFrame();
        EXPECT_FALSE(FrameIsValid(drag));
        drag = FrameCreateDragFrame(0, s_frameScriptProcs[1], nullptr, Vec2 { 1, 1 }, Vec2 {});
        EXPECT_TRUE(FrameIsValid(drag));
        // Gone by other means, it is forgotten too.
        FrameDestroy(drag);
        drag = FrameCreateDragFrame(0, s_frameScriptProcs[1], nullptr, Vec2 { 1, 1 }, Vec2 {});
        EXPECT_TRUE(FrameIsValid(drag));
    });
}

// Without a hardware cursor the device is never given a picture; the software one is drawn instead.
class FrameSoftwareCursorTest : public FrameCursorTest {
protected:
    bool HardwareCursor () override { return false; }
};

TEST_F(FrameSoftwareCursorTest, TheDeviceIsGivenNoPicture) {
    In([&] {
        FrameSetCursor(Place("a", 0, 0, 0, 100, 100), 3);
        FrameLayoutProcess();
    });
    Move(50, 50);
    drive.Turn(16);
    In([] { FrameShowCursor(false); });
    In([] { FrameShowCursor(true); });
    drive.Turn(16);
    EXPECT_EQ(m_backend.CountOf(DDI_CMD_SET_CURSOR), 0u);
}

}  // namespace
