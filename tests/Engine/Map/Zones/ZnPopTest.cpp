// ZnPopTest: the population: the same cell grows the same props, placements match the windows, the patterns, coverage, the coarser props' clearance and the ground's rules.
#include "ZonesTestFixture.h"

#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "../Terrain/TrnPayloadWriter.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

using namespace ZonesTest;

namespace {

// A map of 2 x 2 terrain chunks around the origin: every level's window
// holds the whole map once the eye stands in its middle.
MapParams SmallParams () {
    return Params(3072);
}

struct PropView {
    u32   level;
    i32   x, y;
    u32   slotMask;
    u32   variant;
    u32   ordinal;
    float position[3];
    float forward[3];
    float up[3];

    auto Key () const {
        return std::make_tuple(level, x, y, slotMask, variant, ordinal, position[0], position[1], position[2],
                               forward[0], forward[1], forward[2], up[0], up[1], up[2]);
    }
    bool operator== (const PropView & o) const { return Key() == o.Key(); }
    bool operator< (const PropView & o) const { return Key() < o.Key(); }
};

// Every prop the windows hold, cell by cell.
std::vector<PropView> Props (CZones * zones, u32 minLevel = 0) {
    std::vector<PropView> out;
    for (u32 L = minLevel; L < ZONE_LEVEL_COUNT; ++L) {
        const i32 * a = zones->map.levels[L].active;
        for (i32 y = a[1]; y < a[3]; ++y)
            for (i32 x = a[0]; x < a[2]; ++x) {
                ZoneProp * props;
                u32        mask;
                const u32  count = ZnMapGetCell(&zones->map, L, x, y, &props, &mask);
                for (u32 i = 0; i < count; ++i) {
                    const ZoneProp & p = props[i];
                    out.push_back({ L, x, y, mask, p.variant, L ? 0u : p.ordinal,
                                    { p.position.x, p.position.y, p.position.z },
                                    { p.forward.x, p.forward.y, p.forward.z },
                                    { p.up.x, p.up.y, p.up.z } });
                }
            }
    }
    return out;
}

u32 CountAt (const std::vector<PropView> & props, u32 level) {
    return (u32)std::count_if(props.begin(), props.end(), [level](const PropView & p) { return p.level == level; });
}

ZnWModel Model (float size, u8 pattern, float density, std::vector<std::u16string> names) {
    ZnWModel m;
    m.size    = size;
    m.pattern = pattern;
    m.density = density;
    m.names   = names;
    return m;
}

// Grass, bushes, rocks and trees in one zone of five corners over most of the map.
ZnWChunk Meadow () {
    ZnWChunk chunk;
    ZnWDef   def;
    def.id           = 1;
    ZnWModel grass   = Model(5, 0, 0.7f, { u"grass1.mdl", u"grass2.mdl" });
    grass.cumulative = { 0.3f, 1.0f };
    ZnWModel bush    = Model(12, 1, 0.8f, { u"bush1.mdl", u"bush2.mdl" });
    bush.scale       = 0.3f;
    bush.flags       = { 0, 0x4 };
    ZnWModel rock    = Model(30, 2, 0.9f, { u"rock.mdl" });
    rock.scale       = 0.2f;
    rock.clearance   = 10;
    rock.flags       = { 0x800 };
    ZnWModel tree    = Model(100, 3, 1, { u"tree.mdl" });
    tree.clearance   = 40;
    tree.flags       = { 0x20 };
    def.models       = { grass, bush, rock, tree };
    chunk.defs       = { def };
    chunk.modelList  = { { 0, 3 }, { 1, 3 } };
    ZnWZone zone;
    zone.defId    = 1;
    zone.seed     = 77;
    zone.vertices = { { -2500, -2000 }, { -2700, 900 }, { -2500, 2400 }, { 2000, 2600 }, { 2600, -1800 } };
    chunk.zones   = { zone };
    return chunk;
}

// Level-0 grass in every slot's far corner, in a square from -100 to edge.
ZnWChunk Grass (float edge) {
    ZnWChunk chunk;
    ZnWDef   def;
    def.id          = 1;
    def.models      = { Model(5, 4, 1, { u"grass.mdl" }) };
    chunk.defs      = { def };
    chunk.modelList = { { 0, 0 } };
    chunk.zones     = { ZnWChunk::Square(1, -100, -100, edge, edge) };
    return chunk;
}

class ZnPop : public ::testing::Test {
protected:
    void SetUp () override { MsProgressInit(&m_progress, nullptr, nullptr); }
    void TearDown () override {
        for (CZones * zones : m_made)
            ZnDestroy(zones);
        if (m_terrain)
            TrnDestroy(m_terrain);
        ZnSetDensity(1);
    }

