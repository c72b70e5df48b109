// EventQueue: handler chains and their dispatch walk, the per-context queue, posting and draining.
#include "Engine/Event/EventInt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"

#include <atomic>
#include <new>

// Records are written into nodes of this size, so that a steady stream of
// small events reuses a few blocks instead of allocating per event.
#define EVT_NODE_BYTES      8192u
#define EVT_NODE_ROUNDING   1024u
#define EVT_RECORD_HEADER   4u

// The engine's input hooks; read on the context's worker at every turn.
static std::atomic<EventInputKeepProc> s_keepProc;

// Queued record header, followed by its data and padding to 4 bytes.
namespace {
struct QueueHdr {
    u16 id;             // with EVT_SOURCE_FLAG for a live record
    u16 bytes;
};
}
static_assert(sizeof(QueueHdr) == EVT_RECORD_HEADER, "queue record header is 4 bytes");

static unsigned RoundUp (unsigned value, unsigned unit) {
    return (value + unit - 1) / unit * unit;
}

void EventSetInputKeep (EventInputKeepProc proc) {
    s_keepProc.store(proc);
}

//============================================================================
// Handler chains
//============================================================================
static EventContext * CurrentContextForHandlers (unsigned id, EventHandlerProc handler) {
    EventContext * context = EvtContextGetCurrent();
    ASSERT(context);
    ASSERT(id < EVENTS);
    ASSERT(id != EVENT_TIMER);
    ASSERT(handler);
    return context;
}

void EventSetHandler (unsigned id, EventHandlerProc handler, int priority) {
    EventContext * context = CurrentContextForHandlers(id, handler);
    EvtHandlerList * chain  = &context->handlers[id];

    EvtHandler * record = new (MEM_ALLOCZ(sizeof(EvtHandler))) EvtHandler;
    record->cursor      = 0;
    record->proc        = handler;
    record->priority    = priority;

    // Before the first lower-priority handler: equal priorities keep their
    // registration order. Cursors of running walks are no handlers.
    EvtHandler * before = chain->Head();
    while (before && (before->cursor || before->priority >= priority))
        before = chain->Next(before);
    chain->Link(record, LIST_LINK_BEFORE, before);
}

void EventRemoveHandler (unsigned id, EventHandlerProc handler) {
    EventContext * context = CurrentContextForHandlers(id, handler);
    EvtHandlerList * chain  = &context->handlers[id];
    for (EvtHandler * record = chain->Head(); record; record = chain->Next(record)) {
        if (record->cursor || record->proc != handler)
            continue;
        record->~EvtHandler();
        MemFree(record);
        return;
    }
}

void EvtHandlersRelease (EventContext * context) {
    for (EvtHandlerList & chain : context->handlers) {
        while (EvtHandler * record = chain.Head()) {
            // A cursor lives on a walking stack; the engine never releases
            // handlers from inside a walk, so none can be here.
            ASSERT(!record->cursor);
            record->~EvtHandler();
            MemFree(record);
        }
    }
}

// Walks the chain behind a cursor, so that handlers may add and remove
// handlers, themselves included, while it runs.
static void EvtDispatch (EventContext * context, unsigned mode, unsigned id, unsigned bytes, const void * data,
                         void * result) {
    ASSERT(id < arrsize(context->handlers));
    EvtHandlerList * chain = &context->handlers[id];

    u32       stop = 0;
    EventInfo info = { mode, id, bytes, &stop, result };
    EvtHandler cursor;
    cursor.cursor   = 1;
    cursor.proc     = nullptr;
    cursor.priority = 0;
    chain->LinkHead(&cursor);

    for (;;) {
        EvtHandler * next = chain->Next(&cursor);
        if (!next)
            break;
        chain->Link(&cursor, LIST_LINK_AFTER, next);
        // Another walk of this id further up the stack: the handlers behind
        // its cursor are that walk's to run.
        if (next->cursor)
            break;
        next->proc(&info, data);
        if (stop)
            break;
    }
    chain->Unlink(&cursor);
}

//============================================================================
// Dispatch of one event
//============================================================================
static u32 ReadU32 (const void * data, unsigned bytes) {
    if (bytes < sizeof(u32))
        return 0;
    u32 value;
    MemCopy(&value, data, sizeof(value));
    return value;
}

