// GcAccount: the client-wide account state the log-in and character requests keep.
// LEAST STAND-IN: no log-in has happened, so no account or character is known.
#include "Game/Net/Cli/GcAccount.h"

#include <string.h>

void GcAccountGetIds (u8 accountId[16], u8 characterId[16]) {
    memset(accountId, 0, 16);
    memset(characterId, 0, 16);
}

bool NetGameClientIsAuthReady () {
    return false;
}
