// ZnClusterTest: the texture atlas's packing, the clusters' fade with distance, one merged model per block of level-0 cells and what a swaying one bakes.
#include "ZonesTestFixture.h"

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Map/MapInt.h"

#include <math.h>
#include <string.h>

#include <set>
#include <utility>
#include <vector>

using namespace ZonesTest;

namespace {

struct Packed {
    u32              atlas[2];
    std::vector<u32> places;
};

Packed Pack (const std::vector<std::pair<u32, u32>> & sizes) {
    std::vector<u32> flat;
    for (const auto & s : sizes) {
        flat.push_back(s.first);
        flat.push_back(s.second);
    }
    Packed out;
    out.places.assign(flat.size(), 0xdead);
    ZnTexAtlasPack((u32)sizes.size(), flat.data(), out.atlas, out.places.data());
    return out;
}

// Every texture lies inside the atlas, and no two overlap.
void ExpectDisjoint (const Packed & p, const std::vector<std::pair<u32, u32>> & sizes) {
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_LE(p.places[2 * i] + sizes[i].first, p.atlas[0]) << i;
        EXPECT_LE(p.places[2 * i + 1] + sizes[i].second, p.atlas[1]) << i;
        for (size_t j = 0; j < i; ++j) {
            const bool apart = p.places[2 * i] + sizes[i].first <= p.places[2 * j] ||
                               p.places[2 * j] + sizes[j].first <= p.places[2 * i] ||
                               p.places[2 * i + 1] + sizes[i].second <= p.places[2 * j + 1] ||
                               p.places[2 * j + 1] + sizes[j].second <= p.places[2 * i + 1];
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

} // namespace

TEST(ZnAtlas, SixteenLargestTexturesFillTheAtlas) {
    CTestLogCapture                     log;
    std::vector<std::pair<u32, u32>>    sizes(16, { 512, 512 });
    const Packed                        p = Pack(sizes);
    EXPECT_EQ(p.atlas[0], 2048u);
    EXPECT_EQ(p.atlas[1], 2048u);
    ExpectDisjoint(p, sizes);
    EXPECT_EQ(log.Count(L"Maximum groundcover texture budget exceeded"), 0);

    sizes.push_back({ 512, 512 });
    const Packed over = Pack(sizes);
    EXPECT_EQ(log.Count(L"Maximum groundcover texture budget exceeded"), 1);
    EXPECT_EQ(over.atlas[0], 2048u);
    EXPECT_EQ(over.atlas[1], 2048u);
    for (u32 v : over.places)
        EXPECT_EQ(v, 0u);
}

TEST(ZnAtlas, SizesAndClasses) {
    const struct {
        std::vector<std::pair<u32, u32>> sizes;
        u32                              atlas[2];
    } cases[] = {
        { {}, { 0, 0 } },
        // The lowering stops after 15 steps: one 8 x 8 gets 16 x 8.
        { { { 8, 8 } }, { 16, 8 } },
        { { { 64, 16 } }, { 16, 8 } },          // four times wider than high: taken as 8 x 8
        { { { 1024, 512 } }, { 16, 8 } },       // too large
        { { { 8, 16 } }, { 16, 8 } },           // higher than wide
        { { { 24, 24 } }, { 16, 8 } },          // not a power of two
        { { { 512, 512 } }, { 512, 512 } },
        { { { 64, 32 } }, { 64, 32 } },
        { { { 64, 64 }, { 64, 64 } }, { 128, 64 } },
        { { { 64, 64 }, { 32, 32 }, { 32, 16 }, { 16, 16 } }, { 128, 64 } },
        { { { 256, 128 }, { 8, 8 }, { 128, 128 }, { 64, 32 }, { 64, 32 } }, { 256, 256 } },
    };
    for (const auto & c : cases) {
        const Packed p = Pack(c.sizes);
        EXPECT_EQ(p.atlas[0], c.atlas[0]) << c.sizes.size();
        EXPECT_EQ(p.atlas[1], c.atlas[1]) << c.sizes.size();
        std::vector<std::pair<u32, u32>> taken;
        for (const auto & s : c.sizes) {
            const bool valid = s.second >= 8 && s.second <= s.first && s.first <= 512 && s.first <= 2 * s.second &&
                               !(s.first & (s.first - 1)) && !(s.second & (s.second - 1));
            taken.push_back(valid ? s : std::make_pair(8u, 8u));
        }
        ExpectDisjoint(p, taken);
    }
}

TEST(ZnAtlas, LeavesTakeTheTexturesLargestFirst) {
    // Two 64 x 64 and a 32 x 32 in 128 x 128: the first 64 x 64 block splits
    // down to the 32 x 32 at the corner; the other two 64 x 64 blocks are
    // leaves and take the 64 x 64 textures, the higher index first.
    const Packed p = Pack({ { 64, 64 }, { 32, 32 }, { 64, 64 } });
    EXPECT_EQ(p.atlas[0], 128u);
    EXPECT_EQ(p.atlas[1], 128u);
    const u32 want[6] = { 0, 64, 0, 0, 64, 0 };
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(p.places[i], want[i]) << i;
}

TEST(ZnClusterFade, FromFadeStartToTheViewRadius) {
    EXPECT_EQ(ZnClusterFadeEnd(1), 2208.0f);
    EXPECT_EQ(ZnClusterFadeEnd(2), 7968.0f);
    CZoneMap map;
    map.density = 1;
    map.eye     = Vec3{ 0, 0, 0 };
    const struct {
        float distance;
        u8    alpha;
    } cases[] = { { 0, 255 }, { 1440, 255 }, { 1825, 127 }, { 2207, 0 }, { 2000, 69 }, { 2208, 0 }, { 2209, 0 },
                  { 1500, 235 } };
    for (const auto & c : cases) {
        ZoneCluster cluster;
        memset(&cluster, 0, sizeof(cluster));
        cluster.alpha     = 7;
        cluster.centre[0] = c.distance * 0.6f;
        cluster.centre[1] = c.distance * 0.8f;
        ZnClusterUpdateFade(&map, &cluster);
        EXPECT_EQ(cluster.alpha, c.alpha) << c.distance;
    }
}

TEST(ZnClusterFade, AClusterPastTheRadiusIsNotDrawn) {
    CZoneMap map;
    map.density = 1;
    map.eye     = Vec3{ 0, 0, 0 };
    ZoneCluster cluster;
    memset(&cluster, 0, sizeof(cluster));
    cluster.centre[0] = 2300;
    cluster.alpha     = 255;
    ZnClusterUpdateFade(&map, &cluster);
    EXPECT_EQ(cluster.alpha, 0);
}

class ZnClusters : public ZonesFixture {};

TEST_F(ZnClusters, OneModelPerBlockOfLevelZeroCells) {
    // Blocks of 4 x 4 cells: the zone covers the block at (0, 0) and part of
    // the one at (4, 0).
    const ZnWChunk chunk = GrassChunk({ u"grass.mdl", u"clover.mdl" }, { { 0, 3 }, { 1, 5 } }, -50, -50, 500, 383);
    CZones *       zones = BloatAndImport(chunk);
    ASSERT_TRUE(zones);
    // The table: entry 0 empty, one entry per model of the list, each a
    // rectangle of the atlas (the models' files are absent: white quads of
    // their listed sizes).
    CZoneMap & map = zones->map;
    ASSERT_EQ(map.clusterModels.Count(), 3u);
    EXPECT_FALSE(map.clusterModels[0].geoset);
    EXPECT_TRUE(map.clusterModels[1].geoset);
    EXPECT_TRUE(map.atlas);
    std::set<std::pair<float, float>> corners;
    for (u32 i = 1; i < 3; ++i) {
        const ZoneClusterModel & e = map.clusterModels[i];
        EXPECT_GT(e.texRow0[0], 0.0f);
        EXPECT_LE(e.texRow0[0] + e.texRow0[2], 1.0f);
        EXPECT_LE(e.texRow1[1] + e.texRow1[2], 1.0f);
        corners.insert({ e.texRow0[2], e.texRow1[2] });
    }
    EXPECT_EQ(corners.size(), 2u) << "each model its own rectangle";

    ZnUpdate(zones, Vec3{ 100, 100, 0 }, Vec3{ 200, 100, 0 });
    // Every block of the window with props has one model, the others none.
    const ZoneLevel & level = map.levels[0];
    const i32 *       a     = level.active;
    u32               built = 0;
    const ZoneCluster * first = nullptr;
    for (i32 by = a[1]; by < a[3]; by += 4)
        for (i32 bx = a[0]; bx < a[2]; bx += 4) {
            u32 props = 0;
            for (i32 y = by; y < by + 4; ++y)
                for (i32 x = bx; x < bx + 4; ++x)
                    props += ZnMapGetCell(&map, 0, x, y, nullptr, nullptr);
            const u32 c = (level.offset[0] + (u32)(bx - level.origin[0])) % level.width;
            const u32 r = (level.offset[1] + (u32)(by - level.origin[1])) % level.height;
            const ZoneCluster & cluster = map.clusters[c / 4 + (level.width / 4) * (r / 4)];
            EXPECT_EQ(cluster.model != nullptr, props > 0) << bx << ", " << by;
            if (cluster.model) {
                ++built;
                EXPECT_EQ(cluster.alpha, 255);
                EXPECT_EQ(cluster.centre[0], 96.0f * bx + 192);
                EXPECT_EQ(cluster.centre[1], 96.0f * by + 192);
            }
            if (bx == 0 && by == 0)
                first = &cluster;
        }
    EXPECT_GE(built, 2u);
    ASSERT_TRUE(first && first->model);
    EXPECT_EQ(first->altitude, 0.0f);   // the mean z of its props, on no terrain the zone's altitude
    // Its light tile is the terrain's 32 x 32 cells holding cell (0, 0): the
    // tile's lower left corner is the world's origin.
    EXPECT_EQ(first->lightOrigin[0], 0.0f);
    EXPECT_EQ(first->lightOrigin[1], 0.0f);

    // Visible clusters are handed over while they are within reach.
    MapVisMarkAllVisible();
    ZnUpdate(zones, Vec3{ 150, 100, 0 }, Vec3{ 200, 100, 0 });
    TArray<HGrModel> models;
    ZnQueryModels(zones, 0, 0.1f, 1, 1, &models);
    EXPECT_EQ(models.Count(), built);
}

namespace {

// The block holding level-0 cell (0, 0) of a map's window.
const ZoneCluster & ClusterAtOrigin (const CZoneMap & map) {
    const ZoneLevel & level = map.levels[0];
    const u32         c     = (level.offset[0] + (u32)(0 - level.origin[0])) % level.width;
    const u32         r     = (level.offset[1] + (u32)(0 - level.origin[1])) % level.height;
    return map.clusters[c / 4 + (level.width / 4) * (r / 4)];
}

} // namespace

// A swaying model in the table makes its clusters bake two more coordinate
// sets: set 1 from the geometry (zero for the white quads, which bring
// none) and set 2 the instance's position; a still one bakes set 0 alone.
// Without a light texture either takes the plain material, without the
// material's flags.
TEST_F(ZnClusters, ASwayingClusterBakesItsInstancesPositions) {
    for (u32 animated : { 0u, 1u }) {
        const ZnWChunk chunk = GrassChunk({ u"grass.mdl" }, { { 0, 3 } }, -50, -50, 330, 330);
        CZones *       zones = BloatAndImport(chunk);
        ASSERT_TRUE(zones);
        m_gr.Metric(GR_METRIC_CAPS, 0x2008000);
        CZoneMap & map = zones->map;
        ASSERT_EQ(map.clusterModels.Count(), 2u);
        map.clusterModels[1].animated = animated;
        ZnUpdate(zones, Vec3{ 100, 100, 0 }, Vec3{ 200, 100, 0 });
        const ZoneCluster & cluster = ClusterAtOrigin(map);
        ASSERT_TRUE(cluster.model) << animated;
        EXPECT_EQ(0, cluster.flags) << animated;

        u32          count = 0, fvf = 0;
        const void * vertices = nullptr;
        GrDdiGetGeosetData(IGrModelFromHandle(cluster.model)->m_submodel[0].geosetId, &count, &vertices, &fvf);
        ASSERT_EQ(animated ? 3u : 1u, GR_FVF_TEXCOORD_COUNT(fvf)) << animated;
        if (!animated)
            continue;
        // Each instance's four quad vertices carry its position in set 2.
        std::set<std::pair<float, float>> props;
        for (i32 y = 0; y < 4; ++y)
            for (i32 x = 0; x < 4; ++x) {
                ZoneProp * p;
                const u32  n = ZnMapGetCell(&map, 0, x, y, &p, nullptr);
                for (u32 i = 0; i < n; ++i)
                    props.insert({ p[i].position.x, p[i].position.y });
            }
        ASSERT_EQ(4 * props.size(), (size_t)count);
        const u32 stride = GrFvfGetVertexSize(fvf);
        for (u32 v = 0; v < count; ++v) {
            float sets[3][2];
            memcpy(sets, (const u8 *)vertices + v * stride + stride - sizeof(sets), sizeof(sets));
            EXPECT_EQ(0.0f, sets[1][0]) << v;
            EXPECT_EQ(1u, props.count({ sets[2][0], sets[2][1] })) << v << ": " << sets[2][0] << ", " << sets[2][1];
        }
    }
}
