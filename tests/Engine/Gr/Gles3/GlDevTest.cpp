// GlDevTest: the OpenGL ES 3 device made through the graphics core on the stand-in: clears, read-back,
// present, fog and haze, updates, a failed surface, the cursor, the remembered depth texture, display
// changes and teardown.
#include "Engine/Gr/Gles3/GlDev.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "GlTestStandIn.h"
#include "Engine/Gr/GrTestReadBack.h"
#include "TestUtil.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace GlDevTestNs {

static GrTestReadBack::Seen & s_glDevRead = GrTestReadBack::s_seen;

static size_t GlDevCount (const std::vector<std::string> & lines, const char * prefix) {
    size_t count = 0;
    for (const std::string & line : lines)
        count += line.compare(0, strlen(prefix), prefix) == 0;
    return count;
}

// Types of the records the core sends, on their way to the back-end.
static std::vector<u32> s_glDevSent;
static DdiResult        GlDevSpyEntry (u32 deviceIndex, u32 bytes, const void * records) {
    for (u32 at = 0; at < bytes;) {
        const DdiCommand * record = (const DdiCommand *)((const u8 *)records + at);
        s_glDevSent.push_back(record->type);
        at += record->type == DDI_CMD_DRAW_BATCH ? ((const DdiCmdDrawBatch *)record)->total : record->size;
    }
    return GlDdiEntry(deviceIndex, bytes, records);
}

class GlDevCore : public ::testing::Test {
protected:
    HGrDevice   device  = nullptr;
    u32         index   = 0;
    GlContext * context = nullptr;

    void SetUp () override {
        GrWindowSetHiddenForTest(true);
        GlApiTestSetLibraries(nullptr, nullptr);
        s_glDevRead = {};
    }
    void TearDown () override {
        GlTestStandInSet(0);
        GrSetDispatchForTest(nullptr);
        device = HandleCloseSafe(device);
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // A windowed device of the core, updated unless asked not to.
    void Create (bool update = true, u32 width = 64, u32 height = 48) {
        device = GrDeviceCreate(GR_INTERFACE_GLES, 0, nullptr);
        ASSERT_NE(device, nullptr);
        GrDeviceSetDefault(device);
        index   = GrDeviceGetIndex();
        context = GlDdiGetContextForTest(index);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->devContext, nullptr);
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
        if (update) {
            ASSERT_TRUE(GrDeviceValidate(device));
            ASSERT_NE(context->devSurface, nullptr);
        }
    }

    template <class T>
    DdiResult Send (const T & record) {
        return GlDdiEntry(index, sizeof(T), &record);
    }
    DdiResult Clear (u32 color, u32 flags = 1) {
        DdiCmdClear cmd = GrTestReadBack::Record<DdiCmdClear>(DDI_CMD_CLEAR);
        cmd.flags       = flags;
        cmd.color       = color;
        return Send(cmd);
    }
    DdiResult Present (u32 skip) {
        DdiCmdPresent cmd = GrTestReadBack::Record<DdiCmdPresent>(DDI_CMD_PRESENT);
        cmd.skipPresent   = skip;
        return Send(cmd);
    }
    DdiResult ReadFrame () {
        DdiCmdReadFrame cmd = GrTestReadBack::Record<DdiCmdReadFrame>(DDI_CMD_READ_FRAME);
        cmd.callback        = GrTestReadBack::Callback;
        return Send(cmd);
    }
};

TEST_F(GlDevCore, ClearReadsBackExactlyAsAbgr) {
    Create();
    ASSERT_EQ(Clear(0xFF336699), DDI_OK);
    ASSERT_EQ(ReadFrame(), DDI_OK);
    ASSERT_EQ(s_glDevRead.calls, 1u);
    EXPECT_EQ(s_glDevRead.format, (u32)GR_FORMAT_ABGR8888);
    EXPECT_EQ(s_glDevRead.dims[0], context->backBufferWidth);
    EXPECT_EQ(s_glDevRead.dims[1], context->backBufferHeight);
    ASSERT_GT(s_glDevRead.dims[0] * s_glDevRead.dims[1], 0u);
    EXPECT_EQ(s_glDevRead.pitch, s_glDevRead.dims[0] * 4);
    // Bytes in memory order red, green, blue, alpha.
    const u8 expected[4] = { 0x33, 0x66, 0x99, 0xFF };
    size_t   wrong       = 0;
    for (size_t i = 0; i < s_glDevRead.bytes.size(); i += 4)
        wrong += memcmp(&s_glDevRead.bytes[i], expected, 4) != 0;
    EXPECT_EQ(wrong, 0u);
}

