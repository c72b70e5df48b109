// ConstItemColor: dye records as colour records and display colours, and dye words: one material colour or a mix of dyes.
#include "Game/Const/ConstColorInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"
#include "Base/Services/Color.h"

#define TWO_PI 6.2831855f

// Materials past the table are dyed as material 1.
#define DYE_MATERIAL_FALLBACK 1
// A dye word's 4-bit groups 1..DYE_LAST name dye colours; 0 and the values
// above are skipped in a mix.
#define DYE_LAST 13
// Words up to this are one colour rather than a mix.
#define DYE_SINGLE_LAST 15

static u8 ClampByte (int value) {
    return (u8)(value < 0 ? 0 : value > 255 ? 255 : value);
}

void ConstColorFromRecord (const ConstDyeRecord & dye, ConstColorRecord * out) {
    ASSERT(out);
    out->c0 = ((float)dye.b[0] - 128.0f) / 255.0f;
    out->c1 = (float)dye.b[1] / 64.0f;
    out->c2 = (float)dye.b[2] * TWO_PI / 256.0f;
    out->c3 = (float)dye.b[3] / 64.0f;
    out->c4 = (float)dye.b[4] / 128.0f;
}

void ConstColorDyeToRgb (const ConstDyeRecord & dye, u8 out[3]) {
    ASSERT(out);
    float hue        = (float)dye.b[2] / 255.0f;
    float saturation = (float)dye.b[3] / 64.0f;
    if (saturation > 1.0f)
        saturation = 1.0f;
    float lightness = (float)dye.b[4] / 510.0f + 0.25f;
    float r, g, b;
    ColorHslToRgb(hue, saturation, lightness, &r, &g, &b);
    out[0] = ClampByte(MathRound(b * 255.0f));
    out[1] = ClampByte(MathRound(g * 255.0f));
    out[2] = ClampByte(MathRound(r * 255.0f));
}

const char * ConstItemColorFault (u32 packed) {
    if (packed == ITEM_COLOR_IDENTITY)
        return "no colour";
    if (packed <= DYE_SINGLE_LAST)
        return packed < ITEM_COLORS ? nullptr : "no such material colour";
    unsigned dyes = 0;
    for (unsigned shift = 0; shift < 32; shift += 4) {
        unsigned group = (packed >> shift) & 15;
        if (group >= 1 && group <= DYE_LAST)
            ++dyes;
    }
    if (!dyes)
        return "no dye in the mix";
    if (dyes > ITEM_DYE_MIX_MAX)
        return "more dyes than a mix holds";
    return nullptr;
}

void ConstItemColorUnpack (u32 packed, unsigned material, ConstColorRecord * out) {
    ASSERT_TEXT(packed != ITEM_COLOR_IDENTITY, "packed != ITEM_COLOR_IDENTITY");
    ASSERT_TEXT(out, "shift");
    if (material >= ITEM_MATERIALS)
        material = DYE_MATERIAL_FALLBACK;
    if (packed <= DYE_SINGLE_LAST) {
        ConstColorFromRecord(*ConstItemGetMaterialColor(packed, material), out);
        return;
    }

    u8       colors[ITEM_DYE_MIX_MAX][3];
    unsigned colorCount = 0;
    unsigned sum0       = 0;
    unsigned sum1       = 0;
    for (unsigned shift = 0; shift < 32; shift += 4) {
        unsigned group = (packed >> shift) & 15;
        if (group < 1 || group > DYE_LAST)
            continue;
        ASSERT_TEXT(colorCount < arrsize(colors), "colorCount < arrsize(colors)");
        const ConstDyeRecord & dye = *ConstItemGetMaterialColor(group, material);
        ConstColorDyeToRgb(dye, colors[colorCount]);
        sum0 += dye.b[0];
        sum1 += dye.b[1];
        ++colorCount;
    }
    // A word above the single colours with no dye group would divide by
    // zero below.
    ASSERT(colorCount);

    u8 average[3];
    ColorAverageRgb(colorCount, colors, average);
    float h, s, l;
    ColorRgbToHsl((float)average[2] / 255.0f, (float)average[1] / 255.0f, (float)average[0] / 255.0f, &h, &s, &l);

    ConstDyeRecord mix;
    mix.b[0] = (u8)(sum0 / colorCount);
    mix.b[1] = (u8)(10 + sum1 / colorCount);
    mix.b[2] = ClampByte(MathRound(h * 255.0f));
    mix.b[3] = ClampByte(MathRound((s + 0.1f) * 255.0f * 0.25f));
    mix.b[4] = ClampByte(MathRound(l * 255.0f));
    ConstColorFromRecord(mix, out);
}
