// PeTest: the PathEngine wrapper over a fake of the library's interface, and without the library.
#include "Engine/Map/PathEngine/PeInt.h"

#include "TestUtil.h"

#include <math.h>
#include <vector>

namespace {

// A square floor of half-width 1000 at height 25 with one wall segment; a
// movement that crosses the wall collides with it.
struct FakeWorld {
    i32                        wall[4]      = { 100, -500, 100, 500 };
    float                      height       = 25.0f;
    std::vector<PeSdkPosition> route;
    bool                       refuseMesh   = false;
    int                        preprocesses = 0;
    int                        deletes      = 0;
    int                        released     = 0;
    iPeShape *                 lastShape    = nullptr;
    iPeShape *                 preprocessedFor = nullptr;
};

class FakeShape : public iPeShape {};

class FakePath : public iPePath {
public:
    FakePath (FakeWorld * world) : m_world(world) {}
    u32 Size () const override { return (u32)m_world->route.size(); }
    PeSdkPosition Position (u32 index) const override { return m_world->route[index]; }
    void Release () override {
        ++m_world->released;
        delete this;
    }

private:
    FakeWorld * m_world;
};

class FakeCollision : public iPeCollisionInfo {
public:
    FakeCollision (FakeWorld * world) : m_world(world) {}
    void GetCollidingLine (i32 line[4]) const override {
        for (int i = 0; i < 4; ++i)
            line[i] = m_world->wall[i];
    }
    void Release () override {
        ++m_world->released;
        delete this;
    }

private:
    FakeWorld * m_world;
};

static double Side (const i32 l[4], double x, double y) {
    return (double)(l[2] - l[0]) * (y - l[1]) - (double)(l[3] - l[1]) * (x - l[0]);
}

class FakeMesh : public iPeMesh {
public:
    FakeMesh (FakeWorld * world) : m_world(world) {}
    void GenerateCollisionPreprocessFor (iPeShape * shape, const char * const *) override {
        ++m_world->preprocesses;
        m_world->preprocessedFor = shape;
    }
    void GeneratePathfindPreprocessFor (iPeShape * shape, const char * const *) override {
        ++m_world->preprocesses;
    }
    PeSdkPosition PositionFor3D (const i32 point[3]) const override {
        EXPECT_EQ(point[2], 50000);
        bool on = point[0] >= -1000 && point[0] <= 1000 && point[1] >= -1000 && point[1] <= 1000;
        return PeSdkPosition{ point[0], point[1], on ? 1 : -1 };
    }
    float HeightAtPosition (const PeSdkPosition &) const override { return m_world->height; }
    iPePath * FindShortestPathFor (iPeShape *, const PeSdkPosition &, const PeSdkPosition &) override {
        return new FakePath(m_world);
    }
    iPeCollisionInfo * FirstCollision (iPeShape *, const PeSdkPosition & start, i32 x, i32 y) override {
        const i32 * w = m_world->wall;
        double s0 = Side(w, start.x, start.y), s1 = Side(w, x, y);
        // Crossing or touching the wall's line within the wall's extent.
        if ((s0 > 0 && s1 > 0) || (s0 < 0 && s1 < 0) || s0 == 0)
            return nullptr;
        double t  = s0 / (s0 - s1);
        double cy = start.y + t * (y - start.y), cx = start.x + t * (x - start.x);
        if (cy < std::min(w[1], w[3]) || cy > std::max(w[1], w[3]) || cx < std::min(w[0], w[2]) ||
            cx > std::max(w[0], w[2]))
            return nullptr;
        return new FakeCollision(m_world);
    }

private:
    FakeWorld * m_world;
};

class FakeSdk : public iPeInterface {
public:
    FakeSdk (FakeWorld * world) : m_world(world) {}
    ~FakeSdk () override { Free(); }
    iPeShape * NewShape (u32 count, const i32 * coords) override {
        EXPECT_EQ(count, 6u);
        EXPECT_EQ(coords[0], 0);
        EXPECT_EQ(coords[1], 10);
        EXPECT_EQ(coords[11], 3);
        m_shapes.push_back(new FakeShape);
        m_world->lastShape = m_shapes.back();
        return m_world->lastShape;
    }
    iPeMesh * LoadMeshFromBuffer (const char * format, const char *, u32, const char * const * options) override {
        EXPECT_STREQ(format, "tok");
        EXPECT_EQ(options, nullptr);
        if (m_world->refuseMesh)
            return nullptr;
        m_meshes.push_back(new FakeMesh(m_world));
        return m_meshes.back();
    }
    void DeleteAllObjects () override {
        ++m_world->deletes;
        Free();
    }

private:
    void Free () {
        for (iPeShape * shape : m_shapes)
            delete shape;
        for (iPeMesh * mesh : m_meshes)
            delete mesh;
        m_shapes.clear();
        m_meshes.clear();
        m_world->lastShape = nullptr;
    }
    FakeWorld *             m_world;
    std::vector<iPeShape *> m_shapes;
    std::vector<iPeMesh *>  m_meshes;
};

class PeFakeTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_sdk = new FakeSdk(&m_world);
        m_pe  = PeCreateWithInterfaceForTest(m_sdk);
        ASSERT_TRUE(PeLoadMesh(m_pe, sizeof(m_chunk), m_chunk));
    }
    void TearDown () override {
        PeDestroy(m_pe);
        delete m_sdk;
    }
    std::vector<Vec2> Trace (Vec2 start, Vec2 vector, bool stop, unsigned maxCount = 8) {
        Vec2     points[8];
        unsigned count = 99;
        PePathTrace(m_pe, start, vector, stop, maxCount, &count, points);
        return std::vector<Vec2>(points, points + count);
    }

    FakeWorld m_world;
    FakeSdk * m_sdk = nullptr;
    PeMesh *  m_pe  = nullptr;
    char      m_chunk[4] = { 't', 'o', 'k', 0 };
};

} // namespace