TEST_F(GlDevCore, ReadBackRowsRunTopToBottom) {
    Create();
    ASSERT_EQ(Clear(0xFF0000FF), DDI_OK);
    // GL's rows count from the bottom edge: paint the bottom quarter red straight through GL.
    u32 quarter = context->backBufferHeight / 4;
    ASSERT_GT(quarter, 0u);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, (GLsizei)context->backBufferWidth, (GLsizei)quarter);
    ASSERT_EQ(Clear(0xFFFF0000), DDI_OK);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_EQ(ReadFrame(), DDI_OK);
    ASSERT_EQ(s_glDevRead.calls, 1u);

    u32 height = s_glDevRead.dims[1];
    ASSERT_EQ(height, context->backBufferHeight);
    for (u32 row = 0; row < height; ++row) {
        const u8 * pixel = &s_glDevRead.bytes[(size_t)row * s_glDevRead.pitch];
        bool       red   = row >= height - quarter;
        // Memory order red, green, blue, alpha.
        EXPECT_EQ(pixel[0], red ? 0xFF : 0x00) << "row " << row;
        EXPECT_EQ(pixel[2], red ? 0x00 : 0xFF) << "row " << row;
    }
}

TEST_F(GlDevCore, ClearColourIsTheArgbWordOver255) {
    Create();
    GlTestStandInSet(GL_STANDIN_RECORD);
    ASSERT_EQ(Clear(0x80FF0000), DDI_OK);
    std::vector<std::string> lines = GlTestStandInTake();
    const std::string *      found = nullptr;
    for (const std::string & line : lines)
        if (line.compare(0, 13, "glClearColor(") == 0)
            found = &line;
    ASSERT_NE(found, nullptr);
    float r = -1, g = -1, b = -1, a = -1;
    ASSERT_EQ(sscanf(found->c_str(), "glClearColor(%f, %f, %f, %f)", &r, &g, &b, &a), 4);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_NEAR(a, 0.502f, 0.0005f);
    EXPECT_EQ(GlDevCount(lines, "glClear(0x4000)"), 1u) << "colour only";
}

TEST_F(GlDevCore, ColourClearTurnsColourWritesBackOnOnce) {
    Create();
    // As a draw without colour writes leaves the device.
    context->colorWrites = 0;
    GlTestStandInSet(GL_STANDIN_RECORD);
    ASSERT_EQ(Clear(0xFF000000), DDI_OK);
    std::vector<std::string> lines = GlTestStandInTake();
    size_t mask = lines.size(), clear = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "glColorMask(1, 1, 1, 1)")
            mask = i;
        if (lines[i].compare(0, 8, "glClear(") == 0)
            clear = i;
    }
    ASSERT_LT(mask, lines.size());
    EXPECT_LT(mask, clear) << "the mask must be on before the clear";
    EXPECT_EQ(context->colorWrites, 1u) << "recorded for the draws that follow";

    ASSERT_EQ(Clear(0xFF000000), DDI_OK);
    EXPECT_EQ(GlDevCount(GlTestStandInTake(), "glColorMask("), 0u) << "already on";
}

TEST_F(GlDevCore, PresentSwapsOnlyWithFlag0AndAlwaysCountsTheFrame) {
    Create();
    GlTestStandInSet(GL_STANDIN_RECORD);
    u32 frame = context->frameNumber;
    ASSERT_EQ(Present(1), DDI_OK);
    EXPECT_EQ(GlDevCount(GlTestStandInTake(), "eglSwapBuffers"), 0u);
    EXPECT_EQ(context->frameNumber, frame + 1);
    ASSERT_EQ(Present(0), DDI_OK);
    EXPECT_EQ(GlDevCount(GlTestStandInTake(), "eglSwapBuffers"), 1u);
    EXPECT_EQ(context->frameNumber, frame + 2);

    context->frameNumber = 0xFFFFFFFFu;
    ASSERT_EQ(Present(1), DDI_OK);
    EXPECT_EQ(context->frameNumber, 1u) << "0 is skipped";
}

