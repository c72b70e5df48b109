// FrameQuadPixelTest: the frame quad drawn on the real Direct3D 9 device, read back and compared with where it must land.
#include "Engine/Frame/Frame.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

static const bool s_frameQuadDx9Registered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 QUAD_SIZE = 64;   // the window, in pixels and in frame units

class FrameQuadPixelTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_prev    = PropContextGet();
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        // The device's frame clock reads the context's time once event contexts have run in this process.
        TimeContextSet(130000000000000000ull, 1000);
        GrWindowSetHiddenForTest(true);
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        if (!m_device)
            return;
        GrDeviceSetDefault(m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, QUAD_SIZE);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, QUAD_SIZE);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
        if (!GrDeviceValidate(m_device))
            m_device = HandleCloseSafe(m_device);
    }
    void TearDown () override {
        m_device = HandleCloseSafe(m_device);
        GrWindowSetHiddenForTest(false);
        PropContextSet(m_prev);
        PropContextDestroy(m_context);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Frame units one to one on pixels, y up; the quad halfway into the depth range.
    static void FrameView () {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect { 0.0f, 0.0f, (float)QUAD_SIZE, (float)QUAD_SIZE }, 2.0f);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformTranslate(GR_TRANSFORM_VIEW, Vec3 { 0.0f, 0.0f, 1.0f });
    }

    // The back buffer after drawing the model on black, rows from the top.
    std::vector<u32> Draw (HGrModel model) {
        GrModelSetCurrentTransforms(model);
        static const u32 s_black = 0xFF000000;
        GrDeviceClear(m_device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &s_black);
        GrDeviceRenderModels(m_device, 1, &model, 0);
        std::vector<u32> pixels(QUAD_SIZE * QUAD_SIZE, 0);
        Coord2u          dims = { QUAD_SIZE, QUAD_SIZE };
        GrDeviceReadPixels(m_device, GR_FORMAT_ARGB8888, &dims, pixels.data());
        GrDeviceEndFrame(m_device);
        GrDeviceFlush(m_device);
        return pixels;
    }

    PropContext * m_prev    = nullptr;
    PropContext * m_context = nullptr;
    HGrDevice     m_device  = nullptr;
};

// Within 8 of each channel.
bool FrameQuadNear (u32 a, u32 b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -8 || d > 8)
            return false;
    }
    return true;
}

// The texture's top rows are red, its bottom rows blue: with uv0 (0, 0) and uv1 (1, 1) the quad shows red at its
// top edge (frame y1) and blue at its bottom (y0), since v runs against the frame's y.
TEST_F(FrameQuadPixelTest, TheQuadCoversItsRectWithTheTextureUpright) {
    if (!m_device)
        GTEST_SKIP() << "no Direct3D 9 device here";
    const u32 red = 0xFFFF0000, blue = 0xFF0000FF, black = 0xFF000000;
    u32       texels[16];
    for (unsigned i = 0; i < 16; ++i)
        texels[i] = i < 8 ? red : blue;
    void *     levels[1] = { texels };
    HGrTexture texture   = GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 1, 0);
    ASSERT_NE(texture, nullptr);
    const i32   op       = GR_TEXOP_LOAD;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0x20003E0, 0);
    HandleClose(texture);

    FrameView();
    // Frame rect x 16..48, y 8..40 (y up): window rows 24..56 from the top.
    HGrModel model = FrameModelCreateQuad(FrameRectF { 16.0f, 8.0f, 48.0f, 40.0f }, FrameUv { 0.0f, 0.0f },
                                          FrameUv { 1.0f, 1.0f }, material);
    HandleClose(material);
    std::vector<u32> pixels = Draw(model);
    GrModelClose(model);

    // The independent reference: the rect's pixels, the upper half red, the lower blue, black around. Left
    // out: a pixel either side of the rect's edges, and the rows within half a texel (4 pixels) of the
    // texture's wrapping edges and of its red-blue seam, where filtering blends neighbours.
    unsigned wrong = 0, checked = 0;
    for (u32 row = 0; row < QUAD_SIZE; ++row) {
        for (u32 x = 0; x < QUAD_SIZE; ++x) {
            float cy = (float)QUAD_SIZE - ((float)row + 0.5f);     // frame y of the pixel centre
            float cx = (float)x + 0.5f;
            bool  edge = (cx > 15.0f && cx < 17.0f) || (cx > 47.0f && cx < 49.0f) || (cy > 7.0f && cy < 13.0f) ||
                        (cy > 35.0f && cy < 41.0f) || (cy > 19.0f && cy < 29.0f);
            if (edge)
                continue;
            bool inside   = cx > 16.0f && cx < 48.0f && cy > 8.0f && cy < 40.0f;
            u32  expected = !inside ? black : cy > 24.0f ? red : blue;
            ++checked;
            if (!FrameQuadNear(pixels[row * QUAD_SIZE + x], expected)) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", row " << row << ": " << std::hex << pixels[row * QUAD_SIZE + x]
                                  << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0u) << "of " << checked;
}

}  // namespace
