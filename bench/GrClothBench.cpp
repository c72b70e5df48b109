// GrClothBench: steps of a 1,000-vertex cloth at 30 iterations against the same Verlet and constraint loop over plain float arrays.
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrCloth.h"
#include "Bench.h"

#include <math.h>
#include <vector>

static const u32   COLS  = 40;
static const u32   ROWS  = 25; // 1,000 vertices, the top row locked
static const u32   ITERS = 30;
static const u32   STEPS = 300;
static const float STEP  = 1.0f / 30.0f;

struct Link {
    u32   a, b;
    float rest;
};

// The reference: Verlet on flat arrays, then the same first-order relaxation
// with plain divisions, then the pinned row put back, ITERS times.
static void RefStep (std::vector<float> & curr, std::vector<float> & prev, const std::vector<Link> & links,
                     const std::vector<float> & pinned, float gy) {
    const u32   n  = (u32)curr.size() / 3;
    const float ay = gy * STEP * STEP;
    for (u32 i = 0; i < n; ++i) {
        for (u32 k = 0; k < 3; ++k) {
            const float c   = curr[3 * i + k];
            prev[3 * i + k] = 2 * c - prev[3 * i + k] + (k == 1 ? ay : 0);
        }
    }
    curr.swap(prev);
    for (u32 it = 0; it < ITERS; ++it) {
        for (const Link & l : links) {
            float *     p0 = &curr[3 * l.a];
            float *     p1 = &curr[3 * l.b];
            const float dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
            const float c  = l.rest;
            const float f  = c * c + dx * dx + dy * dy + dz * dz;
            const float a  = f / (2 * c);
            float       kk = 2 * c / f;
            if (kk > 1)
                kk = 1;
            const float s = kk * (a - c) * 0.5f;
            p0[0] += s * dx, p0[1] += s * dy, p0[2] += s * dz;
            p1[0] -= s * dx, p1[1] -= s * dy, p1[2] -= s * dz;
        }
        for (u32 i = 0; i < pinned.size(); ++i)
            curr[i] = pinned[i];
    }
}

int main () {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);

    std::vector<float> vertices; // position and one (u, v) pair
    for (u32 y = 0; y < ROWS; ++y)
        for (u32 x = 0; x < COLS; ++x) {
            const float v[5] = { (float)x * 0.1f, -(float)y * 0.1f, 0, (float)x / COLS, (float)y / ROWS };
            vertices.insert(vertices.end(), v, v + 5);
        }
    std::vector<u16>   indices;
    std::vector<u16>   pairs;
    std::vector<float> rest;
    for (u32 y = 0; y < ROWS; ++y)
        for (u32 x = 0; x < COLS; ++x) {
            const u16 a = (u16)(y * COLS + x);
            if (x + 1 < COLS)
                pairs.push_back(a), pairs.push_back((u16)(a + 1)), rest.push_back(0.1f);
            if (y + 1 < ROWS)
                pairs.push_back(a), pairs.push_back((u16)(a + COLS)), rest.push_back(0.1f);
            if (x + 1 < COLS && y + 1 < ROWS) {
                const u16 tri[6] = {
                    a, (u16)(a + COLS), (u16)(a + 1), (u16)(a + 1), (u16)(a + COLS), (u16)(a + COLS + 1)
                };
                indices.insert(indices.end(), tri, tri + 6);
            }
        }
    const u32 linkCount = (u32)rest.size();
    HGrCloth  cloth = GrClothCreate(1, COLS * ROWS, vertices.data(), (u32)indices.size(), indices.data(), COLS, nullptr,
                                    1, nullptr, 0, nullptr, 0);
    GrClothSetConstraints(cloth, 0, linkCount, (const u16(*)[2])pairs.data(), rest.data());
    GrMatrix root = {};
    root.m[0][0] = root.m[1][1] = root.m[2][2] = 1;
    const Vec3 gravity                         = { 0, -9.8f, 0 };
    GrClothUpdateWithTransforms(cloth, 0, ITERS, &root, 1, 0, gravity, 1);

    std::vector<Link> links;
    for (u32 i = 0; i < linkCount; ++i)
        links.push_back(Link { pairs[2 * i], pairs[2 * i + 1], rest[i] });
    std::vector<float> curr, prev, pinned;
    for (u32 i = 0; i < COLS * ROWS; ++i)
        curr.insert(curr.end(), &vertices[5 * i], &vertices[5 * i] + 3);
    prev   = curr;
    pinned = std::vector<float>(curr.begin(), curr.begin() + 3 * COLS);

    const double cloth_s = BenchTime([&] {
        for (u32 s = 0; s < STEPS; ++s)
            GrClothUpdateWithTransforms(cloth, STEP, ITERS, &root, 1, 0, gravity, 1);
    });
    const double ref_s   = BenchTime([&] {
        for (u32 s = 0; s < STEPS; ++s)
            RefStep(curr, prev, links, pinned, gravity.y);
        BenchKeep(curr[3 * COLS * ROWS - 2]);
    });
    printf("cloth of %u vertices, %u constraints, %u iterations a step\n", COLS * ROWS, linkCount, ITERS);
    printf("cloth   %10.0f steps/s\nplain   %10.0f steps/s (plain float arrays)\n", STEPS / cloth_s, STEPS / ref_s);
    BenchReport("GrClothUpdate (step)", cloth_s, "plain Verlet + constraints", ref_s, STEPS);
    printf("goal: ratio within 1.5\n");
    HandleClose(cloth);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
