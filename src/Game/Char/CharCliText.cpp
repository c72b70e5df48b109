// CharCliText: the account name record, the server's coded texts assembled from fragments, and its notices.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the text area fills these.
void CharCliTextInit (CharCliContext * context) {
    (void)context;
}

void CharCliTextFree (CharCliContext * context) {
    (void)context;
}

void CharCliTextReset (CharCliContext * context) {
    (void)context;
}
