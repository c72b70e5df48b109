// MapOverlayTest: overlays of the current map: creation, settings, the layers' validation, and the collection's rebuilds and animation on the recording back-end.
#include "Engine/Map/MapOverlay.h"

#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "../Gr/GrTestBackend.h"
#include "MapTestFixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <vector>

namespace MapOverlayTestNs {

static u32 Bits (float f) {
    u32 v;
    memcpy(&v, &f, 4);
    return v;
}

// A map whose terrain is 10 x 10 cells from (0, 0) to (960, 960), flat at
// z = -20, on a device of the recording back-end.
class MapOverlayTest : public MapTest {
protected:
    void SetUp () override {
        MapTest::SetUp();
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        m_heights.assign(100, -20.0f);
        TrnSetHeightsForTest(Vec2{ 0, 960 }, Coord2u{ 10, 10 }, m_heights.data());
        ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
        // The footprints read only the chunks the update keeps built: all.
        TrnTerrain * terrain       = Current()->terrain;
        terrain->update.builtRect = Rect2u{ 0, 0, terrain->chunks.x, terrain->chunks.y };
        const u32 white = 0xFFFFFFFF;
        m_texture       = GrBuildSolidColorTexture(&white);
    }
    void TearDown () override {
        for (HMapOverlay overlay : m_overlays)
            HandleClose(overlay);
        HandleCloseSafe(m_texture);
        if (MapIsCreated())
            MapDestroy();
        TrnClearForTest();
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        MapTest::TearDown();
    }
    HMapOverlay Scaled (float radius, std::vector<u32> flags = { 0 }) {
        std::vector<HGrTexture> textures(flags.size(), m_texture);
        HMapOverlay overlay = MapOverlayCreateScaled(radius, (unsigned)flags.size(), textures.data(), flags.data());
        m_overlays.push_back(overlay);
        return overlay;
    }
    static void Place (HMapOverlay overlay, float x, float y, u32 plane = 0, u32 hint = 0) {
        const float rotation[2] = { 0, 1 };
        MapOverlaySetPosition(overlay, MapPoint{ x, y, plane, hint }, rotation);
    }
    TArray<HGrModel> Collect (float seconds = 0.0f) {
        TArray<HGrModel> models;
        MapOverlayCollect(Current(), seconds, &models);
        return models;
    }

