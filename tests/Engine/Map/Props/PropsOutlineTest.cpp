// PropsOutlineTest: the collision outlines, owners and portal edges built from prop model files during the bloat.
#include "PropsTestFixture.h"

#include <math.h>

namespace PropsOutlineTestNs {

using namespace PropsTest;

struct Built {
    bool                          ok = false;
    std::vector<PrCollisionPoint> points;
    std::vector<u16>              owners;
    std::vector<PrPortalPoint>    portals;
    std::string                   records;     // with the radii filled in
};

PropWBloat At (float x, float y, u8 flags = 0, u32 name = 0) {
    PropWBloat r;
    r.name        = name;
    r.position[0] = x;
    r.position[1] = y;
    r.flags       = flags;
    return r;
}

class PropsOutline : public PropsFixture {
protected:
    Built Build (const std::vector<PropWBloat> & records, const std::wstring & names) {
        PropWChunk chunk;
        chunk.stage = 2;
        chunk.bloat = records;
        const std::string bytes = chunk.Build();
        u32 length;
        memcpy(&length, bytes.data() + 6, 4);
        Built built;
        built.records = bytes.substr(12, length - 2);
        TArray<PrCollisionPoint> points;
        TArray<u16>              owners;
        TArray<PrPortalPoint>    portals;
        built.ok = PrCollisionBuild((u32)records.size(), (u8 *)built.records.data(), (unsigned)built.records.size(),
                                    names.empty() ? nullptr : names.c_str(), nullptr, &points, &owners, &portals);
        built.points.assign(points.begin(), points.end());
        built.owners.assign(owners.begin(), owners.end());
        built.portals.assign(portals.begin(), portals.end());
        return built;
    }
    Built Build (const std::vector<PropWBloat> & records, const std::vector<Outline> & outline) {
        const std::vector<std::pair<u32, float>> list = { { 0, 10 } };
        return Build(records, Names({ Model("m.mdl", outline, &list) }));
    }
    static float Radius (const Built & built, unsigned record) {
        float radius;
        memcpy(&radius, built.records.data() + record * 48 + 42, 4);
        return radius;
    }
};

TEST_F(PropsOutline, NoOutlineFlagGivesOnlyTheFootprint) {
    const std::vector<Outline> outline = { { 1, 0, 0, 0, 0, 0, 0 }, { 1, 2, 0, 0, 30, 0, 0 } };
    PropWBloat r = At(0, 0, PROP_FLAG_NO_OUTLINE);
    r.points     = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    Built built  = Build({ r }, outline);
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.points.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(built.points[i].x, 1.0f + 2 * i);
        EXPECT_EQ(built.points[i].z, 0.0f);
        EXPECT_EQ(built.points[i].id, 0u);
        EXPECT_EQ(built.points[i].flags, i == 2 ? 2u : 0u);
    }
    EXPECT_TRUE(built.owners.empty());
    // Without the flag the outline follows in its own list.
    r.flags = 0;
    built   = Build({ r }, outline);
    ASSERT_EQ(built.points.size(), 5u);
    EXPECT_EQ(built.points[3].id, 1u);
    EXPECT_EQ(built.points[4].x, 30.0f);
    EXPECT_EQ(built.owners, (std::vector<u16> { 0, 0 }));
}

TEST_F(PropsOutline, StraightRunsAreSimplified) {
    const struct {
        const char *         what;
        std::vector<Outline> outline;
        std::vector<float>   xs;      // the x of every point kept
    } cases[] = {
        { "three collinear", { { 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 5, 0.5f, 0 }, { 0, 0, 0, 0, 10, 0, 0 } }, { 0, 10 } },
        { "four collinear", { { 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 3, 0, 0 }, { 0, 0, 0, 0, 6, 0, 0 },
                              { 0, 0, 0, 0, 9, 0, 0 } }, { 0, 9 } },
        { "off the line", { { 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 5, 3, 0 }, { 0, 0, 0, 0, 10, 0, 0 } }, { 0, 5, 10 } },
        { "another id", { { 0, 0, 0, 0, 0, 0, 0 }, { 2, 0, 0, 0, 5, 0, 0 }, { 0, 0, 0, 0, 10, 0, 0 } }, { 0, 10, 5 } },
        { "another portal", { { 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 1, 0, 5, 0, 0 }, { 0, 0, 0, 0, 10, 0, 0 } },
          { 0, 5, 10 } },
        { "an outline's end", { { 0, 0, 0, 0, 0, 0, 0 }, { 0, 2, 0, 0, 5, 0, 0 }, { 0, 0, 0, 0, 10, 0, 0 } },
          { 0, 5, 10 } },
        { "a single point first", { { 0, 1, 0, 0, 0, 0, 0 }, { 0, 1, 0, 0, 5, 0, 0 }, { 0, 1, 0, 0, 10, 0, 0 } },
          { 0, 5, 10 } },
        { "nothing after", { { 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 5, 0, 0 } }, { 0, 5 } },
    };
    for (const auto & c : cases) {
        Built built = Build({ At(0, 0) }, c.outline);
        ASSERT_TRUE(built.ok) << c.what;
        std::vector<float> xs;
        for (const PrCollisionPoint & p : built.points)
            xs.push_back(p.x);
        EXPECT_EQ(xs, c.xs) << c.what;
    }
}

