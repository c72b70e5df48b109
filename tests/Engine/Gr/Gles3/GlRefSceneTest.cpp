// GlRefSceneTest: the reference scene drawn through the graphics core on the OpenGL ES back-end, and an alpha-tested variant drawn on both back-ends, read back for the rasteriser's comparisons; fog as a step on both back-ends.
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/RefScene/GrRefScene.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "TestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <windows.h>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_glRefSceneTestRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace GlRefSceneTest {

// The comparison steps after this program (tests/CMakeLists.txt) read these
// from the program's working folder; "skipped" tells them there was no
// device. The Direct3D 9 picture of the full scene is Dx9Tests' own; the
// alpha-tested variant is drawn here on both back-ends, because the
// rasteriser has no model of those operations and the two pictures are
// compared with each other only.
static const char * const s_folder       = "refscene";
static const char * const s_description  = "refscene/scene.txt";
static const char * const s_image        = "refscene/gles3.ppm";
static const char * const s_skipped      = "refscene/gles3.skipped";
static const char * const s_alphaGl      = "refscene/alpha-gles3.ppm";
static const char * const s_alphaGlSkip  = "refscene/alpha-gles3.skipped";
static const char * const s_alphaDx9     = "refscene/alpha-dx9.ppm";
static const char * const s_alphaDx9Skip = "refscene/alpha-dx9.skipped";

static void GlRefSceneMark (const char * path) {
    FILE * marker = fopen(path, "w");
    if (marker)
        fclose(marker);
}

// Share of the frame left at the clear colour.
static size_t GlRefSceneCleared (const GrRefScene::Desc & desc, const std::vector<u32> & pixels) {
    size_t cleared = 0;
    for (u32 p : pixels)
        cleared += (p & 0xFFFFFF) == (desc.clearColor & 0xFFFFFF);
    return cleared;
}

class GlRefScene : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GlApiTestSetLibraries(nullptr, nullptr);
        CreateDirectoryA(s_folder, nullptr);
    }
    void TearDown () override {
        GrRefScene::Free(&m_scene);
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        GrTestContext::Fixture::TearDown();
    }

    // The scene on one back-end, read back; false (and the marker written,
    // when there is one) when the back-end has no device here.
    bool DrawOn (u32 interfaceId, const GrRefScene::Desc & desc, const char * skipMarker, std::vector<u32> * pixels) {
        if (!GrRefScene::Build(interfaceId, desc, &m_scene)) {
            if (skipMarker)
                GlRefSceneMark(skipMarker);
            return false;
        }
        GrRefScene::Draw(desc, &m_scene);
        GrRefScene::ReadBack(desc, &m_scene, pixels);
        GrRefScene::Free(&m_scene);
        return true;
    }

    GrRefScene::Scene m_scene;
};

TEST_F(GlRefScene, TheDrawnSceneIsWrittenBesideItsDescription) {
    // A file left by an earlier run must never stand in for this one's.
    DeleteFileA(s_description);
    DeleteFileA(s_image);
    DeleteFileA(s_skipped);

    static GrRefScene::Desc desc;
    GrRefScene::Describe(&desc);
    ASSERT_TRUE(GrRefScene::WriteDescription(desc, s_description));
    std::vector<u32> pixels;
    if (!DrawOn(GR_INTERFACE_GLES, desc, s_skipped, &pixels))
        GTEST_SKIP() << "no OpenGL ES device";

    // The comparison itself is the rasteriser's; here only that a scene, not
    // an empty frame, was read.
    size_t cleared = GlRefSceneCleared(desc, pixels);
    EXPECT_LT(cleared, pixels.size() * 9 / 10);
    EXPECT_GT(cleared, pixels.size() / 10) << "the boxes leave the background visible";
    ASSERT_TRUE(GrRefScene::WriteImage(s_image, desc.width, desc.height, pixels.data()));
}

// The scene's boxes with materials that close with the inverted alpha tests:
// a load that keeps texels of alpha at most 127, and an inverted blend that
// keeps texels of alpha at most 254. The solid alphas are multiples of 0x11,
// which a 4-bit alpha holds exactly, so every compression of the textures
// keeps them; one of the three is above the load's reference, so its boxes
// must vanish on both back-ends.
static const GrRefScene::Material s_glRefSceneAlphaMaterials[GrRefScene::MATERIALS] = {
    { GR_TEXOP_LOAD_ALPHA_TEST_INV, 0x44DEBE94u }, // kept
    { GR_TEXOP_LOAD_ALPHA_TEST_INV, 0xCC214184u }, // rejected everywhere
    { GR_TEXOP_BLEND_INV, 0x8842C363u },           // kept, blended by the inverse alpha
};

