// PartyCli: the party client's context in its property slot.
#include "Game/Party/PartyCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: an empty record; the party client keeps its parties, invitations and heroes here.
struct PartyCliContext {
    u32 partyCount;
};

static void * PartyCliContextCreate () {
    return MemAlloc(sizeof(PartyCliContext), MEM_ZERO, __FILE__, __LINE__);
}

static void PartyCliContextDestroy (void * object) {
    MemFree(object);
}

void PartyCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_PARTY, PartyCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_PARTY, PartyCliContextDestroy);
}
