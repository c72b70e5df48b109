// SightQueryTest: thin and thick lines against solids of written Sight chunks: contact fractions, states, classes and the walk down the tree.
#include "SightTestUtil.h"

namespace SightQueryTestNs {

using namespace SightTest;

// One model of the solids, one placement of it at (x, y, z) with the id,
// listed by the root alone.
static std::string OnePlacement (const std::vector<Sw::Solid> & solids, float x, float y, float z, i32 id = -1) {
    return Sw::Chunk(Sw::Tree({ Sw::Node { 0, 0, 500, { 0 } } }), Sw::Placements({ Sw::At(0, x, y, z, id) }),
                     Sw::Models({ solids }));
}

static float Query (StSight * sight, const Vec3 & a, const Vec3 & b, float radius = 0, u32 mask = 0,
                    bool * blocked = nullptr) {
    float      fraction = -5;
    const bool hit      = StQueryLine(sight, a, b, mask, &fraction, radius);
    EXPECT_EQ(hit, fraction < 1);
    if (blocked)
        *blocked = hit;
    return fraction;
}

TEST(SightQuery, ContactsOfABox) {
    // A box of half-size 1 at (10, 0, 0).
    StSight * sight = Import(OnePlacement({ Sw::Solid { 12, Sw::BoxPlanes(1) } }, 10, 0, 0));
    ASSERT_NE(sight, nullptr);
    const struct {
        const char * what;
        Vec3         a, b;
        float        radius;
        float        fraction;
    } cases[] = {
        { "through", { 0, 0, 0 }, { 20, 0, 0 }, 0, 0.45f },
        { "through backwards", { 20, 0, 0 }, { 0, 0, 0 }, 0, 0.45f },
        { "ends short", { 0, 0, 0 }, { 8, 0, 0 }, 0, 1 },
        { "ends inside", { 0, 0, 0 }, { 10, 0, 0 }, 0, 0.9f },
        { "beside: outside one plane the whole way", { 0, 1.5f, 0 }, { 20, 1.5f, 0 }, 0, 1 },
        { "over it", { 0, 0, -1.5f }, { 20, 0, -1.5f }, 0, 1 },
        { "past a corner: each end outside another plane", { 10, 2.5f, 0 }, { 12.5f, 0, 0 }, 0, 1 },
        { "from inside, thin", { 10, 0, 0 }, { 20, 0, 0 }, 0, 1 },
        { "from inside, thick", { 10, 0, 0 }, { 20, 0, 0 }, 0.5f, 0 },
        { "beside within the radius", { 0, 1.5f, 0 }, { 20, 1.5f, 0 }, 1, 0.4f },
        { "beside beyond the radius", { 0, 2.5f, 0 }, { 20, 2.5f, 0 }, 1, 1 },
        { "thick through", { 0, 0, 0 }, { 20, 0, 0 }, 0.5f, 0.425f },
        { "thick, inside the grown box only", { 10, 1.2f, 0 }, { 20, 1.2f, 0 }, 0.5f, 0 },
    };
    for (const auto & c : cases)
        EXPECT_NEAR(Query(sight, c.a, c.b, c.radius), c.fraction, 1e-6f) << c.what;
    StDestroy(sight);
}

TEST(SightQuery, LayerWithoutTreeWritesNoFraction) {
    StSight * sight    = StCreate(kGuid, Params(0, 0, 100, 100));
    float     fraction = 7;
    EXPECT_FALSE(StQueryLine(sight, Vec3 { 0, 0, 0 }, Vec3 { 50, 50, 0 }, 0, &fraction, 0));
    EXPECT_FALSE(StQueryLine(sight, Vec3 { 0, 0, 0 }, Vec3 { 50, 50, 0 }, 0, &fraction, 5));
    EXPECT_EQ(fraction, 7.0f);
    StDestroy(sight);
}

TEST(SightQuery, WithoutAFractionAnyContactAnswers) {
    StSight * sight = Import(OnePlacement({ Sw::Solid { 12, Sw::BoxPlanes(1) } }, 10, 0, 0));
    ASSERT_NE(sight, nullptr);
    EXPECT_TRUE(StQueryLine(sight, Vec3 { 0, 0, 0 }, Vec3 { 20, 0, 0 }, 0, nullptr, 0));
    EXPECT_FALSE(StQueryLine(sight, Vec3 { 0, 5, 0 }, Vec3 { 20, 5, 0 }, 0, nullptr, 0));
    StDestroy(sight);
}

// A solid of state 1 (half-size 1) and one of state 2 (half-size 3) under id 77.
TEST(SightQuery, StatesChooseTheSolids) {
    StSight * sight = Import(
        OnePlacement({ Sw::Solid { 1 | 12, Sw::BoxPlanes(1) }, Sw::Solid { 2 | 12, Sw::BoxPlanes(3) } }, 10, 0, 0, 77));
    ASSERT_NE(sight, nullptr);
    const Vec3 a = { 0, 0, 0 }, b = { 20, 0, 0 };
    EXPECT_EQ(Query(sight, a, b), 1.0f) << "state 0: neither counts";
    StSetState(sight, 77, 1);
    EXPECT_NEAR(Query(sight, a, b), 0.45f, 1e-6f);
    StSetState(sight, 78, 2);
    EXPECT_NEAR(Query(sight, a, b), 0.45f, 1e-6f) << "an unknown id changes nothing";
    StSetState(sight, (u32)-1, 2);
    EXPECT_NEAR(Query(sight, a, b), 0.45f, 1e-6f) << "placements without an id have none";
    StSetState(sight, 77, 2);
    EXPECT_NEAR(Query(sight, a, b), 0.35f, 1e-6f);
    StSetState(sight, 77, 3);
    EXPECT_EQ(Query(sight, a, b), 1.0f);
    StDestroy(sight);
}

TEST(SightQuery, ClassMasksChooseTheSolids) {
    StSight * sight =
        Import(OnePlacement({ Sw::Solid { 4, Sw::BoxPlanes(1) }, Sw::Solid { 8, Sw::BoxPlanes(3) } }, 10, 0, 0));
    ASSERT_NE(sight, nullptr);
    const Vec3 a = { 0, 0, 0 }, b = { 20, 0, 0 };
    const struct {
        u32   mask;
        float fraction;
    } cases[] = { { 4, 0.45f }, { 8, 0.35f }, { 0, 0.35f }, { 12, 0.35f }, { 1 | 2 | 16, 1 } };
    for (const auto & c : cases)
        EXPECT_NEAR(Query(sight, a, b, 0, c.mask), c.fraction, 1e-6f) << "mask " << c.mask;
    StDestroy(sight);
}

// Root splits x at 500; its children split y at 500. The placement at
// (500, 300) is listed by both children; the one at (100, 800) by the first
// child's second child.
static std::string SplitTree () {
    std::vector<u32>  models;
    const std::string modelBytes = Sw::Models({ { Sw::Solid { 12, Sw::BoxPlanes(10) } } }, &models);
    // Written by hand so the offsets are plain: root 0 (16 bytes), first
    // child 16 (20 bytes), second child 36 (20 bytes), the first child's
    // second child 56 (20 bytes).
    const std::string tree = Sw::Tree({ Sw::Node { 16, 36, 500, {} }, Sw::Node { 0, 56, 500, { 0 } },
                                        Sw::Node { 0, 0, 500, { 0 } }, Sw::Node { 0, 0, 100, { 1 } } });
    return Sw::Chunk(tree, Sw::Placements({ Sw::At(models[0], 500, 300, 0), Sw::At(models[0], 100, 800, 0) }),
                     modelBytes);
}

TEST(SightQuery, WalkTestsEachPlacementOncePerQuery) {
    StSight * sight = Import(SplitTree());
    ASSERT_NE(sight, nullptr);
    const struct {
        const char * what;
        Vec3         a, b;
        float        radius;
        float        fraction;
        u32          tests;
    } cases[] = {
        { "across the root split, the shared one once", { 400, 300, 0 }, { 600, 300, 0 }, 0, 0.45f, 1 },
        { "the other way", { 600, 300, 0 }, { 400, 300, 0 }, 0, 0.45f, 1 },
        { "second side only", { 600, 100, 0 }, { 700, 100, 0 }, 0, 1, 1 },
        { "into the deeper leaf", { 100, 700, 0 }, { 100, 900, 0 }, 0, 0.45f, 2 },
        { "on the split goes to the first child", { 500, 600, 0 }, { 500, 900, 0 }, 0, 1, 2 },
        { "thick along the split, both sides", { 500, 0, -50 }, { 500, 1000, -50 }, 1, 1, 2 },
        { "thick beside the split reaches the other side", { 505, 700, 0 }, { 505, 900, 0 }, 10, 1, 2 },
    };
    for (const auto & c : cases) {
        const u32 before = sight->placementTests;
        EXPECT_NEAR(Query(sight, c.a, c.b, c.radius), c.fraction, 1e-6f) << c.what;
        EXPECT_EQ(sight->placementTests - before, c.tests) << c.what;
    }
    StDestroy(sight);
}

// A stamp of 0 marks a placement never tested: when the counter comes
// round to 0 the stamps start afresh instead of skipping every such one.
TEST(SightQuery, CounterComingRoundStillTestsEveryPlacement) {
    StSight * sight = Import(OnePlacement({ Sw::Solid { 12, Sw::BoxPlanes(1) } }, 10, 0, 0));
    ASSERT_NE(sight, nullptr);
    sight->counter = 0xFFFFFFFFu;
    EXPECT_NEAR(Query(sight, Vec3 { 0, 0, 0 }, Vec3 { 20, 0, 0 }), 0.45f, 1e-6f);
    EXPECT_NEAR(Query(sight, Vec3 { 0, 0, 0 }, Vec3 { 20, 0, 0 }), 0.45f, 1e-6f);
    StDestroy(sight);
}

TEST(SightQuery, NullLayerAsserts) {
    float fraction;
    EXPECT_ASSERTION(StQueryLine(nullptr, Vec3 { 0, 0, 0 }, Vec3 { 1, 1, 1 }, 0, &fraction, 0), "sight");
    EXPECT_ASSERTION(StSetState(nullptr, 1, 1), "sight");
}

} // namespace SightQueryTestNs
