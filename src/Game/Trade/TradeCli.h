// TradeCli: the trade client: one player-to-player trade session kept in its property slot.
#pragma once

#include "Base/Rtl/Types.h"

// Registers the create and destroy procedures of the trade client's context
// (the property slot PROP_SLOT_TRADE); run once by the start-up table before main.
void TradeCliRegister ();
