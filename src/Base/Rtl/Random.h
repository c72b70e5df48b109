// Random: the property context's random generator and small repeatable private generators.
#pragma once

#include "Base/Rtl/Types.h"

// Start seeds of a context generator; a zero seed given to RandomSeedContext means these.
#define RANDOM_CONTEXT_SEED_W   0x1F123BB5u
#define RANDOM_CONTEXT_SEED_Z   0x159A55E5u
// A private generator seeded with 0 starts here (0 would repeat forever).
#define RANDOM_DEFAULT_SEED     123459876u

// Context generator: two multiply-with-carry halves.
struct RandomContextGen {
    u32 seedW;
    u32 seedZ;
    u32 stateW;
    u32 stateZ;
};

#define RANDOM_CONTEXT_GEN_INIT { RANDOM_CONTEXT_SEED_W, RANDOM_CONTEXT_SEED_Z, RANDOM_CONTEXT_SEED_W, RANDOM_CONTEXT_SEED_Z }

// The default property context's generator: static, so it is never freed.
extern RandomContextGen g_randomDefaultGen;

// Of the current property context's generator.
u32     RandomGetContext ();
// In [min, max); max must exceed min.
int     RandomIntRange (int min, int max);
// In [0, 1).
float   RandomFloat ();
float   RandomFloatRange (float a, float b);
void    RandomSeedContext (u32 seedW, u32 seedZ);

// Private generator: graphics and game rules that must draw the same sequence
// from the same seed (card pools, terrain) own one each.
struct RandomGen {
    u32 seed;
    u32 state;
};

void    RandomSeed (RandomGen * generator, u32 seed);
// 31-bit values.
u32     RandomNext (RandomGen * generator);
// In [min, max]; max - min + 1 must not be 0.
int     RandomNextRange (RandomGen * generator, int min, int max);
// State x 2^-31, rounded to float and held below 1: in (0, 1).
float   RandomNextFloat (RandomGen * generator);

// The exact minimal standard generator: x := 48271 x mod (2^31 - 1), the
// sequence of std::minstd_rand. RandomNext above folds a negative split by
// clearing the top bit, which is one more than the true modulus and so leaves
// this sequence at its 39th value from seed 0; the terrain, the groundcover
// and the sound engine draw from this one. Two words, like RandomGen.
struct RandomMinStdGen {
    u32 seed;
    u32 state;
};

// The seed is reduced modulo 2^31 - 1; a seed that reduces to 0 starts at
// RANDOM_DEFAULT_SEED instead, since 0 would repeat forever.
void    RandomMinStdSeed (RandomMinStdGen * generator, u32 seed);
// In 1 .. 2^31 - 2.
u32     RandomMinStdNext (RandomMinStdGen * generator);
// In [min, max], both included; min > max is taken as the wrapped range.
int     RandomMinStdNextRange (RandomMinStdGen * generator, int min, int max);
// The next value x 2^-31, held below 1: in (0, 1).
float   RandomMinStdNextFloat (RandomMinStdGen * generator);
