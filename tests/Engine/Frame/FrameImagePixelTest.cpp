// FrameImagePixelTest: an image of an image list put into a content layer, drawn by the real Direct3D 9 device on a
// hidden window, read back and compared with the image's pixels where the rect must show them.
#include "FrameTestFixture.h"

#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <windows.h>

static const bool s_frameImagePixelDx9Registered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 IMAGE_VIEW = 64;   // the window's side in pixels

class FrameImagePixelTest : public FrameSystemTest {
protected:
    u32 DeviceInterface () override { return GR_INTERFACE_DX9; }

    void SetUp () override {
        // The real back-end draws, not the recording one the fixture installs.
        GrSetDispatchForTest(nullptr);
        GrWindowSetHiddenForTest(true);
        FrameSystemTest::SetUp();
    }
    void TearDown () override {
        FrameSystemTest::TearDown();
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The back buffer after drawing the model on black, rows from the top; one pixel is p frame units.
    std::vector<u32> Draw (HGrModel model, float p) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect { 0.0f, 0.0f, IMAGE_VIEW * p, IMAGE_VIEW * p }, 2.0f);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformTranslate(GR_TRANSFORM_VIEW, Vec3 { 0.0f, 0.0f, 1.0f });
        GrModelSetCurrentTransforms(model);
        static const u32 s_black = 0xFF000000;
        GrDeviceClear(m_device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &s_black);
        GrDeviceRenderModels(m_device, 1, &model, 0);
        std::vector<u32> pixels(IMAGE_VIEW * IMAGE_VIEW, 0);
        Coord2u          dims = { IMAGE_VIEW, IMAGE_VIEW };
        GrDeviceReadPixels(m_device, GR_FORMAT_ARGB8888, &dims, pixels.data());
        GrDeviceEndFrame(m_device);
        GrDeviceFlush(m_device);
        return pixels;
    }
};

// Within 8 of each channel.
bool FrameImageNear (u32 a, u32 b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -8 || d > 8)
            return false;
    }
    return true;
}

// Image 1 of a list of 16 x 16 images is red in its top rows and blue in its bottom rows; image 0, on another page,
// is green. Put over frame pixels x 16..48, y 8..40 (y up), image 1 shows red in the rect's upper half and blue in
// its lower half, and nothing of image 0.
TEST_F(FrameImagePixelTest, AnImageInALayerShowsItsOwnPixelsUpright) {
    const u32 red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u, black = 0xFF000000u;
    bool      drawn = false;
    std::vector<u32> pixels;
    In([&] {
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, IMAGE_VIEW);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, IMAGE_VIEW);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
        if (!GrDeviceValidate(m_device))
            return;

        HFrameImageList list = FrameImageListCreateBlank(GR_FORMAT_ARGB8888, GR_TEXOP_LOAD, 0, Coord2u { 16, 16 }, 2);
        static u32 s_texels[16 * 16];
        void *     levels[1] = { s_texels };
        for (u32 index = 0; index < 2; ++index) {
            for (u32 i = 0; i < 16 * 16; ++i)
                s_texels[i] = index == 0 ? green : i < 16 * 8 ? red : blue;
            HGrTexture source = GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u { 16, 16 }, 1,
                                                GR_TEXTURE_BLIT_SOURCE);
            FrameImageListSetImage(list, FrameImageListAllocImage(list), source, Coord2u { 0, 0 }, 0, 0);
            HandleClose(source);
        }

        float      p     = FrameGetPixelSize();
        FrameId    frame = Make("frame");
        HGrModel   model = nullptr;
        FrameRectF rect  = { 16 * p, 8 * p, 48 * p, 40 * p };
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && hdr->frameId == frame)
                FrameSetLayerImage(frame, rect, list, 1, 5, &model);
            return FrameCallNext(hdr, data, result);
        };
        FrameSetRect(frame, Vec2 { 0, 0 }, Vec2 { 100, 100 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        FrameScripts().on[0] = nullptr;
        ASSERT_NE(model, nullptr);
        // The layer keeps the model while the list goes: the model holds its page's material.
        HandleClose(list);
        pixels = Draw(model, p);
        drawn  = true;
        FrameDestroy(frame);
    });
    if (!drawn)
        GTEST_SKIP() << "no Direct3D 9 device here";
    ASSERT_EQ(GrDeviceGetInterface(m_device), (u32)GR_INTERFACE_DX9);

    // Left out: a pixel either side of the rect's edges and the rows within 3 pixels of the red-blue seam (a texel
    // is 2 pixels), where filtering blends neighbours.
    unsigned wrong = 0, checked = 0;
    for (u32 row = 0; row < IMAGE_VIEW; ++row) {
        for (u32 x = 0; x < IMAGE_VIEW; ++x) {
            float cy = (float)IMAGE_VIEW - ((float)row + 0.5f);
            float cx = (float)x + 0.5f;
            bool  edge = (cx > 15.0f && cx < 17.0f) || (cx > 47.0f && cx < 49.0f) || (cy > 7.0f && cy < 9.0f) ||
                        (cy > 39.0f && cy < 41.0f) || (cy > 21.0f && cy < 27.0f);
            if (edge)
                continue;
            bool inside   = cx > 16.0f && cx < 48.0f && cy > 8.0f && cy < 40.0f;
            u32  expected = !inside ? black : cy > 24.0f ? red : blue;
            ++checked;
            if (!FrameImageNear(pixels[row * IMAGE_VIEW + x], expected) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", row " << row << ": " << std::hex << pixels[row * IMAGE_VIEW + x]
                              << " instead of " << expected;
        }
    }
    EXPECT_EQ(wrong, 0u) << "of " << checked;
    EXPECT_GT(checked, IMAGE_VIEW * IMAGE_VIEW * 3 / 4);
}

}  // namespace
