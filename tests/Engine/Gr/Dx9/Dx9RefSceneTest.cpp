// Dx9RefSceneTest: the reference scene drawn through the graphics core on the real Direct3D 9 device and read back for the rasteriser's comparison.
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/RefScene/GrRefScene.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

namespace Dx9RefSceneTest {

// The rasteriser's step after this program (tests/CMakeLists.txt) reads these
// from the program's working folder; "skipped" tells it there was no device.
static const char * const s_folder      = "refscene";
static const char * const s_description = "refscene/scene.txt";
static const char * const s_image       = "refscene/dx9.ppm";
static const char * const s_skipped     = "refscene/dx9.skipped";

class Dx9RefScene : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        CreateDirectoryA(s_folder, nullptr);
        // A file left by an earlier run must never stand in for this one's.
        DeleteFileA(s_description);
        DeleteFileA(s_image);
        DeleteFileA(s_skipped);
    }
    void TearDown () override {
        GrRefScene::Free(&m_scene);
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        GrTestContext::Fixture::TearDown();
    }

    GrRefScene::Scene m_scene;
};

TEST_F(Dx9RefScene, TheDrawnSceneIsWrittenBesideItsDescription) {
    static GrRefScene::Desc desc;
    GrRefScene::Describe(&desc);
    ASSERT_TRUE(GrRefScene::WriteDescription(desc, s_description));
    if (!GrRefScene::Build(GR_INTERFACE_DX9, desc, &m_scene)) {
        FILE * marker = fopen(s_skipped, "w");
        if (marker)
            fclose(marker);
        GTEST_SKIP() << "no Direct3D 9 device";
    }
    GrRefScene::Draw(desc, &m_scene);
    std::vector<u32> pixels;
    GrRefScene::ReadBack(desc, &m_scene, &pixels);

    // The comparison itself is the rasteriser's; here only that a scene, not
    // an empty frame, was read: the clear colour must not fill the frame.
    size_t cleared = 0;
    for (u32 p : pixels)
        cleared += (p & 0xFFFFFF) == (desc.clearColor & 0xFFFFFF);
    EXPECT_LT(cleared, pixels.size() * 9 / 10);
    EXPECT_GT(cleared, pixels.size() / 10) << "the boxes leave the background visible";
    ASSERT_TRUE(GrRefScene::WriteImage(s_image, desc.width, desc.height, pixels.data()));
}

} // namespace Dx9RefSceneTest
