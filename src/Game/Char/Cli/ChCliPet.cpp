// ChCliPet: the pet module: the pets of the current game with their owners and behaviour.
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMorale.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <string.h>

// One pet; the name is owned.
struct PetRecord {
    AgentId   agent;                    // the sort key
    AgentId   owner;
    wchar_t * name;
    u32       value1;
    u32       value2;
    u32       aiMode;
    AgentId   target;
};

struct CharPetModule {
    TArray<PetRecord> pets;             // sorted by agent
};

//============================================================================
// Checks of the server's fields
//============================================================================
// The name ends within its field, and within what a pet's name may hold.
static bool PetNameFits (const char * op, AgentId agent, const wchar_t * name, unsigned nameChars) {
    unsigned limit = nameChars < CHAR_PET_NAME_CHARS ? nameChars : CHAR_PET_NAME_CHARS;
    if (name && StrChr(name, 0, limit))
        return true;
    LogPrint(LOG_ERROR, "%s (agent %u): a name without its end, the message is dropped", op, agent);
    return false;
}

//============================================================================
// The table
//============================================================================
static PetRecord * PetFind (CharPetModule * module, AgentId agent, unsigned * index = nullptr) {
    return module->pets.FindSorted(agent, index);
}

static void PetDelete (CharPetModule * module, unsigned index) {
    MemFree(module->pets[index].name);
    module->pets.DeleteOrdered(index);
}

static void PetEmpty (CharPetModule * module) {
    for (PetRecord & pet : module->pets)
        MemFree(pet.name);
    module->pets.Free();
}

static void PetAdd (CharPetModule * module, AgentId agent, AgentId owner, const wchar_t * name, u32 value1,
                    u32 value2, u32 aiMode) {
    unsigned index = 0;
    if (PetFind(module, agent, &index)) {
        LogPrint(LOG_ERROR, "PetAdd (agent %u, aiMode %u): Pet already added", agent, aiMode);
        return;
    }
    module->pets.Insert(index, PetRecord{ agent, owner, StrDup(name), value1, value2, aiMode, 0 });
    u32 data[2] = { agent, aiMode };
    CharCliBroadcast(UI_MSG_CHAR_PET_ADDED, data);
}

// Takes the agent's pet out; false when it has none.
static bool PetTake (CharPetModule * module, AgentId agent) {
    unsigned index = 0;
    if (!PetFind(module, agent, &index))
        return false;
    PetDelete(module, index);
    CharCliBroadcast(UI_MSG_CHAR_PET_REMOVED, (void *)(uintptr_t)agent);
    return true;
}

static void PetRemove (CharPetModule * module, AgentId agent) {
    if (!PetTake(module, agent))
        LogPrint(LOG_ERROR, "PetRemove (agent %u): Pet not added", agent);
}

static void PetRename (CharPetModule * module, AgentId agent, const wchar_t * name) {
    PetRecord * pet = PetFind(module, agent);
    if (!pet) {
        LogPrint(LOG_ERROR, "PetRename (agent %u): Pet data not reported", agent);
        return;
    }
    MemFree(pet->name);
    pet->name = StrDup(name);
    CharCliBroadcast(UI_MSG_CHAR_PET_RENAMED, (void *)(uintptr_t)agent);
}

static void PetSetAiMode (CharPetModule * module, AgentId agent, u32 aiMode) {
    PetRecord * pet = PetFind(module, agent);
    if (!pet)
        return;
    pet->aiMode = aiMode;
    u32 data[2] = { agent, aiMode };
    CharCliBroadcast(UI_MSG_CHAR_PET_AI_MODE, data);
}

static void PetSetTarget (CharPetModule * module, AgentId agent, AgentId target) {
    PetRecord * pet = PetFind(module, agent);
    if (!pet)
        return;
    pet->target = target;
    u32 data[2] = { agent, target };
    CharCliBroadcast(UI_MSG_CHAR_PET_TARGET, data);
}

//============================================================================
// The context's module
//============================================================================
void CharCliPetInit (CharCliContext * context) {
    CharCliAreaNew(context->pets);
}

void CharCliPetFree (CharCliContext * context) {
    if (!context->pets)
        return;
    PetEmpty(context->pets);
    CharCliAreaDelete(context->pets);
}

void CharCliPetReset (CharCliContext * context) {
    PetEmpty(context->pets);
}

void CharCliPetForget (CharCliContext * context, AgentId agent) {
    // The server forgets agents whether they were pets or not.
    PetTake(context->pets, agent);
}

//============================================================================
// Operations
//============================================================================
void CharCliOnPetAdd (AgentId agent, AgentId owner, const wchar_t * name, unsigned nameChars, u32 value1,
                      u32 value2, u32 aiMode) {
    static const char kOp[] = "CharCliOnPetAdd";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !CharCliAgentIdFits(kOp, agent) || !PetNameFits(kOp, agent, name, nameChars))
        return;
    PetAdd(context->pets, agent, owner, name, value1, value2, aiMode);
}

void CharCliOnPetRemove (AgentId agent) {
    if (CharCliContext * context = CharCliContextFor("CharCliOnPetRemove"))
        PetRemove(context->pets, agent);
}

void CharCliOnPetRename (AgentId agent, const wchar_t * name, unsigned nameChars) {
    static const char kOp[] = "CharCliOnPetRename";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !PetNameFits(kOp, agent, name, nameChars))
        return;
    PetRename(context->pets, agent, name);
}

void CharCliOnCompanionMode (AgentId agent, u32 aiMode) {
    CharCliContext * context = CharCliContextFor("CharCliOnCompanionMode");
    if (!context)
        return;
    HeroSetAiMode(agent, aiMode);
    PetSetAiMode(context->pets, agent, aiMode);
}

void CharCliOnCompanionTarget (AgentId agent, AgentId target) {
    CharCliContext * context = CharCliContextFor("CharCliOnCompanionTarget");
    if (!context)
        return;
    HeroSetTarget(agent, target);
    PetSetTarget(context->pets, agent, target);
}

AgentId CharCliPetEnum (u32 * cursor) {
    CharCliContext * context = CharCliGetContext();
    if (!context || *cursor >= context->pets->pets.Count())
        return 0;
    return context->pets->pets[(*cursor)++].agent;
}

bool CharCliPetGet (AgentId agent, CharCliPet * out) {
    memset(out, 0, sizeof(*out));
    CharCliContext * context = CharCliGetContext();
    const PetRecord * pet    = context ? PetFind(context->pets, agent) : nullptr;
    if (!pet)
        return false;
    *out = CharCliPet{ pet->agent, pet->owner, pet->name, pet->value1, pet->value2, pet->aiMode, pet->target };
    return true;
}
