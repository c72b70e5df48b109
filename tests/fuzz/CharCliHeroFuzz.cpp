// CharCliHeroFuzz: the server's buff and hero messages, forgetting, level updates, resets and the windows' custom looks fed to the character client in any order and with any values.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Const/Const.h"
#include "Game/Item/ItemCliInt.h"
#include "Game/Mission/MissionCliForTest.h"

// Agents the checks walk: the records' small agent ids.
#define FUZZ_AGENTS 64

template <class T>
static void CheckList (AgentId agent, const T * (*enumerate)(AgentId, u32 *)) {
    u32       cursor = 0;
    unsigned  count  = 0;
    const T * last   = nullptr;
    while (const T * entry = enumerate(agent, &cursor)) {
        FUZZ_CHECK(!last || last->buffId < entry->buffId);
        last = entry;
        ++count;
    }
    FUZZ_CHECK(count <= CHAR_BUFF_ENTRIES_MAX);
}

// What holds after any record: buff lists sorted by buff id within their
// caps, only timed targets with a duration; the pool sorted by hero id with
// heroes of the table, the active heroes sorted by agent, and the two agreeing
// both ways.
static void CheckModules () {
    for (AgentId agent = 0; agent < FUZZ_AGENTS; ++agent) {
        CheckList<CharCliBuffSource>(agent, CharCliEffectEnum);
        CheckList<CharCliBuffTarget>(agent, CharCliBuffEnum);
        u32 cursor = 0;
        while (const CharCliBuffTarget * target = CharCliBuffEnum(agent, &cursor))
            FUZZ_CHECK(!target->sourceAgent || (target->duration == 0.0f && target->startTime == 0));
    }
    u32                     cursor = 0;
    const CharCliHeroData * last   = nullptr;
    while (const CharCliHeroData * data = HeroEnumData(&cursor)) {
        FUZZ_CHECK(!last || last->heroId < data->heroId);
        FUZZ_CHECK(data->heroId != HERO_UNUSED && data->heroId < CONST_HEROES);
        FUZZ_CHECK(data->primary <= CHAR_PROFESSIONS && data->secondary <= CHAR_PROFESSIONS);
        FUZZ_CHECK(!data->name[CHAR_HERO_NAME_CHARS]);
        if (data->agentId) {
            const CharCliHeroActive * active = HeroGetByAgent(data->agentId);
            FUZZ_CHECK(active && active->hero == data->heroId);
        }
        last = data;
    }
    cursor                           = 0;
    const CharCliHeroActive * before = nullptr;
    while (const CharCliHeroActive * active = HeroEnumActivated(&cursor)) {
        FUZZ_CHECK(!before || before->agent < active->agent);
        FUZZ_CHECK(active->agent && active->aiMode < CHAR_AI_MODES);
        const CharCliHeroData * data = HeroGetData(active->hero);
        FUZZ_CHECK(data && data->agentId == active->agent);
        before = active;
    }
}

// The input: records of CHAR_HERO_FUZZ_RECORD bytes, {operation, agent,
// hero, small, word a, word b}: the agent is the byte's low 6 bits, or with
// its top bit an id at or above the agents' limit; the hero id is the byte
// itself (0 and 38 up are no heroes); the small byte is a buff id, a
// behaviour mode, a level or a name's length; the words are the other fields
// (floats for durations and points).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        MissionCliRegister();
        ItemCliRegister();
        CharCliRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    MissionCliSetPlayerIdForTest(0);

    FuzzBlock block(data, (unsigned)size);
    for (unsigned at = 0; at + CHAR_HERO_FUZZ_RECORD <= block.bytes; at += CHAR_HERO_FUZZ_RECORD) {
        const uint8_t * r     = block.data + at;
        const AgentId   agent = (r[1] & 0x80) ? AGENT_ID_LIMIT + (r[1] & 0x7F) * 0x01000000u : (r[1] & 0x3F);
        const u32       hero  = r[2];
        const u32       small = r[3];
        const u32       a     = FuzzReadWord(r + 4);
        const u32       b     = FuzzReadWord(r + 8);
        switch (r[0] % 16) {
            case 0: CharCliOnBuffSourceAdd(b & 0x3F, agent, a & 0xFFFF, a >> 16, small); break;
            case 1: CharCliOnBuffSourceRemove(agent, small); break;
            case 2: CharCliOnBuffTargetAdd(agent, b & 0x3F, a & 0xFFFF, a >> 16, small); break;
            case 3: CharCliOnBuffTargetAddTimed(agent, a & 0xFFFF, a >> 16, small, FuzzReadFloat(r + 8)); break;
            case 4: CharCliOnBuffTargetExtend(agent, a, small, FuzzReadFloat(r + 8)); break;
            case 5: CharCliOnBuffTargetRemove(agent, small); break;
            case 6: {
                // Message 116's name field holds 32 characters, not always terminated.
                wchar_t  name[32];
                unsigned chars = small % 40;
                for (unsigned i = 0; i < 32; ++i)
                    name[i] = i < chars ? (wchar_t)('a' + i % 26) : 0;
                const u32 look[CHAR_HERO_LOOK_SLOTS] = { a, b, a ^ b, a + 1, b + 1 };
                CharCliOnHeroData(hero, small, a & 0xFF, (a >> 8) & 0xFF, b, a, a >> 24, (a >> 16) & 1,
                                  (a >> 17) & 1, look, look, name, 32);
                break;
            }
            case 7: CharCliOnHeroActivate(hero, agent, b, small); break;
            case 8: CharCliOnHeroDeactivate(agent); break;
            case 9: CharCliOnHeroDisable(hero); break;
            case 10: CharCliOnHeroEnable(hero); break;
            case 11: CharCliOnHeroValue(hero, a); break;
            case 12:
                HeroSetAiMode(agent, small);
                HeroSetTarget(agent, b);
                break;
            case 13:
                CharCliOnHeroMoveToPoint(agent, CharCliPoint{ FuzzReadFloat(r + 4), FuzzReadFloat(r + 8), small, 0 });
                break;
            case 14: CharCliOnAgentForget(agent); break;
            case 15:
                if (small == 0xFF)
                    CharCliContextReset();
                else if (small == 0xFE)
                    HeroSetCustomLook(hero, a);
                else
                    HeroSetLevel(agent, a);
                break;
        }
        CheckModules();
    }

    PropContextSet(nullptr);
    PropContextDestroy(props);
    AvResetForTest();
    return 0;
}
