// ZnMapTest: the zone map's window sizes, its sliding ring windows, the visible lists, the query's distance cut and the props' distance fade.
#include "ZonesTestFixture.h"

#include "Engine/Map/MapInt.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace ZonesTest;

namespace {

// Every populated cell gets one prop standing at its own cell coordinates,
// so a cell read back through the ring shows where it was written.
struct PopCall {
    u32  level;
    i32  x;
    i32  y;
    bool placing;
};
std::vector<PopCall> s_calls;
ZoneDefModel         s_defModel;
float                s_fadeDistance[1] = { INFINITY };
void *               s_info[1]         = { nullptr };

void FillCell (CZoneMap * map, u32 level, i32 x, i32 y) {
    s_calls.push_back({ level, x, y, map->owner->pop.placementOut != nullptr });
    ZoneProp prop;
    memset(&prop, 0, sizeof(prop));
    prop.mipLevel          = (u8)level;
    prop.position          = Vec3 { (float)x, (float)y, 0 };
    prop.defModel          = &s_defModel;
    prop.hold              = 1.5f;
    prop.opacity           = 1;
    prop.lastFrame         = -1;
    const bool occupied[5] = { true, false, false, false, false };
    ZnMapSetCell(map, level, x, y, 1, occupied, &prop);
}

class ZnMap : public ZonesFixture {
protected:
    void SetUp () override {
        s_calls.clear();
        memset(&s_defModel, 0, sizeof(s_defModel));
        s_defModel.fadeStart    = 1000;
        s_defModel.fadeDistance = s_fadeDistance;
        s_defModel.info         = s_info;
        ZnSetPopulateHookForTest(FillCell);
        MapVisMarkAllVisible();
    }
    void TearDown () override {
        ZnSetPopulateHookForTest(nullptr);
        ZonesFixture::TearDown();
    }
    CZones * Make () {
        CZones * zones = ZnCreate(Params(), 0);
        m_made.push_back(zones);
        return zones;
    }
    // The eye in the middle of a level-0 cell.
    static Vec3 Cell0 (i32 x, i32 y) { return Vec3 { x * 96.0f + 48, y * 96.0f + 48, 100 }; }

    // Each level's window is the map-clipped square around the eye's cell,
    // and each of its cells holds the prop written for it.
    static void ExpectWindows (CZones * zones, i32 cx, i32 cy) {
        CZoneMap & map = zones->map;
        for (u32 L = 0; L < ZONE_LEVEL_COUNT; ++L) {
            const ZoneLevel & level = map.levels[L];
            const i32         R     = (i32)ZnLevelHalfSize(L, map.density);
            i32               x = cx >> L, y = cy >> L;
            if (L == 0) {
                x = 4 * (cx >> 2);
                y = 4 * (cy >> 2);
            }
            const i32 want[4] = { std::max(x - R, level.mapCells[0]), std::max(y - R, level.mapCells[1]),
                                  std::min(x + R, level.mapCells[2]), std::min(y + R, level.mapCells[3]) };
            for (u32 k = 0; k < 4; ++k)
                ASSERT_EQ(level.active[k], want[k]) << "level " << L << " side " << k;
            for (i32 cy2 = want[1]; cy2 < want[3]; ++cy2)
                for (i32 cx2 = want[0]; cx2 < want[2]; ++cx2) {
                    ZoneProp * props;
                    ASSERT_EQ(ZnMapGetCell(&map, L, cx2, cy2, &props, nullptr), 1u);
                    ASSERT_EQ(props->position.x, (float)cx2) << "level " << L;
                    ASSERT_EQ(props->position.y, (float)cy2) << "level " << L;
                }
        }
    }
    static u32 Area (CZones * zones) {
        u32 area = 0;
        for (const ZoneLevel & level : zones->map.levels)
            area += (u32)((level.active[2] - level.active[0]) * (level.active[3] - level.active[1]));
        return area;
    }
};

} // namespace

