// ConstColorPacked: colour words (packed five-channel words and dye words) as colour records, the item colour choices and effect placement bytes.
#include "Game/Const/ConstColorInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

//============================================================================
// Packed colour words
//============================================================================
// The five channels of a packed word, c0..c4: a field of the word spread
// evenly over min..max.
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

// Field steps per unit and units per field step, by channel.
struct ChannelScale {
    float quant;
    float dequant;
};
static ChannelScale s_scales[arrsize(s_channels)];
static bool         s_scalesBuilt;

void ConstColorBuildScales () {
    for (unsigned i = 0; i < arrsize(s_channels); ++i) {
        const PackedChannel & channel = s_channels[i];
        s_scales[i].quant             = (float)((1u << channel.bits) - 1) / (channel.max - channel.min);
        s_scales[i].dequant           = 1.0f / s_scales[i].quant;
    }
    s_scalesBuilt = true;
}

static void UnpackWord (u32 word, ConstColorRecord * out) {
    ASSERT(s_scalesBuilt);
    float values[arrsize(s_channels)];
    for (unsigned i = 0; i < arrsize(s_channels); ++i) {
        const PackedChannel & channel = s_channels[i];
        u32                   field   = (word >> channel.shift) & ((1u << channel.bits) - 1);
        values[i]                     = (float)field * s_scales[i].dequant + channel.min;
    }
    *out = { values[0], values[1], values[2], values[3], values[4] };
}

bool ConstColorIsDefault (u32 word, u32 itemFlags) {
    if (itemFlags & CONST_COLOR_ITEM_FLAG_DYE)
        return word == ITEM_COLOR_IDENTITY;
    return word == CONST_COLOR_PACKED_IDENTITY;
}

void ConstColorUnpack (u32 word, u32 itemFlags, unsigned material, ConstColorRecord * out) {
    ASSERT(out);
    if (itemFlags & CONST_COLOR_ITEM_FLAG_DYE)
        ConstItemColorUnpack(word, material, out);
    else
        UnpackWord(word, out);
}

bool ConstColorUnpackChecked (u32 word, u32 itemFlags, unsigned material, ConstColorRecord * out) {
    ASSERT(out);
    if (itemFlags & CONST_COLOR_ITEM_FLAG_DYE) {
        if (const char * fault = ConstItemColorFault(word)) {
            LogPrint(LOG_ERROR, "ConstColorUnpack (dye word 0x%x, material %u): %s", word, material, fault);
            *out = CONST_COLOR_RECORD_IDENTITY;
            return false;
        }
    }
    ConstColorUnpack(word, itemFlags, material, out);
    return true;
}

//============================================================================
// Item colour choices of character creation
//============================================================================
static const u8 s_colorChoices[] = { 9, 2, 3, 4, 5, 6, 7, 8 };

unsigned ConstColorGetChoice (unsigned index) {
    return index < arrsize(s_colorChoices) ? s_colorChoices[index] : 0;
}

//============================================================================
// Effect placements
//============================================================================
// Radians per hundredth of a turn.
#define ANGLE_STEP 0.06283185631f
// Angle bytes with bit 7 set count from here: 0xFF is 99.
#define ANGLE_HIGH_OFFSET 100

void ConstUnpackAngleScales (u8 v, u8 a, u8 b, float out[3]) {
    ASSERT(out);
    u8 angle = (v & 0x80) ? (u8)(v + ANGLE_HIGH_OFFSET) : v;
    out[0]   = (float)(i8)angle * ANGLE_STEP;
    out[1]   = 1.0f + (float)(i8)a * 0.01f;
    out[2]   = 1.0f + (float)(i8)b * 0.01f;
}
