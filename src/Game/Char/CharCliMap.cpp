// CharCliMap: the explored map, the progress and location bits, the map position and the files the server asks for.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the explored-map area fills these.
void CharCliMapInit (CharCliContext * context) {
    (void)context;
}

void CharCliMapFree (CharCliContext * context) {
    (void)context;
}

void CharCliMapReset (CharCliContext * context) {
    (void)context;
}
