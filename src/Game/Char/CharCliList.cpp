// CharCliList: the accumulated lists, rewards and score values, the dialog notices and the messages forwarded to the sub-modules.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the list area fills these.
void CharCliListInit (CharCliContext * context) {
    (void)context;
}

void CharCliListFree (CharCliContext * context) {
    (void)context;
}

void CharCliListReset (CharCliContext * context) {
    (void)context;
}
