// PartyCli: the party client: parties, invitations and heroes kept in its property slot.
#pragma once

#include "Base/Rtl/Types.h"

// Registers the create and destroy procedures of the party client's context
// (the property slot PROP_SLOT_PARTY); run once by the start-up table before main.
void PartyCliRegister ();