TEST_F(ZnMap, WindowSizesFollowTheDensity) {
    const struct {
        unsigned density;
        u32      sizes[5];
        float    radius0;
    } cases[] = { { 1, { 48, 48, 40, 34, 22 }, 2208 }, { 2, { 168, 94, 78, 66, 42 }, 7968 } };
    for (const auto & c : cases) {
        ZnSetDensity(c.density);
        CZones * zones = Make();
        for (u32 L = 0; L < ZONE_LEVEL_COUNT; ++L) {
            EXPECT_EQ(zones->map.levels[L].width, c.sizes[L]) << c.density << " level " << L;
            EXPECT_EQ(zones->map.levels[L].height, c.sizes[L]) << c.density << " level " << L;
        }
        EXPECT_EQ(ZnLevelViewRadius(0, c.density), c.radius0);
        EXPECT_EQ(zones->map.clusters.Count(), (c.sizes[0] / 4) * (c.sizes[0] / 4));
    }
}

TEST_F(ZnMap, FirstUpdateFillsEveryWindow) {
    CZones * zones = Make();
    ZnUpdate(zones, Cell0(0, 0), Vec3 { 0, 0, 0 });
    ExpectWindows(zones, 0, 0);
    EXPECT_EQ(s_calls.size(), Area(zones));
}

// Only the cells that enter are populated; cells kept keep their props; the
// ring stays consistent through slides in every direction, far jumps and
// the map's edges (negative cells included).
TEST_F(ZnMap, SlidesPopulateOnlyEnteringCells) {
    CZones * zones = Make();
    ZnUpdate(zones, Cell0(0, 0), Vec3 { 0, 0, 0 });
    const struct {
        i32 x, y;
    } path[] = { { 1, 0 },     { 4, 0 },   { 37, 0 },  { 37, 33 }, { 5, 1 },   { -3, -7 },
                 { -60, -63 }, { 63, 63 }, { 31, 31 }, { -1, -1 }, { -33, -1 } };
    for (const auto & step : path) {
        s_calls.clear();
        const u32 unchangedBefore = Area(zones);
        ZnUpdate(zones, Cell0(step.x, step.y), Vec3 { 0, 0, 0 });
        ExpectWindows(zones, step.x, step.y);
        // Every populate call lands in a cell of the new window, once.
        std::vector<std::tuple<u32, i32, i32>> seen;
        for (const PopCall & call : s_calls)
            seen.emplace_back(call.level, call.x, call.y);
        std::sort(seen.begin(), seen.end());
        EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end()) << step.x << "," << step.y;
        EXPECT_LE(s_calls.size(), Area(zones) + unchangedBefore);
    }
    // Released groups are reused: the pool never holds more than the windows.
    u32 cells = 0;
    for (const ZoneLevel & level : zones->map.levels)
        cells += level.width * level.height;
    EXPECT_LE(zones->map.pools[0].Count(), cells);
}

TEST_F(ZnMap, MovesWithinACellOrInZAloneSlideNothing) {
    CZones * zones = Make();
    ZnUpdate(zones, Cell0(2, 2), Vec3 { 0, 0, 0 });
    s_calls.clear();
    zones->map.visibleProps[0].SetCount(0);
    // z alone: no slide and the lists are left as they are.
    ZnUpdate(zones, Vec3 { 2 * 96 + 48, 2 * 96 + 48, 900 }, Vec3 { 0, 0, 0 });
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(zones->map.visibleProps[0].Count(), 0u);
    // Inside the same cell: the lists are rebuilt, nothing slides.
    ZnUpdate(zones, Vec3 { 2 * 96 + 10, 2 * 96 + 90, 100 }, Vec3 { 0, 0, 0 });
    EXPECT_TRUE(s_calls.empty());
    EXPECT_GT(zones->map.visibleProps[0].Count(), 0u);
}

TEST_F(ZnMap, FocusChangeRebuildsListsWithoutSliding) {
    CZones *   zones = Make();
    const Vec3 eye   = Cell0(0, 0);
    ZnUpdate(zones, eye, Vec3 { 0, 0, 0 });
    const u32 visible = zones->map.visibleProps[0].Count();
    EXPECT_GT(visible, 0u);
    s_calls.clear();
    zones->map.visibleProps[0].SetCount(0);
    ZnUpdate(zones, eye, Vec3 { 0, 0, 0 });
    EXPECT_EQ(zones->map.visibleProps[0].Count(), 0u) << "nothing changed, nothing rebuilt";
    ZnUpdate(zones, eye, Vec3 { 0, 0, 5 });
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(zones->map.visibleProps[0].Count(), visible);
    EXPECT_EQ(zones->map.m_propsInvalid, 0u);
}

