// MapVisTest: the visibility window, its heights, the horizon rays and the five levels of bit grids.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "MapTestFixture.h"

#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTrans.h"
#include "../Gr/GrTestBackend.h"
#include "Engine/Gr/Dx9/Dx9TestDevice.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <float.h>
#include <math.h>
#include <vector>

namespace {

// A map of 30,720 units square, (0, 0) to (30720, 30720), on the least
// terrain: 320 x 320 samples of the test's heights (z values, smaller is
// higher), sample (x, y) at (96 x, 30720 - 96 y). The view pyramid the
// frustum mask needs comes from a device on the recording back-end; by
// default it looks straight down from far above and sees the whole window.
class MapVisTest : public MapTest {
protected:
    static constexpr unsigned kSamples = 320;

    // The device wants an interactive context: the fixture's own, made so.
    void SetUp () override {
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        // The engine of this program runs: its clock reads the context's.
        TimeContextSet(TIME_EPOCH_2001, 1);
        MapRecordForTest(true);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        LookDown(Vec3{ 15360, 15360, 0 }, 100000.0f, 1.5f);
        m_heights.assign(kSamples * kSamples, 0.0f);
    }
    void TearDown () override {
        if (MapIsCreated())
            MapDestroy();
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
            GrTransformSetIdentity(t);
        TrnClearForTest();
        MapTest::TearDown();
    }
    static void LookDown (const Vec3 & at, float height, float fov) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, fov, height * 2.0f, 1.0f, GR_PERSPECTIVE_HORIZONTAL);
        GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3{ at.x, at.y, height }, at, Vec3{ 0, 1, 0 });
    }
    float & H (unsigned x, unsigned y) { return m_heights[y * kSamples + x]; }
    void Load () {
        TrnSetHeightsForTest(Vec2{ 0, 30720 }, Coord2u{ kSamples, kSamples }, m_heights.data());
        ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
        Map * map      = Current();
        map->params.x0 = 0;
        map->params.y0 = 0;
        map->params.x1 = 30720;
        map->params.y1 = 30720;
        MapVisReset();
    }
    // The world position of the middle of sample (x, y).
    static float WorldX (float x) { return 96.0f * x + 48.0f; }
    static float WorldY (float y) { return 30720.0f - 96.0f * y - 48.0f; }

    static bool Bit (unsigned kind, unsigned level, unsigned x, unsigned y) {
        const u32 * end;
        const u32 * grid  = MapVisGetLevelGrid(kind, level, &end);
        const u32   words = ((400u >> level) + 31) / 32;
        return (grid[y * words + x / 32] >> (x % 32)) & 1;
    }
    static unsigned CountBits (unsigned kind, unsigned level) {
        const u32 * end;
        unsigned    count = 0;
        for (const u32 * w = MapVisGetLevelGrid(kind, level, &end); w < end; ++w)
            count += (unsigned)__builtin_popcount(*w);
        return count;
    }
    // The window block of a map sample.
    static void BlockOf (unsigned x, unsigned y, unsigned * col, unsigned * row) {
        MapVisState state;
        MapVisGetState(&state);
        *col = (unsigned)(((i32)x - state.origin[0]) / 2);
        *row = (unsigned)(((i32)y - state.origin[1]) / 2);
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
    std::vector<float>     m_heights;
};

} // namespace

TEST_F(MapVisTest, WindowAndCameraBlockFromAClampedCamera) {
    Load();
    bool changed = false, water = true;
    MapVisUpdate(5000, -5000, -100, 100, &changed, &water);
    EXPECT_TRUE(changed);
    MapVisState state;
    MapVisGetState(&state);
    // y is clamped to the map's edge 0: sample (52, 320).
    EXPECT_EQ(state.origin[0], -352);
    EXPECT_EQ(state.origin[1], -64);
    EXPECT_EQ(state.cameraBlock[0], 202u);
    EXPECT_EQ(state.cameraBlock[1], 192u);
    EXPECT_FLOAT_EQ(state.originWorld[0], -352.0f * 96.0f);
    EXPECT_FLOAT_EQ(state.originWorld[1], 30720.0f + 64.0f * 96.0f);
    const i32 intersection[4] = { 0, 0, 320, 320 };
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_EQ(state.intersection[k], intersection[k]) << k;
    EXPECT_FLOAT_EQ(state.eye, -150.0f);
}