    // Bloated by the product from the writer's Stripped chunk, then imported.
    CZones * Make (const ZnWChunk & stripped, const MapParams & params = SmallParams()) {
        TArray<u8> bloated;
        if (!ZnDataBloat(params, (unsigned)stripped.Build().size(), stripped.Build().data(), &bloated))
            return nullptr;
        m_deps.push_back(Wide(stripped.Deps()));
        CZones * zones = ZnCreateFromBloat(params, 0, bloated.Count(), bloated.Data(), m_deps.back().c_str());
        if (zones)
            m_made.push_back(zones);
        return zones;
    }

    // A terrain of 2 x 2 chunks over SmallParams from vertex heights and tile indices.
    TrnTerrain * Ground (const std::function<float(u32, u32)> & height, const std::function<u8(u32, u32)> & tile,
                         std::vector<u8> tileFlags) {
        TrnWTerrain t;
        t.chunksX = t.chunksY = 2;
        t.tileIds             = tileFlags;
        t.tileTypes           = std::vector<u8>(tileFlags.size(), 0);
        std::vector<float> heights(t.Cells());
        t.tileIndices.assign(t.Cells(), 0);
        for (u32 cy = 0; cy < 2; ++cy)
            for (u32 cx = 0; cx < 2; ++cx)
                for (u32 y = 0; y < 32; ++y)
                    for (u32 x = 0; x < 32; ++x) {
                        const u32 i      = (cy * 2 + cx) * 1024 + y * 32 + x;
                        heights[i]       = height(cx * 32 + x, cy * 32 + y);
                        t.tileIndices[i] = tile(cx * 32 + x, cy * 32 + y);
                    }
        const std::string bloated = t.Bloated(&heights);
        m_terrain = Terrain(SmallParams(), 0, (unsigned)bloated.size(), bloated.data(), L"", &m_progress);
        return m_terrain;
    }

    ZonesTestDevice           m_gr;
    std::vector<CZones *>     m_made;
    std::vector<std::wstring> m_deps;
    TrnTerrain *              m_terrain = nullptr;
    MsProgress                m_progress;
    CTestLogCapture           m_log;
};

const Vec3 kCentre = { 10, 10, 0 };
const Vec3 kFocus  = { 10, 500, 0 };

} // namespace

TEST_F(ZnPop, ACellGrowsTheSamePropsEveryTime) {
    CZones * zones = Make(Meadow());
    ASSERT_TRUE(zones);
    ZnUpdate(zones, kCentre, kFocus);
    const std::vector<PropView> first = Props(zones);
    for (u32 L : { 0u, 1u, 2u })
        EXPECT_GT(CountAt(first, L), 20u) << "level " << L;
    EXPECT_GT(CountAt(first, 4), 2u);
    // Props keep the slot order of their cell, and each variant names its model.
    for (const PropView & p : first) {
        EXPECT_NE(p.slotMask, 0u);
        if (p.level == 0) {
            EXPECT_TRUE(p.ordinal == 1 || p.ordinal == 2) << p.ordinal;
        }
    }

    // The eye leaves the map and comes back: every cell is populated afresh.
    ZnUpdate(zones, Vec3{ 90000, 90000, 0 }, kFocus);
    EXPECT_TRUE(Props(zones).empty());
    ZnUpdate(zones, kCentre, kFocus);
    EXPECT_EQ(Props(zones), first);

    // So does another object of the same chunk.
    CZones * again = Make(Meadow());
    ASSERT_TRUE(again);
    ZnUpdate(again, kCentre, kFocus);
    EXPECT_EQ(Props(again), first);

    // A re-entered prop starts its fade afresh.
    ZoneProp * props;
    ASSERT_GT(ZnMapGetCell(&zones->map, 1, 0, 0, &props, nullptr) + ZnMapGetCell(&zones->map, 1, 1, 1, &props, nullptr),
              0u);
    EXPECT_EQ(props->hold, 1.5f);
    EXPECT_EQ(props->lastFrame, -1);
}

