// ChCliBuff: the buff module: per agent, the buffs it maintains and the buffs that lie on it.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the buff module fills these.
void CharCliBuffInit (CharCliContext * context) {
    (void)context;
}

void CharCliBuffFree (CharCliContext * context) {
    (void)context;
}

void CharCliBuffReset (CharCliContext * context) {
    (void)context;
}

void CharCliBuffForget (CharCliContext * context, AgentId agent) {
    (void)context;
    (void)agent;
}