TEST_F(MapVisTest, HeightGridTakesTheBlockRangeAndMarksWhatLiesOffTheMap) {
    // Sample (x, y) of the first chunk has z = -(x + 10 y); positive z (below
    // the water surface) counts as 0.
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            H(x, y) = -(float)(x + 10 * y);
    H(2, 2) = 50.0f;
    Load();
    MapVisSetObjectAllowance(100.0f);
    MapVisUpdate(WorldX(8), WorldY(8), -100, 0, nullptr, nullptr);
    MapVisState state;
    MapVisGetState(&state);
    ASSERT_EQ(state.origin[0], -384);
    ASSERT_EQ(state.origin[1], -384);
    // Map sample (0, 0) is window block (192, 192); block (i, j) of the map
    // spans samples 2i..2i+2: its top is the highest sample, (2i+2, 2j+2).
    const MapVisBlock * row = MapVisGetHeightRow(192 + 3);
    EXPECT_FLOAT_EQ(row[192 + 4].top, -(10.0f + 80.0f) - 100.0f);
    EXPECT_FLOAT_EQ(row[192 + 4].bottom, -(8.0f + 60.0f));
    // Block (1, 1) holds the sample below the surface: its bottom is 0.
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(193)[193].bottom, 0.0f);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(192)[192].bottom, 0.0f);
    // West of the map and north of it, inside the window.
    EXPECT_EQ(MapVisGetHeightRow(100)[191].top, -FLT_MAX);
    EXPECT_EQ(MapVisGetHeightRow(191)[300].bottom, -FLT_MAX);
    // The window's edge.
    EXPECT_EQ(MapVisGetHeightRow(0)[250].top, -INFINITY);
    EXPECT_EQ(MapVisGetHeightRow(250)[399].bottom, -INFINITY);
    EXPECT_FLOAT_EQ(state.windowTop, -(32.0f + 320.0f) - 100.0f);
}

TEST_F(MapVisTest, HorizonIsRecomputedOnlyWhenTheEyeRisesPastItsAllowance) {
    Load();
    struct Case {
        const char * what;
        float        z;
        bool         changed;
    };
    const Case cases[] = {
        { "same", -1000, false },
        { "raised by 40", -1040, false },
        { "raised by 60", -1060, true },
        { "lowered", -500, false },
        { "lowered far", 2000, false },
    };
    for (const Case & c : cases) {
        MapVisReset();
        bool changed = false;
        MapVisUpdate(WorldX(160), WorldY(160), -1000, 0, &changed, nullptr);
        ASSERT_TRUE(changed);
        MapVisUpdate(WorldX(160), WorldY(160), c.z, 0, &changed, nullptr);
        EXPECT_EQ(changed, c.changed) << c.what;
    }
    // A new block or a new water level recomputes; a move inside the block
    // does not.
    bool changed = true;
    MapVisUpdate(WorldX(160) + 40, WorldY(160), -1000, 0, &changed, nullptr);
    EXPECT_FALSE(changed);
    MapVisUpdate(WorldX(162), WorldY(160), -1000, 0, &changed, nullptr);
    EXPECT_TRUE(changed);
    MapVisUpdate(WorldX(162), WorldY(160), -1000, -5, &changed, nullptr);
    EXPECT_TRUE(changed);
    // A reset forgets everything, also where nothing moved.
    MapVisReset();
    MapVisUpdate(WorldX(162), WorldY(160), -1000, -5, &changed, nullptr);
    EXPECT_TRUE(changed);
}

