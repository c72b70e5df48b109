// MapFrameDx9Test: the loading screen's frame of the stand-in map on the real Direct3D 9 device under Xvfb: drawn into a render target, the game view left as it was.
#include "Engine/Gr/Dx9/Dx9TestDevice.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "MapTestFixture.h"

#include <string.h>
#include <vector>

namespace {

const u32 FRAME_DX9_SIZE = 64;

class MapFrameDx9Test : public MapTest {
protected:
    void SetUp () override {
        MapTest::SetUp();
        TimeContextSet(TIME_EPOCH_2001, 1);
        m_device = Dx9TestCoreDevice(320, 240);
        if (!m_device)
            GTEST_SKIP() << "no Direct3D 9 device";
        ASSERT_TRUE(GrDeviceValidate(m_device));
        ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    }
    void TearDown () override {
        HandleCloseSafe(m_target);
        if (MapIsCreated())
            MapDestroy();
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrWindowSetHiddenForTest(false);
        MapTest::TearDown();
    }
    std::vector<u32> ReadTarget () {
        std::vector<u32> pixels(FRAME_DX9_SIZE * FRAME_DX9_SIZE, 0);
        GrDeviceSetRenderTarget(nullptr, m_target, false, nullptr);
        const Coord2u dims{ FRAME_DX9_SIZE, FRAME_DX9_SIZE };
        GrDeviceReadPixels(nullptr, GR_FORMAT_ARGB8888, &dims, pixels.data());
        GrDeviceSetRenderTarget(nullptr, nullptr, true, nullptr);
        return pixels;
    }

    HGrDevice  m_device = nullptr;
    HGrTexture m_target = nullptr;
};

TEST_F(MapFrameDx9Test, TheLoadingFrameDrawsIntoTheTargetAndLeavesTheGameViewAsItWas) {
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, 1.0f, GR_PERSPECTIVE_HORIZONTAL);
    // The game view: its update ran, its camera set.
    const Vec3 camera = { 100, -900, -400 }, target = { 100, 0, 0 }, up = { 0, 0, -1 };
    Vec3       dir;
    MapUpdate(0.0f, camera, target, up, &dir);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, camera, target, up);
    GrMatrix view;
    memcpy(&view, GrTransformGetMatrix(GR_TRANSFORM_VIEW), sizeof(view));
    Map *     map    = Current();
    const u32 frames = map->frameCount;

    m_target = GrTextureCreateRenderTarget(Coord2u{ FRAME_DX9_SIZE, FRAME_DX9_SIZE }, 1);
    ASSERT_TRUE(m_target);
    // Before: a colour the frame's clear can never give (alpha 0x12).
    const u32 marker = 0x12345678;
    GrDeviceSetRenderTarget(nullptr, m_target, true, nullptr);
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &marker);
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, nullptr, true, nullptr);

    MapDrawLoading(Vec3{ -2000, -2000, -1500 }, Vec3{ 0, 0, 0 }, up, m_target);

    const std::vector<u32> pixels = ReadTarget();
    unsigned               marked = 0;
    for (u32 pixel : pixels)
        marked += pixel == marker;
    EXPECT_EQ(marked, 0u) << std::hex << pixels[0];

    EXPECT_EQ(map->camera.x, camera.x);
    EXPECT_EQ(map->camera.y, camera.y);
    EXPECT_EQ(map->camera.z, camera.z);
    EXPECT_EQ(map->target.y, target.y);
    EXPECT_EQ(map->up.z, up.z);
    EXPECT_EQ(map->renderModels.Count(), 0u);
    EXPECT_EQ(map->frameCount, frames + 2);
    EXPECT_EQ(memcmp(&view, GrTransformGetMatrix(GR_TRANSFORM_VIEW), sizeof(view)), 0);
}

}   // namespace
