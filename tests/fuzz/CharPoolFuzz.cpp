// CharPoolFuzz: the server's agent events, agent values, statuses and ceilings fed to the agents' pool sets on a scripted agents' clock.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/Char/CharPool.h"

#include <math.h>

// A pool the server's values have reached must stay a number the pools can
// advance: finite, with a positive range.
static void CheckSet (const CharAgentPools * set, u32 now) {
    for (const CharPool & pool : set->pool) {
        FUZZ_CHECK(isfinite(pool.current));
        FUZZ_CHECK(isfinite(pool.range) && pool.range > 0);
        FUZZ_CHECK(isfinite(pool.rate));
        FUZZ_CHECK(isfinite(CharPoolGet(&pool, now)));
    }
}

// The input: records of CHAR_POOL_FUZZ_RECORD bytes, {operation, agent, code,
// spare, word a, word b}: the agent is the byte's low 7 bits, or with its top
// bit an id at or above the table's limit; the code is the event type or
// value channel; the words are the event's value, the float value, the
// status, the ceiling's fraction and rate, or the clock's step or new time.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(0);
    PropContextSet(props);
    AgTimerQueue * clock = &AgentGetContext()->world[WORLD_SYNC].timerQueue;

    FuzzBlock          block(data, (unsigned)size);
    CharAgentPoolTable table = {};
    for (unsigned at = 0; at + CHAR_POOL_FUZZ_RECORD <= block.bytes; at += CHAR_POOL_FUZZ_RECORD) {
        const uint8_t * r     = block.data + at;
        const u32       agent = (r[1] & 0x80) ? CHAR_POOL_AGENT_LIMIT + (r[1] & 0x7F) * 0x01000000u : r[1];
        const u32       code  = r[2];
        if (r[0] % 6 == 4) {
            AgTimerAdvance(clock, FuzzReadWord(r + 4) & 0xFFFFF);
            continue;
        }
        if (r[0] % 6 == 5) {
            AgTimerSetTime(clock, FuzzReadWord(r + 4));
            continue;
        }
        CharAgentPools * set = CharAgentPoolTableGrow(&table, agent, "CharPoolFuzz");
        FUZZ_CHECK(!set == (agent >= CHAR_POOL_AGENT_LIMIT));
        if (!set)
            continue;
        switch (r[0] % 6) {
            case 0: CharAgentPoolsOnEvent(set, code, FuzzReadWord(r + 4)); break;
            case 1: CharAgentPoolsOnValue(set, code, FuzzReadFloat(r + 4)); break;
            case 2: CharAgentPoolsSetFlags(set, FuzzReadWord(r + 4)); break;
            case 3: CharAgentPoolsSetCeiling(set, FuzzReadFloat(r + 4), FuzzReadFloat(r + 8)); break;
        }
        CheckSet(set, AgentGetTime());
        FUZZ_CHECK(CharAgentPoolTableFind(&table, agent) == set);
    }
    CharAgentPoolTableFree(&table);

    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