TEST_F(MapVisTest, RidgeHidesWhatLiesBehindIt) {
    // Flat ground at 0, a ridge 3000 units high across the map at samples
    // 200..203; the camera stands 40 samples west of it.
    for (unsigned y = 0; y < kSamples; ++y)
        for (unsigned x = 200; x <= 203; ++x)
            H(x, y) = -3000.0f;
    Load();
    MapVisUpdate(WorldX(160), WorldY(160), -100, 1000, nullptr, nullptr);
    unsigned col, row;
    for (unsigned y = 40; y < 280; y += 12) {
        for (unsigned x = 0; x < kSamples; x += 2) {
            BlockOf(x, y, &col, &row);
            if (x < 204) {
                EXPECT_TRUE(Bit(0, 0, col, row)) << "in front of the ridge, sample " << x << ", " << y;
            }
            else if (x >= 210) {
                EXPECT_FALSE(Bit(0, 0, col, row)) << "behind the ridge, sample " << x << ", " << y;
            }
        }
    }
    // The ridge itself is seen. Water far below: nothing on the map marks
    // kind 1.
    BlockOf(200, 160, &col, &row);
    EXPECT_TRUE(Bit(0, 0, col, row));
    for (unsigned y = 0; y < kSamples; y += 2)
        for (unsigned x = 0; x < kSamples; x += 2) {
            BlockOf(x, y, &col, &row);
            ASSERT_FALSE(MapVisGetRayBit(1, col, row)) << x << ", " << y;
        }
}

TEST_F(MapVisTest, BlockAboveTheSightLineIsSeenWithoutRaisingTheHorizon) {
    // Flat ground; the rays along the camera's row, eastward, sample blocks
    // (bx + 1, by), (bx + 2, by), ... with the sight line settling on the
    // ground, 0, and sloping down by about 150 / n behind each block.
    Load();
    MapVisUpdate(WorldX(160), WorldY(160), -100, 1000, nullptr, nullptr);
    MapVisState state;
    MapVisGetState(&state);
    const unsigned bx = state.cameraBlock[0], by = state.cameraBlock[1];
    // Its top above the line (about 37), its bottom far below: seen, and
    // the line goes on from where it was.
    MapVisSetHeightsForTest(by, bx + 5, -10, 5000);
    // Seen only from a line that was not raised to the block's top -10.
    MapVisSetHeightsForTest(by, bx + 6, 20, 5000);
    // Hidden unless the line had dropped to the first block's bottom.
    MapVisSetHeightsForTest(by, bx + 7, 5500, 9000);
    bool changed = false;
    MapVisUpdate(WorldX(160), WorldY(160), -100, 999, &changed, nullptr);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(MapVisGetRayBit(0, bx + 5, by));
    EXPECT_TRUE(MapVisGetRayBit(0, bx + 6, by));
    EXPECT_FALSE(MapVisGetRayBit(0, bx + 7, by));
    EXPECT_TRUE(MapVisGetRayBit(0, bx + 30, by));
}

TEST_F(MapVisTest, KindOneMarksOnlyBlocksBeyondTheWaterLine) {
    // A plateau at -500 west of sample 200, a basin at 0 east of it; the
    // water surface at -100. Looking east from the plateau's edge the sight
    // line first falls to the water level out over the basin.
    for (unsigned y = 0; y < kSamples; ++y)
        for (unsigned x = 0; x < 200; ++x)
            H(x, y) = -500.0f;
    Load();
    bool water = false;
    MapVisUpdate(WorldX(190), WorldY(160), -600, -100, nullptr, &water);
    EXPECT_TRUE(water);
    unsigned col, row, seen = 0;
    for (unsigned y = 0; y < kSamples; y += 2) {
        for (unsigned x = 0; x < kSamples; x += 2) {
            BlockOf(x, y, &col, &row);
            const bool k0 = MapVisGetRayBit(0, col, row);
            const bool k1 = MapVisGetRayBit(1, col, row);
            if (k1) {
                EXPECT_TRUE(k0) << "kind 1 but not seen: " << x << ", " << y;
            }
            if (x < 200) {
                ASSERT_FALSE(k1) << "plateau " << x << ", " << y;
            }
            seen += k1;
        }
    }
    EXPECT_GT(seen, 0u);
    // Water above the plateau: every seen block is beyond the water line.
    MapVisUpdate(WorldX(190), WorldY(160), -600, -1000, nullptr, &water);
    for (unsigned y = 0; y < kSamples; y += 2)
        for (unsigned x = 0; x < kSamples; x += 2) {
            BlockOf(x, y, &col, &row);
            ASSERT_EQ(MapVisGetRayBit(0, col, row), MapVisGetRayBit(1, col, row)) << x << ", " << y;
        }
}

