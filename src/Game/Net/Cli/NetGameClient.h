// NetGameClient: the game-client API as the shell and the preferences see it.
// The network client's start and stop, the account's session words and preference blob.
#pragma once

#include "Base/Rtl/Types.h"

struct ExeAddr;

//============================================================================
// Life of the network client (the main context's game start and quit)
//============================================================================
// 1, or 0 when the client cannot run (the caller then stops the program).
bool GcApiInit (unsigned serverPort);
void GcApiShutdown ();

// "a.b.c.d[:port]" as ExeAddrFromString reads it, default port 6112: that one
// address becomes the authentication server. A text that is no numeric
// address clears the choice (logged as an error).
void GcSetAuthServerAddress (const wchar_t * text);
// True while an address was chosen with GcSetAuthServerAddress.
bool GcHasAuthServerAddress ();
// The chosen address (port set); false and *addr untouched when none is.
bool GcGetAuthServerAddress (ExeAddr * addr);

//============================================================================
// Session words
//============================================================================
// The install-location word of start-up: 1 when the program runs from its
// installed place (or beside its archive or snapshot), else 0.
void     NetGameClientSetInstallFlag (u32 value);
u32      NetGameClientGetInstallFlag ();

// The account's current and home regions; 0 before a log-in.
unsigned NetGameClientGetRegion ();
unsigned NetGameClientGetHomeRegion ();

//============================================================================
// Account preference blob
//============================================================================
#define NET_AUTH_DATA_MAX 2048

// Hands the account's preference blob to the authentication server. True
// without sending when it equals the blob last known; false while the
// session is not logged in (the caller keeps it pending). More than
// NET_AUTH_DATA_MAX bytes is fatal ("bytes <= sizeof(trans->m_authData)").
bool NetGameClientSetAuthData (unsigned bytes, const void * data);
