// ChCliHero: the hero module: the account's hero pool and the heroes active in the world.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the hero module fills these.
void CharCliHeroInit (CharCliContext * context) {
    (void)context;
}

void CharCliHeroFree (CharCliContext * context) {
    (void)context;
}

void CharCliHeroReset (CharCliContext * context) {
    (void)context;
}

void CharCliHeroForget (CharCliContext * context, AgentId agent) {
    (void)context;
    (void)agent;
}

void HeroSetAiMode (AgentId agent, u32 aiMode) {
    (void)agent;
    (void)aiMode;
}

void HeroSetTarget (AgentId agent, AgentId target) {
    (void)agent;
    (void)target;
}
