// MissionCliTourn: the tournaments the game server lists, their party entries and instances, and the HUD's tournament notice.
#include "Game/Mission/MissionCliInt.h"

// LEAST STAND-IN: no tournament is known; the tournament tables and their notice come with the tournament messages.
const MissionTournament * MissionCliTournGet (u32 index) {
    return nullptr;
}

// LEAST STAND-IN: no tournament is known; the tournament tables and their notice come with the tournament messages.
u32 MissionCliGetEntryValue (u32 tournament) {
    return 0;
}

// LEAST STAND-IN: no tournament is known; the tournament tables and their notice come with the tournament messages.
void MissionCliTournUpdateNotice () {
}