TEST_F(ZnPop, PlacementsAreWhatTheWindowsHold) {
    CZones * zones = Make(Meadow());
    ASSERT_TRUE(zones);
    ZnUpdate(zones, kCentre, kFocus);
    const std::vector<PropView> windows = Props(zones, 1);

    TArray<ZnPlacement> placed;
    ZnBuildPlacements(zones, 1, &placed);
    ASSERT_EQ(placed.Count(), (unsigned)windows.size());
    std::vector<std::tuple<float, float, float, float, float, float, float>> fromWindows, fromPlacements;
    for (const PropView & p : windows)
        fromWindows.emplace_back(p.position[0], p.position[1], p.position[2], p.forward[0], p.forward[1], p.up[0],
                                 p.up[2]);
    for (const ZnPlacement & p : placed) {
        fromPlacements.emplace_back(p.position.x, p.position.y, p.position.z, p.forward.x, p.forward.y, p.up.x, p.up.z);
        // Scales come in whole steps of 1/250 within the model's range.
        EXPECT_NEAR(p.scale * 250, roundf(p.scale * 250), 1e-3f);
        EXPECT_GE(p.scale, 0.69f);
        EXPECT_LE(p.scale, 1.31f);
        EXPECT_EQ(p.radius, 0.0f);   // the models' files are absent: no extent
    }
    std::sort(fromWindows.begin(), fromWindows.end());
    std::sort(fromPlacements.begin(), fromPlacements.end());
    EXPECT_EQ(fromPlacements, fromWindows);

    // The walk is repeatable, and the windows come back as they were.
    TArray<ZnPlacement> twice;
    ZnBuildPlacements(zones, 1, &twice);
    ASSERT_EQ(twice.Count(), placed.Count());
    for (unsigned i = 0; i < placed.Count(); ++i) {
        EXPECT_STREQ(twice[i].model, placed[i].model);
        EXPECT_EQ(twice[i].scale, placed[i].scale);
        EXPECT_EQ(twice[i].position.x, placed[i].position.x);
    }
    EXPECT_EQ(Props(zones, 1), windows);
    EXPECT_EQ(zones->pop.placementOut, nullptr);
    EXPECT_EQ(zones->pop.placementChunks.Count(), 0u);
}

TEST_F(ZnPop, PatternFourFillsEachSlotsFarCorner) {
    CZones * zones = Make(Grass(2000));
    ASSERT_TRUE(zones);
    ZnUpdate(zones, kCentre, kFocus);
    static const float s_slot[5][2] = { { 0.6f, 0.8f }, { 0.8f, 0.2f }, { 0.4f, 0.4f }, { 0.0f, 0.6f }, { 0.2f, 0.0f } };
    for (const auto & cell : { std::make_pair(3, 5), std::make_pair(10, 10), std::make_pair(0, 18) }) {
        ZoneProp * props;
        u32        mask;
        ASSERT_EQ(ZnMapGetCell(&zones->map, 0, cell.first, cell.second, &props, &mask), 5u);
        EXPECT_EQ(mask, 0x1fu);
        for (u32 t = 0; t < 5; ++t) {
            // The slot's square is 0.4 cells wide; the prop keeps its size from the far edges.
            EXPECT_FLOAT_EQ(props[t].position.x, 96.0f * cell.first + s_slot[t][0] * 96 + 38.4f - 5) << t;
            EXPECT_FLOAT_EQ(props[t].position.y, 96.0f * cell.second + s_slot[t][1] * 96 + 38.4f - 5) << t;
            EXPECT_EQ(props[t].ordinal, 1u);
        }
    }
    // Outside the zone nothing grows.
    EXPECT_EQ(ZnMapGetCell(&zones->map, 0, -3, 5, nullptr, nullptr), 0u);
    EXPECT_EQ(ZnMapGetCell(&zones->map, 0, 22, 5, nullptr, nullptr), 0u);
}

TEST_F(ZnPop, AFullyCoveredCellSkipsThePolygonTest) {
    // The zone ends at 1925: the mask covers level-0 cell (19, 19) whole, and
    // its slots 0 and 1 reach past the zone's edge and stay; cell (19, 20)
    // is cut by the edge, so its candidates meet the polygon and fail.
    CZones * zones = Make(Grass(1925));
    ASSERT_TRUE(zones);
    ZnUpdate(zones, kCentre, kFocus);
    const IZones::Zone * zone = zones->pop.zones[0];
    EXPECT_EQ(ZnZoneCellCoverage(&zones->pop, zone, 0, 19, 19), (u32)ZN_COVER_IN);
    EXPECT_EQ(ZnZoneCellCoverage(&zones->pop, zone, 0, 19, 20), (u32)ZN_COVER_PART);
    ZoneProp * props;
    u32        mask = 0;
    ASSERT_EQ(ZnMapGetCell(&zones->map, 0, 19, 19, &props, &mask), 5u);
    EXPECT_GT(props[0].position.y, 1925);
    EXPECT_GT(props[1].position.x, 1925);
    EXPECT_EQ(ZnMapGetCell(&zones->map, 0, 19, 20, nullptr, nullptr), 0u);
}

