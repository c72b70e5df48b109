// CharPool: values that change at a constant rate between updates (energy, health), and each agent's set of them.
#include "Game/Char/CharPool.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Agent/Agent.h"

#include <math.h>

static_assert(CHAR_POOL_AGENT_LIMIT == AGENT_ID_LIMIT, "the pool sets follow the agents' id limit");

//============================================================================
// Pools
//============================================================================
// The value at time without storing it. The clock is compared by signed
// difference: a time before the stamp (a stale reader, or the server moving
// the clock back) advances nothing, where the unsigned difference would read
// as some 49 days of regeneration.
static float Advance (const CharPool * pool, u32 time) {
    const i32   ms      = (i32)(time - pool->stamp);
    const float elapsed = ms > 0 ? (float)(u32)ms : 0.0f;
    const float value   = pool->current + pool->rate * (elapsed * 0.001f);
    if (value > pool->range)
        return pool->range;
    // A pool above 0 stops at 0; one already at or below it stops where it stood.
    const float bottom = pool->current > 0 ? 0.0f : pool->current;
    if (value < bottom)
        return bottom;
    return value;
}

void CharPoolInit (CharPool * pool) {
    pool->current = 1.0f;
    pool->range   = 1.0f;
    pool->rate    = 0.0f;
    pool->stamp   = 0;
}

float CharPoolUpdate (CharPool * pool, u32 time) {
    pool->current = Advance(pool, time);
    pool->stamp   = time;
    return pool->current;
}

float CharPoolGet (const CharPool * pool, u32 time) {
    return Advance(pool, time);
}

float CharPoolSetDelta (CharPool * pool, u32 time, float base, float delta, bool clampLow) {
    pool->stamp = time;
    float value = base + delta;
    if (value > pool->range)
        value = pool->range;
    else if (clampLow) {
        const float bottom = base > 0 ? 0.0f : base;
        if (value < bottom)
            value = bottom;
    }
    pool->current = value;
    return value;
}

void CharPoolSetFraction (CharPool * pool, u32 time, float fraction) {
    ASSERT_TEXT(fraction <= 1.0f, "fraction <= 1.0f");
    pool->current = fraction * pool->range;
    pool->stamp   = time;
}

void CharPoolSetValue (CharPool * pool, u32 time, float value) {
    pool->current = value < pool->range ? value : pool->range;
    pool->stamp   = time;
}

bool CharPoolSetRange (CharPool * pool, u32 time, float range, bool keepDeficit) {
    ASSERT_TEXT(range > 0, "range > 0");
    if (pool->range == range)
        return false;
    CharPoolUpdate(pool, time);
    const float oldRange = pool->range;
    pool->range          = range;
    if (!keepDeficit)
        return true;
    // The missing part stays missing: a grown range adds to current (never
    // past the new range), a shrunk one takes as much away, with no bottom.
    const float diff = range - oldRange;
    float       value = pool->current + diff;
    if (diff > 0 && value > range)
        value = range;
    pool->current = value;
    return true;
}

bool CharPoolSetRate (CharPool * pool, u32 time, float rate) {
    if (pool->rate == rate)
        return false;
    CharPoolUpdate(pool, time);
    pool->rate = rate;
    return true;
}

//============================================================================
// An agent's pool set
//============================================================================
// The agent events and value channels the pools answer.
enum {
    EVENT_REFILL_HEALTH = 32,
    EVENT_ENERGY_RANGE  = 41,
    EVENT_HEALTH_RANGE  = 42,
};
enum {
    CHANNEL_HEALTH_DELTA_A   = 16,
    CHANNEL_ENERGY_FRACTION  = 33,
    CHANNEL_HEALTH_FRACTION  = 34,
    CHANNEL_ENERGY_RATE      = 43,
    CHANNEL_HEALTH_RATE      = 44,
    CHANNEL_ENERGY_DELTA_A   = 52,
    CHANNEL_HEALTH_DELTA_B   = 55,
    CHANNEL_ENERGY_DELTA_B   = 62,
};

void CharAgentPoolsInit (CharAgentPools * set) {
    for (CharPool & pool : set->pool)
        CharPoolInit(&pool);
    set->flags = 0;
}

void CharAgentPoolsSetCeiling (CharAgentPools * set, float fraction, float rate) {
    CharPool * pool  = &set->pool[CHAR_POOL_ENERGY_CEILING];
    const float value = fraction * pool->range;
    const float speed = rate * pool->range;
    // Not-a-number would stick in the pool, and an endless rate makes one at
    // the next read of the same millisecond (infinity times 0).
    if (!isfinite(value) || !isfinite(speed)) {
        LogPrint(LOG_ERROR, "CharAgentPoolsSetCeiling (agent ceiling message): fraction %g, rate %g: dropped", fraction,
                 rate);
        return;
    }
    const u32 now = AgentGetTime();
    CharPoolSetValue(pool, now, value);
    CharPoolSetRate(pool, now, speed);
}

