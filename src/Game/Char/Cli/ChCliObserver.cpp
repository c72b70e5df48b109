// ChCliObserver: the observer module: the observed agent or marker and the teams ranked around it.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the observer module fills these.
void CharCliObserverInit (CharCliContext * context) {
    (void)context;
}

void CharCliObserverFree (CharCliContext * context) {
    (void)context;
}

void CharCliObserverReset (CharCliContext * context) {
    (void)context;
}