// What a viewport of the fractions over a target of the size must be, rounded to the nearest pixel.
static std::string GlDevViewportLine (const float * f, u32 width, u32 height) {
    int  x0 = (int)floor(f[0] * width + 0.5), y0 = (int)floor(f[1] * height + 0.5);
    int  x1 = (int)floor(f[2] * width + 0.5), y1 = (int)floor(f[3] * height + 0.5);
    char text[64];
    snprintf(text, sizeof(text), "glViewport(%d, %d, %d, %d)", x0, y0, x1 - x0, y1 - y0);
    return text;
}

TEST_F(GlDevCore, ViewportFractionsAndTheBackBufferAsTarget) {
    Create();
    u32 width = context->backBufferWidth, height = context->backBufferHeight;
    ASSERT_GT(width * height, 0u);
    GlTestStandInSet(GL_STANDIN_RECORD);
    struct ViewportCase {
        float fractions[4];
        u32   apply;
    } cases[] = {
        { { 0.25f, 0.5f, 0.75f, 1.0f }, 1 },
        { { 0.0f, 0.0f, 0.5f, 0.5f }, 0 },
        { { 0.1f, 0.1f, 0.9f, 0.9f }, 1 },
    };
    for (const ViewportCase & c : cases) {
        SCOPED_TRACE(c.fractions[0]);
        DdiCmdSetViewport cmd = GrTestReadBack::Record<DdiCmdSetViewport>(DDI_CMD_SET_VIEWPORT);
        cmd.x0                = c.fractions[0];
        cmd.y0                = c.fractions[1];
        cmd.x1                = c.fractions[2];
        cmd.y1                = c.fractions[3];
        cmd.applyNow          = c.apply;
        ASSERT_EQ(Send(cmd), DDI_OK);
        std::vector<std::string> lines = GlTestStandInTake();
        if (c.apply) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], GlDevViewportLine(c.fractions, width, height));
        }
        else
            EXPECT_TRUE(lines.empty()) << "stored only";
    }

    // Back to the back buffer: depth is usable again and the stored fractions apply.
    context->depthDisabled       = 1;
    DdiCmdSetRenderTarget target = GrTestReadBack::Record<DdiCmdSetRenderTarget>(DDI_CMD_SET_RENDER_TARGET);
    target.colorTextureId = target.depthTextureId = DDI_INVALID_ID;
    ASSERT_EQ(Send(target), DDI_OK);
    EXPECT_EQ(context->depthDisabled, 0u);
    EXPECT_EQ(IGlDeviceGetRenderTarget(context), DDI_INVALID_ID);
    std::vector<std::string> lines = GlTestStandInTake();
    ASSERT_EQ(lines.size(), 1u) << "no framebuffer was bound, so none is unbound";
    EXPECT_EQ(lines[0], GlDevViewportLine(cases[2].fractions, width, height));
}

