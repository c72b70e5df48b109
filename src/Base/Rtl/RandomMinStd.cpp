// RandomMinStd: the exact minimal standard generator, for sequences that must match their seed value for value.
#include "Base/Rtl/Random.h"

#define MINSTD_MODULUS      2147483647u
#define MINSTD_MULTIPLIER   48271u

void RandomMinStdSeed (RandomMinStdGen * generator, u32 seed) {
    seed %= MINSTD_MODULUS;
    if (!seed)
        seed = RANDOM_DEFAULT_SEED;
    generator->seed  = seed;
    generator->state = seed;
}

u32 RandomMinStdNext (RandomMinStdGen * generator) {
    // The product of a state below 2^31 and the multiplier fits 47 bits, so
    // the remainder is taken exactly; a prime modulus never yields 0 from a
    // state that is not 0.
    const u32 s = (u32)((u64)generator->state * MINSTD_MULTIPLIER % MINSTD_MODULUS);
    generator->state = s;
    return s;
}

int RandomMinStdNextRange (RandomMinStdGen * generator, int min, int max) {
    // A range of all 2^32 integers wraps to 0: every value is then in range.
    const u32 range = (u32)max - (u32)min + 1;
    const u32 value = RandomMinStdNext(generator);
    return (int)((u32)min + (range ? value % range : value));
}

float RandomMinStdNextFloat (RandomMinStdGen * generator) {
    // States within 64 of 2^31 round up to 1.0f; they stop at the float just
    // below 1 so that a draw scaled to an index stays inside its range.
    const float belowOne = 1.0f - 1.0f / 16777216.0f;
    const float value    = (float)((double)RandomMinStdNext(generator) * (1.0 / 2147483648.0));
    return value < belowOne ? value : belowOne;
}
