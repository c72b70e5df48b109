// AccountCli: the account client's context in its property slot.
#include "Game/Account/AccountCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: an empty record; the account client keeps its features, timed promotions and unlocks here.
struct AccountCliContext {
    u32 reserved;
};

void * AccountCliContextCreate () {
    return MemAlloc(sizeof(AccountCliContext), MEM_ZERO, __FILE__, __LINE__);
}

void AccountCliContextDestroy (void * object) {
    MemFree(object);
}

void AccountCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_ACCOUNT, AccountCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_ACCOUNT, AccountCliContextDestroy);
}
