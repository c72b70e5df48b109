// ChCliProfession: the profession module: per agent, the primary and secondary professions.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the profession module fills these.
void CharCliProfessionInit (CharCliContext * context) {
    (void)context;
}

void CharCliProfessionFree (CharCliContext * context) {
    (void)context;
}

void CharCliProfessionReset (CharCliContext * context) {
    (void)context;
}

void CharCliProfessionForget (CharCliContext * context, AgentId agent) {
    (void)context;
    (void)agent;
}