TEST_F(MapVisTest, FrustumMasksLevelZero) {
    // Looking down narrowly on a spot 40 blocks east of the camera: level 0
    // keeps the ray bits there and clears them far from it.
    Load();
    LookDown(Vec3{ WorldX(240), WorldY(160), 0 }, 3000.0f, 0.8f);
    MapVisUpdate(WorldX(160), WorldY(160), -100, 1000, nullptr, nullptr);
    unsigned col, row;
    BlockOf(240, 160, &col, &row);
    EXPECT_TRUE(MapVisGetRayBit(0, col, row));
    EXPECT_TRUE(Bit(0, 0, col, row));
    for (unsigned x : { 160u, 200u, 280u })
        for (unsigned y : { 100u, 160u, 220u }) {
            BlockOf(x, y, &col, &row);
            EXPECT_TRUE(MapVisGetRayBit(0, col, row));
            EXPECT_FALSE(Bit(0, 0, col, row)) << x << ", " << y;
        }
    BlockOf(240, 120, &col, &row);
    EXPECT_FALSE(Bit(0, 0, col, row));
    BlockOf(240, 200, &col, &row);
    EXPECT_FALSE(Bit(0, 0, col, row));
    // Every set bit of level 0 lies near the spot.
    BlockOf(240, 160, &col, &row);
    for (unsigned y = 0; y < 400; ++y)
        for (unsigned x = 0; x < 400; ++x)
            if (Bit(0, 0, x, y)) {
                ASSERT_TRUE(abs((int)x - (int)col) < 16 && abs((int)y - (int)row) < 16) << x << ", " << y;
            }
}

TEST_F(MapVisTest, EachLevelSetsTheBlockCoveringASingleBit) {
    struct Case {
        unsigned x, y;
    };
    const Case cases[] = { { 0, 0 }, { 399, 399 }, { 31, 0 }, { 32, 1 }, { 200, 137 }, { 63, 398 }, { 384, 17 } };
    for (const Case & c : cases) {
        std::vector<u32> level0(400 * 13, 0);
        level0[c.y * 13 + c.x / 32] = 1u << (c.x % 32);
        MapVisSetLevel0ForTest(0, level0.data());
        for (unsigned level = 1; level < 5; ++level) {
            EXPECT_EQ(CountBits(0, level), 1u) << c.x << ", " << c.y << " level " << level;
            EXPECT_TRUE(Bit(0, level, c.x >> level, c.y >> level)) << c.x << ", " << c.y << " level " << level;
        }
    }
    // The corner block lands in bit 24 of the last row of level 4.
    std::vector<u32> corner(400 * 13, 0);
    corner[399 * 13 + 12] = 1u << (399 % 32);
    MapVisSetLevel0ForTest(0, corner.data());
    const u32 * end;
    const u32 * grid = MapVisGetLevelGrid(0, 4, &end);
    ASSERT_EQ(end - grid, 25);
    EXPECT_EQ(grid[24], 1u << 24);
}