void EventDispatchOne (EventContext * context, unsigned id, unsigned bytes, const void * data) {
    if (EventInputKeepProc keep = s_keepProc.load())
        keep(id, bytes, data);

    u8     resultArea[8];
    void * result = nullptr;
    switch (id) {
        case EVENT_UPDATE:
            context->gameClock = TimeContextAdvance(ReadU32(data, bytes));
            break;

        case EVENT_TIMERS_RAN:
            EvtTimersRun(context, context->gameClock);
            MemZero(resultArea, sizeof(resultArea));
            result = resultArea;
            break;

        case EVENT_START: {
            ASSERT(bytes >= sizeof(EventStartHeader));
            EventStartHeader header;
            MemCopy(&header, data, sizeof(header));
            TimeContextSet(header.fileTime, header.createMs);
            context->gameClock = header.createMs;
            context->flags |= EVENT_FLAG_STARTED;
            break;
        }

        case EVENT_QUIT:
            context->flags |= EVENT_FLAG_QUIT;
            break;
    }

    if (id >= EVENTS)
        return;

    u32 savedMode = context->flags & EVENT_FLAG_MODE_MASK;
    context->flags = (context->flags & ~EVENT_FLAG_MODE_MASK) | (EVENT_MODE_LIVE << EVENT_FLAG_MODE_SHIFT);
    EvtDispatch(context, EVENT_MODE_LIVE, id, bytes, data, result);
    context->flags = (context->flags & ~EVENT_FLAG_MODE_MASK) | savedMode;
}

//============================================================================
// Queue
//============================================================================
void EvtQueueInit (EvtQueue * queue) {
    OsCritSectInit(&queue->lock);
}

static void FreeNodes (EvtQueueNodeList * list) {
    while (EvtQueueNode * node = list->Head()) {
        node->link.~TLink();
        MemFree(node);
    }
}

void EvtQueueRelease (EvtQueue * queue) {
    FreeNodes(&queue->filled);
    FreeNodes(&queue->spare);
    OsCritSectDelete(&queue->lock);
}

// Under the queue lock: a node whose free space takes recordBytes, at the
// tail of the filled list.
static EvtQueueNode * NodeForRecord (EvtQueue * queue, unsigned recordBytes) {
    EvtQueueNode * node = queue->filled.Tail();
    if (node && node->dataSize - node->writePos >= recordBytes)
        return node;

    for (node = queue->spare.Head(); node; node = queue->spare.Next(node)) {
        if (node->dataSize >= recordBytes)
            break;
    }
    if (!node) {
        unsigned dataSize = recordBytes > EVT_NODE_BYTES ? RoundUp(recordBytes, EVT_NODE_ROUNDING) : EVT_NODE_BYTES;
        node              = (EvtQueueNode *)MEM_ALLOC(sizeof(EvtQueueNode) + dataSize);
        ListInitLink(&node->link);
        node->dataSize = dataSize;
    }
    node->readPos  = 0;
    node->writePos = 0;
    queue->filled.LinkTail(node);
    return node;
}

