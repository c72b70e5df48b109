// GcAuthCmd: the authentication-server connection's session and the client's messages on it.
#pragma once

#include "Base/Rtl/Types.h"

struct NtSocket;

// Registers the authentication channel's tables and opens the cached chat
// filter list (archive file 10); run by GcApiInit. Unregister undoes both, so
// the client can start again in the same process.
void GcAuthCmdRegister ();
void GcAuthCmdUnregister ();

// The authentication server's protocol handler (GcSrv's codes); true keeps the socket.
bool GcAuthCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state);

// 0 with the current session's connection id while a session is current;
// else connectionId 0 and GC_STATUS_PENDING while one is being made, or the
// connection layer's status (26 no address known, 58 no connection made).
int GcAuthCmdQueryServerError (u32 * connectionId);

// 1 when a current character name is set and the session is logged in.
bool NetGameClientIsAuthReady ();