// The lists hold the props of levels 1-4 by the kind's visibility bits.
TEST_F(ZnMap, VisibleListsFollowEachKindsGrid) {
    CZones * zones = Make();
    // Nothing seen beyond the water line at visibility level 0 (zone level 1).
    const u32 * end;
    u32 *       reflect = (u32 *)MapVisGetLevelGrid(1, 0, &end);
    memset(reflect, 0, (size_t)(end - reflect) * sizeof(u32));
    ZnUpdate(zones, Cell0(0, 0), Vec3 { 0, 0, 0 });
    u32 normalByLevel[5] = {}, reflectByLevel[5] = {};
    for (ZoneProp * prop : zones->map.visibleProps[0])
        ++normalByLevel[prop->mipLevel];
    for (ZoneProp * prop : zones->map.visibleProps[1])
        ++reflectByLevel[prop->mipLevel];
    EXPECT_EQ(normalByLevel[0], 0u);
    for (u32 L = 1; L < ZONE_LEVEL_COUNT; ++L) {
        const ZoneLevel & level = zones->map.levels[L];
        const u32         area  = (u32)((level.active[2] - level.active[0]) * (level.active[3] - level.active[1]));
        EXPECT_EQ(normalByLevel[L], area) << L;
        EXPECT_EQ(reflectByLevel[L], L == 1 ? 0u : area) << L;
    }
    MapVisMarkAllVisible();
}

// A prop at the level's view radius is cut in the main pass; the second pass
// of a frame finds the prop already animated.
TEST_F(ZnMap, QueryCutsAtTheViewRadiusAndMarksTheFrame) {
    CZones * zones = Make();
    ZnUpdate(zones, Cell0(0, 0), Vec3 { 0, 0, 0 });
    const Vec3  eye = zones->map.eye;
    const float D   = ZnLevelViewRadius(1, 1);
    ZoneProp *  at = nullptr, *inside = nullptr;
    for (ZoneProp * prop : zones->map.visibleProps[0])
        if (prop->mipLevel == 1 && !at)
            at = prop;
        else if (prop->mipLevel == 1 && !inside)
            inside = prop;
    ASSERT_TRUE(at && inside);
    at->position     = Vec3 { eye.x + D, eye.y, 0 };
    inside->position = Vec3 { eye.x, eye.y - (D - 1), 0 };
    TArray<HGrModel> models;
    ZnQueryModels(zones, 0, 0.1f, 1, 7, &models);
    EXPECT_EQ(at->lastFrame, -1);
    EXPECT_EQ(inside->lastFrame, 7);
    EXPECT_LT(inside->opacity, 0.01f);
    ZnQueryModels(zones, 1, 0.1f, 1, 7, &models);
    EXPECT_EQ(at->lastFrame, 7) << "the reflection pass has no distance cut";
    EXPECT_EQ(models.Count(), 0u);
}

TEST_F(ZnMap, DistanceOpacity) {
    CZones * zones = Make();
    ZnUpdate(zones, Vec3 { 0, 0, 0 }, Vec3 { 1, 0, 0 });
    const float D = ZnLevelViewRadius(2, 1); // 7296
    const struct {
        float distance;
        float fadeDistance;
        float opacity;
    } cases[] = { { 0, INFINITY, 1 },
                  { 1000, INFINITY, 1 },
                  { 1001, NAN, 1 - 1.0f / (D - 1000) },
                  { 4148, INFINITY, 0.5f },
                  { D, INFINITY, 0 },
                  { D + 5, INFINITY, 0 },
                  { 3000, 3000, 1 },
                  { 3000 + (D - 3000) / 2, 3000, 0.5f } };
    for (const auto & c : cases) {
        s_fadeDistance[0] = c.fadeDistance;
        ZoneProp prop;
        memset(&prop, 0, sizeof(prop));
        prop.mipLevel = 2;
        prop.defModel = &s_defModel;
        prop.position = Vec3 { 0, c.distance, 50 };
        ZnPropDistanceOpacity(&zones->map, &prop);
        EXPECT_NEAR(prop.opacity, c.opacity, 1e-4f) << c.distance << " " << c.fadeDistance;
    }
    s_fadeDistance[0] = INFINITY;
}

