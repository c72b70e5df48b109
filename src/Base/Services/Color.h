// Color: averages of RGB byte colours and conversions between RGB and HSL fractions.
#pragma once

#include "Base/Rtl/Types.h"

// Per channel 255 - (sum of (255 - c)) / count: the mean rounded up.
void ColorAverageRgb (unsigned count, const u8 rgb[][3], u8 out[3]);

// All values are fractions 0..1; hue results wrap into 0..1 and channel
// results are clamped to 0..1.
void ColorHslToRgb (float h, float s, float l, float * r, float * g, float * b);
void ColorRgbToHsl (float r, float g, float b, float * h, float * s, float * l);
