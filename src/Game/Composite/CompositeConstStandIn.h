// CompositeConstStandIn: the colour calls the item pictures tint with, until the colour constants provide them.
// LEAST STAND-IN: the colour constants' ConstColorIsDefault and ConstColorUnpack; this file goes when theirs land.
#pragma once

#include "Base/Rtl/Types.h"
#include "Game/Const/Const.h"

// True when the word means "no colour": with the dye flag (0x20000000) a
// dye word of 0, else the packed word 57400.
bool ConstColorIsDefault (u32 word, u32 itemFlags);
// The colour record of a packed colour word; a dye word gives the identity
// record (the dye tables are not here).
void ConstColorUnpack (u32 word, u32 itemFlags, u32 material, ConstColorRecord * out);