TEST_F(ZnMap, NonFiniteCameraKeepsTheLastOne) {
    CZones * zones = Make();
    // A moving eye takes the focus on the next update.
    ZnUpdate(zones, Cell0(3, 3), Vec3 { 10, 20, 30 });
    ZnUpdate(zones, Cell0(3, 3), Vec3 { 10, 20, 30 });
    s_calls.clear();
    ZnUpdate(zones, Vec3 { NAN, 0, 0 }, Vec3 { INFINITY, 0, 0 });
    EXPECT_EQ(m_log.Count(L"eye not finite"), 1);
    EXPECT_EQ(m_log.Count(L"focus not finite"), 1);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(zones->map.eye.x, Cell0(3, 3).x);
    EXPECT_EQ(zones->map.focus.x, 10.0f);
    ExpectWindows(zones, 3, 3);
}

// Near props of levels 2-4 that hide nothing wait out a short hold, then come
// back to full opacity at 4 per second and take the long hold; level 1 is
// simply opaque inside its fade start.
TEST_F(ZnMap, HiddenPropsRecoverAfterTheHold) {
    CZones * zones = Make();
    ZnUpdate(zones, Cell0(0, 0), Vec3 { 0, 0, 0 });
    const Vec3 eye      = zones->map.eye;
    ZoneProp * props[3] = {};
    for (ZoneProp * prop : zones->map.visibleProps[0])
        if (prop->mipLevel == 2 && !props[0])
            props[0] = prop;
        else if (prop->mipLevel == 1 && !props[1])
            props[1] = prop;
    ASSERT_TRUE(props[0] && props[1]);
    for (u32 i = 0; i < 2; ++i) {
        props[i]->position = Vec3 { eye.x + 100, eye.y, 0 };
        props[i]->opacity  = 0.2f;
        props[i]->hold     = 0;
    }
    const struct {
        float hold;
        float opacity;
    } frames[] = { { 0.125f, 0.2f }, { 0.25f, 0.2f }, { 0.375f, 0.2f }, { 0.5f, 0.2f },
                   { 0.5f, 0.7f },   { 1.5f, 1 },     { 1.5f, 1 } };
    TArray<HGrModel> models;
    i32              frame = 1;
    for (const auto & f : frames) {
        ZnQueryModels(zones, 0, 0.125f, 1, frame++, &models);
        EXPECT_FLOAT_EQ(props[0]->hold, f.hold) << frame;
        EXPECT_FLOAT_EQ(props[0]->opacity, f.opacity) << frame;
        EXPECT_EQ(props[1]->opacity, 1.0f);
    }
}

// The whole map is walked once in placement mode, coarser levels before the
// finer ones of each tile, and the windows come back as they were.
TEST_F(ZnMap, PlacementsWalkTheWholeMapAndRestoreTheWindows) {
    for (u32 minLevel : { 1u, 2u }) {
        CZones * zones = Make();
        ZnUpdate(zones, Cell0(-20, 17), Vec3 { 0, 0, 0 });
        s_calls.clear();
        TArray<ZnPlacement> out;
        ZnBuildPlacements(zones, minLevel, &out);
        EXPECT_EQ(zones->map.m_propsInvalid, 1u);
        EXPECT_EQ(zones->pop.placementOut, nullptr);
        const ZoneLevel &                      fine  = zones->map.levels[minLevel];
        const i32 *                            m     = fine.mapCells;
        const u32                              cells = (u32)((m[2] - m[0]) * (m[3] - m[1]));
        std::vector<std::tuple<u32, i32, i32>> placed;
        bool                                   coarseFirst = true, restoredAfter = true, restoring = false;
        u32                                    lastLevel = ZONE_LEVEL_COUNT;
        for (const PopCall & call : s_calls) {
            // The windows are populated again only once every placement is out.
            if (!call.placing) {
                restoring = true;
                continue;
            }
            if (restoring)
                restoredAfter = false;
            if (call.level == minLevel)
                placed.emplace_back(call.level, call.x, call.y);
            // Within a tile the levels run 4 down to minLevel.
            if (lastLevel != ZONE_LEVEL_COUNT && call.level > lastLevel && lastLevel != minLevel)
                coarseFirst = false;
            lastLevel = call.level;
        }
        EXPECT_TRUE(restoredAfter);
        std::sort(placed.begin(), placed.end());
        EXPECT_EQ(placed.size(), cells) << minLevel;
        EXPECT_TRUE(std::adjacent_find(placed.begin(), placed.end()) == placed.end()) << minLevel;
        EXPECT_TRUE(coarseFirst) << minLevel;
        ZnUpdate(zones, Cell0(-20, 17), Vec3 { 1, 0, 0 });
        ExpectWindows(zones, -20, 17);
    }
}
