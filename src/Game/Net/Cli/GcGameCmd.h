// GcGameCmd: the game-server hand-over and the one connection to a game server.
#pragma once

#include "Base/Rtl/Types.h"

// Why the game connection ended: 0 while it is usable, 1 left, 5 the connect
// failed, 7 lost or left on error, else the server's reason. It is the status
// that game-server transactions see.
u32 GcGameGetError ();

// Leaves the game connection: error 0 is a normal leave, else an error.
void GcGameDisconnect (u32 error);