TEST_F(PropsOutline, PointsAreTurnedScaledMovedAndRounded) {
    PropWBloat r  = At(100, 200);
    r.position[2] = 10;
    r.scale       = 2;
    r.vecB[0]     = 0.6f;
    r.vecB[1]     = 0.8f;
    Built built   = Build({ r }, { { 0, 1, 0, 0, 10.3f, 5, 3 }, { 0, 1, 0, 0, -0.25f, 0, 0.5f } });
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.points.size(), 2u);
    // 2 (10.3 x 0.8 + 5 x 0.6) + 100 = 122.48; 2 (5 x 0.8 - 10.3 x 0.6) + 200 = 195.64.
    EXPECT_EQ(built.points[0].x, 122.0f);
    EXPECT_EQ(built.points[0].y, 196.0f);
    EXPECT_EQ(built.points[0].z, 16.0f);
    // 100 - 0.4 and 200 + 0.3 to the nearest whole numbers.
    EXPECT_EQ(built.points[1].x, 100.0f);
    EXPECT_EQ(built.points[1].y, 200.0f);
    EXPECT_EQ(built.points[1].z, 11.0f);
}

TEST_F(PropsOutline, RepeatedPointsAreEmittedOnceUnlessAnOutlineEnded) {
    const std::vector<Outline> outline = {
        { 0, 2, 0, 0, 0, 0, 0 },      // ends an outline
        { 0, 1, 0, 0, 0.3f, 0, 0 },   // the same rounded point: emitted after an end
        { 0, 1, 0, 0, 0.1f, 0, 0 },   // the same again: dropped
        { 0, 1, 0, 0, 0, 0, 1 },      // another height
        { 3, 1, 0, 0, 0, 0, 1 },      // another id
    };
    Built built = Build({ At(0, 0) }, outline);
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.points.size(), 4u);
    EXPECT_EQ(built.points[1].flags, 1u);
    EXPECT_EQ(built.points[2].z, 1.0f);
    EXPECT_EQ(built.points[3].id, 3u);
}

TEST_F(PropsOutline, EachPropGetsItsOwnGlobalIds) {
    const std::vector<Outline> outline = { { 1, 0, 0, 0, 0, 0, 0 }, { 2, 0, 0, 0, 10, 0, 0 }, { 3, 2, 0, 0, 10, 10, 0 } };
    Built built = Build({ At(0, 0), At(500, 0) }, outline);
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.points.size(), 6u);
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(built.points[i].id, i + 1);
        EXPECT_EQ(built.points[i].x, (i < 3 ? 0.0f : 500.0f) + (i % 3 ? 10.0f : 0.0f));
    }
    EXPECT_EQ(built.owners, (std::vector<u16> { 0, 0, 0, 0, 1, 1, 1 }));
}

TEST_F(PropsOutline, CollisionRadiusComesFromTheList) {
    const std::vector<std::pair<u32, float>> keyed = { { 3, 9 }, { 0, 4 }, { 0, 7 } };
    const std::vector<std::pair<u32, float>> unkeyed = { { 3, 9 }, { 5, 6 } };
    const std::vector<std::pair<u32, float>> empty;
    const struct {
        const char *                              what;
        const std::vector<std::pair<u32, float>> * list;
        float                                      radius;
    } cases[] = {
        { "no list", nullptr, 0 }, { "empty list", &empty, 0 }, { "first key 0", &keyed, 8 }, { "last entry", &unkeyed, 12 },
    };
    int file = 0;
    for (const auto & c : cases) {
        const std::string name = "r" + std::to_string(file++) + ".mdl";
        PropWBloat        r    = At(0, 0);
        r.scale                = 2;
        r.radius               = 99;
        Built built            = Build({ r, r }, Names({ Model(name.c_str(), {}, c.list) }));
        ASSERT_TRUE(built.ok) << c.what;
        EXPECT_EQ(Radius(built, 0), c.radius) << c.what;
        EXPECT_EQ(Radius(built, 1), c.radius) << c.what;
    }
}

