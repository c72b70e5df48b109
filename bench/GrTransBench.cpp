// GrTransBench: mapping a million points through the world transform against a plain 3 x 4 loop over the same points.
#include "Engine/Gr/GrTrans.h"
#include "Bench.h"

#include <math.h>
#include <string.h>
#include <vector>

static const u32 COUNT = 1000000;

// The reference: the matrix product written out, terms read from the matrix each time.
static void PlainLoop (const float m[3][4], u32 count, Vec3 * p) {
    for (u32 i = 0; i < count; ++i) {
        const float x = p[i].x, y = p[i].y, z = p[i].z;
        p[i].x = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
        p[i].y = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
        p[i].z = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
    }
}

int main () {
    // A world transform with every term in use.
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 12.0f, -3.0f, 40.0f });
    GrTransformRotate(GR_TRANSFORM_WORLD, 0.7f, Vec3 { 0.6f, 0.0f, 0.8f });
    GrTransformScale(GR_TRANSFORM_WORLD, 1.5f);
    float m[3][4];
    memcpy(m, GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m, sizeof(m));

    std::vector<Vec3> source(COUNT), work(COUNT);
    u32               seed = 777;
    for (Vec3 & p : source) {
        seed = seed * 1664525u + 1013904223u;
        p.x  = (float)(seed >> 8) / 65536.0f - 128.0f;
        seed = seed * 1664525u + 1013904223u;
        p.y  = (float)(seed >> 8) / 65536.0f - 128.0f;
        seed = seed * 1664525u + 1013904223u;
        p.z  = (float)(seed >> 8) / 65536.0f - 128.0f;
    }

    // Each run maps a fresh copy so both sides see the same values; the copy
    // is timed on both sides alike.
    const double      ours      = BenchTime([&] {
        memcpy(work.data(), source.data(), COUNT * sizeof(Vec3));
        GrTransformPoints(GR_TRANSFORM_WORLD, 0, COUNT, work.data());
        BenchKeep(work[COUNT - 1]);
    });
    std::vector<Vec3> ourResult = work;
    const double      plain     = BenchTime([&] {
        memcpy(work.data(), source.data(), COUNT * sizeof(Vec3));
        PlainLoop(m, COUNT, work.data());
        BenchKeep(work[COUNT - 1]);
    });

    BenchReport("GrTransformPoints 1M", ours, "plain 3 x 4 loop", plain, COUNT);
    printf("speed against the plain loop: %.2fx (goal: at least 0.90x)\n", ours > 0 ? plain / ours : 0.0);
    if (memcmp(ourResult.data(), work.data(), COUNT * sizeof(Vec3)) != 0)
        printf("results differ from the plain loop\n");
    return 0;
}