    GrTestBackend::Backend   m_backend;
    HGrDevice                m_device  = nullptr;
    HGrTexture               m_texture = nullptr;
    std::vector<float>       m_heights;
    std::vector<HMapOverlay> m_overlays;
};

TEST_F(MapOverlayTest, ANewOverlayIsWhiteAndOpaqueWithoutRotationUntilPlaced) {
    HMapOverlay handle  = Scaled(10.0f, { MAP_OVERLAY_LAYER_ALPHA_PULSE, 0 });
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(overlay->colour[i], 255u) << i;
    EXPECT_EQ(overlay->rotation[0], 0.0f);
    EXPECT_EQ(overlay->rotation[1], 0.0f);
    EXPECT_EQ(overlay->scale, 1.0f);
    EXPECT_EQ(overlay->flags, (u32)MAP_OVERLAY_CIRCLE);
    EXPECT_NE(overlay->material, nullptr);
    ASSERT_EQ(overlay->m_layerArray.Count(), 2u);
    const float defaults[MAP_OVERLAY_PARAMS] = { 0.5f, 0.0f, 0.5f, 0.1f, 0.0f, 2.0f, 0.7853982f };
    for (unsigned p = 0; p < MAP_OVERLAY_PARAMS; ++p)
        EXPECT_EQ(overlay->m_layerArray[1].params[p], defaults[p]) << p;
    EXPECT_EQ(overlay->m_layerArray[0].layerFlags, (u32)MAP_OVERLAY_LAYER_ALPHA_PULSE);
    // The layer texture is the overlay's own reference.
    HGrTexture layer = MapOverlayGetLayer(handle, 1);
    EXPECT_NE(layer, nullptr);
    HandleClose(layer);
    EXPECT_ASSERTION(MapOverlayGetLayer(handle, 2), "index < m_count");
    ASSERT_EQ(Current()->overlays.m_list.Count(), 1u);
    // Closing the handle takes it off the map's list.
    HandleClose(handle);
    m_overlays.clear();
    EXPECT_EQ(Current()->overlays.m_list.Count(), 0u);
}

TEST_F(MapOverlayTest, ShapesHaveTheirMinimumSizesAndTextureScales) {
    MapOverlay * small = MapOverlayFromHandle(Scaled(0.25f));
    EXPECT_EQ(small->size, 1.0f);
    EXPECT_EQ(small->rect.x0, -1.0f);
    EXPECT_EQ(small->rect.y1, 1.0f);
    EXPECT_EQ(small->texScale[0], 0.5f);
    EXPECT_EQ(small->texScale[1], 0.5f);

    HMapOverlay  rect   = MapOverlayCreateRect(MapOverlayRect{ 2, -1, 2.5f, 3 }, 1, &m_texture, nullptr);
    m_overlays.push_back(rect);
    MapOverlay * r = MapOverlayFromHandle(rect);
    EXPECT_EQ(r->flags & MAP_OVERLAY_CIRCLE, 0u);
    EXPECT_EQ(r->rect.x1, 3.0f);
    EXPECT_EQ(r->rect.y1, 3.0f);
    EXPECT_FLOAT_EQ(r->size, sqrtf(1.0f + 16.0f) * 0.5f);
    EXPECT_EQ(r->texScale[0], 1.0f);
    EXPECT_EQ(r->texScale[1], -0.25f);
    EXPECT_ASSERTION(MapOverlayCreateRect(MapOverlayRect{ 2, 0, 2, 5 }, 1, &m_texture, nullptr),
                     "!MathRectIsEmpty(rect)");
    // A later rectangle has no minimum; a size makes it a circle again.
    MapOverlaySetRect(rect, MapOverlayRect{ 0, 0, 0.5f, 0.5f });
    EXPECT_EQ(r->texScale[0], 2.0f);
    EXPECT_EQ(r->flags & MAP_OVERLAY_DIRTY, (u32)MAP_OVERLAY_DIRTY);
    MapOverlaySetSize(rect, 4.0f);
    EXPECT_EQ(r->flags & MAP_OVERLAY_CIRCLE, (u32)MAP_OVERLAY_CIRCLE);
    EXPECT_EQ(r->texScale[1], 0.125f);
    MapOverlaySetScale(rect, 0.5f);
    EXPECT_EQ(r->scale, 2.0f);
    EXPECT_ASSERTION(MapOverlaySetScale(rect, 1.5f), "scale <= 1.0f");
}

TEST_F(MapOverlayTest, TheSamePositionOrAnotherExtraWordIsNotDirty) {
    HMapOverlay  handle  = Scaled(10.0f);
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    Place(handle, 100, 200);
    EXPECT_TRUE(overlay->flags & MAP_OVERLAY_DIRTY);
    EXPECT_EQ(overlay->rotation[1], 1.0f);
    overlay->flags &= ~MAP_OVERLAY_DIRTY;
    Place(handle, 100, 200);
    Place(handle, 100, 200, 0, 77);
    EXPECT_FALSE(overlay->flags & MAP_OVERLAY_DIRTY);
    EXPECT_EQ(overlay->position.hint, 0u);
    Place(handle, 100, 200, 2);
    EXPECT_TRUE(overlay->flags & MAP_OVERLAY_DIRTY);
    overlay->flags &= ~MAP_OVERLAY_DIRTY;
    const float turned[2] = { 1, 0 };
    MapOverlaySetPosition(handle, MapPoint{ 100, 200, 2, 0 }, turned);
    EXPECT_TRUE(overlay->flags & MAP_OVERLAY_DIRTY);
}

TEST_F(MapOverlayTest, PulseParametersAreValidated) {
    const u32 alpha = MAP_OVERLAY_LAYER_ALPHA_PULSE, scale = MAP_OVERLAY_LAYER_SCALE_PULSE;
    const struct {
        const char *                 what;
        std::vector<u32>             flags;
        std::vector<MapOverlayParam> params;
        bool                         valid;
    } cases[] = {
        { "depth 1, frequency 0", { alpha }, { { 0, MAP_OVERLAY_ALPHA_DEPTH, Bits(1.0f) }, { 0, MAP_OVERLAY_ALPHA_FREQ, Bits(0.0f) } }, true },
        { "depth 0", { alpha }, { { 0, MAP_OVERLAY_ALPHA_DEPTH, Bits(0.0f) } }, false },
        { "depth above 1", { alpha }, { { 0, MAP_OVERLAY_ALPHA_DEPTH, Bits(1.5f) } }, false },
        { "negative frequency", { alpha }, { { 0, MAP_OVERLAY_ALPHA_FREQ, Bits(-1.0f) } }, false },
        { "two alpha layers alike", { alpha, alpha }, { { 1, MAP_OVERLAY_ROTATE_RATE, Bits(3.0f) } }, true },
        { "two alpha layers, other frequency", { alpha, alpha }, { { 1, MAP_OVERLAY_ALPHA_FREQ, Bits(1.0f) } }, false },
        { "two alpha layers, other phase", { alpha, alpha }, { { 0, MAP_OVERLAY_ALPHA_PHASE, Bits(0.1f) } }, false },
        { "alpha depth 0 without the pulse", { scale }, { { 0, MAP_OVERLAY_ALPHA_DEPTH, Bits(0.0f) } }, true },
        { "scale depth 0", { scale }, { { 0, MAP_OVERLAY_SCALE_DEPTH, Bits(0.0f) } }, false },
        { "scale frequency no number", { scale }, { { 0, MAP_OVERLAY_SCALE_FREQ, Bits(NAN) } }, false },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.what);
        HMapOverlay handle = Scaled(5.0f, c.flags);
        if (c.valid) {
            MapOverlaySetLayerParams(handle, (unsigned)c.params.size(), c.params.data());
            EXPECT_TRUE(MapOverlayValidateLayers(MapOverlayFromHandle(handle))) << c.what;
        }
        else {
            EXPECT_ASSERTION(MapOverlaySetLayerParams(handle, (unsigned)c.params.size(), c.params.data()), "validated");
        }
    }
    HMapOverlay handle = Scaled(5.0f);
    const MapOverlayParam badLayer = { 1, 0, 0 }, badParam = { 0, MAP_OVERLAY_PARAMS, 0 };
    EXPECT_ASSERTION(MapOverlaySetLayerParams(handle, 1, &badLayer), "ptr->layerIndex < m_layerArray.Count()");
    EXPECT_ASSERTION(MapOverlaySetLayerParams(handle, 1, &badParam), "ptr->param < MAP_OVERLAY_PARAMS");
}