TEST_F(GlDevCore, FogAndHazeVectors) {
    Create(false);
    struct FogCase {
        float start, end;
        bool  on;
        float vector[4];
    } fogCases[] = {
        { 10, 5, false, {} },
        { 0, 0, false, {} },
        { 0, 100, true, { 0, 100, 0.01f, 1 } },
        { 20, 60, true, { 20, 60, 1.0f / 40, 60.0f / 40 } },
    };
    for (const FogCase & c : fogCases) {
        SCOPED_TRACE(c.start);
        DdiCmdSetFog cmd = GrTestReadBack::Record<DdiCmdSetFog>(DDI_CMD_SET_FOG);
        cmd.color        = 0x00FF8000;
        cmd.fogNear      = c.start;
        cmd.fogFar       = c.end;
        ASSERT_EQ(Send(cmd), DDI_OK);
        EXPECT_EQ(context->fogEnabled != 0, c.on);
        if (!c.on)
            continue;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(context->fog[i], c.vector[i]);
        EXPECT_FLOAT_EQ(context->fogColor[0], 1.0f);
        EXPECT_FLOAT_EQ(context->fogColor[1], 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(context->fogColor[2], 0.0f);
        EXPECT_FLOAT_EQ(context->fogColor[3], 1.0f) << "fog is opaque whatever the word's alpha";
        EXPECT_EQ(context->fogColorWord, 0x00FF8000u);
    }

    DdiCmdSetHaze haze = GrTestReadBack::Record<DdiCmdSetHaze>(DDI_CMD_SET_HAZE);
    haze.hazeNear = haze.hazeFar = 30;
    ASSERT_EQ(Send(haze), DDI_OK);
    EXPECT_EQ(context->hazeEnabled, 0u);
    haze.hazeNear = 10;
    haze.hazeFar  = 50;
    ASSERT_EQ(Send(haze), DDI_OK);
    EXPECT_EQ(context->hazeEnabled, 1u);
    const float expected[4] = { 10, 1.0f / 80, 1.0f / 40, 50.0f / 40 };
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(context->haze[i], expected[i]);
}

TEST_F(GlDevCore, WindowMovedByAnUpdateChangesNoMetric) {
    Create(false);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, 100);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, 80);
    ASSERT_TRUE(GrDeviceValidate(device));
    // The framed window's client area lies inside its frame: a move notification taken as the player's
    // would store the client position.
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_WINDOW_X), 100u);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_WINDOW_Y), 80u);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 64u);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_HEIGHT), 48u);
    EXPECT_EQ(context->pendingUpdate, 0u);

    // Taken as the player's move, the notification would have marked another update.
    s_glDevSent.clear();
    GrSetDispatchForTest(GlDevSpyEntry);
    ASSERT_TRUE(GrDeviceValidate(device));
    GrSetDispatchForTest(nullptr);
    for (u32 type : s_glDevSent)
        EXPECT_NE(type, (u32)DDI_CMD_UPDATE_DEVICE);
}

TEST_F(GlDevCore, FailedSurfaceSkipsSurfaceCommandsWithOneErrorUntilAnUpdate) {
    Create(false);
    GlTestStandInSet(GL_STANDIN_FAIL_SURFACE);
    GrDeviceValidate(device);
    ASSERT_EQ(context->devSurface, nullptr);
    GlTestStandInSet(GL_STANDIN_RECORD | GL_STANDIN_FAIL_SURFACE);

    CTestLogCapture log;
    u32             frame = context->frameNumber;
    EXPECT_EQ(Present(0), DDI_OK);
    EXPECT_EQ(ReadFrame(), DDI_OK);
    DdiCmdSetViewport viewport = GrTestReadBack::Record<DdiCmdSetViewport>(DDI_CMD_SET_VIEWPORT);
    viewport.x1 = viewport.y1 = 0.5f;
    viewport.applyNow         = 1;
    EXPECT_EQ(Send(viewport), DDI_OK);
    DdiCmdSetRenderTarget target = GrTestReadBack::Record<DdiCmdSetRenderTarget>(DDI_CMD_SET_RENDER_TARGET);
    target.colorTextureId = target.depthTextureId = DDI_INVALID_ID;
    EXPECT_EQ(Send(target), DDI_OK);
    EXPECT_EQ(Send(GrTestReadBack::Record<DdiCmdUpdateTexture>(DDI_CMD_CREATE_SURFACE)), DDI_OK);

    EXPECT_EQ(s_glDevRead.calls, 0u);
    EXPECT_EQ(context->frameNumber, frame);
    EXPECT_TRUE(GlTestStandInTake().empty()) << "nothing reaches EGL or GL";
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, LOG_ERROR);

    // An update that makes a surface ends it.
    GlTestStandInSet(0);
    DdiCmdUpdateDevice update = GrTestReadBack::Record<DdiCmdUpdateDevice>(DDI_CMD_UPDATE_DEVICE);
    update.flags              = 0x1;
    ASSERT_EQ(Send(update), DDI_OK);
    ASSERT_NE(context->devSurface, nullptr);
    EXPECT_EQ(Present(1), DDI_OK);
    EXPECT_EQ(context->frameNumber, frame + 1);
}

//============================================================================
// Cursor, remembered depth texture, display changes and teardown
//============================================================================
// The device of GlDevCore on the interactive context, where textures are made.
class GlDevLife : public GlDevCore {
protected:
    PropContext *           prevContext = nullptr;
    PropContext *           propContext = nullptr;
    std::vector<HGrTexture> textures;

