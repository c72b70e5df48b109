// ConstItem: the item constants: colour names and the texts of item attributes and descriptions.
#pragma once

#include "Base/Rtl/Types.h"

#define ITEM_COLORS       14
#define ITEM_ATTRIBUTES   559
#define ITEM_DESCRIPTIONS 356

u32 ConstItemGetColorText (unsigned color);
u32 ConstItemGetAttributeText (unsigned attribute);
u32 ConstItemGetDescriptionText (unsigned description);
