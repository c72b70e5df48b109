// ConstItemStandIn: LEAST STAND-IN: the item constants the item-name builder reads, until the item
// constants module lands: the colour names, and placeholder texts for item attributes and descriptions.
#include "Game/Const/ConstItem.h"

#include "Base/Rtl/Assert.h"

static const u32 s_colorText[ITEM_COLORS] = {
    2156, 2157, 2158, 2159, 2160, 2161, 2162, 2163, 2164, 2165, 2166, 53231, 53649, 92318,
};

u32 ConstItemGetColorText (unsigned color) {
    ASSERT(color < ITEM_COLORS);
    return s_colorText[color];
}

// Every seventh attribute has no text, so that callers meet the empty cells.
u32 ConstItemGetAttributeText (unsigned attribute) {
    ASSERT(attribute < ITEM_ATTRIBUTES);
    return attribute % 7 == 3 ? 100298 : 60000 + attribute;
}

u32 ConstItemGetDescriptionText (unsigned description) {
    ASSERT(description < ITEM_DESCRIPTIONS);
    return 61000 + description;
}