TEST_F(MapOverlayTest, AnOverlayWithAlphaZeroIsSkippedWithoutARebuild) {
    HMapOverlay  handle  = Scaled(100.0f);
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    Place(handle, 480, 480);
    MapOverlaySetAlpha(handle, 0);
    EXPECT_EQ(Collect().Count(), 0u);
    EXPECT_EQ(overlay->geometry, nullptr);
    EXPECT_TRUE(overlay->flags & MAP_OVERLAY_DIRTY);
    MapOverlaySetAlpha(handle, 200);
    TArray<HGrModel> models = Collect();
    ASSERT_EQ(models.Count(), 1u);
    EXPECT_EQ(models[0], overlay->model);
    EXPECT_NE(overlay->geometry, nullptr);
    EXPECT_FALSE(overlay->flags & MAP_OVERLAY_DIRTY);
    EXPECT_EQ(IGrModelFromHandle(overlay->model)->m_submodel[0].color, 200u << 24 | 0xFFFFFFu);
    // Hidden: kept but not drawn.
    MapOverlayHide(handle);
    EXPECT_EQ(Collect().Count(), 0u);
    MapOverlayShow(handle);
    EXPECT_EQ(Collect().Count(), 1u);
}

TEST_F(MapOverlayTest, ARebuildMakesAModelOnlyWhenTheGroundChanged) {
    HMapOverlay  handle  = Scaled(100.0f);
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    Place(handle, 480, 480);
    Collect();
    const HGrModel first = overlay->model;
    ASSERT_NE(first, nullptr);
    // A view change rebuilds, but the same ground gives the same model.
    MapOverlayViewChanged(Current());
    Collect();
    EXPECT_EQ(overlay->model, first);
    EXPECT_EQ(Current()->overlays.viewChanged, 0u);
    // Off the terrain: no geometry, no model.
    Place(handle, 5000, 5000);
    EXPECT_EQ(Collect().Count(), 0u);
    EXPECT_EQ(overlay->model, nullptr);
    EXPECT_EQ(overlay->geometry, nullptr);
}