TEST_F(MapVisTest, MarkAllVisibleSetsEveryLevelOfBothKinds) {
    Load();
    MapVisUpdate(WorldX(160), WorldY(160), -100, 1000, nullptr, nullptr);
    MapVisMarkAllVisible();
    const u32 sizes[5] = { 400 * 13, 200 * 7, 100 * 4, 50 * 2, 25 };
    for (unsigned kind = 0; kind < 2; ++kind)
        for (unsigned level = 0; level < 5; ++level) {
            const u32 * end;
            const u32 * grid = MapVisGetLevelGrid(kind, level, &end);
            ASSERT_EQ((u32)(end - grid), sizes[level]);
            for (const u32 * w = grid; w < end; ++w)
                ASSERT_EQ(*w, 0xFFFFFFFFu) << kind << " " << level;
        }
}

TEST_F(MapVisTest, VisDataToggleForgetsTheCache) {
    Load();
    const bool before = MapVisGetUseVisData();
    bool changed = false;
    MapVisUpdate(WorldX(160), WorldY(160), -100, 0, &changed, nullptr);
    MapVisSetObjectAllowance(10.0f);
    MapVisToggleVisData();
    EXPECT_NE(MapVisGetUseVisData(), before);
    EXPECT_EQ(MapVisGetObjectAllowance(), 240.0f);
    MapVisUpdate(WorldX(160), WorldY(160), -100, 0, &changed, nullptr);
    EXPECT_TRUE(changed);
    MapVisToggleVisData();
    EXPECT_EQ(MapVisGetUseVisData(), before);
}

namespace {

// A 565 colour dimmed: red (g + 4r + 2b) / 16, green (g + r + b) / 4, blue
// (g + 2r + 4b) / 16.
u16 Dimmed (u16 c) {
    const unsigned r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    return (u16)((((g + 4 * r + 2 * b) / 16) << 11) | (((g + r + b) / 4) << 5) | ((g + 2 * r + 4 * b) / 16));
}

} // namespace

TEST_F(MapVisTest, DebugViewBoxesTheBlocksAroundTheCamera) {
    // The ridge of samples 200..203 stands at blocks 212 and 213 of the
    // window; the camera at sample (176, 176) is in block (200, 200).
    for (unsigned y = 0; y < kSamples; ++y)
        for (unsigned x = 200; x <= 203; ++x)
            H(x, y) = -3000.0f;
    Load();
    MapVisUpdate(WorldX(176), WorldY(176), -100, 1000, nullptr, nullptr);
    MapVisState state;
    MapVisGetState(&state);
    ASSERT_EQ(state.cameraBlock[0], 200u);
    ASSERT_EQ(state.cameraBlock[1], 200u);
    MapVisDebugBuild();
    unsigned                  count = 0;
    const MapVisDebugVertex * lines = MapVisDebugGetLines(&count);
    ASSERT_EQ(count, 24576u);
    // Boxes row by row from block (184, 184), 24 vertices each.
    auto box = [&] (unsigned i, unsigned j) { return lines + ((j - 184) * 32 + (i - 184)) * 24; };
    struct Case {
        unsigned i, j;
        u32      color;
    };
    const Case cases[] = { { 200, 200, 0xff0000ff }, { 190, 200, 0xff00ff00 }, { 212, 200, 0xff00ff00 },
                           { 215, 200, 0xffff0000 }, { 184, 184, 0xff00ff00 }, { 215, 215, 0xffff0000 } };
    for (const Case & c : cases)
        for (unsigned v = 0; v < 24; ++v)
            ASSERT_EQ(box(c.i, c.j)[v].color, c.color) << c.i << ", " << c.j << " vertex " << v;
    // The camera's box spans its block and its heights, every edge along
    // one axis.
    const float x0 = state.originWorld[0] + 192.0f * 200, y0 = state.originWorld[1] - 192.0f * 200;
    for (unsigned s = 0; s < 12; ++s) {
        const MapVisDebugVertex & a = box(200, 200)[2 * s];
        const MapVisDebugVertex & b = box(200, 200)[2 * s + 1];
        EXPECT_EQ((a.x != b.x) + (a.y != b.y) + (a.z != b.z), 1) << s;
        for (const MapVisDebugVertex * p : { &a, &b }) {
            EXPECT_TRUE(p->x == x0 || p->x == x0 + 192.0f) << s;
            EXPECT_TRUE(p->y == y0 || p->y == y0 - 192.0f) << s;
            EXPECT_TRUE(p->z == -240.0f || p->z == 0.0f) << s;
        }
    }
    HGrModel models[2] = {};
    EXPECT_EQ(MapVisDebugGetModels(models), 2u);
    // A second build replaces the lines rather than adding to them.
    MapVisDebugBuild();
    MapVisDebugGetLines(&count);
    EXPECT_EQ(count, 24576u);
    MapVisDebugRelease();
    EXPECT_EQ(MapVisDebugGetModels(models), 0u);
}

