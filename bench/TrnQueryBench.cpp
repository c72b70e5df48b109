// TrnQueryBench: the altitude query under circles of radius 48 against a brute force over every triangle of the map, and the segment intersection along 3,000-unit rays against a brute force over the cells of the ray's box.
#include "Bench.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"

#include "../tests/Engine/Map/Terrain/TrnPayloadWriter.h"
#include "../tests/Engine/Map/Terrain/TrnQueryRef.h"

#include <math.h>
#include <stdio.h>
#include <random>
#include <vector>

namespace {

const unsigned kChunks  = 8;                   // 256 x 256 cells
const unsigned kCells   = 32 * kChunks;
const float    kX0      = 0.0f;
const float    kY1      = 96.0f * kCells;
const unsigned kQueries = 10000;

// Rough ground: rolling hills with noise on every vertex.
TrnTerrain * MakeTerrain () {
    TrnWTerrain t;
    t.chunksX = kChunks;
    t.chunksY = kChunks;
    std::vector<float>                    heights(t.Cells());
    std::mt19937                          rng(77);
    std::uniform_real_distribution<float> noise(-40.0f, 40.0f);
    for (unsigned i = 0; i < kChunks * kChunks; ++i)
        for (unsigned r = 0; r < 32; ++r)
            for (unsigned c = 0; c < 32; ++c) {
                const float x = (float)(32 * (i % kChunks) + c), y = (float)(32 * (i / kChunks) + r);
                heights[i * 1024 + r * 32 + c] = -300.0f * sinf(x * 0.07f) * cosf(y * 0.05f) + noise(rng);
            }
    const std::string bloated = t.Bloated(&heights);
    MapParams         rect    = {};
    rect.x0 = kX0;
    rect.x1 = 96.0f * kCells;
    rect.y0 = 0.0f;
    rect.y1 = kY1;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    return TrnDataImport(rect, 0, (unsigned)bloated.size(), bloated.data(), L"", &progress);
}

// The heights copied out once, so that the references read a plain array.
std::vector<double> s_z;
inline double Z (unsigned c, unsigned r) {
    return s_z[r * (kCells + 1) + c];
}

// The heights of the grid's vertices, for the references.
struct Heights {
    double operator() (unsigned c, unsigned r) const { return Z(c, r); }
};

// The altitude's reference: every triangle of the cells under the circle's
// bounding square, its least z over the disc in double precision.
double BruteAltitude (const Circle & c) {
    const double r  = c.radius;
    const int    c0 = (int)floor((c.x - r - kX0) / 96), c1 = (int)ceil((c.x + r - kX0) / 96);
    const int    r0 = (int)floor((kY1 - c.y - r) / 96), r1 = (int)ceil((kY1 - c.y + r) / 96);
    double       least = INFINITY;
    for (int row = r0 < 0 ? 0 : r0; row < r1 && row < (int)kCells; ++row)
        for (int col = c0 < 0 ? 0 : c0; col < c1 && col < (int)kCells; ++col) {
            TrnQTri t[2];
            TrnQCellTris(Heights(), kX0, kY1, (unsigned)col, (unsigned)row, t);
            least = fmin(least, fmin(TrnQLeastZ(t[0], c.x, c.y, r), TrnQLeastZ(t[1], c.x, c.y, r)));
        }
    return least;
}

// Every triangle of the map, for the altitude's reference, with the box of
// its corners in the plane.
struct MapTri {
    TrnQTri tri;
    double  lo[2], hi[2];
};
std::vector<MapTri> s_tris;

void GatherTriangles () {
    s_tris.clear();
    s_tris.reserve((size_t)kCells * kCells * 2);
    for (unsigned row = 0; row < kCells; ++row)
        for (unsigned col = 0; col < kCells; ++col) {
            TrnQTri t[2];
            TrnQCellTris(Heights(), kX0, kY1, col, row, t);
            for (const TrnQTri & tri : t) {
                MapTri m;
                m.tri = tri;
                for (unsigned k = 0; k < 2; ++k) {
                    m.lo[k] = fmin(tri.p[0][k], fmin(tri.p[1][k], tri.p[2][k]));
                    m.hi[k] = fmax(tri.p[0][k], fmax(tri.p[1][k], tri.p[2][k]));
                }
                s_tris.push_back(m);
            }
        }
}

// The altitude as a program with nothing but the map's triangles finds it:
// every triangle looked at, those whose box comes within the radius
// measured exactly.
double BruteAltitudeMap (const Circle & c) {
    const double r = c.radius;
    double       least = INFINITY;
    for (const MapTri & m : s_tris) {
        if (m.lo[0] > c.x + r || m.hi[0] < c.x - r || m.lo[1] > c.y + r || m.hi[1] < c.y - r)
            continue;
        least = fmin(least, TrnQLeastZ(m.tri, c.x, c.y, r));
    }
    return least;
}

// The intersection's reference: every triangle of every cell in the ray's
// bounding box, the least crossing from above.
double BruteFirstHit (const Vec3 & a, const Vec3 & b) {
    const double pa[3] = { a.x, a.y, a.z }, pb[3] = { b.x, b.y, b.z };
    return TrnQFirstHit(Heights(), kX0, kY1, kCells, kCells, pa, pb, 0);
}

} // namespace

