// CharCli: the character client: what is sent for the controlled character.
// LEAST STAND-IN: never a controlled character; the character client sends the blob to the game server.
#include "Game/Char/CharCli.h"

bool CharCliSavePrefData (unsigned bytes, const void * data) {
    (void)bytes;
    (void)data;
    // No character is ever controlled before the game connection exists;
    // the caller keeps the blob pending until one is.
    return false;
}