TEST_F(PropsOutline, PortalsGetGlobalNumbersAndTheirEdges) {
    const std::vector<Outline> outline = {
        { 0, 0, 1, 2, 0, 0, 0 },     // portal 1 to id 2
        { 0, 0, 0, 0, 10, 0, 0 },
        { 2, 2, 3, 0, 20, 0, 0 },    // portal 3 on an id point
    };
    Built built = Build({ At(0, 0), At(100, 0) }, outline);
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.points.size(), 6u);
    const PrCollisionPoint & a0 = built.points[0];
    const PrCollisionPoint & a1 = built.points[2];
    EXPECT_EQ(a0.flags, 4u);
    EXPECT_EQ(a0.portal, 1u);
    EXPECT_EQ(a0.secondId, 2u);
    EXPECT_EQ(built.points[1].portal, 0u);
    // The second prop's numbers start after the first's largest.
    EXPECT_EQ(a1.x, 100.0f);
    EXPECT_EQ(a1.portal, 4u);
    EXPECT_EQ(a1.secondId, 4u);
    EXPECT_EQ(built.points[4].id, 2u);
    EXPECT_EQ(built.points[4].portal, 3u);
    EXPECT_EQ(built.points[4].flags, 6u);
    EXPECT_EQ(built.points[5].id, 4u);
    EXPECT_EQ(built.points[5].portal, 6u);
    // Edges from the id-less points only: each flagged point and the next.
    ASSERT_EQ(built.portals.size(), 4u);
    const float xs[4] = { 0, 10, 100, 110 };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(built.portals[i].x, xs[i]) << i;
}

TEST_F(PropsOutline, PortalOnTheLastPointHasNoEdge) {
    CTestLogCapture log;
    Built built = Build({ At(0, 0) }, { { 0, 0, 0, 0, 5, 5, 0 }, { 0, 2, 1, 0, 0, 0, 0 } });
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.points.size(), 2u);
    EXPECT_TRUE(built.portals.empty());
    EXPECT_EQ(log.Count(L"portal edge without an end point"), 1);
}

TEST_F(PropsOutline, PortalNumbersPast16BitsFail) {
    // Each prop takes 255 portal numbers: the 258th would pass 65535.
    std::vector<PropWBloat> records(258, At(0, 0));
    CTestLogCapture log;
    EXPECT_FALSE(Build(records, std::vector<Outline> { { 0, 2, 255, 0, 0, 0, 0 } }).ok);
    records.pop_back();
    EXPECT_TRUE(Build(records, std::vector<Outline> { { 0, 2, 255, 0, 0, 0, 0 } }).ok);
}

TEST_F(PropsOutline, NonFiniteModelPointsAreSkipped) {
    CTestLogCapture log;
    Built built = Build({ At(0, 0) }, { { 0, 1, 0, 0, NAN, 0, 0 }, { 0, 2, 0, 0, 1, 1, 0 } });
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.points.size(), 1u);
    EXPECT_EQ(built.points[0].x, 1.0f);
    EXPECT_EQ(log.Count(L"outline point"), 1);
}

TEST_F(PropsOutline, BadRecordsFailTheBuild) {
    const std::wstring names = Names({ Model("m.mdl", {}, nullptr) });
    EXPECT_FALSE(Build({ At(0, 0, 0, 1) }, names).ok);
    EXPECT_FALSE(Build({ At(0, 0) }, std::wstring()).ok);
    EXPECT_TRUE(Build({}, std::wstring()).ok);
    // A record cut short.
    PropWChunk chunk;
    chunk.stage = 2;
    chunk.bloat = { At(0, 0) };
    std::string bytes = chunk.Build().substr(12, 40);
    TArray<PrCollisionPoint> points;
    TArray<u16>              owners;
    TArray<PrPortalPoint>    portals;
    EXPECT_FALSE(PrCollisionBuild(1, (u8 *)bytes.data(), (unsigned)bytes.size(), names.c_str(), nullptr, &points,
                                  &owners, &portals));
}

} // namespace PropsOutlineTestNs
