// PrQueryTest: picking and intersecting rays against props, prop altitudes, models and names, and the build data the path and sight builds read.
#include "PrLayerFixture.h"
#include "PropsChunkWriter.h"

#include "Engine/Model/ModelInt.h"

#include <math.h>

namespace PrQueryTest {

using namespace PrLayerFixture;

class PrQueryTest : public Fixture {
protected:
    // The map's pick: the last prop whose bounds and drawn models both meet the ray.
    int Pick (const Vec3 & origin, const Vec3 & direction, float dist) {
        int pick = -1;
        for (u32 i = 0; i < PrGetCount(m_props); ++i) {
            float bounds = dist;
            if (PrIntersectBounds(m_props, i, origin, direction, &bounds) &&
                PrIntersectModels(m_props, i, origin, direction, &dist))
                pick = (int)i;
        }
        return pick;
    }
    static Vec3 Unit (float x, float y, float z) {
        const float l = sqrtf(x * x + y * y + z * z);
        return Vec3 { x / l, y / l, z / l };
    }
};

TEST_F(PrQueryTest, OnlyAPropDrawnInTheLatestPassCanBePicked) {
    Layer();
    const std::wstring m     = Model(0x101);
    IProps::Prop *     drawn = Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     never = Add(m, Record(CellMiddle(2, 4).x, CellMiddle(2, 4).y));
    SeeCells(0, { { 2, 2 } });
    const Vec3 east = { 1, 0, 0 };
    EXPECT_EQ(Pick(Vec3 { drawn->position.x - 1000, drawn->position.y, -50 }, east, 5000), -1) << "before any draw";
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    EXPECT_EQ(Pick(Vec3 { drawn->position.x - 1000, drawn->position.y, -50 }, east, 5000), 0);
    EXPECT_EQ(Pick(Vec3 { never->position.x - 1000, never->position.y, -50 }, east, 5000), -1);
    // A later pass without it: its models are stale.
    SeeNothing();
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 2);
    EXPECT_EQ(Pick(Vec3 { drawn->position.x - 1000, drawn->position.y, -50 }, east, 5000), -1);
}

TEST_F(PrQueryTest, TheBoundingCylinderAnswersWithTheHorizontalDistanceToItsEntry) {
    Layer();
    const std::wstring m      = Model(0x101);   // radius 36, top 72, bottom 0
    IProps::Prop *     single = Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     twice  = Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y + 500, 0, 0, 2));
    SeeAll(0);
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    const struct {
        const char * what;
        u32          index;
        Vec3         from;       // relative to the prop
        Vec3         direction;
        float        dist;
        bool         hit;
        float        entry;
    } cases[] = {
        { "level through the middle", 0, { -1000, 0, -50 }, { 1, 0, 0 }, 5000, true, 964 },
        { "above the top", 0, { -1000, 0, -100 }, { 1, 0, 0 }, 5000, false, 0 },
        { "below the bottom", 0, { -1000, 0, 10 }, { 1, 0, 0 }, 5000, false, 0 },
        { "falling through", 0, { -1000, 0, -200 }, Unit(2000, 0, 400), 3000, true, 964 },
        { "stopping short", 0, { -1000, 0, -50 }, { 1, 0, 0 }, 900, false, 0 },
        { "passing beside", 0, { -1000, 40, -50 }, { 1, 0, 0 }, 5000, false, 0 },
        { "scaled up", 1, { -1000, 0, -100 }, { 1, 0, 0 }, 5000, true, 928 },
        { "from inside", 0, { 0, 0, -50 }, { 1, 0, 0 }, 0.1f, true, 0 },
        { "shorter than a tenth", 0, { 0, 0, -50 }, { 1, 0, 0 }, 0.09f, false, 0 },
    };
    for (const auto & c : cases) {
        const IProps::Prop * p    = c.index ? twice : single;
        const Vec3           from = { p->position.x + c.from.x, p->position.y + c.from.y, p->position.z + c.from.z };
        float                dist = c.dist;
        EXPECT_EQ(PrIntersectBounds(m_props, c.index, from, c.direction, &dist), c.hit) << c.what;
        if (c.hit)
            EXPECT_NEAR(dist, c.entry, 0.01f) << c.what;
        else
            EXPECT_EQ(dist, c.dist) << c.what;
    }
    // A ray shorter than a tenth picks nothing, even from inside.
    EXPECT_EQ(Pick(single->position, Vec3 { 1, 0, 0 }, 0.09f), -1);
}

