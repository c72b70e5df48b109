// AccountCli: the account client: account features, promotions and unlocks kept in its property slot.
#pragma once

#include "Base/Rtl/Types.h"

// Registers the create and destroy procedures of the account client's context
// (the property slot PROP_SLOT_ACCOUNT); run once by the start-up table before main.
void   AccountCliRegister ();
void * AccountCliContextCreate ();
void   AccountCliContextDestroy (void * context);
