// EventInt: the event engine's own records shared by its contexts, queues and timers.
#pragma once

#include "Engine/Event/Event.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/PriQ.h"
#include "Base/Rtl/Prop.h"

#include <stddef.h>

// Bit 15 of a queued record's id: the record arose in this process.
constexpr u32 EVT_SOURCE_FLAG = 0x8000u;

//============================================================================
// Handler chains
//============================================================================
// A registration, or a running walk's place in the chain (cursor 1).
struct EvtHandler {
    u32              cursor   = 0;
    EventHandlerProc proc     = nullptr;
    i32              priority = 0;
    TLink            link;
};
typedef LIST_DECL(EvtHandler, link) EvtHandlerList;

//============================================================================
// Queue
//============================================================================
// A block of records; its data area follows the header.
struct EvtQueueNode {
    TLink link;
    u32   readPos;
    u32   writePos;
    u32   dataSize;
    u8 *  Data () { return (u8 *)(this + 1); }
};
typedef LIST_DECL(EvtQueueNode, link) EvtQueueNodeList;

struct EvtQueue {
    OsCritSect       lock;
    bool             closed = false;    // a quit is queued: nothing more goes in
    bool             live   = false;    // records carry EVT_SOURCE_FLAG
    EvtQueueNodeList filled;        // in order; the tail takes new records
    EvtQueueNodeList spare;
};

//============================================================================
// Timers
//============================================================================
struct EvtTimer {
    EventHandlerProc proc    = nullptr;
    u32              param   = 0;
    u32              setTime = 0;   // game clock when set
    u32              depth   = 0;   // how deep inside one timer run it was set (see EventTimer.cpp)
    CPriority        due;           // game-clock due time
};

//============================================================================
// Context
//============================================================================
struct EventContext {
    u32              flags          = 0;
    PropContext *    prop           = nullptr;
    CPriority        sched;         // scheduler heap node; its priority is the due time (machine ms)
    u32              serial         = 0;    // tie-break among equal due times
    u32              boundWorker    = 0;    // 0 = none
    u32              lastTurnMs     = 0;
    u32              createMs       = 0;
    u32              gameClock      = 0;
    u64              frameStart     = 0;    // performance counter at the last paced frame
    u32              mapId          = 0;
    u32              timerCallDepth = 0;    // depth of the timer being called + 1; 0 outside timer calls
    EvtHandlerList   handlers[EVENTS];
    EvtQueue         queue;
    TPriQ<EvtTimer>  timers;

    EventContext () : timers(PriQMemberOffset(&EvtTimer::due)) {}
};

// Contexts (EventContext.cpp).
EventContext * EvtContextGetCurrent ();     // null when none is current

// Handlers, queue and dispatch (EventQueue.cpp).
void EvtHandlersRelease (EventContext * context);
void EvtQueueInit (EvtQueue * queue);
void EvtQueueRelease (EvtQueue * queue);
bool EvtQueueAppend (EvtQueue * queue, unsigned id, const void * data, unsigned bytes, const void * data2,
                     unsigned bytes2);
void EventDispatchOne (EventContext * context, unsigned id, unsigned bytes, const void * data);
void EventDrainQueue (EventContext * context);

// Timers (EventTimer.cpp).
void EvtTimersRun (EventContext * context, u32 clock);
void EvtTimersRelease (EventContext * context);