TEST_F(PrQueryTest, NamesAndModelsWaitForTheFirstDraw) {
    Layer();
    const std::wstring m = Model(0x101);
    Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    EXPECT_EQ(PrGetCount(m_props), 1u);
    EXPECT_EQ(PrGetModelName(m_props, 0), nullptr);
    EXPECT_EQ(PrGetModel(m_props, 0), nullptr);
    SeeAll(0);
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    ASSERT_NE(PrGetModelName(m_props, 0), nullptr);
    EXPECT_EQ(std::wstring(PrGetModelName(m_props, 0)), m);
    HModel model = PrGetModel(m_props, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(ModelFromHandle(model), ModelFromHandle(m_props->propArray[0]->model));
    HandleClose(model);
    EXPECT_ASSERTION(PrGetModelName(m_props, 1), "propIndex < props->propArray.Count()");
}

TEST_F(PrQueryTest, AltitudeReadsTheModelLayerBelowTheNextNumber) {
    Layer();
    ModelDesc desc;
    desc.layerZ           = -50;
    const std::wstring m  = Model(0x101, desc);
    IProps::Prop *     p  = Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    float              h  = 123;
    EXPECT_FALSE(PrQueryAltitude(m_props, 0, 0, p->position, 1000, &h)) << "no model yet";
    EXPECT_EQ(h, 0.0f);
    SeeAll(0);
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    h = 123;
    EXPECT_TRUE(PrQueryAltitude(m_props, 0, 0, Vec3 { p->position.x + 10, p->position.y, -1000 }, 0, &h));
    EXPECT_NEAR(fabsf(h), 50, 0.01f);
    h = 123;
    EXPECT_FALSE(PrQueryAltitude(m_props, 0, 1, p->position, 0, &h)) << "the model has one layer";
    EXPECT_EQ(h, 0.0f);
}

TEST_F(PrQueryTest, VisibleIntersectionNamesTheNearestListedProp) {
    Layer();
    ModelDesc desc;
    desc.layerZ          = -50;
    const std::wstring m = Model(0x101, desc);
    IProps::Prop *     a = Add(m, Record(CellMiddle(2, 2).x, CellMiddle(2, 2).y));
    IProps::Prop *     b = Add(m, Record(CellMiddle(2, 2).x + 500, CellMiddle(2, 2).y));
    SeeAll(0);
    Frame(CellMiddle(2, 2, -500), CellMiddle(3, 3), 0.1f, 1);
    const Vec3 down = { 0, 0, 1 };
    u32        index = 99;
    PrProps *  layer = nullptr;
    float      dist  = 25000;
    EXPECT_TRUE(PrIntersectVisible(m_props, Vec3 { b->position.x, b->position.y, -2000 }, down, &dist, &index, &layer));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(layer, m_props);
    EXPECT_LT(dist, 25000.0f);
    dist = 25000;
    EXPECT_TRUE(PrIntersectVisible(m_props, Vec3 { a->position.x, a->position.y, -2000 }, down, &dist, &index, &layer));
    EXPECT_EQ(index, 0u);
    dist = 25000;
    EXPECT_FALSE(PrIntersectVisible(m_props, Vec3 { a->position.x + 250, a->position.y, -2000 }, down, &dist, &index,
                                    &layer));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(layer, nullptr);
    EXPECT_EQ(dist, 25000.0f);
    // A prop listed by an update but not drawn yet is passed over.
    Add(m, Record(CellMiddle(2, 2).x - 500, CellMiddle(2, 2).y));
    PrUpdate(m_props, CellMiddle(2, 2, -500), CellMiddle(3, 3), 100000);
    dist = 25000;
    EXPECT_FALSE(PrIntersectVisible(m_props, Vec3 { a->position.x - 500, a->position.y, -2000 }, down, &dist, &index,
                                    &layer));
}

TEST_F(PrQueryTest, BuildDataIsHandedOutOnlyWhenKept) {
    Layer();
    u32 count = 7;
    EXPECT_EQ(PrGetPathableProps(m_props, &count), nullptr);
    EXPECT_EQ(count, 0u);
    TArray<PrCollisionPoint> points;
    TArray<PrPortalPoint>    portals;
    points.Add(PrCollisionPoint { 1, 2, 3, 4, 5, 6, 7 });
    PrGetPathPoints(m_props, &points, &portals);
    EXPECT_EQ(points.Count(), 1u);
    EXPECT_EQ(portals.Count(), 0u);

    m_props->collisionOwners.Add(0);
    m_props->collisionOwners.Add(3);
    m_props->collisionPoints.Add(PrCollisionPoint { 10, 20, 0, 1, 2, 0, 0 });
    m_props->portalPoints.Add(PrPortalPoint { 5, 6 });
    m_props->portalPoints.Add(PrPortalPoint { 7, 8 });
    const u16 * owners = PrGetPathableProps(m_props, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(owners[0], 0u);
    EXPECT_EQ(owners[1], 3u);
    PrGetPathPoints(m_props, &points, &portals);
    ASSERT_EQ(points.Count(), 2u);
    EXPECT_EQ(points[1].x, 10.0f);
    EXPECT_EQ(points[1].id, 1u);
    ASSERT_EQ(portals.Count(), 2u);
    EXPECT_EQ(portals[1].y, 8.0f);
    EXPECT_ASSERTION(PrGetPathPoints(m_props, nullptr, &portals), "collisionPoints");
}

TEST_F(PrQueryTest, AnImportKeepsItsBuildDataOnlyWhenAsked) {
    PropWChunk chunk;
    chunk.stage = 2;
    chunk.bloat.resize(2);
    chunk.bloat[1].position[0] = 500;
    chunk.points  = { PropWPoint { 10, 20, 0, 1, 2, 0, 0 }, PropWPoint { 30, 20, 0, 1, 4, 1, 0 } };
    chunk.owners  = { 0, 1 };
    chunk.portals = { { 30, 20 }, { 10, 20 } };
    chunk.ids     = { { 42, 1 } };
    const std::string    bytes = chunk.Build();
    const std::u16string list  = PropWNames({ u"Rock.mdl" });
    const std::wstring   names(list.begin(), list.end());
    const MapParams      params = { 0, 0, kMapSize, kMapSize, 0, {} };
    for (unsigned keep = 0; keep < 2; ++keep) {
        PrProps * props = PrDataImport(params, (unsigned)bytes.size(), bytes.data(), names.c_str(), keep);
        ASSERT_NE(props, nullptr);
        u32         count  = 9;
        const u16 * owners = PrGetPathableProps(props, &count);
        TArray<PrCollisionPoint> points;
        TArray<PrPortalPoint>    portals;
        PrGetPathPoints(props, &points, &portals);
        if (keep) {
            ASSERT_EQ(count, 2u);
            EXPECT_EQ(owners[1], 1u);
            ASSERT_EQ(points.Count(), 2u);
            EXPECT_EQ(points[1].flags, 4u);
            EXPECT_EQ(portals.Count(), 2u);
        }
        else {
            EXPECT_EQ(count, 0u) << "no build data, no owners";
            EXPECT_EQ(points.Count(), 0u);
            EXPECT_EQ(portals.Count(), 0u);
        }
        TArray<PrSightProp> sight;
        PrGetSightProps(props, &sight);
        ASSERT_EQ(sight.Count(), 2u);
        EXPECT_EQ(sight[0].id, 0xFFFFFFFFu);
        EXPECT_EQ(sight[1].id, 42u);
        EXPECT_EQ(sight[1].position.x, 500.0f);
        EXPECT_EQ(PrFindById(props, 42), 1);
        EXPECT_EQ(PrFindById(props, 43), -1);
        PrDestroy(props);
    }
}

TEST_F(PrQueryTest, SightRecordsFollowPropOrderWithTheirIds) {
    Layer();
    const std::wstring m = Model(0x101);
    Add(m, Record(100, 200, 5, PROP_FLAG_NO_OUTLINE, 2));
    IProps::Prop * b = Add(m, Record(300, 400));
    PrIdRecord id;
    id.key       = 42;
    id.propIndex = 1;
    b->id        = &id;
    TArray<PrSightProp> sight;
    PrGetSightProps(m_props, &sight);
    ASSERT_EQ(sight.Count(), 2u);
    EXPECT_EQ(std::wstring(sight[0].modelName), m);
    EXPECT_EQ(sight[0].position.z, 5.0f);
    EXPECT_EQ(sight[0].vecA.z, -1.0f);
    EXPECT_EQ(sight[0].vecB.y, 1.0f);
    EXPECT_EQ(sight[0].scale, 2.0f);
    EXPECT_EQ(sight[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(sight[0].flags, (u32)PROP_FLAG_NO_OUTLINE);
    EXPECT_EQ(sight[1].id, 42u);
    EXPECT_EQ(sight[1].index, 1u);
}

} // namespace PrQueryTest