TEST_F(MapVisTest, DebugImagePaintsWaterAndDimsWhatIsHidden) {
    // Ground at 0 lies below the water level -10: painted 13201 where seen.
    for (unsigned y = 0; y < kSamples; ++y)
        for (unsigned x = 200; x <= 203; ++x)
            H(x, y) = -3000.0f;
    Load();
    MapVisUpdate(WorldX(176), WorldY(176), -100, -10, nullptr, nullptr);
    MapVisDebugBuild();
    const u16 * image = MapVisDebugGetImage();
    auto pixel = [&] (unsigned x, unsigned y) { return image[y * 256 + x]; };
    EXPECT_EQ(pixel(200, 200), 13201);
    EXPECT_EQ(pixel(190, 205), 13201);
    // The ridge above the water in its tile's colour: a terrain without tile
    // textures draws white.
    EXPECT_EQ(pixel(212, 200), 0xFFFF);
    // Hidden behind the ridge, its 16 x 16 neighbourhood holding the ridge:
    // dimmed once; far behind it, at both levels.
    EXPECT_EQ(pixel(214, 200), Dimmed(13201));
    EXPECT_EQ(pixel(230, 200), Dimmed(Dimmed(13201)));
    // West of the map: the background, never seen.
    EXPECT_EQ(pixel(100, 200), Dimmed(Dimmed(0x5555)));
    MapVisDebugRelease();
}

namespace {

// The same map drawn on the real Direct3D 9 device under Xvfb.
class MapVisDebugDx9Test : public MapVisTest {
protected:
    static constexpr u32 kWidth = 256, kHeight = 256;
    static constexpr u32 kBackground = 0xFF303030;

    void SetUp () override {
        MapVisTest::SetUp();
        if (HasFatalFailure())
            return;
        HandleClose(m_device);
        m_device = nullptr;
        // The real back-end draws, not the recording one.
        GrSetDispatchForTest(nullptr);
        m_device = Dx9TestCoreDevice(kWidth, kHeight);
        if (!m_device)
            GTEST_SKIP() << "no Direct3D 9 device";
        ASSERT_TRUE(GrDeviceValidate(m_device));
        LookDown(Vec3{ 15360, 15360, 0 }, 100000.0f, 1.5f);
    }
    void TearDown () override {
        MapVisTest::TearDown();
        GrWindowSetHiddenForTest(false);
    }
    // The model drawn alone from eye to target (up the view's up), the
    // frame read back as ARGB words, rows top down.
    std::vector<u32> DrawOne (HGrModel model, const Vec3 & eye, const Vec3 & target, const Vec3 & up) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 50000.0f, 1.0f, GR_PERSPECTIVE_HORIZONTAL);
        GrTransformSetIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
        GrModelSetCurrentTransforms(model);
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &kBackground);
        GrDeviceRenderModels(nullptr, 1, &model, 0);
        EXPECT_TRUE(GrDeviceFlush(nullptr));
        std::vector<u32> frame(kWidth * kHeight);
        const Coord2u    dims{ kWidth, kHeight };
        GrDeviceReadPixels(nullptr, 0 /* ARGB 8888 */, &dims, frame.data());
        GrDeviceEndFrame(nullptr);
        return frame;
    }
};

} // namespace

