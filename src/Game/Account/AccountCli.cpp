// AccountCli: the account client's context in its property slot.
#include "Game/Account/AccountCli.h"
#include "Game/Account/AccountCliInt.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: an empty record; the account client keeps its features, timed promotions and unlocks here.
struct AccountCliContext {
    AcctCliTemplate * templates;
};

void * AccountCliContextCreate () {
    AccountCliContext * context = (AccountCliContext *)MemAlloc(sizeof(AccountCliContext), MEM_ZERO, __FILE__, __LINE__);
    context->templates = AcctCliTemplateCreate();
    return context;
}

void AccountCliContextDestroy (void * object) {
    AccountCliContext * context = (AccountCliContext *)object;
    AcctCliTemplateDestroy(context->templates);
    MemFree(context);
}

AcctCliTemplate * AccountCliGetTemplateStore () {
    AccountCliContext * context = (AccountCliContext *)PropGet(PROP_SLOT_ACCOUNT);
    return context ? context->templates : nullptr;
}

void AccountCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_ACCOUNT, AccountCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_ACCOUNT, AccountCliContextDestroy);
}