TEST_F(ZnPop, ACoarserNeighboursSpillingSlotBlocks) {
    // Slot 0 of level-2 cell (0, 0) stands in cell (0, 1); it is 69.3 from
    // where level-1 cell (1, 2) puts its slot 4, within 12 + 60.
    for (bool rocks : { false, true }) {
        ZnWChunk chunk;
        ZnWDef   def;
        def.id              = 1;
        ZnWModel rock       = Model(20, 4, 1, { u"rock.mdl" });
        rock.clearance      = 60;
        def.models          = { Model(12, 4, 1, { u"bush.mdl" }) };
        if (rocks)
            def.models.push_back(rock);
        chunk.defs     = { def };
        chunk.zones    = { ZnWChunk::Square(1, -3000, -3000, 3000, 3000) };
        CZones * zones = Make(chunk);
        ASSERT_TRUE(zones);
        ZnUpdate(zones, kCentre, kFocus);
        ZoneProp * props;
        u32        mask = 0;
        if (rocks) {
            ASSERT_EQ(ZnMapGetCell(&zones->map, 2, 0, 0, &props, &mask), 5u);
            EXPECT_FLOAT_EQ(props[0].position.x, 364);
            EXPECT_FLOAT_EQ(props[0].position.y, 440.8f);
        }
        // Slot 4 is clear of the parent cell's own rocks: only the neighbour's reaches it.
        ZnMapGetCell(&zones->map, 1, 1, 2, &props, &mask);
        EXPECT_EQ((mask >> 4) & 1, rocks ? 0u : 1u) << rocks;
        if (!rocks) {
            EXPECT_EQ(mask, 0x1fu);
        }
    }
}

TEST_F(ZnPop, AModelWithoutVariantsPlacesNothing) {
    ZnWChunk chunk;
    ZnWDef   def;
    def.id         = 1;
    def.models     = { Model(12, 4, 1, {}) };
    chunk.defs     = { def };
    chunk.zones    = { ZnWChunk::Square(1, -3000, -3000, 3000, 3000) };
    CZones * zones = Make(chunk);
    ASSERT_TRUE(zones);
    ZnUpdate(zones, kCentre, kFocus);
    EXPECT_TRUE(Props(zones).empty());
}

