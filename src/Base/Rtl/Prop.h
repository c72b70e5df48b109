// Prop: property contexts, the per-event-context home of each component's state.
#pragma once

#include "Base/Rtl/Types.h"

#define PROP_SLOTS 24

enum {
    PROP_SLOT_RANDOM     = 0,
    PROP_SLOT_TIME       = 1,
    PROP_SLOT_AGENT      = 2,
    PROP_SLOT_EVENT      = 3,
    PROP_SLOT_MAP        = 5,
    PROP_SLOT_TEXT       = 6,
    PROP_SLOT_FILECLI    = 8,
    PROP_SLOT_MSG        = 9,
    PROP_SLOT_ACCOUNT    = 10,
    PROP_SLOT_CHAR       = 11,
    PROP_SLOT_CINEMATIC  = 12,
    PROP_SLOT_GADGET     = 14,
    PROP_SLOT_GUILD      = 15,
    PROP_SLOT_ITEM       = 16,
    PROP_SLOT_MISSION    = 17,
    PROP_SLOT_PARTY      = 19,
    PROP_SLOT_TRADE      = 22,
};

enum {
    PROP_FLAG_INTERACTIVE = 1,
    PROP_FLAG_NO_CREATE   = 2,
};

struct PropContext {
    void *    slots[PROP_SLOTS];
    uintptr_t notInteractive;   // 1 unless created with PROP_FLAG_INTERACTIVE
};

// Reserved "no context" value: reads through it give 0, writes assert.
#define PROP_CONTEXT_INVALID ((PropContext *)~(uintptr_t)0)

typedef void * (*PropCreateProc)();
typedef void   (*PropDestroyProc)(void * object);

void          PropRegisterCreateProc (unsigned slot, PropCreateProc proc);
void          PropRegisterDestroyProc (unsigned slot, PropDestroyProc proc);
PropContext * PropContextCreate (unsigned flags);
void          PropContextDestroy (PropContext * context);
PropContext * PropContextGet ();
void          PropContextSet (PropContext * context);
void *        PropGet (unsigned slot);
void          PropSet (unsigned slot, void * value);
bool          PropIsInteractive ();
// True while no property context is current on the thread (start-up,
// shutdown, threads outside every event context).
bool          PropIsDefault ();
