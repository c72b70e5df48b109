// ChCliAttrib: the attribute module: per agent, attribute ranks, points and the changes the server has not yet confirmed.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the attribute module fills these.
void CharCliAttribInit (CharCliContext * context) {
    (void)context;
}

void CharCliAttribFree (CharCliContext * context) {
    (void)context;
}

void CharCliAttribReset (CharCliContext * context) {
    (void)context;
}

void CharCliAttribForget (CharCliContext * context, AgentId agent) {
    (void)context;
    (void)agent;
}
