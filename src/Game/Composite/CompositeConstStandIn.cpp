// CompositeConstStandIn: the colour calls the item pictures tint with, until the colour constants provide them.
// LEAST STAND-IN: the colour constants' ConstColorIsDefault and ConstColorUnpack; this file goes when theirs land.
#include "Game/Composite/CompositeConstStandIn.h"

#include "Base/Rtl/Assert.h"
#include "Game/Composite/CompositeInt.h"

#define COLOR_PACKED_IDENTITY 57400u

// The packed word's five channels: {bits, shift, min, max}.
struct PackedChannel {
    u32   bits;
    u32   shift;
    float min;
    float max;
};
static const PackedChannel s_channels[5] = {
    { 2, 14, -0.25f, 0.0f },
    { 2, 12, 0.5f, 1.25f },
    { 5, 7, 0.0f, 6.2831855f },
    { 5, 2, 0.0f, 2.214f },
    { 2, 0, 1.0f, 1.3f },
};

bool ConstColorIsDefault (u32 word, u32 itemFlags) {
    return (itemFlags & COMPOSITE_ITEM_FLAG_DYE) ? word == 0 : word == COLOR_PACKED_IDENTITY;
}

void ConstColorUnpack (u32 word, u32 itemFlags, u32 material, ConstColorRecord * out) {
    ASSERT(out);
    (void)material;
    if (itemFlags & COMPOSITE_ITEM_FLAG_DYE) {
        *out = { 0, 1, 0, 1, 1 };
        return;
    }
    float c[5];
    for (unsigned i = 0; i < 5; ++i) {
        const PackedChannel & ch   = s_channels[i];
        const u32             top  = (1u << ch.bits) - 1;
        const u32             step = (word >> ch.shift) & top;
        c[i]                       = (float)step * (ch.max - ch.min) / (float)top + ch.min;
    }
    *out = { c[0], c[1], c[2], c[3], c[4] };
}
