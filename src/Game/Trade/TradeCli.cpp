// TradeCli: the trade client's context in its property slot.
#include "Game/Trade/TradeCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: the session's request state only; the trade client adds both offers and the partner.
struct TradeCliContext {
    u32 pending;    // the request the client waits for, 0 for none
};

static void * TradeCliContextCreate () {
    return MemAlloc(sizeof(TradeCliContext), MEM_ZERO, __FILE__, __LINE__);
}

static void TradeCliContextDestroy (void * object) {
    MemFree(object);
}

void TradeCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_TRADE, TradeCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_TRADE, TradeCliContextDestroy);
}