int main () {
    TrnTerrain * terrain = MakeTerrain();
    if (!terrain) {
        printf("  !! the terrain did not import\n");
        return 1;
    }
    s_z.resize((kCells + 1) * (kCells + 1));
    for (unsigned r = 0; r <= kCells; ++r)
        for (unsigned c = 0; c <= kCells; ++c)
            s_z[r * (kCells + 1) + c] = TrnMapHeight(&terrain->mapMgr, c, r);

    // Circles of radius 48 anywhere on the terrain.
    std::mt19937                          rng(9);
    std::uniform_real_distribution<float> pos(100.0f, 96.0f * kCells - 100.0f);
    std::vector<Circle>                   circles(kQueries);
    for (Circle & c : circles)
        c = Circle{ kX0 + pos(rng), kY1 - pos(rng), 48.0f };
    unsigned     wrong   = 0;
    const double altTime = BenchTime([&] {
        for (const Circle & c : circles) {
            float z = 0;
            TrnQueryAlt(terrain, c, &z, nullptr);
            BenchKeep(z);
        }
    });
    const double normalTime = BenchTime([&] {
        for (const Circle & c : circles) {
            float z = 0;
            Vec3  n;
            TrnQueryAlt(terrain, c, &z, &n);
            BenchKeep(z);
        }
    });
    // The reference looks at all 131,072 triangles per circle: timed over
    // the first few hundred circles and scaled to all of them.
    GatherTriangles();
    const unsigned timedCircles = 200;
    const double   bruteAltTime = BenchTime([&] {
        for (unsigned i = 0; i < timedCircles; ++i) {
            const double z = BruteAltitudeMap(circles[i]);
            BenchKeep(z);
        }
    }, 3) * ((double)kQueries / timedCircles);
    // Every query against the cells under its circle; the timed circles also
    // against the whole map, which must find the same least.
    for (unsigned i = 0; i < kQueries; ++i) {
        float z = 0;
        TrnQueryAlt(terrain, circles[i], &z, nullptr);
        wrong += fabs(z - BruteAltitude(circles[i])) > 1e-3 ||
                 (i < timedCircles && fabs(z - BruteAltitudeMap(circles[i])) > 1e-3);
    }
    printf("TrnQueryAlt, radius 48, %u circles on 256 x 256 rough cells (%u disagree)\n", kQueries, wrong);
    BenchReport("TrnQueryAlt", altTime, "every triangle of the map", bruteAltTime, kQueries);
    BenchReport("TrnQueryAlt with its normal", normalTime, "every triangle of the map", bruteAltTime, kQueries);
    const double perThousand = altTime * 1000.0 / kQueries;
    printf("  goal: at least 5x faster: %s (%.1fx); 1,000 within 1 ms: %s (%.3f ms)\n",
           bruteAltTime >= 5 * altTime ? "met" : "MISSED", bruteAltTime / altTime, perThousand <= 1e-3 ? "met" : "MISSED",
           perThousand * 1e3);

    // Rays of 3,000 units from above the hills, running down at 0 to 30
    // degrees below the horizontal.
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), dip(0.0f, 0.5f), height(-600.0f, -350.0f);
    std::vector<Vec3>                     origins(kQueries), directions(kQueries);
    for (unsigned i = 0; i < kQueries; ++i) {
        const float a = angle(rng), d = dip(rng);
        origins[i]    = Vec3{ kX0 + pos(rng), kY1 - pos(rng), height(rng) };
        directions[i] = Vec3{ cosf(a) * cosf(d), sinf(a) * cosf(d), sinf(d) };
    }
    unsigned     hits = 0;
    const double intTime = BenchTime([&] {
        hits = 0;
        for (unsigned i = 0; i < kQueries; ++i) {
            float distance = 3000.0f;
            hits += TrnQueryInt(terrain, origins[i], directions[i], &distance);
            BenchKeep(distance);
        }
    });
    const double bruteIntTime = BenchTime([&] {
        for (unsigned i = 0; i < kQueries; ++i) {
            const Vec3 & o = origins[i];
            const Vec3   e = { o.x + 3000 * directions[i].x, o.y + 3000 * directions[i].y, o.z + 3000 * directions[i].z };
            const double t = BruteFirstHit(o, e);
            BenchKeep(t);
        }
    }, 3);
    wrong = 0;
    for (unsigned i = 0; i < kQueries; ++i) {
        const Vec3 & o = origins[i];
        const Vec3   e = { o.x + 3000 * directions[i].x, o.y + 3000 * directions[i].y, o.z + 3000 * directions[i].z };
        float        distance = 3000.0f;
        const int    hit      = TrnQueryInt(terrain, o, directions[i], &distance);
        const double t        = BruteFirstHit(o, e);
        wrong += hit != (t >= 0) || (hit && fabs(distance - t * 3000.0) > 0.1);
    }
    printf("TrnQueryInt, 3,000-unit rays, %u rays (%u hit, %u disagree)\n", kQueries, hits, wrong);
    BenchReport("TrnQueryInt", intTime, "every cell of the ray's box", bruteIntTime, kQueries);
    printf("  goal: at least 10x faster: %s (%.1fx)\n", bruteIntTime >= 10 * intTime ? "met" : "MISSED",
           bruteIntTime / intTime);
    TrnDestroy(terrain);
    return 0;
}
