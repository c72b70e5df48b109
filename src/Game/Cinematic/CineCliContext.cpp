// CineCliContext: the cinematic client's context in its property slot.
#include "Game/Cinematic/CineCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: an empty record; the cinematic client keeps the running cinematic, its script and its camera here.
struct CineCliContext {
    u32 reserved;
};

static void * CineCliContextCreate () {
    return MemAlloc(sizeof(CineCliContext), MEM_ZERO, __FILE__, __LINE__);
}

static void CineCliContextDestroy (void * object) {
    MemFree(object);
}

void CineCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_CINEMATIC, CineCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_CINEMATIC, CineCliContextDestroy);
}
