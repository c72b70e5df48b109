// CharPoolBench: CharPoolGet on 10,000 pools read at a later time each pass, against the same float arithmetic written inline in a loop.
#include "Bench.h"

#include "Game/Char/CharPool.h"

#include <vector>

namespace {

const unsigned kPools  = 10000;
const unsigned kPasses = 1000;

// The pool advance written out as a plain loop body would have it.
inline float InlineAdvance (const CharPool & pool, u32 time) {
    const int32_t ms      = (int32_t)(time - pool.stamp);
    const float   elapsed = ms > 0 ? (float)(uint32_t)ms : 0.0f;
    const float   value   = pool.current + pool.rate * (elapsed * 0.001f);
    if (value > pool.range)
        return pool.range;
    const float bottom = pool.current > 0 ? 0.0f : pool.current;
    return value < bottom ? bottom : value;
}

} // namespace

int main () {
    // Pools as a crowd of characters has them: ranges of whole numbers, some
    // regenerating, some draining, some stopped, read from their last stamps.
    std::vector<CharPool> pools(kPools);
    uint32_t              seed = 12345;
    for (unsigned i = 0; i < kPools; ++i) {
        seed             = seed * 1664525u + 1013904223u;
        CharPool & pool  = pools[i];
        pool.range       = (float)(100 + (seed >> 8) % 900);
        pool.current     = pool.range * (float)((seed >> 4) % 100) * 0.01f;
        pool.rate        = (float)((int)((seed >> 12) % 21) - 10) * 0.5f;
        pool.stamp       = (seed >> 16) % 1000;
    }
    std::vector<float> out(kPools);
    const uint64_t     ops = (uint64_t)kPools * kPasses;

    double ours = BenchTime([&] {
        uint32_t time = 1000;
        for (unsigned pass = 0; pass < kPasses; ++pass) {
            time += 16;
            for (unsigned i = 0; i < kPools; ++i)
                out[i] = CharPoolGet(&pools[i], time);
            BenchKeep(out[0]);
        }
    });
    float checkOurs = out[kPools - 1];

    double reference = BenchTime([&] {
        uint32_t time = 1000;
        for (unsigned pass = 0; pass < kPasses; ++pass) {
            time += 16;
            for (unsigned i = 0; i < kPools; ++i)
                out[i] = InlineAdvance(pools[i], time);
            BenchKeep(out[0]);
        }
    });
    if (out[kPools - 1] != checkOurs) {
        printf("the two sides disagree: %g against %g\n", (double)checkOurs, (double)out[kPools - 1]);
        return 1;
    }
    BenchReport("CharPoolGet (10,000 pools)", ours, "the same arithmetic inline", reference, ops);
    printf("goal: within 2x of the reference\n");
    return 0;
}
