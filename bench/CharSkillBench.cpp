// CharSkillBench: adrenaline gains on the skill bars of 64 agents, 10,000 rounds, through CharCliOnSkillAdrenalineGain with the agent view's deferred update, against the same arithmetic over a flat array of slots.
#include "Bench.h"
#include "BenchCharAgents.h"

#include "Base/Rtl/Time.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Const/ConstSkill.h"

#include <vector>

static const unsigned AGENTS = 64;
static const unsigned ROUNDS = 10000;
static const AgentId  FIRST_AGENT = 100;

static u32 s_seed = 12345;

// The reference's slot: the five words of a hot key with the skill's cost
// beside them.
struct FlatSlot {
    u32 adrenaline;
    u32 shownAdrenaline;
    u32 rechargeEnd;
    u32 skill;
    u32 cost;
};

int main () {
    PropContext * context = BenchCharContextCreate();
    TimeContextSet(TIME_EPOCH_2001, 1);

    // Bars of skills with and without a cost, a few slots recharging.
    std::vector<u32> costly, costless;
    for (u32 skill = 1; skill < SKILLS; ++skill)
        (ConstSkillGet(skill)->adrenaline ? costly : costless).push_back(skill);
    std::vector<FlatSlot> flat(AGENTS * CHAR_SKILL_HOTKEYS);
    for (unsigned agent = 0; agent < AGENTS; ++agent) {
        u32 skills[CHAR_SKILL_HOTKEYS];
        u32 copies[CHAR_SKILL_HOTKEYS];
        for (unsigned key = 0; key < CHAR_SKILL_HOTKEYS; ++key) {
            // A copy per hot key, so that each slot is found as itself.
            copies[key]                   = key;
            const std::vector<u32> & pick = BenchRandom(&s_seed, 4) ? costly : costless;
            skills[key]                   = pick[BenchRandom(&s_seed, (u32)pick.size())];
        }
        CharCliOnSkillBarLoad(FIRST_AGENT + agent, CHAR_SKILL_HOTKEYS, skills, CHAR_SKILL_HOTKEYS, copies, 1);
        for (unsigned key = 0; key < CHAR_SKILL_HOTKEYS; ++key) {
            FlatSlot & slot = flat[agent * CHAR_SKILL_HOTKEYS + key];
            slot            = FlatSlot{ 0, 0, 0, skills[key], ConstSkillGet(skills[key])->adrenaline };
            if (!BenchRandom(&s_seed, 8)) {
                CharCliOnSkillRechargeStart(FIRST_AGENT + agent, skills[key], key, 30);
                slot.rechargeEnd = 1;
            }
        }
    }

    // Each round gives every agent a little and plays the view's frame; each
    // run starts from empty bars.
    CharCliContext * chars = CharCliGetContext();
    auto reset = [&] {
        for (CharCliHotKeyState & state : chars->hotKeyStates) {
            for (CharCliHotKey & slot : state.hotKey)
                slot.adrenaline = slot.shownAdrenaline = 0;
        }
        for (FlatSlot & slot : flat)
            slot.adrenaline = slot.shownAdrenaline = 0;
    };
    double ours = BenchTimeAfter(reset, [&] {
        for (unsigned round = 0; round < ROUNDS; ++round) {
            for (unsigned agent = 0; agent < AGENTS; ++agent)
                CharCliOnSkillAdrenalineGain(FIRST_AGENT + agent, 1 + (round & 3));
            AvFrameUpdate();
        }
    });
    double reference = BenchTimeAfter(reset, [&] {
        for (unsigned round = 0; round < ROUNDS; ++round) {
            u32 amount = 1 + (round & 3);
            for (unsigned agent = 0; agent < AGENTS; ++agent) {
                FlatSlot * slots  = &flat[agent * CHAR_SKILL_HOTKEYS];
                bool       gained = false;
                for (unsigned key = 0; key < CHAR_SKILL_HOTKEYS; ++key) {
                    FlatSlot & slot = slots[key];
                    if (slot.rechargeEnd || !slot.cost)
                        continue;
                    slot.adrenaline = (u64)slot.adrenaline + amount < slot.cost ? slot.adrenaline + amount : slot.cost;
                    gained          = true;
                }
                if (gained) {
                    for (unsigned key = 0; key < CHAR_SKILL_HOTKEYS; ++key)
                        slots[key].shownAdrenaline = slots[key].adrenaline;
                }
            }
            BenchKeep(flat[round % flat.size()]);
        }
    });
    BenchKeep(flat);
    BenchReport("CharCliOnSkillAdrenalineGain", ours, "the arithmetic on flat slots", reference,
                (uint64_t)ROUNDS * AGENTS);
    printf("goal: ratio within 3: %s\n", ours <= 3.0 * reference ? "met" : "missed");

    BenchCharContextDestroy(context);
    return 0;
}