    void SetUp () override {
        prevContext = PropContextGet();
        propContext = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(propContext);
        GlDevCore::SetUp();
    }
    void TearDown () override {
        for (HGrTexture texture : textures)
            HandleCloseSafe(texture);
        textures.clear();
        GlDevCore::TearDown();
        PropContextSet(prevContext);
        PropContextDestroy(propContext);
    }
    u32 Keep (HGrTexture texture) {
        textures.push_back(texture);
        return IGrTextureGetId(IGrTextureFromHandle(texture));
    }
    HWND      Window () const { return context->devWindow ? (HWND)GrWindowGetHwnd(context->devWindow) : nullptr; }
    DdiResult Target (u32 id, bool depth) {
        DdiCmdSetRenderTarget cmd = GrTestReadBack::Record<DdiCmdSetRenderTarget>(DDI_CMD_SET_RENDER_TARGET);
        cmd.colorTextureId        = id;
        cmd.depthTextureId        = DDI_INVALID_ID;
        cmd.useDepthBuffer        = depth ? 1 : 0;
        return Send(cmd);
    }
};

// The class cursor's colour words (rows from the top) and its transparency mask.
static void GlDevCursorImage (HWND hwnd, std::vector<u32> * colors, std::vector<bool> * transparent, u32 * hotX,
                              u32 * hotY) {
    HCURSOR  cursor = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
    ICONINFO info   = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    *hotX = info.xHotspot;
    *hotY = info.yHotspot;
    ASSERT_NE(nullptr, info.hbmColor) << "a colour cursor";
    const int  size             = GR_WINDOW_CURSOR_SIZE;
    BITMAPINFO bmi              = {};
    bmi.bmiHeader.biSize        = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth       = size;
    bmi.bmiHeader.biHeight      = -size;
    bmi.bmiHeader.biPlanes      = 1;
    bmi.bmiHeader.biBitCount    = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    colors->assign((size_t)size * size, 0);
    HDC dc    = GetDC(nullptr);
    int lines = GetDIBits(dc, info.hbmColor, 0, size, colors->data(), &bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(size, lines);
    u8 mask[4 * 64] = {};
    EXPECT_GE(GetBitmapBits(info.hbmMask, sizeof(mask), mask), 4 * size);
    transparent->assign((size_t)size * size, false);
    for (int i = 0; i < size * size; ++i)
        (*transparent)[i] = (mask[(i / size) * 4 + (i % size) / 8] >> (7 - i % 8)) & 1;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(GlDevLife, CursorPixelsBelowHalfCoverageBecomeTransparent) {
    Create();
    // Coverage is the texture's alpha; the colour differs per pixel so a misplaced word shows.
    struct Pixel {
        u32  index;
        u8   alpha;
        bool shown;
    };
    const Pixel      pixels[] = { { 0, 0x00, false }, { 1, 0x7F, false },  { 2, 0x80, true },
                                  { 3, 0xFF, true },  { 33, 0x01, false }, { 1023, 0x81, true } };
    std::vector<u32> bits(GR_WINDOW_CURSOR_SIZE * GR_WINDOW_CURSOR_SIZE);
    for (u32 i = 0; i < bits.size(); ++i)
        bits[i] = 0xFF000000u | (0x102030u + i * 0x010101u);
    for (const Pixel & p : pixels)
        bits[p.index] = (bits[p.index] & 0xFFFFFF) | (u32)p.alpha << 24;
    void * levels[1] = { bits.data() };
    u32    id        = Keep(
                  GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { GR_WINDOW_CURSOR_SIZE, GR_WINDOW_CURSOR_SIZE }, 1, 0));
    HWND hwnd = Window();
    ASSERT_NE(hwnd, nullptr);
    HCURSOR before = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);

    DdiCmdSetCursor cmd = GrTestReadBack::Record<DdiCmdSetCursor>(DDI_CMD_SET_CURSOR);
    cmd.textureId       = id;
    cmd.hotSpotX        = 5;
    cmd.hotSpotY        = 7;
    ASSERT_EQ(Send(cmd), DDI_OK);
    HCURSOR shown = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
    ASSERT_NE(before, shown);
    std::vector<u32>  colors;
    std::vector<bool> transparent;
    u32               hotX = 0, hotY = 0;
    GlDevCursorImage(hwnd, &colors, &transparent, &hotX, &hotY);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(5u, hotX);
    EXPECT_EQ(7u, hotY);
    for (const Pixel & p : pixels) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.index << " alpha " << (int)p.alpha);
        EXPECT_EQ(p.shown ? bits[p.index] & 0xFFFFFF : 0u, colors[p.index] & 0xFFFFFF);
        EXPECT_EQ(!p.shown, (bool)transparent[p.index]);
    }
    EXPECT_EQ(bits[500] & 0xFFFFFF, colors[500] & 0xFFFFFF) << "an opaque pixel keeps its colour";

    // A texture at 0x7F everywhere gives a wholly transparent image; the hot spot passes unchanged.
    std::vector<u32> faint(bits.size(), 0x7F336699u);
    levels[0]     = faint.data();
    cmd.textureId = Keep(
        GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { GR_WINDOW_CURSOR_SIZE, GR_WINDOW_CURSOR_SIZE }, 1, 0));
    ASSERT_EQ(Send(cmd), DDI_OK);
    GlDevCursorImage(hwnd, &colors, &transparent, &hotX, &hotY);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(5u, hotX);
    EXPECT_EQ(7u, hotY);
    for (u32 i = 0; i < colors.size(); ++i) {
        ASSERT_EQ(0u, colors[i] & 0xFFFFFF) << i;
        ASSERT_TRUE(transparent[i]) << i;
    }

    // No texture: the window's own cursor again.
    cmd.textureId = DDI_INVALID_ID;
    ASSERT_EQ(Send(cmd), DDI_OK);
    EXPECT_NE(shown, (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR));
}