TEST_F(GlRefScene, AlphaTestedMaterialsDrawTheSamePixelsOnBothBackEnds) {
    DeleteFileA(s_alphaGl);
    DeleteFileA(s_alphaGlSkip);
    DeleteFileA(s_alphaDx9);
    DeleteFileA(s_alphaDx9Skip);

    static GrRefScene::Desc desc;
    GrRefScene::Describe(&desc);
    memcpy(desc.materials, s_glRefSceneAlphaMaterials, sizeof(desc.materials));

    // Direct3D 9 first: either picture alone is worth keeping for the
    // comparison step, which skips when one is missing.
    std::vector<u32> dx9;
    bool             haveDx9 = DrawOn(GR_INTERFACE_DX9, desc, s_alphaDx9Skip, &dx9);
    if (haveDx9) {
        ASSERT_TRUE(GrRefScene::WriteImage(s_alphaDx9, desc.width, desc.height, dx9.data()));
    }
    std::vector<u32> gl;
    if (!DrawOn(GR_INTERFACE_GLES, desc, s_alphaGlSkip, &gl))
        GTEST_SKIP() << "no OpenGL ES device";
    ASSERT_TRUE(GrRefScene::WriteImage(s_alphaGl, desc.width, desc.height, gl.data()));

    // The kept materials must have drawn something; what they drew is the
    // comparison's.
    size_t cleared = GlRefSceneCleared(desc, gl);
    EXPECT_LT(cleared, gl.size() * 9 / 10);
    EXPECT_GT(cleared, gl.size() / 10);

    // Every box of the rejected material, and nothing else: the inverted test
    // must leave the frame at the clear colour on both back-ends.
    for (GrRefScene::Box & box : desc.boxes)
        box.material = 1;
    const u32 backEnds[] = { GR_INTERFACE_DX9, GR_INTERFACE_GLES };
    for (u32 backEnd : backEnds) {
        if (backEnd == GR_INTERFACE_DX9 && !haveDx9)
            continue;
        std::vector<u32> rejected;
        ASSERT_TRUE(DrawOn(backEnd, desc, nullptr, &rejected));
        EXPECT_EQ(GlRefSceneCleared(desc, rejected), rejected.size()) << "back-end " << backEnd;
    }
}

// Fog whose start meets its end: every box nearer than that distance draws
// as it does without fog, every box beyond it in the fog colour alone. The
// opaque scene is drawn without fog as the reference; the boxes that would
// straddle the distance are moved wholly beyond it, so that each pixel's
// expectation is one of the two. Tolerance: 2 per channel.
TEST_F(GlRefScene, FogWhoseStartMeetsItsEndIsAStepOnBothBackEnds) {
    static GrRefScene::Desc desc;
    GrRefScene::Describe(&desc);
    for (GrRefScene::Material & material : desc.materials)
        material.texOp = GR_TEXOP_LOAD;
    const GrRefScene::Camera & cam = desc.camera;
    float forward[3] = { cam.target[0] - cam.eye[0], cam.target[1] - cam.eye[1], cam.target[2] - cam.eye[2] };
    GrRefScene::Normalize(forward);
    std::vector<float> depths;
    for (const GrRefScene::Box & box : desc.boxes) {
        const float at[3] = { box.position[0] - cam.eye[0], box.position[1] - cam.eye[1],
                              box.position[2] - cam.eye[2] };
        depths.push_back(GrRefScene::Dot(at, forward));
    }
    std::vector<float> sorted = depths;
    std::sort(sorted.begin(), sorted.end());
    const float step = sorted[sorted.size() / 2];
    for (u32 i = 0; i < GrRefScene::BOXES; ++i) {
        GrRefScene::Box & box   = desc.boxes[i];
        const float       reach = sqrtf(GrRefScene::Dot(box.half, box.half)) + 0.5f;
        if (fabsf(depths[i] - step) < reach) {
            const float push = step + reach - depths[i];
            for (u32 k = 0; k < 3; ++k)
                box.position[k] += forward[k] * push;
        }
    }

    const u32 fogColor   = 0xFF10E020u;
    const u32 backEnds[] = { GR_INTERFACE_DX9, GR_INTERFACE_GLES };
    for (u32 backEnd : backEnds) {
        SCOPED_TRACE(testing::Message() << "back-end " << backEnd);
        if (!GrRefScene::Build(backEnd, desc, &m_scene)) {
            if (backEnd == GR_INTERFACE_GLES)
                GTEST_SKIP() << "no OpenGL ES device";
            continue;
        }
        std::vector<u32> plain, fogged;
        GrRefScene::Draw(desc, &m_scene);
        GrRefScene::ReadBack(desc, &m_scene, &plain);
        GrDeviceSetFog(m_scene.device, &fogColor, step, step);
        GrRefScene::Draw(desc, &m_scene);
        GrRefScene::ReadBack(desc, &m_scene, &fogged);
        GrRefScene::Free(&m_scene);

        auto within = [] (u32 a, u32 b) {
            for (u32 shift = 0; shift < 24; shift += 8) {
                const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
                if (d < -2 || d > 2)
                    return false;
            }
            return true;
        };
        size_t unfogged = 0, full = 0, neither = 0;
        for (size_t p = 0; p < plain.size(); ++p) {
            if ((plain[p] & 0xFFFFFF) == (desc.clearColor & 0xFFFFFF))
                continue;
            if (within(fogged[p], plain[p]))
                ++unfogged;
            else if (within(fogged[p], fogColor))
                ++full;
            else
                ++neither;
        }
        EXPECT_EQ(neither, 0u) << "pixels neither as drawn nor in the fog colour";
        EXPECT_GT(unfogged, plain.size() / 50) << "the nearer boxes stay clear";
        EXPECT_GT(full, plain.size() / 50) << "the farther boxes are in full fog";
    }
}

} // namespace GlRefSceneTest