bool EvtQueueAppend (EvtQueue * queue, unsigned id, const void * data, unsigned bytes, const void * data2,
                     unsigned bytes2) {
    ASSERT_TEXT(!bytes || data, "!bytes || data");
    ASSERT_TEXT(!bytes2 || data2, "!bytes2 || data2");
    ASSERT_TEXT(id < EVT_SOURCE_FLAG, "hdr.id < SOURCE_FLAG");

    // The record's byte count is 16 bits wide: a longer record would be read
    // back short and the rest taken for further records.
    u64 totalBytes = (u64)bytes + bytes2;
    if (totalBytes > EVENT_RECORD_MAX_BYTES) {
        LogPrint(LOG_ERROR, "Event %u of %u + %u bytes refused", id, bytes, bytes2);
        return false;
    }
    unsigned recordBytes = RoundUp(EVT_RECORD_HEADER + (unsigned)totalBytes, 4);

    COsCritSectLock lock(&queue->lock);
    if (queue->closed)
        return false;
    // Nothing follows a quit: the context ends with the turn that delivers it.
    if (id == EVENT_QUIT)
        queue->closed = true;

    EvtQueueNode * node = NodeForRecord(queue, recordBytes);
    ASSERT_TEXT(node->dataSize >= recordBytes, "ptr->dataSize >= totalBytes");
    u8 * term = node->Data() + node->writePos;
    ASSERT_TEXT(term + recordBytes <= node->Data() + node->dataSize, "node->term + bytes <= node->data + node->dataSize");

    QueueHdr hdr;
    hdr.id    = (u16)(id | (queue->live ? EVT_SOURCE_FLAG : 0));
    hdr.bytes = (u16)totalBytes;
    MemCopy(term, &hdr, sizeof(hdr));
    if (bytes)
        MemCopy(term + sizeof(hdr), data, bytes);
    if (bytes2)
        MemCopy(term + sizeof(hdr) + bytes, data2, bytes2);
    // Padding is zeroed so that a node's bytes never depend on old contents.
    unsigned used = EVT_RECORD_HEADER + (unsigned)totalBytes;
    if (used < recordBytes)
        MemZero(term + used, recordBytes - used);
    node->writePos += recordBytes;
    return true;
}

bool EventQueueAppend (EventContext * context, unsigned id, const void * data, unsigned bytes, const void * data2,
                       unsigned bytes2) {
    ASSERT(context);
    return EvtQueueAppend(&context->queue, id, data, bytes, data2, bytes2);
}

void EventDrainQueue (EventContext * context) {
    EvtQueue *       queue = &context->queue;
    EvtQueueNodeList taken;

    OsCritSectEnter(&queue->lock);
    // Spare nodes are trimmed only when records are waiting, so an idle
    // context keeps its blocks for the next burst.
    if (!queue->filled.Empty() && !queue->spare.Empty())
        FreeNodes(&queue->spare);
    // Records posted while this drain runs wait for the next one.
    taken.Splice(&queue->filled, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    OsCritSectLeave(&queue->lock);

    while (EvtQueueNode * node = taken.Head()) {
        while (node->readPos < node->writePos && !(context->flags & EVENT_FLAG_QUIT)) {
            ASSERT(node->writePos - node->readPos >= EVT_RECORD_HEADER);
            const u8 * record = node->Data() + node->readPos;
            QueueHdr   hdr;
            MemCopy(&hdr, record, sizeof(hdr));
            unsigned recordBytes = RoundUp(EVT_RECORD_HEADER + hdr.bytes, 4);
            ASSERT(recordBytes <= node->writePos - node->readPos);
            node->readPos += recordBytes;
            unsigned id = hdr.id & ~EVT_SOURCE_FLAG;
            EventDispatchOne(context, id, hdr.bytes, hdr.bytes ? record + sizeof(hdr) : nullptr);
            // Posted records carry what the network client hands the screens,
            // a saved password among it: once the handlers ran, the bytes
            // must not linger in a spare node.
            if (id == EVENT_POST && hdr.bytes)
                MemZeroSecure(const_cast<u8 *>(record) + sizeof(hdr), hdr.bytes);
        }
        if (node->readPos < node->writePos)
            break;
        COsCritSectLock lock(&queue->lock);
        queue->spare.LinkTail(node);
    }

    // What a quit left unread goes back in front of anything posted since.
    if (!taken.Empty()) {
        COsCritSectLock lock(&queue->lock);
        queue->filled.Splice(&taken, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    }
}

//============================================================================
// Posting
//============================================================================
bool EventPost (EventContext * context, u32 target, u32 code, const void * data, unsigned bytes) {
    ASSERT(context);
    ASSERT_TEXT(!bytes || data, "!bytes || data");
    if (bytes > EVENT_POST_MAX_BYTES) {
        LogPrint(LOG_ERROR, "Event post of %u bytes refused", bytes);
        return false;
    }
    EventPostHeader header = { code, target, bytes };
    return EvtQueueAppend(&context->queue, EVENT_POST, &header, sizeof(header), data, bytes);
}

void EventContextSetBit (EventContext * context, u32 bit) {
    ASSERT(context);
    EvtQueueAppend(&context->queue, EVENT_RESOURCE_BIT, &bit, sizeof(bit), nullptr, 0);
}
