// ChCliScore: the score module: the score history of the current game in time slices.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the score module fills these.
void CharCliScoreInit (CharCliContext * context) {
    (void)context;
}

void CharCliScoreFree (CharCliContext * context) {
    (void)context;
}
