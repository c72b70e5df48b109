// AccountTemplateStore: the player's saved skill and equipment templates, kept as files below the user data folder.
#include "Game/Account/AccountCliInt.h"

#include "Base/Rtl/Mem.h"

// LEAST STAND-IN: an empty store; the template files, their ids and their changes come with the store itself.
struct AcctCliTemplate {
    u32 reserved;
};

AcctCliTemplate * AcctCliTemplateCreate () {
    return (AcctCliTemplate *)MemAlloc(sizeof(AcctCliTemplate), MEM_ZERO, __FILE__, __LINE__);
}

void AcctCliTemplateDestroy (AcctCliTemplate * store) {
    MemFree(store);
}
