// GcTrans: the game-client API's transactions, run one after the other with their results posted to the main context.
// The head of the list is the running transaction; replies find theirs by transaction id.
#include "Game/Net/Cli/GcTrans.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcPortalWeb.h"

//============================================================================
// State
//============================================================================
static TListBase      s_transList;
static u32            s_lastTransId;
static EventContext * s_context;
// Set while the runner steps a transaction: a request made from inside a
// step (a result handler asking again) is only queued; the running loop
// reaches it when the head changes.
static bool s_running;

//============================================================================
// The connection layer's own links
//============================================================================
static int QueryServer (u32 protocol, u32 * token) {
    switch (protocol) {
        case GC_PROTOCOL_AUTH:
            return GcAuthCmdQueryServerError(token);
        case GC_PROTOCOL_GAME:
            *token = 0;
            return (int)GcGameGetError();
        DEFAULT_FATAL(protocol);
    }
}

static void LeaveGame () {
    GcGameDisconnect(0);
}

static const GcTransLinks s_connLinks = {
    GcConnAuthConnect,
    QueryServer,
    LeaveGame,
    NetGameClientIsAuthReady,
};
static GcTransLinks s_links = s_connLinks;

void GcTransSetLinks (const GcTransLinks * links) {
    s_links = links ? *links : s_connLinks;
}

bool GcTransAuthConnect (unsigned choice) {
    return s_links.authConnect(choice);
}

void GcTransSetLastId (u32 value) {
    s_lastTransId = value;
}

//============================================================================
// GcTrans
//============================================================================
void * GcTrans::operator new (size_t bytes) {
    return MemAlloc(bytes, MEM_ZERO, __FILE__, __LINE__);
}

void GcTrans::operator delete (void * block, size_t bytes) {
    // Requests keep password hashes, proofs and log-in tokens: none of it
    // stays behind in the heap.
    MemZeroSecure(block, bytes);
    MemFree(block);
}

GcTrans::GcTrans (u32 typeWord, u32 protocol)
    : m_type(typeWord), m_protocol(protocol), m_state(GC_TRANS_STATE_NEW), m_error(0), m_token(0) {
    ASSERT(protocol == GC_PROTOCOL_AUTH || protocol == GC_PROTOCOL_GAME);
    // 0 is never an id: it stands for "no transaction" in replies and in the
    // hand-over's running id.
    m_transId     = s_lastTransId == 0xFFFFFFFF ? 1 : s_lastTransId + 1;
    s_lastTransId = m_transId;

    // The link's place is the same in every derived type; the list learns it
    // from the first transaction.
    u32 linkOffset = (u32)((uintptr_t)&m_link - (uintptr_t)this);
    if (s_transList.LinkOffset() == LINK_OFFSET_UNINIT)
        s_transList.SetLinkOffset(linkOffset);
    ASSERT(s_transList.LinkOffset() == linkOffset);
    s_transList.LinkTail(this);
}

GcTrans::~GcTrans () {
    m_link.Unlink();
}

bool GcTrans::OnConnect () {
    s_links.authConnect(1);
    return true;
}

void GcTrans::PostResult (u32 kind, void * record, unsigned bytes) {
    ASSERT(record && bytes >= sizeof(u32));
    MemCopy(record, &m_error, sizeof(u32));
    if (s_context)
        EventPost(s_context, 0, kind, record, bytes);
}

//============================================================================
// The step procedure: one transaction as far as it goes without waiting
//============================================================================
static void Finish (GcTrans * trans) {
    trans->OnPostEvent();
    if (trans->m_error == GC_ERROR_SESSION || (trans->m_type & GC_TRANS_FLAG_SESSION)) {
        u32 ready = s_links.isAuthReady() ? 1 : 0;
        if (s_context)
            EventPost(s_context, 0, GC_KIND_AUTH_READY, &ready, sizeof(ready));
    }
    delete trans;
}

