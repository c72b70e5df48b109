// MissionCli: the mission client's services to the rest of the program.
#pragma once

#include "Base/Rtl/Types.h"

// The server-sent configuration: true when the named entry's value (or the
// default, when the server sent no such entry) is not 0.
bool MissionCliConfigGetValue (const wchar_t * name, u32 defaultValue);

//============================================================================
// The context
//============================================================================
// Registers the create and destroy procedures of the mission client's
// context (the property slot PROP_SLOT_MISSION); run once by the start-up table before main.
void   MissionCliRegister ();
void * MissionCliContextCreate ();
void   MissionCliContextDestroy (void * context);

// The controlled character's player id, as the server named it on entering
// a map; 0 while none is known (also in a context without a mission client).
u32 MissionCliGetPlayerId ();

// The kind of the current map; MISSION_MAPS while there is none.
enum {
    MISSION_MAP_OUTPOST = 0,
    MISSION_MAP_GAME    = 1,
    MISSION_MAPS        = 2,
};
u32 MissionCliGetMap ();
