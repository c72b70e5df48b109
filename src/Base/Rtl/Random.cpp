// Random: the property context's random generator and small repeatable private generators.
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

RandomContextGen g_randomDefaultGen = RANDOM_CONTEXT_GEN_INIT;

//============================================================================
// Context generator
//============================================================================
static RandomContextGen * GetContextGen () {
    RandomContextGen * context = (RandomContextGen *)PropGet(PROP_SLOT_RANDOM);
    ASSERT(context);
    return context;
}

u32 RandomGetContext () {
    RandomContextGen * context = GetContextGen();
    u32 z = 36969 * (context->stateZ & 0xFFFF) + (context->stateZ >> 16);
    if (!z)
        z = RANDOM_CONTEXT_SEED_Z;
    u32 w = 18000 * (context->stateW & 0xFFFF) + (context->stateW >> 16);
    if (!w)
        w = RANDOM_CONTEXT_SEED_W;
    context->stateZ = z;
    context->stateW = w;
    return ((z & 0xFFFF) << 16) + w;
}

int RandomIntRange (int min, int max) {
    u32 range = (u32)max - (u32)min;
    return (int)((u32)min + RandomGetContext() % range);
}

float RandomFloat () {
    // (2^24 - 1) x 2^-56: the largest value, 2^32 once rounded to float, maps to 1 - 2^-24.
    const float scale = 16777215.0f / 72057594037927936.0f;
    return (float)RandomGetContext() * scale;
}

float RandomFloatRange (float a, float b) {
    return a + RandomFloat() * (b - a);
}

void RandomSeedContext (u32 seedW, u32 seedZ) {
    RandomContextGen * context = GetContextGen();
    if (!seedW)
        seedW = RANDOM_CONTEXT_SEED_W;
    if (!seedZ)
        seedZ = RANDOM_CONTEXT_SEED_Z;
    context->seedW  = seedW;
    context->seedZ  = seedZ;
    context->stateW = seedW;
    context->stateZ = seedZ;
}

static void * RandomContextCreate () {
    RandomContextGen * context = (RandomContextGen *)MemAlloc(sizeof(RandomContextGen), 0, __FILE__, __LINE__);
    *context = RANDOM_CONTEXT_GEN_INIT;
    return context;
}

static void RandomContextDestroy (void * object) {
    // The default context is torn down at exit with its static generator in the slot.
    if (object != &g_randomDefaultGen)
        MemFree(object);
}

namespace {
struct RandomRegister {
    RandomRegister () {
        PropRegisterCreateProc(PROP_SLOT_RANDOM, RandomContextCreate);
        PropRegisterDestroyProc(PROP_SLOT_RANDOM, RandomContextDestroy);
    }
};
}
static RandomRegister s_randomRegister;

//============================================================================
// Private generator
//============================================================================
void RandomSeed (RandomGen * generator, u32 seed) {
    if (!seed)
        seed = RANDOM_DEFAULT_SEED;
    generator->seed  = seed;
    generator->state = seed;
}

u32 RandomNext (RandomGen * generator) {
    // Park and Miller's minimal standard step by Schrage's split, kept in
    // 32-bit words; folding a negative result by clearing the top bit is one
    // more than the true modulus would give, and the sequences that game
    // rules were built on depend on exactly that.
    u32 s = generator->state;
    s = 48271 * s - 2147483647u * (s / 44488);
    if (s & 0x80000000)
        s &= 0x7FFFFFFF;
    if (!s)
        s = RANDOM_DEFAULT_SEED;
    generator->state = s;
    return s;
}

int RandomNextRange (RandomGen * generator, int min, int max) {
    u32 range = (u32)max - (u32)min + 1;
    return (int)((u32)min + RandomNext(generator) % range);
}

float RandomNextFloat (RandomGen * generator) {
    // States within 64 of 2^31 round up to 1.0f; callers scale the draw to an
    // index and rely on the open interval, so those stop at the float just
    // below 1. The state is never 0, so the bottom needs no guard.
    const float belowOne = 1.0f - 1.0f / 16777216.0f;
    float       value    = (float)((double)RandomNext(generator) * (1.0 / 2147483648.0));
    return value < belowOne ? value : belowOne;
}
