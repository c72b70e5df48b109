// GadgetCli: the gadget client's context in its property slot.
#include "Game/Gadget/GadgetCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: an empty record; the gadget client keeps its gadgets with their models and states here.
struct GadgetCliContext {
    u32 reserved;
};

static void * GadgetCliContextCreate () {
    return MemAlloc(sizeof(GadgetCliContext), MEM_ZERO, __FILE__, __LINE__);
}

static void GadgetCliContextDestroy (void * object) {
    MemFree(object);
}

void GadgetCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_GADGET, GadgetCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_GADGET, GadgetCliContextDestroy);
}
