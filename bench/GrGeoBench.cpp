// GrGeoBench: height casts and triangle gathering on a 100,000-triangle height field against a brute-force loop that transforms and tests every triangle.
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrTrans.h"
#include "Bench.h"

#include <math.h>
#include <vector>

static const u32 GRID  = 224; // cells per side: 2 x 224 x 224 = 100,352 triangles
static const u32 SIDE  = GRID + 1;
static const u32 CASTS = 200;

struct Pos {
    float x, y, z;
};

static float Height (u32 x, u32 y) {
    return 3.0f * sinf(x * 0.11f) * cosf(y * 0.07f) + 0.01f * (float)((x * 7 + y * 13) % 17);
}

// The reference: every triangle's corners through the world matrix, then a
// plain ray-triangle test (the cylinder's extra rim work is left out, which
// only flatters the reference).
static float BruteRay (const GrMatrix & w, const std::vector<Pos> & v, const std::vector<u16> & idx, Vec3 o,
                       std::vector<Pos> * gathered) {
    float best = INFINITY;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        Pos c[3];
        for (int k = 0; k < 3; ++k) {
            const Pos & p = v[idx[t + k]];
            c[k]          = { w.m[0][0] * p.x + w.m[0][1] * p.y + w.m[0][2] * p.z + w.m[0][3],
                              w.m[1][0] * p.x + w.m[1][1] * p.y + w.m[1][2] * p.z + w.m[1][3],
                              w.m[2][0] * p.x + w.m[2][1] * p.y + w.m[2][2] * p.z + w.m[2][3] };
        }
        // Ray along +z from o: Moller-Trumbore with d = (0, 0, 1).
        const float e1x = c[1].x - c[0].x, e1y = c[1].y - c[0].y, e1z = c[1].z - c[0].z;
        const float e2x = c[2].x - c[0].x, e2y = c[2].y - c[0].y, e2z = c[2].z - c[0].z;
        const float px = -e2y, py = e2x;
        const float det = e1x * px + e1y * py;
        if (fabsf(det) < 1e-12f)
            continue;
        const float sx = o.x - c[0].x, sy = o.y - c[0].y, sz = o.z - c[0].z;
        const float u = (sx * px + sy * py) / det;
        if (u < 0 || u > 1)
            continue;
        const float qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
        const float vv = qz / det;
        if (vv < 0 || u + vv > 1)
            continue;
        const float d = (e2x * qx + e2y * qy + e2z * qz) / det;
        if (d >= 0 && d < best)
            best = d;
        if (gathered && d >= 0)
            for (int k = 0; k < 3; ++k)
                gathered->push_back(v[idx[t + k]]);
    }
    return best;
}

int main () {
    PropContext * previous = PropContextGet();
    PropContext * context  = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    std::vector<Pos> v;
    for (u32 y = 0; y < SIDE; ++y)
        for (u32 x = 0; x < SIDE; ++x)
            v.push_back({ (float)x, (float)y, Height(x, y) });
    std::vector<u16> idx;
    for (u32 y = 0; y < GRID; ++y)
        for (u32 x = 0; x < GRID; ++x) {
            const u16 a = (u16)(y * SIDE + x), b = (u16)(a + 1), c = (u16)(a + SIDE), d = (u16)(c + 1);
            // Wound to face a cast from below.
            const u16 tri[6] = { a, c, b, b, c, d };
            idx.insert(idx.end(), tri, tri + 6);
        }
    HGrGeoset g = GrGeosetCreate((u32)v.size(), GR_FVF_POSITION, v.data(), (u32)idx.size(), idx.data(), 0);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, { 10, -5, 2 });
    const GrMatrix world = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);

    std::vector<Vec3> starts;
    u32               seed = 99;
    for (u32 i = 0; i < CASTS; ++i) {
        seed          = seed * 1664525u + 1013904223u;
        const float x = 10.5f + (float)(seed >> 8) / 16777216.0f * (GRID - 1);
        seed          = seed * 1664525u + 1013904223u;
        const float y = -4.5f + (float)(seed >> 8) / 16777216.0f * (GRID - 1);
        starts.push_back({ x, y, -12000 });
    }
    const Vec3 up = { 0, 0, 1 };

    u32          mismatches = 0;
    const double ours       = BenchTime([&] {
        for (const Vec3 & s : starts) {
            float dist = INFINITY;
            GrGeosetIntersectCylinder(g, s, up, 0.5f, &dist);
            BenchKeep(dist);
        }
    });
    const double brute      = BenchTime([&] {
        for (const Vec3 & s : starts)
            BenchKeep(BruteRay(world, v, idx, s, nullptr));
    });
    for (const Vec3 & s : starts) {
        float dist = INFINITY;
        GrGeosetIntersectCylinder(g, s, up, 0.0f, &dist);
        if (fabsf(dist - BruteRay(world, v, idx, s, nullptr)) > 0.01f)
            ++mismatches;
    }
    BenchReport("GrGeosetIntersectCylinder r 0.5", ours / CASTS, "brute force every triangle", brute / CASTS, 1);
    printf("speed against brute force: %.2fx (goal: at least 2x); ray heights differing: %u of %u\n",
           ours > 0 ? brute / ours : 0.0, mismatches, CASTS);

    TArray<Vec3>     out;
    std::vector<Pos> ref;
    const double     oursGather  = BenchTime([&] {
        for (const Vec3 & s : starts) {
            out.Clear();
            GrGeosetGatherTriangles(g, s, up, 0.5f, &out);
            BenchKeep(out.Count());
        }
    });
    const double     bruteGather = BenchTime([&] {
        for (const Vec3 & s : starts) {
            ref.clear();
            BenchKeep(BruteRay(world, v, idx, s, &ref));
        }
    });
    BenchReport("GrGeosetGatherTriangles r 0.5", oursGather / CASTS, "brute force every triangle", bruteGather / CASTS,
                1);
    printf("speed against brute force: %.2fx (goal: at least 2x)\n", oursGather > 0 ? bruteGather / oursGather : 0.0);
    HandleClose(g);
    PropContextSet(previous);
    PropContextDestroy(context);
    return 0;
}
