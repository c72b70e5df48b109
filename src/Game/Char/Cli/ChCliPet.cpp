// ChCliPet: the pet module: the pets of the current game with their owners and behaviour.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the pet module fills these.
void CharCliPetInit (CharCliContext * context) {
    (void)context;
}

void CharCliPetFree (CharCliContext * context) {
    (void)context;
}

void CharCliPetReset (CharCliContext * context) {
    (void)context;
}

void CharCliPetForget (CharCliContext * context, AgentId agent) {
    (void)context;
    (void)agent;
}
