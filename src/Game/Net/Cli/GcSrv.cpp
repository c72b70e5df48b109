// GcSrv: the main context's side of the network client's sockets, one record per live socket.
#include "Game/Net/Cli/GcSrv.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/GcTrans.h"

#include <new>
#include <stddef.h>

struct GcSrvRec {
    TLink          link;
    u32            connectionId;
    NtSocket *     socket;
    GcConnRec *    record;
    void *         state;
    GcProtocolProc handler;
};

// One socket per server at most: a list serves as the table.
static TListBase s_recs(offsetof(GcSrvRec, link));

static GcProtocolProc HandlerOf (u32 protocol) {
    switch (protocol) {
        case GC_PROTOCOL_AUTH:
            return GcAuthCmd;
        case GC_PROTOCOL_GAME:
            return GcGameCmd;
        DEFAULT_FATAL(protocol);
    }
}

static GcSrvRec * Find (u32 connectionId) {
    for (GcSrvRec * rec = (GcSrvRec *)s_recs.Head(); rec; rec = (GcSrvRec *)s_recs.Next(rec)) {
        if (rec->connectionId == connectionId)
            return rec;
    }
    return nullptr;
}

static void Close (GcSrvRec * rec) {
    rec->handler(GC_SRV_CLOSED, rec->socket, 0, nullptr, &rec->state);
    if (rec->record)
        GcConnRecRelease(rec->record);
    s_recs.Unlink(rec);
    rec->~GcSrvRec();
    MemFree(rec);
}

void GcSrvCallback (const EventInfo * info, const void * data) {
    EventPostHeader header;
    MemCopy(&header, data, sizeof(header));
    const u8 * body = (const u8 *)data + sizeof(header);
    switch (header.code) {
        case GC_CONN_FAILED: {
            u32 protocol;
            MemCopy(&protocol, body, sizeof(protocol));
            HandlerOf(protocol)(GC_SRV_CONNECT_FAILED, nullptr, 0, nullptr, nullptr);
            break;
        }
        case GC_CONN_UP: {
            GcConnUp up;
            MemCopy(&up, body, sizeof(up));
            if (EventIsPlayback()) {
                up.socket = nullptr;
                up.record = nullptr;
            }
            GcSrvRec * rec    = new (MemAlloc(sizeof(GcSrvRec), MEM_ZERO, __FILE__, __LINE__)) GcSrvRec;
            rec->connectionId = up.connectionId;
            rec->socket       = up.socket;
            rec->record       = up.record;
            rec->handler      = HandlerOf(up.protocol);
            s_recs.LinkTail(rec);
            if (!rec->handler(GC_SRV_CONNECTED, up.socket, sizeof(up), &up, &rec->state) && up.socket) {
                GcConnAbandon(up.record);
                ExeSockDisconnect(up.socket);
            }
            break;
        }
        case GC_CONN_DOWN:
            if (GcSrvRec * rec = Find(header.target)) {
                rec->handler(GC_SRV_DISCONNECTED, rec->socket, 0, nullptr, &rec->state);
                EventPost(EventContextGetActive(), header.target, GC_CONN_CLOSE, nullptr, 0);
            }
            break;
        case GC_CONN_CLOSE:
            if (GcSrvRec * rec = Find(header.target))
                Close(rec);
            break;
        case GC_CONN_DATA:
            if (GcSrvRec * rec = Find(header.target)) {
                if (!rec->handler(GC_SRV_DATA, rec->socket, header.bytes, body, &rec->state) && rec->socket) {
                    GcConnAbandon(rec->record);
                    ExeSockDisconnect(rec->socket);
                }
            }
            break;
        case GC_CONN_LOOKUP_DONE:
            break;
        default:
            // Other kinds belong to other handlers.
            if (!GcPortalNotifyOnPost(header.code, body, header.bytes))
                return;
            break;
    }
    *info->stop = 1;
    GcTransRunQueue();
}

void GcSrvDisconnectAll () {
    for (GcSrvRec * rec = (GcSrvRec *)s_recs.Head(); rec; rec = (GcSrvRec *)s_recs.Next(rec)) {
        if (rec->socket)
            ExeSockDisconnect(rec->socket);
    }
}

void GcSrvCloseAll () {
    while (GcSrvRec * rec = (GcSrvRec *)s_recs.Head())
        Close(rec);
}