TEST_F(ZnPop, TheGroundsRules) {
    // Tiles: 0 plain, 1 flag 2 (shore), 2 flag 0x40. Columns 0-15 flat at
    // z 0, 16-31 climb 96 per cell westward (45 degrees), 32-47 flat on
    // shore tiles, 48-63 flat on 0x40 tiles; rows 40-63 of the flat part
    // rise 330 per cell (about 74 degrees) going south.
    auto height = [](u32 x, u32 y) -> float {
        if (x >= 16 && x < 32)
            return -96.0f * (float)(32 - x);
        if (x < 16 && y >= 40)
            return 330.0f * (float)(y - 40);
        return 0;
    };
    auto tile = [](u32 x, u32) -> u8 { return x >= 48 ? 2 : x >= 32 ? 1 : 0; };
    ASSERT_TRUE(Ground(height, tile, { 0, 2, 0x40 }));
    CZones * zones = Make(Meadow());
    ASSERT_TRUE(zones);
    ZnSetTerrain(zones, m_terrain);
    auto At = [](u32 column, u32 row) { return Vec2{ -3072 + 96.0f * column + 40, 3072 - 96.0f * row - 40 }; };
    const struct {
        Vec2        at;
        float       altitude;
        u32         flags;
        u32         result;
        const char* why;
    } cases[] = {
        { At(5, 5), 100, 0, 0, "ground 16 above the zone" },
        { At(5, 5), 10, 0, 2, "ground too near the zone" },
        { At(5, 5), 10, 0x1, 0, "no altitude rule" },
        { At(5, 5), 0, 0x80, 0, "ground not above the zone" },
        { At(5, 5), -10, 0x80, 0, "ground below the zone" },
        { At(5, 5), 10, 0x80, 2, "ground above the zone" },
        { At(5, 5), 10, 0x40, 2, "zone height, ground above" },
        { At(5, 5), -120, 0x100, 0, "ground 120 below" },
        { At(5, 5), -119, 0x100, 2, "ground less than 120 below" },
        { At(40, 5), 100, 0, 2, "shore tile" },
        { At(40, 5), 100, 0x200, 0, "shore tile allowed" },
        { At(5, 5), 100, 0x400, 2, "not a 0x40 tile" },
        { At(55, 5), 100, 0x400, 0, "a 0x40 tile" },
        { At(24, 5), 10000, 0x10, 2, "45 degrees is too steep for gentle" },
        { At(5, 5), 100, 0x10, 0, "flat is gentle" },
        { At(24, 5), 10000, 0x8, 2, "45 degrees is no cliff" },
        { At(5, 50), 100000, 0x8 | 0x1, 0, "74 degrees is a cliff" },
        { At(5, 5), 100, 0x8, 2, "flat is no cliff" },
        { Vec2{ 3072, 0 }, 100, 0x1, 2, "off the map's east edge" },
        { Vec2{ 0, -3072 - 1 }, 100, 0x1, 2, "off the map's south edge" },
    };
    for (const auto & c : cases) {
        Vec3 normal = { 0, 0, 0 };
        EXPECT_EQ(ZnPlaceTest(&zones->pop, c.at, 8, c.altitude, c.flags, &normal), c.result) << c.why;
    }
    // The normal found is handed on: 45 degrees, z growing (the ground
    // falling) toward the east.
    Vec3 normal = { 0, 0, 0 };
    ASSERT_EQ(ZnPlaceTest(&zones->pop, At(24, 5), 8, 10000, 0, &normal), 0u);
    EXPECT_NEAR(normal.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(normal.z, -0.7071f, 1e-3f);
}

TEST_F(ZnPop, OrientationFollowsTheFlags) {
    CZonePop   pop;
    const Vec3 at  = { 0, 0, 0 };
    const struct {
        Vec3        normal;
        u32         flags;
        float       angle;
        Vec3        forward;
        Vec3        up;
    } cases[] = {
        { { 0, 0, -1 }, 0, 0, { 0, 1, 0 }, { 0, 0, -1 } },
        { { 0, 0, -1 }, 0, 1.5707964f, { 0, 1, 0 }, { 0, 0, -1 } },
        { { 0.6f, 0, -0.8f }, 0x8, 2, { 1, 0, 0 }, { 0, 0, -1 } },
        { { 0, 0, -1 }, 0x8, 2, { cosf(2), sinf(2), 0 }, { 0, 0, -1 } },
        { { 0, 0, -1 }, 0x4, 0, { 0, -1, 0 }, { 0, 0, -1 } },
        { { 0.6f, 0, -0.8f }, 0x4, 0, { 0, -1, 0 }, { 0.6f, 0, -0.8f } },
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto & c = cases[i];
        Vec3         forward, up;
        ZnPropOrient(&pop, at, c.normal, c.flags, c.angle, &forward, &up);
        EXPECT_NEAR(up.x, c.up.x, 1e-5f) << i;
        EXPECT_NEAR(up.y, c.up.y, 1e-5f) << i;
        EXPECT_NEAR(up.z, c.up.z, 1e-5f) << i;
        EXPECT_NEAR(forward.x, c.forward.x, 1e-5f) << i;
        EXPECT_NEAR(forward.y, c.forward.y, 1e-5f) << i;
        EXPECT_NEAR(forward.z, c.forward.z, 1e-5f) << i;
    }
}

TEST_F(ZnPop, ValueNoiseInterpolatesTheTable) {
    const struct {
        i32   gx, gy;
        float f;
        float value;
    } cases[] = {
        { 0, 0, 1, 0.0607f },   { 1, 0, 1, 0.5044f },  { 7, 0, 1, 0.255f },
        { 16, 0, 1, 0.0607f },  { -16, 0, 1, 0.0607f }, { -1, 0, 1, 0.9887f },
        { 1, 0, 0.5f, 0.0607f + 0.5f * (0.5044f - 0.0607f) },
        { 0, 1, 0.5f, 0.0607f + 0.5f * (0.0641f - 0.0607f) },
    };
    for (const auto & c : cases)
        EXPECT_NEAR(ZnValueNoise(c.gx, c.gy, c.f), c.value, 1e-6f) << c.gx << "," << c.gy << " " << c.f;
}
