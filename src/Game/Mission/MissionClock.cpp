// MissionClock: the mission clock of the HUD, counting up or down on the local millisecond clock.
#include "Game/Mission/MissionCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"

u32 MissionCliTimerValue (u32 limit, u32 start, bool running) {
    // Differences of the wrapping clock are taken modulo 2^32.
    u32 elapsed = running ? TimeGetMs() - start : start;
    if (!limit)
        return elapsed;
    return elapsed < limit ? limit - elapsed : 0;
}

void MissionCliClockFree (MissionCliContext * context) {
    if (MissionClock * clock = context->clock) {
        MemFree(clock->text);
        MemFree(clock);
        context->clock = nullptr;
    }
}

static void BroadcastChanged (const MissionClock * clock) {
    MissionClockNotify notify = { clock->flags & MISSION_CLOCK_FLAG_SHOWN0, (clock->flags >> 1) & 0x1, clock->text };
    MissionCliBroadcast(UI_MSG_MISSION_CLOCK_CHANGED, &notify);
}

bool MissionCliGetClock (u32 * value) {
    ASSERT(value);
    MissionCliContext * context = MissionCliGetContext();
    const MissionClock * clock  = context ? context->clock : nullptr;
    if (!clock) {
        *value = 0;
        return false;
    }
    *value = MissionCliTimerValue(clock->limit, clock->start, (clock->flags & MISSION_CLOCK_FLAG_RUNNING) != 0);
    return true;
}

void MissionCliOnClockStart (const wchar_t * text, u32 flags, u32 elapsed, u32 limit) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnClockStart");
    if (!context)
        return;
    if (context->clock) {
        MissionCliBroadcast(UI_MSG_MISSION_CLOCK_REMOVED, nullptr);
        MissionCliClockFree(context);
    }
    MissionClock * clock = (MissionClock *)MEM_ALLOCZ(sizeof(MissionClock));
    clock->limit         = limit;
    clock->flags         = flags | MISSION_CLOCK_FLAG_RUNNING;
    clock->start         = TimeGetMs() - elapsed;
    clock->text          = MissionCliTextDup(text, MISSION_LABEL_CHARS);
    context->clock       = clock;
    BroadcastChanged(clock);
}

void MissionCliOnClockStop (u32 elapsed) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnClockStop");
    if (!context || !context->clock)
        return;
    context->clock->flags &= ~(u32)MISSION_CLOCK_FLAG_RUNNING;
    context->clock->start = elapsed;
}

void MissionCliOnClockCorrect (u32 elapsed) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnClockCorrect");
    MissionClock *      clock   = context ? context->clock : nullptr;
    if (!clock)
        return;
    bool changed = false;
    if (clock->flags & MISSION_CLOCK_FLAG_RUNNING) {
        // The shown elapsed time only ever shrinks by a correction.
        u32 candidate = TimeGetMs() - elapsed;
        if (candidate > clock->start) {
            clock->start = candidate;
            changed      = true;
        }
    }
    else if (clock->start != elapsed) {
        clock->start = elapsed;
        changed      = true;
    }
    if (changed)
        BroadcastChanged(clock);
}

void MissionCliOnClockText (const wchar_t * text, u32 flag) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnClockText");
    MissionClock *      clock   = context ? context->clock : nullptr;
    if (!clock)
        return;
    clock->flags = (clock->flags & ~(u32)MISSION_CLOCK_FLAG_SHOWN0) | (flag ? MISSION_CLOCK_FLAG_SHOWN0 : 0);
    MemFree(clock->text);
    clock->text = MissionCliTextDup(text, MISSION_LABEL_CHARS);
    BroadcastChanged(clock);
}

void MissionCliOnClockRemove () {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnClockRemove");
    if (!context || !context->clock)
        return;
    MissionCliClockFree(context);
    MissionCliBroadcast(UI_MSG_MISSION_CLOCK_REMOVED, nullptr);
}