TEST_F(GlDevLife, TheDepthTextureOfATargetIsRememberedWhileItLinesUpWithTheBackBuffer) {
    Create();
    const u32 width = context->backBufferWidth, height = context->backBufferHeight;
    ASSERT_GT(width * height, 0u);
    const u32 sameSize  = Keep(GrTextureCreateRenderTargetEx(Coord2u { width, height }, GR_FORMAT_ARGB8888, 0));
    const u32 otherSize = Keep(GrTextureCreateRenderTargetEx(Coord2u { width / 2, height }, GR_FORMAT_ARGB8888, 0));

    // A target drawn without depth leaves nothing to remember.
    ASSERT_EQ(Target(sameSize, false), DDI_OK);
    EXPECT_EQ(context->depthDisabled, 1u);
    EXPECT_EQ(context->depthTexture, 0u);
    ASSERT_EQ(Target(DDI_INVALID_ID, false), DDI_OK);
    EXPECT_EQ(context->depthTexture, 0u);

    // With depth: remembered with the target's size, and kept on the way back to a back buffer of that size.
    ASSERT_EQ(Target(sameSize, true), DDI_OK);
    EXPECT_EQ(context->depthDisabled, 0u);
    const GLuint depth = context->depthTexture;
    EXPECT_NE(depth, 0u);
    EXPECT_EQ(context->depthWidth, width);
    EXPECT_EQ(context->depthHeight, height);
    ASSERT_EQ(Target(DDI_INVALID_ID, false), DDI_OK);
    EXPECT_EQ(context->depthTexture, depth) << "lines up with the back buffer";

    // A target without depth in between forgets nothing.
    ASSERT_EQ(Target(otherSize, false), DDI_OK);
    ASSERT_EQ(Target(DDI_INVALID_ID, false), DDI_OK);
    EXPECT_EQ(context->depthTexture, depth);

    // Clearing depth inside a target keeps it; clearing the back buffer's depth forgets it.
    ASSERT_EQ(Target(sameSize, true), DDI_OK);
    ASSERT_EQ(Clear(0, 2), DDI_OK);
    EXPECT_EQ(context->depthTexture, depth);
    ASSERT_EQ(Target(DDI_INVALID_ID, false), DDI_OK);
    EXPECT_EQ(context->depthTexture, depth);
    ASSERT_EQ(Clear(0, 2), DDI_OK);
    EXPECT_EQ(context->depthTexture, 0u) << "the back buffer's depth was cleared under it";

    // Another size is forgotten when the back buffer is bound again.
    ASSERT_EQ(Target(otherSize, true), DDI_OK);
    EXPECT_NE(context->depthTexture, 0u);
    EXPECT_EQ(context->depthWidth, width / 2);
    ASSERT_EQ(Target(DDI_INVALID_ID, false), DDI_OK);
    EXPECT_EQ(context->depthTexture, 0u) << "does not line up with the back buffer";
}