void CharAgentPoolsOnEvent (CharAgentPools * set, u32 eventType, u32 value) {
    // Most agent events leave the pools alone: the clock is read only for
    // the three that change them.
    if (eventType != EVENT_REFILL_HEALTH && eventType != EVENT_ENERGY_RANGE && eventType != EVENT_HEALTH_RANGE)
        return;
    const u32 now = AgentGetTime();
    switch (eventType) {
        case EVENT_REFILL_HEALTH:
            CharPoolSetFraction(&set->pool[CHAR_POOL_HEALTH], now, 1.0f);
            CharPoolSetRate(&set->pool[CHAR_POOL_HEALTH], now, 0.0f);
            break;

        case EVENT_ENERGY_RANGE:
        case EVENT_HEALTH_RANGE: {
            // The range travels as a signed whole number; a range must be positive.
            const i32 range = (i32)value;
            if (range <= 0) {
                LogPrint(LOG_ERROR, "CharAgentPoolsOnEvent (agent event %u): range %d dropped", eventType, range);
                return;
            }
            const bool keep = !(set->flags & CHAR_STATUS_DEAD);
            if (eventType == EVENT_ENERGY_RANGE) {
                CharPoolSetRange(&set->pool[CHAR_POOL_ENERGY], now, (float)range, keep);
                CharPoolSetRange(&set->pool[CHAR_POOL_ENERGY_CEILING], now, (float)range, keep);
            }
            else
                CharPoolSetRange(&set->pool[CHAR_POOL_HEALTH], now, (float)range, keep);
            break;
        }

        default:
            break;
    }
}

// A fraction from the server, clamped to what a fraction can be; false for
// not-a-number, which has no place in [0, 1].
static bool CheckFraction (u32 channel, float * fraction) {
    const float value = *fraction;
    if (value >= 0.0f && value <= 1.0f)
        return true;
    if (isnan(value)) {
        LogPrint(LOG_ERROR, "CharAgentPoolsOnValue (agent value, channel %u): fraction %g dropped", channel, value);
        return false;
    }
    *fraction = value > 1.0f ? 1.0f : 0.0f;
    LogPrint(LOG_ERROR, "CharAgentPoolsOnValue (agent value, channel %u): fraction %g clamped to %g", channel, value,
             *fraction);
    return true;
}

// A value x range that the pool can take: finite (see CharAgentPoolsSetCeiling).
static bool CheckScaled (u32 channel, float value, float scaled) {
    if (isfinite(scaled))
        return true;
    LogPrint(LOG_ERROR, "CharAgentPoolsOnValue (agent value, channel %u): value %g dropped", channel, value);
    return false;
}

void CharAgentPoolsOnValue (CharAgentPools * set, u32 channel, float value) {
    const u32  now     = AgentGetTime();
    CharPool * energy  = &set->pool[CHAR_POOL_ENERGY];
    CharPool * ceiling = &set->pool[CHAR_POOL_ENERGY_CEILING];
    CharPool * health  = &set->pool[CHAR_POOL_HEALTH];
    switch (channel) {
        case CHANNEL_HEALTH_DELTA_A:
        case CHANNEL_HEALTH_DELTA_B: {
            const float delta = value * health->range;
            if (CheckScaled(channel, value, delta))
                CharPoolSetDelta(health, now, CharPoolGet(health, now), delta, true);
            break;
        }

        case CHANNEL_ENERGY_FRACTION:
            if (CheckFraction(channel, &value))
                CharPoolSetFraction(energy, now, value);
            break;

        case CHANNEL_HEALTH_FRACTION:
            if (CheckFraction(channel, &value))
                CharPoolSetFraction(health, now, value);
            break;

        case CHANNEL_ENERGY_RATE: {
            const float rate = value * energy->range;
            if (CheckScaled(channel, value, rate))
                CharPoolSetRate(energy, now, rate);
            break;
        }

        case CHANNEL_HEALTH_RATE: {
            const float rate = value * health->range;
            if (CheckScaled(channel, value, rate))
                CharPoolSetRate(health, now, rate);
            break;
        }

        case CHANNEL_ENERGY_DELTA_A:
        case CHANNEL_ENERGY_DELTA_B: {
            // Energy cannot be spent past the ceiling.
            const float delta = value * energy->range;
            if (CheckScaled(channel, value, delta)) {
                const float a = CharPoolGet(energy, now);
                const float b = CharPoolGet(ceiling, now);
                CharPoolSetDelta(energy, now, a < b ? a : b, delta, true);
            }
            break;
        }

        default:
            break;
    }
}

void CharAgentPoolsSetFlags (CharAgentPools * set, u32 flags) {
    set->flags = flags;
    if (!(flags & CHAR_STATUS_DEAD))
        return;
    const u32 now = AgentGetTime();
    for (CharPool & pool : set->pool) {
        CharPoolSetFraction(&pool, now, 0.0f);
        CharPoolSetRate(&pool, now, 0.0f);
    }
}

//============================================================================
// Every agent's pool sets
//============================================================================
CharAgentPools * CharAgentPoolTableGrow (CharAgentPoolTable * table, u32 agent, const char * caller) {
    if (agent >= CHAR_POOL_AGENT_LIMIT) {
        LogPrint(LOG_ERROR, "%s (agent %u): agent id at or above the limit %u, message dropped", caller, agent,
                 CHAR_POOL_AGENT_LIMIT);
        return nullptr;
    }
    if (agent >= table->alloc) {
        // Doubling, so that ids arriving one by one do not move the table
        // each time; never past the limit.
        u32 alloc = table->alloc ? table->alloc : 16;
        while (alloc <= agent)
            alloc *= 2;
        if (alloc > CHAR_POOL_AGENT_LIMIT)
            alloc = CHAR_POOL_AGENT_LIMIT;
        table->sets  = (CharAgentPools *)MEM_REALLOC(table->sets, (size_t)alloc * sizeof(CharAgentPools));
        table->alloc = alloc;
    }
    for (; table->count <= agent; ++table->count)
        CharAgentPoolsInit(&table->sets[table->count]);
    return &table->sets[agent];
}

const CharAgentPools * CharAgentPoolTableFind (const CharAgentPoolTable * table, u32 agent) {
    return agent < table->count ? &table->sets[agent] : nullptr;
}

void CharAgentPoolTableFree (CharAgentPoolTable * table) {
    MemFree(table->sets);
    table->sets  = nullptr;
    table->count = 0;
    table->alloc = 0;
}