static void ExpectPoints (const std::vector<Vec2> & got, std::vector<Vec2> expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << "point " << i;
        EXPECT_EQ(got[i].y, expected[i].y) << "point " << i;
    }
}

// The library is not installed next to the test program: the map answers
// from its own layers.
TEST(PeTest, WithoutTheLibraryNothingIsLoaded) {
    PeMesh * pe = PeCreate();
    ASSERT_NE(pe, nullptr);
    EXPECT_FALSE(PeIsLoaded(pe));
    PeDestroy(pe);

    const char chunk[] = "a mesh";
    pe = PeCreateFromChunk(sizeof(chunk), chunk);
    ASSERT_NE(pe, nullptr);
    EXPECT_FALSE(PeIsLoaded(pe));
    float altitude = 7.0f;
    EXPECT_FALSE(PeQueryAltitude(pe, Vec2{ 0, 0 }, &altitude));
    EXPECT_EQ(altitude, 0.0f);
    Vec2     points[2];
    unsigned count = 5;
    PePathTrace(pe, Vec2{ 0, 0 }, Vec2{ 10, 0 }, false, 2, &count, points);
    EXPECT_EQ(count, 0u);
    PePathTraceTo(pe, Vec2{ 0, 0 }, Vec2{ 10, 0 }, 2, &count, points);
    EXPECT_EQ(count, 0u);
    PeDestroy(pe);
}

TEST_F(PeFakeTest, MeshIsPreprocessedForTheAgentShape) {
    EXPECT_TRUE(PeIsLoaded(m_pe));
    EXPECT_EQ(m_world.preprocesses, 2);
    EXPECT_NE(m_world.preprocessedFor, nullptr);
    // A refused mesh fails; the old one went with the release-all.
    m_world.refuseMesh = true;
    EXPECT_FALSE(PeLoadMesh(m_pe, sizeof(m_chunk), m_chunk));
    EXPECT_EQ(m_world.deletes, 1);
    EXPECT_FALSE(PeIsLoaded(m_pe));
    // An empty chunk is no mesh, and no failure.
    EXPECT_TRUE(PeLoadMesh(m_pe, 0, nullptr));
    m_world.refuseMesh = false;
    EXPECT_TRUE(PeLoadMesh(m_pe, sizeof(m_chunk), m_chunk));
    EXPECT_EQ(m_world.preprocessedFor, m_world.lastShape);
}

// Heights grow upwards on the mesh; world z grows downwards.
TEST_F(PeFakeTest, AltitudeIsTheNegatedHeight) {
    float altitude = 0.0f;
    EXPECT_TRUE(PeQueryAltitude(m_pe, Vec2{ 10.4f, -3.6f }, &altitude));
    EXPECT_EQ(altitude, -25.0f);
    m_world.height = -40.0f;
    EXPECT_TRUE(PeQueryAltitude(m_pe, Vec2{ 0, 0 }, &altitude));
    EXPECT_EQ(altitude, 40.0f);
    const Vec2 off[] = { { 1000.6f, 0 }, { 0, -2000 }, { NAN, 0 }, { 0, INFINITY }, { 3e30f, 0 } };
    for (const Vec2 & point : off) {
        altitude = 1.0f;
        EXPECT_FALSE(PeQueryAltitude(m_pe, point, &altitude)) << point.x << ", " << point.y;
        EXPECT_EQ(altitude, 0.0f);
    }
}

TEST_F(PeFakeTest, TraceWithoutAWallWritesTheRoundedTarget) {
    ExpectPoints(Trace(Vec2{ 0.4f, 0 }, Vec2{ 50.4f, -20.6f }, false), { { 50, -21 } });
    // Off the mesh: nothing.
    ExpectPoints(Trace(Vec2{ 1500, 0 }, Vec2{ 10, 0 }, false), {});
}

