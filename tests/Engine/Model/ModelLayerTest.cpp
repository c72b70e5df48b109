// Model layer tests: heights, ray hits and world-space geosets on collision layers.
#include "ModelTestFile.h"

#include <memory>

namespace {

using ModelTestFile::File;

// A flat square layer at depth z (the world's down axis is +z) covering
// x, y in [-half, half], each triangle in both windings so that casts from
// either side meet it.
struct LayerSquare {
    std::vector<Vec3> vertices;
    std::vector<u16>  indices;
    LayerSquare (float z, float half, u32 repeats = 1) {
        vertices = { { -half, -half, z }, { half, -half, z }, { half, half, z }, { -half, half, z } };
        const u16 quad[12] = { 0, 1, 2, 0, 2, 3, 2, 1, 0, 3, 2, 0 };
        for (u32 r = 0; r < repeats; ++r)
            indices.insert(indices.end(), quad, quad + 12);
    }
    ModelCollisionLayer Layer () const {
        return ModelCollisionLayer { (u32)vertices.size(), vertices.data(), (u32)indices.size(), indices.data() };
    }
};

class ModelLayer : public ModelTestFile::Fixture {
protected:
    void TearDown () override {
        for (HGrGeoset g : m_geosets)
            if (g)
                HandleClose(g);
        ModelTestFile::Fixture::TearDown();
    }
    // A file with these layers (the fixture keeps both until the models are gone), served.
    HModel Layered (const wchar_t * name, std::vector<LayerSquare> squares, const Vec3 & at = { 0, 0, 0 }) {
        m_squares = std::move(squares);
        for (const LayerSquare & s : m_squares)
            m_layers.push_back(s.Layer());
        m_file.reset(new File(name));
        m_file->geom.m_collisionCount  = (u32)m_layers.size();
        m_file->geom.m_collisionLayers = m_layers.data();
        Serve(*m_file);
        return Create(name, at);
    }
    HGrGeoset * NewGeosetSlot () {
        m_geosets.push_back(nullptr);
        return &m_geosets.back();
    }
    std::unique_ptr<File>            m_file;
    std::vector<LayerSquare>         m_squares;
    std::vector<ModelCollisionLayer> m_layers;
    std::vector<HGrGeoset>           m_geosets;
};

TEST_F(ModelLayer, GeosetIsRebuiltOnlyWhenTheTrianglesChange) {
    LayerSquare square(100, 50);
    HModel      model = Layered(L"LayerTwice.mdl", { square });
    m_geosets.reserve(1);
    HGrGeoset * geoset   = NewGeosetSlot();
    u32         checksum = 0;
    bool        changed  = false;
    EXPECT_TRUE(ModelSetLayerGeoset(model, Vec3 { 0, 0, 0 }, 1, 5, geoset, &checksum, &changed));
    EXPECT_TRUE(changed);
    ASSERT_TRUE(*geoset);
    EXPECT_NE(checksum, 0u);
    const HGrGeoset first = *geoset;
    const u32       sum   = checksum;
    EXPECT_FALSE(ModelSetLayerGeoset(model, Vec3 { 0, 0, 0 }, 1, 5, geoset, &checksum, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(*geoset, first);
    EXPECT_EQ(checksum, sum);
}

TEST_F(ModelLayer, GeosetIsInWorldSpace) {
    LayerSquare square(100, 50);
    HModel      model = Layered(L"LayerWorld.mdl", { square }, Vec3 { 1000, 0, 20 });
    m_geosets.reserve(1);
    HGrGeoset * geoset   = NewGeosetSlot();
    u32         checksum = 0;
    bool        changed  = false;
    ASSERT_TRUE(ModelSetLayerGeoset(model, Vec3 { 1000, 0, 0 }, 1, 5, geoset, &checksum, &changed));
    ASSERT_TRUE(*geoset);
    const CGrGeosetData * data = IGrGeosetFromHandle(*geoset)->data;
    ASSERT_GT(data->vertexCount, 0u);
    const Vec3 * v = (const Vec3 *)data->vertices.Data();
    for (u32 i = 0; i < data->vertexCount; ++i) {
        EXPECT_FLOAT_EQ(v[i].z, 120.0f);
        EXPECT_NEAR(fabsf(v[i].x - 1000.0f), 50.0f, 1e-3f);
    }
}

TEST_F(ModelLayer, NothingNearGivesNoGeosetAndChecksumZero) {
    LayerSquare square(100, 50);
    HModel      model = Layered(L"LayerEmpty.mdl", { square });
    m_geosets.reserve(1);
    HGrGeoset * geoset   = NewGeosetSlot();
    u32         checksum = 0;
    bool        changed  = false;
    ASSERT_TRUE(ModelSetLayerGeoset(model, Vec3 { 0, 0, 0 }, 1, 5, geoset, &checksum, &changed));
    ASSERT_TRUE(*geoset);
    EXPECT_TRUE(ModelSetLayerGeoset(model, Vec3 { 5000, 5000, 0 }, 1, 5, geoset, &checksum, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(*geoset, nullptr);
    EXPECT_EQ(checksum, 0u);
}

// Layers count from 1: the last one is the count itself; one beyond is refused.
TEST_F(ModelLayer, LastLayerIsAcceptedAndBeyondIsFalse) {
    LayerSquare closer(100, 50), further(300, 50);
    HModel      model = Layered(L"LayerLast.mdl", { closer, further });
    m_geosets.reserve(2);
    HGrGeoset * geoset   = NewGeosetSlot();
    u32         checksum = 0;
    bool        changed  = false;
    EXPECT_TRUE(ModelSetLayerGeoset(model, Vec3 { 0, 0, 0 }, 2, 5, geoset, &checksum, &changed));
    EXPECT_TRUE(*geoset);
    HGrGeoset * other = NewGeosetSlot();
    u32         sum2  = 7;
    EXPECT_FALSE(ModelSetLayerGeoset(model, Vec3 { 0, 0, 0 }, 3, 5, other, &sum2, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(*other, nullptr);
    EXPECT_EQ(sum2, 7u);
    float height = -1;
    EXPECT_TRUE(ModelGetLayerHeight(model, Vec3 { 0, 0, 0 }, 2, 0, &height));
    EXPECT_FLOAT_EQ(height, 300.0f);
    EXPECT_FALSE(ModelGetLayerHeight(model, Vec3 { 0, 0, 0 }, 3, 0, &height));
}

// More corners than 16-bit indices can name: whole triangles up to the limit.
TEST_F(ModelLayer, GeosetCornersAreCappedForSixteenBitIndices) {
    // Two of each repeat's four triangles face the cast and touch the point.
    LayerSquare square(100, 50, 11000);
    HModel      model = Layered(L"LayerMany.mdl", { square });
    m_geosets.reserve(1);
    HGrGeoset * geoset   = NewGeosetSlot();
    u32         checksum = 0;
    bool        changed  = false;
    ASSERT_TRUE(ModelSetLayerGeoset(model, Vec3 { 0, 0, 0 }, 1, 5, geoset, &checksum, &changed));
    ASSERT_TRUE(*geoset);
    const CGrGeosetData * data = IGrGeosetFromHandle(*geoset)->data;
    EXPECT_EQ(data->vertexCount, 65535u);
    EXPECT_EQ(data->indices.Count(), data->vertexCount);
    EXPECT_EQ(data->vertexCount % 3, 0u);
    for (u32 i = 0; i < data->indices.Count(); ++i)
        ASSERT_LT(data->indices[i], data->vertexCount);
}

TEST_F(ModelLayer, HeightFollowsThePlacement) {
    struct Case {
        Vec3  at;
        Vec3  point;
        bool  hit;
        float height;
    } cases[] = {
        { { 0, 0, 0 }, { 0, 0, 0 }, true, 100 },
        { { 0, 0, 50 }, { 10, 10, 0 }, true, 150 },
        { { 500, 0, 0 }, { 0, 0, 0 }, false, 0 },
        { { 500, 0, 0 }, { 520, 0, 0 }, true, 100 },
    };
    LayerSquare square(100, 50);
    HModel      model = Layered(L"LayerHeight.mdl", { square });
    for (const Case & c : cases) {
        ModelSetPositionOnly(model, c.at);
        float height = -1;
        EXPECT_EQ(ModelGetLayerHeight(model, c.point, 1, 0, &height), c.hit) << c.at.x << " " << c.point.x;
        if (c.hit) {
            EXPECT_FLOAT_EQ(height, c.height) << c.at.x << " " << c.point.x;
        }
    }
}

TEST_F(ModelLayer, RayTakesTheFirstLayerHitNotTheNearest) {
    LayerSquare further(300, 50), closer(100, 50);
    HModel      model = Layered(L"LayerRay.mdl", { further, closer });
    float       dist  = INFINITY;
    u32         layer = 9;
    EXPECT_TRUE(ModelIntersectRayLayer(model, Vec3 { 0, 0, -1000 }, Vec3 { 0, 0, 1 }, 0, &dist, &layer));
    EXPECT_EQ(layer, 1u);
    EXPECT_FLOAT_EQ(dist, 1300.0f);
    // Each layer starts from the caller's distance: too short for the first.
    dist = 1200;
    EXPECT_TRUE(ModelIntersectRayLayer(model, Vec3 { 0, 0, -1000 }, Vec3 { 0, 0, 1 }, 0, &dist, &layer));
    EXPECT_EQ(layer, 2u);
    EXPECT_FLOAT_EQ(dist, 1100.0f);
    dist = INFINITY;
    EXPECT_FALSE(ModelIntersectRayLayer(model, Vec3 { 5000, 0, -1000 }, Vec3 { 0, 0, 1 }, 0, &dist, &layer));
    EXPECT_EQ(layer, 0u);
    EXPECT_EQ(dist, INFINITY);
}

} // namespace
