// ChCliProfession: the profession module: per agent, the primary and secondary professions.
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/Cli/ChCliProfession.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <new>

// Broadcasts to the windows.
#define UI_MSG_PROFESSION_SECONDARY_BITS 0x1000004Du   // {agent, secondaryBits}
#define UI_MSG_PROFESSION_SET            0x1000004Eu   // {agent, primary, secondary}

struct CharProfessionRecord {
    AgentId agent;                      // the sort key
    u32     primary;
    u32     secondary;
    u32     secondaryBits;              // bit n: profession n may be chosen as secondary
    u32     flags;                      // 0 or 1
};
static_assert(sizeof(CharProfessionRecord) == 20, "a profession record is five words");

struct CharProfessionModule {
    TArray<CharProfessionRecord> records;   // sorted by agent
};

static const CharProfessionRecord * RecordFind (const CharCliContext * context, AgentId agent) {
    return context->professions->records.FindSorted(agent);
}

void CharCliProfessionInit (CharCliContext * context) {
    CharCliAreaNew(context->professions);
}

void CharCliProfessionFree (CharCliContext * context) {
    CharCliAreaDelete(context->professions);
}

void CharCliProfessionReset (CharCliContext * context) {
    context->professions->records.Free();
}

void CharCliProfessionForget (CharCliContext * context, AgentId agent) {
    ProfessionRemove(context, agent);
}

//============================================================================
// The module's operations
//============================================================================
void ProfessionSet (CharCliContext * context, AgentId agent, u32 primary, u32 secondary, u32 flags) {
    TArray<CharProfessionRecord> & records = context->professions->records;
    unsigned                       index;
    CharProfessionRecord *         record = records.FindSorted(agent, &index);
    if (!record) {
        records.Insert(index, CharProfessionRecord{ agent, 0, 0, 0, 0 });
        record = &records[index];
    }
    record->primary   = primary;
    record->secondary = secondary;
    record->flags     = flags ? 1 : 0;
    u32 data[3]       = { agent, primary, secondary };
    CharCliBroadcast(UI_MSG_PROFESSION_SET, data);
}

void OnProfessionSecondaryBits (CharCliContext * context, AgentId agent, u32 secondaryBits) {
    CharProfessionRecord * record = context->professions->records.FindSorted(agent);
    if (!record) {
        LogPrint(LOG_ERROR, "OnProfessionSecondaryBits (agent %d, secondaryBits %d): Agent not found in sort array",
                 (int)agent, (int)secondaryBits);
        return;
    }
    record->secondaryBits = secondaryBits;
    u32 data[2]           = { agent, secondaryBits };
    CharCliBroadcast(UI_MSG_PROFESSION_SECONDARY_BITS, data);
}

void ProfessionRemove (CharCliContext * context, AgentId agent) {
    unsigned index;
    if (context->professions->records.FindSorted(agent, &index))
        context->professions->records.DeleteOrdered(index);
}

u32 ProfessionGetPrimary (const CharCliContext * context, AgentId agent) {
    const CharProfessionRecord * record = RecordFind(context, agent);
    return record ? record->primary : CHAR_PROFESSIONS;
}

u32 ProfessionGetSecondary (const CharCliContext * context, AgentId agent) {
    const CharProfessionRecord * record = RecordFind(context, agent);
    return record ? record->secondary : CHAR_PROFESSIONS;
}

u32 ProfessionGetSecondaryBits (const CharCliContext * context, AgentId agent) {
    const CharProfessionRecord * record = RecordFind(context, agent);
    return record ? record->secondaryBits : 0;
}

u32 ProfessionGetFlags (const CharCliContext * context, AgentId agent) {
    const CharProfessionRecord * record = RecordFind(context, agent);
    return record ? record->flags : 0;
}

bool ProfessionHas (const CharCliContext * context, AgentId agent, u32 profession) {
    const CharProfessionRecord * record = RecordFind(context, agent);
    return record && (record->primary == profession || record->secondary == profession);
}

bool ProfessionIsKnown (const CharCliContext * context, AgentId agent) {
    return RecordFind(context, agent) != nullptr;
}

//============================================================================
// The character client's facade
//============================================================================
void CharCliOnProfessionValue (AgentId agent, u32 secondaryBits) {
    if (CharCliContext * context = CharCliContextFor("CharCliOnProfessionValue"))
        OnProfessionSecondaryBits(context, agent, secondaryBits);
}

static const CharCliContext * ReadingContext () {
    const CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    return context;
}

u32 CharCliGetProfessionPrimary (AgentId agent) {
    return ProfessionGetPrimary(ReadingContext(), agent);
}

u32 CharCliGetProfessionSecondary (AgentId agent) {
    return ProfessionGetSecondary(ReadingContext(), agent);
}

u32 CharCliGetProfessionBits (AgentId agent) {
    return ProfessionGetSecondaryBits(ReadingContext(), agent);
}