// The walk meets the wall x = 100 at (100, 50), on its line: the contact
// moves one unit back along x (the wall is steep), then the vector's part
// along the wall, (0, 100), makes the second leg.
TEST_F(PeFakeTest, TraceSlidesAlongTheWallInTwoLegs) {
    ExpectPoints(Trace(Vec2{ 0, 0 }, Vec2{ 200, 100 }, false), { { 99, 50 }, { 99, 150 } });
    ExpectPoints(Trace(Vec2{ 0, 0 }, Vec2{ 200, 100 }, true), { { 99, 50 } });
    ExpectPoints(Trace(Vec2{ 0, 0 }, Vec2{ 200, 100 }, false, 1), { { 99, 50 } });
    // Coming from the other side the free side is x > 100.
    ExpectPoints(Trace(Vec2{ 300, 0 }, Vec2{ -400, -200 }, false), { { 101, -100 }, { 101, -300 } });
    // The second leg meeting the wall again stops at its contact: a wall
    // across the slide's way.
    m_world.wall[0] = -500;
    m_world.wall[1] = 300;
    m_world.wall[2] = 500;
    m_world.wall[3] = 100;
    std::vector<Vec2> got = Trace(Vec2{ 0, 0 }, Vec2{ 0, 400 }, false);
    ASSERT_EQ(got.size(), 2u);
    // (0, 200) is on the line y = 200 - x / 5: one unit down toward the start.
    EXPECT_EQ(got[0].x, 0.0f);
    EXPECT_EQ(got[0].y, 199.0f);
}

TEST(PeTest, NudgeMovesOnlyAContactThatIsNotOnTheFreeSide) {
    struct Case {
        i32  line[4];
        Vec2 free;
        i32  contact[2];
        i32  expected[2];
    } cases[] = {
        // Steep wall: along x, toward the free side.
        { { 100, -500, 100, 500 }, { 0, 0 }, { 100, 50 }, { 99, 50 } },
        { { 100, -500, 100, 500 }, { 200, 0 }, { 100, 50 }, { 101, 50 } },
        { { 100, -500, 100, 500 }, { 0, 0 }, { 102, 50 }, { 101, 50 } },
        { { 0, 0, 10, 30 }, { -10, 0 }, { 5, 15 }, { 4, 15 } },
        // Shallow wall (45 degrees is shallow): along y.
        { { -500, 20, 500, 20 }, { 0, 0 }, { 3, 20 }, { 3, 19 } },
        { { -500, 20, 500, 20 }, { 0, 90 }, { 3, 20 }, { 3, 21 } },
        { { 0, 0, 10, 10 }, { 10, 0 }, { 5, 5 }, { 5, 4 } },
        // Already on the free side, or no side to tell: unchanged.
        { { 100, -500, 100, 500 }, { 0, 0 }, { 99, 50 }, { 99, 50 } },
        { { 100, -500, 100, 500 }, { 100, 0 }, { 100, 50 }, { 100, 50 } },
        { { 7, 7, 7, 7 }, { 0, 0 }, { 7, 7 }, { 7, 7 } },
    };
    for (const Case & c : cases) {
        i32 contact[2] = { c.contact[0], c.contact[1] };
        PeNudge(c.line, c.free, contact);
        EXPECT_EQ(contact[0], c.expected[0]) << c.line[0] << "," << c.line[1] << " " << c.contact[0];
        EXPECT_EQ(contact[1], c.expected[1]) << c.line[0] << "," << c.line[1] << " " << c.contact[1];
    }
}

TEST_F(PeFakeTest, TraceToWritesAtMostMaxCountPositionsAndReleasesThePath) {
    m_world.route = { { 0, 0, 1 }, { 40, 0, 1 }, { 40, 70, 2 }, { 90, 70, 3 } };
    Vec2     points[4];
    unsigned count = 0;
    PePathTraceTo(m_pe, Vec2{ 0, 0 }, Vec2{ 90, 70 }, 3, &count, points);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(points[2].x, 40.0f);
    EXPECT_EQ(points[2].y, 70.0f);
    EXPECT_EQ(m_world.released, 1);
    PePathTraceTo(m_pe, Vec2{ 0, 0 }, Vec2{ 2000, 70 }, 3, &count, points);
    EXPECT_EQ(count, 0u);
}

TEST(PeTest, LibraryErrorsAreLogged) {
    CTestLogCapture log;
    PeErrorHandler  handler;
    EXPECT_EQ(handler.Handle("Fatal", "mesh broken", nullptr), 0);
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, 2);
    EXPECT_EQ(lines[0].second, L"Path error (Fatal): mesh broken");
}