TEST_F(GlDevLife, ADisplayChangeRemakesTheSurfaceAndReappliesWhatTheWindowShows) {
    Create();
    HWND hwnd = Window();
    ASSERT_NE(hwnd, nullptr);
    DdiCmdSetViewport viewport = GrTestReadBack::Record<DdiCmdSetViewport>(DDI_CMD_SET_VIEWPORT);
    viewport.x0 = viewport.y0 = 0.25f;
    viewport.x1 = viewport.y1 = 0.75f;
    viewport.applyNow         = 0;
    ASSERT_EQ(Send(viewport), DDI_OK);
    context->clipPlanes = 0;
    GlClipPlane plane   = {};
    context->clipPlaneArray.SetCount(1);
    context->clipPlaneArray[0] = plane;

    GlTestStandInSet(GL_STANDIN_RECORD);
    SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    EXPECT_EQ(GlDevCount(lines, "eglCreateWindowSurface("), 1u) << "the surface is made again";
    EXPECT_EQ(GlDevCount(lines, "eglMakeCurrent(display, surface, surface,"), 1u);
    ASSERT_NE(context->devSurface, nullptr);
    // The stored viewport, clip planes and cursor apply whatever the update's flags hold.
    ASSERT_GE(GlDevCount(lines, "glViewport("), 1u);
    const float fractions[4] = { 0.25f, 0.25f, 0.75f, 0.75f };
    std::string last;
    for (const std::string & line : lines)
        if (line.compare(0, 11, "glViewport(") == 0)
            last = line;
    EXPECT_EQ(last, GlDevViewportLine(fractions, context->backBufferWidth, context->backBufferHeight));
    EXPECT_EQ(context->clipPlanes, 1u);
    EXPECT_EQ(context->pendingUpdate, 0u);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 64u) << "the window keeps its size";

    // Only a windowed device follows the display.
    context->devMode = GR_MODE_FULLSCREEN;
    GlTestStandInSet(GL_STANDIN_RECORD);
    SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    lines = GlTestStandInTake();
    GlTestStandInSet(0);
    context->devMode = GR_MODE_WINDOWED;
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(context->pendingUpdate, 0u);
}

TEST_F(GlDevLife, TeardownReleasesEveryObjectTheContextAndTheWindow) {
    Create();
    const u32 target = Keep(GrTextureCreateRenderTargetEx(Coord2u { 16, 16 }, GR_FORMAT_ARGB8888, 0));
    // Drawn into once, with depth: its colour and depth textures exist in GL.
    ASSERT_EQ(Target(target, true), DDI_OK);
    ASSERT_NE(context->depthTexture, 0u);
    ASSERT_EQ(Target(DDI_INVALID_ID, false), DDI_OK);
    HWND hwnd = Window();
    ASSERT_TRUE(IsWindow(hwnd));

    GlTestStandInSet(GL_STANDIN_RECORD);
    device                         = HandleCloseSafe(device);
    std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    EXPECT_FALSE(IsWindow(hwnd)) << "the device window is destroyed";
    EXPECT_EQ(GlDevCount(lines, "eglDestroyContext("), 1u);
    EXPECT_EQ(GlDevCount(lines, "eglDestroySurface("), 1u);
    EXPECT_GE(GlDevCount(lines, "glDeleteTextures("), 1u) << "the target's textures";
    // The objects go while the context is still there to delete them in.
    size_t deleted = lines.size(), contextGone = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, 17, "glDeleteTextures(") == 0 && deleted == lines.size())
            deleted = i;
        if (lines[i].compare(0, 18, "eglDestroyContext(") == 0)
            contextGone = i;
    }
    EXPECT_LT(deleted, contextGone);

    // A device whose window went first tears down as a hidden one.
    Create();
    hwnd                           = Window();
    const DdiCommand destroyWindow = { sizeof(DdiCommand), DDI_CMD_DESTROY_WINDOW };
    ASSERT_EQ(Send(destroyWindow), DDI_OK);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(context->devWindow, nullptr);
    EXPECT_EQ(context->devMode, (u32)GR_MODE_HIDDEN);
    GlTestStandInSet(GL_STANDIN_RECORD);
    device = HandleCloseSafe(device);
    lines  = GlTestStandInTake();
    GlTestStandInSet(0);
    EXPECT_EQ(GlDevCount(lines, "eglDestroyContext("), 1u);
}

} // namespace GlDevTestNs
