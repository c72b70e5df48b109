// CharCliStat: the controlled character's stats, the title tracks and ranks, the status and agent counters.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the stat area fills these.
void CharCliStatInit (CharCliContext * context) {
    (void)context;
}

void CharCliStatFree (CharCliContext * context) {
    (void)context;
}

void CharCliStatReset (CharCliContext * context) {
    (void)context;
}

void CharCliStatForget (CharCliContext * context, AgentId agent) {
    (void)context;
    (void)agent;
}

u32 CharCliGetStatVisibility () {
    return 0;
}
