// GcConn: the network client's connections to the authentication and game servers.
// Socket events arrive on workers; they leave here only as notifications posted to the main context.
#pragma once

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Types.h"

struct EventContext;
struct GcConnRec;
struct MsgQueue;

// Notification kinds posted under EVENT_POST for GcSrvCallback.
enum {
    GC_CONN_FAILED      = 4, // u32 protocol: a connect failed and no retry is left
    GC_CONN_UP          = 5, // GcConnUp: a connection is up
    GC_CONN_DOWN        = 6, // target = connection id: the peer disconnected
    GC_CONN_CLOSE       = 7, // target = connection id: close the socket record (posted by GcSrv)
    GC_CONN_DATA        = 8, // target = connection id: the received bytes
    GC_CONN_LOOKUP_DONE = 9, // the current name choice's look-up finished
};

// The data of GC_CONN_UP. 60 bytes with 4-byte pointers; the two pointers
// grow on 64-bit and the field order stays.
struct GcConnUp {
    NtSocket *  socket;
    GcConnRec * record;
    ExeAddr     peer;
    u32         protocol;
    u32         connectionId;
    u8          seed[20]; // fresh random bytes that seed the key exchange
};

// The main context, the port for look-ups and game addresses.
void GcConnInit (EventContext * context, unsigned serverPort);
// Stops every connect and look-up; no notification is posted afterwards.
void GcConnStop ();
// Waits (10 ms steps) until every connection record and look-up is gone;
// GcConnStop must have run.
void GcConnWait ();

// The explicit authentication-server address (option `authsrv`); null
// clears it. Look-up results are never used while it is set.
void GcConnSetExplicitAddress (const ExeAddr * addr);
// Flags of the authentication server's name (DNS_NAME_FQDN for `fqdn`).
void GcConnSetNameFlags (unsigned flags);
// The last authentication server that answered (all zero: none). A change
// is kept in the local archive (file 2, stream 2) with the time, and read
// back by GcConnInit while less than 43,199 seconds old.
void GcConnSetCachedAddress (const ExeAddr * addr);
// False (and all zero) while none is known.
bool GcConnGetCachedAddress (ExeAddr * addr);

// The network client's flush queue (GcApiInit creates it, GcApiShutdown
// destroys it): the live message connections join it after their key exchange.
void       GcConnSetFlushQueue (MsgQueue * queue);
MsgQueue * GcConnGetFlushQueue ();

// Connects to the authentication server under the name choice (1: the
// current one, 0: the only name); true when that changed the choice.
bool GcConnAuthConnect (unsigned choice);
// A connection to a game server at the address with the server port, whose
// first bytes are the data.
void GcConnGameConnect (u32 protocol, const ExeAddr * addr, const void * data, unsigned bytes);
// Disconnects or cancels every connection of the protocol.
void GcConnCancel (u32 protocol);
// GC_STATUS_PENDING while a look-up runs or an authentication connection is
// being made or up, else 58 with addresses known, else 26.
int GcConnAuthStatus ();

// The look-up's completion (any thread).
void GcConnLookupDone (unsigned choice, unsigned count, const ExeAddr addrs[]);

// Drops one reference of a record that came with GC_CONN_UP.
void GcConnRecRelease (GcConnRec * record);
// The main context refused what came on the record's socket and closes it:
// the record stops being the authentication connection at once, so that a
// request made before a worker sees the socket close connects anew.
void GcConnAbandon (GcConnRec * record);
