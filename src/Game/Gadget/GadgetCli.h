// GadgetCli: the gadget client: the gadgets of the current map kept in its property slot.
#pragma once

#include "Base/Rtl/Types.h"

// Registers the create and destroy procedures of the gadget client's context
// (the property slot PROP_SLOT_GADGET); run once by the start-up table before main.
void GadgetCliRegister ();