TEST_F(MapOverlayTest, AnOverlayOnAPropWithoutAModelKeepsItsGeometry) {
    HMapOverlay  handle  = Scaled(100.0f);
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    Place(handle, 480, 480);
    Collect();
    const HGrGeoset geometry = overlay->geometry;
    const HGrModel  model    = overlay->model;
    ASSERT_NE(geometry, nullptr);
    Place(handle, 480, 480, 3);
    CTestLogCapture log;
    EXPECT_EQ(Collect().Count(), 1u);
    EXPECT_EQ(overlay->geometry, geometry);
    EXPECT_EQ(overlay->model, model);
}

TEST_F(MapOverlayTest, TheAlphaPulseDimsTheModelColourWithTime) {
    HMapOverlay  handle  = Scaled(100.0f, { MAP_OVERLAY_LAYER_ALPHA_PULSE });
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    const MapOverlayParam params[] = { { 0, MAP_OVERLAY_ALPHA_DEPTH, Bits(1.0f) },
                                       { 0, MAP_OVERLAY_ALPHA_FREQ, Bits(1.0f) } };
    MapOverlaySetLayerParams(handle, 2, params);
    const u8 colour[4] = { 10, 20, 30, 200 };
    MapOverlaySetColor(handle, colour);
    Place(handle, 480, 480);
    // t = 0.25 s: s = 1, alpha x (1 - 2 x 0.5) = 0.
    Collect(0.25f);
    ASSERT_NE(overlay->model, nullptr);
    EXPECT_EQ(IGrModelFromHandle(overlay->model)->m_submodel[0].color, 0x000A141Eu);
    // t = 0.75 s: s = -1, full alpha; the stored alpha never changes.
    Collect(0.5f);
    EXPECT_EQ(IGrModelFromHandle(overlay->model)->m_submodel[0].color, 0xC80A141Eu);
    EXPECT_EQ(overlay->colour[3], 200u);
    // Time stops and starts over when the list empties.
    EXPECT_DOUBLE_EQ(Current()->overlays.time, 0.75);
    HandleClose(handle);
    m_overlays.clear();
    Collect(1.0f);
    EXPECT_EQ(Current()->overlays.time, 0.0);
}

TEST_F(MapOverlayTest, TheTextureTransformCentresTheLayerOnTheOverlay) {
    HMapOverlay  handle  = Scaled(100.0f);
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    Place(handle, 480, 400);
    Collect();
    ASSERT_NE(overlay->model, nullptr);
    u32 count = 0;
    const GrMatrix * m = IGrModelGetTextureTransforms(IGrModelFromHandle(overlay->model), &count);
    ASSERT_GE(count, 1u);
    // The overlay's centre maps to the middle of the image, its east edge
    // half a texture further.
    auto map = [&](float x, float y, unsigned row) {
        return m->m[row][0] * x + m->m[row][1] * y + m->m[row][3];
    };
    EXPECT_NEAR(map(480, 400, 0), 0.5f, 1e-4f);
    EXPECT_NEAR(map(480, 400, 1), 0.5f, 1e-4f);
    EXPECT_NEAR(map(580, 400, 0), 1.0f, 1e-4f);
}

