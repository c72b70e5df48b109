// MissionCliConfig: the configuration tables the game server sends to the mission client.
#include "Game/Mission/MissionCli.h"
#include "Base/Rtl/Assert.h"

// LEAST STAND-IN: the mission client does not yet keep the tables of its
// configuration messages, so every name answers "no entry" and the caller's
// default stands.
bool MissionCliConfigGetValue (const wchar_t * name, u32 defaultValue) {
    ASSERT(name);
    return defaultValue != 0;
}