static void Step (GcTrans * trans) {
    for (;;) {
        if (trans->m_error || trans->m_state == GC_TRANS_STATE_COMPLETE) {
            Finish(trans);
            return;
        }

        u32 oldState = trans->m_state;
        switch (oldState) {
            case GC_TRANS_STATE_NEW:
                if (!trans->OnConnect())
                    return;
                trans->m_state = GC_TRANS_STATE_CONNECTING;
                break;

            case GC_TRANS_STATE_CONNECTING: {
                u32 token  = 0;
                int status = s_links.queryServer(trans->m_protocol, &token);
                if (status == GC_STATUS_PENDING)
                    return;
                if (status) {
                    trans->m_error = (u32)status;
                    break;
                }
                trans->m_token = token;
                trans->OnSendTrans();
                trans->m_state = GC_TRANS_STATE_SENT;
                break;
            }

            case GC_TRANS_STATE_SENT: {
                u32 token  = 0;
                int status = s_links.queryServer(trans->m_protocol, &token);
                if (status == GC_STATUS_PENDING)
                    trans->m_error = GC_ERROR_LOST;
                else if (status)
                    trans->m_error = (u32)status;
                else if (token != trans->m_token)
                    // Another session took over: it never saw this request.
                    trans->m_error = GC_ERROR_LOST;
                else
                    return;
                break;
            }

            DEFAULT_FATAL(m_state);
        }
        ASSERT_TEXT(trans->m_error || trans->m_state != oldState, "m_error || (m_state != oldState)");
    }
}

//============================================================================
// The queue
//============================================================================
void GcTransInit (EventContext * context) {
    s_context = context;
}

void GcTransDestroyAll () {
    while (GcTrans * trans = GcTransHead())
        delete trans;
    s_context = nullptr;
}

GcTrans * GcTransHead () {
    // The list learns its link's place from the first transaction; until
    // then it is empty, and a server's reply may still ask it.
    if (s_transList.LinkOffset() == LINK_OFFSET_UNINIT)
        return nullptr;
    return (GcTrans *)s_transList.Head();
}

void GcTransRunQueue () {
    if (s_running)
        return;
    s_running = true;
    for (GcTrans * head = GcTransHead(); head;) {
        Step(head);
        GcTrans * next = GcTransHead();
        if (next == head)
            break;
        head = next;
    }
    s_running = false;
}

void GcTransCancel (u32 mask) {
    u32 flags = mask & 0xFFFF0000;
    u32 type  = mask & GC_TRANS_TYPE_MASK;
    for (GcTrans * trans = GcTransHead(); trans; trans = (GcTrans *)s_transList.Next(trans)) {
        if ((trans->m_type & flags) || trans->Type() == type)
            trans->m_error = GC_ERROR_CANCELLED;
    }
    if (mask & GC_TRANS_FLAG_LEAVE)
        s_links.leaveGame();
}

void NetGameClientCancel (u32 type) {
    LogPrint(LOG_DEBUG, "%S", L"NetGameClientCancel");
    // A portal log-in is mostly web-portal steps before its transaction
    // exists: those are abandoned too.
    if ((type & GC_TRANS_TYPE_MASK) == GC_TRANS_PORTAL_LOGIN)
        GcPortalNotifyCancel();
    GcTransCancel(type & GC_TRANS_TYPE_MASK);
    GcTransRunQueue();
}

GcTrans * GcTransFind (u32 transId) {
    for (GcTrans * trans = GcTransHead(); trans; trans = (GcTrans *)s_transList.Next(trans)) {
        if (trans->m_transId == transId)
            return trans;
    }
    return nullptr;
}

GcTrans * GcTransFindSent (u32 transId, u32 type) {
    GcTrans * trans = GcTransFind(transId);
    if (!trans || trans->m_state != GC_TRANS_STATE_SENT)
        return nullptr;
    if (type != GC_TRANS_ANY_TYPE && trans->Type() != type)
        return nullptr;
    return trans;
}

bool GcTransComplete (u32 transId, u32 error) {
    GcTrans * trans = GcTransFindSent(transId, GC_TRANS_ANY_TYPE);
    if (!trans)
        return false;
    trans->m_state = GC_TRANS_STATE_COMPLETE;
    trans->m_error = error;
    return error == 0;
}
