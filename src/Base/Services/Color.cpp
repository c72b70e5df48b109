// Color: the usual HSL formulas in single precision.
#include "Base/Services/Color.h"
#include "Base/Rtl/Assert.h"

// The hue offsets are these rounded thirds rather than exact ones, so that
// colours converted here match the dye colours the game data was made with.
static const float THIRD     = 0.333333f;
static const float TWO_THIRD = 0.666666f;

void ColorAverageRgb (unsigned count, const u8 rgb[][3], u8 out[3]) {
    ASSERT(count);
    for (unsigned channel = 0; channel < 3; ++channel) {
        unsigned complement = 0;
        for (unsigned i = 0; i < count; ++i)
            complement += 255u - rgb[i][channel];
        out[channel] = (u8)(255u - complement / count);
    }
}

static float Clamp01 (float x) {
    return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
}

static float HueToChannel (float p, float q, float t) {
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t * 6.0f < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (t * 2.0f < 1.0f)
        return q;
    if (t < TWO_THIRD)
        return p + (q - p) * (TWO_THIRD - t) * 6.0f;
    return p;
}

void ColorHslToRgb (float h, float s, float l, float * r, float * g, float * b) {
    if (s == 0.0f) {
        *r = *g = *b = Clamp01(l);
        return;
    }
    float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    float p = 2.0f * l - q;
    *r      = Clamp01(HueToChannel(p, q, h + THIRD));
    *g      = Clamp01(HueToChannel(p, q, h));
    *b      = Clamp01(HueToChannel(p, q, h - THIRD));
}

void ColorRgbToHsl (float r, float g, float b, float * h, float * s, float * l) {
    float maxC = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float minC = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *l = (maxC + minC) * 0.5f;
    if (maxC == minC) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    float d = maxC - minC;
    *s      = *l > 0.5f ? d / (2.0f - maxC - minC) : d / (maxC + minC);
    float hue;
    if (maxC == r)
        hue = (g - b) / d;
    else if (maxC == g)
        hue = (b - r) / d + 2.0f;
    else
        hue = (r - g) / d + 4.0f;
    hue /= 6.0f;
    if (hue < 0.0f)
        hue += 1.0f;
    if (hue > 1.0f)
        hue -= 1.0f;
    *h = hue;
}
