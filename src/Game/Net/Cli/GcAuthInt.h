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

// TEST SEAM ONLY: the next NetGameClientGetClientGuid makes the GUID again
// from the archive's record, as a new run would.
void GcAuthCmdResetGuidForTest ();
// TEST SEAM ONLY: forgets the language, the check value and the last hello.
void GcAuthCmdResetForTest ();
// TEST SEAM ONLY: the senders hand their words to the procedure instead of
// the current session (the server salt of a proof is then 0), so requests
// can be driven without a server. Null puts the session back.
typedef void (*GcAuthSendProc)(const uintptr_t words[], unsigned count);
void GcAuthSetSendForTest (GcAuthSendProc proc);
