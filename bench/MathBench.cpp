// MathBench: the table approximations against the hardware's divide and square root over one array.
#include "Base/Rtl/Math.h"
#include "Bench.h"

#include <math.h>
#include <vector>

static const int COUNT = 1 << 16;
static const int PASSES = 64;

int main () {
    // Positive values spread over many exponents, as vertex and particle data are.
    std::vector<float> in(COUNT), out(COUNT);
    u32 seed = 12345;
    for (int i = 0; i < COUNT; ++i) {
        seed = seed * 1664525u + 1013904223u;
        in[i] = ldexpf(1.0f + (float)(seed >> 9) / 8388608.0f, (int)(seed % 40) - 20);
    }
    const u64 ops = (u64)COUNT * PASSES;

    auto run = [&](auto fn) {
        return BenchTime([&] {
            for (int pass = 0; pass < PASSES; ++pass) {
                for (int i = 0; i < COUNT; ++i)
                    out[i] = fn(in[i]);
                BenchKeep(out[0]);
            }
        });
    };

    double recipFast = run([](float x) { return MathRecipFast(x); });
    double recip     = run([](float x) { return 1.0f / x; });
    BenchReport("MathRecipFast", recipFast, "1.0f / x", recip, ops);

    double recipSqrtFast = run([](float x) { return MathRecipSqrtFast(x); });
    double recipSqrt     = run([](float x) { return 1.0f / sqrtf(x); });
    BenchReport("MathRecipSqrtFast", recipSqrtFast, "1.0f / sqrtf(x)", recipSqrt, ops);

    double tableSqrt = run([](float x) { return MathSqrt(x); });
    double hwSqrt    = run([](float x) { return sqrtf(x); });
    BenchReport("MathSqrt", tableSqrt, "sqrtf(x)", hwSqrt, ops);
    return 0;
}
