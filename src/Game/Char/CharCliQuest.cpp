// CharCliQuest: challenges with their markers, the map markers, the objectives and the notes.
#include "Game/Char/CharCliInt.h"

// LEAST STAND-IN: keeps nothing; the challenge area fills these.
void CharCliQuestInit (CharCliContext * context) {
    (void)context;
}

void CharCliQuestFree (CharCliContext * context) {
    (void)context;
}

void CharCliQuestReset (CharCliContext * context) {
    (void)context;
}

bool CharCliMarkerGet (u32 markerId, CharCliMarker * out) {
    (void)markerId;
    *out = CharCliMarker{};
    return false;
}
