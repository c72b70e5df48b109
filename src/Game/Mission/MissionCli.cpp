// MissionCli: the mission client's context in its property slot.
#include "Game/Mission/MissionCli.h"
#include "Game/Mission/MissionCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: the controlled player's id alone; the mission client keeps its map, its kind and district, the
// player's role and the content access words here.
struct MissionCliContext {
    u32 playerId;
    u32 mapKind;
};

void * MissionCliContextCreate () {
    MissionCliContext * context = (MissionCliContext *)MemAlloc(sizeof(MissionCliContext), MEM_ZERO, __FILE__, __LINE__);
    context->mapKind             = MISSION_MAPS;
    return context;
}

void MissionCliContextDestroy (void * object) {
    MemFree(object);
}

void MissionCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_MISSION, MissionCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_MISSION, MissionCliContextDestroy);
}

u32 MissionCliGetPlayerId () {
    MissionCliContext * context = (MissionCliContext *)PropGet(PROP_SLOT_MISSION);
    return context ? context->playerId : 0;
}

void MissionCliSetPlayerIdForTest (u32 playerId) {
    MissionCliContext * context = (MissionCliContext *)PropGet(PROP_SLOT_MISSION);
    ASSERT(context);
    context->playerId = playerId;
}

// LEAST STAND-IN: no map until the map messages are handled.
u32 MissionCliGetMap () {
    MissionCliContext * context = (MissionCliContext *)PropGet(PROP_SLOT_MISSION);
    return context ? context->mapKind : MISSION_MAPS;
}

void MissionCliSetMapForTest (u32 mapKind) {
    MissionCliContext * context = (MissionCliContext *)PropGet(PROP_SLOT_MISSION);
    ASSERT(context && mapKind <= MISSION_MAPS);
    context->mapKind = mapKind;
}
