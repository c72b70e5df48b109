// GcAccount: the client-wide account state the log-in and character requests keep.
#pragma once

#include "Base/Rtl/Types.h"

// The account id of the log-in reply and the current character id (zero
// while none is known): the game-server hand-over carries both.
void GcAccountGetIds (u8 accountId[16], u8 characterId[16]);

// 1 when a current character name is set and the session is logged in.
bool NetGameClientIsAuthReady ();
