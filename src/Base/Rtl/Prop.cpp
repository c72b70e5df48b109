// Prop: property contexts: per-context component slots, created in order, destroyed in reverse.
#include "Base/Rtl/Prop.h"
#include "Base/Os/Win32/OsThreadSlot.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Random.h"

#include <atomic>

static PropCreateProc  s_createProcs[PROP_SLOTS];
static PropDestroyProc s_destroyProcs[PROP_SLOTS];
// Slot 0 holds a generator from the start, so random draws work before any
// event context exists.
static PropContext     s_defaultContext = { { &g_randomDefaultGen }, 0 };

// Each thread's current context, read by every PropGet: a thread slot, since
// a thread_local here is emulated and takes a lock on each read. The slot is
// taken on first use, which may come before main or from any thread.
static const unsigned        SLOT_NONE = ~0u;
static std::atomic<unsigned> s_currentSlot{ SLOT_NONE };

static unsigned CurrentSlot () {
    unsigned slot = s_currentSlot.load(std::memory_order_acquire);
    if (slot != SLOT_NONE)
        return slot;
    // Two threads may race to the first use: the loser's slot stays unused.
    unsigned mine = OsThreadSlotAlloc();
    if (s_currentSlot.compare_exchange_strong(slot, mine, std::memory_order_acq_rel))
        return mine;
    return slot;
}

static PropContext * GetCurrent () {
    return (PropContext *)OsThreadSlotGet(CurrentSlot());
}

static void SetCurrent (PropContext * context) {
    OsThreadSlotSet(CurrentSlot(), context);
}

static PropContext * GetContextSafe () {
    PropContext * current = GetCurrent();
    return current ? current : &s_defaultContext;
}

void PropRegisterCreateProc (unsigned slot, PropCreateProc proc) {
    ASSERT(slot < PROP_SLOTS);
    s_createProcs[slot] = proc;
}

void PropRegisterDestroyProc (unsigned slot, PropDestroyProc proc) {
    ASSERT(slot < PROP_SLOTS);
    s_destroyProcs[slot] = proc;
}

PropContext * PropContextCreate (unsigned flags) {
    PropContext * context = (PropContext *)MemAlloc(sizeof(PropContext), MEM_ZERO, __FILE__, __LINE__);
    context->notInteractive = (flags & PROP_FLAG_INTERACTIVE) ? 0 : 1;

    PropContext * remembered = GetCurrent();
    SetCurrent(context);
    if (!(flags & PROP_FLAG_NO_CREATE)) {
        // In slot order, so a component may use the slots created before its own.
        for (unsigned slot = 0; slot < PROP_SLOTS; ++slot) {
            if (s_createProcs[slot])
                context->slots[slot] = s_createProcs[slot]();
        }
    }
    SetCurrent(remembered);
    return context;
}

void PropContextDestroy (PropContext * context) {
    PropContext * remembered = GetCurrent();
    SetCurrent(context);
    for (unsigned slot = PROP_SLOTS; slot-- > 0;) {
        if (s_destroyProcs[slot] && context->slots[slot])
            s_destroyProcs[slot](context->slots[slot]);
    }
    SetCurrent((remembered == context) ? nullptr : remembered);
    ASSERT_TEXT(context != GetContextSafe(), "context != GetContextSafe()");
    MemFree(context);
}

PropContext * PropContextGet () {
    return GetCurrent();
}

bool PropIsDefault () {
    return !GetCurrent();
}

void PropContextSet (PropContext * context) {
    SetCurrent(context);
}

void * PropGet (unsigned slot) {
    ASSERT(slot < PROP_SLOTS);
    PropContext * context = GetContextSafe();
    if (context == PROP_CONTEXT_INVALID)
        return nullptr;
    return context->slots[slot];
}

void PropSet (unsigned slot, void * value) {
    ASSERT(slot < PROP_SLOTS);
    PropContext * context = GetContextSafe();
    ASSERT_TEXT(context != PROP_CONTEXT_INVALID, "");
    context->slots[slot] = value;
}

bool PropIsInteractive () {
    PropContext * context = GetContextSafe();
    if (context == PROP_CONTEXT_INVALID)
        return false;
    return context->notInteractive == 0;
}

// Tears the default context down after main: destroy procedures in reverse slot order.
namespace {
struct DefaultContextTeardown {
    ~DefaultContextTeardown () {
        PropContext * context = GetContextSafe();
        ASSERT_TEXT(context == &s_defaultContext, "context == &s_defaultContext");
        for (unsigned slot = PROP_SLOTS; slot-- > 0;) {
            if (s_destroyProcs[slot]) {
                if (s_defaultContext.slots[slot])
                    s_destroyProcs[slot](s_defaultContext.slots[slot]);
                s_destroyProcs[slot] = nullptr;
            }
        }
    }
};
}
static DefaultContextTeardown s_defaultTeardown;
