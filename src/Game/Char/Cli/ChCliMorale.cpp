// ChCliMorale: the morale module: the morale of each agent.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the morale module fills these.
void CharCliMoraleInit (CharCliContext * context) {
    (void)context;
}

void CharCliMoraleFree (CharCliContext * context) {
    (void)context;
}

void CharCliMoraleReset (CharCliContext * context) {
    (void)context;
}

int CharCliGetMorale (AgentId agent) {
    (void)agent;
    return 0;
}
