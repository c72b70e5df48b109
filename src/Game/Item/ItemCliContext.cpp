// ItemCliContext: the item client's context in its property slot.
#include "Game/Item/ItemCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: an empty record; the item client keeps its items, bags, inventories and timers here.
struct ItemCliContext {
    u32 reserved;
};

static void * ItemCliContextCreate () {
    return MemAlloc(sizeof(ItemCliContext), MEM_ZERO, __FILE__, __LINE__);
}

static void ItemCliContextDestroy (void * object) {
    MemFree(object);
}

void ItemCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_ITEM, ItemCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_ITEM, ItemCliContextDestroy);
}