// The wire boxes seen from straight above the camera's block, its box's top
// face 800 units ahead: the face's four edges lie half its side, 96 units,
// off the view's axis, so their middles are focal x 96 / 800 pixels from the
// frame's centre (focal = half the width over the tangent of half the
// horizontal field of view, 1 radian). A line shows at each of them, inside
// the face nothing is drawn, and whatever is drawn is a box's colour exactly:
// blue for the camera's block, green or red for the others.
TEST_F(MapVisDebugDx9Test, TheWireBoxesShowAsLinesInTheirColours) {
    Load();
    MapVisUpdate(WorldX(176), WorldY(176), -100, 1000, nullptr, nullptr);
    MapVisState state;
    MapVisGetState(&state);
    ASSERT_EQ(state.cameraBlock[0], 200u);
    ASSERT_EQ(state.cameraBlock[1], 200u);
    MapVisDebugBuild();
    unsigned                  count = 0;
    const MapVisDebugVertex * lines = MapVisDebugGetLines(&count);
    ASSERT_EQ(count, 24576u);
    // The camera's box, the 24 ends of its 12 edges.
    const MapVisDebugVertex * box = lines + ((200 - 184) * 32 + (200 - 184)) * 24;
    float top = FLT_MAX, x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
    for (unsigned v = 0; v < 24; ++v) {
        top = fminf(top, box[v].z);
        x0  = fminf(x0, box[v].x);
        x1  = fmaxf(x1, box[v].x);
        y0  = fminf(y0, box[v].y);
        y1  = fmaxf(y1, box[v].y);
    }
    ASSERT_EQ(x1 - x0, 192.0f);
    ASSERT_EQ(y1 - y0, 192.0f);
    HGrModel models[2] = {};
    ASSERT_EQ(MapVisDebugGetModels(models), 2u);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const std::vector<u32> frame = DrawOne(models[1], Vec3{ cx, cy, top - 800 }, Vec3{ cx, cy, top }, Vec3{ 0, 1, 0 });

    auto rgb = [&] (int x, int y) { return frame[(u32)y * kWidth + (u32)x] & 0xFFFFFF; };
    auto drawnNear = [&] (float fx, float fy) {
        // The pixel whose centre is nearest, and its neighbours.
        const int px = (int)floorf(fx), py = (int)floorf(fy);
        for (int y = py - 1; y <= py + 1; ++y)
            for (int x = px - 1; x <= px + 1; ++x)
                if (rgb(x, y) != (kBackground & 0xFFFFFF))
                    return true;
        return false;
    };
    const float focal = (kWidth / 2.0f) / tanf(0.5f);
    const float d     = focal * 96.0f / 800.0f;
    const float mx = kWidth / 2.0f, my = kHeight / 2.0f;
    EXPECT_TRUE(drawnNear(mx + d, my)) << "edge at +x";
    EXPECT_TRUE(drawnNear(mx - d, my)) << "edge at -x";
    EXPECT_TRUE(drawnNear(mx, my + d)) << "edge at +y";
    EXPECT_TRUE(drawnNear(mx, my - d)) << "edge at -y";
    // Inside the face, short of its edges, nothing: the boxes are wires.
    EXPECT_FALSE(drawnNear(mx, my));
    EXPECT_FALSE(drawnNear(mx + d / 2, my + d / 2));
    unsigned blue = 0, other = 0, wrong = 0;
    for (u32 p : frame) {
        const u32 c = p & 0xFFFFFF;
        if (c == (kBackground & 0xFFFFFF))
            continue;
        if (c == 0x0000FF)
            ++blue;
        else if (c == 0x00FF00 || c == 0xFF0000)
            ++other;
        else if (wrong++ < 5)
            ADD_FAILURE() << "a pixel of " << std::hex << c;
    }
    EXPECT_GT(blue, 0u) << "the camera's box";
    EXPECT_GT(other, 0u) << "the boxes around it";
    EXPECT_EQ(wrong, 0u);
    MapVisDebugRelease();
}

