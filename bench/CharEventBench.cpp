// CharEventBench: 100,000 agent events of 1,000 characters through CharCliOnAgentEvent into the agent view, against a switch over the same types calling empty functions.
#include "Bench.h"
#include "BenchCharAgents.h"

#include "Base/Rtl/Prop.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Item/ItemCli.h"
#include "Game/Mission/MissionCli.h"

#include <vector>

static const unsigned AGENTS = 1000;
static const unsigned EVENTS = 100000;
// The view's queues are emptied as a frame would, every this many events.
static const unsigned EVENTS_PER_FRAME = 1000;

static u32 s_seed = 12345;
static u32 Random (u32 n) {
    return BenchRandom(&s_seed, n);
}

struct Event {
    u32     type;
    AgentId agent;
    AgentId source;
    u32     value;
};

// The reference's calls: one empty function per shape of call.
static u32 s_sink;
__attribute__((noinline)) static void Empty1 (u32 a) { asm volatile("" : : "r"(a)); }
__attribute__((noinline)) static void Empty2 (u32 a, u32 b) { asm volatile("" : : "r"(a), "r"(b)); }
__attribute__((noinline)) static void Empty3 (u32 a, u32 b, u32 c) { asm volatile("" : : "r"(a), "r"(b), "r"(c)); }

static void Reference (const Event & e, u32 staged[5]) {
    switch (e.type) {
        case 0: case 11: case 29: case 30: case 31: case 36: case 37: case 39: case 65: case 66:
            Empty2(e.agent, e.value);
            break;
        case 1: case 2: case 3: case 9: case 12: case 13: case 19: case 45: case 46: case 47: case 49: case 57:
        case 58: case 59:
            Empty1(e.agent);
            break;
        case 4: case 6: case 7: case 20: case 21: case 38: case 41: case 42: case 50: case 54: case 60:
        case 14: case 15:
            Empty3(e.agent, e.source, e.value);
            break;
        case 22: case 28:
            Empty3(e.agent, e.value, staged[1]);
            for (unsigned i = 0; i < 5; ++i)
                staged[i] = 0;
            break;
        case 23: case 24: case 25: case 26: case 27:
            staged[e.type - 23] = e.value;
            break;
        case 32: case 35: case 48:
            Empty2(e.agent, e.type);
            break;
    }
}

int main () {
    AgentRegister();
    MissionCliRegister();
    ItemCliRegister();
    CharCliRegister();
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    const u32 words[CHAR_CLASS_WORDS] = {};
    CharCliOnMonsterClass(1, words, L"", 1);

    // A crowd of monsters, each with its base object and view.
    BenchCreateCharAgents(AGENTS, [](unsigned) { return CHAR_CLASS_MONSTER_BASE + 1; }, [](unsigned) { return 0u; });

    // A fight's events: hits staged and shaped, skills, effects, levels and
    // the pools' events, among agents that face each other.
    static const u32 kTypes[] = { 0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 23, 24, 25, 26,
                                  28, 29, 30, 32, 35, 36, 38, 39, 41, 42, 45, 46, 48, 50, 54, 58, 60, 65, 66 };
    std::vector<Event> events(EVENTS);
    for (Event & e : events) {
        e.type   = kTypes[Random(sizeof(kTypes) / sizeof(kTypes[0]))];
        e.agent  = 1 + Random(AGENTS);
        e.source = e.type == 14 || e.type == 15 ? Random(CHAR_AGENT_EQUIP_SLOTS) : Random(AGENTS + 1);
        e.value  = e.type == 41 || e.type == 42 ? 100 + Random(500) : Random(1000);
    }

    double ours = BenchTime([&] {
        for (unsigned i = 0; i < EVENTS; ++i) {
            const Event & e = events[i];
            CharCliOnAgentEvent(e.type, e.agent, e.source, e.value);
            if ((i + 1) % EVENTS_PER_FRAME == 0)
                AvFrameUpdate();
        }
    });
    u32    staged[5] = {};
    double reference = BenchTime([&] {
        for (const Event & e : events)
            Reference(e, staged);
    });
    BenchKeep(staged);
    BenchKeep(s_sink);
    BenchReport("CharCliOnAgentEvent (100,000)", ours, "a switch of empty calls", reference, EVENTS);
    printf("goal: ratio within 4: %s\n", ours <= 4.0 * reference ? "met" : "missed");

    AgentClear(1);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
