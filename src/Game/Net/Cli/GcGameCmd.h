// GcGameCmd: the game-server hand-over and the one connection to a game server.
#pragma once

#include "Base/Rtl/Types.h"

struct NtSocket;

// Registers (unregisters) the hand-over's own messages of the game channel;
// run by GcApiInit (GcApiShutdown).
void GcGameCmdRegister ();
void GcGameCmdUnregister ();

// The game server's protocol handler (GcSrv's codes); true keeps the socket.
bool GcGameCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state);

// Why the game connection ended: 0 while it is usable, 1 left, 5 the connect
// failed, 7 lost or left on error, else the server's reason. It is the status
// that game-server transactions see.
u32 GcGameGetError ();

// Leaves the game connection: error 0 is a normal leave, else an error.
void GcGameDisconnect (u32 error);
