// GcAuthInt: what the authentication session shares with its senders and tests, inside the game-client API.
#pragma once

#include "Base/Rtl/Types.h"

struct GcAuthSession;
struct MsgConn;

// The message connection's key-exchange callback: code 0 sends the client's
// identity (messages 1, 2 and 22) and lets data leave at once; a refusal
// sends nothing.
bool GcAuthKeyDone (void * userContext, bool refused, u32 code);

// The current session (the one whose hello was accepted), or null.
GcAuthSession * GcAuthCurrent ();
MsgConn *       GcAuthSessionConn (GcAuthSession * session);
// The server salt of the session's hello: an input of every password proof.
u32             GcAuthSessionSalt (GcAuthSession * session);
// The language word last set (0 none, else 1..10).
u32             GcAuthLanguage ();
void            GcAuthSetLanguageWord (u32 language);
