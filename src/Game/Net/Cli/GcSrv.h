// GcSrv: the main context's side of the network client's sockets, one record per live socket.
#pragma once

#include "Base/Rtl/Types.h"

struct EventInfo;
struct NtSocket;

// Socket event codes handed to a protocol handler.
enum {
    GC_SRV_CONNECT_FAILED = 0,
    GC_SRV_CONNECTED      = 1, // data: the GcConnUp of the connection
    GC_SRV_DISCONNECTED   = 2,
    GC_SRV_CLOSED         = 3, // release everything
    GC_SRV_DATA           = 4,
};
// A protocol handler (GcAuthCmd, GcGameCmd): true keeps the socket.
typedef bool (*GcProtocolProc)(unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state);

// The main context's handler of EVENT_POST for the connection notifications;
// after each it runs the transaction queue.
void GcSrvCallback (const EventInfo * info, const void * data);
// Disconnects every socket (shutdown).
void GcSrvDisconnectAll ();
// Closes every socket record (shutdown, after GcConnStop).
void GcSrvCloseAll ();