TEST_F(MapOverlayTest, ColourChangesReachTheModel) {
    HMapOverlay  handle  = Scaled(100.0f);
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    Place(handle, 480, 480);
    Collect();
    ASSERT_NE(overlay->model, nullptr);
    const u8 colour[4] = { 1, 2, 3, 4 };
    MapOverlaySetColor(handle, colour);
    EXPECT_EQ(IGrModelFromHandle(overlay->model)->m_submodel[0].color, 0x04010203u);
    MapOverlaySetAlpha(handle, 9);
    EXPECT_EQ(IGrModelFromHandle(overlay->model)->m_submodel[0].color, 0x09010203u);
}

TEST_F(MapOverlayTest, EveryLayerFlagMakesAMaterialAndANewLayerTextureMarksDirty) {
    HMapOverlay  handle  = Scaled(100.0f, { MAP_OVERLAY_LAYER_ALT_COMBINE, MAP_OVERLAY_LAYER_ADDRESSING,
                                            MAP_OVERLAY_LAYER_ROTATION | MAP_OVERLAY_LAYER_SCALE_PULSE });
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    ASSERT_NE(overlay->material, nullptr);
    Place(handle, 480, 480);
    ASSERT_EQ(Collect(0.5f).Count(), 1u);
    const HGrMaterial before = overlay->material;
    const u32   red    = 0xFFFF0000;
    HGrTexture  other  = GrBuildSolidColorTexture(&red);
    MapOverlaySetLayerModel(handle, 2, other);
    HandleClose(other);
    EXPECT_NE(overlay->material, before);
    EXPECT_TRUE(overlay->flags & MAP_OVERLAY_DIRTY);
    EXPECT_ASSERTION(MapOverlaySetLayerModel(handle, 3, m_texture), "layerIndex < m_layerArray.Count()");
    EXPECT_EQ(Collect(0.5f).Count(), 1u);
}

// The x and y extents of a geometry set's positions.
static void Extents (HGrGeoset geoset, float box[4]) {
    const CGrGeosetData * data = IGrGeosetFromHandle(geoset)->data;
    box[0] = box[1] = INFINITY;
    box[2] = box[3] = -INFINITY;
    for (u32 i = 0; i < data->vertexCount; ++i) {
        float p[2];
        memcpy(p, data->vertices.Data() + (size_t)i * data->vertexSize, sizeof(p));
        box[0] = fminf(box[0], p[0]);
        box[1] = fminf(box[1], p[1]);
        box[2] = fmaxf(box[2], p[0]);
        box[3] = fmaxf(box[3], p[1]);
    }
}

TEST_F(MapOverlayTest, ARectangleIsTurnedAboutItsPositionBeforeTheGroundIsAsked) {
    HMapOverlay handle = MapOverlayCreateRect(MapOverlayRect{ 0, 0, 400, 100 }, 1, &m_texture, nullptr);
    m_overlays.push_back(handle);
    MapOverlay * overlay = MapOverlayFromHandle(handle);
    // A quarter turn: local x runs north, local y west.
    const float quarter[2] = { 1, 0 };
    MapOverlaySetPosition(handle, MapPoint{ 480, 480, 0, 0 }, quarter);
    Collect();
    ASSERT_NE(overlay->geometry, nullptr);
    float box[4];
    Extents(overlay->geometry, box);
    // Every cell its edges touch, as whole cells: x 380..480, y 480..880.
    const float expect[4] = { 288, 384, 576, 960 };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(box[i], expect[i]) << i;
    // Unturned it lies east.
    const float none[2] = { 0, 1 };
    MapOverlaySetPosition(handle, MapPoint{ 480, 480, 0, 0 }, none);
    Collect();
    Extents(overlay->geometry, box);
    const float east[4] = { 384, 384, 960, 672 };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(box[i], east[i]) << i;
}

} // namespace MapOverlayTestNs