TEST_F(MapVisTest, VisibilityHeightsRaiseBlockTopsWhileTheyAreUsed) {
    // Chunk (0, 0) of the heights lifts slot 17, block (1, 1) of the chunk,
    // to -4999; the chunk's allowance is 200.
    Load();
    std::vector<u8> codes(256, 0);
    codes[17] = 1;
    std::vector<MapWVisCell> cells(100);
    for (unsigned k = 1; k < cells.size(); ++k)
        cells[k].present = false;
    cells[0].base        = -5000;
    cells[0].codes       = MapWVisCodes(codes);
    const std::string chunk = MapWVisChunk(MapWVisHeights(cells));
    Map *             map   = Current();
    map->visData            = MapVisDataImport(map->params, (unsigned)chunk.size(), chunk.data());
    ASSERT_NE(map->visData, nullptr);
    ASSERT_TRUE(MapVisGetUseVisData());
    MapVisUpdate(WorldX(8), WorldY(8), -100, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(193)[193].top, -4999.0f);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(192)[192].top, -200.0f);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(193)[194].top, -200.0f);
    // Switched off: the terrain's own heights, the default allowance.
    MapVisToggleVisData();
    MapVisUpdate(WorldX(8), WorldY(8), -100, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(193)[193].top, -240.0f);
    MapVisToggleVisData();
}

TEST_F(MapVisTest, CameraThatIsNoNumberEndsEveryRay) {
    // A sight line that is no number hides nothing and never drops to the
    // cutoff: the rays still end at the window's edge.
    Load();
    bool changed = false;
    MapVisUpdate(NAN, NAN, NAN, NAN, &changed, nullptr);
    EXPECT_TRUE(changed);
    MapVisState state;
    MapVisGetState(&state);
    // Taken to the map's west and south edges: sample (0, 320).
    EXPECT_EQ(state.origin[0], -384);
    EXPECT_EQ(state.origin[1], -64);
    MapVisUpdate(WorldX(160), WorldY(160), -100, 0, &changed, nullptr);
    EXPECT_TRUE(changed);
    unsigned col, row;
    BlockOf(170, 160, &col, &row);
    EXPECT_TRUE(MapVisGetRayBit(0, col, row));
}

TEST_F(MapVisTest, TerrainSmallerThanTheMapReachesOutWithItsEdge) {
    // The terrain chunk's grid covers 64 x 64 samples of the 320 x 320 map:
    // samples beyond it take the grid's nearest edge sample. A sample that
    // is no number counts as level ground.
    std::vector<float> small(64 * 64, 0.0f);
    small[10 * 64 + 63] = -700.0f;
    small[40 * 64 + 20] = NAN;
    m_heights = small;
    TrnSetHeightsForTest(Vec2{ 0, 30720 }, Coord2u{ 64, 64 }, small.data());
    ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    Map * map      = Current();
    map->params.x0 = 0;
    map->params.y0 = 0;
    map->params.x1 = 30720;
    map->params.y1 = 30720;
    MapVisReset();
    MapVisUpdate(WorldX(100), WorldY(10), -100, 0, nullptr, nullptr);
    unsigned col, row;
    // Samples 100..102 x 10..12 read column 64, the repeat of column 63.
    BlockOf(100, 10, &col, &row);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(row)[col].top, -940.0f);
    BlockOf(100, 14, &col, &row);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(row)[col].top, -240.0f);
    BlockOf(20, 40, &col, &row);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(row)[col].top, -240.0f);
    EXPECT_FLOAT_EQ(MapVisGetHeightRow(row)[col].bottom, 0.0f);
}
