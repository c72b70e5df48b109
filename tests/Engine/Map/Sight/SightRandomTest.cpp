// SightRandomTest: random lines through a built map of many placements answered by the tree walk as by a clipping against every placement.
#include "SightTestUtil.h"

#include <math.h>
#include <random>

namespace SightRandomTestNs {

using namespace SightTest;
namespace Mw = ModelFileWriter;

static std::vector<std::vector<float>> Prism () {
    return { { 0, 0, 1, -10 }, { 0, 0, -1, -10 }, { 1, 0, 0, -10 }, { -0.6f, 0.8f, 0, -8 }, { -0.6f, -0.8f, 0, -8 } };
}

class SightRandom : public ::testing::Test {
protected:
    SightRandom () : m_files(L"SightRandom") {
        m_models.push_back(m_files.Write(L"small.col", { Mw::Hull { 0, Mw::CubePlanes(5) } }));
        m_models.push_back(m_files.Write(L"large.col", { Mw::Hull { 0, Mw::CubePlanes(40) } }));
        m_models.push_back(m_files.Write(L"prism.col", { Mw::Hull { 0, Prism() } }));
        m_models.push_back(m_files.Write(L"parts.col", { Mw::Hull { 3, Mw::CubePlanes(6) }, Mw::Hull { 1, Prism() },
                                                         Mw::Hull { 2, Mw::CubePlanes(12) } }));
    }

    ModelFolder               m_files;
    std::vector<std::wstring> m_models;
};

TEST_F(SightRandom, TreeWalkAnswersAsEveryPlacement) {
    std::mt19937                          random(20261216);
    std::uniform_real_distribution<float> unit(0, 1);
    auto Range = [&](float low, float high) { return low + (high - low) * unit(random); };

    const float      rect[4] = { 0, 0, 4000, 3000 };
    TArray<StSource> sources;
    for (int i = 0; i < 1500; ++i) {
        const float angle  = Range(-3.14159f, 3.14159f);
        StSource    source = Source(m_models[i % m_models.size()], Range(-100, 4100), Range(-100, 3100),
                                    Range(-20, 20), i % 4 == 3 ? 1000 + i : -1, Range(0.5f, 3));
        source.forward     = Vec3 { cosf(angle), sinf(angle), 0 };
        sources.Add(source);
    }
    StSight * sight = Import(BuildChunk(rect, sources));
    ASSERT_NE(sight, nullptr);
    ASSERT_EQ(sight->data->placements.Count(), 1500u);
    for (int i = 3; i < 1500; i += 8)
        StSetState(sight, 1000 + i, 1 + (i / 8) % 2);
    const BruteForce brute(sight);

    const u32 masks[] = { 0, 4, 8, 12 };
    int       thinHits = 0, thickHits = 0, failures = 0;
    for (int i = 0; i < 10000 && failures < 10; ++i) {
        const Vec3  a      = { Range(-200, 4200), Range(-200, 3200), Range(-40, 40) };
        const float length = i % 10 ? Range(1, 600) : Range(600, 5000);
        const float angle  = Range(-3.14159f, 3.14159f);
        const Vec3  b      = { a.x + cosf(angle) * length, a.y + sinf(angle) * length, Range(-40, 40) };
        const u32   mask   = masks[i % 4];

        float      fraction = -1;
        const bool blocked  = StQueryLine(sight, a, b, mask, &fraction, 0);
        const float expected = brute.Line(a, b, mask, 0);
        thinHits += blocked;
        if (fraction != expected || blocked != (expected < 1)) {
            ++failures;
            ADD_FAILURE() << "thin line " << i << ": walk " << fraction << ", every placement " << expected;
        }

        const float radius      = Range(0.5f, 30);
        const bool  thick       = StQueryLine(sight, a, b, mask, &fraction, radius);
        const float thickBrute  = brute.Line(a, b, mask, radius);
        thickHits += thick;
        if (fraction < thickBrute || (thick && thickBrute >= 1)) {
            ++failures;
            ADD_FAILURE() << "thick line " << i << ": walk " << fraction << ", every placement " << thickBrute;
        }
    }
    // The lines must meet the solids often enough to mean something.
    EXPECT_GT(thinHits, 1000);
    EXPECT_GT(thickHits, thinHits);
    StDestroy(sight);
}

} // namespace SightRandomTestNs
